/*
 * Reads and writes desktop templates: text files of bracketed class sections, each holding
 * KEY=value lines and closed by END. TMSTemplateGenerator opens the file with TCteniParametru and
 * makes an element for each section header through the class registry. It sets the element's
 * properties from the lines that follow and hangs it, shifted by DeltaX/DeltaY, on the first
 * desktop read, which becomes the output. A section naming a template file reads that file with a
 * new generator and adds its desktop. TDeskTopSaveToText walks a desktop as a recursor and writes
 * the same sections, and only classes IsWrittenClass accepts go either way.
 */
#include "workbench/desktop_template_text.h"

#include <filesystem>
#include <memory>

#include "composition/pages.h"
#include "composition/views.h"
#include "kernel/class_registry.h"
#include "kernel/file_elements.h"
#include "kernel/parameter_files.h"
#include "kernel/property_access.h"
#include "kernel/string_routines.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "quintel/quintel.h"
#include "platform/scope_exit.h"
#include "kernel/element_holder.h"

namespace {

// Separates the class and message from the failing key in the error box text.
constexpr char CR = '\r';

// The picture class lives in the raster package, which registers it.
TElementClass GraphicFileClass() { return GetZarixClass("TGraphicFileElement"); }

// The classes the writer writes and the reader accepts after the first desktop: desktops, draw
// rectangles, texts and views, plus pictures when the raster package has registered its class.
bool IsWrittenClass(TElement* e) {
    if (!e) return false;
    if (e->Is<TDesktop>() || e->Is<TDrawRectangle>() || e->Is<TText>() || e->Is<TView>()) return true;
    TElementClass picture = GraphicFileClass();
    return picture && e->InheritsFrom(picture);
}

void ErrorBox(const std::string& text) { MessageDlg(text, mtError, {mbOK}, 0); }

// Whether the text can be written into an enumeration or set property.
bool FitsOrdinal(const TPropInfo& p, const std::string& text) {
    int code = 0;
    // A number is checked against a range: any 32-bit mask 0..UINT32_MAX for a set, the type's
    // MinValue..MaxValue for an enumeration, so "5" for an enumeration of 0..2 is refused.
    int64_t v = ValInt64(text, code);
    if (code == 0) return p.Kind() == tkSet ? (v >= 0 && v <= UINT32_MAX) : (v >= p.PropType->MinValue && v <= p.PropType->MaxValue);
    // Text that is no number must be one of the enumeration's names.
    return GetEnumValue(p.PropType, text) >= 0;
}

// A line of a template gives back at most 250 characters of one line, without outer
// blanks: a text that would read back otherwise is not written. A key holds no "=" either.
const std::string& Storable(const std::string& text, const std::string& what, bool key = false) {
    // The checks mirror what reading back would change: a longer or padded text, or a key with
    // "=", would come back different.
    bool ok = text.size() <= 250 && BezVnejsichMezer(text) == text && !(key && text.find('=') != std::string::npos);
    // CR, LF or NUL would split or cut the line.
    for (char c : text)
        if (c == '\r' || c == '\n' || c == '\0') ok = false;
    if (!ok)
        throw Exception(Cz("Text nelze uložit do šablony (nejvýše 250 znaků na jednom řádku, bez mezer na okrajích): ") +
                        what);
    // The same reference comes back, so a call can sit inside a concatenation; a refused text
    // throws instead, naming what.
    return text;
}

// Templates being read on this thread, by canonical path: a nested template file that is
// one of them is refused.
std::vector<std::string>& TemplatesBeingRead() {
    // thread_local, so templates read on other threads never count as a cycle; DoIt pushes and
    // pops, ReadNested only looks.
    static thread_local std::vector<std::string> paths;
    return paths;
}

std::string CanonicalPath(const std::string& path) {
    std::error_code ec;
    // weakly_canonical resolves dots and links of the existing part, so two spellings of one file
    // compare equal; on error the mapped path is compared as written.
    std::filesystem::path p = std::filesystem::weakly_canonical(MapPath(path), ec);
    return ec ? MapPath(path) : p.string();
}

// What a file element would do to the file on disk (rename it, date it, change its
// attributes) is never taken from a template.
bool ActsOnDisk(const std::string& key) {
    for (const char* k : {"NAME", "FILETIME", "FILETIMESTRING", "ATTRIBUTES", "ATTRREADONLY", "ATTRHIDDEN",
                          "ATTRSYSFILE", "ATTRARCHIVE"})
        if (SameText(key, k)) return true;
    return false;
}

}  // namespace

// ---- TMSTemplateGenerator -----------------------------------------------------------------

void TMSTemplateGenerator::Publish(PropertyTable& t) {
    t.Field("DeltaX", &TMSTemplateGenerator::DeltaX);
    t.Field("DeltaY", &TMSTemplateGenerator::DeltaY);
}

TText* TMSTemplateGenerator::ReadText() {
    // The holder frees the text if ReadProperties throws; Release hands it to the caller.
    TElementHolder<TText> text(TText::New());
    ReadProperties(text.Get());
    return text.Release();
}

TElement* TMSTemplateGenerator::ReadGraphicFile() {
    TElementClass cls = GraphicFileClass();
    // Nil when the raster package has not registered the picture class.
    if (!cls) return nullptr;
    TElementHolder<TElement> picture(As<TElement>(cls->CreateInstance()));
    if (picture) ReadProperties(picture.Get());
    return picture.Release();
}

TDrawRectangle* TMSTemplateGenerator::ReadDrawRectangle() {
    TElementHolder<TDrawRectangle> rect(TDrawRectangle::New());
    ReadProperties(rect.Get());
    // Set after reading, so a brush style given in the template is always replaced by bsClear.
    rect->SetBrushStyle(bsClear);
    return rect.Release();
}

void TMSTemplateGenerator::ReadProperties(TElement* element) { ReadLines(element, nullptr); }

void TMSTemplateGenerator::ReadView(TView* view) { ReadLines(view, view); }

// Reads KEY=value lines into the element until a line reading END or the end of the file. FAtEnd
// is shared with DoIt, so a file ending inside a block also ends DoIt's loop. With a view, unknown
// keys go to its model script as layers or parameters in file order, which is the order Process
// writes them.
void TMSTemplateGenerator::ReadLines(TElement* element, TView* view) {
    if (!FReader || !element) return;
    const std::string cls = element->ClassName();
    const bool fileElement = element->Is<TFileElement>();
    while (!FAtEnd) {
        // The trimmed raw line is kept because END parses as neither parameter nor section.
        const std::string raw = BezVnejsichMezer(FReader->Radek());
        bool isParameter = false, isSection = false, isLast = false;
        std::string key, value;
        FReader->DejRadek(isParameter, isSection, isLast, key, value);
        // The last line is still handled below before the loop stops.
        if (isLast) FAtEnd = true;
        if (!isParameter) {
            // A section header inside a block is skipped instead of ending it; only END ends the
            // block.
            if (!isSection && SameText(raw, "END")) return;
            continue;
        }
        // These keys are dropped silently, without an error box.
        if (fileElement && ActsOnDisk(key)) continue;
        const TPropInfo* p = GetPropInfo(element, key);
        if (!p) {
            if (view) view->GetModelScript()->AddLayerOrParameter(key, value);
            else ErrorBox(cls + Cz(": Neregistrovaná vlastnost ") + key);
            continue;
        }
        const TTypeKind kind = p->Kind();
        // Write-only, object and event properties cannot take a text value, so they are reported
        // as errors.
        bool ok = !p->WriteOnly && kind != tkClass && kind != tkMethod;
        if (ok && (kind == tkEnumeration || kind == tkSet)) ok = FitsOrdinal(*p, value);
        if (ok) {
            try {
                SetPropByString(element, p, value);
            } catch (const std::exception&) {
                ok = false;
            }
        }
        if (!ok) ErrorBox(cls + Cz(": Chyba nastavení") + CR + key + " <- " + value);
    }
}

void TMSTemplateGenerator::ReadNested(TElement* file, TDesktop* desktop) {
    auto* nested = As<TDeskTopFile>(file);
    const std::string path = nested->GetFileName();
    const std::string canonical = CanonicalPath(path);
    for (const std::string& open : TemplatesBeingRead())
        if (open == canonical) throw Exception(Cz("Šablona se načítá sama do sebe: ") + path);
    auto* generator = As<TMSTemplateGenerator>(CreateElementByName(ClassName()));
    if (!generator) return;
    TElementHolder<TMSTemplateGenerator> holder(generator);
    generator->SetTemplatePath(path);
    // The offsets come from the file element's own section, not from this generator.
    generator->DeltaX = nested->DeltaX;
    generator->DeltaY = nested->DeltaY;
    generator->DoIt();
    if (auto page = generator->TakeOutput<TDesktop>()) {
        desktop->AddElement(page.Get());
        // The page is released only after AddElement returned, so the holder still frees it if
        // AddElement throws.
        page.Release();
    }
}

// Turns one section header into an element; desktop stays nil until the first desktop section,
// which then becomes the output.
void TMSTemplateGenerator::ReadSection(const std::string& section, TDesktop*& desktop) {
    TElement* element = CreateElementByName(section);
    if (!element) return;  // the registry has shown its box; the lines are skipped
    TElementHolder<TElement> held(element);
    if (!desktop) {
        auto* page = As<TDesktop>(element);
        if (!page) return;  // anything before the desktop is dropped unread
        ReadProperties(page);
        page->Move(DeltaX, DeltaY);
        desktop = page;
        held.Release();
        return;
    }
    // The file element only carries the path and offsets; the holder frees it once its template is
    // added.
    if (element->Is<TDeskTopFile>()) {
        ReadProperties(element);
        ReadNested(element, desktop);
        return;
    }
    // Only what the writer writes is read; anything else (a device, a file) is refused.
    if (!IsWrittenClass(element)) throw Exception(Cz("Chyba v načítání elementu ") + section);
    if (auto* view = As<TView>(element)) ReadView(view);
    else ReadProperties(element);
    // A written element that is no rectangle entity is read and then freed by the holder without
    // being added.
    if (auto* rect = As<TRectEntity>(element)) {
        rect->Move(DeltaX, DeltaY);
        desktop->AddElement(rect);
        held.Release();
    }
}

void TMSTemplateGenerator::DoIt() {
    // Clearing the output first means every early return and every failure below leaves no output.
    SetOutput(nullptr);
    // Only a plain file is a template (a device or a pipe would never end).
    std::error_code ec;
    if (FTemplatePath.empty()) return;
    if (!std::filesystem::is_regular_file(MapPath(FTemplatePath), ec)) {
        ShowErrorMessage(Cz("Nelze nalézt soubor ") + FTemplatePath);
        return;
    }
    ModelFileReading readingModel;
    bool ok = false;
    auto reader = std::make_unique<TCteniParametru>(FTemplatePath, ok);
    if (!ok) return;
    std::vector<std::string>& reading = TemplatesBeingRead();
    // The path stays on the stack while this file and every template nested in it are read; the
    // scope exit pops it even when reading throws.
    reading.push_back(CanonicalPath(FTemplatePath));
    auto leave = MakeScopeExit([&reading] { reading.pop_back(); });

    FReader = reader.get();
    FAtEnd = false;
    TDesktop* desktop = nullptr;
    // Only section headers start work; parameter lines outside any section and stray END lines are
    // skipped.
    while (!FAtEnd) {
        bool isParameter = false, isSection = false, isLast = false;
        std::string key, section;
        FReader->DejRadek(isParameter, isSection, isLast, key, section);
        if (isLast) FAtEnd = true;
        if (!isSection) continue;
        try {
            ReadSection(section, desktop);
        } catch (const std::exception&) {
            ErrorBox(Cz("Chyba v načítání elementu ") + section);
        }
    }
    FReader = nullptr;
    SetOutput(desktop);
}

// ---- TDeskTopSaveToText -------------------------------------------------------------------

void TDeskTopSaveToText::Publish(PropertyTable& t) { t.Field("MSDFileName", &TDeskTopSaveToText::MSDFileName); }

void TDeskTopSaveToText::Create() {
    inherited::Create();
    // A new writer starts with the desktop's own section not yet closed by END.
    FHeaderClosed = false;
}

// Makes the Name=value lines of an element's stored, readable properties, with the text
// FillWithData gives. The TEntity or TElement properties are skipped by count, which needs the
// table to list the base-class properties first. A text that Storable refuses throws, naming
// element.property.
std::vector<std::string> TemplatePropertyLines(TElement* element) {
    std::vector<std::string> lines;
    if (!element) return lines;
    // The bookkeeping properties of the element and entity base classes lead the table.
    const int skip = (element->Is<TEntity>() ? TEntity::StaticClass() : TElement::StaticClass())->PropCount();
    const TPropList& props = GetPropInfos(element);
    for (size_t i = static_cast<size_t>(skip); i < props.size(); ++i) {
        const TPropInfo& p = props[i];
        if (p.Kind() == tkClass || p.Kind() == tkMethod || !p.HasReader()) continue;
        if (!IsStoredProp(element, p)) continue;
        std::string text;
        FillWithData(element, &p, text);
        lines.push_back(p.Name + "=" + Storable(text, element->GetName() + "." + p.Name));
    }
    return lines;
}

void TDeskTopSaveToText::Line(const std::string& text) { FLines->Add(text); }

// Writes only when the input is a desktop and a file name is set. Lines gather in a local list
// that FLines points at during the walk only. The file is saved after the whole walk, so a refused
// text leaves any existing file as it was.
void TDeskTopSaveToText::DoIt() {
    if (!As<TDesktop>(Input) || MSDFileName.empty()) return;
    TStringList lines;
    {
        FLines = &lines;
        auto forget = MakeScopeExit([this] { FLines = nullptr; });
        TRecursor::DoIt();
    }
    lines.SaveToFile(MSDFileName);
}

// Only written classes are entered; a view's model script, for example, is written by Process
// instead of being walked.
bool TDeskTopSaveToText::QGoInside(TElement* element) { return IsWrittenClass(element); }

bool TDeskTopSaveToText::QProcessBefore(TElement* element) {
    if (!IsWrittenClass(element) || !FLines) return true;
    // The desktop's own lines end before its first child that is no desktop; every other
    // section ends after its children.
    if (!FHeaderClosed && !element->Is<TDesktop>()) {
        Line("END");
        Line("");
        FHeaderClosed = true;
    }
    FLastClassName = element->ClassName();
    Line("[" + FLastClassName + "]");
    const std::string name = element->GetName();
    // An element whose name equals its class name gets no NAME line and so reads back unnamed.
    if (name != FLastClassName) Line("NAME=" + Storable(name, name));
    return true;
}

// Writes the element's property lines. For a view, the model script follows: first the script's
// own parameters, then each layer as name=value followed by that layer's parameters. ReadLines
// hands these, in this order, to AddLayerOrParameter.
void TDeskTopSaveToText::Process(TElement* element) {
    if (!IsWrittenClass(element) || !FLines) return;
    for (const std::string& line : TemplatePropertyLines(element)) Line(line);
    auto* view = As<TView>(element);
    if (!view) return;
    auto* script = As<TModelScript>(view->FindElementClass(TModelScript::StaticClass()));
    if (!script) return;
    const std::string where = element->GetName() + ".";
    auto items = [this, &where](TEntity* holder) {
        auto* list = As<TPropertyList>(holder->FindElementClass(TPropertyList::StaticClass()));
        if (!list) return;
        for (int32_t i = 0; i < list->ElementsCount(); ++i)
            if (TStringElement* item = list->GetSElems(i)) {
                const std::string key = item->OwnName();
                // Both key and value go through Storable, since a key holding "=" would split at
                // another place when read back.
                Line(Storable(key, where + key, true) + "=" + Storable(item->GetAsString(), where + key));
            }
    };
    // Parameters given before the first layer read back as the script's own.
    items(script);
    for (TLayerScript* layer : script->Layers()) {
        // An unnamed layer stays unnamed (GetName would answer the class name).
        const std::string key = layer->StoreName() ? layer->GetName() : std::string();
        Line(Storable(key, where + key, true) + "=" + Storable(layer->GetValue(), where + key));
        items(layer);
    }
}

bool TDeskTopSaveToText::QProcessAfter(TElement* element) {
    if (!IsWrittenClass(element) || !FLines) return false;
    // When the desktop's header was already closed at its first child, the desktop's own END here
    // is extra; DoIt's reading loop skips such lines.
    Line("END");
    Line("");
    return false;
}

// Only the reader is registered here.
void RegisterDesktopTemplateUnit() { RegisterZarixClass<TMSTemplateGenerator>(); }
