/*
 * Keeps a block's text as a string list that can come from a file or another list, or be widened
 * by joining lines pairwise. A file name set while a model is being read only marks the load as
 * pending. GetLines, GetLinesCount and SetLinesPlus run that load on first use once reading has
 * ended, and SetLines cancels it. The sorted flag lives in FSorted while no list exists and is
 * pushed into the list once one is made.
 */
#include "composition/text_blocks.h"

#include <sys/stat.h>

#include "kernel/class_registry.h"
#include "kernel/file_elements.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/sysutils.h"

// Refuses a path that stat cannot reach, that is not a regular file, or that is larger than
// kMaxTextFileSize. The reason plus the path is first shown to the user and then thrown as
// EFOpenError, so callers get both.
void LoadTextFileLines(TStringList& lines, const std::string& path) {
    struct stat st {};
    std::string why;
    if (stat(MapPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) why = Cz("Není to obyčejný soubor: ");
    else if (st.st_size > kMaxTextFileSize) why = Cz("Soubor je příliš velký: ");
    if (!why.empty()) {
        ShowErrorMessage(why + path);
        throw EFOpenError(why + path);
    }
    lines.LoadFromFile(path);
}

// Copies line by line with sorting off, so the lines keep the other list's order. Restoring the
// old flag afterwards re-sorts a sorted list. Assigning a list to itself does nothing.
void TPersistentStringList::AssignLines(const TStringList& other) {
    if (&other == static_cast<TStringList*>(this)) return;
    bool sorted = Sorted();
    SetSorted(false);
    Clear();
    for (int i = 0; i < other.Count(); ++i) Add(other[i]);
    SetSorted(sorted);
}

void TTextBlock::Publish(PropertyTable& t) {
    using C = TTextBlock;
    t.Float<C>("LineHeight", &C::GetLineHeight, &C::SetLineHeight);
    t.Obj<C, TPersistentStringList>("Lines", &C::GetLines, &C::SetLines);
    t.Obj<C, TPersistentStringList>("LinesPlus", nullptr, &C::SetLinesPlus);
    t.Int<C>("LinesCount", &C::GetLinesCount, nullptr);
    t.Str<C>("FileName", &C::GetFileName, &C::SetFileName);
    t.Str<C>("Delimiter", &C::GetDelimiter, &C::SetDelimiter);
    t.Bool<C>("Sorted", &C::GetSorted, &C::SetSorted);
}

void TTextBlock::Create() {
    inherited::Create();
    FLineHeight = 0.015;
    FTextHeight = 0.01;
}

void TTextBlock::Destroy() {
    Free(FLines);
    FLines = nullptr;
    inherited::Destroy();
}

TPersistentStringList* TTextBlock::NeedLines() {
    if (!FLines) FLines = TPersistentStringList::New();
    return FLines;
}

TPersistentStringList* TTextBlock::GetLines() {
    LoadPending();
    return NeedLines();
}

int32_t TTextBlock::GetLinesCount() {
    LoadPending();
    return FLines ? FLines->Count() : 0;
}

void TTextBlock::SetLines(TPersistentStringList* lines) {
    if (lines == FLines) return;
    FLoadPending = false;
    if (!lines) {
        Free(FLines);
        FLines = nullptr;
        return;
    }
    TPersistentStringList* own = NeedLines();
    own->SetSorted(false);
    own->AssignLines(*lines);
    own->SetSorted(FSorted);
}

void TTextBlock::SetLinesPlus(TPersistentStringList* lines) {
    LoadPending();
    // Only a list with exactly as many lines is joined. With delimiter ';', line i becomes old +
    // ';' + new. A mismatch or a missing list leaves the block unchanged.
    if (!lines || !FLines || lines->Count() != FLines->Count()) return;
    // Joining a list with itself would read lines that are already changed, so it goes through a
    // copy.
    if (lines == FLines) {
        TPersistentStringList copy;
        copy.AssignLines(*lines);
        SetLinesPlus(&copy);
        return;
    }
    // A sorted list takes no replaced lines: they are replaced unsorted and sorted again.
    bool sorted = FLines->Sorted();
    FLines->SetSorted(false);
    for (int i = 0; i < FLines->Count(); ++i) FLines->Put(i, (*FLines)[i] + FDelimiter + (*lines)[i]);
    FLines->SetSorted(sorted);
}

void TTextBlock::SetFileName(const std::string& name) {
    FFileName = name;
    // A file named by a model being read is loaded on first use.
    FLoadPending = ModelFileReading::Active();
    // Outside model reading the file is read at once, and the list keeps whatever sorted flag it
    // has.
    if (!FLoadPending) Load(false);
}

void TTextBlock::LoadPending() {
    // While a model is still being read the load stays pending, so a later call tries again.
    if (!FLoadPending || ModelFileReading::Active()) return;
    FLoadPending = false;
    Load(true);
}

void TTextBlock::Load(bool late) {
    // With no name or no file on disk, the list keeps whatever lines it already has.
    if (FFileName.empty() || !FileExists(FFileName)) return;
    const bool fresh = !FLines;
    TPersistentStringList* own = NeedLines();
    if (fresh && late) own->SetSorted(FSorted);  // the flag the model set after the name
    own->Clear();
    try {
        LoadTextFileLines(*own, FFileName);
    } catch (const std::exception&) {
        // An unreadable file leaves the block empty, as a missing one does.
    }
}

bool TTextBlock::GetSorted() {
    // Once a list exists its own flag wins over FSorted, since callers can sort it directly
    // through Lines.
    if (FLines) FSorted = FLines->Sorted();
    return FSorted;
}

void TTextBlock::SetSorted(bool sorted) {
    FSorted = sorted;
    if (FLines) FLines->SetSorted(sorted);
}

void RegisterTextBlockUnit() { RegisterZarixClass<TTextBlock>(); }
