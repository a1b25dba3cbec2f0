/*
 * Builds the three-button choice dialog; each button ends the dialog with its own result code, and
 * Esc ends it the same way as the history button. FormShow rewrites the texts and sets the result
 * to 0 before each run, so a dialog closed without a choice does not report an earlier one.
 */
#include "window/dialogs/ChoiceForm.h"

#include "window/MenuImages.h"
#include "window/dialogs/dialog_kit.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

namespace
{
QPushButton *ChoiceButton(QGroupBox *box, int top, const QIcon &glyph)
{
    auto *b = new QPushButton(box);
    b->setGeometry(14, top, 240, 25);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(glyph);
    return b;
}
} // namespace

TChoice::TChoice(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setModal(true);
    setFont(DialogFont());
    setFixedSize(281, 145);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(7, 8, 267, 129);
    // Created in tab order: "Return to history watching..." first.
    BitBtn1 = ChoiceButton(GroupBox1, 88, MenuImage(ImgUndo));
    BitBtn2 = ChoiceButton(GroupBox1, 24, ContinueGlyph(false));
    BitBtn3 = ChoiceButton(GroupBox1, 56, ContinueGlyph(true));
    BitBtn1->setDefault(true);
    // done ends exec with the Result value, which is what the caller's switch receives.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(ReturnToHistory); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(FromThisPosition); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { done(FromLastPosition); });
}

void TChoice::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TChoice::FormShow()
{
    setWindowTitle(QStringLiteral("Choice"));
    GroupBox1->setTitle(QStringLiteral("Action"));
    BitBtn2->setText(QStringLiteral("Continue from this position..."));
    BitBtn3->setText(QStringLiteral("Continue from last position..."));
    BitBtn1->setText(QStringLiteral("Return to history watching..."));
    setResult(0);
    BitBtn1->setFocus();
}

void TChoice::keyPressEvent(QKeyEvent *event)
{
    // The buttons leave Esc to the box.
    if (event->key() == Qt::Key_Escape) {
        // 27 is the Esc key code that FormKeyDown checks for.
        FormKeyDown(27);
        return;
    }
    // Every other key keeps the dialog's own handling, including Enter for the default button.
    QDialog::keyPressEvent(event);
}

void TChoice::FormKeyDown(int key)
{
    if (key == 27) done(ReturnToHistory);
}
