// The main window's drawing, animation and sound: it forwards to the board view and the sound effects,
// and brings every change of the window surface to the screen.
#include "platform/async_timer.h"
#include "presentation/board_view.h"
#include "window/BoardArea.h"
#include "window/ReversiForm.h"

#include <QImage>
#include <QPainter>
#include <QTimer>

void TReversiForm::FlushSurface()
{
    for (const TWindowRect &r : View->TakeDirtyRects())
        BoardArea->update(r.Left, r.Top, r.Width, r.Height);
}

void TReversiForm::DrawBoard()
{
    View->DrawBoard();
}

void TReversiForm::RepaintBoard()
{
    View->Repaint();
    FlushSurface();
}

void TReversiForm::FormPaint()
{
    // The tip of the day is timed from the first paint.
    ToolTipWasShown = true;
    TipShowTimer->start();
}

void TReversiForm::PaintBoardArea(QPainter &painter, const QRect &rect)
{
    if (!ToolTipWasShown) FormPaint();
    const int w = View->SurfaceWidth(), h = View->SurfaceHeight();
    if (w <= 0 || h <= 0) {
        painter.fillRect(rect, Qt::black);
        return;
    }
    // The surface is bottom-up: drawn upside down, with a positive stride.
    const QImage surface(reinterpret_cast<const uchar *>(View->SurfacePixels()), w, h, w * 4,
                         QImage::Format_RGB32);
    painter.setClipRect(rect);
    painter.translate(0, h);
    painter.scale(1, -1);
    painter.drawImage(0, 0, surface);
}

void TReversiForm::RedrawSquares(int column, int row)
{
    View->RedrawSquares(column, row);
    FlushSurface();
}

void TReversiForm::SaveBoardSnapshot()
{
    View->SaveBoardSnapshot();
    FlushSurface();
}

void TReversiForm::PrepareFlipAnimation()
{
    View->PrepareFlipAnimation();
}

void TReversiForm::ResetAnimFlags()
{
    View->ResetAnimFlags();
}

void TReversiForm::EraseHelpMarks()
{
    View->EraseHelpMarks();
    FlushSurface();
}

void TReversiForm::AnimationTimerTimer()
{
    View->AnimationTimerTimer();
    FlushSurface();
}

void TReversiForm::createAnimationTimer()
{
    View->OnDefaultPointer = [this] { SetWindowCursor(Qt::ArrowCursor); };
    AnimationTimer = std::make_unique<TAsyncTimer>();
    AnimationTimer->SetInterval(35);
    AnimationTimer->SetThreadPriority(tpTimeCritical);
    AnimationTimer->OnTimer = [this] { AnimationTimerTimer(); };
}

void TReversiForm::InitSound()
{
    Sound.InitSound(DataFolder().toStdString());
}

void TReversiForm::PlaySound(std::uint32_t index)
{
    emit SoundRequested(index);
    Sound.PlaySound(index, SoundOn, Settings.SoundVolume);
}
