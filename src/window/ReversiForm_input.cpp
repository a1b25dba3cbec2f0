// Moves by mouse and keyboard, and the peer's move: each turns a square into a move and hands over to
// the turn loop.
#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "presentation/skins.h"
#include "window/BoardArea.h"
#include "window/NetLink.h"
#include "window/ReversiForm.h"

#include <QApplication>
#include <QCursor>

namespace
{
bool IsLegalForSideToMove(std::int32_t sq)
{
    return IsLegalMove(Boards[0], sq, static_cast<std::uint8_t>(SideToMove),
                       static_cast<std::uint8_t>(OpponentOfSideToMove()));
}
} // namespace

void TReversiForm::SetWindowCursor(Qt::CursorShape shape)
{
    if (cursor().shape() != shape) setCursor(shape);
}

void TReversiForm::FormMouseMove(int X, int Y)
{
    const int oldX = NewPosX, oldY = NewPosY;
    // Integer division truncates toward zero: the 20-pixel margin left of and above the board gives
    // column or row 0.
    int x = (X - 20) / SqSize;
    int y = (Y - 20) / SqSize;
    // Right of or below the board the last square stays.
    if (x < 0 || x > BoardSize - 1) x = oldX;
    if (y < 0 || y > BoardSize - 1) y = oldY;
    NewPosX = x;
    NewPosY = y;
    const bool moved = x != oldX || y != oldY;
    const std::int32_t sq = CellOf(BoardSize, x, y);
    if (UndoRedoF || EngineRunning) return;
    if (NetGame && !IsHumanTurn()) return;
    // On the computer's turn (its answer waiting for the flip, or waiting for a click to move) the squares
    // where it may play are not the player's to enter.
    const bool computersTurn = VsComputer && SideToMove == PlayerSide;
    if (!computersTurn && IsLegalForSideToMove(sq)) {
        SetWindowCursor(Qt::PointingHandCursor);
        if (moved) PlaySound(SND_CORRECT); // the pointer has just entered a legal square
    } else {
        SetWindowCursor(Qt::ArrowCursor);
    }
}

void TReversiForm::PlaceDisc(std::int32_t sq)
{
    // Snapshot, history record with the board before the move, the disc, the flips, the move number.
    SaveBoardSnapshot();
    const std::int32_t side = SideToMove;
    const std::int32_t opp = OpponentOfSideToMove();
    History->AddMove(sq, side, opp);
    Boards[0][sq] = static_cast<std::uint8_t>(side);
    MakeMove(Boards[0], sq, static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(opp));
    ShowMoveNumber();
    // The sound, then the flip animation.
    if (AnimationOn) {
        if (FigureSet == 0) PlaySound(SND_MOVE);
        if (FigureSet == 1) PlaySound(SND_MOVE2);
    }
    PrepareFlipAnimation();
    if (!AnimationOn) PlaySound(SND_STMOVE);
}

void TReversiForm::FormClick()
{
    // A turn under way (the computer's answer waiting for the flip, a box of the turn loop) takes no move.
    if (GameOver || TurnInProgress()) return;
    if (NetGame && !IsHumanTurn()) return;
    if (UndoRedoF) {
        ChooseHistoryBranch();
        return;
    }
    // Nor while the last move still flips, also when the animation was switched off during it: its last
    // frames would draw the discs it turns over this move's.
    if (MoveAnimationEnabled) return;
    if (LetWaitingComputerMove()) return;
    const std::int32_t sq = CellOf(BoardSize, NewPosX, NewPosY);
    if (!IsLegalForSideToMove(sq)) return;

    if (VsComputer) DisableUndoButtons(); // off while the computer answers
    PlaceDisc(sq);
    if (NetGame) SendMoveToPeer(NewPosX, NewPosY);
    NextTurn(false);
    UpdateUndoButtons();
}

void TReversiForm::ApplyRemoteMove(bool RemoteMovePending, std::int32_t RemoteX, std::int32_t RemoteY)
{
    if (!RemoteMovePending) return;
    const std::int32_t sq = CellOf(BoardSize, RemoteX, RemoteY);
    // An illegal or out-of-turn move from the peer is dropped without a message.
    if (sq < 0 || sq >= static_cast<std::int32_t>(Boards[0].size()) || !IsLegalForSideToMove(sq)) return;
    const TGameMark received = MarkGame();
    TTurnScope turn(*this);
    {
        // The local move's flip ends first. The peer's next messages wait meanwhile, so that each of its
        // moves meets the position the one before left; a restart, a hang-up or a new game handled during
        // the wait drops this move, and it is tested again on the position it is played on.
        THeldPeerMessages held(*Net);
        if (!WaitForFlip(received) || !IsLegalForSideToMove(sq)) return;
    }
    PlaceDisc(sq);
    NextTurn(false);
}

void TReversiForm::FormKeyDown(int Key)
{
    int x = NewPosX, y = NewPosY;
    switch (Key) {
    case 13:
    case 32: {
        // The move may wait for the computer's answer or the history choice, handling events. Whatever moved
        // the pointer meanwhile (the mouse, the arrows) or took the window away keeps it where it was left:
        // the pointer goes back to the key's square only when nothing has touched it.
        const QPoint pointer = QCursor::pos();
        FormClick();
        if (closing || !OnScreen() || QCursor::pos() != pointer || NewPosX != x || NewPosY != y) return;
        break;
    }
    case 27:
        // The pointer stays where it is: the board it would be put on has just left the screen.
        showMinimized();
        return;
    case 37:
        if (x > 0) --x;
        break;
    case 38:
        if (y > 0) --y;
        break;
    case 39:
        if (x < BoardSize - 1) ++x;
        break;
    case 40:
        if (y < BoardSize - 1) ++y;
        break;
    default:
        return;
    }
    // The pointer goes to the centre of the square; the mouse-move handling takes the square from there.
    const QPoint centre(SqSize * x + 20 + SqSize / 2, SqSize * y + 20 + SqSize / 2);
    QCursor::setPos(BoardArea->mapToGlobal(centre));
    // Where the window system reports no pointer move after placing the pointer (offscreen, Wayland), the
    // board gets the square directly; where it does, that later report finds the square unchanged.
    FormMouseMove(centre.x(), centre.y());
}
