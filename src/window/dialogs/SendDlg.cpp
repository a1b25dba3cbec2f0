#include "window/dialogs/SendDlg.h"

#include "window/dialogs/dialog_kit.h"
#include "window/dialogs/net_dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

TSendDlg::TSendDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setModal(true);
    setFont(DialogFont());
    setSizeGripEnabled(true);
    setMinimumSize(240, 220);

    GroupBox1 = new QGroupBox(this);
    ResivedMessages = new QPlainTextEdit(GroupBox1);
    ResivedMessages->setReadOnly(true);
    ResivedMessages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ResivedMessages->setLineWrapMode(QPlainTextEdit::NoWrap);
    ResivedMessages->setUndoRedoEnabled(false); // a history has nothing to undo
    memoTimer = new QTimer(this);
    memoTimer->setSingleShot(true);
    memoTimer->setInterval(0);
    connect(memoTimer, &QTimer::timeout, this, &TSendDlg::UpdateMemo);
    // Scrolled to its end, the memo stays there while its range settles (a horizontal scroll bar that
    // appears takes a line of its height).
    QScrollBar *bar = ResivedMessages->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { atEnd = value == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (atEnd) bar->setValue(maximum);
    });
    GroupBox2 = new QGroupBox(this);
    GroupBox2->resize(100, 54);
    SendedMessages = new QComboBox(GroupBox2);
    SendedMessages->setEditable(true);
    SendedMessages->setInsertPolicy(QComboBox::NoInsert); // the Send command files the line itself
    SendedMessages->setGeometry(10, 22, 80, 22);
    OKBtn = NewOkButton(this, QRect(0, 0, 89, 25));
    CancelBtn = NewCancelButton(this, QRect(0, 0, 89, 25));
    // Esc closes the dialog and Enter sends, wherever the focus is.
    CloseOnEnterOrEsc(ResivedMessages, this);
    CloseOnEnterOrEsc(SendedMessages, this);
    CloseOnEnterOrEsc(SendedMessages->lineEdit(), this);
    setTabOrder(SendedMessages, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, ResivedMessages);

    FormCreate();
    resize(352, 314);
    FormResize();
}

void TSendDlg::FormCreate()
{
    SendedMessages->setEditText(QStringLiteral("Hi!"));
}

void TSendDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TSendDlg::FormShow()
{
    UpdateMemo();
    setWindowTitle(QStringLiteral("Send message"));
    OKBtn->setText(QStringLiteral("Send"));
    CancelBtn->setText(QStringLiteral("Cancel"));
    GroupBox1->setTitle(QStringLiteral("Messages history"));
    GroupBox2->setTitle(QStringLiteral("Send"));
    SendedMessages->setFocus();
    SendedMessages->lineEdit()->selectAll();
}

void TSendDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TSendDlg::FormResize()
{
    const int W = width(), H = height();
    // The two buttons sit centred as a pair, 10 pixels apart and 10 pixels above the bottom.
    OKBtn->move((W - OKBtn->width() - CancelBtn->width() - 10) / 2, H - OKBtn->height() - 10);
    CancelBtn->move((W - CancelBtn->width() + OKBtn->width() + 10) / 2, H - CancelBtn->height() - 10);
    // The history takes the height that remains.
    GroupBox1->setGeometry(5, 5, W - 10, H - GroupBox2->height() - OKBtn->height() - 30);
    GroupBox2->setGeometry(5, GroupBox1->height() + 10, W - 10, GroupBox2->height());
    SendedMessages->setGeometry(GroupBox2->x() + 5, SendedMessages->y(), GroupBox2->width() - 20,
                                SendedMessages->height());
    ResivedMessages->setGeometry(GroupBox1->x() + 5, GroupBox1->y() + 15, GroupBox1->width() - 20,
                                 GroupBox1->height() - 30);
}

void TSendDlg::AddLine(const QString &text)
{
    // One message, one line of the history, whatever separators it holds.
    QString line = text;
    for (QChar &c : line)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' || c == u'\r') c = u' ';
    historyChars += line.size();
    history.push_back(std::move(line));
    if (historyChars > HistoryCharLimit || history.size() > std::size_t{HistoryLineLimit}) {
        // A sixteenth at once: the memo drops old lines now and then rather than with every line, and each
        // time few enough that the window does not stall (dropping costs the memo by the character).
        while (history.size() > 1 && (historyChars > HistoryCharLimit / 16 * 15 ||
                                      history.size() > std::size_t{HistoryLineLimit} / 16 * 15)) {
            historyChars -= history.front().size();
            history.pop_front();
            ++firstLine;
        }
    }
    // A hidden memo waits until the dialog opens.
    if (isVisible() && !memoTimer->isActive()) memoTimer->start();
}

void TSendDlg::UpdateMemo()
{
    memoTimer->stop();
    QTextDocument *doc = ResivedMessages->document();
    // The lines the history has dropped leave the memo; a maximum takes them from its front in one step.
    const qint64 stale = std::clamp(firstLine - memoFirst, qint64{0}, memoEnd - memoFirst);
    if (stale == memoEnd - memoFirst) {
        doc->clear();
        memoEnd = firstLine;
    } else if (stale > 0) {
        doc->setMaximumBlockCount(static_cast<int>(memoEnd - memoFirst - stale));
        doc->setMaximumBlockCount(0);
    }
    memoFirst = firstLine;
    const qint64 lastLine = firstLine + static_cast<qint64>(history.size());
    if (memoEnd < lastLine) {
        QStringList more;
        for (auto it = history.begin() + (memoEnd - firstLine); it != history.end(); ++it)
            more << *it;
        ResivedMessages->appendPlainText(more.join(u'\n'));
        memoEnd = lastLine;
    }
    if (scrollWanted) EndOfMemo();
}

void TSendDlg::AddSentLine(const QString &text)
{
    AddLine(QStringLiteral("<<") + text);
    ScrollDown();
}

void TSendDlg::RememberSent(const QString &text)
{
    SendedMessages->insertItem(0, text);
    while (SendedMessages->count() > SentLinesKept)
        SendedMessages->removeItem(SendedMessages->count() - 1);
    SendedMessages->setEditText(text);
}

void TSendDlg::EndOfMemo()
{
    scrollWanted = false;
    QScrollBar *bar = ResivedMessages->verticalScrollBar();
    bar->setValue(bar->maximum());
    atEnd = true;
}

void TSendDlg::ScrollDown()
{
    // Once the memo holds the lines that wait for it.
    scrollWanted = true;
    if (memoEnd == firstLine + static_cast<qint64>(history.size())) UpdateMemo();
}

QStringList TSendDlg::Lines() const
{
    return QStringList(history.begin(), history.end());
}
