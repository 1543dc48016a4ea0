/*
 * Paints a control's raster and passes mouse input and size changes back to that control. Painting
 * fetches pixels through Picture, which catches a failing source, paints nothing and reports the
 * error once on a later event turn. Presses, moves and releases become a button number and a shift
 * bit set, go to the control, and the widget then repaints. Each resize hands the control the new
 * width and height.
 */
#include "screen/image_view.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <exception>

#include "screen/form_window.h"

// Bits: shift 1, alt 2, control 4, left 8, right 16, middle 32; Ctrl held with the left button
// gives 4 | 8 = 12.
uint32_t ShiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    uint32_t s = 0;
    if (mods & Qt::ShiftModifier) s |= 1;
    if (mods & Qt::AltModifier) s |= 2;
    if (mods & Qt::ControlModifier) s |= 4;
    if (buttons & Qt::LeftButton) s |= 8;
    if (buttons & Qt::RightButton) s |= 16;
    if (buttons & Qt::MiddleButton) s |= 32;
    return s;
}

TImageView::TImageView(TControl& control, QWidget* parent) : QWidget(parent), control_(&control) {
    setMouseTracking(true);  // moves without a button show the pointer's place
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 48);  // a crowded window keeps some picture
}

QSize TImageView::sizeHint() const {
    const TForm* f = control_ ? &control_->Form() : nullptr;
    // A map shown on screen is never smaller than 800 x 600 at first.
    if (f && ShowsPixels() && f->Width > 0 && f->Height > 0) return QSize(f->Width, f->Height).expandedTo({800, 600});
    // Else the raster's own size (a dialog's preview).
    if (ShowsPixels())
        if (TControl::TPixels px = Picture(); px.Width > 0 && px.Height > 0) return {px.Width, px.Height};
    return {240, 120};
}

void TImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!control_ || !control_->Pixels) return;
    TControl::TPixels px = Picture();
    if (!px.Data || px.Width <= 0 || px.Height <= 0) return;
    // The QImage reads the control's buffer in place, so Data must stay valid until drawImage
    // returns.
    QImage image(px.Data, px.Width, px.Height, px.Stride, QImage::Format_ARGB32_Premultiplied);
    painter.drawImage(0, 0, image);
}

TControl::TPixels TImageView::Picture() const {
    try {
        TControl::TPixels px = control_->Pixels();
        failing_ = false;
        return px;
    } catch (...) {
        // Shown once until the source draws again, after the paint: a paint repeats.
        if (!failing_) {
            failing_ = true;
            // Rethrown on a later event turn, so the report does not open inside the paint;
            // failing_ stays set until a fetch succeeds.
            QTimer::singleShot(0, this, [error = std::current_exception()] {
                RunGuarded([&] { std::rethrow_exception(error); });
            });
        }
        return {};
    }
}

void TImageView::Mouse(TControl::TMouseAction action, QMouseEvent* e) {
    if (!control_) return;
    // Right maps to 1, middle to 2, and left or any other button to 0.
    int button = e->button() == Qt::RightButton ? 1 : e->button() == Qt::MiddleButton ? 2 : 0;
    // Moves always pass; a press or release passes only for left, right or middle, so a side
    // button is dropped.
    if (action != TControl::TMouseAction::Move && e->button() != Qt::LeftButton && button == 0) return;
    QPoint p = e->position().toPoint();
    TControl* c = control_;
    RunGuarded([&] { c->Mouse(action, button, ShiftState(e->modifiers(), e->buttons()), p.x(), p.y()); });
    update();
}

void TImageView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    Mouse(TControl::TMouseAction::Down, e);
}

void TImageView::mouseMoveEvent(QMouseEvent* e) { Mouse(TControl::TMouseAction::Move, e); }

void TImageView::mouseReleaseEvent(QMouseEvent* e) { Mouse(TControl::TMouseAction::Up, e); }

void TImageView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (TControl* c = control_) RunGuarded([&] { c->ResizeImage(width(), height()); });
}

// Accepting keeps the event from reaching parent widgets, so no other context menu opens over the
// image.
void TImageView::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }
