// The chat dialog: the history of the lines sent ("<<") and received (">>"), and a combo box with the
// line to send and the lines sent before, newest first. Made once at start-up and kept, so the history
// lasts for the whole run.
//
// A peer may send lines without end, so the history keeps the newest lines up to HistoryCharLimit
// characters and HistoryLineLimit lines; past either, the oldest are dropped down to fifteen sixteenths
// of both. The newest line is always kept whole. What a line costs does not grow with the history: the memo
// takes the lines that came in one pass of the window's loop together, only while the dialog shows (the
// rest when it opens), and scrolling to the end is one step.
#pragma once

#include "window/window_layer.h"

#include <QDialog>
#include <QString>
#include <deque>

class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TSendDlg : public QDialog
{
    Q_OBJECT

  public:
    explicit TSendDlg(QWidget *parent = nullptr);

    static constexpr qsizetype HistoryCharLimit = 512 * 1024;
    static constexpr int HistoryLineLimit = 5000;
    // The most lines the combo box keeps of those sent.
    static constexpr int SentLinesKept = 100;

    // Adds one line to the history, dropping the oldest lines past the limits. Separators in it become
    // spaces, so that it stays one line.
    void AddLine(const QString &line);
    // A line the player sent has left: "<<" and the line join the history, which scrolls to its end.
    void AddSentLine(const QString &text);
    // Scrolls the history so that its last line shows.
    void ScrollDown();
    // The history, one message a line.
    QStringList Lines() const;
    // The line the player sends goes to the top of the combo box's list, which keeps the newest
    // SentLinesKept, and stays in its edit field for another Send.
    void RememberSent(const QString &text);

    QGroupBox *GroupBox1;
    QPlainTextEdit *ResivedMessages;
    QGroupBox *GroupBox2;
    QComboBox *SendedMessages;
    QPushButton *OKBtn, *CancelBtn;

  protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    std::deque<QString> history; // oldest first
    qsizetype historyChars = 0;
    // Lines are numbered in the order they came: history holds from firstLine on, the memo the lines from
    // memoFirst to before memoEnd.
    qint64 firstLine = 0, memoFirst = 0, memoEnd = 0;
    bool scrollWanted = false;
    bool atEnd = true; // the memo shows its last line
    QTimer *memoTimer;
    // The memo shows the history as it is now, scrolled to the end when that was asked meanwhile.
    void UpdateMemo();
    void EndOfMemo();
    void FormCreate();
    void FormShow();
    void FormResize();
};
