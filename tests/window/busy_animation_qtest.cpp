// The busy-animation threads: the panel shows at once, frames keep coming every 50 ms while the owner
// works, the owner's wait ends after the last frame, and the panel leaves no trace.
#include "window/busy_animation.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace
{
// Every panel is made a child of a shown 568 x 549 canvas, and TearDown fails the test if
// BusyAnimationRunning is still set, so each test must wait for its thread.
class BusyAnimationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        canvas = std::make_unique<QWidget>();
        canvas->resize(568, 549);
        canvas->show();
        // Lets the canvas actually show before any panel is put on it.
        QApplication::processEvents();
    }
    void TearDown() override { ASSERT_FALSE(BusyAnimationRunning) << "a thread was left running"; }

    // findChildren searches all descendants, so this counts every visible widget under the canvas,
    // not only direct children.
    int Panels() const
    {
        int n = 0;
        for (QWidget *w : canvas->findChildren<QWidget *>())
            n += w->isVisible();
        return n;
    }

    std::unique_ptr<QWidget> canvas;
};

// Pixels of the panel's caption area that differ from its face.
int CaptionPixels(const QImage &frame)
{
    // The face colour is sampled at (100, 5), above the caption box; the box is x 60..159 and y
    // 15..44, 3000 pixels at most.
    const QRgb face = frame.pixel(100, 5);
    int n = 0;
    for (int y = 15; y < 45; ++y)
        for (int x = 60; x < 160; ++x)
            n += frame.pixel(x, y) != face;
    return n;
}
} // namespace

TEST_F(BusyAnimationTest, PanelShowsItsFirstFrameAtOnceAndKeepsDrawingUntilTerminated)
{
    // The expected origin is pinned for this canvas size and the 19 passed in.
    const QPoint at = BusyPanelOrigin(canvas->width(), canvas->height(), 19);
    EXPECT_EQ(at, QPoint(184, 235));
    // Runs the same checks on both thread kinds through their TBusyThread base.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        std::unique_ptr<TBusyThread> busy;
        if (kind == 0)
            busy = std::make_unique<TConnectThread>(canvas.get(), at.x(), at.y());
        else
            busy = std::make_unique<TUnPackThread>(canvas.get(), at.x(), at.y());
        EXPECT_EQ(busy->FramesDrawn(), 0) << "created suspended";
        busy->Resume();
        // The owner may now block without handling events: the first frame is already on the panel.
        EXPECT_TRUE(BusyAnimationRunning);
        EXPECT_GE(busy->FramesDrawn(), 1);
        ASSERT_NE(busy->Panel(), nullptr);
        EXPECT_TRUE(busy->Panel()->isVisible());
        EXPECT_EQ(busy->Panel()->geometry(), QRect(at, QSize(200, 60)));
        EXPECT_GT(CaptionPixels(busy->Panel()->grab().toImage()), 20) << "the caption shows in frame 0";
        // Frames keep coming while the owner works.
        const int before = busy->FramesDrawn();
        // The main thread handles events in 10 ms slices for up to 5 s while waiting for three
        // more frames, as an owner doing its own work would.
        QDeadlineTimer deadline(5000);
        while (busy->FramesDrawn() < before + 3 && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_GE(busy->FramesDrawn(), before + 3);
        // Terminate alone is not enough: WaitForBusyAnimation must return before the frame count
        // is read as final.
        busy->Terminate();
        WaitForBusyAnimation();
        EXPECT_FALSE(BusyAnimationRunning);
        const int last = busy->FramesDrawn();
        QApplication::processEvents();
        EXPECT_EQ(busy->FramesDrawn(), last) << "no frame after the wait";
        // Destroying the thread must take its panel along, leaving no visible widget on the
        // canvas.
        busy.reset();
        EXPECT_EQ(Panels(), 0) << "the panel goes with its thread";
    }
}

TEST_F(BusyAnimationTest, ThreadTerminatedBeforeItRanStillDrawsOnceAndIsWaitedFor)
{
    // Terminate comes before Resume here, yet exactly one frame is still expected.
    TUnPackThread busy(canvas.get(), 0, 0);
    busy.Terminate();
    busy.Resume();
    EXPECT_EQ(busy.FramesDrawn(), 1);
    WaitForBusyAnimation();
    EXPECT_FALSE(BusyAnimationRunning);
}

// Counts the paints of the widgets it watches.
class TPaintCounter : public QObject
{
  public:
    // Atomic because the work, running on another thread, reads it while the event filter
    // increments it.
    std::atomic<int> paints{0};

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        // Returns the base result, so counting never stops a paint from happening.
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(BusyAnimationTest, TheWorkRunsOnItsOwnThreadWhileThePanelAnimates)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> offMain{false}, sawRunning{false};
    TPaintCounter counter;
    int panelsDuring = 0;
    // The first callable is the work and is checked to run off the main thread; the second
    // inspects the canvas while the panel is up, records how many panels show and installs the
    // counter once per widget, the "counted" property keeping a widget from getting the filter
    // twice.
    RunBehindBusyAnimation<TUnPackThread>(
        canvas.get(), QPoint(10, 10),
        [&] {
            offMain = std::this_thread::get_id() != mainThread;
            sawRunning = BusyAnimationRunning.load();
            // The work ends once the panel has shown a few frames: the main thread keeps painting.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // The work ends only after three paints or 5 s, so the paint count proves frames
            // reached the screen while it ran.
            while (counter.paints < 3 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [&] {
            panelsDuring = Panels();
            for (QWidget *w : canvas->findChildren<QWidget *>())
                if (!w->property("counted").isValid()) {
                    w->setProperty("counted", true);
                    w->installEventFilter(&counter);
                }
        });
    EXPECT_TRUE(offMain);
    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(panelsDuring, 1);
    EXPECT_GE(counter.paints, 3) << "frames reached the screen while the work ran";
    EXPECT_FALSE(BusyAnimationRunning);
    EXPECT_EQ(Panels(), 0);
}

TEST_F(BusyAnimationTest, WhatTheWorkThrowsIsThrownToTheOwner)
{
    // The exception must come out of RunBehindBusyAnimation itself, and afterwards no thread runs
    // and no panel is left.
    EXPECT_THROW(RunBehindBusyAnimation<TConnectThread>(canvas.get(), QPoint(10, 10),
                                                        [] { throw std::runtime_error("load failed"); }),
                 std::runtime_error);
    EXPECT_FALSE(BusyAnimationRunning);
    EXPECT_EQ(Panels(), 0);
}
