/*
 * Runs the About box: a fixed-size dialog repainted from an asynchronous timer, drawing the
 * intro's current frame and closing on a left click released inside it. The constructor sets up
 * the timer, then FormCreate sizes the window to the frame and creates the intro before enabling
 * the timer; destruction disables the timer before freeing the intro.
 */
#include "window/dialogs/AboutBox.h"

#include "platform/async_timer.h"
#include "presentation/intro.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    // The frame is drawn over every pixel: nothing is erased between paints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
    AnimationTimer = new TAsyncTimer(this);
    // Each 10 ms tick only calls update; Qt merges pending updates, so ticks faster than paints do
    // not pile up.
    AnimationTimer->SetInterval(10);
    AnimationTimer->SetThreadPriority(tpHigher);
    AnimationTimer->OnTimer = [this] { AnimationTimerTimer(); };
    FormCreate();
}

TAboutBox::~TAboutBox()
{
    FormDestroy();
}

void TAboutBox::FormCreate()
{
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(IntroFrameHeader.biWidth, IntroFrameHeader.biHeight);
    intro = std::make_unique<TIntro>();
    AnimationTimer->SetEnabled(true);
}

void TAboutBox::FormDestroy()
{
    AnimationTimer->SetEnabled(false);
    intro.reset();
}

void TAboutBox::AnimationTimerTimer()
{
    update();
}

void TAboutBox::IntrosImageClick()
{
    close();
}

void TAboutBox::paintEvent(QPaintEvent *)
{
    FormPaint();
}

void TAboutBox::FormPaint()
{
    QPainter painter(this);
    // Null after FormDestroy: a late paint draws nothing.
    if (!intro) return;
    intro->UpdateFrame();
    // The frame is bottom-up: drawn flipped, unscaled, at the window's origin.
    const QImage frame(reinterpret_cast<const uchar *>(intro->Frame().data()), IntroFrameHeader.biWidth,
                       IntroFrameHeader.biHeight, IntroFrameHeader.biWidth * 4, QImage::Format_RGB32);
    // Translate, then flip: the buffer's first row lands at the bottom of the window.
    painter.translate(0, IntroFrameHeader.biHeight);
    painter.scale(1, -1);
    painter.drawImage(0, 0, frame);
}

void TAboutBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) pressed = true;
}

void TAboutBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    // A click counts only when both press and release fall inside the window; dragging out before
    // releasing cancels it.
    const bool click = pressed && rect().contains(event->position().toPoint());
    pressed = false;
    if (click) IntrosImageClick();
}
