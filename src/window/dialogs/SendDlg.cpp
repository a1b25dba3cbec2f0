#include "window/dialogs/SendDlg.h"

#include "window/dialogs/dialog_kit.h"
#include "window/dialogs/net_dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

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

void TSendDlg::AddLine(const QString &line)
{
    ResivedMessages->appendPlainText(line);
}

void TSendDlg::ScrollDown()
{
    QScrollBar *bar = ResivedMessages->verticalScrollBar();
    bar->setValue(bar->maximum());
}

QStringList TSendDlg::Lines() const
{
    QStringList lines;
    for (QTextBlock b = ResivedMessages->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    if (lines.size() == 1 && lines.first().isEmpty()) lines.clear();
    return lines;
}
