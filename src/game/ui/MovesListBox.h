// The move list beside the board: one row per move of the history and the end row, drawn in the game's
// own colours. The history fills it (IMoveListView); the highlighted row is always the history's
// position. It never takes the keyboard focus, so the keys keep driving the board.
#pragma once

#include "engine/move_history.h"

#include <QListWidget>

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

  private:
    int selection = -1;
};
