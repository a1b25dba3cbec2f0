// Busy animations: while work keeps the game waiting (opening a call, reloading the skins), a thread of
// its own draws a small panel with an icon and a blinking caption over the middle of the window, a frame
// every 50 ms, until it is told to stop.
//
// The owner's protocol, the same everywhere:
//
//     TUnPackThread busy(centralWidget(), origin.x(), origin.y());   // created suspended
//     busy.Resume();              // the panel shows its first frame before this returns
//     ... the work, while the main thread keeps handling its events ...
//     busy.Terminate();
//     WaitForBusyAnimation();     // the thread has drawn its last frame
//     // going out of scope removes the panel; the owner then redraws as usual
//
// or, the same in one call: RunBehindBusyAnimation<TUnPackThread>(canvas, origin, work, pass), which runs
// the work on a thread of its own.
//
// The thread renders each frame into pixels of its own and hands it to a small child window of the
// canvas, which shows it when the main thread handles its events: only the main thread paints. The first
// frame is painted at once by Resume.
#pragma once

#include "window/window_layer.h"

#include "presentation/busy_frame.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QWidget;
class TBusyPanel;

// True from Resume until the thread has drawn its last frame after Terminate. Set by Resume itself, so an
// owner that terminates a thread that has not yet begun to run still waits for it.
extern std::atomic<bool> BusyAnimationRunning;

class TBusyThread
{
  public:
    virtual ~TBusyThread();
    TBusyThread(const TBusyThread &) = delete;
    TBusyThread &operator=(const TBusyThread &) = delete;

    // Starts the frame loop; returns once the first frame is on the panel.
    void Resume();
    // Asks the loop to end after its current frame.
    void Terminate();
    bool Terminated() const { return terminated.load(); }

    // Frames drawn so far, frames the panel has shown on screen, and the last one (for the window and for
    // tests).
    int FramesDrawn() const { return frames.load(); }
    int FramesShown() const { return shown.load(); }
    QImage LastFrame() const;
    QWidget *Panel() const;

  protected:
    // ACanvas is the window area the panel is shown on, (X, Y) the panel's top-left corner there.
    TBusyThread(QWidget *ACanvas, int X, int Y, TBusyPicture icon, const QString &caption);

  private:
    void Execute();

    TBusyArt art;
    QPointer<TBusyPanel> panel;
    int ofsx, ofsy;
    int pr = 0; // the frame counter, the thread's own
    std::atomic<bool> terminated{false};
    std::atomic<int> frames{0};
    std::atomic<int> shown{0};
    std::atomic<bool> repaintPosted{false};
    mutable std::mutex lock;
    std::condition_variable wake;
    std::vector<std::uint32_t> lastFrame;
    TBusyPanel *target = nullptr; // the panel while it exists; guarded by lock
    std::thread thread;
    friend class TBusyPanel;
};

// "Connecting...": opening a call to a peer.
class TConnectThread final : public TBusyThread
{
  public:
    TConnectThread(QWidget *ACanvas, int X, int Y);
};

// "Loading...": reloading the skin pictures with a new layout.
class TUnPackThread final : public TBusyThread
{
  public:
    TUnPackThread(QWidget *ACanvas, int X, int Y);
};

// The panel's top-left corner: centred over a client area of the given size, above its status bar.
QPoint BusyPanelOrigin(int clientWidth, int clientHeight, int statusBarHeight);

// The owner's wait after Terminate: returns once BusyAnimationRunning is false.
void WaitForBusyAnimation();

// Runs work on a thread of its own while the calling (main) thread keeps handling its events, and calls
// pass there on every turn of that wait. Returns when the work has ended; what the work threw is thrown
// here. The work must not touch widgets, nor anything the events handled meanwhile may touch.
void RunWhileHandlingEvents(const std::function<void()> &work, const std::function<void()> &pass);

// Runs work behind a busy animation of kind TThread on canvas at origin, with the whole protocol above:
// the work on a thread of its own, the panel animating meanwhile (RunWhileHandlingEvents).
template <class TThread>
void RunBehindBusyAnimation(QWidget *canvas, QPoint origin, const std::function<void()> &work,
                            const std::function<void()> &pass = {})
{
    TThread busy(canvas, origin.x(), origin.y());
    busy.Resume();
    try {
        RunWhileHandlingEvents(work, pass);
    } catch (...) {
        busy.Terminate();
        WaitForBusyAnimation();
        throw;
    }
    busy.Terminate();
    WaitForBusyAnimation();
}
