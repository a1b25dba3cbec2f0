// The settings dialog: opponent, colour, level, board size, engine, picture styles, sound, music, animation,
// tray and the right-click help, on four tabs. It is made once at start-up and lives until the program
// ends. It shows a settings value and hands back the one the player confirms; the main window applies that
// to the game, and the end of the program writes the game's settings, not the dialog's controls. While a
// network game decides the opponent, the colour and the board size, the main window locks their controls
// with the level and the engine.
#pragma once

#include "window/window_layer.h"

#include "platform/settings_io.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TSideDlg : public QDialog
{
    Q_OBJECT

  public:
    // Made showing value.
    explicit TSideDlg(const DialogSettings &value, QWidget *parent = nullptr);
    // Runs FormDestroy.
    ~TSideDlg() override;

    // Shows value, modally, for the player to change: the value confirmed with Ok, or nothing when the
    // dialog was left any other way (Esc, Cancel, the close box). The window handles events meanwhile, so
    // the game may have moved on when this returns.
    std::optional<DialogSettings> Edit(const DialogSettings &value);
    // The values the controls hold now.
    DialogSettings Values() const;
    // Sets the controls from value.
    void AssingItems(const DialogSettings &value);
    // Only the opponent and colour buttons, or only the board size buttons, from value: a network game sets
    // these while the dialog may be open, and the player's other choices in it stay as they are.
    void AssignOpponent(const DialogSettings &value);
    void AssignBoardSize(const DialogSettings &value);
    // Locks (or unlocks) the controls of what a network game decides or keeps as it is: the opponent, the
    // colour, the board size, the level and the engine, with their group boxes.
    void LockNetworkControls(bool locked);
    // The main window's close has written the settings with its own values (or the player chose to discard
    // them all): nothing is left for the dialog to write when it is destroyed.
    void LeaveSavingToClose();

    // The controls, open to the tests that work the dialog as a player does; the main window goes through
    // the calls above.
    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5, *GroupBox6, *GroupBox7, *GroupBox8,
        *GroupBox9, *GroupBox10, *GroupBox11;
    QRadioButton *RadioButton1, *RadioButton2; // "Computer", "Player"
    QRadioButton *RadioButton3, *RadioButton4; // the human plays colour 2, colour 3
    QRadioButton *RadioButton7, *RadioButton8; // 8 x 8, 10 x 10
    QComboBox *ComboBox1;                      // figures
    QComboBox *ComboBox2;                      // engine
    QComboBox *ComboBox3;                      // help marks
    QComboBox *ComboBox4;                      // cursor
    QComboBox *ComboBox5;                      // level
    QComboBox *ComboBox6;                      // border
    QCheckBox *CheckBox1;                      // sound
    QCheckBox *CheckBox2;                      // animation
    QCheckBox *CheckBox3;                      // tray
    QCheckBox *CheckBox4;                      // previous move
    QCheckBox *CheckBox5;                      // available moves
    QCheckBox *CheckBox6;                      // music
    QPushButton *BitBtn1;                      // "Ok"
    QPushButton *BitBtn2;                      // "Cancel"

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void FormCreate(const DialogSettings &value);
    void FormShow();
    void FormDestroy();
    // Refills the six combo boxes (1 to 6) with their items; with keepSelection each keeps its chosen
    // item, otherwise none is chosen.
    void AssignCombos(bool keepSelection);
    // The colour buttons are usable only against the computer.
    void GroupBox1Click();

    DialogSettings shown;      // what the next showing shows
    bool savedByClose = false; // LeaveSavingToClose has run
};

// The settings dialog of the running program, made by CreateSideDlg and gone after FreeSideDlg.
extern TSideDlg *SideDlg;
// Makes the dialog once (a second call does nothing), showing the live settings.
void CreateSideDlg();
// Destroys the dialog at the end of the program. When the program ends without the main window's close
// (its start failed), the game's settings are written now, as the close would have written them; after a
// close, or for too small a screen, nothing is.
void FreeSideDlg();
