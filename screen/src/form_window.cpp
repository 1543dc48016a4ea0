#include "screen/form_window.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QMenuBar>
#include <QTimer>
#include <QSplitter>
#include <QWindow>
#include <set>

#include "platform/forms.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "screen/button_faces.h"
#include "screen/image_view.h"
#include "screen/screen_host.h"

QString ToQt(const std::string& text1250) { return QString::fromStdString(ToUtf8(text1250)); }
std::string FromQt(const QString& text) { return Cz(text.toStdString()); }

std::set<TFormWindow*>& TFormWindow::Live() {
    static std::set<TFormWindow*> windows;
    return windows;
}

namespace {

bool g_changesDue = false;  // the windows are to show the forms again

// The forms changed: the windows show it once the event at hand is done, once for many
// changes.
void ShowFormChanges() {
    if (g_changesDue || !QCoreApplication::instance()) return;
    g_changesDue = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        g_changesDue = false;
        TFormWindow::RefreshAll();
    });
}

}  // namespace

void TFormWindow::RefreshAll() {
    // A window that closes meanwhile is passed over.
    std::set<TFormWindow*> open = Live();
    for (TFormWindow* w : open)
        if (Live().count(w) && !w->refreshing_) w->After();
}

TFormWindow::TFormWindow(TForm& form, QWidget* parent) : QDialog(parent), form_(form) {
    setWindowTitle(ToQt(WindowCaption(form)));
    setObjectName(QString::fromStdString(form.ClassName()));
    Live().insert(this);
    SetFormChangeHook(ShowFormChanges);  // open windows follow their forms
    // Tool bars on top, then the other controls, the client area growing with the window,
    // the buttons that end the form, status panels and the status bar.
    auto* layout = new QVBoxLayout(this);
    top_ = new QVBoxLayout;
    fields_ = new QVBoxLayout;
    client_ = new QSplitter(Qt::Horizontal);
    client_->setChildrenCollapsible(false);
    client_->hide();
    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch(1);
    bottom_ = new QVBoxLayout;
    for (QBoxLayout* zone : {top_, fields_}) layout->addLayout(zone);
    layout->addWidget(client_, 1);
    layout->addLayout(buttonRow_);
    layout->addLayout(bottom_);
    refreshing_ = true;  // widgets being filled say nothing to the form
    while (built_ < form.Controls().size()) Build(*form.Controls()[built_]);
    Arrange();
    if (form.Width > 0 && form.Height > 0) resize(form.Width, form.Height);
    if (form.Left != 0 || form.Top != 0) move(form.Left, form.Top);
    setAcceptDrops(static_cast<bool>(form.OnDragDrop));
    refreshing_ = false;
    Refresh();
}

TFormWindow::~TFormWindow() {
    Live().erase(this);
    if (Live().empty()) SetFormChangeHook(nullptr);
    refreshing_ = true;  // nothing the widgets say while they go reaches the form
    hide();
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
    for (auto& [object, control] : controlOf_) const_cast<QObject*>(object)->removeEventFilter(this);
    controlOf_.clear();
}

QWidget* TFormWindow::Widget(const std::string& name) const {
    auto it = widgets_.find(AnsiUpperCase(name));
    return it == widgets_.end() ? nullptr : it->second;
}

QAction* TFormWindow::Action(const std::string& name) const {
    auto it = actions_.find(AnsiUpperCase(name));
    return it == actions_.end() ? nullptr : it->second;
}

void RunGuarded(const std::function<void()>& call) {
    try {
        call();
    } catch (...) {
        // Shown as the headless loop shows it; the window goes on.
        try {
            Application().HandleException(&Application());
        } catch (...) {
            // Not an exception the application can show, or its report failed: the window goes on.
        }
    }
}

void TFormWindow::Act(const std::function<void()>& call) {
    RunGuarded(call);
    After();
}

void TFormWindow::After() {
    if (detached_) return;
    RunGuarded([this] { Refresh(); });
    if (form_.ModalResult != mrNone) done(form_.ModalResult);
}

void TFormWindow::Bounds() {
    if (!isVisible() || refreshing_) return;
    // A map window's size is its image's: that is what it opens at again.
    QSize size = this->size();
    for (QWidget* child : findChildren<QWidget*>())
        if (auto* v = dynamic_cast<TImageView*>(child); v && v->ShowsPixels()) size = v->size();
    // Where the window was put: a window system may report its frame only later.
    QPoint at = pos();
    Act([&] { form_.SetBounds(at.x(), at.y(), size.width(), size.height()); });
}

void TFormWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Bounds();
}

void TFormWindow::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    Bounds();
}

void TFormWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A modal window stays above the main window it blocks, so a click there finds it.
    const auto* mainForm = static_cast<const TForm*>(Application().MainForm());
    TFormWindow* main = mainForm && mainForm != &form_ ? FormWindow(*mainForm) : nullptr;
    if (isModal() && main && main->windowHandle() && windowHandle()) windowHandle()->setTransientParent(main->windowHandle());
    Bounds();  // the form knows where it is without a move
}

int TFormWindow::BarsHeight() const {
    // From the bars' own sizes at the window's width, also before the layout ran.
    QMargins m = layout()->contentsMargins();
    int height = m.top() + (menus_ ? menus_->sizeHint().height() : 0);
    int width = this->width() - m.left() - m.right();
    if (top_->count() > 0)
        height += layout()->spacing() + (top_->hasHeightForWidth() ? top_->heightForWidth(width) : top_->sizeHint().height());
    return height;
}

void TFormWindow::reject() {
    // Closing the window closes the form, which may refuse.
    if (!form_.Close()) return;
    done(form_.ModalResult != mrNone ? form_.ModalResult : mrCancel);
}
