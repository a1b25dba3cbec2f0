// The tip of the day: one of the five tips at a time, a button that steps to the next one, and a check box
// that says whether the window opens by itself at start-up. Each opening shows the tip after the one shown
// last; closing the window stores both choices at once where the settings file can be written at once, and
// otherwise leaves them to the end of the program, which writes them with everything else it stores.
#pragma once

#include "window/window_layer.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The index of the tip shown last in this run (0 at start).
extern int TipIndex;
// The tip window could not store its choices when it closed (the disk was full, another program held the
// settings file's lock): the end of the program stores them.
extern bool TipChoicesUnsaved;

class TDayTipForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TDayTipForm(QWidget *parent = nullptr);
    // Closing runs FormDestroy.
    ~TDayTipForm() override;

    // Steps to the next tip, after the last one back to the first.
    void NextTipBitBtnClick();

    QLabel *Shape1;
    QLabel *ShowDayTipLabel;
    QPlainTextEdit *TipsMemo;
    QCheckBox *ShowCheckBox;
    QPushButton *NextTipBitBtn;
    QPushButton *OkBitBtn;

  private:
    void FormCreate();
    // Takes the check box and the tip shown last over into ShowTips and CurrentTip and stores both, without
    // waiting for the settings file's lock.
    void FormDestroy();
};

// Creates the tip window, shows it modally centred on owner, and frees it.
void ShowDayTip(QWidget *owner);
