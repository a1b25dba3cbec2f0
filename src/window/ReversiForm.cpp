// The main window's start-up and shutdown: creation, activation, close and destroy, the minimise and
// restore hooks, the tray icon, the hint display, the command line, Exit and Help.
#include "window/ReversiForm.h"

#include "engine/engine_thread.h"
#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "engine/new_game.h"
#include "game/statistics.h"
#include "platform/async_timer.h"
#include "presentation/board_view.h"
#include "presentation/cursor_effects.h"
#include "presentation/skins.h"
#include "window/BoardArea.h"
#include "window/MovesListBox.h"
#include "window/NetLink.h"
#include "window/StatusBar.h"
#include "window/dialogs/DayTipForm.h"
#include "window/dialogs/SideDlg.h"
#include "window/dialogs/StatForm.h"
#include "window/dialogs/message_boxes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QMessageBox>
#include <QScreen>
#include <QStatusTipEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <chrono>

TReversiForm *ReversiForm = nullptr;

TCommandLine ReadCommandLine(const QStringList &arguments)
{
    TCommandLine cl;
    if (arguments.size() == 2) {
        if (arguments[0].toLower() == QLatin1String("-connect")) {
            cl.ForceConnect = true;
            cl.ForceConnectStr = arguments[1];
        }
    } else if (arguments.size() == 1) {
        if (arguments[0].toLower() == QLatin1String("-listen")) {
            cl.Listen = true;
        } else if (const QFileInfo named(arguments[0]); named.exists() && !named.isDir()) {
            // Symbolic links followed; anything but a folder is the match loader's to take or refuse.
            cl.ForceLoadGame = true;
            cl.ForceLoadGameStr = arguments[0];
        }
    }
    return cl;
}

TReversiForm::TReversiForm(const TOptions &options, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      View(std::make_unique<TBoardView>()), MoveAnimationEnabled(View->MoveAnimationEnabled),
      CursorAnimationEnabled(View->CursorAnimationEnabled), HelpAnimationEnabled(View->HelpAnimationEnabled),
      UndoRedoF(View->UndoRedoF), HelpMoveNoMoves1st(View->HelpMoveNoMoves1st), NewPosX(View->NewPosX),
      NewPosY(View->NewPosY), OldPosX(View->OldPosX), OldPosY(View->OldPosY),
      CurrentAnimFrame(View->CurrentAnimFrame), HelpMoveAnimFrame(View->HelpMoveAnimFrame), options(options)
{
    ReversiForm = this;
    programFolder =
        options.ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : options.ProgramFolder;
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    createActions();
    createMenus();
    createComponents();
    FormCreate();
}

TReversiForm::~TReversiForm()
{
    FormDestroy();
    if (ReversiForm == this) ReversiForm = nullptr;
}

int TReversiForm::ScreenLines() const
{
    if (options.ScreenLines > 0) return options.ScreenLines;
    const QScreen *s = screen();
    return s ? s->geometry().height() : 0;
}

void TReversiForm::FormCreate()
{
    // The animations start off; the cursor's starts at the end.
    MoveAnimationEnabled = false;
    CursorAnimationEnabled = false;
    HelpAnimationEnabled = false;
    ToolTipWasShown = false;
    SetCaptions();
    // The flames' random generator.
    SetFireSeed(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    setWindowTitle(QString::fromStdString(GameTitle));
    // Too small a screen: say so and end, writing nothing. Only the height counts.
    if (ScreenLines() < 600) {
        LowResExit = true;
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(GameTitle),
                        QStringLiteral("ERROR: You have less then 800 x 600 resolution!\n"
                                       "Change You display resolution and try againg."),
                        QMessageBox::Ok);
        box.exec();
        terminateRequested = true;
        return;
    }
    // The board view keeps the window surface that the board is copied to: there is no drawing handle to
    // open. Sound starts before the settings are read, whatever they say.
    InitSound();
    FindFirstOk = false;
    ForceConnect = false;
    ForceLoadGame = false;
    JustStartedNetGame = false;
    HelpMoveAnimFrame = 0;
    CurrentAnimFrame = 0;
    HelpMoveNoMoves1st = true;
    // Settings, then statistics.
    {
        const Registry reg;
        ReadGameSettings(reg, Settings);
        LoadStatistics(reg);
    }
    ShutDownServerListing = Settings.ShutDownServerListing;
    Animation1->setChecked(AnimationOn);
    Sound1->setChecked(SoundOn);
    Music1->setChecked(MusicOn);
    UndoRedoF = false;
    // The move list, unless the settings hide it.
    MovesListWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 172;
    MovesVisible = true;
    if (!MoveListOn) {
        MovesListWidth = 0;
        MovesVisible = false;
        ShowMoves1->setChecked(false);
    }
    MoveListView = MovesListBox;
    StartNetwork(); // the sockets take NETPort and NETService
    TrayIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
    TrayIcon->setToolTip(QString::fromStdString(GameTitle));
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            TrayIconDblClick();
        else if (reason == QSystemTrayIcon::Trigger)
            TrayIconClick();
    });
    // Minimise and restore arrive as window state changes, hints as status tips (see event()).
    NewPosX = OldPosX = NewPosY = OldPosY = 0;
    NewGame();
    const TCommandLine cl = ReadCommandLine(options.Arguments);
    ForceConnect = cl.ForceConnect;
    ForceConnectStr = cl.ForceConnectStr;
    if (cl.Listen) ShutDownServerListing = false;
    if (cl.ForceLoadGame) {
        ForceLoadGame = true;
        ForceLoadGameStr = cl.ForceLoadGameStr;
        UndoRedoF = true;
    }
    SqSize = SquareSizeFor(BoardSize);
    SqHalf = BoardSize == 10 ? 25 : 30;
    // The skins. Without its pictures the board cannot be shown: say which file failed and end.
    try {
        const std::filesystem::path data = DataFolder().toStdString();
        LoadLineImages(data, BorderSet);
        LoadFigureImages(data, FigureSet, BoardSize == 10);
        LoadHelpImage(data, HelpSet, BoardSize == 10);
    } catch (const EPictureError &e) {
        QMessageBox::critical(nullptr, QString::fromStdString(GameTitle),
                              QStringLiteral("ERROR: The board pictures could not be loaded.\n") +
                                  QString::fromLocal8Bit(e.what()));
        terminateRequested = true;
        return;
    }
    SetCursorStyle(CursorSet);
    // The window's size from the board, centred on the desktop.
    SizeClientArea();
    if (const QScreen *desktop = screen()) {
        const QRect area = desktop->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    CreateBackBuffer(SqSize * BoardSize + 40, SqSize * BoardSize + 40);
    View->SetStyleFrames(FigureSet, HelpSet);
    NetGame = false;
    chartcode = charttype = 0;
    OpenListeningAtStart(); // unless ShutDownServerListing; Allow call shows whether it listens
    connect(TipShowTimer, &QTimer::timeout, this, &TReversiForm::TipShowTimerTimer);
    connect(MusicPingTimer, &QTimer::timeout, this, &TReversiForm::MusicPingTimerTimer);
    MusicPingTimer->start();
    AnimationTimer->SetEnabled(true);
    // A match named on the command line is opened at the first activation; otherwise the first turn runs
    // now, so a computer that moves first has played before the window shows.
    if (UndoRedoF) {
        UpdateUndoButtons();
        SpeedButtonFromThis->setEnabled(true);
        SpeedButtonFromEnd->setEnabled(true);
        RefreshPositionStatus();
        ShowMoveNumber();
    } else {
        StartFirstTurn();
    }
    ReversiStatusBar->update();
    DrawBoard();
    RepaintBoard();
    CursorAnimationEnabled = true;
    // Dropped match files are taken with the match file commands.
    setAcceptDrops(true);
    // The end of the session (see eventFilter).
    qApp->installEventFilter(this);
}

void TReversiForm::StartFirstTurn()
{
    SpeedButtonFromThis->setEnabled(false);
    SpeedButtonFromEnd->setEnabled(false);
    ShowStartTexts();
    NextTurn(true);
}

void TReversiForm::ShowStartTexts()
{
    const QString white = QString::fromStdString(GetWhiteName());
    const QString black = QString::fromStdString(GetBlackName());
    ReversiStatusBar->SetPanelText(0, white + QStringLiteral(" is moving"));
    ReversiStatusBar->SetPanelText(1, white + QStringLiteral(" 2 : ") + black + QStringLiteral(" 2"));
    ReversiStatusBar->SetPanelText(2, QStringLiteral("Move 0/0"));
}

void TReversiForm::FormActivate()
{
    if (ForceConnect) NetMenuConnectClick();
    if (ForceLoadGame) ListMenuLoadClick();
}

void TReversiForm::closeEvent(QCloseEvent *event)
{
    if (!closing) FormClose();
    event->accept();
}

void TReversiForm::FormClose()
{
    closing = true;
    MusicPingTimer->stop();
    // No move is accepted any more; the window is freed once the message loop has ended.
    GameOver = true;
    if (LowResExit) return;
    // The search is asked to stop without waiting; the window is destroyed only after it has ended.
    StopSearch();
    if (AnimationTimer) AnimationTimer->SetEnabled(false);
    MoveAnimationEnabled = false;
    CursorAnimationEnabled = false;
    HelpAnimationEnabled = false;
    if (Net) Net->Conversation.Close();
    // A closed window takes no call and keeps no peer waiting, also while a box of its own keeps the program
    // running: listening ends and the line is hung up. The listening setting written below is the one the
    // player left.
    if (Net) Net->CloseAll();
    // The network game ends with the window, also for the settings written below: the next run starts with
    // the local game's opponent and colour, not the peer's.
    RestoreLocalOpponent();
    if (TrayIcon) TrayIcon->hide();
    // One write for everything the end of the program stores: the window's values, the statistics and the
    // game's settings go into the settings file together, so that a kill at any moment leaves it wholly old
    // or wholly new. The settings are the game's own, not what a settings dialog still open shows: that was
    // never confirmed.
    if (SideDlg) SideDlg->LeaveSavingToClose();
    closeSaved = SaveSettings(
        this, [this](Registry &reg) { WriteEndValues(reg); },
        endingWithoutAsking ? SaveFailure::Drop : SaveFailure::Ask);
    if (closeSaved) TipChoicesUnsaved = false;
}

void TReversiForm::WriteEndValues(Registry &reg)
{
    WriteCloseSettings(reg, Settings, MovesVisible, listening);
    WriteDialogSettings(reg, DialogSettingsFromGameState());
    // The tip window's choices where it could not store them itself.
    if (TipChoicesUnsaved) WriteTipSettings(reg, ShowTips, CurrentTip);
}

void TReversiForm::EndWithoutAsking()
{
    if (endingWithoutAsking) return;
    endingWithoutAsking = true;
    if (!closing) {
        close(); // the close handler saves, without a box should that fail
    } else if (!closeSaved && !LowResExit) {
        // The close's failure box is open: one more try, and whatever its outcome, the box goes. A lock that
        // another program holds is not waited for again: the program ends within one wait of it.
        closeSaved = SaveSettings(
            this, [this](Registry &reg) { WriteEndValues(reg); }, SaveFailure::DropAtOnce);
        if (closeSaved) TipChoicesUnsaved = false;
    }
    // Every event loop ends: the message loop, and those of the dialogs and boxes open now, which return
    // as if cancelled; code after them finds the game over and the window closed.
    QCoreApplication::exit(0);
}

void TReversiForm::FormDestroy()
{
    if (destroyed) return;
    destroyed = true;
    // A search still running is stopped and joined before anything it reads goes away, and the timer's
    // thread ends before the view it drives.
    StopEngineThread();
    AnimationTimer.reset();
    if (Sound.SOUND_Inited) Sound.FreeSound();
    FreeSkinImages();
    MoveListView = nullptr;
    DisposeHistory();
}

bool TReversiForm::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        DisplayHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    case QEvent::WindowActivate:
        FormActivate();
        break;
    case QEvent::WindowBlocked:
        // A modal window has opened: the mouse button that holds Undo or Redo is released over it, and the
        // button never hears of it.
        StopButtonRepeat();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

bool TReversiForm::eventFilter(QObject *watched, QEvent *event)
{
    // The application asked to end (the session ends) closes only the windows on the screen; one hidden in
    // the tray would end without its close handler, and with it the settings and the statistics of the
    // run. It closes now, before the program is let go.
    if (watched == qApp && event->type() == QEvent::Quit && isHidden() && !closing) close();
    return QMainWindow::eventFilter(watched, event);
}

void TReversiForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const bool minimized = isMinimized();
        if (minimized && !wasMinimized) AppOnMin();
        if (!minimized && wasMinimized) AppOnRest();
        wasMinimized = minimized;
    }
    QMainWindow::changeEvent(event);
}

void TReversiForm::AppOnMin()
{
    MusicStop();
    // With the tray option the task bar button goes and the tray icon comes; where the desktop has no
    // tray the window stays on the task bar, or the game could not be brought back.
    if (UseTray && QSystemTrayIcon::isSystemTrayAvailable()) {
        hide();
        TrayIcon->show();
    }
}

void TReversiForm::AppOnRest()
{
    if (MusicOn) MusicPlay();
}

void TReversiForm::TrayIconClick()
{
    showNormal();
    raise();
    activateWindow();
    TrayIcon->hide();
}

void TReversiForm::TrayIconDblClick()
{
    TrayIconClick();
}

void TReversiForm::DisplayHint(const QString &hint)
{
    if (!hint.isEmpty()) {
        ReversiStatusBar->SetSimpleText(hint);
        ReversiStatusBar->SetSimplePanel(true);
    } else {
        ReversiStatusBar->SetSimplePanel(false);
    }
}

void TReversiForm::ExitItemClick()
{
    close();
}

void TReversiForm::RulersItemClick()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(programFolder + QStringLiteral("/docs/readme_eng.txt")));
}

void TReversiForm::Statistics1Click()
{
    ShowStatisticsWindow(this);
}
