/*
 * Builds a map-sheet composition from a template file and a map space. TMapCreator and
 * ProduceMapComposition give a TMapSheetFiller a map space plus string elements named TEMPLATE and
 * DATADIR. The filler generates a desktop from the template, centres the target view on the space,
 * and passes the data directory to every view's wild names. It can also run the template's .MSC
 * script through TMSCInterpret, which sets desktop or element properties line by line and can open
 * TVarTextDialog for texts marked with a leading "?:". Because script tools may free the desktop,
 * its serial is checked after they run.
 */
#include "composer/map_sheet_production.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "composition/map_spaces.h"
#include "composition/pages.h"
#include "composition/text_blocks.h"
#include "composition/views.h"
#include "kernel/class_registry.h"
#include "kernel/property_access.h"
#include "kernel/string_routines.h"
#include "kernel/value_elements.h"
#include "platform/classes.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "quintel/quintel.h"
#include "workbench/desktop_template_text.h"
#include "kernel/element_holder.h"

namespace {

// Separates the file line from the error line in Report messages.
constexpr char CR = '\r';
// "." splits an element name from its property; ":" ends a leading modifier such as "?", "!" or
// "LIST".
constexpr std::string_view kDelimiters = "().:";
// Message id that ProduceMapComposition posts to the main tool along with the finished desktop.
constexpr int32_t tm_OpenComposition = 30;


// Every view of the desktop, through its child desktops.
void ForEachView(TEntity* desktop, const std::function<void(TView*)>& f) {
    // Recursion goes only into children that are desktops; other entities are skipped.
    for (int32_t i = 0; i < desktop->ElementsCount(); ++i) {
        TElement* child = desktop->Get(i);
        if (auto* view = As<TView>(child)) f(view);
        else if (auto* page = As<TDesktop>(child)) ForEachView(page, f);
    }
}

// The view the map space centres: "SMO10" for the 1:10000 series and those below it in
// the class tree, "SMO5" for the 1:5000 ones, else (and when those are missing) "MAIN".
TView* TargetView(TDesktop* desktop, TMapSpace* space) {
    TView* view = nullptr;
    if (space->Is<TSMO_10>()) view = FindView(desktop, "SMO10");
    else if (space->Is<TSMO_5>()) view = FindView(desktop, "SMO5");
    if (!view) view = FindView(desktop, "MAIN");
    return view;
}

std::string ExceptionText(const std::exception& e) {
    // Kernel exceptions carry their own message; any other exception falls back to what().
    if (auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
    return e.what();
}

}  // namespace

// True only when the first token is "?" and it is ended by ":". The text after that modifier goes
// to rest, which may be null; the min keeps substr from starting past the end.
bool IsVariableText(const std::string& text, std::string* rest) {
    std::string token;
    int32_t position = 0;
    char delimiter = 0;
    ReadToDelimiterWithoutWS(text, kDelimiters, 1, token, position, delimiter);
    if (delimiter != ':' || token != "?") return false;
    if (rest) *rest = text.substr(std::min(text.size(), static_cast<size_t>(position - 1)));
    return true;
}

// ---- TMapSheetFiller ------------------------------------------------------------------------

void TMapSheetFiller::Publish(PropertyTable& t) { t.Field("FillGraphics", &TMapSheetFiller::FillGraphics); }

// A cached space that was freed, or is no longer among this filler's elements, reads as null and
// is forgotten.
TMapSpace* TMapSheetFiller::GetMapSpace() {
    if (FMapSpace && (!IsLive(FMapSpace) || IndexOf(FMapSpace) < 0)) FMapSpace = nullptr;
    return FMapSpace;
}

// A map space or null replaces the held space. A string element replaces any held string with the
// same name, compared case-insensitively. Elements of any other type are ignored.
void TMapSheetFiller::SetInput(TElement* element) {
    if (!element || element->Is<TMapSpace>()) {
        TMapSpace* held = GetMapSpace();
        // Passing the held space again must not free it.
        if (held == element) return;
        // Cleared before the free, so FMapSpace never points at a freed element.
        FMapSpace = nullptr;
        if (held) FreeElement(held);
        if (element) {
            AddElement(element);
            FMapSpace = As<TMapSpace>(element);
        }
        return;
    }
    auto* value = As<TStringElement>(element);
    if (!value) return;
    // Walking from the end keeps the remaining indices valid as elements are freed.
    for (int32_t i = ElementsCount() - 1; i >= 0; --i) {
        auto* old = As<TStringElement>(Get(i));
        if (old && old != value && AnsiSameText(old->OwnName(), value->OwnName())) FreeElement(old);
    }
    // The same element is never added twice.
    if (IndexOf(value) < 0) AddElement(value);
}

// Returns the first string element whose name matches case-insensitively, or an empty string when
// there is none.
std::string TMapSheetFiller::NamedString(const std::string& name) {
    for (int32_t i = 0; i < ElementsCount(); ++i)
        if (auto* s = As<TStringElement>(Get(i)); s && AnsiSameText(s->OwnName(), name)) return s->GetAsString();
    return {};
}

void TMapSheetFiller::DoIt() {
    // Reset first, so every early return leaves the filler with no output.
    SetOutput(nullptr);
    FTemplate = NamedString("TEMPLATE");
    TDesktop* desktop = nullptr;
    // The reader names a template it cannot find.
    if (!FTemplate.empty()) {
        auto generator = Hold(TMSTemplateGenerator::New());
        generator->SetTemplatePath(FTemplate);
        generator->DoIt();
        // The generator is freed at scope end, but the desktop is released from it and survives.
        desktop = generator->TakeOutput<TDesktop>().Release();
    }
    if (!desktop) return;

    if (TMapSpace* space = GetMapSpace()) {
        desktop->SetMapSpace(space);
        if (TView* view = TargetView(desktop, space)) {
            view->SetModelCenterX(space->GetCenterX());
            view->SetModelCenterY(space->GetCenterY());
            // The space's scale is used only when the view has none. A view at 0 with a space at
            // 10000 gets 10000; a view already at 5000 keeps 5000.
            if (space->GetScale() > 0 && view->GetScale() == 0) view->SetScale(space->GetScale());
        } else {
            ShowErrorMessage("Pro " + space->GetName() + Cz(" nebyl nalezen cílový pohled"));
        }
    }

    const std::string data = NamedString("DATADIR");
    ForEachView(desktop, [&](TView* view) { view->GetModelScript()->FillWildNames(data); });

    if (FillGraphics) {
        ForEachView(desktop, [](TView* view) {
            // Models are built before the script runs; views flagged ReadAfter are left unbuilt.
            if (!view->GetReadAfter()) view->BuildModel();
        });
        // The serial taken here lets the later IsLive tell a freed desktop from one still alive at
        // the same address.
        const uint64_t serial = desktop->Serial();
        // The script sits beside the template with the extension .MSC, so "A.TPL" gives "A.MSC".
        auto script = Hold(TMSCInterpret::New(ChangeFileExt(FTemplate, ".MSC")));
        script->SetInput(desktop);
        script->DoIt();
        // If the script freed the desktop, the filler ends with no output.
        if (!IsLive(desktop, serial)) return;
    }
    SetOutput(desktop);
}

// ---- TMSCInterpret --------------------------------------------------------------------------

TMSCInterpret* TMSCInterpret::New(const std::string& scriptPath) {
    TMSCInterpret* tool = New();
    // The script path is kept as the tool's name; DoIt and Report read it back through GetName.
    tool->SetName(scriptPath);
    return tool;
}

void TMSCInterpret::Report(int n, const std::string& text) {
    ShowErrorMessage(Cz("Čtení souboru ") + GetName() + CR + Cz("Chyba na řádku ") + IntToStr(n) + ": " + text);
}

void TMSCInterpret::DoIt() {
    auto* desktop = As<TDesktop>(Input);
    // The desktop becomes the output even when no script file exists. Without a desktop, lines are
    // still read but none is executed.
    if (desktop) SetOutput(desktop);
    const std::string path = GetName();
    try {
        if (!FileExists(path)) return;
        TStringList lines;
        lines.LoadFromFile(path);
        // The serial is 0 when there is no desktop and is never compared then.
        const uint64_t serial = desktop ? desktop->Serial() : 0;
        for (int i = 0; i < lines.Count(); ++i) {
            // A tool the script ran may have freed the page: the script ends there.
            if (desktop && !IsLive(desktop, serial)) {
                SetOutput(nullptr);
                return;
            }
            try {
                // Line numbers count from 1. A failing line is reported and the next line still
                // runs.
                if (desktop) ExecuteLine(desktop, lines[i], i + 1);
            } catch (const std::exception& e) {
                Report(i + 1, ExceptionText(e));
            }
        }
    } catch (const std::exception&) {
        // a script that cannot be loaded ends the run silently
    }
}

void TMSCInterpret::ExecuteLine(TDesktop* desktop, const std::string& line, int n) {
    std::string name, value;
    // Only lines in name=value form set anything. The one other line acted on is QUERYTEXTDLG,
    // matched case-insensitively.
    if (!StringAsParameter(line, name, value)) {
        if (UpperCase(name) == "QUERYTEXTDLG") QueryTexts(desktop);
        return;
    }
    bool ask = false, command = false, list = false;
    std::string token;
    int32_t position = 0;
    char delimiter = 0;
    // Leading modifiers; other text before a ":" is dropped as well.
    for (;;) {
        // Each token ended by ":" is stripped from value. For example, "!:LIST:cmd" sets command
        // and list and leaves value as "cmd".
        ReadToDelimiterWithoutWS(value, kDelimiters, 1, token, position, delimiter);
        if (delimiter != ':') break;
        if (token == "?") ask = true;
        else if (token == "!") command = true;
        else if (UpperCase(token) == "LIST") list = true;
        value = value.substr(std::min(value.size(), static_cast<size_t>(position - 1)));
    }

    // "Obj.Prop" targets the desktop element named Obj and its property Prop. A plain name that is
    // a desktop property targets the desktop itself.
    TElement* target = desktop;
    std::string property = name;
    ReadToDelimiterWithoutWS(name, kDelimiters, 1, token, position, delimiter);
    if (delimiter == '.') {
        target = desktop->FindElementName(token);
        if (!target) {
            Report(n, Cz("neznámý objekt (") + token + ")");
            return;
        }
        property = name.substr(std::min(name.size(), static_cast<size_t>(position - 1)));
    } else if (GetPropIndex(desktop, name) < 0) {
        TElement* element = desktop->ExecuteCommandLineToElement(value);
        if (!element) {
            Report(n, Cz("neznámý objekt (") + value + ")");
            return;
        }
        if (!CreateAndExecuteTool(name, element)) Report(n, Cz("neznámá vlastnost (") + name + ")");
        return;
    }

    if (command && list) {
        // The unique_ptr owns the list returned by the command line.
        std::unique_ptr<TStringList> lines(desktop->ExecuteCommandLineToList(value));
        const TPropInfo* p = GetPropInfo(target, property);
        const TClassInfo* cls = p && p->Kind() == tkClass ? p->PropType->ClassRef() : nullptr;
        // A property that is missing or holds no string list is left as it is.
        if (!lines || !cls || !cls->InheritsFrom(TPersistentStringList::StaticClass()) || !p->HasWriter()) return;
        auto held = Hold(TPersistentStringList::New());
        held->AssignLines(*lines);
        SetObjectPropByName(target, property, held.Get());  // the property copies the lines
        return;
    }
    std::string text;
    // With "!", the value is run as a command line and its text is used. Otherwise the text is
    // read from apostrophes by TakeFromApos.
    if (command) desktop->ExecuteCommandLine(value, text);
    else text = TakeFromApos(value);
    // The "?:" prefix is put back, so a later QUERYTEXTDLG line finds this text as variable.
    if (ask) text = "?:" + text;
    SetPropStringByName(target, property, text);
}

void TMSCInterpret::QueryTexts(TDesktop* desktop) {
    auto texts = Hold(TQuickEntity::New());
    for (int32_t i = 0; i < desktop->ElementsCount(); ++i) {
        auto* text = As<TText>(desktop->Get(i));
        std::string rest;
        // Only direct children of the desktop are searched; texts in nested desktops are not.
        if (!text || !IsVariableText(text->GetText(), &rest)) continue;
        // The prefix is stripped before the dialog opens and stays stripped even if the dialog is
        // cancelled.
        text->SetText(rest);
        texts->AddElement(text);
    }
    if (texts->ElementsCount() > 0) {
        auto dialog = Hold(TVarTextDialog::New());
        dialog->SetInput(texts.Get());
        dialog->DoIt();
    }
    texts->Clear();  // the texts stay the desktop's
}

// ---- TMapCreator ----------------------------------------------------------------------------

void TMapCreator::Publish(PropertyTable& t) {
    using C = TMapCreator;
    // The MapSpace property is stored as the tool's Input.
    t.Obj<C, TMapSpace>("MapSpace", &C::GetMapSpace, &C::SetMapSpace);
    t.Field("DataDirectory", &C::DataDirectory);
    t.Field("TemplateName", &C::TemplateName);
    t.Field("FillGraphics", &C::FillGraphics);
}

void TMapCreator::Create() {
    inherited::Create();
    // Graphics are filled unless a caller turns this off.
    FillGraphics = true;
}

// A freed Input, or one that is not a map space, reads as null.
TMapSpace* TMapCreator::GetMapSpace() { return IsLive(Input) ? As<TMapSpace>(Input) : nullptr; }

void TMapCreator::SetMapSpace(TMapSpace* space) { SetInput(space); }

void TMapCreator::DoIt() {
    auto filler = Hold(TMapSheetFiller::New());
    // A null space still produces a desktop; only the centring on a space is skipped.
    filler->SetInput(GetMapSpace());
    filler->SetInput(TStringElement::New("TEMPLATE", TemplateName));
    filler->SetInput(TStringElement::New("DATADIR", DataDirectory));
    filler->FillGraphics = FillGraphics;
    filler->DoIt();
    SetOutput(filler->Output);
}

// ---- TVarTextDialog -------------------------------------------------------------------------

void TVarTextDialog::DoIt() {
    // The Input's direct TText children are the rows offered for editing.
    auto* holder = As<TEntity>(Input);
    if (!holder) return;
    std::vector<TText*> texts;
    for (int32_t i = 0; i < holder->ElementsCount(); ++i)
        if (auto* t = As<TText>(holder->Get(i))) texts.push_back(t);
    if (texts.empty()) return;

    TForm form("Tf_AskForText");
    form.Caption = Cz("Nastavení proměnných textů");
    TControl& header = form.Add(TControlKind::Other, "HeaderControl1");
    header.Items = {Cz("Název"), "Text"};
    TControl& grid = form.Add(TControlKind::Grid, "StringGrid1");
    grid.ColCount = 2;
    // At least 9 rows are shown; rows past the texts stay empty.
    grid.RowCount = std::max<int>(9, static_cast<int>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        // Row i shows texts[i], so the rows read back below keep the same order.
        grid.SetCell(0, static_cast<int>(i), texts[i]->GetName());
        grid.SetCell(1, static_cast<int>(i), texts[i]->GetText());
    }
    form.Add(TControlKind::Button, "OK", Cz("Potvrzení")).ModalResult = mrOk;
    form.Add(TControlKind::Button, "Storno", "Storno").ModalResult = mrCancel;
    form.Add(TControlKind::PopupMenu, "PopupMenu1");
    grid.PopupMenu = "PopupMenu1";
    // The grid's popup menu opens the host's font dialog.
    form.Add(TControlKind::MenuItem, "Font1", Cz("Nastavení písma"), "PopupMenu1").OnClick = [](TControl&) {
        GetUserHost().ShowModal("TFontDialog");
    };
    // Cancel leaves every text as it was before the dialog.
    if (form.ShowModal() != mrOk) return;
    for (size_t i = 0; i < texts.size(); ++i)
        if (IsLive(texts[i])) texts[i]->SetText(grid.Cell(1, static_cast<int>(i)));
}

// ---- the main tool's entry --------------------------------------------------------------------

TDesktop* ProduceMapComposition(TTool* mainTool, TMapSheetFiller* filler, TElement* mapSpace,
                                const std::string& templatePath, const std::string& dataDirectory) {
    // A null filler returns null without posting anything.
    if (!filler) return nullptr;
    filler->SetInput(mapSpace);
    filler->SetInput(TStringElement::New("TEMPLATE", templatePath));
    filler->SetInput(TStringElement::New("DATADIR", dataDirectory));
    filler->FillGraphics = true;
    filler->DoIt();
    auto* desktop = As<TDesktop>(filler->Output);
    // The composition is posted to open only when a main tool is given; the desktop is returned
    // either way.
    if (desktop && mainTool) mainTool->PostMsg(tm_OpenComposition, mainTool, desktop, false);
    return desktop;
}

// Registers TMapCreator with the class registry.
void RegisterMapSheetProductionUnit() { RegisterZarixClass<TMapCreator>(); }
