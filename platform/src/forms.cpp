/*
 * Simulates a window message system inside one process. Handles come from a counter, each handle
 * may have one registered procedure, and posted messages wait in a single FIFO queue. TApplication
 * drains that queue one message at a time and runs due timers before each message. Each message
 * goes first to the OnMessage hook and then to the window procedure. Exceptions raised while
 * handling go to OnException, or to a message box shown through the user host. The window state,
 * the application and the screen are heap singletons that are never freed.
 */
#include "platform/forms.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/controls.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/windows.h"

namespace {

// nextHandle only grows, so a handle is never handed out twice; handles holds every handle made,
// and PostMessage checks it. leaveHook is called for each message removed by RemoveQueuedMessages,
// and HandleMessage consults it before dispatching each message.
struct WindowState {
    uintptr_t nextHandle = 0x10000;
    std::unordered_set<void*> handles;
    std::unordered_map<void*, TWindowProc> procs;
    std::deque<TMsg> queue;
    QueueLeaveHook leaveHook = nullptr;
};

// Never destroyed: handlers may still post while other globals are torn down.
WindowState& Windows() {
    static WindowState* s = new WindowState;
    return *s;
}

intptr_t CallWindowProc(TMsg& m) {
    auto& w = Windows();
    auto it = w.procs.find(m.hwnd);
    // An unknown handle, or one registered with an empty procedure, answers 0, so SendMessage to
    // it returns 0.
    if (it == w.procs.end() || !it->second) return 0;
    TWindowProc proc = it->second;  // the procedure may unregister itself
    return proc(m);
}

}  // namespace

void* AllocateWindowHandle() {
    auto& w = Windows();
    // Handles run 0x10000, 0x10010, 0x10020 and so on, never null.
    void* h = reinterpret_cast<void*>(w.nextHandle);
    w.nextHandle += 0x10;
    w.handles.insert(h);
    return h;
}

void RegisterWindowProc(void* hwnd, TWindowProc proc) { Windows().procs[hwnd] = std::move(proc); }

void UnregisterWindowProc(void* hwnd) { Windows().procs.erase(hwnd); }

bool PostMessage(void* hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    auto& w = Windows();
    // A null handle is queued without a check; an unknown non-null handle is refused with false
    // and nothing is queued.
    if (hwnd && !w.handles.count(hwnd)) return false;
    w.queue.push_back(TMsg{hwnd, msg, wParam, lParam});
    return true;
}

// Runs the procedure at once, passing over the queue, the OnMessage hook and the leave hook.
intptr_t SendMessage(void* hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    TMsg m{hwnd, msg, wParam, lParam};
    return CallWindowProc(m);
}

// Compacts the queue in place and keeps the order: for [A,B,C] with pred matching B, A stays at 0,
// B goes to the hook, C is copied to 1, and the resize leaves [A,C].
void RemoveQueuedMessages(const std::function<bool(TMsg&)>& pred) {
    auto& w = Windows();
    auto& q = w.queue;
    size_t kept = 0;
    for (size_t i = 0; i < q.size(); ++i) {
        if (pred(q[i])) {
            if (w.leaveHook) w.leaveHook(q[i]);
            continue;
        }
        if (kept != i) q[kept] = q[i];
        ++kept;
    }
    q.resize(kept);
}

void SetQueueLeaveHook(QueueLeaveHook hook) { Windows().leaveHook = hook; }

// fn gets each queued message by reference and may change it before it is dispatched.
void ForEachQueued(const std::function<void(TMsg&)>& fn) {
    for (TMsg& m : Windows().queue) fn(m);
}

size_t QueuedCount() { return Windows().queue.size(); }

// ---- TApplication ---------------------------------------------------------

TApplication::TApplication() : handle_(AllocateWindowHandle()) {}

// An unset title comes from the executable's file name without its extension: "tool.exe" gives
// "tool".
std::string TApplication::Title() const {
    if (titleSet_) return title_;
    return ChangeFileExt(ExtractFileName(ExeName()), "");
}

std::string TApplication::ExeName() const { return ExecutablePath(); }

void TApplication::Initialize() {}

namespace {

std::vector<TTimer*>& Timers() {
    static std::vector<TTimer*> timers;
    return timers;
}

// The enabled timers that are due; a timer enabled, disabled or destroyed by another's
// handler is looked up again.
void RunDueTimers() {
    if (Timers().empty()) return;
    uint32_t now = GetTickCount();
    // Iterates over a copy because handlers may call SetEnabled, which changes the list; timers
    // enabled during this pass are not in the copy and wait for the next call.
    std::vector<TTimer*> due = Timers();
    for (TTimer* t : due)
        if (std::find(Timers().begin(), Timers().end(), t) != Timers().end()) t->RunIfDue(now);
}

}  // namespace

TTimer::TTimer() = default;

TTimer::~TTimer() { SetEnabled(false); }

// Calls that repeat the current state do nothing, so a timer is listed at most once; enabling
// starts the interval from now.
void TTimer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    auto& all = Timers();
    if (on) {
        last_ = GetTickCount();
        all.push_back(this);
    } else {
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
}

void TTimer::RunIfDue(uint32_t now) {
    // Unsigned subtraction survives the tick counter wrapping: last_ 0xFFFFFFF0 and now 0x10 give
    // 0x20. An Interval of 0 fires on every pass.
    if (!enabled_ || now - last_ < Interval) return;
    last_ = now;
    if (OnTimer) OnTimer();
    NotifyFormChange();  // its handler may have changed forms
}

void TApplication::SetHint(std::string h) {
    hint_ = std::move(h);
    if (OnHint) {
        auto handler = OnHint;  // the handler may replace itself
        handler();
    }
}

// Timers run even when the queue is empty, and they may post messages. A leave hook returning true
// consumes the message undispatched. A failure in the hook or in dispatch goes to HandleException
// and still counts as a handled message; false means the queue was empty.
bool TApplication::HandleMessage() {
    auto& w = Windows();
    auto& q = w.queue;
    RunDueTimers();
    if (q.empty()) return false;
    TMsg m = q.front();
    q.pop_front();
    try {
        if (w.leaveHook && w.leaveHook(m)) return true;
        Dispatch(m);
    } catch (...) {
        HandleException(this);
    }
    return true;
}

void TApplication::Dispatch(TMsg& m) {
    bool handled = false;
    if (OnMessage) {
        MessageHook hook = OnMessage;  // a handler may replace the hook
        hook(m, handled);
    }
    // The window procedure runs only if the hook left handled false.
    if (!handled) CallWindowProc(m);
}

void TApplication::ProcessMessages() {
    // The pump runs once before the queue is drained; the call returns as soon as the queue is
    // empty.
    if (eventPump_) {
        auto pump = eventPump_;
        pump();
    }
    while (HandleMessage()) {
    }
}

void TApplication::Run() {
    // An installed event loop takes over entirely; otherwise the loop does not wait and returns
    // when the queue runs dry or Terminate is set.
    if (eventLoop_ && !terminated_) {
        auto loop = eventLoop_;
        loop();
        return;
    }
    while (!terminated_ && HandleMessage()) {
    }
}

// Must run inside a catch block, since outside one there is no current exception and nothing
// happens. Only Exception and std::exception are reported; any other type leaves through the
// rethrow.
void TApplication::HandleException(void* sender) {
    std::exception_ptr ep = std::current_exception();
    if (!ep) return;
    try {
        std::rethrow_exception(ep);
    } catch (Exception& e) {
        Report(sender, e);
    } catch (std::exception& e) {
        Exception wrapped(Cz(e.what()));
        Report(sender, wrapped);
    }
}

// A failure thrown by the hook itself is shown rather than propagated to the message loop.
void TApplication::Report(void* sender, Exception& e) {
    if (!OnException) {
        ShowException(e);
        return;
    }
    ExceptionHook hook = OnException;
    try {
        hook(sender, e);
    } catch (Exception& again) {
        ShowException(again);
    } catch (std::exception& again) {
        ShowException(Exception(Cz(again.what())));
    }
}

void TApplication::ShowException(const Exception& e) {
    HostMessageBox(e.Message(), Title(), mtError, mbOK);
}

TApplication& Application() {
    static TApplication* app = new TApplication;
    return *app;
}

// An index never set answers an empty string.
std::string TScreen::Cursors(int index) const {
    auto it = cursors_.find(index);
    return it == cursors_.end() ? std::string() : it->second;
}

void TScreen::SetCursors(int index, std::string source) { cursors_[index] = std::move(source); }

TScreen& Screen() {
    static TScreen* s = new TScreen;
    return *s;
}
