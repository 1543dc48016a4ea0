/*
 * Runs a set of checks node by node and writes the protocol to the tool's device.
 * TInterpretNodeEntityInterpret walks the children of a TInterpretNodeEntity. Directory nodes go
 * to a TDirectoryHCheckTool. Each interpret node is loaded as a DATA model and a script into the
 * world's WORK area, run through a TUniversalInterpret, and cleared again before the next one.
 * Cached pointers to the area and the current node are checked against a serial before reuse, and
 * TInterpretIModel prints a node's interpretation model, with sub-models and properties, into the
 * same protocol.
 */
#include "checker/check_set_run.h"

#include "checker/folder_structure_checks.h"
#include "kernel/element_holder.h"
#include "kernel/string_routines.h"
#include "kernel/world.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/scope_exit.h"
#include "platform/sysutils.h"
#include "quintel/quintel.h"
#include "space/space.h"

namespace {

}  // namespace

// ---- TInterpretNodeEntityInterpret --------------------------------------------------

void TInterpretNodeEntityInterpret::Publish(PropertyTable& t) {
    using C = TInterpretNodeEntityInterpret;
    // Not stored: on first use the area is found again by name in the world, or made.
    t.Obj<C, TOwnerEntity>("WorkingArea", &C::GetWorkingArea, &C::SetWorkingArea).Stored(false);
    t.Field<C>("DataDirectory", &C::DataDirectory);
    t.Field<C>("InterpretIModel", &C::InterpretIModel);
    t.Obj<C, TUniversalInterpret>("UI", &C::GetUI, nullptr);
}

// Reuses the cached area while it is live with the same serial. Otherwise it looks up the element
// named WORK in the world's object model, creates and adds it when absent, and caches it. Without
// a world there is no area, and every step that needs one returns early.
TOwnerEntity* TInterpretNodeEntityInterpret::GetWorkingArea() {
    if (FWorkingArea && IsLive(FWorkingArea, FWorkingAreaSerial)) return FWorkingArea;
    FWorkingArea = nullptr;
    if (!World) return nullptr;
    TObjectModel* objects = World->GetObjectModel();
    auto* area = As<TOwnerEntity>(objects->FindElementName("WORK"));
    if (!area) {
        area = TOwnerEntity::New();
        area->SetName("WORK");
        objects->AddElement(area);
    }
    SetWorkingArea(area);
    return area;
}

// The serial is kept with the pointer so that a freed area, or another element at the same
// address, is not taken for it; null stores 0.
void TInterpretNodeEntityInterpret::SetWorkingArea(TOwnerEntity* area) {
    FWorkingArea = area;
    FWorkingAreaSerial = area ? area->Serial() : 0;
}

// The interpreter lives in the working area: the first element of its class is reused, else a new
// one named UI is added. RunCheckNode frees it after each node, so the next node gets a new one.
TUniversalInterpret* TInterpretNodeEntityInterpret::GetUI() {
    TOwnerEntity* area = GetWorkingArea();
    if (!area) return nullptr;
    if (auto* ui = As<TUniversalInterpret>(area->FindElementClass(TUniversalInterpret::StaticClass()))) return ui;
    TUniversalInterpret* ui = TUniversalInterpret::New();
    ui->SetName("UI");
    area->AddElement(ui);
    return ui;
}

// Null once the node recorded by RunCheckNode has been freed or its serial no longer matches.
TInterpretNode* TInterpretNodeEntityInterpret::GetCurrentNode() const {
    return FCurrentNode && IsLive(FCurrentNode, FCurrentNodeSerial) ? FCurrentNode : nullptr;
}

bool TInterpretNodeEntityInterpret::QGoInside(TElement*) { return false; }

bool TInterpretNodeEntityInterpret::QProcessBefore(TElement* element) { return As<TInterpretNodeEntity>(element); }

bool TInterpretNodeEntityInterpret::IsItsClass(TElement* element) { return As<TInterpretNodeEntity>(element); }

void TInterpretNodeEntityInterpret::Process(TElement* element) {
    auto* entity = As<TInterpretNodeEntity>(element);
    TDevice* device = GetDevice();
    if (!entity || !device) return;
    // Every BeginOutput is matched by one EndOutput, either on the normal path below or in the
    // cleanup before the exception is rethrown.
    device->BeginOutput();
    try {
        RunNodes(entity, device);
    } catch (...) {
        // What a failed run left in the working area goes; the protocol keeps what was
        // written. Failures of this cleanup give way to the run's own; on the normal path
        // a failing end of output is the caller's to hear.
        try {
            ClearWorkingArea();
            EndProgress();
            if (IsLive(device)) device->EndOutput();
        } catch (const std::exception& e) {
            ReportCleanupFailure(e.what());
        }
        throw;
    }
    device->EndOutput();
}

void TInterpretNodeEntityInterpret::RunNodes(TInterpretNodeEntity* entity, TDevice* device) {
    // The node entity's NoSettings flag turns off printing of each node's interpretation and data
    // models.
    InterpretIModel = !entity->GetNoSettings();
    const int32_t count = entity->ElementsCount();
    StartProgress(entity->GetName(), 0, count - 1);
    // Also bounded by the current count, since a run may change the entity's children; the
    // progress range stays the one taken at the start.
    for (int32_t i = 0; i < count && i < entity->ElementsCount(); ++i) {
        SetProgress(i);
        TElement* child = entity->Get(i);
        if (auto* folders = As<TDirectoryHCheckNode>(child)) {
            TElementHolder<TDirectoryHCheckTool> tool{TDirectoryHCheckTool::New()};
            tool->SetNode(folders);
            tool->Directory = DataDirectory;
            tool->SetDevice(device);
            tool->DoIt();
        } else if (auto* node = As<TInterpretNode>(child)) {
            RunCheckNode(node, i, count, device);
        }
    }
    EndProgress();
    Application().ProcessMessages();
}

void TInterpretNodeEntityInterpret::RunCheckNode(TInterpretNode* node, int32_t index, int32_t count,
                                                 TDevice* device) {
    // Recorded with its serial so GetCurrentNode can tell when the node is freed. The area is
    // cleared first so nothing of the previous node's data or script is left.
    FCurrentNode = node;
    FCurrentNodeSerial = node->Serial();
    ClearWorkingArea();
    // For the third of five nodes this gives Uzel č.3/5: followed by the node name, which then
    // heads each stage's progress text.
    const std::string prefix = Cz("Uzel č.") + IntToStr(index + 1) + "/" + IntToStr(count) + ": " + node->GetName();
    // A skipped node leaves nothing in the working area, also when it is the last.
    auto skip = [this] {
        ClearWorkingArea();
        EndProgress();
        Application().ProcessMessages();
    };
    SetProgressText(prefix + Cz(" -načítání dat ..."));
    Application().ProcessMessages();
    // A node whose data or script cannot be made writes nothing to the protocol.
    if (!LoadData(node)) return skip();
    SetProgressText(prefix + Cz(" -vytváření interpretů ..."));
    Application().ProcessMessages();
    if (!CreateScript(node)) return skip();

    device->WriteLine("  ");
    device->WriteLine("  " + node->GetName());
    device->WriteLine(kProtocolStars);
    if (InterpretIModel) {
        TElementHolder<TInterpretIModel> print{TInterpretIModel::New()};
        print->SetInput(node->GetInterpretModel());
        print->SetDevice(device);
        print->DoIt();
        PrintDataModel(node, device);
    }
    SetProgressText(prefix + Cz(" -interpretace ..."));
    Application().ProcessMessages();

    // Both are fetched after LoadData and CreateScript, which put DATA and the script into this
    // area.
    TOwnerEntity* area = GetWorkingArea();
    TUniversalInterpret* ui = GetUI();
    {
        // Runs on leaving the block, also when DoIt throws, so the interpreter does not stay in
        // the area. It checks liveness first because the run may already have freed the
        // interpreter or the area.
        auto dropUi = MakeScopeExit([ui, area] {
            if (IsLive(ui) && IsLive(area)) area->FreeElement(ui);
        });
        ui->SetInput(area->FindElementName("DATA"));
        // The script is found by class: the first TInterpretScript in the area, which is the one
        // CreateScript added.
        ui->SetScript(As<TInterpretScript>(area->FindElementClass(TInterpretScript::StaticClass())));
        ui->SetDevice(device);
        ui->DoIt();
    }
    // Frees this node's DATA, the world's register and the script, so none of them reach the next
    // node.
    ClearWorkingArea();
}

bool TInterpretNodeEntityInterpret::LoadData(TInterpretNode* node) {
    TOwnerEntity* area = GetWorkingArea();
    if (!area) return false;
    // The node's data model, a list of names and values, is copied into a fresh list that the
    // script creator reads.
    TElementHolder<TStringListElement> settings{TStringListElement::New()};
    if (TStringListElement* model = node->GetDataModel())
        for (int32_t i = 0; i < model->ElementsCount(); ++i)
            settings->AddNameString(model->GetNameAtIndex(i), model->GetString(i));
    TElementHolder<TModelScriptCreator> creator{TModelScriptCreator::New()};
    creator->SetDataDirectory(DataDirectory);
    // The creator turns the settings and the data directory into a script. The converter then
    // turns that script into the data model, using the dynamic kind when the node asks for it.
    auto script = RunTaking(creator.Get(), settings.Get());
    TElementHolder<TModelByScriptCreator> converter{node->GetDynamic() ? TModelScriptToDynamicModel::New()
                                                                : TModelByScriptCreator::New()};
    auto data = RunTaking(converter.Get(), script.Get());
    if (!data) return false;
    data->SetName("DATA");
    if (auto* dynamic = As<TDynamicModel>(data.Get())) dynamic->SetActive(true);
    area->AddElement(data.Get());
    // Released only after AddElement has returned; from here on the area owns the data, and
    // ClearWorkingArea frees it.
    data.Release();
    return true;
}

bool TInterpretNodeEntityInterpret::CreateScript(TInterpretNode* node) {
    TOwnerEntity* area = GetWorkingArea();
    if (!area) return false;
    TElementHolder<TInterpretModelToIntrepretScript> converter{TInterpretModelToIntrepretScript::New()};
    // Released at once, so the holder does not free the script; if it is null, nothing is added.
    TElement* script = RunTaking(converter.Get(), node->GetInterpretModel()).Release();
    if (!script) return false;
    area->AddElement(script);
    return true;
}

void TInterpretNodeEntityInterpret::PrintDataModel(TInterpretNode* node, TDevice* device) {
    device->WriteLine(Cz("Datový model:"));
    device->WriteLine(kProtocolStars);
    if (TStringListElement* model = node->GetDataModel())
        for (int32_t i = 0; i < model->ElementsCount(); ++i)
            device->WriteLine(model->GetNameAtIndex(i) + "=" + model->GetString(i));
    device->WriteLine(kProtocolStars);
}

void TInterpretNodeEntityInterpret::ClearWorkingArea() {
    TOwnerEntity* area = GetWorkingArea();
    if (!area) return;
    try {
        if (TElement* data = area->FindElementName("DATA")) {
            // A dynamic model is deactivated before it is freed, the reverse of its activation in
            // LoadData.
            if (auto* dynamic = As<TDynamicModel>(data)) dynamic->SetActive(false);
            area->FreeElement(data);
        }
        if (World) {
            TObjectModel* objects = World->GetObjectModel();
            if (TElement* reg = objects->FindElementClass(TRegister::StaticClass())) objects->FreeElement(reg);
        }
    } catch (const std::exception&) {
        // A failed free is shown to the user and not passed on, so the script below is still
        // freed.
        ShowErrorMessage(Cz("Chyba uvolnění dat nebo registru"));
    }
    if (TElement* script = area->FindElementClass(TInterpretScript::StaticClass())) area->FreeElement(script);
}

// ---- TInterpretIModel ---------------------------------------------------------------

void TInterpretIModel::Publish(PropertyTable& t) { t.Field<TInterpretIModel>("Header", &TInterpretIModel::Header); }

// Each call adds three spaces for the properties under the name just written. DoIt sets the indent
// again before each name, so the growth does not add up: models at 4 spaces with properties at 7,
// and sub-models at 9 with properties at 12.
void TInterpretIModel::WriteProperties(TElementModel* model, TDevice* device) {
    std::vector<TPropertyModel*> properties = PropertyModelsOf(model);
    if (properties.empty()) return;
    FIndent += "   ";
    for (TPropertyModel* p : properties) device->WriteLine(FIndent + p->GetName() + " = " + p->Value);
}

void TInterpretIModel::DoIt() {
    // Prints nothing when the input is freed, is not an interpretation model entity, or there is
    // no device.
    auto* entity = As<TInterpretModelEntity>(IsLive(Input) ? Input : nullptr);
    TDevice* device = GetDevice();
    if (!entity || !device) return;
    if (!Header.empty()) device->WriteLine(Header);
    device->WriteLine(Cz("Interpretační model:"));
    device->WriteLine(kProtocolStars);
    for (TToolModel* model : entity->GetModels()) {
        FIndent = "    ";
        device->WriteLine(FIndent + "-" + model->GetName());
        WriteProperties(model, device);
        for (TToolModel* sub : SubModelsOf(model)) {
            FIndent = std::string(9, ' ');
            device->WriteLine(FIndent + "-" + sub->GetName());
            WriteProperties(sub, device);
        }
    }
    device->WriteLine(kProtocolStars);
}
