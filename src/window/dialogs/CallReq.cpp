/*
 * Lays out the incoming-call dialog and runs its countdown. FormShow fills the labels from the
 * caller fields, widens the dialog to fit them, resets the bar and starts a 100 ms timer. Each
 * tick advances the bar one of its 300 steps and rewrites the No button; at the end the dialog
 * rejects itself. Every way of closing passes through done, which stops the timer and clears
 * processing before the dialog ends.
 */
#include "window/dialogs/CallReq.h"

#include "window/dialogs/dialog_kit.h"
#include "window/dialogs/net_dialogs.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace
{
// The dialog's size, and the width of the labels that show the call, before a wide name widens them.
constexpr int DialogWidth = 313, DialogHeight = 160, ValueWidth = 145, LabelHeight = 14;

QLabel *Label(QWidget *parent, int left, int top, int width)
{
    auto *l = new QLabel(parent);
    l->setGeometry(left, top, width, LabelHeight);
    // The caller's name is the peer's text: shown as it came, never read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

QString Quoted(const QString &s)
{
    return QStringLiteral("\"") + s + QStringLiteral("\"");
}
} // namespace

TCallReq::TCallReq(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setModal(true);
    setFont(DialogFont());
    setFixedSize(DialogWidth, DialogHeight);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 297, 113);
    Label1 = Label(this, 16, 16, 136);
    Label2 = Label(this, 16, 72, 280);
    ReqProgressBar = new QProgressBar(this);
    ReqProgressBar->setGeometry(20, 99, 273, 13);
    // 300 ticks of 100 ms make the 30 seconds.
    ReqProgressBar->setRange(0, 300);
    ReqProgressBar->setTextVisible(false);
    ReqTimer = new QTimer(this);
    ReqTimer->setInterval(100);
    connect(ReqTimer, &QTimer::timeout, this, &TCallReq::ReqTimerTimer);
    ReqLabel = Label(this, 154, 16, ValueWidth);
    Label3 = Label(this, 16, 32, 136);
    Label4 = Label(this, 16, 48, 136);
    ReqLColor = Label(this, 154, 32, ValueWidth);
    ReqLSize = Label(this, 154, 48, ValueWidth);
    // Only the three value labels are bold; each keeps its own font otherwise.
    for (QLabel *l : {ReqLabel, ReqLColor, ReqLSize}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
    }
    OkBtn = NewOkButton(this, QRect(59, 127, 90, 25));
    CancelBtn = NewCancelButton(this, QRect(163, 127, 90, 25));
}

void TCallReq::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TCallReq::FormShow()
{
    setWindowTitle(QStringLiteral("Call"));
    Label1->setText(QStringLiteral("Call from:"));
    Label2->setText(QStringLiteral("Do you want accept this call?"));
    Label3->setText(QStringLiteral("Yours figures is:"));
    Label4->setText(QStringLiteral("Field size is:"));
    OkBtn->setText(QStringLiteral("Yes"));
    CancelBtn->setText(QStringLiteral("No=30"));
    ReqLabel->setText(Quoted(CallerName));
    ReqLSize->setText(Quoted(CallerSizeText));
    ReqLColor->setText(Quoted(CallerColourText));
    FitCallTexts();
    ReqProgressBar->setValue(0);
    processing = true;
    ReqTimer->start();
    OkBtn->setFocus();
}

void TCallReq::FitCallTexts()
{
    // A name of wide letters may need more room than the labels have: the dialog grows to the right by what
    // is missing, the frame, the bar and the buttons with it, and stays centred where it was placed.
    int needed = ValueWidth;
    for (const QLabel *l : {ReqLabel, ReqLColor, ReqLSize})
        needed = std::max(needed, l->fontMetrics().horizontalAdvance(l->text()) + 1);
    const int extra = needed - ValueWidth;
    const int height = std::max(LabelHeight, ReqLabel->fontMetrics().height());
    for (QLabel *l : {ReqLabel, ReqLColor, ReqLSize})
        l->resize(needed, height);
    // How much wider the dialog becomes than it is now; on a later show this can be negative,
    // moving it back to the right as it narrows. Example: now 313 wide, a name needing 185: extra
    // is 40, grown 40, the dialog becomes 353 wide and moves 20 to the left.
    const int grown = DialogWidth + extra - width();
    setFixedSize(DialogWidth + extra, DialogHeight);
    move(x() - grown / 2, y());
    Bevel1->resize(297 + extra, Bevel1->height());
    ReqProgressBar->resize(273 + extra, ReqProgressBar->height());
    // Buttons shift by half the extra, rounded up, to stay centred: extra 40 moves both by 20,
    // extra 5 by 3.
    OkBtn->move(59 + (extra + 1) / 2, OkBtn->y());
    CancelBtn->move(163 + (extra + 1) / 2, CancelBtn->y());
}

void TCallReq::ReqTimerTimer()
{
    ReqProgressBar->setValue(ReqProgressBar->value() + 1);
    // Whole seconds passed: value 295 gives 29, so the button reads No=1; value 300 gives 30 and
    // the call is rejected.
    const int s = ReqProgressBar->value() / 10;
    CancelBtn->setText(QStringLiteral("No=") + QString::number(30 - s));
    if (s > 29) reject();
}

void TCallReq::done(int result)
{
    // Yes, No, Esc, the close box and the timeout all end here, so the timer stops whichever way
    // the dialog closes.
    FormClose();
    QDialog::done(result);
}

void TCallReq::FormClose()
{
    ReqTimer->stop();
    processing = false;
}
