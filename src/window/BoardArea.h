// The board's part of the main window's client area. It shows the window surface that the board view
// keeps and never erases its background: every pixel comes from that surface. Pointer and key events on
// it are the main window's own board events.
#pragma once

#include "window/window_layer.h"

#include <QWidget>

class TReversiForm;

class TBoardArea : public QWidget
{
  public:
    TBoardArea(TReversiForm *form, QWidget *parent);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    TReversiForm *form;
    bool leftPressed = false;
};

// The window system's virtual-key number of a key the board understands (13 Enter, 27 Esc, 32 Space, 37 to
// 40 the arrows left, up, right, down), or 0 for any other key.
int VirtualKeyOf(int qtKey);
