#include "modeless_windows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <map>
#include <vector>

#include "platform/forms.h"
#include "screen/form_window.h"
#include "screen/image_view.h"
#include "screen/screen_host.h"
#include "screen/window_places.h"

namespace {

std::vector<TImageView*> ImageViews(QWidget* w) {
    std::vector<TImageView*> out;
    for (QWidget* child : w->findChildren<QWidget*>())
        if (auto* v = dynamic_cast<TImageView*>(child)) out.push_back(v);
    return out;
}

// A form's window without a modal loop: Enter and Escape go to the form only, and the
// window's close button asks the form to close.
class TModelessWindow : public TFormWindow {
public:
    explicit TModelessWindow(TForm& form) : TFormWindow(form), opened_(++opening_) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setModal(false);
        for (TImageView* v : ImageViews(this))
            if (v->ShowsPixels()) {
                adjustSize();  // the window holds its image at the form's size
                break;
            }
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        inKey_ = true;
        TFormWindow::keyPressEvent(e);
        inKey_ = false;
    }
    void reject() override {
        if (!inKey_) TFormWindow::reject();
    }
    void accept() override {}

public:
    int Opened() const { return opened_; }  // later windows have higher numbers

private:
    static inline int opening_ = 0;
    int opened_;
    bool inKey_ = false;
};

std::map<const TForm*, QPointer<TModelessWindow>>& Windows() {
    static auto* w = new std::map<const TForm*, QPointer<TModelessWindow>>;
    return *w;
}

QEventLoop* g_loop = nullptr;
bool g_mainShown = false;  // the main form's window was open while the loop ran

void Retire(TModelessWindow* w) {
    if (!w) return;
    w->Detach();
    for (TImageView* v : ImageViews(w)) v->Detach();
    w->hide();
    w->deleteLater();
}

}  // namespace

// The room a shown window takes with its frame; before the window manager framed it, the
// frame is taken to be as wide as another window's (`margins`).
static QRect Taken(const QWidget* w, const QMargins& margins) {
    QRect frame = w->frameGeometry();
    return frame != w->geometry() ? frame : w->geometry().marginsAdded(margins);
}

// A new window opens where its form was last, else the main window at the top left of the
// screen and the others where they cover no window of the program (or cascaded over the last
// one when the screen has no room), never off the screen.
static void Place(TModelessWindow* w) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const TForm& form = w->Form();
    constexpr int kTitle = 32, kGap = 8;  // room for the frame the window manager adds
    if (!w->testAttribute(Qt::WA_Resized)) w->adjustSize();  // the size it opens at
    QMargins margins(0, kTitle, 0, 0);
    std::vector<const TModelessWindow*> open;
    for (const auto& [f, other] : Windows())
        if (other && other != w && other->isVisible()) {
            open.push_back(other);
            if (other->frameGeometry() != other->geometry())
                margins = {other->geometry().left() - other->frameGeometry().left(),
                           other->geometry().top() - other->frameGeometry().top(),
                           other->frameGeometry().right() - other->geometry().right(),
                           other->frameGeometry().bottom() - other->geometry().bottom()};
        }
    QSize size = w->size().boundedTo(room.size() - QSize(margins.left() + margins.right() + kGap,
                                                         margins.top() + margins.bottom() + kGap));
    if (size != w->size()) w->resize(size);
    QSize frame = size.grownBy(margins);
    QPoint at;
    if (form.Left != 0 || form.Top != 0) {
        at = {form.Left, form.Top};
    } else {
        std::sort(open.begin(), open.end(), [](auto* a, auto* b) { return a->Opened() < b->Opened(); });
        std::vector<QRect> taken;
        for (const TModelessWindow* other : open) taken.push_back(Taken(other, margins));
        int down = open.empty() ? 0 : margins.top() + open.back()->BarsHeight() + kGap / 2;
        at = FreePlace(room, frame, taken, kGap, down);
        // Cascaded near the screen's edge: smaller, rather than over the bars it cascades from.
        QSize fits = QSize(room.right() + 1 - at.x(), room.bottom() + 1 - at.y()).expandedTo({240, 160});
        if (frame.boundedTo(fits) != frame) {
            frame = frame.boundedTo(fits);
            w->resize(frame.shrunkBy(margins));
        }
    }
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
    w->move(at);
}

void ShowFormWindow(TForm& form) {
    QPointer<TModelessWindow>& slot = Windows()[&form];
    if (!slot) {
        slot = new TModelessWindow(form);
        if (!form.Maximized) Place(slot);
    } else {
        slot->Refresh();
    }
    if (form.Maximized) slot->showMaximized();
    else slot->show();
    slot->raise();
}

void HideFormWindow(TForm& form) {
    auto it = Windows().find(&form);
    if (it != Windows().end() && it->second) it->second->hide();
}

void DropFormWindow(TForm& form) {
    auto it = Windows().find(&form);
    if (it == Windows().end()) return;
    Retire(it->second);
    Windows().erase(it);
}

void PopupFormMenu(TForm& form) {
    auto it = Windows().find(&form);
    if (it == Windows().end() || !it->second) return;
    if (auto* menu = qobject_cast<QMenu*>(it->second->Widget(form.PopupMenu))) {
        it->second->Refresh();
        menu->popup(QCursor::pos());
    }
}

void RefreshFormWindows() {
    for (auto& [f, w] : Windows()) {
        if (!w) continue;
        RunGuarded([&] { w->Refresh(); });
        if (w->Form().Visible != w->isVisible()) w->setVisible(w->Form().Visible);
        for (TImageView* v : ImageViews(w)) v->update();
    }
}

void CheckScreenLoop() {
    if (!g_loop) return;
    TApplication& app = Application();
    auto main = Windows().find(static_cast<const TForm*>(app.MainForm()));
    bool open = main != Windows().end() && main->second && main->first->Visible;
    // The main window was closed, or its form is gone.
    if (open) g_mainShown = true;
    else if (g_mainShown) app.Terminate();
    if (app.Terminated()) g_loop->quit();
}

void RunScreenLoop() {
    RefreshFormWindows();
    while (!Application().Terminated()) {
        QEventLoop loop;
        QEventLoop* outer = g_loop;
        g_loop = &loop;
        loop.exec();
        g_loop = outer;
    }
}

void DropAllFormWindows() {
    for (auto& [f, w] : Windows()) Retire(w);
    Windows().clear();
    g_mainShown = false;
}

TFormWindow* FormWindow(const TForm& form) {
    auto it = Windows().find(&form);
    return it == Windows().end() ? nullptr : it->second.data();
}
