// The call dialog: the colour and board size the caller asks for, and the computer name or address to
// call. Made once at start-up and kept, so the address typed last stays.
#pragma once

#include "window/window_layer.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TCallDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit TCallDlg(QWidget *parent = nullptr);

    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4;
    QRadioButton *CallNetWhite, *CallNetBlack; // the caller plays colour 2 or colour 3
    QRadioButton *CallNetSize8, *CallNetSize10;
    QLineEdit *NetCallAddress; // turned to upper case as it is typed
    QPushButton *CancelBtn, *OKBtn;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void FormCreate();
    void FormShow();
};
