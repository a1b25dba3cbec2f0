/*
 * Shows the tip-of-the-day dialog: built with fixed geometry and colours, it opens on the tip
 * after the stored one and steps through the tip table, wrapping around, on each Next click. On
 * destruction it copies the checkbox and current index back into the shared settings and writes
 * them without waiting, setting TipChoicesUnsaved when the write could not finish at once.
 * ShowDayTip centres a local instance over its owner and runs it modally; the main form calls it
 * from its one-shot start-up timer and from its menu.
 */
#include "window/dialogs/DayTipForm.h"

#include "engine/engine_unit.h"
#include "game/resstr.h"
#include "platform/settings_io.h"
#include "window/ReversiForm.h"
#include "window/dialogs/dialog_kit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

// The tip on screen; set again from CurrentTip whenever a form is created.
int TipIndex = 0;
// True when the last tip settings could not be flushed at once.
bool TipChoicesUnsaved = false;

namespace
{
const QColor TipFill(0x55, 0x4A, 0x43);
const QColor TipOutline(0x3C, 0x35, 0x30);
const QColor TipText(0xB3, 0x9D, 0x91);

// A small arrow pointing on, for "Next Tip".
QIcon NextGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(3, 6);
    arrow.lineTo(8, 6);
    arrow.lineTo(8, 2.5);
    arrow.lineTo(14, 8);
    arrow.lineTo(8, 13.5);
    arrow.lineTo(8, 10);
    arrow.lineTo(3, 10);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(0x2a, 0x5d, 0xb0));
    return QIcon(pm);
}
} // namespace

TDayTipForm::TDayTipForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setModal(true);
    setFont(DialogFont());
    setFixedSize(321, 216);

    Shape1 = new QLabel(this);
    Shape1->setGeometry(8, 8, 305, 140);
    // A label used only as the filled, outlined panel behind the title and the tip text.
    Shape1->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid %2;").arg(TipFill.name(), TipOutline.name()));

    ShowDayTipLabel = new QLabel(this);
    ShowDayTipLabel->move(74, 20);
    QFont bold = font();
    bold.setBold(true);
    bold.setUnderline(true);
    ShowDayTipLabel->setFont(bold);
    ShowDayTipLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(TipText.name()));

    TipsMemo = new QPlainTextEdit(this);
    TipsMemo->setGeometry(24, 42, 273, 89);
    TipsMemo->setReadOnly(true);
    TipsMemo->setFrameShape(QFrame::NoFrame);
    // No frame and no focus: the text reads as part of the panel, and Tab skips it.
    TipsMemo->setFocusPolicy(Qt::NoFocus);
    TipsMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TipsMemo->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; }")
                                .arg(TipFill.name(), TipText.name()));

    ShowCheckBox = new QCheckBox(this);
    ShowCheckBox->setGeometry(8, 154, 305, 17);
    ShowCheckBox->setCursor(Qt::PointingHandCursor);

    NextTipBitBtn = new QPushButton(this);
    NextTipBitBtn->setGeometry(64, 177, 89, 25);
    NextTipBitBtn->setCursor(Qt::PointingHandCursor);
    NextTipBitBtn->setIcon(NextGlyph());
    // Not auto-default, so having focus does not make it the button that Enter presses.
    NextTipBitBtn->setAutoDefault(false);
    connect(NextTipBitBtn, &QPushButton::clicked, this, &TDayTipForm::NextTipBitBtnClick);

    OkBitBtn = NewOkButton(this, QRect(168, 177, 89, 25));

    FormCreate();
    OkBitBtn->setFocus();
}

TDayTipForm::~TDayTipForm()
{
    FormDestroy();
}

void TDayTipForm::FormCreate()
{
    setWindowTitle(QStringLiteral("Tip of the Day"));
    ShowDayTipLabel->setText(QStringLiteral("Welcome to \"Velto Reversi\"!"));
    ShowDayTipLabel->adjustSize();
    ShowCheckBox->setText(QStringLiteral("Show Tips on Startup"));
    OkBitBtn->setText(QStringLiteral("Close"));
    NextTipBitBtn->setText(QStringLiteral("Next Tip"));
    ShowCheckBox->setChecked(ShowTips);
    // A negative stored index starts from 0; the click below then advances once, so a stored 4
    // opens on tip 5.
    TipIndex = CurrentTip < 0 ? 0 : CurrentTip;
    NextTipBitBtnClick();
}

void TDayTipForm::NextTipBitBtnClick()
{
    TipsMemo->clear();
    // Written so that no index, however large, can overflow on the way.
    TipIndex = TipIndex >= 0 && TipIndex < TipCount - 1 ? TipIndex + 1 : 0;
    TipsMemo->appendPlainText(QString::fromUtf8(TipTexts[TipIndex]));
}

void TDayTipForm::FormDestroy()
{
    ShowTips = ShowCheckBox->isChecked();
    // Stores the tip last shown, so the next form opens on the one after it.
    CurrentTip = TipIndex;
    // The window closes at once: a lock that another program holds is not waited for, and what cannot be
    // written now is written by the end of the program, which tells the player should that fail too.
    Registry reg;
    WriteTipSettings(reg, ShowTips, CurrentTip);
    TipChoicesUnsaved = !reg.Flush(std::chrono::milliseconds(0));
}

void ShowDayTip(QWidget *owner)
{
    TDayTipForm form(owner);
    if (owner) {
        const QRect o = owner->frameGeometry();
        // Centred on the owner's frame, title bar included; without an owner the dialog keeps the
        // position Qt gives it.
        form.move(o.left() + (o.width() - form.width()) / 2, o.top() + (o.height() - form.height()) / 2);
    }
    form.exec();
}

void TReversiForm::TipShowTimerTimer()
{
    // The flag and the stopped timer make this run once, whether or not the tip is shown; it is
    // skipped when tips are off or the main window is closing.
    ToolTipWasShown = true;
    TipShowTimer->stop();
    if (ShowTips && !closing) ShowDayTip(this);
}

void TReversiForm::DayTipMenuItemClick()
{
    ShowDayTip(this);
}
