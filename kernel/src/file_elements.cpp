/*
 * Models the file system as a tree of elements: a computer holds one drive element per set bit of
 * the logical-drive mask, and a drive or folder lists its entries as folder and file elements.
 * Files with the extension ".PAS" become unit elements, whose descriptive properties are read from
 * an ini section. Setters write through to the disk (rename, date, attributes), except while a
 * ModelFileReading guard is alive. During that time, folder listing and file loading wait for
 * ListOnce or LoadPending instead. Each class publishes its properties into a PropertyTable, and
 * RegisterEFilesUnit registers every class here with the class registry.
 */
#include "kernel/file_elements.h"

#include <sys/stat.h>

#include <climits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kernel/class_registry.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"
#include "platform/windows.h"

namespace {

// A name that stays inside its folder: no delimiter, no drive colon, not "." or "..".
bool PlainFileName(const std::string& name) {
    // Empty, "." and ".." are refused because renaming to them would name the folder itself or its
    // parent instead of a sibling entry.
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (IsPathDelimiter(c) || c == ':' || c == '\0') return false;
    return true;
}

// lstat reports the link itself rather than its target, so a link to a folder is recognised; a
// failing lstat, as for a missing path, counts as not a link.
bool IsSymbolicLink(const std::string& path) {
    struct stat st;
    return lstat(MapPath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Number of live ModelFileReading guards; guards may nest, and Active stays true until the last
// one is destroyed.
int modelFilesReading = 0;

}  // namespace

ModelFileReading::ModelFileReading() { ++modelFilesReading; }

ModelFileReading::~ModelFileReading() { --modelFilesReading; }

bool ModelFileReading::Active() { return modelFilesReading > 0; }

// ---- TFileElement ------------------------------------------------------------------------

void TFileElement::Publish(PropertyTable& t) {
    using C = TFileElement;
    // FilePath, FileSize and Exists get no setter, so they are read-only; Exists asks the disk on
    // every read.
    t.Bool<C>("Exists", &C::GetExists, nullptr);
    t.Str<C>("FileName", &C::GetFileName, &C::SetFileName);
    t.Str<C>("FilePath", &C::GetFilePath, nullptr);
    t.Str<C>("FileExt", &C::GetFileExt, &C::SetFileExt);
    t.Int<C>("FileSize", &C::GetFileSize, nullptr);
    t.Float<C>("FileTime", &C::GetFileTime, &C::SetFileTime);
    t.Str<C>("FileTimeString", &C::GetFileTimeString, &C::SetFileTimeString);
    t.Byte<C>("Attributes", &C::GetAttributes, &C::SetAttributes);
    // Publishes one attribute bit as a Boolean property that reads and writes through
    // GetAttr/SetAttr; VolumeID and Directory get no setter.
    auto bit = [&t](const char* name, int mask, bool writable) {
        auto get = [mask](C* c) { return c->GetAttr(mask); };
        if (writable)
            t.Bool<C>(name, get, [mask](C* c, bool v) { c->SetAttr(mask, v); });
        else
            t.Bool<C>(name, get, nullptr);
    };
    bit("AttrReadOnly", faReadOnly, true);
    bit("AttrHidden", faHidden, true);
    bit("AttrSysFile", faSysFile, true);
    bit("AttrArchive", faArchive, true);
    bit("AttrVolumeID", faVolumeID, false);
    bit("AttrDirectory", faDirectory, false);
    // Write-only: writing true reloads the search record from disk, writing false does nothing.
    t.Bool<C>("ReadInfo", nullptr, &C::SetReadInfo);
}

// The last path component, e.g. "C:\a\x.txt" gives "x.txt".
std::string TFileElement::GetName() { return ExtractFileName(FFileName); }

void TFileElement::SetName(const std::string& value) {
    // While a model is being read, the name is ignored, so loading a model never renames files on
    // disk.
    if (ModelFileReading::Active() || !PlainFileName(value)) return;
    std::string newPath = ExtractFilePath(FFileName) + value;
    // A failed rename leaves the element unchanged.
    if (!RenameFile(FFileName, newPath)) return;
    FSearchRec.Name = value;
    // For a folder element this SetFileName may refuse the new path, which is why the path is
    // checked and pushed down afterwards.
    SetFileName(newPath);
    // A folder held by a folder, or renamed only in letter case, keeps its path there.
    if (FFileName != newPath) MoveTo(newPath);
}

// Walks the element and its descendants depth-first with an explicit stack, giving each the new
// folder plus its own old last component. Moving "C:\a" to "C:\b" turns child "C:\a\x.txt" into
// "C:\b\x.txt". The seen set updates an element reachable twice only once.
void TFileElement::MoveTo(const std::string& path) {
    std::unordered_set<TFileElement*> seen;
    std::vector<std::pair<TFileElement*, std::string>> todo{{this, path}};
    while (!todo.empty()) {
        auto [e, where] = todo.back();
        todo.pop_back();
        if (!seen.insert(e).second) continue;
        e->FFileName = where;
        std::string dir = IncludeTrailingPathDelimiter(where);
        for (int32_t i = 0; i < e->ElementsCount(); ++i)
            if (auto* child = As<TFileElement>(e->Get(i)))
                todo.emplace_back(child, dir + ExtractFileName(child->FFileName));
    }
}

void TFileElement::SetFileName(const std::string& value) { FFileName = value; }

bool TFileElement::GetExists() { return FileExists(FFileName); }

std::string TFileElement::GetFilePath() { return ExtractFilePath(FFileName); }

// ExtractFileExt keeps the dot: "a.txt" gives ".txt" and then "txt"; "a." gives "." and no
// extension gives "", both read as empty.
std::string TFileElement::GetFileExt() {
    std::string ext = ExtractFileExt(FFileName);
    return ext.size() > 1 ? ext.substr(1) : std::string();
}

// Writing the extension changes nothing.
void TFileElement::SetFileExt(const std::string&) {}

// Sizes above INT32_MAX are clamped rather than wrapped, so a 3 GB file reads as 2147483647.
int32_t TFileElement::GetFileSize() {
    return FSearchRec.Size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(FSearchRec.Size);
}

// Any conversion failure of the stored time reads as 0 instead of throwing out of the property
// getter.
TDateTime TFileElement::GetFileTime() {
    try {
        return FileDateToDateTime(FSearchRec.Time);
    } catch (const Exception&) {
        return 0;
    }
}

// The record is updated always, the file only outside model reading, so a loaded model keeps its
// stored time without touching the disk.
void TFileElement::SetFileTime(TDateTime value) {
    FSearchRec.Time = DateTimeToFileDate(value);
    if (!ModelFileReading::Active()) FileSetDate(FFileName, FSearchRec.Time);
}

std::string TFileElement::GetFileTimeString() { return DateTimeToStr(GetFileTime()); }

// Text that does not parse as a date-time is ignored.
void TFileElement::SetFileTimeString(const std::string& value) {
    TDateTime dt;
    if (TryStrToDateTime(value, dt)) SetFileTime(dt);
}

void TFileElement::SetAttributes(uint8_t value) {
    FSearchRec.Attr = value;
    if (!ModelFileReading::Active()) FileSetAttr(FFileName, value);
}

// Sets or clears just the given bit, then writes the whole attribute byte to the file (outside
// model reading).
void TFileElement::SetAttr(int bit, bool value) {
    if (value)
        FSearchRec.Attr |= bit;
    else
        FSearchRec.Attr &= ~bit;
    if (!ModelFileReading::Active()) FileSetAttr(FFileName, FSearchRec.Attr);
}

void TFileElement::SetReadInfo(bool value) {
    if (!value) return;
    TSearchRec rec;
    // FindFirst on the full name finds this entry; on failure the record is left as it was, and
    // FindClose runs either way.
    if (FindFirst(FFileName, faAnyFile, rec) == 0) AssignSearchRec(rec);
    FindClose(rec);
}

// Copies only the name, size, attributes and time.
void TFileElement::AssignSearchRec(const TSearchRec& rec) {
    FSearchRec.Name = rec.Name;
    FSearchRec.Size = rec.Size;
    FSearchRec.Attr = rec.Attr;
    FSearchRec.Time = rec.Time;
}

// ---- TDirectoryElement -------------------------------------------------------------------

void TDirectoryElement::Publish(PropertyTable& t) {
    using C = TDirectoryElement;
    t.Bool<C>("DirOnly", [](C* c) { return c->DirOnly; }, [](C* c, bool v) { c->DirOnly = v; });
}

// A folder owned by another folder ignores a new name here, since its path is kept by MoveTo. A
// name equal ignoring case does nothing, so the folder is not listed again. Otherwise the children
// are freed and listed anew.
void TDirectoryElement::SetFileName(const std::string& value) {
    if (FindOwnerClass(TDirectoryElement::StaticClass())) return;
    if (AnsiSameText(value, FFileName)) return;
    FFileName = value;
    FreeAll();
    FListed = false;
    // A folder named by a model being read is listed on first use (ListOnce).
    if (!ModelFileReading::Active()) List();
}

// Lists only once, and never for an empty name.
void TDirectoryElement::ListOnce() {
    if (!FListed && !FFileName.empty()) List();
}

void TDirectoryElement::List() {
    // Set before listing, so even a listing that finds nothing is not repeated by ListOnce.
    FListed = true;
    std::string dir = IncludeTrailingPathDelimiter(FFileName);
    TSearchRec rec;
    for (int rc = FindFirst(dir + "*.*", DirOnly ? faDirectory : faAnyFile, rec); rc == 0; rc = FindNext(rec)) {
        // Skips the self and parent entries and volume labels.
        if (rec.Name == "." || rec.Name == ".." || (rec.Attr & faVolumeID)) continue;
        std::string path = dir + rec.Name;
        TFileElement* e = nullptr;
        if (rec.Attr & faDirectory) {
            // The new folder takes DirOnly and ListSubFolders, so the whole subtree is listed the
            // same way.
            TDirectoryElement* d = TDirectoryElement::New();
            d->DirOnly = DirOnly;
            d->ListSubFolders = ListSubFolders;
            d->AssignSearchRec(rec);
            // A link that is never entered cannot lead the recursion back up the tree.
            if (IsSymbolicLink(path)) {
                d->FFileName = path;  // shown, not entered
                d->FListed = true;
            } else if (!ListSubFolders) {
                // The path is assigned without SetFileName, so nothing is listed now; FListed
                // stays false until ListOnce.
                d->FFileName = path;  // entered by its own ListOnce
            } else {
                // Called before AddElement, while the folder has no owner, so the owner check in
                // SetFileName does not stop it; this recurses into the subfolder at once.
                d->SetFileName(path);
            }
            e = d;
        } else if (!DirOnly) {
            // A unit takes the file name only; its search record stays empty.
            if (ExtractFileExt(rec.Name) == ".PAS") {
                // The extension test is case-sensitive: only ".PAS" makes a unit, and "x.pas"
                // becomes a plain file element.
                e = TPascalUnitElement::New();
            } else {
                e = TFileElement::New();
                e->AssignSearchRec(rec);
            }
            e->SetFileName(path);
        }
        // e stays null for a file entry under DirOnly, because the faDirectory filter given to
        // FindFirst can still return files.
        if (e) AddElement(e);
    }
    FindClose(rec);
}

// ---- TLogicalDriveElement ----------------------------------------------------------------

const TTypeInfo* TypeInfoTDriveType() {
    // Built on the first call and shared afterwards; the order of names matches the values 0 to 6
    // that GetDriveType casts to TDriveType.
    static const TTypeInfo* t =
        MakeEnumType("TDriveType", {"Unknown", "DontExists", "Floppy", "HardDisk", "Network", "CDROM", "RAM"});
    return t;
}

void TLogicalDriveElement::Publish(PropertyTable& t) {
    using C = TLogicalDriveElement;
    t.Bool<C>("Active", &C::GetActive, &C::SetActive);
    t.Char<C>("RootName", [](C* c) { return c->RootName; }, [](C* c, char v) { c->RootName = v; });
    t.Enum<C, TDriveType>("DriveType", TypeInfoTDriveType(), &C::GetDriveType, nullptr);
    t.Str<C>("DriveTypeString", &C::GetDriveTypeString, nullptr);
}

// Uses the entity's own name instead of the path-based one, so naming a drive renames nothing on
// disk.
std::string TLogicalDriveElement::GetName() { return TNameEntity::GetName(); }
void TLogicalDriveElement::SetName(const std::string& value) { TNameEntity::SetName(value); }

// Activating names the root from RootName, e.g. 'D' gives "D:\", which lists the drive through
// SetFileName.
void TLogicalDriveElement::SetActive(bool value) {
    if (value == FActive) return;
    if (value) {
        SetFileName(std::string(1, RootName) + ":\\");
    } else {
        FreeAll();
        FFileName.clear();  // so that activating again lists the drive anew
    }
    FActive = value;
}

// Values outside 0 to 6 become Unknown, which also keeps the table index in GetDriveTypeString in
// range.
TDriveType TLogicalDriveElement::GetDriveType() {
    int type = ::GetDriveType(std::string(1, RootName) + ":\\");
    return type >= 0 && type <= 6 ? static_cast<TDriveType>(type) : TDriveType::Unknown;
}

std::string TLogicalDriveElement::GetDriveTypeString() {
    static const char* const texts[] = {"UnKnown", "not found ", "FD", "HD", "REMOTE disk", "CDROM", "RAM Disk"};
    return texts[static_cast<int>(GetDriveType())];
}

// ---- TLocalComputerElement ---------------------------------------------------------------

void TLocalComputerElement::Create() {
    inherited::Create();
    // Bit 0 stands for A, bit 1 for B and so on; each drive is named by its letter, a space and
    // the drive type text, e.g. "C HD".
    uint32_t mask = GetLogicalDrives();
    for (int bit = 0; bit < 32; ++bit) {
        if (!((mask >> bit) & 1u)) continue;
        TLogicalDriveElement* d = TLogicalDriveElement::New();
        d->RootName = static_cast<char>('A' + bit);
        d->SetName(std::string(1, d->RootName) + " " + d->GetDriveTypeString());
        AddElement(d);
    }
}

// ---- TFileModel, TFilePathModel ----------------------------------------------------------

void TFileModel::Publish(PropertyTable& t) {
    using C = TFileModel;
    t.Str<C>("FileName", &C::GetFileName, &C::SetFileName);
    t.Str<C>("Path", &C::GetPath, &C::SetPath);
}

std::string TFileModel::GetFileName() { return FFileName; }
std::string TFileModel::GetPath() { return ExtractFileDir(FFileName); }
void TFileModel::SetFileName(const std::string& value) { FFileName = value; }

// Replaces the folder and keeps the file name: "C:\a\x.txt" with "D:\b" gives "D:\b\x.txt", and an
// empty path leaves "x.txt".
void TFileModel::SetPath(const std::string& value) {
    std::string name = ExtractFileName(FFileName);
    SetFileName(value.empty() ? name : IncludeTrailingPathDelimiter(value) + name);
}

void TFilePathModel::Publish(PropertyTable& t) {
    using C = TFilePathModel;
    t.Str<C>("Path1", [](C* c) { return c->Path1; }, [](C* c, const std::string& v) { c->Path1 = v; });
}

// ---- TFileBasedEntity --------------------------------------------------------------------

void TFileBasedEntity::Publish(PropertyTable& t) {
    using C = TFileBasedEntity;
    t.Str<C>("FileName", &C::GetFileName, &C::SetFileName);
    t.Int<C>("Error", &C::GetError, [](C* c, int32_t v) { c->Error = v; });
}

std::string TFileBasedEntity::GetFileName() { return FFileName; }

// A new name clears Error, then loads now or marks the load as pending.
void TFileBasedEntity::SetFileName(const std::string& value) {
    FFileName = value;
    Error = 0;
    // A file named by a model being read is loaded on first use (LoadPending).
    FLoadPending = ModelFileReading::Active();
    if (!FLoadPending) Load();
}

// Runs any pending load first, so the error reflects the named file.
int32_t TFileBasedEntity::GetError() {
    LoadPending();
    return Error;
}

void TFileBasedEntity::LoadPending() {
    // Waits while any guard is alive; the flag is cleared before loading, so the load runs once.
    if (!FLoadPending || ModelFileReading::Active()) return;
    FLoadPending = false;
    Load();
}

// Error becomes 11 for an empty name, 12 for a missing file and 13 when LoadFromFile throws; after
// success it keeps its value, which is 0 after SetFileName.
void TFileBasedEntity::Load() {
    const std::string& value = FFileName;
    if (value.empty()) {
        Error = 11;
    } else if (!FileExists(value)) {
        Error = 12;
    } else {
        try {
            LoadFromFile(value);
        } catch (...) {
            Error = 13;
        }
    }
}

void TFileBasedEntity::LoadFromFile(const std::string&) {}
void TFileBasedEntity::SaveToFile(const std::string&) {}

// ---- TPascalUnitElement ------------------------------------------------------------------

void TPascalUnitElement::Publish(PropertyTable& t) {
    using C = TPascalUnitElement;
    // Each of the five keys becomes a string property whose setter ignores writes; every read
    // opens the ini file again.
    for (const char* key : {"Description", "Version", "Admin", "TechTopic", "Topic"})
        t.Str<C>(key, [key](C* c) { return c->ReadDescription(key); }, [](C*, const std::string&) {});
}

// An empty name yields "" without opening any file; a missing key yields "".
std::string TPascalUnitElement::ReadDescription(const char* key) {
    if (FFileName.empty()) return std::string();
    return TIniFile(FFileName).ReadString("Unit_Description", key, "");
}

// ---- TPascalUnits ------------------------------------------------------------------------

namespace {

const char* const kAdmins = "Admins";
const char* const kTechTopics = "Tech topics";
const char* const kTopics = "Topics";
const char* const kUnits = "Units";

// True only when an element of that name exists and is an owner entity.
bool HasChild(TEntity* owner, const char* name) { return As<TOwnerEntity>(owner->FindElementName(name)) != nullptr; }

}  // namespace

void TPascalUnits::Publish(PropertyTable& t) {
    using C = TPascalUnits;
    // Stored only while present, so that saving creates nothing.
    auto child = [&t](const char* prop, TOwnerEntity* (C::*get)(), const char* name) {
        // Storing is judged by HasChild and not by the getter, because the getter would create the
        // group.
        t.Obj<C, TOwnerEntity>(prop, get, nullptr).template StoredIf<C>([name](C* c) { return HasChild(c, name); });
    };
    child("Admins", &C::GetAdmins, kAdmins);
    child("TechTopics", &C::GetTechTopics, kTechTopics);
    child("Topics", &C::GetTopics, kTopics);
    child("Units", &C::GetUnits, kUnits);
    t.Obj<C, TFileElement>("NextUnit", nullptr, [](C*, TFileElement*) {});
}

// Finds or creates the group; an element of that name that is not an owner entity is not reused,
// and a new group is added beside it.
TOwnerEntity* TPascalUnits::Child(const char* name) {
    if (auto* e = As<TOwnerEntity>(FindElementName(name))) return e;
    TOwnerEntity* e = TOwnerEntity::New();
    e->SetName(name);
    AddElement(e);
    return e;
}

TOwnerEntity* TPascalUnits::GetAdmins() { return Child(kAdmins); }
TOwnerEntity* TPascalUnits::GetTechTopics() { return Child(kTechTopics); }
TOwnerEntity* TPascalUnits::GetTopics() { return Child(kTopics); }
TOwnerEntity* TPascalUnits::GetUnits() { return Child(kUnits); }

// ---- registration ------------------------------------------------------------------------

void RegisterEFilesUnit() {
    RegisterZarixClass<TFileElement>();
    RegisterZarixClass<TDirectoryElement>();
    RegisterZarixClass<TLogicalDriveElement>();
    RegisterZarixClass<TLocalComputerElement>();
    RegisterZarixClass<TTextFileElement>();
    RegisterZarixClass<TFileModel>();
    RegisterZarixClass<TFilePathModel>();
    RegisterZarixClass<TFileBasedEntity>();
    RegisterZarixClass<TPascalUnitElement>();
    RegisterZarixClass<TPascalUnits>();
}
