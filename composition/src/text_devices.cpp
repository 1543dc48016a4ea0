/*
 * Provides two output devices for interpreted jobs, plus the text window that one of them drives.
 * TMemoFormDevice creates a TStdtxtForm in Create, keeps it in the shared window list, and
 * forwards writes, geometry and file loads to it only while the form is still in that list. The
 * form links back to its device through a pointer checked against a serial number. It can open,
 * save, search and change its font, and it lets the user stop the owning interpreter. Closing a
 * form frees its device and posts a message, so the form is destroyed after its close handler
 * returns. TTextFileDevice sends the same output to a file instead, deferring the open while a
 * model is being read.
 */
#include "composition/text_devices.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "interpret/interpret.h"
#include "kernel/class_registry.h"
#include "kernel/file_elements.h"
#include "kernel/messages.h"
#include "kernel/world.h"
#include "platform/classes.h"
#include "platform/common_dialogs.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/scope_exit.h"
#include "platform/sysutils.h"
#include "platform/yes_no.h"

namespace {

// Message code carried by the message built in TMemoFormDevice::Destroy.
constexpr int32_t kDoneMsg = 3;
// Private message that asks the hidden window to release a closed form. WM_USER + 1 keeps it apart
// from the WM_USER message sent to the world.
constexpr uint32_t kReleaseWindow = WM_USER + 1;

const char* const kSaveQuestion = "Obsah souboru byl změněn ... uložit?";
const char* const kOpenFilter = "Text, RTF|*.txt;*.rtf";
const char* const kSaveFilter = "textový soubor (*.TXT)|*.txt|RTF soubor (RTF)|*.rtf";
const char* const kSaveTitle = "Uložení protokolu do souboru";

// The windows the application holds. A closed window is released from the queue, after
// the handler that closed it has returned.
struct TWindows {
    // Owns every form, so erasing an entry destroys that form.
    std::vector<std::unique_ptr<TStdtxtForm>> open;
    // Hidden window that receives kReleaseWindow; it is made on the first call to Windows().
    void* handle = nullptr;
};

// Creates the handle and its window procedure on the first call only. The procedure erases the
// form whose pointer arrives in lParam. A pointer that is no longer in the list is ignored, so a
// second release of the same form has no effect.
TWindows& Windows() {
    static TWindows w;
    if (!w.handle) {
        w.handle = AllocateWindowHandle();
        RegisterWindowProc(w.handle, [](TMsg& m) -> intptr_t {
            if (m.message != kReleaseWindow) return 0;
            auto* form = reinterpret_cast<TStdtxtForm*>(m.lParam);
            auto& open = Windows().open;
            auto it = std::find_if(open.begin(), open.end(), [&](auto& p) { return p.get() == form; });
            if (it != open.end()) open.erase(it);
            return 0;
        });
    }
    return w;
}

// Ends every line with CR LF, the last one included, so {"ab","c"} gives "ab\r\nc\r\n". Find
// relies on these offsets.
std::string JoinedText(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Splits through TStringList::SetText, so the line breaks that class recognises decide where lines
// end.
std::vector<std::string> SplitLines(const std::string& text) {
    TStringList l;
    l.SetText(text);
    std::vector<std::string> lines;
    for (int i = 0; i < l.Count(); ++i) lines.push_back(l[i]);
    return lines;
}

// Compares case-insensitively by upper-casing the extension. Any other extension, or none, counts
// as not plain text.
bool IsTxt(const std::string& path) { return AnsiUpperCase(ExtractFileExt(path)) == ".TXT"; }

const char* const kHex = "0123456789abcdef";

// Returns -1 for anything that is not a hex digit, so RtfToLines can hand a malformed \' escape to
// the control-word path.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// ---- RTF -----------------------------------------------------------------------------------

std::string LinesToRtf(const std::vector<std::string>& lines) {
    // The header fixes code page 1250 and a single Courier New font at 20 half-points. Bytes are
    // written as they are, not converted.
    std::string s = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\r\n\\f0\\fs20 ";
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines are separated by \par, not terminated by it, so RtfToLines gives back the same
        // number of lines.
        if (i) s += "\\par\r\n";
        for (unsigned char c : lines[i]) {
            if (c == '\\' || c == '{' || c == '}') {
                s += '\\';
                s += static_cast<char>(c);
            } else if (c >= 0x80 || c < 0x20) {
                s += "\\'";
                s += kHex[c >> 4];
                s += kHex[c & 15];
            } else {
                s += static_cast<char>(c);
            }
        }
    }
    s += "\r\n}\r\n";
    return s;
}

std::vector<std::string> RtfToLines(const std::string& rtf) {
    // Starts with one empty line so that text before the first \par has somewhere to go; \par and
    // \line each start a new one.
    std::vector<std::string> lines(1);
    // Groups that hold no text (font table, colours, styles, information, "\*" groups)
    // are skipped whole; depth counts the groups inside the one skipped.
    int depth = 0, skipFrom = -1;
    size_t i = 0, n = rtf.size();
    // Set right after '{', so that only the first control word of a group can mark that group as
    // skipped.
    bool groupStart = false;
    while (i < n) {
        char c = rtf[i];
        if (c == '{') {
            ++depth;
            groupStart = true;
            ++i;
            continue;
        }
        if (c == '}') {
            // Closing the group that started the skip ends it. Braces of nested groups only move
            // depth.
            if (depth == skipFrom) skipFrom = -1;
            --depth;
            groupStart = false;
            ++i;
            continue;
        }
        bool first = groupStart;
        groupStart = false;
        if (c == '\\' && i + 1 < n) {
            char d = rtf[i + 1];
            if (d == '\\' || d == '{' || d == '}') {
                if (skipFrom < 0) lines.back() += d;
                i += 2;
                continue;
            }
            // \'hh turns back into one byte, so \'e9 gives 0xE9. An escape without two hex digits
            // falls through to the control-word code.
            if (d == '\'' && i + 3 < n + 0 && HexValue(rtf[i + 2]) >= 0 && HexValue(rtf[i + 3]) >= 0) {
                if (skipFrom < 0) lines.back() += static_cast<char>(HexValue(rtf[i + 2]) * 16 + HexValue(rtf[i + 3]));
                i += 4;
                continue;
            }
            if (d == '*') {
                // \* marks a group as skipped only when it opens the group.
                if (first && skipFrom < 0) skipFrom = depth;
                i += 2;
                continue;
            }
            // Reads the letters of a control word, then an optional signed number, then one space
            // delimiter; the word consumes all of these. For example, "\fs20 x" leaves i at x.
            size_t j = i + 1;
            while (j < n && ((rtf[j] >= 'a' && rtf[j] <= 'z') || (rtf[j] >= 'A' && rtf[j] <= 'Z'))) ++j;
            std::string word = rtf.substr(i + 1, j - i - 1);
            if (j < n && (rtf[j] == '-' || (rtf[j] >= '0' && rtf[j] <= '9'))) {
                ++j;
                while (j < n && rtf[j] >= '0' && rtf[j] <= '9') ++j;
            }
            if (j < n && rtf[j] == ' ') ++j;
            if (word.empty()) j = i + 2;  // another control symbol: left out
            if (first && skipFrom < 0 &&
                (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info"))
                skipFrom = depth;
            // Outside skipped groups only par, line and tab produce output; every other control
            // word is dropped.
            if (skipFrom < 0) {
                if (word == "par" || word == "line") lines.emplace_back();
                else if (word == "tab") lines.back() += '\t';
            }
            i = j;
            continue;
        }
        // Plain characters count only inside a group. Raw CR and LF are layout in RTF, not text.
        if (c != '\r' && c != '\n' && skipFrom < 0 && depth > 0) lines.back() += c;
        ++i;
    }
    return lines;
}

// ---- TStdtxtForm ---------------------------------------------------------------------------

TStdtxtForm::TStdtxtForm()
    : TForm("TStdtxtForm"),
      editor_(Add(TControlKind::Memo, "RichEdit")),
      status_(Add(TControlKind::StatusBar, "StatusBar")) {
    Width = 600;
    Height = 400;
    struct Command {
        const char* name;
        const char* caption;
        const char* hint;
        void (TStdtxtForm::*run)();
    };
    const Command commands[] = {
        {"Open", "Otevřít", "Otevření souboru", &TStdtxtForm::OpenFile},
        {"Save", "Uložit", "Uložení do souboru", &TStdtxtForm::SaveFile},
        {"FindText", "Najít text", "Vyhledání textu", &TStdtxtForm::FindText},
        {"SetFont", "Změna písma", "Nastavení písma", &TStdtxtForm::SetFont},
        {"Abort", "Přerušit", "Přerušit výpis", &TStdtxtForm::AbortJob},  // the button's own hint
        {"CloseForm", "Zavřít", "Zavření formuláře", &TStdtxtForm::CloseForm},
    };
    // Each toolbar button calls its member function through the pointer captured in its lambda.
    for (const Command& c : commands) {
        auto run = c.run;
        TControl& button = Add(TControlKind::Button, c.name, Cz(c.caption), "ToolBar");
        button.Hint = Cz(c.hint);
        button.OnClick = [this, run](TControl&) { (this->*run)(); };
    }
    Add(TControlKind::CheckBox, "WordWrap", Cz("Zalamovat řádky")).OnClick = [this](TControl& c) {
        FWordWrap = c.Checked;
    };
    // Every edit re-splits the whole text into Items, which saving, searching and writing work on,
    // and marks the text as modified.
    editor_.OnChange = [this](TControl& c) {
        c.Items = SplitLines(c.Text);
        FModified = true;
    };
    // Close is refused while a job is writing; otherwise the user is offered a save first.
    OnCloseQuery = [this](TForm&) { return CanClose(); };
    OnClose = [this](TForm&) { Closed(); };
    ShowCaret();
}

TStdtxtForm::~TStdtxtForm() {
    // Only a device that still passes the serial check is told the form is going away.
    if (TMemoFormDevice* d = Device()) d->ForgetForm();
}

TMemoFormDevice* TStdtxtForm::Device() const {
    // The serial taken in SetDevice covers a device that was freed and whose memory was reused:
    // IsLive must confirm both the pointer and the serial.
    return FDevice && IsLive(FDevice, FDeviceSerial) ? FDevice : nullptr;
}

void TStdtxtForm::SetDevice(TMemoFormDevice* device) {
    FDevice = device;
    FDeviceSerial = device ? device->Serial() : 0;
}

void TStdtxtForm::ShowCaret() { status_.Text = IntToStr(FCaretLine) + "/" + IntToStr(FCaretColumn); }

void TStdtxtForm::SetCaret(int line, int column) {
    FCaretLine = std::max(0, line);
    FCaretColumn = std::max(0, column);
    ShowCaret();
}

// Text without a line end builds up in FPending, which replaces the editor's last line. So
// WriteText("a") followed by WriteText("b") shows "ab" on one line.
void TStdtxtForm::WriteText(const std::string& text) {
    FPending += text;
    if (editor_.Items.empty()) editor_.Items.push_back(FPending);
    else editor_.Items.back() = FPending;
    FModified = true;
}

void TStdtxtForm::WriteLine(const std::string& text) {
    WriteText(text);
    FPending.clear();
    // Ends the current line and opens a new last line holding one space, which the next WriteText
    // overwrites.
    editor_.Items.push_back(" ");
}

void TStdtxtForm::BeginWriting() {
    FBusy = true;
    // Processes pending messages so the window updates before output starts. While FBusy is set,
    // the form refuses to close.
    Application().ProcessMessages();
}

void TStdtxtForm::EndWriting() { FBusy = false; }

void TStdtxtForm::ClearText() {
    editor_.Items.clear();
    editor_.Text.clear();
    FPending.clear();
    FSelStart = FSelLength = 0;
}

bool TStdtxtForm::AskSave() {
    // Asks only when the text is modified. Answering no discards the changes, and either way the
    // caller carries on.
    if (!FModified || !ShowYesNo(Cz(kSaveQuestion))) return true;
    SaveFile();
    return true;
}

void TStdtxtForm::OpenFile() {
    AskSave();
    std::string name;
    // A cancelled dialog or an empty name leaves the text as it is.
    if (!GetUserHost().SelectFile(Cz(kOpenFilter), FInitialDir, name) || name.empty()) return;
    OpenFromFile(name);
}

bool TStdtxtForm::OpenFromFile(const std::string& path) {
    // The folder is remembered even when loading then fails, so the next dialog starts there.
    FInitialDir = ExtractFilePath(path);
    if (!LoadFromFile(path)) return false;
    FModified = false;
    return true;
}

void TStdtxtForm::SaveFile() {
    TSaveDialog dialog;
    dialog.Title = Cz(kSaveTitle);
    dialog.Filter = Cz(kSaveFilter);
    dialog.DefaultExt = "TXT";
    dialog.InitialDir = FInitialDir;
    dialog.OverwritePrompt = true;
    // Keeps the default extension matched to the chosen filter: the first entry gives TXT, any
    // other gives RTF.
    dialog.OnTypeChange = [](TSaveDialog& d) { d.DefaultExt = d.FilterIndex == 1 ? "TXT" : "RTF"; };
    if (!dialog.Execute()) return;
    FInitialDir = ExtractFilePath(dialog.FileName);
    // A failed save keeps the modified flag, so closing asks again.
    if (SaveToFile(dialog.FileName)) FModified = false;
}

bool TStdtxtForm::SaveToFile(const std::string& path) {
    try {
        // Only a .txt name is written as plain lines; every other extension is saved as RTF.
        if (IsTxt(path)) {
            TStringList l;
            for (const std::string& line : editor_.Items) l.Add(line);
            l.SaveToFile(path);
        } else {
            std::string rtf = LinesToRtf(editor_.Items);
            TMemoryStream m;
            m.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
            m.SaveToFile(path);
        }
        return true;
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
        return false;
    }
}

bool TStdtxtForm::LoadFromFile(const std::string& path) {
    try {
        TMemoryStream m;
        m.LoadFromFile(path);
        std::string bytes(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
        // The editor takes RTF by its signature, whatever the name.
        if (bytes.rfind("{\\rtf", 0) == 0) editor_.Items = RtfToLines(bytes);
        else editor_.Items = SplitLines(bytes);
        // Loading resets the text, selection and caret, so a later Find starts from the beginning.
        editor_.Text.clear();
        FSelStart = FSelLength = 0;
        SetCaret(0, 0);
        return true;
    } catch (const Exception& e) {
        ShowErrorMessage(e.Message());
        return false;
    }
}

void TStdtxtForm::FindText() {
    if (!GetUserHost().InputQuery(Cz("Vyhledání textu"), Cz("Najít text"), FFindText)) return;
    Find(FFindText);
}

bool TStdtxtForm::Find(const std::string& text) {
    std::string all = JoinedText(editor_.Items);
    // Find next goes on after the selected match; without a selection, from the caret.
    size_t from = static_cast<size_t>(FSelStart + (FSelLength > 0 ? 1 : 0));
    // After a match at 10 with length 3, the search resumes at 11, so overlapping matches are
    // found. An empty pattern, or a start past the end, reports not found.
    size_t at = text.empty() || from > all.size() ? std::string::npos : all.find(text, from);
    if (at == std::string::npos) {
        ShowMessage("Text " + text + " Nenalezen !");
        return false;
    }
    FSelStart = static_cast<int>(at);
    FSelLength = static_cast<int>(text.size());
    size_t lineStart = all.rfind("\r\n", at);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 2;
    int line = static_cast<int>(std::count(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(lineStart), '\n'));
    SetCaret(line, static_cast<int>(at - lineStart));
    editor_.Focus();
    return true;
}

// Only the chosen name and size are kept, in the form's own fields.
void TStdtxtForm::SetFont() {
    TFontDialog dialog;
    dialog.FontName = FFontName;
    dialog.FontSize = FFontSize;
    if (!dialog.Execute()) return;
    FFontName = dialog.FontName;
    FFontSize = dialog.FontSize;
}

void TStdtxtForm::AbortJob() {
    try {
        TMemoFormDevice* d = Device();
        if (!d) return;
        // Stops at the first owner that is an interpreter. That owner gets a break request, and
        // the text gets a marker line and a blank line.
        for (int32_t i = 0; i < d->GetOwnersCount(); ++i) {
            auto* owner = As<TUniversalInterpret>(d->GetOwnerEntity(i));
            if (!owner) continue;
            owner->SetBreak(true);
            editor_.Items.push_back(Cz("***** Přerušeno uživatelem !!!!!! *****"));
            editor_.Items.push_back("  ");
            return;
        }
    } catch (const std::exception&) {
        // A device or interpret already gone has no job left to stop.
    }
}

void TStdtxtForm::CloseForm() { Close(); }

bool TStdtxtForm::CanClose() {
    if (FBusy) return false;
    return AskSave();
}

void TStdtxtForm::Closed() {
    // FClosing tells TMemoFormDevice::Destroy that the form is unhooking itself, so the device
    // leaves the link alone.
    FClosing = true;
    Application().ProcessMessages();
    try {
        // Freeing the device runs its Destroy while this form is still in the window list.
        if (TMemoFormDevice* d = Device()) Free(d);
    } catch (const std::exception& e) {
        ReportCleanupFailure(e.what());
    }
    SetDevice(nullptr);
    TWindows& w = Windows();
    // The form cannot be deleted inside its own close handler. Its release is therefore posted to
    // the hidden window and happens once control is back in the message loop.
    PostMessage(w.handle, kReleaseWindow, 0, reinterpret_cast<intptr_t>(this));
}

std::vector<TStdtxtForm*> OpenTextWindows() {
    std::vector<TStdtxtForm*> list;
    // The pointers are raw and stay valid only until a posted release for that form runs.
    for (auto& f : Windows().open) list.push_back(f.get());
    return list;
}

// ---- TMemoFormDevice -----------------------------------------------------------------------

void TMemoFormDevice::Publish(PropertyTable& t) {
    using C = TMemoFormDevice;
    t.Int<C>("Left", &C::GetLeft, &C::SetLeft);
    t.Int<C>("Top", &C::GetTop, &C::SetTop);
    t.Int<C>("Width", &C::GetWidth, &C::SetWidth);
    t.Int<C>("Height", &C::GetHeight, &C::SetHeight);
    t.Str<C>("Caption", &C::GetCaption, &C::SetCaption);
    t.Str<C>("LoadFromFile", nullptr, &C::LoadFromFile);
}

// The form goes into the shared list before it is shown, so Form() finds it at once; from then on
// the list owns it.
void TMemoFormDevice::Create() {
    inherited::Create();
    auto form = std::make_unique<TStdtxtForm>();
    FForm = form.get();
    FForm->SetDevice(this);
    Windows().open.push_back(std::move(form));
    FForm->Show();
}

// Returns the form only while the list still holds it. After the user closes the window, every
// forwarding call below does nothing, and the getters give 0 or an empty caption.
TStdtxtForm* TMemoFormDevice::Form() const {
    if (!FForm) return nullptr;
    for (auto& f : Windows().open)
        if (f.get() == FForm) return FForm;
    return nullptr;
}

void TMemoFormDevice::Destroy() {
    // A form inside its own Closed handler is dropping the link itself. Otherwise the device
    // unhooks the form, which stays open without a device.
    if (TStdtxtForm* f = Form(); f && !f->Closing()) f->SetDevice(nullptr);
    FForm = nullptr;
    // The holder drops its reference while the sender still is this device.
    if (World) {
        try {
            TZarixMessage* m = TZarixMessage::CreateMessage(kDoneMsg, this, nullptr, nullptr, false);
            TMsg msg{Application().Handle(), WM_USER, 0, reinterpret_cast<intptr_t>(m)};
            bool handled = false;
            World->HandleWinMessage(msg, handled);
        } catch (const std::exception& e) {
            ReportCleanupFailure(e.what());
        }
    }
    Application().ProcessMessages();
    inherited::Destroy();
}

int32_t TMemoFormDevice::GetLeft() const { return Form() ? Form()->Left : 0; }
void TMemoFormDevice::SetLeft(int32_t v) {
    if (TStdtxtForm* f = Form()) f->Left = v;
}
int32_t TMemoFormDevice::GetTop() const { return Form() ? Form()->Top : 0; }
void TMemoFormDevice::SetTop(int32_t v) {
    if (TStdtxtForm* f = Form()) f->Top = v;
}
int32_t TMemoFormDevice::GetWidth() const { return Form() ? Form()->Width : 0; }
void TMemoFormDevice::SetWidth(int32_t v) {
    if (TStdtxtForm* f = Form()) f->Width = v;
}
int32_t TMemoFormDevice::GetHeight() const { return Form() ? Form()->Height : 0; }
void TMemoFormDevice::SetHeight(int32_t v) {
    if (TStdtxtForm* f = Form()) f->Height = v;
}
std::string TMemoFormDevice::GetCaption() const { return Form() ? Form()->Caption : std::string(); }
void TMemoFormDevice::SetCaption(const std::string& v) {
    if (TStdtxtForm* f = Form()) f->Caption = v;
}

void TMemoFormDevice::LoadFromFile(const std::string& path) {
    if (TStdtxtForm* f = Form()) f->OpenFromFile(path);
}

void TMemoFormDevice::SetVisible(bool visible) {
    if (TStdtxtForm* f = Form()) {
        if (visible) f->Show();
        else f->Hide();
    }
}

void TMemoFormDevice::Clear() {
    if (TStdtxtForm* f = Form()) f->ClearText();
}

void TMemoFormDevice::WriteText(const std::string& text) {
    if (TStdtxtForm* f = Form()) f->WriteText(text);
}

void TMemoFormDevice::WriteLine(const std::string& text) {
    if (TStdtxtForm* f = Form()) f->WriteLine(text);
}

void TMemoFormDevice::BeginOutput() {
    if (TStdtxtForm* f = Form()) f->BeginWriting();
}

void TMemoFormDevice::EndOutput() {
    if (TStdtxtForm* f = Form()) f->EndWriting();
}

// ---- TTextFileDevice -----------------------------------------------------------------------

void TTextFileDevice::Publish(PropertyTable& t) {
    using C = TTextFileDevice;
    t.Str<C>("FileName", &C::GetFileName, &C::SetFileName);
}

void TTextFileDevice::Create() { TOwnerElement::Create(); }

void TTextFileDevice::Destroy() {
    try {
        CloseFile();
    } catch (const std::exception& e) {
        ReportCleanupFailure(e.what());
    }
    inherited::Destroy();
}

// Every change first closes the current file and clears the name, so setting an empty name just
// closes it.
void TTextFileDevice::SetFileName(const std::string& name) {
    CloseFile();
    if (name.empty()) return;
    // While a model is being read only the name is kept, and BeginOutput opens the file later.
    if (ModelFileReading::Active()) {
        FFileName = name;
        return;
    }
    OpenFile(name);
}

void TTextFileDevice::OpenFile(const std::string& name) {
    try {
        // fmCreate creates or truncates the file. Any open failure is rethrown as EInOutError with
        // the same message, and the name is stored only on success.
        FStream = new TFileStream(name, fmCreate);
    } catch (Exception& e) {
        throw EInOutError(e.Message());
    }
    FFileName = name;
}

void TTextFileDevice::BeginOutput() {
    // A name kept during model reading is opened here, at the first output.
    if (!FStream && !FFileName.empty()) OpenFile(FFileName);
}

void TTextFileDevice::CloseFile() {
    delete FStream;
    FStream = nullptr;
    // Clearing the name here also cancels a deferred open.
    FFileName.clear();
}

// Each piece goes to the file at once; one that the file does not take whole is an error.
void TTextFileDevice::WriteText(const std::string& text) {
    // Empty text, or a device without an open file, writes nothing.
    if (!FStream || text.empty()) return;
    int64_t size = static_cast<int64_t>(text.size());
    if (FStream->Write(text.data(), size) != size)
        throw EInOutError("Write error in file \"" + FFileName + "\". " + std::strerror(errno));
}

void TTextFileDevice::WriteLine(const std::string& text) {
    // Lines end with CR LF; with no open file nothing is written.
    if (FStream) WriteText(text + "\r\n");
}

void RegisterTextDevicesUnit() {
    RegisterZarixClass<TTextFileDevice>();
    RegisterZarixClass<TMemoFormDevice>();
}
