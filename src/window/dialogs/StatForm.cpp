/*
 * Builds the statistics dialog from fixed pixel geometry and fills it from StatTable. Two radio
 * groups pick the engine and the board size, and their checked ids combine into the block index
 * that every read and every clear uses. A programmatic show runs FormShow, which sets the texts,
 * refills the level list and checks the current game's engine, board size and level. It then calls
 * ShowTotals, which fills the Total page and ends with ShowLevel for the level page. Toggling a
 * radio button refills both pages, while changing the level refills only the level page.
 */
#include "window/dialogs/StatForm.h"

#include "engine/engine_unit.h"
#include "game/statistics.h"
#include "window/dialogs/dialog_kit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <initializer_list>

namespace
{
// Top pixel of each row on a page panel: row 0 holds the heading (the average skill or the level
// choice), and rows 1 to 4 hold the counters.
constexpr int RowTop[5] = {16, 42, 68, 94, 120};

// Every label is 105 x 14 pixels; names go at column 13 and values at column 124.
QLabel *NewLabel(QWidget *parent, int left, int top)
{
    auto *label = new QLabel(parent);
    label->setGeometry(left, top, 105, 14);
    return label;
}

// The four counter rows of a page (games, wins, losses, ties): a name and a value label each.
void NewCounterRows(QWidget *panel, std::initializer_list<QLabel **> names,
                    std::initializer_list<QLabel **> values)
{
    // Rows start at 1 because row 0 is the heading. Names and values fill rows in list order, so
    // the two lists must pair up in the same order. Each list may hold at most four items, or
    // RowTop is read past its end.
    int row = 1;
    for (QLabel **name : names)
        *name = NewLabel(panel, 13, RowTop[row++]);
    row = 1;
    for (QLabel **value : values)
        *value = NewLabel(panel, 124, RowTop[row++]);
}

QFrame *NewPanel(QWidget *page)
{
    auto *panel = new QFrame(page);
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setGeometry(7, 7, 258, 154);
    return panel;
}

// Sits in the panel's bottom right corner, on the same spot on both pages.
QToolButton *NewClearButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setGeometry(228, 124, 23, 22);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(ClearGlyph());
    return button;
}

// Two radio buttons with ids 0 and 1, placed 28 pixels apart. The group is handed back through
// buttons, and SelectedBlock reads those ids.
QGroupBox *NewRadioGroup(QWidget *parent, int left, QButtonGroup *&buttons)
{
    auto *box = new QGroupBox(parent);
    box->setGeometry(left, 16, 137, 81);
    buttons = new QButtonGroup(box);
    for (int i = 0; i < 2; ++i) {
        auto *radio = new QRadioButton(box);
        radio->setGeometry(8, 20 + 28 * i, 121, 20);
        buttons->addButton(radio, i);
    }
    return box;
}

void SetNumber(QLabel *label, std::uint32_t value)
{
    label->setText(QString::number(value));
}
} // namespace

TStatisticsForm::TStatisticsForm(QWidget *parent) : QDialog(parent)
{
    setModal(true);
    setFont(DialogFont());
    setFixedSize(313, 355);

    StatisticsGroupBox = new QGroupBox(this);
    StatisticsGroupBox->setGeometry(8, 8, 297, 305);

    // The engine buttons get their texts in FormShow; the board texts never change, so they are
    // set here.
    EngineRadioGroup = NewRadioGroup(StatisticsGroupBox, 8, EngineButtons);
    BoardRadioGroup = NewRadioGroup(StatisticsGroupBox, 152, BoardButtons);
    BoardButtons->button(0)->setText(QStringLiteral("8x8"));
    BoardButtons->button(1)->setText(QStringLiteral("10x10"));

    StatisticsPageControl = new QTabWidget(StatisticsGroupBox);
    StatisticsPageControl->setGeometry(8, 103, 281, 194);
    StatisticsPageControl->tabBar()->setCursor(Qt::PointingHandCursor);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    StatisticsPageControl->addTab(TabSheet1, QString());
    StatisticsPageControl->addTab(TabSheet2, QString());
    StatisticsPageControl->setCurrentWidget(TabSheet1);

    // The "Total" page.
    Panel2 = NewPanel(TabSheet1);
    // Row 0 of the Total page shows the average skill name in bold.
    Label10 = NewLabel(Panel2, 13, RowTop[0]);
    SkillLabel = NewLabel(Panel2, 124, RowTop[0]);
    QFont bold = SkillLabel->font();
    bold.setBold(true);
    SkillLabel->setFont(bold);
    NewCounterRows(Panel2, {&Label1, &Label7, &Label8, &Label9},
                   {&TotalGamesLabel, &TotalWinsLabel, &TotalLossesLabel, &TotalTieUpGamesLabel});
    SpeedButtonClearAllLevelsStat = NewClearButton(Panel2);

    // The level page.
    Panel1 = NewPanel(TabSheet2);
    Label2 = NewLabel(Panel1, 13, RowTop[0]);
    // The item index is the level slot passed to StatTable.
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setGeometry(124, 13, 113, 21);
    ComboBox1->setCursor(Qt::PointingHandCursor);
    NewCounterRows(Panel1, {&Label3, &Label4, &Label5, &Label6},
                   {&SelectedGamesLabel, &SelectedWinsLabel, &SelectedLossesLabel, &SelectedTieUpGamesLabel});
    SpeedButtonClearLevelStat = NewClearButton(Panel1);

    OkBitBtn = NewOkButton(this, QRect(113, 322, 88, 26));

    // Refilling the list in FormShow also fires this. FormShow's final ShowTotals call still
    // decides what the level page ends up showing.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    // idToggled fires for both the button turned off and the one turned on. Reacting only to the
    // checked one refills the pages once per choice.
    for (QButtonGroup *group : {EngineButtons, BoardButtons})
        connect(group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
            if (checked) ShowTotals();
        });
    connect(SpeedButtonClearLevelStat, &QToolButton::clicked, this,
            [this] { SpeedButtonClearLevelStatClick(); });
    connect(SpeedButtonClearAllLevelsStat, &QToolButton::clicked, this,
            [this] { SpeedButtonClearAllLevelsStatClick(); });
    // Enter or Esc while the level list has the focus closes the dialog; Enter accepts it.
    CloseOnEnterOrEsc(ComboBox1, this);
}

// The block is board id x 2 + engine id: 8x8 Normal is 0, 8x8 Advanced is 1, 10x10 Normal is 2,
// and 10x10 Advanced is 1 x 2 + 1 = 3. A group with nothing checked gives -1, which is clamped to
// 0.
int TStatisticsForm::SelectedBlock() const
{
    return std::max(BoardButtons->checkedId(), 0) * 2 + std::max(EngineButtons->checkedId(), 0);
}

void TStatisticsForm::FormShow()
{
    setWindowTitle(QStringLiteral("Statistics"));
    OkBitBtn->setText(QStringLiteral("Ok"));
    StatisticsPageControl->setTabText(0, QStringLiteral("Total"));
    StatisticsPageControl->setTabText(1, QStringLiteral("Detalils"));
    Label2->setText(QStringLiteral("Select level"));
    Label3->setText(QStringLiteral("Games"));
    Label1->setText(QStringLiteral("Games"));
    Label4->setText(QStringLiteral("Wins"));
    Label7->setText(QStringLiteral("Wins"));
    Label5->setText(QStringLiteral("Losses"));
    Label8->setText(QStringLiteral("Losses"));
    Label6->setText(QStringLiteral("Tie Up games"));
    Label9->setText(QStringLiteral("Tie Up games"));
    Label10->setText(QStringLiteral("Average skill"));

    // Clearing sets the index to -1 until items are added again.
    ComboBox1->clear();
    for (const char *name : LevelNames)
        ComboBox1->addItem(QString::fromLatin1(name));

    StatisticsGroupBox->setTitle(QStringLiteral("Show statistics for"));
    EngineRadioGroup->setTitle(QStringLiteral("Engine"));
    BoardRadioGroup->setTitle(QStringLiteral("Field size"));

    for (QButtonGroup *group : {EngineButtons, BoardButtons})
        for (QAbstractButton *button : group->buttons())
            button->setCursor(Qt::PointingHandCursor);
    EngineButtons->button(0)->setText(QStringLiteral("Normal"));
    EngineButtons->button(1)->setText(QStringLiteral("Advanced"));

    EngineButtons->button(AdvancedEngine ? 1 : 0)->setChecked(true);
    // Any board size other than 8 selects 10x10.
    BoardButtons->button(BoardSize == 8 ? 0 : 1)->setChecked(true);
    // A slot outside 0 to StatLevelCount - 1 leaves no level selected, and the level page then
    // keeps whatever it showed before.
    const int level = TStatTable::SlotOf(BabyLevel, Level);
    ComboBox1->setCurrentIndex(level >= 0 && level < StatLevelCount ? level : -1);

    ShowTotals();
}

void TStatisticsForm::ShowTotals()
{
    const int block = SelectedBlock();
    const StatTotals totals = StatTable.Totals(block);
    SetNumber(TotalGamesLabel, totals.games);
    SetNumber(TotalWinsLabel, totals.wins);
    SetNumber(TotalLossesLabel, totals.losses);
    SetNumber(TotalTieUpGamesLabel, totals.ties);
    // Kept for the clear-all button, which checks the totals as last shown rather than reading the
    // table again.
    LastTotalGames = totals.games;
    SpeedButtonClearAllLevelsStat->setEnabled(totals.games > 0);
    // The value returned by AverageSkill is used directly as an index into LevelNames.
    SkillLabel->setText(QString::fromLatin1(LevelNames[StatTable.AverageSkill(block)]));
    // Runs last so that the level page shows the same block as the totals.
    ShowLevel();
}

void TStatisticsForm::ShowLevel()
{
    const int level = ComboBox1->currentIndex();
    // With no level selected, the level labels and the clear-level button keep their previous
    // state.
    if (level < 0) return;
    const int block = SelectedBlock();
    SpeedButtonClearLevelStat->setEnabled(StatTable.Get(block, level, StatGames) > 0);
    SetNumber(SelectedGamesLabel, StatTable.Get(block, level, StatGames));
    SetNumber(SelectedWinsLabel, StatTable.Get(block, level, StatWins));
    SetNumber(SelectedLossesLabel, StatTable.Get(block, level, StatLosses));
    SetNumber(SelectedTieUpGamesLabel, StatTable.Get(block, level, StatTies));
}

void TStatisticsForm::ComboBox1Change()
{
    ShowLevel();
}

void TStatisticsForm::SpeedButtonClearLevelStatClick()
{
    const int level = ComboBox1->currentIndex();
    // With nothing to clear, no question is asked.
    if (level < 0 || StatTable.Get(SelectedBlock(), level, StatGames) == 0) return;
    if (!Confirm(this, QStringLiteral("Do you want delete statistics for this level?"))) return;
    StatTable.ClearLevel(SelectedBlock(), level);
    // FormShow refreshes the numbers, but it also re-selects the current game's engine, board size
    // and level. The block shown afterwards can therefore differ from the one just cleared.
    FormShow();
}

void TStatisticsForm::SpeedButtonClearAllLevelsStatClick()
{
    // Relies on the count stored by the last ShowTotals.
    if (LastTotalGames == 0) return;
    if (!Confirm(this, QStringLiteral("Do you want delete statistics for all levels?"))) return;
    StatTable.ClearBlock(SelectedBlock());
    FormShow();
}

// Yes is the default button, so Enter confirms.
bool TStatisticsForm::Confirm(QWidget *parent, const QString &question)
{
    return QMessageBox::question(parent, QStringLiteral("Confirm"), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void TStatisticsForm::showEvent(QShowEvent *event)
{
    // Only a show made by the program refreshes the dialog. A spontaneous show from the window
    // system, such as a restore, keeps the player's current selection.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TStatisticsForm::keyPressEvent(QKeyEvent *event)
{
    // Enter accepts and Esc rejects; any other key gets the dialog's usual handling.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}

void ShowStatisticsWindow(QWidget *mainWindow)
{
    // The form lives on the stack: exec blocks until the dialog closes, and the form is destroyed
    // on return.
    TStatisticsForm form(mainWindow);
    form.exec();
}
