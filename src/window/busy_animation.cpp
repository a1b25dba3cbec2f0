/*
 * Runs a busy panel's frame loop on a worker thread and shows each frame through a child widget of
 * the canvas that only the main thread paints. The constructor takes the palette colours and
 * renders the caption once, then creates the hidden panel. Resume starts Execute and waits up to a
 * second for the first frame before showing and repainting the panel. Execute renders into its own
 * buffer, swaps it into lastFrame under the lock, and posts at most one update to the panel at a
 * time; the panel's paint clears that flag and draws a copy taken by LastFrame. The global running
 * flag and the free helpers let callers wait for the loop to end, or run work on another thread
 * while events keep flowing.
 */
#include "window/busy_animation.h"

#include "engine/thread_priority.h"
#include "platform/queued_call.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>

// One flag for every busy thread: Resume sets it, Execute clears it after its last frame, and a
// thread that fails to start clears it at once.
std::atomic<bool> BusyAnimationRunning{false};

// The small window that shows the thread's frames on the canvas. It lives on the main thread; the busy
// thread only asks it to repaint.
class TBusyPanel : public QWidget
{
  public:
    TBusyPanel(TBusyThread *owner, QWidget *canvas) : QWidget(canvas), owner(owner)
    {
        // The panel covers its whole rectangle with the frame image, so Qt need not clear it
        // first; mouse events pass through to the canvas beneath.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    ~TBusyPanel() override
    {
        // Cleared under the thread's lock, so Execute stops queuing updates to a panel that is
        // being deleted.
        const std::lock_guard<std::mutex> hold(owner->lock);
        owner->target = nullptr;
    }

  protected:
    void paintEvent(QPaintEvent *) override
    {
        // Cleared before drawing, so a frame swapped in during this paint gets a repaint of its
        // own posted.
        owner->repaintPosted = false;
        QPainter painter(this);
        painter.drawImage(0, 0, owner->LastFrame());
        ++owner->shown;
    }

  private:
    TBusyThread *owner;
};

namespace
{
std::uint32_t Rgb(const QColor &c)
{
    // Drops the alpha byte: frames hold 0xRRGGBB values, and LastFrame puts an opaque alpha back.
    return c.rgb() & 0xFFFFFFu;
}

// The caption as the canvas's font draws it, as coverage.
TBusyCaption RenderCaption(const QString &text, const QFont &font, std::uint32_t colour)
{
    const QFontMetrics metrics(font);
    TBusyCaption cap;
    // Clipped to the panel size, so a long caption or a tall font never yields coverage larger
    // than the frame.
    cap.Width = std::min(metrics.horizontalAdvance(text), BusyPanelWidth);
    cap.Height = std::min(metrics.height(), BusyPanelHeight);
    cap.Colour = colour;
    if (cap.Width <= 0 || cap.Height <= 0) return cap;
    QImage mask(cap.Width, cap.Height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setFont(font);
    p.setPen(Qt::white);
    // White text on a transparent image: each pixel's alpha is how much a glyph covers it, copied
    // row by row into Coverage, while the colour is kept apart in Colour.
    p.drawText(0, metrics.ascent(), text);
    p.end();
    cap.Coverage.resize(static_cast<std::size_t>(cap.Width * cap.Height));
    for (int y = 0; y < cap.Height; ++y)
        for (int x = 0; x < cap.Width; ++x)
            cap.Coverage[static_cast<std::size_t>(y * cap.Width + x)] =
                static_cast<std::uint8_t>(qAlpha(mask.pixel(x, y)));
    return cap;
}
} // namespace

TBusyThread::TBusyThread(QWidget *ACanvas, int X, int Y, TBusyPicture icon, const QString &caption)
    : ofsx(X), ofsy(Y)
{
    const QPalette &pal = ACanvas->palette();
    art.Colours.Face = Rgb(pal.color(QPalette::Button));
    art.Colours.Shadow = Rgb(pal.color(QPalette::Dark));
    art.Colours.DarkShadow = Rgb(pal.color(QPalette::Shadow));
    art.Colours.Highlight = Rgb(pal.color(QPalette::Light));
    art.Icon = std::move(icon);
    art.Caption = RenderCaption(caption, ACanvas->font(), Rgb(pal.color(QPalette::ButtonText)));
    auto *p = new TBusyPanel(this, ACanvas);
    p->setGeometry(ofsx, ofsy, BusyPanelWidth, BusyPanelHeight);
    panel = p;
    target = p;
    // Until the first frame is swapped in, LastFrame gives a panel filled with the face colour.
    lastFrame.assign(static_cast<std::size_t>(BusyPanelWidth * BusyPanelHeight), art.Colours.Face);
}

TBusyThread::~TBusyThread()
{
    Terminate();
    // Terminate ends the loop's wait, so join returns after at most the frame in progress; the
    // panel is deleted only afterwards, and the QPointer gives null if the canvas already deleted
    // it.
    if (thread.joinable()) thread.join();
    delete panel.data();
}

void TBusyThread::Resume()
{
    // A second Resume while the thread exists does nothing.
    if (thread.joinable()) return;
    // Set before the thread starts, so a Terminate and WaitForBusyAnimation straight after still
    // wait for Execute's last frame.
    BusyAnimationRunning = true;
    try {
        thread = std::thread([this] { Execute(); });
    } catch (const std::system_error &) {
        // No thread to spare: the wait goes on without its animation, and nobody waits for one.
        BusyAnimationRunning = false;
        return;
    }
    {
        std::unique_lock<std::mutex> hold(lock);
        // The predicate also covers a frame that was counted before this wait began.
        wake.wait_for(hold, std::chrono::seconds(1), [this] { return frames.load() > 0; });
    }
    if (panel) {
        panel->show();
        panel->raise();
        // repaint paints at once rather than queuing, so the first frame is on screen before
        // Resume returns.
        panel->repaint();
    }
}

void TBusyThread::Terminate()
{
    {
        const std::lock_guard<std::mutex> hold(lock);
        terminated = true;
    }
    wake.notify_all();
}

QImage TBusyThread::LastFrame() const
{
    const std::lock_guard<std::mutex> hold(lock);
    QImage image(BusyPanelWidth, BusyPanelHeight, QImage::Format_RGB32);
    for (int y = 0; y < BusyPanelHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < BusyPanelWidth; ++x)
            row[x] = 0xFF000000u | lastFrame[static_cast<std::size_t>(y * BusyPanelWidth + x)];
    }
    return image;
}

QWidget *TBusyThread::Panel() const
{
    return panel.data();
}

void TBusyThread::Execute()
{
    SetCurrentThreadPriority(tpHighest);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(BusyPanelWidth * BusyPanelHeight));
    // At least one frame, whatever the flag says.
    do {
        RenderBusyFrame(art, pr, pixels.data());
        {
            const std::lock_guard<std::mutex> hold(lock);
            // Swapped, not copied: the previous frame's buffer becomes the next render target.
            lastFrame.swap(pixels);
            ++frames;
            // One repaint outstanding at a time: the panel shows the newest frame when it gets to it.
            if (target && !repaintPosted.exchange(true)) {
                TBusyPanel *p = target;
                // The call is queued to the panel instead of made here, since only the main thread
                // paints; it captures the panel pointer, not this object.
                QueueCall(p, [p] { p->update(); });
            }
        }
        wake.notify_all();
        pr = NextBusyFrame(pr);
        std::unique_lock<std::mutex> hold(lock);
        // Sleeps one frame interval, waking early when Terminate notifies.
        wake.wait_for(hold, std::chrono::milliseconds(BusyFrameInterval),
                      [this] { return terminated.load(); });
    } while (!terminated);
    BusyAnimationRunning = false;
}

TConnectThread::TConnectThread(QWidget *ACanvas, int X, int Y)
    : TBusyThread(ACanvas, X, Y, ConnectPicture(), QStringLiteral("Connecting..."))
{
}

TUnPackThread::TUnPackThread(QWidget *ACanvas, int X, int Y)
    : TBusyThread(ACanvas, X, Y, PackPicture(), QStringLiteral("Loading..."))
{
}

QPoint BusyPanelOrigin(int clientWidth, int clientHeight, int statusBarHeight)
{
    // With clientHeight 300 and statusBarHeight 20, y is (300 - BusyPanelHeight) / 2 - 10: centred
    // in the area above the bar.
    return {(clientWidth - BusyPanelWidth) / 2, (clientHeight - BusyPanelHeight) / 2 - statusBarHeight / 2};
}

void RunWhileHandlingEvents(const std::function<void()> &work, const std::function<void()> &pass)
{
    // Captured by reference; the join below keeps them alive for as long as the worker runs.
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true, std::memory_order_release);
        // Ends the WaitForMoreEvents wait at once instead of at the next timer tick.
        if (dispatcher) dispatcher->wakeUp();
    });
    // The wait sleeps until an event comes; this timer wakes it at least every 50 ms.
    QTimer wake;
    wake.start(50);
    while (!done.load(std::memory_order_acquire)) {
        // pass runs on the calling thread once per turn, before each wait for events.
        if (pass) pass();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    // Rethrown only after join, so the worker is done with every captured local.
    if (failure) std::rethrow_exception(failure);
}

void WaitForBusyAnimation()
{
    // Execute never waits on the main thread, so this poll ends even though no events are handled
    // meanwhile.
    while (BusyAnimationRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
