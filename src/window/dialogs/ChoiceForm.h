// The small three-way box that a click on the board opens while an earlier position of the match is
// shown: continue from this position, continue from the last one, or go on looking at the history.
//
//     TChoice dlg(this);           // over the centre of the main window
//     switch (dlg.exec()) { ... }  // 4 from this position, 3 from the last, 2 (or 0) keep watching
//
// Enter chooses "Return to history watching..."; Esc does the same.
#pragma once

#include "window/window_layer.h"

#include <QDialog>

class QGroupBox;
class QPushButton;

class TChoice : public QDialog
{
    Q_OBJECT

  public:
    // The modal results of the three buttons.
    enum Result { ReturnToHistory = 2, FromLastPosition = 3, FromThisPosition = 4 };

    explicit TChoice(QWidget *parent = nullptr);

    QGroupBox *GroupBox1;
    QPushButton *BitBtn1; // "Return to history watching..."
    QPushButton *BitBtn2; // "Continue from this position..."
    QPushButton *BitBtn3; // "Continue from last position..."

  protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void FormShow();
    void FormKeyDown(int key);
};
