/*
 * Elements exchange TZarixMessage objects through the application window as WM_USER, with the
 * message pointer in lParam. Send delivers at once; Post queues the message, and on the first Post
 * a queue-leave hook is installed. TQueueIndex links each queued message to the elements it names,
 * so freeing an element clears its pointers from only those messages and drops the messages it was
 * to receive. A dropped message stays allocated until its last queue entry leaves, hidden from
 * handlers by ElementMessageOf. OwnersHandleMessage offers a message to the owners in turn until
 * one handles it.
 */
#include "kernel/messages.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/host.h"
#include "platform/scope_exit.h"
#include "kernel/element_holder.h"

// ---- TZarixMessage ------------------------------------------------------------------------

void TZarixMessage::Publish(PropertyTable& t) {
    t.Field("Message", &TZarixMessage::Message);
    t.Obj<TZarixMessage, TElement>("Sender", &TZarixMessage::Sender, [](TZarixMessage* m, TElement* v) { m->Sender = v; });
    t.Obj<TZarixMessage, TElement>("Receiver", &TZarixMessage::Receiver,
                                   [](TZarixMessage* m, TElement* v) { m->Receiver = v; });
    t.Obj<TZarixMessage, TElement>("Data", &TZarixMessage::Data, [](TZarixMessage* m, TElement* v) { m->Data = v; });
    t.Field("KillData", &TZarixMessage::KillData);
    t.Field("Time", &TZarixMessage::Time);
    // PostIt and SendIt are write-only: writing a number posts or sends the message, and a nonzero
    // number first replaces Message.
    t.Int<TZarixMessage>("PostIt", nullptr, &TZarixMessage::DoPostIt);
    t.Int<TZarixMessage>("SendIt", nullptr, &TZarixMessage::DoSendIt);
}

void TZarixMessage::Init(int32_t msg, TElement* sender, TElement* receiver, TElement* data) {
    Message = msg;
    Sender = sender;
    Receiver = receiver;
    Data = data;
    Time = Now();
}

TZarixMessage* TZarixMessage::CreateMessage(int32_t msg, TElement* sender, TElement* receiver, TElement* data,
                                            bool /*killData*/) {
    TZarixMessage* m = New();
    m->Init(msg, sender, receiver, data);
    return m;
}

// Data is cleared before freeing so that a second Destroy cannot free it again; a failure is
// reported instead of thrown out of the destructor.
void TZarixMessage::Destroy() {
    if (KillData && Data) {
        TElement* data = Data;
        Data = nullptr;
        if (IsLive(data)) {
            try {
                Free(data);
            } catch (const std::exception& e) {
                ReportCleanupFailure(e.what());
            }
        }
    }
    inherited::Destroy();
}


intptr_t TZarixMessage::Send() {
    // Synchronous: returns the handler's result before the caller continues.
    return SendMessage(Application().Handle(), WM_USER, 0, reinterpret_cast<intptr_t>(this));
}

void TZarixMessage::DoPostIt(int32_t msg) {
    if (msg != 0) Message = msg;
    Post();
}

void TZarixMessage::DoSendIt(int32_t msg) {
    if (msg != 0) Message = msg;
    Send();
}

// ---- TZarixTextMessage ---------------------------------------------------------------------

void TZarixTextMessage::Publish(PropertyTable& t) {
    t.Str<TZarixTextMessage>("Text", &TZarixTextMessage::GetMessageText, &TZarixTextMessage::SetMessageText);
}

TZarixTextMessage* TZarixTextMessage::CreateMessage(int32_t msg, TElement* sender, TElement* receiver,
                                                    TElement* data, bool /*killData*/) {
    TZarixTextMessage* m = New();
    m->Init(msg, sender, receiver, data);
    return m;
}

void TZarixTextMessage::Destroy() {
    FText.clear();
    inherited::Destroy();
}

// ---- the message operations of elements ------------------------------------------------------

void TElement::HandleMessage(TZarixMessage*&, bool&) {}

// Without owners, the message counts as handled. Otherwise each owner is tried in order until one
// sets handled. A throwing handler shows the message number in an error dialog and the next owner
// is tried. On return, handled is always true.
void TElement::OwnersHandleMessage(TZarixMessage*& message, bool& handled) {
    if (GetOwnersCount() < 1) {
        handled = true;
        return;
    }
    for (int32_t i = 0; i < GetOwnersCount(); ++i) {
        // Read before the call, since the handler can take the message over and null the pointer
        // it was given.
        int32_t number = message ? message->Message : 0;
        try {
            if (TEntity* owner = GetOwnerEntity(i)) {
                owner->HandleMessage(message, handled);
                if (handled) break;
            }
        } catch (...) {
            MessageDlg(IntToStr(number), mtError, {mbOK}, 0);
        }
        if (!message) break;  // a handler took the message over
    }
    handled = true;
}

void TElement::SendMsg(int32_t msg, TElement* receiver, TElement* data, bool killData) {
    // A sent message passes no queue and no handler takes it over: free it here.
    TElementHolder<TZarixMessage> m(TZarixMessage::CreateMessage(msg, this, receiver, data, killData));
    m->Send();
}

void TElement::PostMsg(int32_t msg, TElement* receiver, TElement* data, bool killData) {
    // Not freed here; the queue and its handlers decide its end.
    TZarixMessage::CreateMessage(msg, this, receiver, data, killData)->Post();
}

void TElement::SendMsgToOwners(int32_t msg, TElement* data, bool killData) {
    for (int32_t i = 0; i < GetOwnersCount(); ++i) SendMsg(msg, GetOwnerEntity(i), data, killData);
}

void TElement::PostMsgToOwners(int32_t msg, TElement* data, bool killData) {
    for (int32_t i = 0; i < GetOwnersCount(); ++i) PostMsg(msg, GetOwnerEntity(i), data, killData);
}

void TElement::PostTextMsg(int32_t msg, const std::string& text, TElement* receiver) {
    TZarixTextMessage* m = TZarixTextMessage::CreateMessage(msg, this, receiver, nullptr, false);
    m->SetMessageText(text);
    m->Post();
}

void TElement::PostTextMsgToOwners(int32_t msg, const std::string& text) {
    for (int32_t i = 0; i < GetOwnersCount(); ++i) PostTextMsg(msg, text, GetOwnerEntity(i));
}

// ---- the queue ----------------------------------------------------------------------------------

// Which queued messages name which elements. A message records its sender, receiver and
// data when it is first queued; each element so named keeps a list of those messages
// (with stale entries of messages that have left the queue since, dropped from time to
// time). Freeing an element visits only the messages that name it, never the queue.
struct TQueueLinks {
    // Counts slots, not messages: a message naming the element as both sender and receiver counts
    // twice.
    uint32_t named = 0;  // record slots of queued messages that hold the element
    // The serial lets IsLive tell a freed message from a new one at the same address.
    std::vector<std::pair<TZarixMessage*, uint64_t>> by;  // message and its serial
};

struct TQueueIndex {
    // Messages with entries in the queue; none: no element is named by one.
    static inline size_t queued = 0;

    static bool Names(const TZarixMessage* m, const TElement* e) {
        return m->FNamed[0] == e || m->FNamed[1] == e || m->FNamed[2] == e;
    }

    static void Name(TZarixMessage* m, int slot, TElement* e) {
        m->FNamed[slot] = e;
        if (!e) return;
        TQueueLinks*& links = e->FQueueLinks;
        if (!links) links = new TQueueLinks;
        // Stale entries are pruned once the list outgrows twice the live count plus 8, e.g. beyond
        // 14 entries for 3 named slots; each kept entry must still be live and still name e.
        if (links->by.size() > 2 * static_cast<size_t>(links->named) + 8)
            std::erase_if(links->by, [e](const auto& entry) {
                return !IsLive(entry.first, entry.second) || !Names(entry.first, e);
            });
        links->by.emplace_back(m, m->Serial());
        ++links->named;
    }

    static void Unname(TZarixMessage* m, int slot) {
        TElement* e = m->FNamed[slot];
        m->FNamed[slot] = nullptr;
        if (!e || !e->FQueueLinks) return;
        // When the last slot goes, the links object is deleted with any stale entries it still
        // holds.
        if (--e->FQueueLinks->named == 0) {
            delete e->FQueueLinks;
            e->FQueueLinks = nullptr;
        }
    }

    static void Posted(TZarixMessage* m) {
        // Only the first queue entry records the names; further posts of the same message just
        // count entries.
        if (m->FQueuedEntries++ > 0) return;
        ++queued;
        Name(m, 0, m->Sender);
        Name(m, 1, m->Receiver);
        Name(m, 2, m->Data);
    }

    // Answers whether the entry is to be swallowed.
    static bool Left(TZarixMessage* m) {
        // Entries that are not the last are swallowed only if the message was dropped. The last
        // one unnames the message and frees it if dropped. Posted twice and then dropped, the
        // first leave is swallowed, and the second frees and swallows.
        if (m->FQueuedEntries <= 0) return false;
        if (--m->FQueuedEntries > 0) return m->FDropped;
        --queued;
        for (int slot = 0; slot < 3; ++slot) Unname(m, slot);
        if (!m->FDropped) return false;
        Free(m);
        return true;
    }

    // The message stays until its entries leave the queue, naming nothing; owned data
    // is freed now.
    static void Drop(TZarixMessage* m) {
        // Pointers are cleared and the message named nowhere, so ElementMessageOf hides it; owned
        // data is freed now rather than when the entries leave.
        m->FDropped = true;
        for (int slot = 0; slot < 3; ++slot) Unname(m, slot);
        TElement* data = m->KillData ? m->Data : nullptr;
        m->Sender = m->Receiver = m->Data = nullptr;
        m->KillData = false;
        if (data && IsLive(data)) {
            try {
                Free(data);
            } catch (const std::exception& e) {
                ReportCleanupFailure(e.what());
            }
        }
    }

    static void Forget(TElement* e) {
        TQueueLinks* links = e->FQueueLinks;
        if (!links) return;
        // Detached before the walk, so an Unname reaching this element during Drop finds no links
        // to update.
        e->FQueueLinks = nullptr;
        for (const auto& [m, serial] : links->by) {
            if (!IsLive(m, serial) || m->FQueuedEntries == 0 || m->FDropped || !Names(m, e)) continue;
            for (TElement*& named : m->FNamed)
                if (named == e) named = nullptr;
            if (m->Sender == e) m->Sender = nullptr;
            // Data is cleared before Drop, so an element that is both data and receiver is not
            // freed again by Drop.
            if (m->Data == e) m->Data = nullptr;
            if (m->Receiver == e) Drop(m);
        }
        delete links;
    }

    // A message object freed while queued takes its entries out of the queue.
    static void Unqueue(TZarixMessage* m) {
        if (m->FQueuedEntries <= 0) return;
        // The flag is cleared first, so if Left sees these entries leave, it does not free the
        // message.
        m->FDropped = false;
        RemoveQueuedMessages([m](TMsg& q) {
            return q.message == WM_USER && reinterpret_cast<void*>(q.lParam) == static_cast<void*>(m);
        });
    }

    // Acts only on WM_USER entries whose lParam is a live TZarixMessage; true tells the queue to
    // swallow the entry.
    static bool OnLeave(const TMsg& q) {
        if (q.message != WM_USER) return false;
        void* p = reinterpret_cast<void*>(q.lParam);
        if (!IsLive(p)) return false;
        auto* m = As<TZarixMessage>(static_cast<TPersistent*>(p));
        return m && Left(m);
    }

    static bool Dropped(const TZarixMessage* m) { return m->FDropped; }
};

void TZarixMessage::Post() {
    // Static initialisation installs the hook exactly once, on the first Post.
    static const bool hooked = (SetQueueLeaveHook(&TQueueIndex::OnLeave), true);
    (void)hooked;
    // A failed PostMessage leaves the message neither counted nor naming anything.
    if (PostMessage(Application().Handle(), WM_USER, 0, reinterpret_cast<intptr_t>(this))) TQueueIndex::Posted(this);
}

// Null for other messages, dead pointers, objects that are not messages and dropped messages.
TZarixMessage* ElementMessageOf(uint32_t msg, intptr_t lParam) {
    if (msg != WM_USER) return nullptr;
    void* p = reinterpret_cast<void*>(lParam);
    if (!IsLive(p)) return nullptr;
    auto* m = As<TZarixMessage>(static_cast<TPersistent*>(p));
    return m && !TQueueIndex::Dropped(m) ? m : nullptr;
}

void ForgetQueuedMessagesOf(TElement* element) {
    if (!element) return;
    TQueueIndex::Forget(element);
    // The queue is searched only while something is queued and only when the freed element is
    // itself a message.
    if (TQueueIndex::queued == 0) return;
    if (auto* m = As<TZarixMessage>(element)) TQueueIndex::Unqueue(m);
}
