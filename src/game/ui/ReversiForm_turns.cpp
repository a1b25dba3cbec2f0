// The turn loop: the computer's moves, the count of discs, passes, the end of the game and the status
// bar, and the computer's move on the engine thread while the window keeps handling events.
#include "engine/engine_thread.h"
#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "game/statistics.h"
#include "game/ui/FinalForm.h"
#include "game/ui/ReversiForm.h"
#include "game/ui/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>

namespace
{
struct TDiscCount {
    int W = 0, B = 0;
    bool whiteBlocked = true, blackBlocked = true;
};

// Counts the discs of the shown position and finds whether each colour can move.
TDiscCount CountDiscs()
{
    TDiscCount c;
    const std::int32_t *order = SquareOrderOf(BoardSize);
    const int n = SquareCount(BoardSize == 8 ? 8 : 10);
    for (int i = 0; i < n; ++i) {
        const std::int32_t sq = order[i];
        if (c.whiteBlocked && IsLegalMove(Boards[0], sq, White, Black)) c.whiteBlocked = false;
        if (c.blackBlocked && IsLegalMove(Boards[0], sq, Black, White)) c.blackBlocked = false;
        if (Boards[0][sq] == Black) ++c.B;
        if (Boards[0][sq] == White) ++c.W;
    }
    return c;
}

QString ScoreText(const TDiscCount &c)
{
    return QString::fromStdString(GetWhiteName()) + QStringLiteral(" ") + QString::number(c.W) +
           QStringLiteral(" : ") + QString::fromStdString(GetBlackName()) + QStringLiteral(" ") +
           QString::number(c.B);
}

QString TurnText(std::int32_t side)
{
    const std::string &name = side == Black ? GetBlackName() : GetWhiteName();
    return QString::fromStdString(name) + QStringLiteral(" is moving");
}
} // namespace

void TReversiForm::ShowMoveNumber()
{
    const int position = History ? History->Position : 0;
    const int count = History ? History->Count : 0;
    ReversiStatusBar->SetPanelText(2, QStringLiteral("Move %1/%2").arg(position).arg(count));
}

void TReversiForm::ShowScoreAndTurn()
{
    const TDiscCount c = CountDiscs();
    ReversiStatusBar->SetPanelText(1, ScoreText(c));
    ReversiStatusBar->SetPanelText(0, c.whiteBlocked && c.blackBlocked ? QStringLiteral("Game over")
                                                                       : TurnText(SideToMove));
}

void TReversiForm::ShowResult(int kind, int a, int b)
{
    TFinalDlg dlg(this);
    dlg.SetOutMessage(kind, a, b);
    PlaySound(SND_ENDGAME);
    dlg.exec();
}

void TReversiForm::NextTurn(bool computerFirst)
{
    if (GameOver) return;
    bool countStep = !computerFirst;
    for (;;) {
        if (countStep) {
            // The count step.
            if (!AnimationOn) {
                DrawBoard();
                RepaintBoard();
            }
            const TDiscCount c = CountDiscs();
            ReversiStatusBar->SetPanelText(1, ScoreText(c));
            SideToMove = OpponentOfSideToMove(); // the side switches before any pass is considered
            if (c.whiteBlocked && c.blackBlocked) {
                ReversiStatusBar->SetPanelText(0, QStringLiteral("Game over"));
                if (c.W == c.B)
                    ShowResult(TFinalDlg::TieUp, 0, 0);
                else if (c.W > c.B)
                    ShowResult(TFinalDlg::WhiteWon, c.W, c.B);
                else
                    ShowResult(TFinalDlg::BlackWon, c.B, c.W);
                GameOver = true;
                if (VsComputer && !Practice) {
                    // From the human's side: PlayerSide is the computer's colour.
                    const int computer = PlayerSide == White ? c.W : c.B;
                    const int human = PlayerSide == White ? c.B : c.W;
                    RecordGameResult(computer == human  ? ResultTie
                                     : computer > human ? ResultLoss
                                                        : ResultWin);
                    Statistics1Click();
                }
                return;
            }
            if (c.whiteBlocked && SideToMove == White) {
                SideToMove = Black;
                ShowResult(TFinalDlg::WhitePass, 0, 0);
            } else if (c.blackBlocked && SideToMove == Black) {
                SideToMove = White;
                ShowResult(TFinalDlg::BlackPass, 0, 0);
            }
            ReversiStatusBar->SetPanelText(0, TurnText(SideToMove));
            ReversiStatusBar->repaint();
        }
        countStep = true;

        // The computer step.
        if (!VsComputer || SideToMove != PlayerSide) {
            if (NetGame) SetWindowCursor(IsHumanTurn() ? Qt::ArrowCursor : Qt::WaitCursor);
            return;
        }
        SetWindowCursor(Qt::WaitCursor);
        const std::int32_t sq = ComputeComputerMove();
        if (JustStartedNetGame)
            JustStartedNetGame = false;
        else
            SetWindowCursor(Qt::ArrowCursor);
        // The window closed, or a command replaced the position while the computer thought: the answer
        // belongs to a position that is gone.
        if (GameOver || PositionReplaced()) return;
        if (sq != NoMove) {
            if (AnimationOn) {
                // The human's flip finishes before the computer's move is shown.
                while (MoveAnimationEnabled) {
                    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
                    if (GameOver || HelpMoveNoMoves1st) return;
                }
            }
            if (PositionReplaced() || !IsLegalMove(Boards[0], sq, static_cast<std::uint8_t>(SideToMove),
                                                   static_cast<std::uint8_t>(OpponentOfSideToMove())))
                return;
            PlaceDisc(sq);
        }
        if (NetGame) return;
    }
}

bool TReversiForm::PositionReplaced() const
{
    return !searched || searched->board != Boards[0] || searched->side != SideToMove ||
           searched->size != BoardSize;
}

std::int32_t TReversiForm::ComputeComputerMove()
{
    NewGameItem->setEnabled(false);
    HintItem->setEnabled(false);
    OptionsItem->setEnabled(false);
    // No match is opened over a running search.
    const bool loadWasOn = ListMenuLoad->isEnabled();
    ListMenuLoad->setEnabled(false);
    searched = std::make_unique<TSearchedPosition>(TSearchedPosition{Boards[0], SideToMove, BoardSize});
    if (FirstMove) {
        // The fixed first move needs no search.
        SpeedButtonUndo->setEnabled(true);
        SpeedButtonRedo->setEnabled(true);
    }
    // While the engine thinks the window keeps handling its events: paints, animation ticks, input (which
    // the board refuses while EngineRunning is set) and the close.
    const std::int32_t answer =
        ::ComputeComputerMove([] { QApplication::processEvents(QEventLoop::AllEvents); });
    NewGameItem->setEnabled(true);
    HintItem->setEnabled(true);
    OptionsItem->setEnabled(true);
    ListMenuLoad->setEnabled(loadWasOn);
    return answer;
}

void TReversiForm::StopSearch()
{
    if (EngineRunning && EngineThread) EngineThread->Terminate();
}

void TReversiForm::DisableUndoButtons()
{
    ListMenuUndoMove->setEnabled(false);
    ListMenuRedoMove->setEnabled(false);
    SpeedButtonUndo->setEnabled(false);
    SpeedButtonRedo->setEnabled(false);
}

void TReversiForm::UpdateUndoButtons()
{
    if (NetGame) {
        DisableUndoButtons();
        return;
    }
    if (History && History->Count > 0) {
        ListMenuUndoMove->setEnabled(true);
        ListMenuRedoMove->setEnabled(true);
        SpeedButtonUndo->setEnabled(true);
        SpeedButtonRedo->setEnabled(true);
    }
}

void TReversiForm::RefreshPositionStatus()
{
    // The shown position's score, end and turn; no dialog, sound or statistics come from here.
    const TDiscCount c = CountDiscs();
    ReversiStatusBar->SetPanelText(1, ScoreText(c));
    GameOver = c.whiteBlocked && c.blackBlocked;
    if (GameOver) {
        ReversiStatusBar->SetPanelText(0, QStringLiteral("Game over"));
    } else {
        // A pass in the shown position is taken into account.
        if (c.whiteBlocked && SideToMove == White) SideToMove = Black;
        if (c.blackBlocked && SideToMove == Black) SideToMove = White;
        ReversiStatusBar->SetPanelText(0, TurnText(SideToMove));
    }
    // An ended game is not browsed: it waits at its end.
    UndoRedoF = !GameOver;
    SpeedButtonFromThis->setEnabled(UndoRedoF);
    SpeedButtonFromEnd->setEnabled(UndoRedoF);
}
