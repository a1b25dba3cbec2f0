// The settings dialog's commands and the View menu: applying the dialog (the practice question, the
// restart, the board size), the picture style switches with the reload of the skins behind the "Loading..."
// animation, and the animation, sound and music switches.
#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "engine/new_game.h"
#include "presentation/board_view.h"
#include "presentation/cursor_effects.h"
#include "presentation/skins.h"
#include "window/ReversiForm.h"
#include "window/StatusBar.h"
#include "window/busy_animation.h"
#include "window/dialogs/SideDlg.h"
#include "window/dialogs/message_boxes.h"

#include <QAction>
#include <QMessageBox>
#include <QToolButton>
#include <QWindow>

namespace
{
// A level or engine change in a counted game against the computer after the human's first move makes it a
// practice game, once the player agrees. True when the change may go ahead.
bool AgreeToPractice(TReversiForm &form)
{
    for (;;) {
        if (GameOver || NetGame || !VsComputer || form.GameNotStarted() || Practice) return true;
        const TGameMark asked = MarkGame();
        const bool yes =
            AskYesNo(&form, QStringLiteral("Looks like you would like to change Computer`s Level.\n"
                                           "The game becomes practice (no statistics recording)!\n"
                                           "Do you really want do this?"));
        // Another game came while the question was open (a peer's call, a hang-up): the answer was not
        // about it, so it is looked at, and asked about if need be, anew.
        if (!StillOn(asked)) continue;
        if (!yes) return false;
        Practice = true;
        return true;
    }
}

// The chosen item of a style list; a list without a chosen item keeps the style.
std::int32_t ChosenStyle(int item, std::int32_t current)
{
    return item == 0 || item == 1 ? item : current;
}

// Loads one kind of picture in the chosen style; when that fails, the old style comes back (and is loaded
// again, as the board size may have changed) and the reasons are added to failures. Runs on the loading
// thread: style and failures are the thread's own, which the window takes over afterwards.
template <class Load>
void LoadStyle(Load load, std::int32_t &style, std::int32_t old, std::vector<std::string> &failures)
{
    try {
        load(style);
        return;
    } catch (const EPictureError &e) {
        failures.push_back(e.what());
    }
    if (style == old) return; // nothing to go back to: the board shows without this picture
    style = old;
    try {
        load(old);
    } catch (const EPictureError &e) {
        failures.push_back(e.what());
    }
}

// A View menu style command: the game's settings with the one style chosen, taken over at once.
void SelectStyle(TReversiForm &form, int DialogSettings::*style, int item)
{
    if (!form.StyleAllowed()) return;
    DialogSettings chosen = DialogSettingsFromGameState();
    chosen.*style = item;
    form.ApplyViewStyle(chosen);
}
} // namespace

void TReversiForm::OptionsItemClick()
{
    if (!OptionsAllowed()) return;
    CreateSideDlg();
    // Centred over the main window, each half rounded toward zero.
    const QRect main = frameGeometry();
    SideDlg->move(main.left() + (main.width() - SideDlg->width()) / 2,
                  main.top() + (main.height() - SideDlg->height()) / 2);
    SideDlg->winId();
    if (QWindow *w = SideDlg->windowHandle()) w->setTransientParent(windowHandle());
    // The settings apply to the game on the board when the dialog closes; what a network game started
    // meanwhile decides stays as it is (ApplySettings).
    const std::optional<DialogSettings> chosen = SideDlg->Edit(DialogSettingsFromGameState());
    if (chosen && OptionsAllowed()) ApplySettings(*chosen);
    // The dialog shows the game's settings again: those it applied, with a refused level or engine as they
    // were, or, after Esc or Cancel, the unchanged ones.
    if (SideDlg) SideDlg->AssingItems(DialogSettingsFromGameState());
}

void TReversiForm::ApplySettings(const DialogSettings &chosen)
{
    update();

    // The level, with the practice question; not in a network game, which locks it.
    const std::int32_t oldLevel = BabyLevel ? 0 : Level;
    Level = std::max(chosen.levelItem, 0);
    if (Level != oldLevel && (NetGame || !AgreeToPractice(*this))) Level = oldLevel;
    BabyLevel = false;
    if (Level < 1) {
        Level = 1;
        BabyLevel = true;
    }

    // The engine, with the same question (not asked again once the game is practice).
    const bool oldEngine = AdvancedEngine;
    AdvancedEngine = chosen.advancedEngine;
    if (AdvancedEngine != oldEngine && (NetGame || !AgreeToPractice(*this))) AdvancedEngine = oldEngine;
    // The window closed while a question was open: the program is ending, and a restart now would bring
    // back a game (and the computer's move) that no one sees.
    if (closing) return;

    MusicOn = chosen.music;
    Music1->setChecked(MusicOn);
    if (MusicOn)
        MusicPlay();
    else
        MusicStop();
    SoundOn = chosen.sound;
    AnimationOn = chosen.animation;
    Animation1->setChecked(AnimationOn);
    Sound1->setChecked(SoundOn);
    UseTray = chosen.useTray;
    ShowPrevMove = chosen.showPrevMove;
    ShowAvailMoves = chosen.showAvailMoves;

    // Opponent and colour: a change restarts the game (not in a network game, which agreed on them).
    bool restart = false;
    if (!NetGame) {
        const std::int32_t oldSide = PlayerSide;
        const bool oldVsComputer = VsComputer;
        PlayerSide = chosen.humanPlaysWhite ? Black : White;
        VsComputer = chosen.computerOpponent;
        restart = PlayerSide != oldSide || VsComputer != oldVsComputer;
    }

    const std::int32_t oldBorder = BorderSet, oldFigures = FigureSet, oldHelp = HelpSet;
    BorderSet = ChosenStyle(chosen.borderItem, BorderSet);
    FigureSet = ChosenStyle(chosen.figureItem, FigureSet);
    CursorSet = ChosenStyle(chosen.cursorItem, CursorSet);
    SetCursorStyle(CursorSet);
    HelpSet = ChosenStyle(chosen.helpItem, HelpSet);

    // The board size: a change restarts the game on the new squares.
    bool sizeChanged = false;
    const std::int32_t oldSize = BoardSize;
    if (!NetGame) BoardSize = chosen.board8x8 ? 8 : 10; // a network game agreed on it
    if (BoardSize != oldSize) {
        SqSize = SquareSizeFor(BoardSize);
        SqHalf = BoardSize == 8 ? 30 : 25;
        sizeChanged = true;
        restart = true;
    }

    if (restart) {
        ClearForNewGame();
        DisableUndoButtons();
        ShowStartTexts();
        NewPosX = 0;
        NewPosY = 0;
    }

    View->SetStyleFrames(FigureSet, HelpSet);
    if (FigureSet != oldFigures || HelpSet != oldHelp || BorderSet != oldBorder || sizeChanged) {
        RelayoutSkins(oldFigures, oldHelp, oldBorder, sizeChanged);
        if (closing) return;
    }

    DrawBoard();
    RepaintBoard();
    if (!UndoRedoF) NextTurn(true);
    ShowScoreAndTurn();
}

void TReversiForm::RelayoutSkins(std::int32_t oldFigures, std::int32_t oldHelp, std::int32_t oldBorder,
                                 bool sizeChanged)
{
    const bool figures = FigureSet != oldFigures || sizeChanged;
    const bool help = HelpSet != oldHelp || sizeChanged;
    const bool border = BorderSet != oldBorder;
    SqSize = SquareSizeFor(BoardSize);
    SqHalf = BoardSize == 8 ? 30 : 25;
    const std::filesystem::path data = DataFolder().toStdString();
    const bool small = BoardSize == 10;
    // The loading thread builds a set of pictures of its own from copies of what it needs (the folder, the
    // size, the styles, the test's hook), and the window swaps the set in once the thread has ended: the
    // thread reads nothing the window's events may change meanwhile. While it loads, the view stands still,
    // the board and the commands that would change the game or the pictures refuse, and the peer's
    // messages wait.
    std::int32_t borderStyle = BorderSet, figureStyle = FigureSet, helpStyle = HelpSet;
    std::vector<std::string> failures;
    TSkinSet loaded;
    {
        TReloadScope reload(*this);
        RunBehindBusyAnimation<TUnPackThread>(
            centralWidget(), BusyPanelOrigin(ClientWidth(), ClientHeight(), TStatusBar::BarHeight),
            // Values in; the styles it may take back, the failures and the pictures out, read after it.
            [data, small, border, figures, help, oldBorder, oldFigures, oldHelp, beforeLoading = OnSkinReload,
             &borderStyle, &figureStyle, &helpStyle, &failures, &loaded] {
                if (beforeLoading) beforeLoading();
                if (border)
                    LoadStyle([&](std::int32_t style) { LoadLineImages(loaded, data, style); }, borderStyle,
                              oldBorder, failures);
                if (figures)
                    LoadStyle([&](std::int32_t style) { LoadFigureSheet(loaded, data, style, small); },
                              figureStyle, oldFigures, failures);
                if (help)
                    LoadStyle([&](std::int32_t style) { LoadHelpImage(loaded, data, style, small); },
                              helpStyle, oldHelp, failures);
            },
            [this] {
                if (OnWaitPass) OnWaitPass(TWaitKind::Skins);
            });
        SwapInSkins(loaded);
        // A style the loading thread took back is the game's again.
        BorderSet = borderStyle;
        FigureSet = figureStyle;
        HelpSet = helpStyle;
        if (figures) {
            const std::string white = GetWhiteName(), black = GetBlackName();
            SetFigureColourNames(FigureSet);
            // The move list names the players as the figures do, also in the moves played before.
            if (History && (GetWhiteName() != white || GetBlackName() != black)) History->RefreshList();
        }
        // The window as the wait leaves it: the move list may have been shown or hidden meanwhile, and
        // re-centred the window itself.
        const QRect before = frameGeometry();
        RememberGeometry(before.top(), before.left(), before.width(), before.height());
        SizeClientArea();
        CreateBackBuffer(BoardSize * SqSize + 40, BoardSize * SqSize + 40);
    }
    View->SetStyleFrames(FigureSet, HelpSet);
    const QRect after = frameGeometry();
    RecentreAfterResize(after.width(), after.height());
    if (!failures.empty()) {
        QStringList reasons;
        for (const std::string &f : failures)
            reasons << QString::fromLocal8Bit(f.c_str());
        QMessageBox::critical(this, QString::fromStdString(GameTitle),
                              QStringLiteral("ERROR: The board pictures could not be loaded.\n") +
                                  reasons.join(QLatin1Char('\n')));
    }
}

void TReversiForm::ApplyViewStyle(const DialogSettings &chosen)
{
    update();
    const std::int32_t oldFigures = FigureSet, oldHelp = HelpSet, oldBorder = BorderSet;
    FigureSet = ChosenStyle(chosen.figureItem, FigureSet);
    CursorSet = ChosenStyle(chosen.cursorItem, CursorSet);
    HelpSet = ChosenStyle(chosen.helpItem, HelpSet);
    BorderSet = ChosenStyle(chosen.borderItem, BorderSet);
    SetCursorStyle(CursorSet);
    View->SetStyleFrames(FigureSet, HelpSet);
    if (FigureSet != oldFigures || HelpSet != oldHelp || BorderSet != oldBorder)
        RelayoutSkins(oldFigures, oldHelp, oldBorder, false);
    DrawBoard();
    RepaintBoard();
    ShowScoreAndTurn();
}

void TReversiForm::SelFig1Click()
{
    SelectStyle(*this, &DialogSettings::figureItem, 0);
}
void TReversiForm::SelFig2Click()
{
    SelectStyle(*this, &DialogSettings::figureItem, 1);
}
void TReversiForm::SelCur1Click()
{
    SelectStyle(*this, &DialogSettings::cursorItem, 0);
}
void TReversiForm::SelCur2Click()
{
    SelectStyle(*this, &DialogSettings::cursorItem, 1);
}
void TReversiForm::SelHlp1Click()
{
    SelectStyle(*this, &DialogSettings::helpItem, 0);
}
void TReversiForm::SelHlp2Click()
{
    SelectStyle(*this, &DialogSettings::helpItem, 1);
}
void TReversiForm::SelBrdr1Click()
{
    SelectStyle(*this, &DialogSettings::borderItem, 0);
}
void TReversiForm::SelBrdr2Click()
{
    SelectStyle(*this, &DialogSettings::borderItem, 1);
}

void TReversiForm::Animation1Click()
{
    AnimationOn = !AnimationOn;
    Animation1->setChecked(AnimationOn);
}

void TReversiForm::Sound1Click()
{
    SoundOn = !SoundOn;
    Sound1->setChecked(SoundOn);
}

void TReversiForm::Music1Click()
{
    MusicOn = !MusicOn;
    Music1->setChecked(MusicOn);
    if (MusicOn)
        MusicPlay();
    else
        MusicStop();
}
