/*
 * Builds the fixed-size modal box that announces a result: a sunken frame around a centred label,
 * and an Ok button below it. The label starts as a placeholder; SetOutMessage replaces it with the
 * winner and the score, a tie, or a pass, using the side names from the engine.
 */
#include "window/dialogs/FinalForm.h"

#include "engine/engine_unit.h"
#include "window/dialogs/dialog_kit.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TFinalDlg::TFinalDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setModal(true);
    setFont(DialogFont());
    setFixedSize(241, 104);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(7, 7, 226, 58);

    FinalMessage = new QLabel(QStringLiteral("..."), this);
    FinalMessage->setGeometry(13, 31, 215, 13);
    FinalMessage->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    BitBtn1 = NewOkButton(this, QRect(76, 71, 89, 25));

    // FormCreate sets the button's caption, so it has to run after the button is made.
    FormCreate();
    BitBtn1->setFocus();
}

void TFinalDlg::FormCreate()
{
    setWindowTitle(QStringLiteral("Information"));
    BitBtn1->setText(QStringLiteral("Ok"));
}

void TFinalDlg::SetOutMessage(int kind, int a, int b)
{
    const QString white = QString::fromStdString(GetWhiteName());
    const QString black = QString::fromStdString(GetBlackName());
    // For example, a = 40 and b = 24 give "40 : 24", so kind 0 shows "<white name> won 40 : 24".
    const QString score = QString::number(a) + QStringLiteral(" : ") + QString::number(b);
    switch (kind) {
    case WhiteWon:
        FinalMessage->setText(white + QStringLiteral(" won ") + score);
        break;
    case BlackWon:
        FinalMessage->setText(black + QStringLiteral(" won ") + score);
        break;
    case TieUp:
        FinalMessage->setText(QStringLiteral("Tie up"));
        break;
    case WhitePass:
        FinalMessage->setText(white + QStringLiteral(" pass"));
        break;
    case BlackPass:
        FinalMessage->setText(black + QStringLiteral(" pass"));
        break;
    // Any kind outside 0 to 4 leaves the label as it was, which may still be the placeholder.
    default:
        break;
    }
}
