/*
 * Checks a polyline string for areas that are not closed, using a quadtree of its lines. Process
 * builds the quadtree, puts nodes in it, connects them, drops direct line links, builds areas and
 * sub-areas, and collects regions from them. ExamineRegions then frees each region that the
 * through-lines finder reports as clear, and counts and reports the rest. When OutputDir is set,
 * the remaining regions are exported to a numbered block file. FBlockNames and UnclosedCount build
 * up over successive Process calls until WriteSummary prints them; WriteSummary clears the names
 * but not the count.
 */
#include "checker/check_interprets.h"
#include "checker/folder_structure_checks.h"
#include "gravo/topology.h"
#include "kernel/element_holder.h"
#include "kernel/string_routines.h"
#include "platform/forms.h"
#include "platform/scope_exit.h"
#include "platform/sysutils.h"
#include "space/space.h"
#include "wendrik/wendrik.h"

namespace {

// A topology tool captioned for the progress it shows.
template <class T> T* Named(const std::string& name) {
    T* tool = T::New();
    tool->SetName(name);
    return tool;
}

}  // namespace

void TCheckLineStringInterpret::Publish(PropertyTable& t) {
    using C = TCheckLineStringInterpret;
    t.Field<C>("ErrorTxt", &C::ErrorTxt);
    t.Field<C>("OutputDir", &C::OutputDir);
    t.Field<C>("DontSendError", &C::DontSendError);
}

void TCheckLineStringInterpret::Destroy() {
    FreeWork();
    inherited::Destroy();
}

void TCheckLineStringInterpret::FreeWork() {
    // FRegions is registered as this element's child by Process, so it is removed through
    // FreeElement; if it is not in the list it is freed directly. Both pointers are nulled, so a
    // repeated call does nothing.
    if (FRegions && IsLive(FRegions)) {
        if (IndexOf(FRegions) >= 0) FreeElement(FRegions);
        else Free(FRegions);
    }
    FRegions = nullptr;
    if (FQTree && IsLive(FQTree)) Free(FQTree);
    FQTree = nullptr;
}

void TCheckLineStringInterpret::Process(TElement* element) {
    auto* lines = As<TPolyLineString>(element);
    if (!lines) return;
    // Drops the tree and regions left by an earlier Process before new ones are built.
    FreeWork();
    FQTree = RunAndTake<TQTreeTopLin>(TReadLinesIntoQTree::New(), lines).Release();
    if (!FQTree) return;
    // From here on, every return, including the early ones after area building or region search
    // fails, frees the tree and regions.
    auto cleanup = MakeScopeExit([this] { FreeWork(); });

    RunAndFree(Named<TPutNodesIntoQTree>(Cz("Vytváření uzlů v QTREE")), FQTree);
    auto* connector = Named<TNodesConector>(Cz("Zapojování uzlů v QTree"));
    connector->JoinNearEnds = false;
    connector->FreeEndsUnlinked = false;
    connector->NearPrecision = 1000;
    RunAndFree(connector, FQTree);
    RunAndFree(Named<TDeleteDirectRelationsToLinesInQTree>(Cz("Rušení QTree vazeb na linie")), FQTree);
    auto built = RunAndTake(Named<TCreateAreasForQTree>(Cz("Tvorba ploch v QTree")), FQTree);
    if (!built) return;
    RunAndFree(TSubAreaMakerInQTree::New(), built.Get());
    // The regions are taken out of the built areas, which are freed at the Reset below once
    // FRegions is registered as a child.
    FRegions = RunAndTake<TEntity>(THledacPloch::New(), built.Get()).Release();
    if (!FRegions) return;
    AddElement(FRegions);
    built.Reset();

    ExamineRegions(FRegions);
    if (!OutputDir.empty()) {
        std::string dir = OutputDir;
        // A path ending in neither slash gets a backslash, e.g. "out" with two earlier entries
        // gives "out\Err2.blk".
        if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
        FBlockName = dir + "Err" + IntToStr(static_cast<int32_t>(FBlockNames.size())) + ".blk";
        FBlockNames.push_back(FBlockName);
        ExportRegions(FRegions);
        WriteLine(kProtocolStars);
        WriteLine(Cz("Nalezené oblasti uloženy v bloku: ") + FBlockName);
    } else {
        // The index alone is recorded, so FBlockNames.size() still numbers every processed string
        // and later block names stay in step.
        FBlockNames.push_back(IntToStr(static_cast<int32_t>(FBlockNames.size())));
    }
    if (!DontSendError) WriteLine(kProtocolStars);
}

void TCheckLineStringInterpret::ExamineRegions(TEntity* regions) {
    auto gauge = Hold(Named<TTool>(GetName()));
    gauge->StartProgress(GetName(), 0, regions->ElementsCount());
    auto end = MakeScopeExit([&gauge] { gauge->EndProgress(); });
    int32_t done = 0;
    // Runs from the last region down because clear regions are freed from the collection inside
    // the loop, which leaves lower indexes in place; done counts up for the gauge.
    for (int32_t i = regions->ElementsCount() - 1; i >= 0; --i, ++done) {
        gauge->SetProgress(done);
        // Skips an index past the current count in case the collection shrank by more than one.
        if (i >= regions->ElementsCount()) continue;
        auto* region = As<TPolyLineAreaElement>(regions->Get(i));
        if (!region) continue;
        try {
            TElementHolder<TFindAreaThroughLines> finder{TFindAreaThroughLines::New()};
            finder->SetInput(region);
            finder->DoIt();
            finder->SetOutput(nullptr);
            if (finder->ClearFinding) {
                regions->FreeElement(region);
                continue;
            }
            // Counted even when DontSendError suppresses the written report, so the summary total
            // covers every region that is not clear.
            ++UnclosedCount;
            if (DontSendError) continue;
            if (!BeforeRow.empty()) WriteText(BeforeRow);
            if (region->ElementsCount() > 0) WriteObjectLine(region->Get(0));
            if (!ErrorTxt.empty()) WriteLine(ErrorTxt);
            if (!AfterRow.empty()) WriteLine(AfterRow);
        } catch (const std::exception&) {
            // a region that cannot be examined is not reported
        }
    }
    // On the normal path the guard is dropped and progress is ended directly; the guard only acts
    // when an exception escapes outside the per-region try.
    end.Release();
    gauge->EndProgress();
}

void TCheckLineStringInterpret::ExportRegions(TEntity* regions) {
    // An empty region set writes no block, although its name was already recorded and is announced
    // by Process.
    if (regions->ElementsCount() == 0) return;
    RunAndFree(TMultiAreaPointPlacer::New(), regions);
    Screen().SetCursor(crHourGlass);
    // Restores the default cursor on every exit, including an exception from the exporter.
    auto cursor = MakeScopeExit([] { Screen().SetCursor(crDefault); });
    TElementHolder<TExportAreasToGravo> exporter{TExportAreasToGravo::New()};
    exporter->SetInput(regions);
    exporter->SetName(Cz("Export ploch z QTree do ") + FBlockName);
    exporter->BlockName = FBlockName;
    exporter->DoIt();
}

void TCheckLineStringInterpret::WriteSummary() {
    WriteLine("   ");
    WriteLine(kProtocolStars);
    WriteLine(Cz(" Nástroj ") + GetName() + " nalezl ");
    WriteLine(IntToStr(UnclosedCount) + Cz(" nezaplochovaných oblastí"));
    if (!OutputDir.empty()) {
        WriteLine(Cz(" Výsledek je uložen v blocích:"));
        for (const std::string& name : FBlockNames) WriteLine("    " + name);
    }
    // Clearing the names restarts block numbering at Err0 for the next run; UnclosedCount is left
    // as it is.
    FBlockNames.clear();
    WriteLine(" ");
    WriteLine(kProtocolStars);
}
