// A new game, the hint that points the mouse pointer at the move the computer would play, whether the
// human has moved yet, and the right click that asks for the help marks.
#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "engine/new_game.h"
#include "presentation/board_view.h"
#include "presentation/skins.h"
#include "window/BoardArea.h"
#include "window/NetLink.h"
#include "window/ReversiForm.h"
#include "window/dialogs/message_boxes.h"

#include <QCursor>
#include <QToolButton>

void TReversiForm::NewGameItemClick()
{
    if (!NewGameAllowed()) return;
    if (NetGame) {
        // A network game restarts on both sides: the peer is told first.
        CarryOut(Net->Conversation.Restart());
        return;
    }
    StartLocalGame();
}

void TReversiForm::ClearForNewGame()
{
    EraseHelpMarks();
    ResetAnimFlags();
    NewGame();
    HelpMoveNoMoves1st = true;
    LeaveBrowsing();
}

void TReversiForm::StartLocalGame()
{
    ClearForNewGame();
    DisableUndoButtons();
    DrawBoard();
    RepaintBoard();
    // The start texts, then the first turn: a computer playing colour 2 moves at once.
    StartFirstTurn();
}

void TReversiForm::HintItemClick()
{
    if (!HintAllowed() || GameOver || MoveAnimationEnabled || UndoRedoF) return;
    const TGameMark asked = MarkGame();
    if (VsComputer && !Practice) {
        const bool yes =
            AskYesNo(this, QStringLiteral("Looks like you would like to use Hint.\n"
                                          "The game becomes practice (no statistics recording)!\n"
                                          "Do you really want Hint?"));
        // The question was about the game on the board when it came up.
        if (!yes || !StillOn(asked) || !HintAllowed()) return;
        Practice = true;
    }
    SetWindowCursor(Qt::WaitCursor);
    std::int32_t sq = NoMove;
    {
        // The hint is for the shown position: undo, redo and the move list wait for it.
        TTurnScope turn(*this);
        DisableUndoButtons();
        sq = ComputeComputerMove();
    }
    UpdateUndoButtons();
    if (JustStartedNetGame)
        JustStartedNetGame = false;
    else
        SetWindowCursor(Qt::ArrowCursor);
    // A hint found for a position that is gone points at nothing, nor does one for a window minimised or
    // hidden while it was searched: the pointer would jump to a board no longer on the screen.
    if (sq == NoMove || !StillOn(asked) || !OnScreen()) return;
    const QPoint centre(20 + ColumnOf(BoardSize, sq) * SqSize + SqHalf,
                        20 + RowOf(BoardSize, sq) * SqSize + SqHalf);
    QCursor::setPos(BoardArea->mapToGlobal(centre));
    // Where the window system reports no pointer move after placing the pointer, the board takes the
    // square directly, as it does for the keyboard.
    FormMouseMove(centre.x(), centre.y());
    PlaySound(SND_MOVEHINT);
}

bool TReversiForm::GameNotStarted() const
{
    const int count = History ? History->Count : 0;
    // PlayerSide is the computer's colour: colour 2 moves first.
    if (PlayerSide == Black) return count < 1;
    if (PlayerSide == White) return count < 2;
    return false;
}

void TReversiForm::FormMouseDown(Qt::MouseButton Button, int, int)
{
    if (Button != Qt::RightButton) return;
    View->StartHelpMarks();
}
