/*
 * Passes the board widget's paint, pointer and key events on to the main window's board handlers;
 * the widget draws nothing of its own. A left press is remembered, so a release counts as a click
 * only when it follows that press and lands inside the widget. Keys are turned into virtual-key
 * numbers, and a key without one goes to the base widget.
 */
#include "window/BoardArea.h"

#include "window/ReversiForm.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TBoardArea::TBoardArea(TReversiForm *form, QWidget *parent) : QWidget(parent), form(form)
{
    // With opaque painting and no system background, Qt does not clear the area before paintEvent,
    // so the form's painter has to cover the whole exposed rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Tracking delivers moves with no button held, so the square under the pointer follows it.
    setMouseTracking(true);
    // Strong focus lets the widget take focus by tab or click; without focus, keyPressEvent is
    // never called.
    setFocusPolicy(Qt::StrongFocus);
}

void TBoardArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    form->PaintBoardArea(painter, event->rect());
}

void TBoardArea::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    form->FormMouseMove(p.x(), p.y());
}

void TBoardArea::mousePressEvent(QMouseEvent *event)
{
    // A press always follows a move to its point: where the window system delivers none first (a pointer
    // placed without moving, synthetic events), the press brings the board's square up to date itself.
    const QPoint p = event->position().toPoint();
    form->FormMouseMove(p.x(), p.y());
    if (event->button() == Qt::LeftButton) leftPressed = true;
    form->FormMouseDown(event->button(), p.x(), p.y());
}

void TBoardArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    const bool click = leftPressed && rect().contains(event->position().toPoint());
    leftPressed = false;
    if (click) form->FormClick();
}

void TBoardArea::keyPressEvent(QKeyEvent *event)
{
    const int key = VirtualKeyOf(event->key());
    // A 0 means the board has no use for the key, so the base class lets the event reach the
    // parent.
    if (key == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    form->FormKeyDown(key);
}

int VirtualKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    default:
        return 0;
    }
}
