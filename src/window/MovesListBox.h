// The move list beside the board: one row per move of the history and the end row, drawn in the game's
// own colours. The history fills it (IMoveListView); the highlighted row is always the history's
// position. It never takes the keyboard focus, so the keys keep driving the board. Mouse presses and moves
// over the rows go to the window (OnMouseDown, OnMouseMove); the list itself never selects or drags.
#pragma once

#include "window/window_layer.h"

#include "engine/move_history.h"

#include <QListWidget>
#include <functional>

class TMovesListBox : public QListWidget, public IMoveListView
{
  public:
    static constexpr int RowHeight = 16;

    explicit TMovesListBox(QWidget *parent = nullptr);

    void Clear() override;
    void InsertRow(int index, const std::string &text) override;
    void SetSelection(int index) override;
    void ScrollToBottom() override;
    void Repaint() override;

    int Selection() const { return selection; }
    QString RowText(int index) const;

    // Draws row index into rect, as the list does for every visible row.
    void MovesListBoxDrawItem(QPainter &painter, int index, const QRect &rect) const;

    // The first visible row.
    int TopIndex() const;
    // Scrolls by one row: -1 up, 1 down.
    void ScrollOneRow(int direction);
    // The pointer's shape over the rows.
    void SetListCursor(Qt::CursorShape shape);

    // Pointer events in the list's own coordinates (the rows start at y 0).
    std::function<void(Qt::MouseButton button, int x, int y)> OnMouseDown;
    std::function<void(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y)> OnMouseMove;

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    int selection = -1;
};
