// The main window's menus, captions and layout, and the rules for its size and position.
#include "engine/engine_unit.h"
#include "presentation/skins.h"
#include "window/BoardArea.h"
#include "window/MenuImages.h"
#include "window/MovesListBox.h"
#include "window/ReversiForm.h"
#include "window/StatusBar.h"

#include <QAction>
#include <QFrame>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace
{
// The style sub-menus show 32 x 32 pictures beside their items.
class TStyleMenuLook : public QProxyStyle
{
  public:
    // Only the small icon size is changed, to 32; every other metric comes from the base style.
    // One instance is set on each style sub-menu in createActions and parented to that sub-menu,
    // so it is deleted with it.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_SmallIconSize) return 32;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Each button is 45 x 22 at y 4 inside the 30-pixel toolbar, at x = 2 + left. The callers pass
// left 0, 45, 90 and 135, so the four buttons sit edge to edge at x 2, 47, 92 and 137. NoFocus
// means a click on a button does not take the keyboard focus from the board.
QToolButton *SpeedButton(QWidget *parent, int left, const QIcon &glyph)
{
    auto *b = new QToolButton(parent);
    b->setGeometry(2 + left, 4, 45, 22);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(glyph);
    b->setIconSize(QSize(16, 16));
    return b;
}

// The caption and the hint are set together, so menu items and sub-menus get both in one call from
// SetCaptions.
void SetHint(QAction *item, const QString &caption, const QString &hint)
{
    item->setText(caption);
    item->setStatusTip(hint);
}

// A sub-menu's hint goes on its menuAction, the entry that stands for the sub-menu in its parent
// menu.
void SetHint(QMenu *menu, const QString &caption, const QString &hint)
{
    menu->setTitle(caption);
    menu->menuAction()->setStatusTip(hint);
}

// Tool buttons show only their icon: the hint serves both as tooltip and status tip, and no
// caption is set.
void SetHint(QToolButton *button, const QString &hint)
{
    button->setToolTip(hint);
    button->setStatusTip(hint);
}
} // namespace

// The new action is stored through the reference, which sets the form's member, and is also
// returned so the caller can chain setCheckable or setEnabled. The text starts empty and is filled
// by SetCaptions. An empty shortcut sets none (About), and an image below 0 leaves the item
// without an icon.
QAction *TReversiForm::AddItem(QMenu *menu, QAction *&item, const QString &shortcut, int image)
{
    item = menu->addAction(QString());
    if (!shortcut.isEmpty()) item->setShortcut(QKeySequence(shortcut));
    if (image >= 0) item->setIcon(MenuImage(image));
    return item;
}

// The menus and items are created here with empty titles. createMenus and SetCaptions use the
// pointers stored here, so both must run after this.
void TReversiForm::createActions()
{
    QMenuBar *bar = menuBar();

    GameMenu = bar->addMenu(QString());
    AddItem(GameMenu, NewGameItem, QStringLiteral("F2"), ImgNew);
    AddItem(GameMenu, HintItem, QStringLiteral("F3"), ImgHint);
    AddItem(GameMenu, OptionsItem, QStringLiteral("F4"), ImgSettings);
    GameMenu->addSeparator();
    AddItem(GameMenu, ExitItem, QStringLiteral("Alt+X"), ImgExit);

    ViewMenu = bar->addMenu(QString());
    // Each of the four style sub-menus holds exactly two items. Their pictures are not loaded here
    // but on aboutToShow, each time the sub-menu is about to open; FillStyleMenuImages skips items
    // that already have one.
    auto styleMenu = [this](QMenu *&sub, QAction *&first, QAction *&second) {
        sub = ViewMenu->addMenu(MenuImage(ImgStyleMenu), QString());
        first = sub->addAction(QString());
        second = sub->addAction(QString());
        auto *look = new TStyleMenuLook;
        look->setParent(sub);
        sub->setStyle(look);
        connect(sub, &QMenu::aboutToShow, this, [this, sub] { FillStyleMenuImages(sub); });
    };
    styleMenu(Figures1, SelFig1, SelFig2);
    styleMenu(Cursor1, SelCur1, SelCur2);
    styleMenu(Help1, SelHlp1, SelHlp2);
    styleMenu(Border1, SelBrdr1, SelBrdr2);
    ViewMenu->addSeparator();
    // Animation, Sound and Music start checked, as do Allow call and Show moves below.
    AddItem(ViewMenu, Animation1, QStringLiteral("Alt+A"), -1)->setCheckable(true);
    AddItem(ViewMenu, Sound1, QStringLiteral("Alt+S"), -1)->setCheckable(true);
    AddItem(ViewMenu, Music1, QStringLiteral("Alt+M"), -1)->setCheckable(true);
    Animation1->setChecked(true);
    Sound1->setChecked(true);
    Music1->setChecked(true);
    ViewMenu->addSeparator();
    AddItem(ViewMenu, Soundvolume1, QStringLiteral("Ctrl+Q"), -1);
    AddItem(ViewMenu, Musicsource1, QStringLiteral("Ctrl+W"), -1);

    NetMenu = bar->addMenu(QString());
    AddItem(NetMenu, NetMenuConnect, QStringLiteral("F5"), ImgCall);
    AddItem(NetMenu, NetMenuListing, QStringLiteral("Alt+L"), -1)->setCheckable(true);
    NetMenuListing->setChecked(true);
    // Disconnect, Message, Undo and Redo start disabled.
    AddItem(NetMenu, NetMenuDisconnect, QStringLiteral("Ctrl+F6"), ImgDisconnect)->setEnabled(false);
    NetMenu->addSeparator();
    AddItem(NetMenu, NetMenuSendMessage, QStringLiteral("F7"), ImgMessage)->setEnabled(false);
    NetMenu->addSeparator();
    AddItem(NetMenu, NetMenuShowIP, QStringLiteral("Ctrl+F7"), ImgGetIP);

    MatchMenu = bar->addMenu(QString());
    AddItem(MatchMenu, ListMenuUndoMove, QStringLiteral("Ctrl+Z"), ImgUndo)->setEnabled(false);
    AddItem(MatchMenu, ListMenuRedoMove, QStringLiteral("Ctrl+X"), ImgRedo)->setEnabled(false);
    AddItem(MatchMenu, ShowMoves1, QStringLiteral("F8"), -1)->setCheckable(true);
    ShowMoves1->setChecked(true);
    MatchMenu->addSeparator();
    AddItem(MatchMenu, ListMenuSave, QStringLiteral("Ctrl+S"), ImgSave);
    AddItem(MatchMenu, ListMenuLoad, QStringLiteral("Ctrl+L"), ImgOpen);

    HelpMenu = bar->addMenu(QString());
    AddItem(HelpMenu, RulersItem, QStringLiteral("F1"), ImgHelp);
    AddItem(HelpMenu, DayTipMenuItem, QStringLiteral("Ctrl+F1"), ImgTip);
    AddItem(HelpMenu, Statistics1, QStringLiteral("F9"), ImgStatistics);
    HelpMenu->addSeparator();
    AddItem(HelpMenu, AboutItem, QString(), ImgAbout);
}

void TReversiForm::createMenus()
{
    // QAction::triggered carries a bool, the checked state; connecting it to a slot with no
    // parameters drops that argument.
    auto on = [this](QAction *item, void (TReversiForm::*handler)()) {
        connect(item, &QAction::triggered, this, handler);
    };
    on(NewGameItem, &TReversiForm::NewGameItemClick);
    on(HintItem, &TReversiForm::HintItemClick);
    on(OptionsItem, &TReversiForm::OptionsItemClick);
    on(ExitItem, &TReversiForm::ExitItemClick);
    on(SelFig1, &TReversiForm::SelFig1Click);
    on(SelFig2, &TReversiForm::SelFig2Click);
    on(SelCur1, &TReversiForm::SelCur1Click);
    on(SelCur2, &TReversiForm::SelCur2Click);
    on(SelHlp1, &TReversiForm::SelHlp1Click);
    on(SelHlp2, &TReversiForm::SelHlp2Click);
    on(SelBrdr1, &TReversiForm::SelBrdr1Click);
    on(SelBrdr2, &TReversiForm::SelBrdr2Click);
    on(Animation1, &TReversiForm::Animation1Click);
    on(Sound1, &TReversiForm::Sound1Click);
    on(Music1, &TReversiForm::Music1Click);
    on(Soundvolume1, &TReversiForm::Soundvolume1Click);
    on(Musicsource1, &TReversiForm::Musicsource1Click);
    on(NetMenuConnect, &TReversiForm::NetMenuConnectClick);
    on(NetMenuListing, &TReversiForm::NetMenuListingClick);
    on(NetMenuDisconnect, &TReversiForm::NetMenuDisconnectClick);
    on(NetMenuSendMessage, &TReversiForm::NetMenuSendMessageClick);
    on(NetMenuShowIP, &TReversiForm::NetMenuShowIPClick);
    on(ListMenuUndoMove, &TReversiForm::ListMenuUndoMoveClick);
    on(ListMenuRedoMove, &TReversiForm::ListMenuRedoMoveClick);
    on(ShowMoves1, &TReversiForm::ShowMoves1Click);
    on(ListMenuSave, &TReversiForm::ListMenuSaveClick);
    on(ListMenuLoad, &TReversiForm::ListMenuLoadClick);
    on(RulersItem, &TReversiForm::RulersItemClick);
    on(DayTipMenuItem, &TReversiForm::DayTipMenuItemClick);
    on(Statistics1, &TReversiForm::Statistics1Click);
    on(AboutItem, &TReversiForm::AboutItemClick);
}

// The widgets are created here but mostly not placed: SizeClientArea sets the geometry of the
// board area, the moves panel, the list, the toolbar and the status bar.
void TReversiForm::createComponents()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);

    BoardArea = new TBoardArea(this, client);

    MovesListPanel = new QFrame(client);
    MovesListPanel->setFrameShape(QFrame::NoFrame);
    Panel1 = new QFrame(MovesListPanel);
    Panel1->setGeometry(0, 0, 1, 10);
    MovesListBox = new TMovesListBox(MovesListPanel);
    BtnsToolBar = new QFrame(MovesListPanel);
    BtnsToolBar->setFrameShape(QFrame::NoFrame);
    BtnsToolBar->setFixedHeight(30);
    BtnsToolBar->setAutoFillBackground(true);
    // Undo and redo start disabled, like their Match menu items.
    SpeedButtonUndo = SpeedButton(BtnsToolBar, 0, MenuImage(ImgUndo));
    SpeedButtonRedo = SpeedButton(BtnsToolBar, 45, MenuImage(ImgRedo));
    SpeedButtonFromThis = SpeedButton(BtnsToolBar, 90, ContinueGlyph(false));
    SpeedButtonFromEnd = SpeedButton(BtnsToolBar, 135, ContinueGlyph(true));
    SpeedButtonUndo->setEnabled(false);
    SpeedButtonRedo->setEnabled(false);

    ReversiStatusBar = new TStatusBar(client);

    // The timers are parented to the form and created stopped; intervals are in milliseconds. A
    // held Undo or Redo button waits 500 ms on DelayTimer before RepeatTimer steps every 35 ms.
    auto timer = [this](int interval) {
        auto *t = new QTimer(this);
        t->setInterval(interval);
        return t;
    };
    TipShowTimer = timer(250);
    MusicPingTimer = timer(250);
    DelayTimer = timer(500);
    RepeatTimer = timer(35);
    // ConnectHistoryControls connects DelayTimer, RepeatTimer, the speed buttons and MovesListBox,
    // so it must follow their creation above.
    ConnectHistoryControls();
    createAnimationTimer();

    // Fixed single border: the window takes exactly the size of its menu bar and client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Focus given to the window is passed to the board area, so keys reach the board.
    setFocusProxy(BoardArea);
}

// The widgets and actions must exist already: this runs after createActions and createComponents.
void TReversiForm::SetCaptions()
{
    SetHint(SpeedButtonUndo, QStringLiteral("Undo move"));
    SetHint(SpeedButtonRedo, QStringLiteral("Redo move"));
    SetHint(SpeedButtonFromThis, QStringLiteral("Continue from this position"));
    SetHint(SpeedButtonFromEnd, QStringLiteral("Continue from last position"));
    // The two match file dialogs ("Open...", "Save...", "Velto Reversi games (*.vlg)|*.vlg") are made
    // with the match file commands.

    SetHint(GameMenu, QStringLiteral("Game"), QStringLiteral("New game, hint, settings, exit..."));
    SetHint(NewGameItem, QStringLiteral("New"), QStringLiteral("Start new game"));
    SetHint(HintItem, QStringLiteral("Hint"), QStringLiteral("Show best move"));
    SetHint(OptionsItem, QStringLiteral("Settings"), QStringLiteral("Game settings"));
    SetHint(ExitItem, QStringLiteral("Exit"), QStringLiteral("Exit from game"));

    SetHint(ViewMenu, QStringLiteral("View"), QStringLiteral("View settings..."));
    SetHint(Figures1, QStringLiteral("Figures"), QStringLiteral("Choice figures style"));
    SetHint(SelFig1, QStringLiteral("Velto Amber"), QStringLiteral("Velto Amber style figures"));
    SetHint(SelFig2, QStringLiteral("Classic"), QStringLiteral("Classic style figures"));
    SetHint(Cursor1, QStringLiteral("Cursor"), QStringLiteral("Choice cursor style"));
    SetHint(SelCur1, QStringLiteral("Classic Cursor"), QStringLiteral("Classic style cursor"));
    SetHint(SelCur2, QStringLiteral("Flaming Cursor"), QStringLiteral("Flaming style cursor"));
    SetHint(Help1, QStringLiteral("Help"), QStringLiteral("Choice help style"));
    SetHint(SelHlp1, QStringLiteral("Velto Help"), QStringLiteral("Velto style help"));
    SetHint(SelHlp2, QStringLiteral("Flower Help"), QStringLiteral("Flower style help"));
    SetHint(Border1, QStringLiteral("Border"), QStringLiteral("Choice border style"));
    SetHint(SelBrdr1, QStringLiteral("Hidden Power"), QStringLiteral("Hidden Power style border"));
    SetHint(SelBrdr2, QStringLiteral("Dark Place"), QStringLiteral("Dark Place style border"));
    SetHint(Animation1, QStringLiteral("Animation"), QStringLiteral("Enable or disable animation"));
    SetHint(Sound1, QStringLiteral("Sound"), QStringLiteral("Enable or disable sound"));
    SetHint(Music1, QStringLiteral("Music"), QStringLiteral("Enable or disable music"));
    SetHint(Soundvolume1, QStringLiteral("Sound volume"),
            QStringLiteral("Adjust music and sound effects volumes..."));
    SetHint(Musicsource1, QStringLiteral("Music source"),
            QStringLiteral("Select folder where music files are placed..."));

    SetHint(NetMenu, QStringLiteral("Network"), QStringLiteral("Network play..."));
    SetHint(NetMenuConnect, QStringLiteral("Call"), QStringLiteral("Call remote player"));
    SetHint(NetMenuListing, QStringLiteral("Allow call"), QStringLiteral("Allow remote player to call you"));
    SetHint(NetMenuDisconnect, QStringLiteral("Disconnect"), QStringLiteral("Disconnect from remote player"));
    SetHint(NetMenuSendMessage, QStringLiteral("Message"), QStringLiteral("Send a message to remote player"));
    SetHint(NetMenuShowIP, QStringLiteral("Get IP address"),
            QStringLiteral("Get and display IP address for this computer"));

    SetHint(MatchMenu, QStringLiteral("Match"), QStringLiteral("Undo, redo, show and hide moves..."));
    SetHint(ListMenuUndoMove, QStringLiteral("Undo move"), QStringLiteral("Undo last move"));
    SetHint(ListMenuRedoMove, QStringLiteral("Redo move"), QStringLiteral("Redo to next move"));
    SetHint(ShowMoves1, QStringLiteral("Show moves"), QStringLiteral("Show or hide moves list"));
    SetHint(ListMenuSave, QStringLiteral("Save..."), QStringLiteral("Save match"));
    SetHint(ListMenuLoad, QStringLiteral("Open..."), QStringLiteral("Open saved match"));

    SetHint(HelpMenu, QStringLiteral("?"), QStringLiteral("Information..."));
    SetHint(RulersItem, QStringLiteral("Help"), QStringLiteral("Display short game information"));
    SetHint(DayTipMenuItem, QStringLiteral("Tip Of The Day"),
            QStringLiteral("Shows Tip Of The Day dialog box"));
    SetHint(Statistics1, QStringLiteral("Statistics"), QStringLiteral("Display statistics"));
    SetHint(AboutItem, QStringLiteral("About"), QStringLiteral("Show about box"));
}

void TReversiForm::FillStyleMenuImages(QMenu *menu)
{
    // The sub-menu is identified by its pointer. Any menu other than Figures1, Cursor1 or Help1 is
    // treated as the border menu.
    const StyleKind kind = menu == Figures1  ? StyleKind::Figures
                           : menu == Cursor1 ? StyleKind::Cursor
                           : menu == Help1   ? StyleKind::Help
                                             : StyleKind::Border;
    const QList<QAction *> items = menu->actions();
    // Only the first two actions get a picture, and only while an action has no icon yet. For
    // example, the first opening of the Figures sub-menu loads both pictures with style 0 and 1;
    // later openings load nothing.
    for (int style = 0; style < 2 && style < items.size(); ++style)
        if (items[style]->icon().isNull())
            items[style]->setIcon(QIcon(QPixmap::fromImage(StyleImage(kind, style, DataFolder()))));
}

int TReversiForm::ClientWidth() const
{
    // This is the central widget's size, which excludes the menu bar.
    return centralWidget()->width();
}
int TReversiForm::ClientHeight() const
{
    return centralWidget()->height();
}

void TReversiForm::SizeClientArea()
{
    // Worked example: with SqSize 50 and BoardSize 8, side is 440, the board plus a 20-pixel
    // margin on each side. With the list hidden (MovesListWidth 0), width is 440 and the status
    // panels get 176, 176 and 88.
    const int side = SqSize * BoardSize + 40;
    const int height = SqSize * BoardSize + TStatusBar::BarHeight + 40;
    // With the list shown, MovesListWidth is the scroll bar width plus 172. For a 16-pixel scroll
    // bar that is 188, so width is 628 and the panels get 251, 251 and 125. Integer division
    // leaves the three panels one pixel short of the width.
    const int width = SqSize * BoardSize + 40 + MovesListWidth;
    BoardArea->setGeometry(0, 0, side, side);
    // The moves panel sits to the right of the board and matches its height; the status bar spans
    // the full width below both.
    MovesListPanel->setGeometry(side, 0, MovesListWidth, side);
    MovesListPanel->setVisible(MovesVisible);
    // This runs after the panel's new geometry is set, so the list and toolbar are laid out for
    // the new panel size.
    MovesListPanelResize();
    ReversiStatusBar->setGeometry(0, side, width, TStatusBar::BarHeight);
    ReversiStatusBar->SetPanelWidth(0, width * 4 / 10);
    ReversiStatusBar->SetPanelWidth(1, width * 4 / 10);
    ReversiStatusBar->SetPanelWidth(2, width / 5);
    // Fixing the central widget's size and activating the layout now makes the fixed-size window
    // take the new size at once. RecentreAfterResize can then read the new frame.
    centralWidget()->setFixedSize(width, height);
    layout()->activate();
}

void TReversiForm::MovesListPanelResize()
{
    // The list fills the panel above the toolbar, which keeps its fixed 30-pixel height at the
    // bottom. For a 440-pixel panel the list is 410 high and the toolbar starts at y 410.
    MovesListBox->setGeometry(0, 0, MovesListPanel->width(),
                              MovesListPanel->height() - BtnsToolBar->height());
    BtnsToolBar->setGeometry(0, MovesListPanel->height() - BtnsToolBar->height(), MovesListPanel->width(),
                             BtnsToolBar->height());
}

void TReversiForm::RememberGeometry(int top, int left, int width, int height)
{
    // This records the frame before a resize; RecentreAfterResize uses it to keep the window's
    // centre in place.
    MF_t = top;
    MF_l = left;
    MF_w = width;
    MF_h = height;
}

void TReversiForm::RecentreAfterResize(int width, int height)
{
    // Integer division truncates toward zero: an odd change moves the window by half of it, rounded
    // toward zero.
    MF_l = MF_l + (MF_w - width) / 2;
    MF_t = MF_t + (MF_h - height) / 2;
    // The first move changes only the vertical position and keeps the current x; the second sets
    // both the recentred left and top.
    move(frameGeometry().x(), MF_t);
    move(MF_l, MF_t);
}
