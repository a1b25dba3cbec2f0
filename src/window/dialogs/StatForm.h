// The statistics window: the counters of the chosen engine and board size, as totals with the average
// skill on the first page and per level on the second, with buttons that clear a level or the whole block.
// It shows the table of this run (StatTable) and selects the current game's engine, board size and level
// each time it is shown.
#pragma once

#include "window/window_layer.h"

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

class TStatisticsForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TStatisticsForm(QWidget *parent = nullptr);

    // The block shown: board item x 2 + engine item.
    int SelectedBlock() const;
    // Fills both pages for the shown block.
    void ShowTotals();
    // Sets the texts, refills the level list, selects the current game's engine, board size and level and
    // shows the totals. Runs whenever the window is shown, and again after clearing.
    void FormShow();

    std::uint32_t LastTotalGames = 0;

    QGroupBox *StatisticsGroupBox;
    QGroupBox *EngineRadioGroup;
    QGroupBox *BoardRadioGroup;
    QButtonGroup *EngineButtons; // items "Normal", "Advanced"; the id is the item index
    QButtonGroup *BoardButtons;  // items "8x8", "10x10"
    QTabWidget *StatisticsPageControl;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QFrame *Panel1;
    QFrame *Panel2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10;
    QLabel *SkillLabel;
    QLabel *TotalGamesLabel, *TotalWinsLabel, *TotalLossesLabel, *TotalTieUpGamesLabel;
    QLabel *SelectedGamesLabel, *SelectedWinsLabel, *SelectedLossesLabel, *SelectedTieUpGamesLabel;
    QComboBox *ComboBox1;
    QToolButton *SpeedButtonClearAllLevelsStat;
    QToolButton *SpeedButtonClearLevelStat;
    QPushButton *OkBitBtn;

  protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void ComboBox1Change();
    void SpeedButtonClearLevelStatClick();
    void SpeedButtonClearAllLevelsStatClick();
    void ShowLevel();
    static bool Confirm(QWidget *parent, const QString &question);
};

// Shows the statistics window modally, centred on the main window, and frees it.
void ShowStatisticsWindow(QWidget *mainWindow);
