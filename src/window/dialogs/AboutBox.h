// The About box: a small modal window that shows nothing but the intro animation in a 380 x 260 client
// area. A click anywhere in it closes it.
//
// Three threads take part while it is open: the main thread (every handler and all rendering), the
// intro thread (the animation values, every 25 ms) and the animation timer's thread (a tick every 10 ms,
// run on the main thread). A tick asks for a paint; a paint renders a new frame only when the intro
// thread has moved the values since the last one, and shows the finished frame in every case.
#pragma once

#include "window/window_layer.h"

#include <QDialog>

#include <memory>

class TAsyncTimer;
class TIntro;

class TAboutBox : public QDialog
{
    Q_OBJECT

  public:
    // Starts the intro: loads its pictures and mesh, starts its thread and the animation timer. Throws
    // EResourceError when a built-in resource is missing or damaged.
    explicit TAboutBox(QWidget *parent = nullptr);
    // Stops the animation timer first, so no paint reaches the intro after it is gone; then stops the
    // intro thread and frees the intro.
    ~TAboutBox() override;

    void AnimationTimerTimer();
    void IntrosImageClick();

    TAsyncTimer *AnimationTimer = nullptr;
    // The running intro; null once the box is being destroyed.
    const TIntro *Intro() const { return intro.get(); }

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void FormCreate();
    void FormDestroy();
    void FormPaint();

    std::unique_ptr<TIntro> intro;
    bool pressed = false;
};
