/*
 * Builds the call dialog with fixed geometry in the constructor, sets its defaults once in
 * FormCreate, and rewrites its texts on every show in FormShow. The radio choices and the address
 * field keep their state between shows because the dialog is reused; each show only refreshes the
 * labels and selects the address for retyping.
 */
#include "window/dialogs/CallDlg.h"

#include "engine/engine_unit.h"
#include "window/dialogs/dialog_kit.h"
#include "window/dialogs/net_dialogs.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

namespace
{
// Upper case as the user types, as the address field has always shown it.
class TUpperCase : public QValidator
{
  public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Accepts every input: the validator only changes its case in place, so nothing typed is
        // ever refused.
        input = input.toUpper();
        return Acceptable;
    }
};

QRadioButton *Radio(QWidget *parent, int top)
{
    auto *b = new QRadioButton(parent);
    // Geometry is relative to the group box given as parent.
    b->setGeometry(12, top, 110, 20);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

TCallDlg::TCallDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setModal(true);
    setFont(DialogFont());
    setFixedSize(300, 232);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 6, 284, 110);
    GroupBox2 = new QGroupBox(GroupBox1);
    GroupBox2->setGeometry(10, 20, 128, 78);
    // Radio buttons are exclusive only among siblings of one parent, so colour and board size are
    // chosen independently.
    CallNetWhite = Radio(GroupBox2, 22);
    CallNetBlack = Radio(GroupBox2, 46);
    GroupBox3 = new QGroupBox(GroupBox1);
    GroupBox3->setGeometry(146, 20, 128, 78);
    CallNetSize8 = Radio(GroupBox3, 22);
    CallNetSize10 = Radio(GroupBox3, 46);

    GroupBox4 = new QGroupBox(this);
    GroupBox4->setGeometry(8, 122, 284, 62);
    NetCallAddress = new QLineEdit(GroupBox4);
    NetCallAddress->setGeometry(10, 26, 264, 22);
    NetCallAddress->setValidator(new TUpperCase(NetCallAddress));
    CloseOnEnterOrEsc(NetCallAddress, this);

    OKBtn = NewOkButton(this, QRect(55, 196, 89, 25));
    CancelBtn = NewCancelButton(this, QRect(156, 196, 89, 25));
    CancelBtn->setText(QStringLiteral("Cancel"));
    setTabOrder(NetCallAddress, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    FormCreate();
}

void TCallDlg::FormCreate()
{
    // Defaults are the first colour and the 10 x 10 board; set only here, so later shows keep the
    // last choice.
    CallNetWhite->setChecked(true);
    CallNetSize10->setChecked(true);
    CallNetSize8->setText(QStringLiteral("&8 x 8"));
    CallNetSize10->setText(QStringLiteral("&10 x 10"));
}

void TCallDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TCallDlg::FormShow()
{
    // The player names are read again on each show, so a renamed player appears the next time; the
    // leading & makes the first letter the button's keyboard accelerator.
    CallNetWhite->setText(QStringLiteral("&") + QString::fromStdString(WhiteName));
    CallNetBlack->setText(QStringLiteral("&") + QString::fromStdString(BlackName));
    setWindowTitle(QStringLiteral("Call opponent"));
    OKBtn->setText(QStringLiteral("Call"));
    CancelBtn->setText(QStringLiteral("Cancel"));
    GroupBox1->setTitle(QStringLiteral("Conditions"));
    GroupBox2->setTitle(QStringLiteral("You play"));
    GroupBox3->setTitle(QStringLiteral("Field size"));
    GroupBox4->setTitle(QStringLiteral("Computer name or IP address"));
    // Focus and selection on every show, so typing replaces the address used last.
    NetCallAddress->setFocus();
    NetCallAddress->selectAll();
}
