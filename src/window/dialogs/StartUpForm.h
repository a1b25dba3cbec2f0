// The splash window: a borderless picture in the middle of the desktop while the program starts. The main
// block creates it, shows it at once, creates the main window and the dialogs, then hides and frees it.
// It hides as soon as another window takes the focus, so a message at start-up is never covered.
#pragma once

#include "window/window_layer.h"

#include <QWidget>

class QLabel;

class TStartUpForm : public QWidget
{
    Q_OBJECT

  public:
    // Builds the window with both pictures hidden, then FormCreate shows the English one.
    TStartUpForm();

    // Shows the window and paints it before the message loop runs.
    void ShowAndRepaint();

    // Both fill the client area and centre their picture (2 pixels larger than it in each direction, so
    // a 1-pixel edge is cut off all round). Only the English one is ever shown.
    QLabel *StartUpImage_RUS = nullptr;
    QLabel *StartUpImage_ENG = nullptr;

  private:
    void FormCreate();
};
