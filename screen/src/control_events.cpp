/*
 * Routes Qt input on a form window's widgets to the form and to the TControl that controlOf_ maps
 * each watched widget to. Keys become virtual keys, and presses, right clicks, drags, drops, focus
 * and hover become calls on that control through Act. The event filter sees a watched widget's
 * events before the widget does, and while refreshing_ is set it passes everything on, so the
 * window's own updates are not read back as input. keyed_ lets the form see each key press once,
 * whether it comes through the filter or keyPressEvent. pressed_ remembers the control a drag
 * began on, for drops whose data names no control.
 */
#include "screen/form_window.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "platform/forms.h"
#include "platform/host.h"
#include "drag_source_view.h"
#include "screen/image_view.h"

namespace {

// A Qt key as the virtual key the forms expect (letters and digits are their own codes).
uint16_t VirtualKey(int key) {
    // F1 to F24 map to consecutive codes from 0x70: F3 gives 0x70 + 2 = 0x72.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<uint16_t>(0x70 + (key - Qt::Key_F1));
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return static_cast<uint16_t>(key);
    switch (key) {
        case Qt::Key_Escape: return 27;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Space: return 32;
        case Qt::Key_Delete: return 46;
        case Qt::Key_Insert: return 45;
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return 40;
        case Qt::Key_PageUp: return 33;
        case Qt::Key_PageDown: return 34;
        case Qt::Key_Home: return 36;
        case Qt::Key_End: return 35;
        // Any other key has no virtual key, and zero means the form is not told of it.
        default: return 0;
    }
}

}  // namespace

bool TFormWindow::eventFilter(QObject* watched, QEvent* e) {
    auto it = controlOf_.find(watched);
    // Widgets mapped to no control, and every event while refreshing_ is set, go straight to the
    // dialog's own filter.
    if (it == controlOf_.end() || refreshing_) return QDialog::eventFilter(watched, e);
    TControl* c = it->second;
    switch (e->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
            // Where the program shows hints (Application().OnHint), a control's hint goes there.
            if (!c->Hint.empty()) {
                // Leaving clears the hint with an empty string; a control without a hint leaves
                // whatever hint is shown.
                Application().SetHint(e->type() == QEvent::Enter ? c->Hint : std::string());
                After();
            }
            break;
        case QEvent::FocusIn:
            Act([&] { c->Focus(); });
            break;
        case QEvent::KeyPress:
            KeyToForm(static_cast<QKeyEvent*>(e));
            // Once the key has set the form's ModalResult, it is swallowed so the focused widget
            // does not act on it too.
            if (form_.ModalResult != mrNone) return true;
            break;
        case QEvent::KeyRelease:
            // Clearing keyed_ on release lets the next press reach the form even if its event has
            // the same address as the last one.
            keyed_ = nullptr;
            break;
        case QEvent::MouseButtonPress:
            pressed_ = c;  // a drag starts from the control the button went down on
            if (RightClick(c, static_cast<QMouseEvent*>(e))) return true;
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            TControl* source = DragSource(drop->mimeData());
            // A drop is taken only by a control with OnDragDrop, from a known source other than
            // itself; otherwise the widget gets the event.
            if (!c->OnDragDrop || !source || source == c) break;
            drop->acceptProposedAction();
            // A finished drop ends the drag, so pressed_ no longer names a source.
            if (e->type() == QEvent::Drop) pressed_ = nullptr;
            Act([&] {
                if (e->type() == QEvent::Drop) c->DragDrop(*source);
                else c->DragOver(*source, drop->position().toPoint().x(), drop->position().toPoint().y());
            });
            return true;
        }
        case QEvent::MouseButtonRelease:
            pressed_ = nullptr;
            // A right button's release went with its press.
            if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton && c->OnMouse && c->Kind != TControlKind::Image)
                return true;
            // A picture, label or panel takes a click.
            if ((c->Kind == TControlKind::Image || c->Kind == TControlKind::Label ||
                 (c->Kind == TControlKind::Panel && c->OnClick)) &&
                static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                Act([&] { c->Click(); });
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, e);
}

bool TFormWindow::RightClick(TControl* c, QMouseEvent* e) {
    // The right button on a control that takes mouse input (a map image has its own view):
    // its press is the whole click, down and up, since a window system may hand the release
    // to another widget.
    if (e->button() != Qt::RightButton || !c->OnMouse || c->Kind == TControlKind::Image) return false;
    QPoint p = e->position().toPoint();
    uint32_t shift = ShiftState(e->modifiers(), e->buttons());
    Act([&] {
        // Down and Up go out together at the press position; the Up carries the same shift state
        // with bit 16 cleared.
        c->Mouse(TControl::TMouseAction::Down, 1, shift, p.x(), p.y());
        c->Mouse(TControl::TMouseAction::Up, 1, shift & ~16u, p.x(), p.y());
    });
    return true;
}

void TFormWindow::KeyToForm(QKeyEvent* e) {
    // The form sees each key before its control does, once.
    if (e == keyed_) return;
    keyed_ = e;
    if (uint16_t key = VirtualKey(e->key())) {
        Act([&] { form_.KeyDown(key, ShiftState(e->modifiers())); });
    }
}

void TFormWindow::keyPressEvent(QKeyEvent* e) {
    KeyToForm(e);
    keyed_ = nullptr;
    uint16_t key = VirtualKey(e->key());
    // Known keys stop here, except Return and Escape (13 and 27) while the form stays open; those,
    // and unknown keys, reach the dialog for its default and cancel handling.
    if (key && (form_.ModalResult != mrNone || (key != 13 && key != 27))) return;
    QDialog::keyPressEvent(e);
}

void TFormWindow::contextMenuEvent(QContextMenuEvent* e) {
    if (auto* menu = qobject_cast<QMenu*>(Widget(form_.PopupMenu))) {
        // The form's pop-up menu is brought up to date before it shows.
        RunGuarded([this] { Refresh(); });
        menu->popup(e->globalPos());
        return;
    }
    QDialog::contextMenuEvent(e);
}

void TFormWindow::mouseReleaseEvent(QMouseEvent* e) {
    Act([&] { form_.MouseUp(); });
    QDialog::mouseReleaseEvent(e);
}

void TFormWindow::dragEnterEvent(QDragEnterEvent* e) {
    // Without an OnDragDrop on the form the drag is not accepted, so no dropEvent follows.
    if (form_.OnDragDrop) e->acceptProposedAction();
}

void TFormWindow::dropEvent(QDropEvent* e) {
    e->acceptProposedAction();
    // The form's DragDrop gets the source as DragSource finds it, which may be null.
    Act([&] { form_.DragDrop(DragSource(e->mimeData())); });
}

TControl* TFormWindow::DragSource(const QMimeData* data) const {
    // Data without the control format falls back to the control the mouse last went down on.
    if (!data || !data->hasFormat(kControlFormat)) return pressed_;
    auto address = static_cast<quintptr>(data->data(kControlFormat).toULongLong());
    // The address is matched against the controls of every live, attached window, so a number that
    // names no current control gives null.
    for (const TFormWindow* w : Live()) {
        if (w->detached_) continue;
        for (const auto& c : w->form_.Controls())
            if (reinterpret_cast<quintptr>(c.get()) == address) return c.get();
    }
    return nullptr;
}
