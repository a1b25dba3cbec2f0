/*
 * The game settings dialog: four tab pages for opponent and colour, level and engine, board size,
 * look, and sound, tray and right-click help. One instance lives in SideDlg, made by CreateSideDlg
 * from the game state and removed by FreeSideDlg. Edit stores the values to show and runs the
 * dialog. Each opening resets every control from those values, and on Ok Values reads the controls
 * back into a DialogSettings. When the dialog is destroyed it writes the game's settings, unless
 * LowResExit is set or LeaveSavingToClose was called.
 */
#include "window/dialogs/SideDlg.h"

#include "engine/engine_unit.h"
#include "window/dialogs/dialog_kit.h"
#include "window/dialogs/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <array>

// Null until CreateSideDlg and again after FreeSideDlg.
TSideDlg *SideDlg = nullptr;

namespace
{
// The level list. levelItem is an index into it, 0 to 9.
const QStringList LevelItems = {QStringLiteral("0-baby"),      QStringLiteral("1-kiddy"),
                                QStringLiteral("2-pupil"),     QStringLiteral("3-teenager"),
                                QStringLiteral("4-student"),   QStringLiteral("5-able pupil"),
                                QStringLiteral("6-skilled"),   QStringLiteral("7-boss"),
                                QStringLiteral("8-president"), QStringLiteral("9-Merlin")};

// A group box on a tab page; the page's controls sit in rows of 24 pixels below its caption.
QGroupBox *Group(QWidget *page, int left, int top, int width, int height)
{
    auto *g = new QGroupBox(page);
    g->setGeometry(left, top, width, height);
    return g;
}

QComboBox *DropDownList(QGroupBox *group)
{
    auto *c = new QComboBox(group);
    c->setGeometry(10, 20, group->width() - 20, 21);
    c->setCursor(Qt::PointingHandCursor);
    return c;
}

template <class Button> Button *Choice(QGroupBox *group, int row)
{
    auto *b = new Button(group);
    // Rows are 22 pixels apart, so row 3 starts at 86 and ends at 104, inside a group 112 pixels
    // tall.
    b->setGeometry(12, 20 + 22 * row, group->width() - 20, 18);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void Refill(QComboBox *combo, const QStringList &items, bool keepSelection)
{
    // The index is read before clear(), which drops it.
    const int chosen = combo->currentIndex();
    combo->clear();
    combo->addItems(items);
    // With keepSelection false the list ends with nothing chosen (-1); with it true, the old index
    // is chosen again among the new items.
    combo->setCurrentIndex(keepSelection ? chosen : -1);
}

// The chosen item of a two-item style list, or -1.
int StyleItem(const QComboBox *combo)
{
    const int i = combo->currentIndex();
    // Any index other than 0 or 1, including -1 when nothing is chosen, gives -1.
    return i == 0 || i == 1 ? i : -1;
}
} // namespace

TSideDlg::TSideDlg(const DialogSettings &value, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setModal(true);
    setFont(DialogFont());
    setFixedSize(357, 202);

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(8, 8, 341, 155);
    PageControl1->setCursor(Qt::ArrowCursor);
    // The pages have no parent at first; addTab places them in the tab widget, which then owns
    // them.
    for (QWidget **page : {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4}) {
        *page = new QWidget;
        PageControl1->addTab(*page, QString());
    }
    // Two columns 155 wide, the right one at x 170. Tall groups hold up to four rows; low groups
    // hold one drop-down list.
    const int half = 155, right = 170, tall = 112, low = 54;

    GroupBox1 = Group(TabSheet1, 6, 6, half, tall);
    RadioButton1 = Choice<QRadioButton>(GroupBox1, 0);
    RadioButton2 = Choice<QRadioButton>(GroupBox1, 1);
    GroupBox2 = Group(TabSheet1, right, 6, half, tall);
    RadioButton3 = Choice<QRadioButton>(GroupBox2, 0);
    RadioButton4 = Choice<QRadioButton>(GroupBox2, 1);

    GroupBox3 = Group(TabSheet2, 6, 6, half, low);
    ComboBox5 = DropDownList(GroupBox3);
    GroupBox9 = Group(TabSheet2, 6, 64, half, low);
    ComboBox2 = DropDownList(GroupBox9);
    GroupBox4 = Group(TabSheet2, right, 6, half, tall);
    RadioButton7 = Choice<QRadioButton>(GroupBox4, 0);
    RadioButton8 = Choice<QRadioButton>(GroupBox4, 1);
    RadioButton7->setText(QStringLiteral("&8 x 8"));
    RadioButton8->setText(QStringLiteral("&10 x 10"));

    GroupBox5 = Group(TabSheet3, 6, 6, half, low);
    ComboBox1 = DropDownList(GroupBox5);
    GroupBox10 = Group(TabSheet3, right, 6, half, low);
    ComboBox3 = DropDownList(GroupBox10);
    GroupBox7 = Group(TabSheet3, 6, 64, half, low);
    ComboBox4 = DropDownList(GroupBox7);
    GroupBox6 = Group(TabSheet3, right, 64, half, low);
    ComboBox6 = DropDownList(GroupBox6);

    GroupBox11 = Group(TabSheet4, 6, 6, half, tall);
    CheckBox1 = Choice<QCheckBox>(GroupBox11, 0);
    CheckBox6 = Choice<QCheckBox>(GroupBox11, 1);
    CheckBox2 = Choice<QCheckBox>(GroupBox11, 2);
    CheckBox3 = Choice<QCheckBox>(GroupBox11, 3);
    GroupBox8 = Group(TabSheet4, right, 6, half, tall);
    CheckBox4 = Choice<QCheckBox>(GroupBox8, 0);
    CheckBox5 = Choice<QCheckBox>(GroupBox8, 1);

    BitBtn1 = NewOkButton(this, QRect(164, 170, 89, 25));
    BitBtn2 = new QPushButton(this);
    BitBtn2->setGeometry(260, 170, 89, 25);
    BitBtn2->setCursor(Qt::PointingHandCursor);
    BitBtn2->setIcon(ClearGlyph());
    // Without this, the button would become the default while it has the focus, and Enter would
    // cancel.
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Choosing the opponent, by hand or from code, enables or disables the colour buttons.
    connect(RadioButton1, &QRadioButton::toggled, this, &TSideDlg::GroupBox1Click);
    // toggled fires for the button that turns off and for the one that turns on, so a switch runs
    // GroupBox1Click twice, with the same result.
    connect(RadioButton2, &QRadioButton::toggled, this, &TSideDlg::GroupBox1Click);
    // Enter and Esc close the dialog from every control.
    for (QWidget *control : findChildren<QWidget *>())
        if (control->focusPolicy() != Qt::NoFocus) CloseOnEnterOrEsc(control, this);

    // Runs after the connections, so the colour buttons start with the right enabled state.
    FormCreate(value);
}

TSideDlg::~TSideDlg()
{
    // Destruction is the point where the settings may be written; see FormDestroy.
    FormDestroy();
}

void TSideDlg::FormCreate(const DialogSettings &value)
{
    // Kept so that FormShow can reset the controls to these values.
    shown = value;
    // Fills the lists with nothing chosen; AssingItems then chooses from value.
    AssignCombos(false);
    AssingItems(value);
}

void TSideDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TSideDlg::FormShow()
{
    setWindowTitle(QStringLiteral("Settings"));
    BitBtn1->setText(QStringLiteral("Ok"));
    BitBtn2->setText(QStringLiteral("Cancel"));
    PageControl1->setTabText(0, QStringLiteral("Opponent"));
    PageControl1->setTabText(1, QStringLiteral("Level"));
    PageControl1->setTabText(2, QStringLiteral("View"));
    PageControl1->setTabText(3, QStringLiteral("Advanced"));
    GroupBox1->setTitle(QStringLiteral("Opponent"));
    RadioButton1->setText(QStringLiteral("Computer"));
    RadioButton2->setText(QStringLiteral("Player"));
    GroupBox2->setTitle(QStringLiteral("You play"));
    GroupBox3->setTitle(QStringLiteral("Computer level"));
    GroupBox4->setTitle(QStringLiteral("Field size"));
    GroupBox9->setTitle(QStringLiteral("Engine"));
    GroupBox5->setTitle(QStringLiteral("Figures"));
    GroupBox10->setTitle(QStringLiteral("Help"));
    GroupBox7->setTitle(QStringLiteral("Cursor"));
    GroupBox6->setTitle(QStringLiteral("Border"));
    GroupBox11->setTitle(QStringLiteral("Advanced settings"));
    CheckBox1->setText(QStringLiteral("Sound"));
    CheckBox6->setText(QStringLiteral("Music"));
    CheckBox2->setText(QStringLiteral("Animation"));
    CheckBox3->setText(QStringLiteral("Use SysTray"));
    GroupBox8->setTitle(QStringLiteral("On right mouse click show"));
    CheckBox4->setText(QStringLiteral("Previous move"));
    CheckBox5->setText(QStringLiteral("Available moves"));
    // The texts are set again with the current choice kept. The controls are then reset from
    // shown, so changes left by a cancelled opening are discarded.
    AssignCombos(true);
    AssingItems(shown);
    // The "&" makes the first letter of each side name the button's shortcut.
    RadioButton3->setText(QStringLiteral("&") + QString::fromStdString(GetWhiteName()));
    RadioButton4->setText(QStringLiteral("&") + QString::fromStdString(GetBlackName()));
}

void TSideDlg::AssignCombos(bool keepSelection)
{
    Refill(ComboBox1, {QStringLiteral("Velto Amber"), QStringLiteral("Classic")}, keepSelection);
    Refill(ComboBox2, {QStringLiteral("Normal"), QStringLiteral("Advanced")}, keepSelection);
    Refill(ComboBox3, {QStringLiteral("Velto Help"), QStringLiteral("Flower Help")}, keepSelection);
    Refill(ComboBox4, {QStringLiteral("Classic Cursor"), QStringLiteral("Flaming Cursor")}, keepSelection);
    Refill(ComboBox5, LevelItems, keepSelection);
    Refill(ComboBox6, {QStringLiteral("Hidden Power"), QStringLiteral("Dark Place")}, keepSelection);
}

std::optional<DialogSettings> TSideDlg::Edit(const DialogSettings &value)
{
    // Stored before exec so that FormShow, which runs from the show event, loads these values.
    // Cancel, Esc or closing the window gives nullopt.
    shown = value;
    if (exec() != QDialog::Accepted) return std::nullopt;
    return Values();
}

void TSideDlg::AssingItems(const DialogSettings &value)
{
    AssignOpponent(value);
    ComboBox5->setCurrentIndex(value.levelItem);
    CheckBox1->setChecked(value.sound);
    CheckBox2->setChecked(value.animation);
    CheckBox3->setChecked(value.useTray);
    CheckBox6->setChecked(value.music);
    ComboBox1->setCurrentIndex(value.figureItem);
    AssignBoardSize(value);
    // advancedEngine true chooses item 1, "Advanced"; false chooses item 0.
    ComboBox2->setCurrentIndex(value.advancedEngine ? 1 : 0);
    CheckBox4->setChecked(value.showPrevMove);
    CheckBox5->setChecked(value.showAvailMoves);
    ComboBox4->setCurrentIndex(value.cursorItem);
    ComboBox3->setCurrentIndex(value.helpItem);
    ComboBox6->setCurrentIndex(value.borderItem);
}

void TSideDlg::AssignOpponent(const DialogSettings &value)
{
    (value.computerOpponent ? RadioButton1 : RadioButton2)->setChecked(true);
    (value.humanPlaysWhite ? RadioButton3 : RadioButton4)->setChecked(true);
    // Called directly, because checking a button that is already checked emits no toggled signal.
    GroupBox1Click();
}

void TSideDlg::AssignBoardSize(const DialogSettings &value)
{
    (value.board8x8 ? RadioButton7 : RadioButton8)->setChecked(true);
}

void TSideDlg::GroupBox1Click()
{
    // The colour can only be chosen against the computer; with Player chosen, both buttons are
    // disabled.
    RadioButton3->setEnabled(RadioButton1->isChecked());
    RadioButton4->setEnabled(RadioButton1->isChecked());
}

void TSideDlg::LockNetworkControls(bool locked)
{
    // The opponent, colour, board-size, level and engine controls together with their groups.
    const std::array<QWidget *, 12> controls = {RadioButton1, RadioButton2, RadioButton3, RadioButton4,
                                                RadioButton7, RadioButton8, ComboBox5,    ComboBox2,
                                                GroupBox1,    GroupBox2,    GroupBox3,    GroupBox9};
    // Unlocking enables both colour buttons for a moment, before GroupBox1Click below disables
    // them again when Player is chosen.
    for (QWidget *w : controls)
        w->setEnabled(!locked);
    // Unlocked, the colour buttons follow the opponent buttons again.
    if (!locked) GroupBox1Click();
}

DialogSettings TSideDlg::Values() const
{
    DialogSettings v;
    v.computerOpponent = RadioButton1->isChecked();
    // -1 when no level is chosen.
    v.levelItem = ComboBox5->currentIndex();
    v.humanPlaysWhite = RadioButton3->isChecked();
    v.sound = CheckBox1->isChecked();
    v.music = CheckBox6->isChecked();
    v.animation = CheckBox2->isChecked();
    v.useTray = CheckBox3->isChecked();
    // The style lists give 0, 1 or -1, as StyleItem describes.
    v.figureItem = StyleItem(ComboBox1);
    v.cursorItem = StyleItem(ComboBox4);
    v.helpItem = StyleItem(ComboBox3);
    v.borderItem = StyleItem(ComboBox6);
    // false means the 10 x 10 board was chosen.
    v.board8x8 = RadioButton7->isChecked();
    v.showPrevMove = CheckBox4->isChecked();
    v.showAvailMoves = CheckBox5->isChecked();
    // Only item 1 counts as the advanced engine; no choice (-1) reads as false.
    v.advancedEngine = ComboBox2->currentIndex() == 1;
    return v;
}

void TSideDlg::LeaveSavingToClose()
{
    // Read by FormDestroy, which then writes nothing.
    savedByClose = true;
}

void TSideDlg::FormDestroy()
{
    // Written by the close with everything else, or discarded there with it.
    if (LowResExit || savedByClose) return;
    // Writes the settings taken from the current game state, not from the dialog's controls.
    SaveSettings(nullptr, [](Registry &reg) { WriteDialogSettings(reg, DialogSettingsFromGameState()); });
}

void CreateSideDlg()
{
    // A second call keeps the existing dialog and ignores the game state.
    if (!SideDlg) SideDlg = new TSideDlg(DialogSettingsFromGameState());
}

void FreeSideDlg()
{
    // The destructor runs FormDestroy, so freeing the dialog can write the settings.
    delete SideDlg;
    SideDlg = nullptr;
}
