// The View menu through the real window: the style commands reload only the pictures that changed and
// leave the game alone, the switches keep menu and settings dialog in step, and a picture that cannot be
// loaded leaves its style as it was.
#include "options_fixture.h"

#include "presentation/board_view.h"
#include "presentation/cursor_effects.h"
#include "presentation/skins.h"
#include "window/busy_animation.h"

#include <QChildEvent>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Loaded pictures hold 0 in every pixel's fourth byte: a marked first pixel tells a picture that stayed
// from one that was loaded again.
void Mark(TMemBlock *block)
{
    TBlockLock lock(block);
    if (lock.Pixels()) lock.Pixels()[0] |= 0xAB000000u;
}

bool Marked(TMemBlock *block)
{
    TBlockLock lock(block);
    return lock.Pixels() && lock.Pixels()[0] >> 24 == 0xABu;
}

struct TReloads {
    bool lines, figures, help;
    bool operator==(const TReloads &) const = default;
};

void MarkSkins()
{
    for (TMemBlock *b : {LinehImage.get(), LinevImage.get(), FigureImage.get(), HelpImage.get()})
        Mark(b);
}

// Counts the widgets added to the window's client area: the "Loading..." panel is one.
class TPanelCounter : public QObject
{
  public:
    explicit TPanelCounter(QWidget *area) { area->installEventFilter(this); }
    int added = 0;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child()->isWidgetType())
            ++added;
        return false;
    }
};

TReloads Reloads()
{
    EXPECT_EQ(Marked(LinehImage.get()), Marked(LinevImage.get()));
    return {!Marked(LinehImage.get()), !Marked(FigureImage.get()), !Marked(HelpImage.get())};
}
} // namespace

TEST_F(OptionsTest, StyleCommandsReloadOnlyWhatChangedAndTheGameGoesOn)
{
    struct Case {
        const char *name;
        TMenuItemOf item;
        TReloads reloads;
        int figures, cursor, help, border; // the styles afterwards (from Classic, Flaming, Velto, Dark Place)
    };
    const Case cases[] = {
        {"Dark Place to Hidden Power",
         [](const auto &in) { return in.SelBrdr1; },
         {true, false, false},
         1,
         1,
         0,
         0},
        {"Classic to Velto Amber",
         [](const auto &in) { return in.SelFig1; },
         {false, true, false},
         0,
         1,
         0,
         1},
        {"Flower Help", [](const auto &in) { return in.SelHlp2; }, {false, false, true}, 1, 1, 1, 1},
        {"Classic Cursor", [](const auto &in) { return in.SelCur1; }, {false, false, false}, 1, 0, 0, 1},
        {"the active figures again",
         [](const auto &in) { return in.SelFig2; },
         {false, false, false},
         1,
         1,
         0,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start({{"options/brdim", "10"}});
        PlayOpening(6);
        const TGameState before = Game();
        const QRect frame = form->frameGeometry();
        MarkSkins();
        TPanelCounter panels(form->centralWidget());
        c.item(In())->trigger();
        EXPECT_EQ(Reloads(), c.reloads);
        const TReloads none{false, false, false};
        EXPECT_EQ(panels.added, c.reloads == none ? 0 : 1); // "Loading..." shows only for a reload
        EXPECT_FALSE(BusyAnimationRunning);
        EXPECT_EQ(Game(), before);
        EXPECT_EQ(History->Count, before.count);
        EXPECT_EQ(form->frameGeometry(), frame);
        EXPECT_EQ(FigureSet, c.figures);
        EXPECT_EQ(CursorSet, c.cursor);
        EXPECT_EQ(HelpSet, c.help);
        EXPECT_EQ(BorderSet, c.border);
        EXPECT_EQ(FireCursor, c.cursor == 1);
        EXPECT_EQ(DialogSettingsFromGameState().figureItem, c.figures);
        EXPECT_EQ(DialogSettingsFromGameState().cursorItem, c.cursor);
        EXPECT_EQ(DialogSettingsFromGameState().helpItem, c.help);
        EXPECT_EQ(DialogSettingsFromGameState().borderItem, c.border);
        // The pictures keep the 10 x 10 size.
        EXPECT_EQ(FigureImageHeight, 392);
        EXPECT_EQ(HelpImageHeight, 98);
        EXPECT_EQ(BackBufferWidth, 530);
        EXPECT_EQ(In().View->animfrms(), c.figures == 0 ? 14 : 24);
        EXPECT_TRUE(boxes.isEmpty());
        form.reset();
        FreeSideDlg();
        ResetStore();
    }
}

TEST_F(OptionsTest, NewFiguresRenameTheColoursAndEndARunningFlip)
{
    Start();
    ASSERT_TRUE(AnimationOn);
    ClickSquare(2, 4); // C4: the computer answers once its flip has ended, and its own flip starts
    ASSERT_TRUE(In().MoveAnimationEnabled);
    In().SelFig1->trigger();
    EXPECT_FALSE(In().MoveAnimationEnabled);
    EXPECT_LE(In().CurrentAnimFrame, 14);
    EXPECT_TRUE(Panel(1).startsWith("Yellow ")) << Panel(1).toStdString();
    EXPECT_TRUE(Panel(1).contains(" : Green ")) << Panel(1).toStdString();
    ASSERT_TRUE(WaitUntil([] { return History->Count == 2; }));
    Settings([](TSideDlg &d) {
        EXPECT_EQ(d.RadioButton3->text(), "&Yellow");
        EXPECT_EQ(d.RadioButton4->text(), "&Green");
        return false;
    });
}

TEST_F(OptionsTest, SwitchesKeepMenuAndDialogInStep)
{
    Start();
    ASSERT_TRUE(AnimationOn && SoundOn && !MusicOn);
    In().Animation1->trigger();
    In().Sound1->trigger();
    In().Music1->trigger();
    EXPECT_FALSE(AnimationOn || SoundOn);
    EXPECT_TRUE(MusicOn);
    EXPECT_FALSE(In().MusicPaused);
    EXPECT_FALSE(In().Animation1->isChecked() || In().Sound1->isChecked());
    EXPECT_TRUE(In().Music1->isChecked());
    const DialogSettings v = DialogSettingsFromGameState();
    EXPECT_FALSE(v.animation || v.sound);
    EXPECT_TRUE(v.music);
    In().Music1->trigger();
    EXPECT_FALSE(MusicOn);
    EXPECT_TRUE(In().MusicPaused);
    EXPECT_FALSE(DialogSettingsFromGameState().music);

    // Without animation a move is shown at once and plays the plain move sound.
    QList<unsigned> sounds;
    QObject::connect(form.get(), &TReversiForm::SoundRequested, [&](unsigned i) { sounds << i; });
    ClickSquare(2, 4);
    EXPECT_FALSE(In().MoveAnimationEnabled);
    EXPECT_TRUE(sounds.contains(SND_STMOVE));
    EXPECT_FALSE(sounds.contains(SND_MOVE2));
}

// The View menu changes the game's settings only; the settings dialog opens on them.
TEST_F(OptionsTest, TheDialogOpensOnWhatTheViewMenuChose)
{
    Start();
    ASSERT_TRUE(FigureSet == 1 && CursorSet == 1 && HelpSet == 0 && BorderSet == 1);
    for (QAction *item :
         {In().SelFig1, In().SelCur1, In().SelHlp2, In().SelBrdr1, In().Animation1, In().Sound1, In().Music1})
        item->trigger();
    DialogSettings expected = DialogSettingsFromGameState();
    EXPECT_TRUE(expected.figureItem == 0 && expected.cursorItem == 0 && expected.helpItem == 1 &&
                expected.borderItem == 0);
    EXPECT_FALSE(expected.animation || expected.sound);
    EXPECT_TRUE(expected.music);
    bool same = false;
    Settings([&](TSideDlg &d) {
        same = d.Values() == expected;
        return false;
    });
    EXPECT_TRUE(same);
    // Switched back from the menu, the next showing follows again.
    In().Music1->trigger();
    expected.music = false;
    Settings([&](TSideDlg &d) {
        same = d.Values() == expected;
        return false;
    });
    EXPECT_TRUE(same);
}

TEST_F(OptionsTest, APictureThatCannotBeLoadedKeepsItsStyle)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir().mkpath(folder.filePath("DATA")));
    const QDir data(ProgramFolderForTests() + "/DATA");
    for (const QString &name : data.entryList({"*.jpg"}, QDir::Files)) {
        if (name == "Figs1.jpg" || name == "Lineh1.jpg") continue;
        ASSERT_TRUE(QFile::copy(data.filePath(name), folder.filePath("DATA/" + name)));
    }
    TReversiForm::TOptions options;
    options.ProgramFolder = folder.path();
    form = std::make_unique<TReversiForm>(options);
    CreateSideDlg();
    form->show();
    ASSERT_FALSE(form->TerminateRequested());
    PlayOpening(2);
    const TGameState before = Game();

    In().SelFig1->trigger();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("ERROR: The board pictures could not be loaded.\n"));
    EXPECT_TRUE(boxes[0].contains("Figs1.jpg")) << boxes[0].toStdString();
    EXPECT_EQ(FigureSet, 1);
    EXPECT_EQ(SideDlg->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(FigureImageWidth, 1525);
    EXPECT_EQ(In().View->animfrms(), 24);
    EXPECT_EQ(GetWhiteName(), "Bright");
    EXPECT_EQ(Game(), before);

    // Through the dialog, together with a change that works.
    Settings([](TSideDlg &d) {
        d.ComboBox6->setCurrentIndex(0);
        d.ComboBox3->setCurrentIndex(1);
        return true;
    });
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains("Lineh1.jpg")) << boxes[1].toStdString();
    EXPECT_EQ(BorderSet, 1);
    EXPECT_EQ(HelpSet, 1);
    EXPECT_EQ(SideDlg->Values().borderItem, 1);
    EXPECT_TRUE(LinehImage && LinevImage);
}

// Counts the paints of the widgets it watches.
class TPaintCounter : public QObject
{
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(OptionsTest, ASlowReloadKeepsTheWindowLiveAndTheGameAsItWas)
{
    Start({{"options/anief", "no"}});
    const std::int32_t sq = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, sq), RowOf(BoardSize, sq));
    ASSERT_EQ(History->Count, 2); // the human's move and the computer's answer
    const tBoard before = Boards[0];
    const std::int32_t figures = FigureSet, help = HelpSet;
    // The reload waits until the test has seen what it needs.
    std::atomic<bool> release{false};
    SlowReload(*form, release);
    TPaintCounter panelPaints;
    int passes = 0;
    bool suspended = true, refused = true;
    In().OnWaitPass = [&](TReversiForm::TWaitKind kind) {
        if (kind != TReversiForm::TWaitKind::Skins) return;
        if (passes++ == 0) {
            for (QWidget *w : form->centralWidget()->findChildren<QWidget *>())
                if (w->size() == QSize(200, 60)) w->installEventFilter(&panelPaints);
            // Nothing may change the game or the pictures meanwhile; the board draws nothing.
            const std::int32_t next = FirstLegalSquare();
            ClickSquare(ColumnOf(BoardSize, next), RowOf(BoardSize, next));
            In().NewGameItem->trigger();
            form->ListMenuUndoMoveClick();
            form->HintItemClick();
            (help == 0 ? In().SelHlp2 : In().SelHlp1)->trigger();
            form->OptionsItemClick();
            form->AnimationTimerTimer();
            refused = History->Count == 2 && Boards[0] == before && HelpSet == help;
            suspended = In().View->Suspended && form->Reloading();
        }
        // The panel keeps showing frames while the pictures load.
        if (panelPaints.paints >= 3) release = true;
    };
    (figures == 0 ? In().SelFig2 : In().SelFig1)->trigger();
    In().OnSkinReload = nullptr;
    In().OnWaitPass = nullptr;
    EXPECT_TRUE(release) << "the panel showed " << panelPaints.paints << " frames in " << passes << " passes";
    EXPECT_TRUE(refused);
    EXPECT_TRUE(suspended);
    EXPECT_TRUE(answerer.seen.isEmpty()) << answerer.seen.join('\n').toStdString();
    EXPECT_EQ(FigureSet, 1 - figures);
    EXPECT_FALSE(In().View->Suspended || form->Reloading());
    EXPECT_EQ(Boards[0], before);
    // The game goes on.
    const std::int32_t next = FirstLegalSquare();
    ClickSquare(ColumnOf(BoardSize, next), RowOf(BoardSize, next));
    EXPECT_EQ(History->Count, 4);
}

// The reload builds its pictures apart: while it loads, the pictures the window has stay as they are, and
// the new ones come in whole once the loading has ended.
TEST_F(OptionsTest, TheShownPicturesStayUntilTheReloadHasEnded)
{
    Start();
    const std::int32_t figures = FigureSet;
    const TMemBlock *shown = FigureImage.get();
    const std::int32_t width = FigureImageWidth;
    std::atomic<bool> release{false};
    SlowReload(*form, release);
    int passes = 0;
    bool unchanged = true;
    In().OnWaitPass = [&](TReversiForm::TWaitKind kind) {
        if (kind != TReversiForm::TWaitKind::Skins) return;
        ++passes;
        release = true;
        unchanged = unchanged && FigureImage.get() == shown && FigureImageWidth == width;
    };
    (figures == 0 ? In().SelFig2 : In().SelFig1)->trigger();
    In().OnSkinReload = nullptr;
    In().OnWaitPass = nullptr;
    EXPECT_GE(passes, 1);
    EXPECT_TRUE(unchanged);
    EXPECT_NE(FigureImage.get(), shown);
    EXPECT_EQ(FigureImageWidth, FigureFrameCount(1 - figures) * SqSize);
}

// The move list shown or hidden while the pictures load keeps the window's centre: the reload's own
// re-centring starts from the window as it is once the pictures are in, not as it was before.
TEST_F(OptionsTest, TheMoveListSwitchedDuringAReloadKeepsTheWindowsCentre)
{
    Start();
    form->move(100, 80);
    QApplication::processEvents();
    const QPoint centre = form->frameGeometry().center();
    const int width = form->frameGeometry().width();
    const int list = In().MovesListWidth;
    std::atomic<bool> release{false};
    SlowReload(*form, release);
    bool switched = false;
    OnceInWait(*form, TReversiForm::TWaitKind::Skins, switched, [&] {
        In().ShowMoves1->trigger();
        release = true;
    });
    (BorderSet == 0 ? In().SelBrdr2 : In().SelBrdr1)->trigger();
    In().OnSkinReload = nullptr;
    In().OnWaitPass = nullptr;
    ASSERT_TRUE(switched);
    EXPECT_FALSE(In().MovesVisible || In().ShowMoves1->isChecked());
    EXPECT_EQ(form->frameGeometry().width(), width - list);
    EXPECT_LE(std::abs(form->frameGeometry().center().x() - centre.x()), 1);
    EXPECT_EQ(form->frameGeometry().center().y(), centre.y());
}
