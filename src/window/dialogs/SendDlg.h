// The chat dialog: the history of the lines sent ("<<") and received (">>"), and a combo box with the
// line to send and the lines sent before, newest first. Made once at start-up and kept, so the history
// lasts for the whole run.
#pragma once

#include "window/window_layer.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class TSendDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit TSendDlg(QWidget *parent = nullptr);

    // Adds one line to the history.
    void AddLine(const QString &line);
    // Scrolls the history so that its last line shows.
    void ScrollDown();
    // The history, one message a line.
    QStringList Lines() const;

    QGroupBox *GroupBox1;
    QPlainTextEdit *ResivedMessages;
    QGroupBox *GroupBox2;
    QComboBox *SendedMessages;
    QPushButton *OKBtn, *CancelBtn;

  protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void FormCreate();
    void FormShow();
    void FormResize();
};
