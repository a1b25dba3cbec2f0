// History browsing: undo and redo with their auto-repeating buttons, continuing from the shown or the last
// position, the choice a board click offers while browsing, and the move list beside the board.
#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "window/MovesListBox.h"
#include "window/ReversiForm.h"
#include "window/dialogs/ChoiceForm.h"
#include "window/dialogs/message_boxes.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace
{
// Mouse presses and releases of the Undo and Redo buttons (any mouse button, released wherever the
// pointer is); their clicks do nothing.
class TRepeatButtonWatcher : public QObject
{
  public:
    TRepeatButtonWatcher(QObject *parent, std::function<void()> down, std::function<void()> up,
                         std::function<void()> letGo)
        : QObject(parent), down(std::move(down)), up(std::move(up)), letGo(std::move(letGo))
    {
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A disabled button hears nothing: presses still reach this filter, but must not step. A release
        // still ends the hold, without a step: a button switched off only while it was let go (a move played
        // meanwhile, the computer's quick answer) and on again before its delay ran out would otherwise
        // repeat with nobody holding it.
        const auto *button = qobject_cast<QWidget *>(watched);
        if (button && !button->isEnabled()) {
            if (event->type() == QEvent::MouseButtonRelease) letGo();
            return QObject::eventFilter(watched, event);
        }
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            down();
        else if (event->type() == QEvent::MouseButtonRelease)
            up();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> down, up, letGo;
};

enum : int { RepeatNone = 0, RepeatUndo = 1, RepeatRedo = 2 };
} // namespace

void TReversiForm::ConnectHistoryControls()
{
    SpeedButtonUndo->installEventFilter(new TRepeatButtonWatcher(
        SpeedButtonUndo, [this] { SpeedButtonUndoMouseDown(); }, [this] { SpeedButtonUndoMouseUp(); },
        [this] { StopButtonRepeat(); }));
    SpeedButtonRedo->installEventFilter(new TRepeatButtonWatcher(
        SpeedButtonRedo, [this] { SpeedButtonRedoMouseDown(); }, [this] { SpeedButtonRedoMouseUp(); },
        [this] { StopButtonRepeat(); }));
    connect(SpeedButtonFromThis, &QToolButton::clicked, this, &TReversiForm::SpeedButtonFromThisClick);
    connect(SpeedButtonFromEnd, &QToolButton::clicked, this, &TReversiForm::SpeedButtonFromEndClick);
    connect(DelayTimer, &QTimer::timeout, this, &TReversiForm::DelayTimerTimer);
    connect(RepeatTimer, &QTimer::timeout, this, &TReversiForm::RepeatTimerTimer);
    MovesListBox->OnMouseDown = [this](Qt::MouseButton button, int x, int y) {
        MovesListBoxMouseDown(button, x, y);
    };
    MovesListBox->OnMouseMove = [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) {
        MovesListBoxMouseMove(buttons, shift, x, y);
    };
}

// --- Undo and redo ---

void TReversiForm::ShowBrowsedPosition()
{
    // The position changed without a move: there is no last move to show, and a computer move waiting
    // for a flip to end is dropped.
    HelpMoveNoMoves1st = true;
    SetWindowCursor(Qt::ArrowCursor);
    ShowMoveNumber();
    RefreshPositionStatus();
    DrawBoard();
    RepaintBoard();
}

void TReversiForm::LeaveBrowsing()
{
    UndoRedoF = false;
    SpeedButtonFromThis->setEnabled(false);
    SpeedButtonFromEnd->setEnabled(false);
}

void TReversiForm::ListMenuUndoMoveClick()
{
    // A turn under way (the computer's answer or a hint) works on the shown position: it stays until the end.
    if (!UndoAllowed()) return;
    if (History->Undo()) ShowBrowsedPosition();
}

void TReversiForm::ListMenuRedoMoveClick()
{
    if (!UndoAllowed()) return;
    if (!History->Redo(true)) return;
    ShowBrowsedPosition();
    // The last position is the live game again.
    if (History->Position >= History->Count) LeaveBrowsing();
}

void TReversiForm::SpeedButtonUndoMouseDown()
{
    DelayTimer->start();
    RepeatButtonType = RepeatUndo;
    RepeatButtonProcessed = false;
}

void TReversiForm::SpeedButtonRedoMouseDown()
{
    DelayTimer->start();
    RepeatButtonType = RepeatRedo;
    RepeatButtonProcessed = false;
}

void TReversiForm::SpeedButtonUndoMouseUp()
{
    StopButtonRepeat();
    if (!RepeatButtonProcessed) ListMenuUndoMoveClick();
}

void TReversiForm::SpeedButtonRedoMouseUp()
{
    StopButtonRepeat();
    if (!RepeatButtonProcessed) ListMenuRedoMoveClick();
}

void TReversiForm::StopButtonRepeat()
{
    DelayTimer->stop();
    RepeatTimer->stop();
    RepeatButtonType = RepeatNone;
}

void TReversiForm::DelayTimerTimer()
{
    DelayTimer->stop();
    RepeatTimer->start();
}

void TReversiForm::RepeatTimerTimer()
{
    // A held button that was switched off meanwhile (a new game, a computer move) hears no release: the
    // repeat ends with it.
    const QToolButton *held = RepeatButtonType == RepeatUndo   ? SpeedButtonUndo
                              : RepeatButtonType == RepeatRedo ? SpeedButtonRedo
                                                               : nullptr;
    if (held && !held->isEnabled()) {
        StopButtonRepeat();
        return;
    }
    RepeatButtonProcessed = true;
    if (RepeatButtonType == RepeatUndo) ListMenuUndoMoveClick();
    if (RepeatButtonType == RepeatRedo) ListMenuRedoMoveClick();
}

// --- Continuing ---

void TReversiForm::SpeedButtonFromThisClick()
{
    if (!ContinueAllowed()) return;
    if (VsComputer && !Practice) {
        const TGameMark asked = MarkGame();
        const bool yes =
            AskYesNo(this, QStringLiteral("Looks like you would like to Undo some moves.\n"
                                          "The game becomes practice (no statistics recording)!\n"
                                          "Do you really want Undo?"));
        // The answer was about the position shown when the question came up.
        if (!StillOn(asked) || !ContinueAllowed()) return;
        if (!yes) {
            ShowMessage(this, QStringLiteral("Ok. The game now continues from last position."));
            if (StillOn(asked)) SpeedButtonFromEndClick();
            return;
        }
        Practice = true;
    }
    LeaveBrowsing();
    History->CutAndRefresh();
    // The move number shows the shortened history at once, not only after the next move.
    ShowMoveNumber();
    // Undo and redo stay off while the computer answers from here, as after a move on the board.
    DisableUndoButtons();
    NextTurn(true);
    UpdateUndoButtons();
}

void TReversiForm::SpeedButtonFromEndClick()
{
    if (!ContinueAllowed()) return;
    while (History->Redo(false)) {
    }
    ShowMoveNumber();
    RefreshPositionStatus();
    DrawBoard();
    RepaintBoard();
    LeaveBrowsing();
}

void TReversiForm::ChooseHistoryBranch()
{
    const TGameMark clicked = MarkGame();
    TChoice dlg(this);
    const int result = dlg.exec();
    // The choice was made for the position shown when the board was clicked; whatever replaced it while the
    // box was open (a network game, a match, a step through the history) wins.
    if (!StillOn(clicked)) return;
    if (result == TChoice::FromLastPosition) SpeedButtonFromEndClick();
    if (result == TChoice::FromThisPosition) SpeedButtonFromThisClick();
}

bool TReversiForm::LetWaitingComputerMove()
{
    if (!VsComputer || SideToMove != PlayerSide) return false;
    DisableUndoButtons();
    NextTurn(true);
    UpdateUndoButtons();
    return true;
}

// --- The move list ---

void TReversiForm::MovesListBoxMouseDown(Qt::MouseButton Button, int, int Y)
{
    if (!SpeedButtonUndo->isEnabled() || !SpeedButtonRedo->isEnabled() || Button != Qt::LeftButton) return;
    if (!UndoAllowed()) return;
    // A drag above the list (the pointer held beyond its top) names no row.
    if (Y < 0) return;
    const int row = Y / TMovesListBox::RowHeight + MovesListBox->TopIndex();
    if (row >= History->Count + 1 || row == History->Position) return;
    if (!History->GoToMove(row)) {
        // The end row: back to the last position.
        SpeedButtonFromEndClick();
        return;
    }
    ShowBrowsedPosition();
    // Near the top and the bottom the list follows by a row.
    if (Y <= TMovesListBox::RowHeight) MovesListBox->ScrollOneRow(-1);
    if (Y >= MovesListBox->viewport()->height() - 2 * TMovesListBox::RowHeight) MovesListBox->ScrollOneRow(1);
}

void TReversiForm::MovesListBoxMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y)
{
    const int rows = History ? History->Count + 1 : 1;
    const int row = Y < 0 ? -1 : Y / TMovesListBox::RowHeight + MovesListBox->TopIndex();
    if (row < 0 || row >= rows) {
        MovesListBox->SetListCursor(Qt::ArrowCursor);
    } else if (SpeedButtonUndo->isEnabled() && SpeedButtonRedo->isEnabled()) {
        MovesListBox->SetListCursor(Qt::PointingHandCursor);
        // Dragging with the left button alone scrubs through the history.
        if (Buttons == Qt::LeftButton && Shift == Qt::NoModifier) MovesListBoxMouseDown(Qt::LeftButton, X, Y);
    } else {
        MovesListBox->SetListCursor(Qt::ForbiddenCursor);
    }
}

void TReversiForm::ShowMoves1Click()
{
    const QRect frame = frameGeometry();
    RememberGeometry(frame.top(), frame.left(), frame.width(), frame.height());
    MovesVisible = !MovesVisible;
    ShowMoves1->setChecked(MovesVisible);
    MovesListWidth = MovesVisible ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 172 : 0;
    // The client area, the panel and the status panels follow the new width.
    SizeClientArea();
    const QRect resized = frameGeometry();
    RecentreAfterResize(resized.width(), resized.height());
}
