// The About box and the splash window, offscreen: the box shows the intro's frames, closes on a click and
// leaves no thread behind; the main window's About command opens it; the splash shows its English picture.
#include "platform/async_timer.h"
#include "presentation/intro.h"
#include "support_qt/modal_answer.h"
#include "window/ReversiFormTestAccess.h"
#include "window/dialogs/AboutBox.h"
#include "window/dialogs/StartUpForm.h"
#include "window/window_fixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

namespace
{

// Threads of this process named IntroThread.
int IntroThreads()
{
    int n = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "IntroThread") ++n;
    }
    return n;
}

template <class F> bool Until(F done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

TEST(AboutBox, ShowsTheIntroAndClosesOnAClick)
{
    for (int opening = 0; opening < 2; ++opening) {
        QElapsedTimer sinceCreated;
        sinceCreated.start();
        auto box = std::make_unique<TAboutBox>();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("About..."));
        EXPECT_EQ(box->size(), QSize(380, 260));
        EXPECT_EQ(box->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(box->AnimationTimer->Enabled());
        EXPECT_EQ(box->AnimationTimer->Interval(), 10);
        EXPECT_TRUE(Until([] { return IntroThreads() == 1; })) << "one intro thread runs";

        box->show();
        ASSERT_TRUE(Until([&] { return box->Intro()->IntroRenderVars().ScrlPos >= 1; }));
        // Every opening starts from the start values: the message enters from the right edge. It moves a
        // pixel a tick, and ticks never come quicker than every 25 ms (a busy machine only slows them), so
        // an intro that went on from the last opening's place (8 or more) would be further on than this.
        const qint64 ticksAtMost = sinceCreated.elapsed() / 25 + 1;
        EXPECT_LE(box->Intro()->IntroRenderVars().ScrlPos, ticksAtMost + 1) << "opening " << opening;
        EXPECT_EQ(box->Intro()->IntroRenderVars().alfa, 1536);
        EXPECT_EQ(box->Intro()->IntroRenderVars().beta, 40);
        ASSERT_TRUE(Until([&] { return box->Intro()->IntroRenderVars().ScrlPos >= 8; }))
            << "the animation runs";

        // The window shows the intro's frame the right way up: its top row is the frame's last.
        const QImage shown = box->grab().toImage();
        const std::span<const std::uint32_t> frame = box->Intro()->Frame();
        ASSERT_EQ(shown.size(), QSize(380, 260));
        for (const QPoint p : {QPoint(0, 0), QPoint(189, 130), QPoint(379, 259), QPoint(60, 250)})
            EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, frame[static_cast<std::size_t>((259 - p.y()) * 380 + p.x())])
                << p.x() << "," << p.y();

        ClickAt(box.get(), QPoint(100, 100));
        EXPECT_FALSE(box->isVisible());
        box.reset();
        EXPECT_EQ(IntroThreads(), 0) << "the intro thread ends with the box";
    }
}

TEST(AboutBox, TheAboutCommandOpensTheBoxModally)
{
    TReversiForm::TOptions options;
    options.ProgramFolder = ProgramFolderForTests();
    auto form = std::make_unique<TReversiForm>(options);
    ASSERT_FALSE(form->TerminateRequested());
    form->show();

    bool opened = false, animated = false;
    AnswerNextModal([&](QWidget *w) {
        auto *box = qobject_cast<TAboutBox *>(w);
        opened = box != nullptr;
        if (!box) {
            w->close();
            return;
        }
        EXPECT_EQ(box->parentWidget(), form.get());
        animated = Until([box] { return box->Intro()->IntroRenderVars().ScrlPos >= 4; });
        ClickAt(box, QPoint(10, 10));
    });
    In(*form).AboutItem->trigger();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(animated) << "frames follow the intro thread while the box is modal";
    EXPECT_EQ(IntroThreads(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(StartUpForm, ShowsItsEnglishPictureInTheMiddleOfTheDesktop)
{
    TStartUpForm splash;
    EXPECT_EQ(splash.size(), QSize(252, 125));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.StartUpImage_ENG->isVisibleTo(&splash));
    EXPECT_FALSE(splash.StartUpImage_RUS->isVisibleTo(&splash));
    for (const QLabel *picture : {splash.StartUpImage_ENG, splash.StartUpImage_RUS}) {
        EXPECT_EQ(picture->geometry(), QRect(0, 0, 252, 125));
        EXPECT_EQ(picture->pixmap().size(), QSize(254, 127)) << "the pictures decode";
        EXPECT_EQ(picture->alignment(), Qt::AlignCenter);
    }
    splash.ShowAndRepaint();
    EXPECT_TRUE(splash.isVisible());
    const QPoint off =
        splash.geometry().center() - QApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(off.manhattanLength(), 2) << "centred on the desktop";
    EXPECT_FALSE(splash.StartUpImage_RUS->isVisible());

    // The picture's 1-pixel edge is cut off: the window's corner shows the picture's pixel (1, 1).
    const QImage shown = splash.grab().toImage();
    const QImage picture = splash.StartUpImage_ENG->pixmap().toImage();
    EXPECT_EQ(shown.pixel(0, 0), picture.pixel(1, 1));
    EXPECT_EQ(shown.pixel(251, 124), picture.pixel(252, 125));
}

TEST(StartUpForm, StepsAsideForAMessageAtStartUp)
{
    TStartUpForm splash;
    splash.ShowAndRepaint();
    ASSERT_TRUE(splash.isVisible());
    QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("ERROR: a message at start-up"));
    box.show();
    box.activateWindow();
    EXPECT_TRUE(Until([&] { return !splash.isVisible(); }, 2000)) << "the message is not covered";
}
