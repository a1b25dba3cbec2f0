// The settings dialog: opponent, colour, level, board size, engine, picture styles, sound, music, animation,
// tray and the right-click help, on four tabs. It is made once at start-up and lives until the program
// ends; its controls carry the settings between runs. The View menu commands set them, every showing
// refreshes them from the live settings, a cancelled dialog is reset from them, and at the end of the program
// the fifteen values go from its controls into the settings file, with the main window's close (or, when the
// program ends without one, when the dialog is destroyed).
#pragma once

#include "window/window_layer.h"

#include "platform/settings_io.h"

#include <QDialog>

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
    explicit TSideDlg(QWidget *parent = nullptr);
    // Runs FormDestroy.
    ~TSideDlg() override;

    // Refills the six combo boxes (1 to 6) with their items; with keepSelection each keeps its chosen
    // item, otherwise none is chosen.
    void AssignCombos(bool keepSelection);
    // Sets the controls from the live settings.
    void AssingItems();
    // Sets the opponent and colour buttons from the live settings.
    void AssignOpponent();
    // The colour buttons are usable only against the computer.
    void GroupBox1Click();
    // The values the controls hold now.
    DialogSettings Values() const;
    // The values to write at the end of the program, taken by the main window's close so that they go into
    // the settings file in the same write as its own; the dialog then writes nothing when it is destroyed.
    DialogSettings TakeValuesToSave();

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
    void FormCreate();
    void FormShow();
    void FormDestroy();

    bool valuesTaken = false; // TakeValuesToSave has run: the close writes them
};

// The settings dialog of the running program, made by CreateSideDlg and gone after FreeSideDlg.
extern TSideDlg *SideDlg;
// Makes the dialog once (a second call does nothing); its controls take the live settings.
void CreateSideDlg();
// Destroys the dialog at the end of the program: it writes its values unless the main window's close has
// taken them, or the program ended for too small a screen.
void FreeSideDlg();
