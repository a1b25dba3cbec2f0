// For the tests, the screenshot tools and the start-up bench only: the game itself never includes this
// header. The main window keeps its fields private; this names them, under their own names, for code that
// has to drive the window from outside and look at what it did: In(form).NewGameItem->trigger(),
// In(form).Net->Conversation.
//
// A value of it is a set of references into one window, as cheap to make as it is to throw away, and only
// good while that window lives.
#pragma once

#include "window/ReversiForm.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// Each member is a reference bound once to the same-named field of one window, so reads and writes
// act on that window's state. No value is copied or owned here. Copying a TReversiFormTestAccess
// binds the copy to the same fields, and assigning one to another does not compile, since
// reference members cannot be reseated.
struct TReversiFormTestAccess {
    // Every reference member has to be bound in this list, because C++ rejects a reference left
    // unbound. So a field added to the struct will not build until it is named here too.
    explicit TReversiFormTestAccess(TReversiForm &form)
        : OnWaitPass(form.OnWaitPass), OnSkinReload(form.OnSkinReload), Net(form.Net),
          RepeatButtonType(form.RepeatButtonType), RepeatButtonProcessed(form.RepeatButtonProcessed),
          MatchFolder(form.MatchFolder), MusicStream(form.MusicStream), MusicPaused(form.MusicPaused),
          MusicSearchRecord(form.MusicSearchRecord), MusicPreview(form.MusicPreview), View(form.View),
          MoveAnimationEnabled(form.MoveAnimationEnabled),
          CursorAnimationEnabled(form.CursorAnimationEnabled),
          HelpAnimationEnabled(form.HelpAnimationEnabled), UndoRedoF(form.UndoRedoF),
          HelpMoveNoMoves1st(form.HelpMoveNoMoves1st), NewPosX(form.NewPosX), NewPosY(form.NewPosY),
          OldPosX(form.OldPosX), OldPosY(form.OldPosY), CurrentAnimFrame(form.CurrentAnimFrame),
          HelpMoveAnimFrame(form.HelpMoveAnimFrame), SqHalf(form.SqHalf),
          ShutDownServerListing(form.ShutDownServerListing), chartcode(form.chartcode),
          charttype(form.charttype), JustStartedNetGame(form.JustStartedNetGame),
          MovesListWidth(form.MovesListWidth), MovesVisible(form.MovesVisible),
          ForceConnect(form.ForceConnect), ForceConnectStr(form.ForceConnectStr),
          ForceLoadGame(form.ForceLoadGame), ForceLoadGameStr(form.ForceLoadGameStr),
          ToolTipWasShown(form.ToolTipWasShown), FindFirstOk(form.FindFirstOk), MF_t(form.MF_t),
          MF_l(form.MF_l), MF_w(form.MF_w), MF_h(form.MF_h), Settings(form.Settings), Sound(form.Sound),
          GameMenu(form.GameMenu), NewGameItem(form.NewGameItem), HintItem(form.HintItem),
          OptionsItem(form.OptionsItem), ExitItem(form.ExitItem), ViewMenu(form.ViewMenu),
          Figures1(form.Figures1), Cursor1(form.Cursor1), Help1(form.Help1), Border1(form.Border1),
          SelFig1(form.SelFig1), SelFig2(form.SelFig2), SelCur1(form.SelCur1), SelCur2(form.SelCur2),
          SelHlp1(form.SelHlp1), SelHlp2(form.SelHlp2), SelBrdr1(form.SelBrdr1), SelBrdr2(form.SelBrdr2),
          Animation1(form.Animation1), Sound1(form.Sound1), Music1(form.Music1),
          Soundvolume1(form.Soundvolume1), Musicsource1(form.Musicsource1), NetMenu(form.NetMenu),
          NetMenuConnect(form.NetMenuConnect), NetMenuListing(form.NetMenuListing),
          NetMenuDisconnect(form.NetMenuDisconnect), NetMenuSendMessage(form.NetMenuSendMessage),
          NetMenuShowIP(form.NetMenuShowIP), MatchMenu(form.MatchMenu),
          ListMenuUndoMove(form.ListMenuUndoMove), ListMenuRedoMove(form.ListMenuRedoMove),
          ShowMoves1(form.ShowMoves1), ListMenuSave(form.ListMenuSave), ListMenuLoad(form.ListMenuLoad),
          HelpMenu(form.HelpMenu), RulersItem(form.RulersItem), DayTipMenuItem(form.DayTipMenuItem),
          Statistics1(form.Statistics1), AboutItem(form.AboutItem), BoardArea(form.BoardArea),
          ReversiStatusBar(form.ReversiStatusBar), MovesListPanel(form.MovesListPanel), Panel1(form.Panel1),
          MovesListBox(form.MovesListBox), BtnsToolBar(form.BtnsToolBar),
          SpeedButtonUndo(form.SpeedButtonUndo), SpeedButtonRedo(form.SpeedButtonRedo),
          SpeedButtonFromThis(form.SpeedButtonFromThis), SpeedButtonFromEnd(form.SpeedButtonFromEnd),
          TrayIcon(form.TrayIcon), TipShowTimer(form.TipShowTimer), MusicPingTimer(form.MusicPingTimer),
          DelayTimer(form.DelayTimer), RepeatTimer(form.RepeatTimer), AnimationTimer(form.AnimationTimer)
    {
    }

    // The hooks of the waits that keep handling events, and of the skin reload's thread.
    std::function<void(TReversiForm::TWaitKind)> &OnWaitPass;
    std::function<void()> &OnSkinReload;

    // This is a reference to the window's pointer, not a copy of it. If the window later replaces
    // or clears Net, In(form).Net sees that at once. It can be null, which the window's own rules
    // allow for: CallAllowed tests Net before reading Net->Conversation.
    TNetLink *&Net;

    int &RepeatButtonType;
    bool &RepeatButtonProcessed;
    QString &MatchFolder;

    HSTREAM &MusicStream;
    bool &MusicPaused;
    std::shared_ptr<TFolderSearch> &MusicSearchRecord;
    // This is a reference to a pointer-to-const. A test can make the window point at another
    // slider, but it cannot change a slider through this member.
    const QSlider *&MusicPreview;

    // This refers to the window's own unique_ptr, so ownership stays with the window. Resetting or
    // reassigning it through here replaces or destroys the window's board view itself.
    std::unique_ptr<TBoardView> &View;
    // In a declaration listing several names, each name needs its own &. The same holds for the
    // pointer references below, such as QAction *&.
    bool &MoveAnimationEnabled, &CursorAnimationEnabled, &HelpAnimationEnabled;
    // ContinueAllowed requires this flag to be true, so a test that sets it puts the window in the
    // browsing state that rule checks for.
    bool &UndoRedoF;
    bool &HelpMoveNoMoves1st;
    std::int32_t &NewPosX, &NewPosY, &OldPosX, &OldPosY;
    std::int32_t &CurrentAnimFrame, &HelpMoveAnimFrame;

    int &SqHalf;
    bool &ShutDownServerListing;
    int &chartcode, &charttype;
    bool &JustStartedNetGame;
    int &MovesListWidth;
    bool &MovesVisible;
    bool &ForceConnect;
    QString &ForceConnectStr;
    bool &ForceLoadGame;
    QString &ForceLoadGameStr;
    bool &ToolTipWasShown;
    bool &FindFirstOk;
    int &MF_t, &MF_l, &MF_w, &MF_h;
    // Changes made through this member land in the window's settings object, not in a copy.
    SettingsFields &Settings;
    TSoundEffects &Sound;

    QMenu *&GameMenu;
    // These are the actions the window created. Calling trigger() on one runs the same handler a
    // click would. The handler checks its command's rule first, such as NewGameAllowed, so a test
    // sees exactly what a user would get in that state.
    QAction *&NewGameItem, *&HintItem, *&OptionsItem, *&ExitItem;
    QMenu *&ViewMenu;
    QMenu *&Figures1, *&Cursor1, *&Help1, *&Border1;
    QAction *&SelFig1, *&SelFig2, *&SelCur1, *&SelCur2;
    QAction *&SelHlp1, *&SelHlp2, *&SelBrdr1, *&SelBrdr2;
    QAction *&Animation1, *&Sound1, *&Music1;
    QAction *&Soundvolume1, *&Musicsource1;
    QMenu *&NetMenu;
    QAction *&NetMenuConnect, *&NetMenuListing, *&NetMenuDisconnect;
    QAction *&NetMenuSendMessage, *&NetMenuShowIP;
    QMenu *&MatchMenu;
    QAction *&ListMenuUndoMove, *&ListMenuRedoMove, *&ShowMoves1;
    QAction *&ListMenuSave, *&ListMenuLoad;
    QMenu *&HelpMenu;
    QAction *&RulersItem, *&DayTipMenuItem, *&Statistics1, *&AboutItem;

    TBoardArea *&BoardArea;
    TStatusBar *&ReversiStatusBar;
    QFrame *&MovesListPanel;
    QFrame *&Panel1;
    TMovesListBox *&MovesListBox;
    QFrame *&BtnsToolBar;
    QToolButton *&SpeedButtonUndo, *&SpeedButtonRedo;
    QToolButton *&SpeedButtonFromThis, *&SpeedButtonFromEnd;
    QSystemTrayIcon *&TrayIcon;
    QTimer *&TipShowTimer, *&MusicPingTimer, *&DelayTimer, *&RepeatTimer;
    // As with View, ownership stays with the window. Resetting this member stops or replaces the
    // window's animation timer for good.
    std::unique_ptr<TAsyncTimer> &AnimationTimer;
};

// The fields of form, for a test or a screenshot tool.
inline TReversiFormTestAccess In(TReversiForm &form)
{
    // The constructor is explicit, so a form never turns into one of these by accident. In is the
    // short way to make one on purpose.
    return TReversiFormTestAccess(form);
}
