// The turn loop: the computer's moves, the count of discs, passes, the end of the game and the status
// bar, and the computer's move on the engine thread while the window keeps handling events.
#include "engine/engine_thread.h"
#include "engine/engine_unit.h"
#include "engine/game_mark.h"
#include "engine/move_history.h"
#include "game/statistics.h"
#include "window/ReversiForm.h"
#include "window/StatusBar.h"
#include "window/dialogs/FinalForm.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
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

bool TReversiForm::TurnInProgress() const
{
    return turnDepth > 0 || EngineRunning || reloading;
}

void TReversiForm::BeginTurn()
{
    // No match is opened over a turn: its answer would land on the opened match.
    if (turnDepth++ == 0) ListMenuLoad->setEnabled(false);
}

void TReversiForm::EndTurn()
{
    if (--turnDepth == 0) ListMenuLoad->setEnabled(!NetGame);
}

void TReversiForm::NextTurn(bool computerFirst)
{
    if (GameOver) return;
    // Until this returns, the board takes no move and undo, redo, the move list and the match commands wait.
    TTurnScope turn(*this);
    bool countStep = !computerFirst;
    for (;;) {
        if (countStep && !CountStep()) return;
        countStep = true;
        if (!VsComputer || SideToMove != PlayerSide) {
            if (NetGame) SetWindowCursor(IsHumanTurn() ? Qt::ArrowCursor : Qt::WaitCursor);
            return;
        }
        if (!PlayComputerMove()) return;
        if (NetGame) return;
    }
}

bool TReversiForm::CountStep()
{
    if (!AnimationOn) {
        DrawBoard();
        RepaintBoard();
    }
    const TDiscCount c = CountDiscs();
    ReversiStatusBar->SetPanelText(1, ScoreText(c));
    SideToMove = OpponentOfSideToMove(); // the side switches before any pass is considered
    if (c.whiteBlocked && c.blackBlocked) {
        ReversiStatusBar->SetPanelText(0, QStringLiteral("Game over"));
        // The game is over before its result shows, and whether it counts is decided by the game that
        // ended: a restart or a hang-up handled while the box is open then leaves the next game playable
        // and uncounted. A network game never counts.
        GameOver = true;
        const bool counted = VsComputer && !Practice && !NetGame;
        if (counted) {
            // From the human's side: PlayerSide is the computer's colour.
            const int computer = PlayerSide == White ? c.W : c.B;
            const int human = PlayerSide == White ? c.B : c.W;
            RecordGameResult(computer == human ? ResultTie : computer > human ? ResultLoss : ResultWin);
        }
        const TGameMark ended = MarkGame();
        if (c.W == c.B)
            ShowResult(TFinalDlg::TieUp, 0, 0);
        else if (c.W > c.B)
            ShowResult(TFinalDlg::WhiteWon, c.W, c.B);
        else
            ShowResult(TFinalDlg::BlackWon, c.B, c.W);
        // Nor does the statistics window come up for a window closed while the result showed.
        if (counted && StillOn(ended) && !closing) Statistics1Click();
        return false;
    }
    const bool whitePasses = c.whiteBlocked && SideToMove == White;
    const bool blackPasses = !whitePasses && c.blackBlocked && SideToMove == Black;
    if (whitePasses || blackPasses) {
        SideToMove = whitePasses ? Black : White;
        const TGameMark passed = MarkGame();
        ShowResult(whitePasses ? TFinalDlg::WhitePass : TFinalDlg::BlackPass, 0, 0);
        // While the box was open a peer's restart or hang-up, or a call taken, may have replaced the game.
        if (!StillOn(passed)) return false;
    }
    ReversiStatusBar->SetPanelText(0, TurnText(SideToMove));
    ReversiStatusBar->repaint();
    return true;
}

bool TReversiForm::PlayComputerMove()
{
    SetWindowCursor(Qt::WaitCursor);
    const TGameMark searched = MarkGame();
    const std::int32_t sq = ComputeComputerMove();
    if (JustStartedNetGame)
        JustStartedNetGame = false;
    else
        SetWindowCursor(Qt::ArrowCursor);
    // The window closed, or something handled while the computer thought replaced the game, the position
    // or the turn (a network game started, a match was opened): the answer belongs to a position that is
    // gone.
    if (!StillOn(searched)) return false;
    if (sq == NoMove) return true; // a stopped search plays nothing; the count step runs again
    // The human's flip finishes before the computer's move is shown; whatever it let happen meanwhile (a new
    // game, a match opened, the settings) drops the answer.
    if (!WaitForFlip(searched)) return false;
    if (!IsLegalMove(Boards[0], sq, static_cast<std::uint8_t>(SideToMove),
                     static_cast<std::uint8_t>(OpponentOfSideToMove())))
        return false;
    PlaceDisc(sq);
    return true;
}

bool TReversiForm::WaitForFlip(const TGameMark &mark)
{
    // A flip that runs is waited for even when the animation was switched off during it, so that its last
    // frames never draw over the next move. The wait sleeps until an event comes (the animation ticks end
    // the flip); this timer wakes it at least every 50 ms.
    QTimer wake;
    wake.start(50);
    while (MoveAnimationEnabled) {
        if (OnWaitPass) OnWaitPass(TWaitKind::Flip);
        if (!MoveAnimationEnabled) break;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!StillOn(mark)) return false;
    }
    return StillOn(mark);
}

std::int32_t TReversiForm::ComputeComputerMove()
{
    // Set when a network game begins during this search: its caller then leaves the pointer to that game. A
    // network game that began earlier, with no search under way, has no say over this search's pointer.
    JustStartedNetGame = false;
    NewGameItem->setEnabled(false);
    HintItem->setEnabled(false);
    OptionsItem->setEnabled(false);
    if (FirstMove) {
        // The fixed first move needs no search.
        SpeedButtonUndo->setEnabled(true);
        SpeedButtonRedo->setEnabled(true);
    }
    // While the engine thinks the window keeps handling its events: paints, animation ticks, socket
    // events, input (which the board refuses while EngineRunning is set) and the close. The callers check
    // afterwards whether the answer still belongs to the game on the board.
    const std::int32_t answer = ::ComputeComputerMove([this] {
        if (OnWaitPass) OnWaitPass(TWaitKind::Engine);
        QApplication::processEvents(QEventLoop::AllEvents);
    });
    NewGameItem->setEnabled(true);
    HintItem->setEnabled(!NetGame); // a network game started meanwhile keeps it off
    OptionsItem->setEnabled(true);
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
