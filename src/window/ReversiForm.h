// The main window: the board, the menus, the move list and the status bar, and the flow of a match
// against the computer. Every handler runs on the main thread.
//
// The window is split over several files in this folder, one concern each: start-up and shutdown
// (ReversiForm.cpp), captions, menus and layout (_menus), the turn loop and the computer's move (_turns),
// moves by mouse and keyboard (_input), each command's rule (_commands), undo, redo and the move list
// (_history), match files (_match), New and Hint (_newgame), settings and the View menu (_view), drawing,
// animation and sound (_draw), music (_music), the About box (_about) and network play (_net).
#pragma once

#include "window/window_layer.h"

#include "engine/engine_unit.h"
#include "engine/game_mark.h"
#include "platform/settings_io.h"
#include "platform/sound_effects.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QFrame;
class QMenu;
class QPainter;
class QRect;
class QSlider;
class QSystemTrayIcon;
class QTcpSocket;
class QTimer;
class QToolButton;
class TAsyncTimer;
class TBoardArea;
class TBoardView;
class TFolderSearch;
class TMovesListBox;
class TNetLink;
class TStatusBar;
struct TCallInfo;
struct TGameView;
struct TNetAction;
struct TNetActions;

// What the command line asks for. Options are compared in lower case; the stored strings keep their case.
struct TCommandLine {
    bool ForceConnect = false; // "-connect" and a host: call it at the first activation
    QString ForceConnectStr;
    bool Listen = false;        // "-listen" alone: listen for calls whatever the setting says
    bool ForceLoadGame = false; // one existing file: open that match at the first activation
    QString ForceLoadGameStr;
};
// The arguments after the program name.
TCommandLine ReadCommandLine(const QStringList &arguments);

class TReversiForm : public QMainWindow
{
    Q_OBJECT
    // The fields are the window's own. The tests, the screenshot tools and the start-up bench reach them
    // through this (ReversiFormTestAccess.h); nothing in the game includes it.
    friend struct TReversiFormTestAccess;

  public:
    struct TOptions {
        QStringList Arguments; // the command line after the program name
        int ScreenLines = 0;   // the screen's height; 0 asks the screen the window opens on
        QString ProgramFolder; // where DATA and docs lie; empty: the folder of the program file
    };

    explicit TReversiForm(const TOptions &options, QWidget *parent = nullptr);
    ~TReversiForm() override;

    // The creation handler asked the program to end (the screen is too small, or the board pictures
    // could not be loaded): the message loop is not to run.
    bool TerminateRequested() const { return terminateRequested; }

    // Start-up and shutdown.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void FormDestroy();
    // The program is asked from outside to end (a signal such as SIGTERM): saves what the close saves,
    // asking nothing (a write that fails is not offered again), and ends the event loops, those of any
    // dialog or message box open now included.
    void EndWithoutAsking();
    void AppOnMin();
    void AppOnRest();
    void DisplayHint(const QString &hint);
    void TrayIconClick();
    void TrayIconDblClick();
    void ExitItemClick();
    void RulersItemClick();

    // Captions, menus and layout.
    void SetCaptions();
    void RememberGeometry(int top, int left, int width, int height);
    void RecentreAfterResize(int width, int height);
    void MovesListPanelResize();
    int ClientWidth() const;
    int ClientHeight() const;

    // The turn loop.
    void NextTurn(bool computerFirst);
    void ShowScoreAndTurn();
    void ShowMoveNumber();
    std::int32_t ComputeComputerMove();

    // Moves by mouse and keyboard, and the peer's move. X and Y are client coordinates; Key is the
    // key's code as the window system's virtual keys number them (13 Enter, 27 Esc, 32 Space, 37 to 40
    // the arrows). The peer's move is played only when RemoteMovePending, on the square at column RemoteX,
    // row RemoteY, when it is legal.
    void FormMouseMove(int X, int Y);
    void FormClick();
    void FormKeyDown(int Key);
    void ApplyRemoteMove(bool RemoteMovePending, std::int32_t RemoteX, std::int32_t RemoteY);

    void DisableUndoButtons();
    void UpdateUndoButtons();
    void RefreshPositionStatus();

    // A turn is under way: the turn loop (the computer's answer with its search and the wait for the
    // human's flip, the pass and result boxes), a hint's search, or a peer's move waiting for the local flip;
    // or the skins are being reloaded. The board takes no move and the commands that would replace the
    // position refuse meanwhile.
    bool TurnInProgress() const;
    // The skins are being reloaded behind the "Loading..." panel.
    bool Reloading() const { return reloading; }
    // Whether each command may run now. Each handler asks its own rule, the same that switches its menu
    // item or button, so a command that reaches a handler by any other way (a press on a disabled button,
    // a timer, a call from a wait) does nothing either.
    bool NewGameAllowed() const;
    bool HintAllowed() const;
    bool OptionsAllowed() const;
    bool UndoAllowed() const;
    bool ContinueAllowed() const; // from this position or from the last one
    bool SaveAllowed() const;
    bool OpenAllowed() const;
    bool DropAllowed() const; // a match dropped on the window
    bool CallAllowed() const;
    bool ListenAllowed() const; // Allow call
    bool StyleAllowed() const;  // the View menu's picture styles

    // The waits that keep handling events, each of which runs the tests' hook on every pass.
    enum class TWaitKind { Engine, Flip, Skins };

    // Drawing, animation and sound (ReversiForm_draw.cpp).
    void DrawBoard();
    void RepaintBoard();
    void FormPaint();
    void RedrawSquares(int column, int row);
    void SaveBoardSnapshot();
    void PrepareFlipAnimation();
    void ResetAnimFlags();
    void EraseHelpMarks();
    void AnimationTimerTimer();
    void InitSound();
    void PlaySound(std::uint32_t index);
    // Paints the part rect of the board area from the window surface.
    void PaintBoardArea(QPainter &painter, const QRect &rect);

    void Statistics1Click();

    // Network play: listening, calling and answering, the peer's messages, the network game's start and
    // end, chat, the peer's board and host, the local addresses (ReversiForm_net.cpp).
    void NetMenuListingClick();
    void ReopenListening();
    void NetMenuConnectClick();
    void NetMenuDisconnectClick();
    void NetMenuSendMessageClick();
    void NetMenuShowIPClick();
    void RevClientSocketConnect();
    void RevClientSocketRead();
    void RevClientSocketError(int ErrorCode);
    void RevClientSocketDisconnect();
    void RevServerSocketClientConnect(QTcpSocket *Socket);
    void RevServerSocketClientRead(QTcpSocket *Socket);
    void RevServerSocketClientError(QTcpSocket *Socket, int ErrorCode);
    void RevServerSocketClientDisconnect(QTcpSocket *Socket);
    void AppException(const std::exception &E);
    void StartNetworkGame();
    void EndNetworkGame(bool abandoned);
    void DisableLocalControls();
    void EnableLocalControls();
    // Every character typed in the window, for the hidden key sequences.
    void FormKeyPress(QChar Key);

    // History browsing, undo and redo, the move list, match files, new game and hints
    // (ReversiForm_history.cpp, ReversiForm_match.cpp, ReversiForm_newgame.cpp).
    void ListMenuUndoMoveClick();
    void ListMenuRedoMoveClick();
    void SpeedButtonUndoMouseDown();
    void SpeedButtonRedoMouseDown();
    void SpeedButtonUndoMouseUp();
    void SpeedButtonRedoMouseUp();
    void DelayTimerTimer();
    void RepeatTimerTimer();
    void SpeedButtonFromThisClick();
    void SpeedButtonFromEndClick();
    // X and Y in the move list's coordinates.
    void MovesListBoxMouseDown(Qt::MouseButton Button, int X, int Y);
    void MovesListBoxMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    void ShowMoves1Click();
    void ListMenuSaveClick();
    void ListMenuLoadClick();
    // Opens a match and shows its starting position, browsing; false (after saying why) when it failed, and
    // false when the window closed or another game took the board while it waited.
    bool LoadMatch(const QString &fileName);
    void WMDropFiles(const QStringList &files);
    void NewGameItemClick();
    void HintItemClick();
    bool GameNotStarted() const;
    // A mouse button pressed on the board (client coordinates): the right one starts the help marks.
    void FormMouseDown(Qt::MouseButton Button, int X, int Y);

    // The settings dialog, the View menu, the music player and the tips (ReversiForm_view.cpp,
    // ReversiForm_music.cpp, dialogs/DayTipForm.cpp).
    void OptionsItemClick();
    // Takes the settings chosen in the dialog over where they differ from the game's: asks before a level
    // or engine change makes a counted game practice, restarts the game when the opponent, the colour or the
    // board size changed, and reloads the pictures whose style or size changed.
    void ApplySettings(const DialogSettings &chosen);
    // Takes the four picture styles of chosen over, reloading only the pictures that changed; the game goes
    // on.
    void ApplyViewStyle(const DialogSettings &chosen);
    void SelFig1Click();
    void SelFig2Click();
    void SelCur1Click();
    void SelCur2Click();
    void SelHlp1Click();
    void SelHlp2Click();
    void SelBrdr1Click();
    void SelBrdr2Click();
    void Animation1Click();
    void Sound1Click();
    void Music1Click();
    void MusicPlay();
    void MusicStop();
    void MusicPingTimerTimer();
    void Musicsource1Click();
    void Soundvolume1Click();
    void TipShowTimerTimer();
    void DayTipMenuItemClick();

    QString ProgramFolder() const { return programFolder; }

  signals:
    // Every sound effect the game asks for, whether or not it is heard.
    void SoundRequested(unsigned index);

  protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

  private:
    // The waits that keep handling events, for tests to act inside them: the hook runs on every pass.
    std::function<void(TWaitKind)> OnWaitPass;
    // Runs on the loading thread before the skins are reloaded, as it was when the reload began (tests make
    // the reload slow with it).
    std::function<void()> OnSkinReload;

    // The sockets and their timers, the conversation with the peer and the network dialogs; a child of the
    // window.
    TNetLink *Net = nullptr;

    // History browsing and match files.
    int RepeatButtonType = 0; // 0 none, 1 Undo, 2 Redo held
    bool RepeatButtonProcessed = false;
    QString MatchFolder; // the folder of the last match saved or opened

    // Music.
    HSTREAM MusicStream = 0;                          // 0: no music file open
    bool MusicPaused = true;                          // the music is held: switched off or minimised
    std::shared_ptr<TFolderSearch> MusicSearchRecord; // the open search of the music folder
    // The volume dialog's music bar while the dialog is open: music that starts meanwhile is heard at the
    // bar's volume, as the playing music is.
    const QSlider *MusicPreview = nullptr;

    // The board view: back buffer, window surface and animation state. It exists for the window's whole
    // life and is declared before the fields below, which are its own under the window's names.
    std::unique_ptr<TBoardView> View;
    bool &MoveAnimationEnabled, &CursorAnimationEnabled, &HelpAnimationEnabled;
    bool &UndoRedoF;
    bool &HelpMoveNoMoves1st;
    std::int32_t &NewPosX, &NewPosY, &OldPosX, &OldPosY;
    std::int32_t &CurrentAnimFrame, &HelpMoveAnimFrame;

    // Fields.
    int SqHalf = 30;
    bool ShutDownServerListing = true;
    int chartcode = 0, charttype = 0;
    bool JustStartedNetGame = false; // a network game began during the search just made: its pointer stays
    int MovesListWidth = 0;
    bool MovesVisible = false;
    bool ForceConnect = false;
    QString ForceConnectStr;
    bool ForceLoadGame = false;
    QString ForceLoadGameStr;
    bool ToolTipWasShown = false;
    bool FindFirstOk = false;
    int MF_t = 0, MF_l = 0, MF_w = 0, MF_h = 0;
    SettingsFields Settings; // NETPort, NETService, volumes, music folder, ShutDownServerListing at load
    TSoundEffects Sound;

    // Menus, in their order on the menu bar.
    QMenu *GameMenu = nullptr;
    QAction *NewGameItem = nullptr, *HintItem = nullptr, *OptionsItem = nullptr, *ExitItem = nullptr;
    QMenu *ViewMenu = nullptr;
    QMenu *Figures1 = nullptr, *Cursor1 = nullptr, *Help1 = nullptr, *Border1 = nullptr;
    QAction *SelFig1 = nullptr, *SelFig2 = nullptr, *SelCur1 = nullptr, *SelCur2 = nullptr;
    QAction *SelHlp1 = nullptr, *SelHlp2 = nullptr, *SelBrdr1 = nullptr, *SelBrdr2 = nullptr;
    QAction *Animation1 = nullptr, *Sound1 = nullptr, *Music1 = nullptr;
    QAction *Soundvolume1 = nullptr, *Musicsource1 = nullptr;
    QMenu *NetMenu = nullptr;
    QAction *NetMenuConnect = nullptr, *NetMenuListing = nullptr, *NetMenuDisconnect = nullptr;
    QAction *NetMenuSendMessage = nullptr, *NetMenuShowIP = nullptr;
    QMenu *MatchMenu = nullptr;
    QAction *ListMenuUndoMove = nullptr, *ListMenuRedoMove = nullptr, *ShowMoves1 = nullptr;
    QAction *ListMenuSave = nullptr, *ListMenuLoad = nullptr;
    QMenu *HelpMenu = nullptr;
    QAction *RulersItem = nullptr, *DayTipMenuItem = nullptr, *Statistics1 = nullptr, *AboutItem = nullptr;

    // Components.
    TBoardArea *BoardArea = nullptr;
    TStatusBar *ReversiStatusBar = nullptr;
    QFrame *MovesListPanel = nullptr;
    QFrame *Panel1 = nullptr;
    TMovesListBox *MovesListBox = nullptr;
    QFrame *BtnsToolBar = nullptr;
    QToolButton *SpeedButtonUndo = nullptr, *SpeedButtonRedo = nullptr;
    QToolButton *SpeedButtonFromThis = nullptr, *SpeedButtonFromEnd = nullptr;
    QSystemTrayIcon *TrayIcon = nullptr;
    QTimer *TipShowTimer = nullptr, *MusicPingTimer = nullptr, *DelayTimer = nullptr, *RepeatTimer = nullptr;
    std::unique_ptr<TAsyncTimer> AnimationTimer;

    void createActions();
    void createMenus();
    void createComponents();
    void createAnimationTimer();
    QAction *AddItem(QMenu *menu, QAction *&item, const QString &shortcut, int image);
    void FillStyleMenuImages(QMenu *menu);
    void StartFirstTurn();
    // The status bar of a game not begun: white to move, two discs each, move 0 of 0.
    void ShowStartTexts();
    // The start position in the engine, the history and the help marks, with nothing left of the last game's
    // animations or browsing; the board is not drawn yet.
    void ClearForNewGame();
    // Plays a legal move of SideToMove: snapshot, history record, disc, flips, move number, sound and the
    // flip animation.
    void PlaceDisc(std::int32_t sq);
    // The result or pass box, with the end-of-game sound.
    void ShowResult(int kind, int a, int b);
    // The count step of the turn loop: the score, the switch of sides, passes and the end of the game.
    // False when the loop is to stop: the game is over, or a box's wait brought another game or position.
    bool CountStep();
    // The computer step: the search, the wait for the human's flip, the computer's move. False when the
    // answer was dropped because the game, the position or the turn changed while it waited.
    bool PlayComputerMove();
    // Waits while the last move's flip runs, handling events. True when the flip has ended on the game,
    // position and turn of mark; false as soon as they have changed (the caller then drops its move).
    bool WaitForFlip(const TGameMark &mark);
    int turnDepth = 0; // turns under way, nested ones included
    void BeginTurn();
    void EndTurn();
    friend class TTurnScope;
    bool reloading = false;
    friend class TReloadScope;
    // Asks a running search to stop without waiting for it.
    void StopSearch();
    // Brings the board view's changes of the window surface to the screen.
    void FlushSurface();
    void SetWindowCursor(Qt::CursorShape shape);
    int ScreenLines() const;
    // Sizes the client area (board, move list and status bar) and the status panels from the board size,
    // the square size and the move list's width.
    void SizeClientArea();
    // The window is on the screen: neither hidden (in the tray) nor minimised. The pointer is put on the
    // board only then.
    bool OnScreen() const { return isVisible() && !isMinimized(); }
    QString DataFolder() const { return programFolder + QStringLiteral("/DATA"); }
    // A new game against the computer or a local player: the New command's own steps, also taken when a
    // network game ends.
    void StartLocalGame();
    // After a change of FigureSet, HelpSet or BorderSet (from the old values given) or of BoardSize: behind
    // the "Loading..." animation, reloads the pictures that changed (the disc and help sheets for a new
    // size), sizes the squares, the window and the back buffer for the board and keeps the window's
    // centre. A picture that cannot be loaded is named in a message and its style goes back to the old one.
    void RelayoutSkins(std::int32_t oldFigures, std::int32_t oldHelp, std::int32_t oldBorder,
                       bool sizeChanged);

    // Network play (ReversiForm_net.cpp): its start, the local game given back, the local move sent.
    void StartNetwork();         // creation: the sockets' port and the network dialogs
    void OpenListeningAtStart(); // creation: listens unless calls are disallowed
    // Gives the local game back the opponent and colour that a network game (or a call that locked the
    // settings) replaced; nothing when none are kept.
    void RestoreLocalOpponent();
    // The memory a peer's messages took goes back to the system once the peer has gone.
    void GiveBackPeerMemory();
    // The local player's move at column x, row y goes to the peer.
    void SendMoveToPeer(std::int32_t x, std::int32_t y);
    // The game as the conversation with the peer needs it, and the actions the conversation returns,
    // carried out in order until the link they are for has changed (accepted: the connection whose
    // acceptance the actions answer).
    TGameView GameView() const;
    void CarryOut(const TNetActions &batch, QTcpSocket *accepted = nullptr);
    // One action of a batch for link. Every kind of action has its case here and nowhere else.
    void CarryOutAction(const TNetAction &a, std::uint64_t link, QTcpSocket *accepted);
    void AskCall(const TCallInfo &call, std::uint64_t link);
    void ShowPeerBoard(const std::string &board);
    void SetListening();
    // Allow call is offered only while it can act: not while connected, nor while a call is being opened.
    void OfferListening();
    // Connected: no new call, no listening switch, hang-up and chat available. Idle: the other way round.
    void SetNetMenuConnected(bool connected);
    // A call placed or taken brings the window out of the tray or the taskbar, in front of the others.
    void BringToFront();
    // The peer's messages are handled one by one, in order, as long as no wait holds them; QueueDispatch once
    // the window is back in its loop.
    void DispatchPeerMessages();
    void QueueDispatch();
    // The peer's line has closed: what it said before is still heard, then the connection ends.
    void PeerLineDown(bool answering);
    // What waits for the peer leaves as its gap allows; a peer that does not read is hung up on.
    void SendWaiting();
    void DropPeerLater();

    // The About box (ReversiForm_about.cpp).
    void AboutItemClick();
    // History browsing, the move list and match files: the buttons' and timers' events, and the steps.
    void ConnectHistoryControls();
    // A click on the board while browsing: continue from here, from the last position, or watch on.
    void ChooseHistoryBranch();
    // A click on the board while the computer is to move but not thinking (a match saved while it thought
    // waits so at its last position): the computer moves now. False when it is not the computer's turn.
    bool LetWaitingComputerMove();
    // Ends a held button's repeat without a step: at its release, or when the button can no longer hear it.
    void StopButtonRepeat();
    void ShowBrowsedPosition();
    void LeaveBrowsing();
    // The save or open dialog for a match; the chosen name, or empty when cancelled.
    QString AskMatchFileName(bool save);
    // With a peer connected, asks whether to end the network game for a match file, and ends it on Yes.
    // False when the player keeps the game, or when another peer's game began while the question was open.
    bool AbandonNetworkGame();
    // Everything the end of the program stores: the window's values, the statistics, the game's settings.
    void WriteEndValues(Registry &reg);
    bool loadingMatch = false;

    TOptions options;
    QString programFolder;
    bool terminateRequested = false;
    bool closing = false;
    bool closeSaved = false;          // the close's values are in the settings file
    bool endingWithoutAsking = false; // EndWithoutAsking was called: no box is shown any more
    bool destroyed = false;
    bool wasMinimized = false;
    bool listening = false; // the listening socket is open
};

// While it lives the skins are being reloaded: the view stands still, the rules refuse what would change
// the game or the pictures, and the peer's messages wait in their queue.
class TReloadScope
{
  public:
    explicit TReloadScope(TReversiForm &form);
    ~TReloadScope();
    TReloadScope(const TReloadScope &) = delete;
    TReloadScope &operator=(const TReloadScope &) = delete;

  private:
    TReversiForm &form;
};

// Marks a turn as under way for as long as it lives.
class TTurnScope
{
  public:
    explicit TTurnScope(TReversiForm &form) : form(form) { form.BeginTurn(); }
    ~TTurnScope() { form.EndTurn(); }
    TTurnScope(const TTurnScope &) = delete;
    TTurnScope &operator=(const TTurnScope &) = delete;

  private:
    TReversiForm &form;
};

// The main window of the running program.
extern TReversiForm *ReversiForm;
