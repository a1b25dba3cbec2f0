// The incoming-call dialog: who calls, which colour and board size the call offers, and a 30-second
// countdown after which the call is refused on its own. Made once at start-up and kept.
#pragma once

#include "window/window_layer.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TCallReq : public QDialog
{
    Q_OBJECT

  public:
    explicit TCallReq(QWidget *parent = nullptr);

    // Every 100 ms while shown: the bar steps, the No button counts the seconds down, and at 30 seconds
    // the call is refused.
    void ReqTimerTimer();

    QFrame *Bevel1;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QProgressBar *ReqProgressBar;
    QTimer *ReqTimer;
    QLabel *ReqLabel, *ReqLColor, *ReqLSize;
    QPushButton *OkBtn, *CancelBtn;
    bool processing = false; // the dialog is shown

    // What the dialog shows of the call; the window sets them from the call before it asks.
    QString CallerName = QStringLiteral("NO_NAME");
    QString CallerColourText = QStringLiteral("???"); // the colour name this side would play
    QString CallerSizeText = QStringLiteral("???");   // "8 x 8" or "10 x 10"

  protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

  private:
    void FormShow();
    // The labels take the whole of what they show, the dialog widening for a long name.
    void FitCallTexts();
    void FormClose();
};
