// The tip of the day through the real window: it opens by itself once after the first paint when the
// setting allows, steps through the five tips in a cycle, and stores its check box and the tip shown last
// each time it closes.
#include "window/options_fixture.h"

#include "game/resstr.h"
#include "window/dialogs/DayTipForm.h"

#include "support_qt/modal_answer.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLockFile>
#include <QPlainTextEdit>
#include <cstdio>

class DayTipTest : public OptionsTest
{
  protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        answerer.custom = [this](QWidget *w) {
            auto *tip = qobject_cast<TDayTipForm *>(w);
            if (!tip) return false;
            shown << tip->TipsMemo->toPlainText();
            if (onTip) onTip(*tip);
            tip->OkBitBtn->click();
            return true;
        };
        TipIndex = 0;
    }

    QStringList shown;
    std::function<void(TDayTipForm &)> onTip;
};

TEST_F(DayTipTest, OpensAtStartOnTheTipAfterTheStoredOne)
{
    struct Case {
        const char *stored; // "currenttip"; nullptr: none
        int first;
    };
    for (const Case &c :
         {Case{nullptr, 0}, Case{"2", 3}, Case{"4", 0}, Case{"-5", 1}, Case{"2147483647", 0}}) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        Stored values = {{"options/showtips", "yes"}};
        if (c.stored) values["options/currenttip"] = c.stored;
        Start(values);
        ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(TipTexts[c.first])});
        EXPECT_TRUE(In().ToolTipWasShown);
        EXPECT_FALSE(In().TipShowTimer->isActive()); // once only
        EXPECT_EQ(StoredText("options", "currenttip"), QString::number(c.first));
        EXPECT_EQ(StoredText("options", "showtips"), "yes");
        form.reset();
        FreeSideDlg();
        ResetStore();
        shown.clear();
    }
}

TEST_F(DayTipTest, TheWindowAndItsCycle)
{
    Start({{"options/showtips", "no"}});
    WaitUntil([] { return false; }, 600);
    EXPECT_TRUE(shown.isEmpty()); // not by itself
    onTip = [](TDayTipForm &tip) {
        EXPECT_EQ(tip.windowTitle(), "Tip of the Day");
        EXPECT_EQ(tip.size(), QSize(321, 216));
        EXPECT_EQ(tip.ShowDayTipLabel->text(), "Welcome to \"Velto Reversi\"!");
        EXPECT_EQ(tip.ShowCheckBox->text(), "Show Tips on Startup");
        EXPECT_EQ(tip.OkBitBtn->text(), "Close");
        EXPECT_EQ(tip.NextTipBitBtn->text(), "Next Tip");
        EXPECT_FALSE(tip.ShowCheckBox->isChecked());
        EXPECT_TRUE(tip.TipsMemo->isReadOnly());
        // Five steps come back to the first tip.
        const QString first = tip.TipsMemo->toPlainText();
        QStringList seen;
        for (int i = 0; i < 5; ++i) {
            tip.NextTipBitBtn->click();
            seen << tip.TipsMemo->toPlainText();
        }
        EXPECT_EQ(seen.last(), first);
        EXPECT_EQ(seen.removeDuplicates(), 0);
        tip.ShowCheckBox->setChecked(true);
    };
    In().DayTipMenuItem->trigger(); // the menu shows it whatever the setting says
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QString::fromUtf8(TipTexts[0]));
    EXPECT_EQ(StoredText("options", "currenttip"), "0"); // five steps on from 0
    EXPECT_EQ(StoredText("options", "showtips"), "yes");
    EXPECT_TRUE(ShowTips);

    // A second opening in the same run shows the next tip; unchecking is stored at once.
    onTip = [](TDayTipForm &tip) { tip.ShowCheckBox->setChecked(false); };
    In().DayTipMenuItem->trigger();
    EXPECT_EQ(shown.value(1), QString::fromUtf8(TipTexts[1]));
    EXPECT_EQ(StoredText("options", "currenttip"), "1");
    EXPECT_EQ(StoredText("options", "showtips"), "no");
    EXPECT_FALSE(ShowTips);
}

// While another program holds the settings file's lock, closing the tip window does not wait for it: the
// choices stay with the game, and the end of the program writes them with everything else. Still locked
// then, the close's box names the lock; once it is let go, Retry stores them.
TEST_F(DayTipTest, ChoicesTheWindowCouldNotStoreAreStoredByTheClose)
{
    SettingsLockWait = std::chrono::milliseconds(300);
    Start({{"options/showtips", "yes"}, {"options/currenttip", "3"}});
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); })); // tip 4, at start
    const QString file = Registry().Location();
    QLockFile held(file + QStringLiteral(".lock"));
    ASSERT_TRUE(held.tryLock(0));

    onTip = [](TDayTipForm &tip) { tip.ShowCheckBox->setChecked(false); };
    QElapsedTimer timer;
    timer.start();
    In().DayTipMenuItem->trigger(); // tip 0
    const qint64 tipClosed = timer.elapsed();
    std::printf("the tip window closed %lld ms after Close with the lock held\n",
                static_cast<long long>(tipClosed));
    EXPECT_LT(tipClosed, SettingsLockWait.count()); // never the lock's wait
    EXPECT_FALSE(ShowTips);
    EXPECT_TRUE(TipChoicesUnsaved);
    EXPECT_EQ(StoredText("options", "showtips"), "yes");
    EXPECT_EQ(StoredText("options", "currenttip"), "4");

    QStringList boxes;
    answerer.custom = [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) return false;
        boxes << box->text();
        held.unlock();
        ClickMessageBoxButton(w, QMessageBox::Retry);
        return true;
    };
    form->close();
    form.reset();
    FreeSideDlg();
    SettingsLockWait = std::chrono::milliseconds(3000);
    EXPECT_EQ(boxes,
              QStringList{"Cannot save the settings and statistics in \"" + file +
                          "\": another program keeps it locked (its lock file \"" + file + ".lock\")."});
    EXPECT_FALSE(TipChoicesUnsaved);
    EXPECT_EQ(StoredText("options", "showtips"), "no");
    EXPECT_EQ(StoredText("options", "currenttip"), "0");
}
