// The small modal box that announces the end of a game (the winner with the score, or a tie) or that one
// side has no move and must pass.
//
// The turn loop creates one per announcement:
//     TFinalDlg dlg(this);            // centred on the main window
//     dlg.SetOutMessage(kind, a, b);
//     PlaySound(3);
//     dlg.exec();
// The box closes with its button, Enter or Esc.
#pragma once

#include "window/window_layer.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TFinalDlg : public QDialog
{
    Q_OBJECT

  public:
    enum Kind { WhiteWon = 0, BlackWon = 1, TieUp = 2, WhitePass = 3, BlackPass = 4 };

    explicit TFinalDlg(QWidget *parent = nullptr);

    // Sets the text: kind 0 and 1 "<name> won a : b" for colour 2 and 3, 2 "Tie up", 3 and 4 "<name> pass"
    // for colour 2 and 3; any other kind leaves the text as it is.
    void SetOutMessage(int kind, int a, int b);

    QFrame *Bevel1;
    QLabel *FinalMessage;
    QPushButton *BitBtn1;

  private:
    void FormCreate();
};
