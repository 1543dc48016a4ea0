/*
 * Builds a tree of elements in which each TEntity holds its children in a TSuperList and, through
 * AddElement, enters itself among each child's owners, while envelopes stand in for another
 * entity. TSuperList keeps a serial for each slot and a place count on each element, so a slot
 * whose element was freed elsewhere can be told apart and an element listed more than once can be
 * found and removed from every slot. Freeing walks a list from its end while children detach
 * themselves; TakenOut spares an entity's own loop a second search, and IsPossibleToFree with
 * CanFreeElement decides between freeing a child and only dropping the ownership. Tree walks for
 * sizes, counts and ID resets mark each visited element by setting its ID to the global BaseID,
 * which ResetBaseID changes before each walk. Saving writes children as IDs that loading reads
 * back as indexes into a dictionary entity, and name-sorted owner entities are searched by
 * bisection with byte-wise case folding.
 */
#include "kernel/elements.h"

#include <algorithm>
#include <array>
#include <vector>

#include "kernel/class_registry.h"
#include "kernel/messages.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/scope_exit.h"
#include "platform/windows.h"

// The mark of the current tree walk: a walk sets each visited element's ID to it and skips
// children that already carry it. ResetBaseID picks a new negative value before each walk.
int32_t BaseID = 0;
// The element that CheckTestedElement watches; nil turns the check off.
TElement* TestedElement = nullptr;

namespace {

// Entities of more than this many children let pending messages through before freeing.
constexpr int kPumpAbove = 200;

// Separates the routine's name from the exception text in the error messages below.
const std::string kCrLf = "\r\n";

// The index to look at next when walking a list from its end while items may vanish.
int Clamp(int index, const TList* list) {
    // Freeing one child can remove others, so the next index is pulled back to the last slot.
    // Example: walking down from 5, the next index is 4, but if the list now holds 3 items the
    // walk resumes at 2. A nil list gives -1, which ends the walk.
    if (!list) return -1;
    return index < list->Count() ? index : list->Count() - 1;
}

// Marks the child an entity's freeing loop has already taken out of its list, so that
// the child's own detaching (RemoveElement from its Destroy) does not search the list.
class TakenOut {
public:
    // The slot keeps the child for the lifetime of this object and gets its old value back in the
    // destructor, including when Free throws.
    TakenOut(TElement*& slot, TElement* child) : slot_(slot), saved_(slot) { slot_ = child; }
    ~TakenOut() { slot_ = saved_; }
    TakenOut(const TakenOut&) = delete;
    TakenOut& operator=(const TakenOut&) = delete;
private:
    TElement*& slot_;
    TElement* saved_;
};

}  // namespace

// ---- TSuperList ------------------------------------------------------------------------

namespace kernel_detail {
// Counts of listed elements destroyed and of slots filled by Insert or Put in any TSuperList, nil
// items included.
uint64_t gFreedChildren = 0;
uint64_t gTakenChildren = 0;
}  // namespace kernel_detail

namespace {
// A nil item gets serial 0.
uint64_t SerialOf(const TPersistent* item) { return item ? item->Serial() : 0; }
}  // namespace

// Every slot filled by Insert or Put passes here: the element is flagged as listed, for the
// destructor's count, and FPlaces counts the slots, across all lists, that now hold it.
void TSuperList::Taken(TPersistent* item) {
    if (item) {
        auto* e = static_cast<TElement*>(item);
        e->FListed = true;
        ++e->FPlaces;
    }
    ++kernel_detail::gTakenChildren;
}

// Called before a slot is overwritten or dropped. The serial recorded when the slot was filled is
// checked with IsLive, so an element already freed elsewhere is not touched.
void TSuperList::Leaving(int index) {
    void* p = Items()[index];
    if (p && IsLive(p, serials_[static_cast<size_t>(index)])) --static_cast<TElement*>(p)->FPlaces;
}

// True while some list slot still holds the element.
bool TSuperList::ListedElsewhere(const TElement* item) { return item->FPlaces > 0; }

int TSuperList::IndexNear(TElement* item) {
    // An element in more than one slot goes through IndexOf so that its first slot is found. With
    // at most one slot, the search starts from the last hit near_ and widens both ways. Example:
    // near_ = 10 and n = 20 check 10, 11, 9, 12, 8 and so on. On an empty list at is -1 and hi is
    // 0, so the loop never runs and -1 comes back.
    if (!item || item->FPlaces > 1) return IndexOf(item);
    void* const* d = Items();
    const int n = Count();
    const int at = std::min(near_, n - 1);
    for (int lo = at, hi = at + 1; lo >= 0 || hi < n; --lo, ++hi) {
        if (lo >= 0 && d[lo] == item) return near_ = lo;
        if (hi < n && d[hi] == item) return near_ = hi;
    }
    return -1;
}

void TSuperList::Insert(int index, TPersistent* item) {
    TList::Insert(index, item);
    // serials_ runs parallel to the items: each change to the items is mirrored at the same index.
    serials_.insert(static_cast<size_t>(index), SerialOf(item));
    Taken(item);
}

void TSuperList::Put(int index, TPersistent* item) {
    // The unsigned cast turns a negative index into a huge value, so only an index inside the list
    // gives back the old item's place; any other index goes on to TList::Put as it is.
    if (static_cast<unsigned>(index) < static_cast<unsigned>(Count())) Leaving(index);
    TList::Put(index, item);
    serials_[static_cast<size_t>(index)] = SerialOf(item);
    Taken(item);
}

void TSuperList::Delete(int index) {
    if (static_cast<unsigned>(index) < static_cast<unsigned>(Count())) Leaving(index);
    TList::Delete(index);
    serials_.erase(static_cast<size_t>(index));
}

int TSuperList::Remove(TPersistent* item) {
    // Only the first slot that holds the item is dropped; the found index, or -1, is returned.
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

void TSuperList::Clear() {
    // Every slot gives back its place before the items are dropped.
    for (int i = 0; i < Count(); ++i) Leaving(i);
    TList::Clear();
    serials_.clear();
}

void TSuperList::Exchange(int i, int j) {
    // Swapping the serials as well keeps each serial with its element.
    TList::Exchange(i, j);
    std::swap(serials_[static_cast<size_t>(i)], serials_[static_cast<size_t>(j)]);
}

void TSuperList::FreeAll() {
    // Children are freed in place, from the end, and only when IsPossibleToFree allows. This loop
    // does not delete slots itself; Clamp keeps the index in range if freeing shrinks the list.
    for (int i = Count() - 1; i >= 0; i = Clamp(i - 1, this)) {
        TElement* e = LiveItem(i);
        if (e && e->IsPossibleToFree()) Free(e);
    }
}

void TSuperList::FreeItem(int index) {
    // Nil, already freed or unfreeable items stay in the list untouched.
    TElement* e = LiveItem(index);
    if (!e || !e->IsPossibleToFree()) return;
    Delete(index);
    Free(e);
}

void TSuperList::FastFreeAll() {
    // Every child is freed whatever IsPossibleToFree says; a child entity first frees its own
    // children the same way, and Clear then drops every slot.
    for (int i = Count() - 1; i >= 0; i = Clamp(i - 1, this)) {
        TElement* e = LiveItem(i);
        if (!e) continue;
        if (auto* entity = As<TEntity>(e)) entity->FastFreeAll();
        Free(e);
    }
    Clear();
}

void TSuperList::FastFreeItem(int index) {
    // The slot is dropped even when its element is nil or already freed.
    TElement* e = LiveItem(index);
    Delete(index);
    if (!e) return;
    if (auto* entity = As<TEntity>(e)) entity->FastFreeAll();
    Free(e);
}

// ---- TElement ------------------------------------------------------------------------

void TElement::Publish(PropertyTable& t) {
    // ID, OwnersCount, Size and WholeSize are read-only figures left out of storage; Name is
    // stored only when StoreName says so, which the base class never does.
    t.Field("ID", &TElement::ID).Stored(false);
    t.Str<TElement>("Name", &TElement::GetName, &TElement::SetName).StoredIf<TElement>(&TElement::StoreName);
    t.Int<TElement>("OwnersCount", &TElement::GetOwnersCount, nullptr).Stored(false);
    t.Int<TElement>("Size", &TElement::GetInstanceSize, nullptr).Stored(false);
    t.Int<TElement>("WholeSize", &TElement::GetWholeSize, nullptr).Stored(false);
}

int32_t TElement::GetInstanceSize() { return static_cast<int32_t>(ClassType()->InstanceSize); }

int32_t TElement::GetWholeSize() {
    // A fresh mark first, so that no element counts as visited by an earlier walk.
    ResetBaseID();
    return GetWholeSizes();
}

int32_t TElement::GetWholeSizes() {
    // A leaf marks itself and reports its own instance size.
    ID = BaseID;
    return GetInstanceSize();
}

// The base class keeps no name and no owners: GetName answers the class name, SetName drops its
// text, and every owner query answers nil, zero or false.
std::string TElement::GetName() { return ClassName(); }
void TElement::SetName(const std::string&) {}
TEntity* TElement::GetOwnerEntity(int32_t) { return nullptr; }
void TElement::PutOwner(int32_t, TEntity*) {}
int32_t TElement::GetOwnersCount() { return 0; }

TElement::~TElement() {
    // Only elements that were once put in a TSuperList are counted.
    if (FListed) ++kernel_detail::gFreedChildren;
}

void TElement::Create() {
    inherited::Create();
    // -1 marks an element not yet numbered; ResetBaseID never picks it as a walk mark.
    ID = -1;
}

bool TElement::StoreName() { return false; }

// Save writes the class name before the ID, but Load reads only the ID.
void TElement::Load(TReader& reader, TEntity*) { ID = reader.ReadInteger(); }

void TElement::Save(TWriter& writer) {
    writer.WriteString(ClassName());
    writer.WriteInteger(ID);
}

bool TElement::NoElements() { return true; }

TElement* TElement::CreateEnvelope() {
    // A blank instance of the same class, so the envelope keeps the element's type; its name is
    // the element's name behind a fixed prefix.
    auto* envelope = static_cast<TElement*>(ClassType()->NewBlankInstance());
    envelope->SetName(Cz("Obálka: ") + GetName());
    return envelope;
}

void TElement::OnTimer() {}
void TElement::AddOwner(TEntity*) {}
void TElement::RemoveOwner(TEntity*) {}
bool TElement::IsMyOwner(TEntity*) { return false; }
// Any count below one means no owners.
bool TElement::NoOwners() { return GetOwnersCount() < 1; }
TEntity* TElement::FindOwnerClass(TElementClass) { return nullptr; }
TEntity* TElement::FindOwnerName(const std::string&) { return nullptr; }

TElement* TElement::FindClassInOwners(TElementClass cls) {
    // Depth first: this element, then each owner's own chain in owner order; the first match wins.
    if (InheritsFrom(cls)) return this;
    for (int32_t i = 0; i < GetOwnersCount(); ++i) {
        TEntity* owner = GetOwnerEntity(i);
        if (!owner) continue;
        if (TElement* found = owner->FindClassInOwners(cls)) return found;
    }
    return nullptr;
}

bool TElement::IsPossibleToFree() {
    // An element with no owner or one owner can always be freed. With more, every owner must agree
    // through CanFreeElement, and a nil owner blocks. TEntity::CanFreeElement answers false, so
    // with plain entities a shared element is not freed by FreeAll or FreeElement, only released
    // by the entity that lets go of it.
    int32_t count = GetOwnersCount();
    if (count <= 1) return true;
    for (int32_t i = 0; i < count; ++i) {
        TEntity* owner = GetOwnerEntity(i);
        if (!owner || !owner->CanFreeElement(this)) return false;
    }
    return true;
}

void TElement::ResetID() {
    // A new mark, then this element and, for an entity, its unmarked descendants take it as their
    // ID.
    ResetBaseID();
    ResetIDs();
}

void TElement::ResetIDs() { ID = BaseID; }

// Only a message, or an element that a queued message names, has messages to forget.
void TElement::BeforeDestruction() {
    FNoMessage = !InheritsFrom(TZarixMessage::StaticClass());
    if (FQueueLinks || !FNoMessage) ForgetQueuedMessagesOf(this);
    inherited::BeforeDestruction();
}

void TElement::Destroy() {
    // Repeats the check of BeforeDestruction, using the FNoMessage that it set.
    if (FQueueLinks || !FNoMessage) ForgetQueuedMessagesOf(this);
    inherited::Destroy();
}

TElement* TElement::LoadElement(TReader& reader, TEntity* dictionary) {
    // The ID saved by SaveElement is read back as an index into the dictionary entity, so a save
    // and load round trip needs each element's ID to be its position in that dictionary. A
    // negative index or no dictionary gives nil.
    int32_t index = reader.ReadInteger();
    if (index < 0 || !dictionary) return nullptr;
    return dictionary->Get(index);
}

void TElement::SaveElement(TElement* element, TWriter& writer) {
    // A nil element is saved as -1, which LoadElement reads back as nil.
    writer.WriteInteger(element ? element->ID : -1);
}

// -1 when the class publishes no properties.
int32_t TElement::GetLastPropertyIndex() { return ClassType()->PropCount() - 1; }

// ---- owner lists ----------------------------------------------------------------------------
// TOwnerElement and TOwnerEntity keep their owners alike: a list made on first use, its
// items untyped until checked.

namespace {
}  // namespace

// ---- TOwnerList ---------------------------------------------------------------------------

void TOwnerList::IndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TOwnerList::InsertAmongMore(int index, const Entry& e) {
    // index may equal count_ to append. A single entry lives in one_ alone; more_ is used only
    // from two entries on, and then holds all of them, the first copied over from one_ when the
    // second arrives. Example: with A in one_, inserting B at 0 makes more_ [B, A].
    if (index < 0 || index > count_) IndexError(index);
    if (count_ == 0) {
        one_ = e;
    } else {
        if (count_ == 1) more_.assign(1, one_);
        more_.insert(more_.begin() + index, e);
    }
    ++count_;
}

void TOwnerList::DeleteAmongMore(int index) {
    Get(index);
    // Going from two entries to one moves the survivor back into one_ and empties more_, so the
    // single-entry form is what InsertAmongMore expects next time. Example: more_ [A, B], deleting
    // index 0, leaves one_ = B.
    if (count_ == 1) {
        one_ = Entry{};
    } else {
        more_.erase(more_.begin() + index);
        if (count_ == 2) {
            one_ = more_[0];
            more_.clear();
        }
    }
    --count_;
}

// ---- TOwnerElement ------------------------------------------------------------------------

TEntity* TOwnerElement::GetOwnerEntity(int32_t index) {
    // Out-of-range indexes answer nil rather than throwing.
    if (index < 0 || index >= FOwners.Count()) return nullptr;
    return FOwners.Get(index);
}

// PutOwner inserts at the index; it does not replace the owner there.
void TOwnerElement::PutOwner(int32_t index, TEntity* owner) { FOwners.Insert(index, owner); }
int32_t TOwnerElement::GetOwnersCount() { return FOwners.Count(); }
void TOwnerElement::AddOwner(TEntity* owner) { FOwners.Add(owner); }
void TOwnerElement::RemoveOwner(TEntity* owner) { FOwners.Remove(owner); }
bool TOwnerElement::IsMyOwner(TEntity* owner) { return FOwners.IndexOf(owner) >= 0; }

bool TOwnerElement::NoOwners() { return GetOwnersCount() == 0; }

TEntity* TOwnerElement::FindOwnerClass(TElementClass cls) {
    // The first owner, in list order, whose class inherits from cls.
    for (int32_t i = 0; i < GetOwnersCount(); ++i) {
        TEntity* owner = GetOwnerEntity(i);
        if (owner && owner->InheritsFrom(cls)) return owner;
    }
    return nullptr;
}

TEntity* TOwnerElement::FindOwnerName(const std::string& name) {
    for (int32_t i = 0; i < GetOwnersCount(); ++i) {
        TEntity* owner = GetOwnerEntity(i);
        if (owner && owner->GetName() == name) return owner;
    }
    return nullptr;
}

void TOwnerElement::Destroy() {
    // Each owner drops this element from its list (and from our owner list).
    for (int i = FOwners.Count() - 1; i >= 0; i = std::min(i - 1, FOwners.Count() - 1)) {
        if (auto* entity = As<TEntity>(FOwners.LiveItem(i))) entity->RemoveElement(this);
    }
    // The list is replaced rather than trusted to be empty, so entries that no owner removed, such
    // as ones whose As<TEntity> check failed above, go too.
    FOwners = TOwnerList();
    inherited::Destroy();
}

// ---- TEntity ------------------------------------------------------------------------------

void TEntity::Publish(PropertyTable& t) {
    // The object properties have setters only: storing a value adds, frees or removes a child, or
    // copies all of another entity's children, so they act as commands; the counts are read-only
    // and not stored.
    t.Obj<TEntity, TElement>("NextElement", nullptr, &TEntity::AddElement);
    t.Obj<TEntity, TElement>("ElementToFree", nullptr, &TEntity::SetElementToFree);
    t.Obj<TEntity, TElement>("ElementToRemove", nullptr, &TEntity::RemoveElement);
    t.Obj<TEntity, TElement>("AddAllFrom", nullptr, &TEntity::PAddAllFrom);
    t.Int<TEntity>("WholeCount", &TEntity::GetWholeCount, nullptr).Stored(false);
    t.Int<TEntity>("Count", &TEntity::ElementsCount, nullptr).Stored(false);
    t.Int<TEntity>("LastIndex", &TEntity::GetLastIndex, nullptr).Stored(false);
}

TSuperList* TEntity::NeedList() {
    // Made on first need. ElementsCount and Get call this too, so even a query leaves an empty
    // list behind.
    if (!FList) FList = new TSuperList();
    return FList;
}

int32_t TEntity::GetWholeSizes() {
    // This entity is marked before its children, so a child that lists it again, or a shared child
    // met twice, is skipped. Example: A holds B and C, and C also holds B; B is counted once, from
    // A's loop, and C's loop then finds it marked.
    ID = BaseID;
    int32_t size = 0;
    if (FList) {
        for (int i = 0; i < FList->Count(); ++i) {
            TElement* child = FList->Item(i);
            if (child && child->ID != BaseID) size += child->GetWholeSizes();
        }
    }
    return size + GetInstanceSize();
}

void TEntity::Load(TReader& reader, TEntity* dictionary) {
    // After the ID comes the list of child IDs that Save wrote, each resolved through the
    // dictionary.
    TElement::Load(reader, dictionary);
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        int32_t index = reader.ReadInteger();
        if (index >= 0 && dictionary) AddElement(dictionary->Get(index));  // negative: a nil child
    }
    reader.ReadListEnd();
}

void TEntity::Save(TWriter& writer) {
    TElement::Save(writer);
    writer.WriteListBegin();
    if (FList) {
        for (int i = 0; i < FList->Count(); ++i) {
            TElement* child = FList->Item(i);
            // A nil child is written as -1.
            writer.WriteInteger(child ? child->ID : -1);
        }
    }
    writer.WriteListEnd();
}

bool TEntity::NoElements() { return !FList || FList->Count() == 0; }

TElement* TEntity::CreateEnvelope() {
    // The base makes a blank entity of the same class. Then each child without owners is copied as
    // its own envelope, recursively, and each child with owners is shared by adding it to the
    // envelope as well.
    auto* envelope = static_cast<TEntity*>(TElement::CreateEnvelope());
    if (FList) {
        int count = FList->Count();
        // Bounded by both the starting count and the current one, so the walk neither runs past a
        // list that shrank nor takes children appended during it.
        for (int i = 0; i < count && i < FList->Count(); ++i) {
            TElement* child = FList->Item(i);
            if (!child) continue;
            envelope->AddElement(child->NoOwners() ? child->CreateEnvelope() : child);
        }
    }
    return envelope;
}

// Entities ignore messages unless a subclass handles them.
void TEntity::HandleMessage(TZarixMessage*&, bool&) {}

void TEntity::OnTimer() {
    // Children tick in list order.
    if (!FList) return;
    for (int i = 0; i < FList->Count(); ++i)
        if (TElement* child = FList->Item(i)) child->OnTimer();
}

void TEntity::ResetIDs() {
    // The same marking as GetWholeSizes: marked children are skipped, so shared children and
    // cycles are visited once.
    ID = BaseID;
    if (!FList) return;
    for (int i = 0; i < FList->Count(); ++i) {
        TElement* child = FList->Item(i);
        if (child && child->ID != BaseID) child->ResetIDs();
    }
}

void TEntity::Destroy() {
    // Children go first, freed or released by FreeAll, before the list itself is deleted.
    FreeAll();
    delete FList;
    FList = nullptr;
    inherited::Destroy();
}

// Creates the list when it is missing, so this never meets nil.
int32_t TEntity::ElementsCount() { return NeedList()->Count(); }
int32_t TEntity::GetLastIndex() { return ElementsCount() - 1; }

TElement* TEntity::Get(int32_t index) {
    // Without a list there is no child: an empty list is created and nil returned.
    if (!FList) {
        NeedList();
        return nullptr;
    }
    return FList->Item(index);
}

void TEntity::Put(int32_t index, TElement* element) {
    // Only the slot changes: unlike AddElement, the element's owners are not told. A nil element
    // skips the MayHold test.
    if (element && !MayHold(element)) return;
    TSuperList* list = NeedList();
    // Put at 0 on an empty list would be outside the list, so that case appends instead.
    if (list->Count() == 0 && index == 0) list->Add(element);
    else list->Put(index, element);
}

int32_t TEntity::IndexOf(TElement* element) { return FList ? FList->IndexOf(element) : -1; }

void TEntity::FreeAll() {
    if (NoElements()) return;
    // The cursor shows an hourglass while children are freed, and the scope guard puts it back on
    // every exit, the exception path included.
    TCursor saved = Screen().Cursor();
    Screen().SetCursor(crHourGlass);
    auto restore = MakeScopeExit([saved] { Screen().SetCursor(saved); });
    try {
        if (FList->Count() > kPumpAbove) Application().ProcessMessages();
        // From the end, so deletions do not shift slots not yet visited; Clamp keeps the index in
        // range when a free removes others as well, and gives -1 if FList is gone.
        for (int i = Clamp(FList->Count() - 1, FList); i >= 0; i = Clamp(i - 1, FList)) {
            TElement* child = FList->LiveItem(i);
            if (!child) continue;
            // A freeable child leaves the list before it is freed, and TakenOut tells
            // RemoveElement, when the child detaches itself, that the slot is already gone. A
            // shared child is only released: it drops this entity as owner, keeps its others and
            // stays in the list until the Clear below.
            if (child->IsPossibleToFree()) {
                FList->Delete(i);
                TakenOut taken(FTakenOut, child);
                Free(child);
            } else {
                child->RemoveOwner(this);
            }
        }
        // FList is checked again, since the walk can end with FList gone.
        if (FList) FList->Clear();
    } catch (const Exception& e) {
        // An exception stops the walk; children not yet reached stay listed and the error is only
        // reported.
        ShowErrorMessage("TEntity.FreeAll" + kCrLf + e.Message());
    }
}

namespace {

// A new element of the class, named and added to the entity; nil when the class makes
// objects that are not elements.
TElement* AddNewElement(TEntity* entity, TElementClass cls, const std::string& name) {
    TPersistent* object = cls->CreateInstance();
    // An object the class makes that is not an element is freed at once.
    auto* element = As<TElement>(object);
    if (!element) {
        Free(object);
        return nullptr;
    }
    element->SetName(name);
    entity->AddElement(element);
    return element;
}

}  // namespace

TElement* TEntity::CreateElement(const std::string& className, const std::string& name) {
    // An unknown class name gives nil.
    TElementClass cls = GetZarixClass(className);
    return cls ? AddNewElement(this, cls, name) : nullptr;
}

namespace {

// The entities that hold the element, as far as it knows them: its owners, or the one
// owner of an envelope.
template <class F> void ForEachHolder(TElement* element, F f) {
    // An envelope counts only its one owner as holder; any other element counts its owner list.
    if (auto* envelope = As<TEnvelopeEntity>(element)) {
        if (envelope->Owner()) f(static_cast<TElement*>(envelope->Owner()));
        return;
    }
    int32_t count = element->GetOwnersCount();
    for (int32_t i = 0; i < count; ++i)
        if (TEntity* owner = element->GetOwnerEntity(i)) f(static_cast<TElement*>(owner));
}

// The elements met so far on a walk up the holders; the first few without allocating.
class Seen {
public:
    // The first element is in the set from the start, so the walk below begins from it.
    explicit Seen(TElement* first) { Add(first); }
    size_t Size() const { return size_; }
    TElement* At(size_t i) const { return i < kInPlace ? inPlace_[i] : more_[i - kInPlace]; }
    // A linear search over everything seen so far.
    bool Contains(const TElement* e) const {
        for (size_t i = 0; i < size_; ++i)
            if (At(i) == e) return true;
        return false;
    }
    void Add(TElement* e) {
        // The first 16 go in place and the rest into the vector; At maps positions from 16 on into
        // it.
        if (size_ < kInPlace) inPlace_[size_] = e;
        else more_.push_back(e);
        ++size_;
    }

private:
    static constexpr size_t kInPlace = 16;
    TElement* inPlace_[kInPlace];
    std::vector<TElement*> more_;
    size_t size_ = 0;
};

}  // namespace

bool TEntity::HeldElsewhere(TElement* element) {
    auto* envelope = As<TEnvelopeEntity>(element);
    // Only an envelope can be held elsewhere: it is when its owner is another live entity that
    // still lists it. A plain element, or an envelope without an owner, passes.
    TEntity* holder = envelope ? envelope->Owner() : nullptr;
    return holder && holder != this && IsLive(holder) && holder->IndexOf(envelope) >= 0;
}

bool TEntity::MayHoldEntity(TElement* element) {
    if (HeldElsewhere(element)) return false;
    // The element must not be this entity's owner, nor an owner of an owner.
    Seen seen(this);
    // Breadth first over holders of holders, starting from this entity; each holder is queued
    // once, so owner cycles end the walk. If the element turns up anywhere, adding it would make
    // it hold itself through the chain, so it is refused.
    for (size_t next = 0; next < seen.Size(); ++next) {
        bool found = false;
        ForEachHolder(seen.At(next), [&](TElement* holder) {
            if (holder == element) found = true;
            else if (!seen.Contains(holder)) seen.Add(holder);
        });
        if (found) return false;
    }
    return true;
}

void TEntity::AddElement(TElement* element) {
    // Refused and nil elements are dropped silently; nothing here stops the same element from
    // being listed twice.
    if (!element || !MayHold(element)) return;
    NeedList();
    // The owner link is made before the slot is filled.
    element->AddOwner(this);
    FList->Add(element);
}

void TEntity::InsertElement(int32_t index, TElement* element) {
    if (!element || !MayHold(element)) return;
    if (FList) {
        // The slot is filled before the owner is added, so if Insert fails the element's owners
        // are left as they were.
        FList->Insert(index, element);
        element->AddOwner(this);
    } else if (index == 0) {
        NeedList()->Add(element);
        element->AddOwner(this);
    }
}

void TEntity::RemoveElement(TElement* element) {
    // Nothing happens for a nil element or an entity without a list. Only the element's first slot
    // here is removed.
    if (!element || !FList) return;
    try {
        // A failing RemoveOwner only beeps, so the slot is still removed.
        element->RemoveOwner(this);
    } catch (...) {
        MessageBeep(0xFFFF);
    }
    // A child being freed by this entity's own loop is no longer listed.
    if (element != FTakenOut) FList->Remove(element);
}

void TEntity::FreeElement(TElement* element) {
    // Only a child is ours to free: another holder may still list the element.
    const int index = element && FList ? FList->IndexNear(element) : -1;
    // Elements that this entity does not list are left alone.
    if (index < 0) return;
    try {
        // The slot goes first. A freeable element then loses every other slot in this list, while
        // a shared one only loses this entity as owner and lives on.
        FList->Delete(index);
        if (element->IsPossibleToFree()) {
            // No entry may be left pointing at the freed element.
            if (TSuperList::ListedElsewhere(element))
                while (FList->Remove(element) >= 0) {
                }
            TakenOut taken(FTakenOut, element);
            Free(element);
        } else {
            element->RemoveOwner(this);
        }
    } catch (const Exception& e) {
        // The error is shown and the cursor reset to the default.
        ShowErrorMessage("TEntity.FreeElement" + kCrLf + e.Message());
        Screen().SetCursor(crDefault);
    }
}

TElement* TEntity::FindElementClass(TElementClass cls) {
    // The first child, in list order, of cls or a class derived from it.
    if (!FList) return nullptr;
    for (int i = 0; i < FList->Count(); ++i) {
        TElement* child = FList->Item(i);
        if (child && child->InheritsFrom(cls)) return child;
    }
    return nullptr;
}

TElement* TEntity::FindElementName(const std::string& name) {
    // Names compare case-insensitively through AnsiSameText; the first match wins.
    if (!FList || FList->Count() == 0) return nullptr;
    for (int i = 0; i < FList->Count(); ++i) {
        TElement* child = FList->Item(i);
        if (child && AnsiSameText(child->GetName(), name)) return child;
    }
    return nullptr;
}

// Entities never agree to free a shared element.
bool TEntity::CanFreeElement(TElement*) { return false; }

int32_t TEntity::GetWholeCount() {
    // A fresh mark, so no child counts as visited by an earlier walk.
    ResetBaseID();
    return GetWholeCounts();
}

int32_t TEntity::GetWholeCounts() {
    ID = BaseID;
    int32_t count = 0;
    if (FList) {
        // Children are read ahead of the loop (large trees do not fit the cache), and the
        // class of the last child that was not an entity answers for the next one.
        constexpr int kAhead = 16;
        // plain holds the last class seen that is not an entity, so runs of same-class leaves skip
        // the InheritsFrom test.
        const TClassInfo* plain = nullptr;
        // Nothing here changes the list.
        void* const* items = FList->Items();
        const int n = FList->Count();
        for (int i = 0; i < n; ++i) {
            // The element 16 slots ahead is hinted into the cache while this one is handled.
            if (i + kAhead < n) __builtin_prefetch(items[i + kAhead]);
            auto* child = static_cast<TElement*>(items[i]);
            // Nil and already marked children add no descendants.
            if (!child || child->ID == BaseID) continue;
            const TClassInfo* cls = child->ClassType();
            // A sub-entity returns its own descendants and direct children; a leaf is only marked
            // here.
            if (cls != plain && cls->InheritsFrom(TEntity::StaticClass())) {
                count += static_cast<TEntity*>(child)->GetWholeCounts();
            } else {
                plain = cls;
                child->ID = BaseID;
            }
        }
    }
    // Every direct child counts, nil and marked ones included. Example: three leaves and one
    // sub-entity holding two leaves give 2 from the sub-entity plus 4 here, 6 in all.
    return count + ElementsCount();
}

void TEntity::FastFreeAll() {
    if (!FList) return;
    // Frees every child whatever its owners say, sub-entities depth first, each slot deleted
    // before its child is freed.
    for (int i = FList->Count() - 1; i >= 0; i = Clamp(i - 1, FList)) {
        TElement* child = FList->LiveItem(i);
        FList->Delete(i);
        if (!child) continue;
        if (auto* entity = As<TEntity>(child)) entity->FastFreeAll();
        TakenOut taken(FTakenOut, child);
        Free(child);
    }
    if (FList) FList->Clear();
}

void TEntity::HardFreeAll() {
    try {
        if (!FList) return;
        if (FList->Count() > kPumpAbove) Application().ProcessMessages();
        // Like FastFreeAll, but sub-entities are not emptied first; a free that throws a
        // std::exception is reported and the walk goes on.
        for (int i = Clamp(FList->Count() - 1, FList); i >= 0; i = Clamp(i - 1, FList)) {
            TElement* child = FList->LiveItem(i);
            FList->Delete(i);
            if (!child) continue;
            TakenOut taken(FTakenOut, child);
            try {
                Free(child);
            } catch (const std::exception& e) {
                ReportCleanupFailure(e.what());
            }
        }
        FList->Clear();
    } catch (const Exception& e) {
        ShowErrorMessage("TEntity.HardFreeAll" + kCrLf + e.Message());
        Screen().SetCursor(crDefault);
    }
}

void TEntity::Clear() {
    // Drops the slots only: children are neither freed nor told that they lost this owner.
    if (FList) FList->Clear();
}

void TEntity::PAddAllFrom(TElement* element) {
    auto* source = As<TEntity>(element);
    if (!source) return;
    int32_t count = source->ElementsCount();  // read once: the source may be this entity
    // When the source is this entity, the count read once means each original child is offered
    // once; with 3 children the list grows to 6 if MayHold accepts them.
    for (int32_t i = 0; i < count; ++i) AddElement(source->Get(i));
}

void TEntity::GetElements(TEntity* source, int32_t first, int32_t last) {
    if (!source) return;
    // first and last are both included.
    for (int32_t i = first; i <= last; ++i) AddElement(source->Get(i));
}

int32_t TEntity::GetClassCount(TElementClass cls) {
    if (!FList) return 0;
    int32_t count = 0;
    for (int i = 0; i < FList->Count(); ++i) {
        TElement* child = FList->Item(i);
        if (child && child->InheritsFrom(cls)) ++count;
    }
    return count;
}

TElement* TEntity::FindOrCreateElementName(TElementClass cls, const std::string& name) {
    // An existing child of that name is returned whatever its class.
    if (TElement* found = FindElementName(name)) return found;
    return cls ? AddNewElement(this, cls, name) : nullptr;
}

void TEntity::ExchangeFieldElement(TElement*& field, TElement* element) {
    if (field == element) return;
    // field is cleared before the old element is freed, so it never points at a freed element.
    if (field) {
        TElement* previous = field;
        field = nullptr;
        FreeElement(previous);
    }
    // A nil element leaves field nil, and AddElement ignores it.
    field = element;
    AddElement(element);
}

// Swaps the slots and their serials; owners are untouched.
void TEntity::ExchangeElements(int32_t a, int32_t b) { NeedList()->Exchange(a, b); }

TElement* TEntity::GetElement(const std::string& name) {
    // An alias of that name wins over a child of that name.
    if (auto* aliases = As<TAliases>(FindElementClass(TAliases::StaticClass())))
        if (TElement* target = aliases->GetAlias(name)) return target;
    return FindElementName(name);
}

void TEntity::SetElement(const std::string& name, TElement* element) {
    // The alias table is made on first use as an ordinary child.
    auto* aliases = As<TAliases>(FindElementClass(TAliases::StaticClass()));
    if (!aliases) {
        aliases = TAliases::New();
        AddElement(aliases);
    }
    TElement* previous = aliases->GetAlias(name);
    if (previous == element) return;
    // The old target is freed only if this entity lists it, as FreeElement requires. With a nil
    // element the alias ends up empty: the link is cleared here and SetAlias ignores nil.
    if (previous) {
        // The alias must not keep pointing at a freed element.
        if (auto* link = As<TAliasElement>(aliases->FindElementName(name))) link->SetTarget(nullptr);
        FreeElement(previous);
    }
    aliases->SetAlias(name, element);
    AddElement(element);
}

// ---- TAliases ------------------------------------------------------------------------------

TElement* TAliases::GetAlias(const std::string& name) {
    // Only a TAliasElement child of that name is an alias; another child with that name gives nil.
    auto* link = As<TAliasElement>(FindElementName(name));
    if (!link) return nullptr;
    // A target freed elsewhere is forgotten.
    if (link->Target() && !link->LiveTarget()) link->SetTarget(nullptr);
    return link->Target();
}

void TAliases::SetAlias(const std::string& name, TElement* element) {
    // A nil target changes nothing.
    if (!element) return;
    TElement* child = FindElementName(name);
    if (!child) {
        child = TAliasElement::New();
        child->SetName(name);
        AddElement(child);
    }
    // A child of that name that is not a link keeps its place, and no alias is set.
    if (auto* link = As<TAliasElement>(child)) link->SetTarget(element);
}

// ---- TQuickEntity ----------------------------------------------------------------------------

void TQuickEntity::AddElement(TElement* element) {
    // Unlike TEntity::AddElement, the element is not told of its new owner, so this entity is
    // absent from the element's owners.
    if (!element || !MayHold(element)) return;
    NeedList()->Add(element);
}

void TQuickEntity::InsertElement(int32_t index, TElement* element) {
    if (!element || !MayHold(element)) return;
    // As in TEntity::InsertElement, but without the owner link.
    if (FList) FList->Insert(index, element);
    else if (index == 0) NeedList()->Add(element);
}

// ---- TEnvelopeEntity -------------------------------------------------------------------------

void TEnvelopeEntity::HandleMessage(TZarixMessage*& message, bool& handled) {
    // Without an owner the message is dropped; otherwise it is readdressed to the owner and
    // handled there, and handled carries the owner's answer.
    if (!FOwner) return;
    if (message) message->Receiver = FOwner;
    FOwner->HandleMessage(message, handled);
}

TEntity* TEnvelopeEntity::FindOwnerClass(TElementClass cls) {
    // Only this envelope and its direct owner are tested.
    if (InheritsFrom(cls)) return this;
    if (FOwner && FOwner->InheritsFrom(cls)) return FOwner;
    return nullptr;
}

TElement* TEnvelopeEntity::FindClassInOwners(TElementClass cls) {
    if (InheritsFrom(cls)) return this;
    // Past itself, the search goes on through the owner's chain.
    return FOwner ? FOwner->FindClassInOwners(cls) : nullptr;
}

// ---- TOwnerEntity ----------------------------------------------------------------------------

namespace {

// The owner to test: an envelope stands for its own owner.
TEntity* ThroughEnvelope(TElement* owner) {
    if (auto* envelope = As<TEnvelopeEntity>(owner)) return envelope->Owner();
    return As<TEntity>(owner);
}

}  // namespace

TEntity* TOwnerEntity::GetOwnerEntity(int32_t index) {
    if (index < 0 || index >= FOwners.Count()) return nullptr;
    // LiveItem is nil for an owner that no longer exists. Three messages tell an empty slot, a
    // vanished owner and an owner that is not an entity apart, and each case gives nil.
    TElement* owner = FOwners.LiveItem(index);
    if (owner && owner->Is<TEntity>()) return static_cast<TEntity*>(owner);
    std::string prefix = "TOwnerEntity(" + GetName() + ").GetOwner: ";
    if (!FOwners.Get(index)) ShowErrorMessage(prefix + Cz("Objekt vlastníka je prázdný"));
    else if (!owner) ShowErrorMessage(prefix + Cz("Chybný objekt vlastníka"));
    else ShowErrorMessage(prefix + Cz("Objekt vlastníka není TEntity"));
    return nullptr;
}

void TOwnerEntity::PutOwner(int32_t index, TEntity* owner) { FOwners.Insert(index, owner); }
int32_t TOwnerEntity::GetOwnersCount() { return FOwners.Count(); }
void TOwnerEntity::AddOwner(TEntity* owner) { FOwners.Add(owner); }
void TOwnerEntity::RemoveOwner(TEntity* owner) { FOwners.Remove(owner); }
bool TOwnerEntity::IsMyOwner(TEntity* owner) { return FOwners.IndexOf(owner) >= 0; }

bool TOwnerEntity::NoOwners() { return GetOwnersCount() == 0; }

TEntity* TOwnerEntity::FindOwnerClass(TElementClass cls) {
    // Owners that are envelopes are looked through to their own owner.
    for (int i = 0; i < FOwners.Count(); ++i) {
        TEntity* owner = ThroughEnvelope(FOwners.LiveItem(i));
        if (owner && owner->InheritsFrom(cls)) return owner;
    }
    return nullptr;
}

TEntity* TOwnerEntity::FindOwnerName(const std::string& name) {
    for (int i = 0; i < FOwners.Count(); ++i) {
        TEntity* owner = ThroughEnvelope(FOwners.LiveItem(i));
        if (owner && owner->GetName() == name) return owner;
    }
    return nullptr;
}

void TOwnerEntity::Destroy() {
    for (int i = FOwners.Count() - 1; i >= 0; i = std::min(i - 1, FOwners.Count() - 1)) {
        // Raw and live readings of the same slot tell a vanished owner, reported and skipped here,
        // from an empty slot, which fails the entity test next.
        void* raw = FOwners.Get(i);
        TElement* owner = FOwners.LiveItem(i);
        if (raw && !owner) {
            // A link to an object that no longer exists.
            ShowErrorMessage(Cz("TOwnerEntity.Destroy: chybný vlastník objektu ") + GetName() + Cz(" č.") +
                             IntToStr(i));
            continue;
        }
        auto* entity = As<TEntity>(owner);
        if (!entity) {
            ShowErrorMessage(Cz("TOwnerEntity.Destroy: Špatný vlastník"));
            continue;
        }
        try {
            // Only owners that list children are asked; RemoveElement also takes this entity out
            // of FOwners, which the min in the loop step follows.
            if (entity->ElementsCount() > 0) entity->RemoveElement(this);
        } catch (const Exception&) {
            // Report and go on: the other owners must still drop this entity.
            std::string text = Cz("TOwnerEntity.Destroy: chyba cyklu uvolňování , ");
            try {
                text += entity->ClassName() + " : " + entity->GetName();
            } catch (const std::exception&) {
                // The text goes out without the name.
            }
            ShowErrorMessage(text);
        }
    }
    FOwners = TOwnerList();
    inherited::Destroy();
}

namespace {

// The bytes that upper-case to the same letter as a byte (Windows-1250 table), the byte
// itself first.
class CaseVariants {
public:
    CaseVariants() {
        // Built once, through the static in Variants: for each byte, the byte itself, then every
        // other byte whose upper case matches, in byte order, up to four. Example: for a the
        // entries are a and A.
        for (int c = 0; c < 256; ++c) {
            count_[c] = 0;
            variants_[c][count_[c]++] = static_cast<unsigned char>(c);
            for (int d = 0; d < 256; ++d)
                if (d != c && AnsiUpperChar(static_cast<unsigned char>(d)) == AnsiUpperChar(static_cast<unsigned char>(c)) &&
                    count_[c] < kMax)
                    variants_[c][count_[c]++] = static_cast<unsigned char>(d);
        }
    }
    int Count(unsigned char c) const { return count_[c]; }
    unsigned char Get(unsigned char c, int i) const { return variants_[c][i]; }

private:
    static constexpr int kMax = 4;
    unsigned char variants_[256][kMax];
    int count_[256];
};

const CaseVariants& Variants() {
    static const CaseVariants table;
    return table;
}

// Children in byte order of their names, searched by bisection.
class SortedNames {
public:
    // Reads the entity's children by position; the searches expect them in CompareStr byte order,
    // which InsertNameSortedEntity keeps when it is the only way children arrive.
    explicit SortedNames(TEntity* entity) : entity_(entity) {}

    // The first child (in list order) whose name equals the text under the Windows-1250
    // upper-casing; -1 when none.
    int32_t FindText(const std::string& text) { return Find(text, 0, Count(), 0); }

    // The position of the first child whose name is greater than the text in byte order.
    int32_t UpperBound(const std::string& text) {
        // Names equal to the text go before the bound, so a new name lands after its equals.
        int32_t lo = 0, hi = Count();
        while (lo < hi) {
            int32_t mid = lo + (hi - lo) / 2;
            if (CompareStr(KeptName(mid), text) <= 0) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }

    int32_t Count() { return entity_->ElementsCount(); }

    std::string Name(int32_t i) {
        TElement* child = entity_->Get(i);
        return child ? child->GetName() : std::string();
    }

private:
    // The bisections of one search visit the same middles again at each depth and for each
    // case variant, so the names last read are kept by position.
    static constexpr int32_t kKept = 64;
    struct Kept {
        int32_t at = -1;
        std::string name;
    };
    const std::string& KeptName(int32_t i) {
        // A slot holds one position, and another position landing on the same slot replaces it.
        // The cache does not follow changes to the list, so a SortedNames serves a single search
        // or insertion.
        Kept& k = kept_[static_cast<size_t>(i) % kKept];
        if (k.at != i) {
            k.name = Name(i);
            k.at = i;
        }
        return k.name;
    }
    // The byte at depth of the name at i, -1 when the name is no longer.
    int Key(int32_t i, size_t depth) {
        const std::string& n = KeptName(i);
        // -1 sorts below every byte, so shorter names come first, as in byte order.
        return n.size() > depth ? static_cast<unsigned char>(n[depth]) : -1;
    }
    // [lo, hi) are names sharing the same first depth bytes, which match the text there.
    int32_t Find(const std::string& text, int32_t lo, int32_t hi, size_t depth) {
        if (lo >= hi) return -1;
        // Text used up: within the range the shortest name is first, and only a name of exactly
        // this length matches.
        if (depth == text.size()) return KeptName(lo).size() == depth ? lo : -1;
        unsigned char c = static_cast<unsigned char>(text[depth]);
        // Keys rise over the range: when the first and the last agree, all do.
        const int first = Key(lo, depth);
        if (first == Key(hi - 1, depth)) {
            // All names share one byte here, and it must be a case variant of the text's byte.
            for (int v = 0; v < Variants().Count(c); ++v)
                if (Variants().Get(c, v) == first) return Find(text, lo, hi, depth + 1);
            return -1;
        }
        int32_t best = -1;
        // Otherwise the run of equal keys for each case variant is found by two bisections and
        // searched one byte deeper, and the lowest index found wins. Example: text ab over [AB,
        // Ab, abc]: the a run holds only abc, which is too long; the A run splits at the next byte
        // into B and b, giving 0 and 1, so 0 is returned.
        for (int v = 0; v < Variants().Count(c); ++v) {
            int byte = Variants().Get(c, v);
            int32_t a = lo, b = hi;
            while (a < b) {  // first key >= byte
                int32_t mid = a + (b - a) / 2;
                if (Key(mid, depth) < byte) a = mid + 1;
                else b = mid;
            }
            int32_t end = a, top = hi;
            while (end < top) {  // first key > byte
                int32_t mid = end + (top - end) / 2;
                if (Key(mid, depth) <= byte) end = mid + 1;
                else top = mid;
            }
            int32_t found = Find(text, a, end, depth + 1);
            if (found >= 0 && (best < 0 || found < best)) best = found;
        }
        return best;
    }

    TEntity* entity_;
    std::array<Kept, kKept> kept_;
};

}  // namespace

void TOwnerEntity::InsertNameSortedEntity(TElement* entity) {
    if (!entity) return;
    if (NoElements()) {
        AddElement(entity);
        return;
    }
    SortedNames names(this);
    // The first name greater in byte order, so equal names keep their arrival order; past the end
    // the entity appends.
    int32_t at = names.UpperBound(entity->GetName());
    if (at >= names.Count()) AddElement(entity);
    else InsertElement(at, entity);
}

TElement* TOwnerEntity::CreateSubEntity(TElementClass cls, const std::string& name) {
    // An empty name becomes no name, both for the search and for the new element.
    std::string wanted = name.empty() ? std::string("no name") : name;
    if (!NoElements()) {
        // A child whose name matches case-insensitively is returned whatever its class.
        int32_t found = SortedNames(this).FindText(wanted);
        if (found >= 0) return Get(found);
    }
    if (!cls) return nullptr;
    // A class that makes nothing, or makes something other than an element, gives nil; a
    // non-element is freed.
    TPersistent* object = cls->CreateInstance();
    if (!object) return nullptr;
    auto* element = As<TElement>(object);
    if (!element) {
        Free(object);
        return nullptr;
    }
    element->SetName(wanted);
    InsertNameSortedEntity(element);
    return element;
}

// ---- unit routines -----------------------------------------------------------------------------

void ResetBaseID() {
    // The generator is seeded on the first call only.
    static bool seeded = false;
    if (!seeded) {
        Randomize();
        seeded = true;
    }
    // -1 also means "not numbered", so it is never a mark.
    int32_t previous = BaseID;
    int32_t next;
    do {
        // Random(32000) gives 0 to 31999, so the mark lies between -31999 and -2 and always
        // differs from the last one, which keeps elements marked by the previous walk counting as
        // unvisited.
        next = -Random(32000);
    } while (next == previous || next == 0 || next == -1);
    BaseID = next;
}

void CheckTestedElement() {
    // Checks that the watched element, and its first owner if any, still exist; reading the
    // owner's name makes any exception surface inside the try.
    if (!TestedElement) return;
    bool broken = false;
    try {
        if (!IsLive(TestedElement)) {
            broken = true;
        } else if (TestedElement->GetOwnersCount() >= 1) {
            TEntity* owner = TestedElement->GetOwnerEntity(0);
            if (owner && !IsLive(owner)) broken = true;
            else if (owner) (void)owner->GetName();
        }
    } catch (...) {
        broken = true;
    }
    if (broken) ShowErrorMessage(Cz("Test ... chyba !!!"));
}

TElement* CreateElementByName(const std::string& name) {
    try {
        // The name is tried as given, then with a T in front; the error names the T form.
        TElementClass cls = GetZarixClass(name);
        if (!cls) cls = GetZarixClass("T" + name);
        if (!cls) {
            MessageDlg(Cz("Neregistrovaný element: ") + "T" + name, mtError, {mbOK}, 0);
            return nullptr;
        }
        TPersistent* object = cls->CreateInstance();
        // A class that makes a non-element has it freed, and nil is returned.
        if (auto* element = As<TElement>(object)) return element;
        Free(object);
    } catch (const std::exception&) {
        // A class that fails to make answers no element, as an unknown name does.
    }
    return nullptr;
}

void RegisterElementsUnit() {
    // Registers the element classes of this file together with the message class.
    RegisterZarixClass<TElement>();
    RegisterZarixClass<TNameElement>();
    RegisterZarixClass<TOwnerElement>();
    RegisterZarixClass<TEntity>();
    RegisterZarixClass<TNameEntity>();
    RegisterZarixClass<TOwnerEntity>();
    RegisterZarixClass<TEnvelopeEntity>();
    RegisterZarixClass<TZarixMessage>();
}
