// The main window with the settings dialog, the View menu and the message boxes answered by the test: the
// dialog's controls are changed by a function of the test and confirmed with Enter or left with Esc, and
// each question gets the next of the test's replies (No when there is none left).
#pragma once

#include "window_fixture.h"

#include "window/dialogs/SideDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

class OptionsTest : public WindowTest
{
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        answerer.custom = [this](QWidget *w) { return Answer(w); };
    }

    // Opens the settings dialog through the Game menu; edit changes its controls and says whether to
    // confirm. Returns once the dialog has closed and its settings are applied or dropped.
    void Settings(const std::function<bool(TSideDlg &)> &edit)
    {
        onSettings = edit;
        In().OptionsItem->trigger();
        onSettings = nullptr;
    }

    // The board's and the history's state, to tell a restart from a game that goes on.
    struct TGameState {
        tBoard board;
        std::int32_t count;
        bool operator==(const TGameState &) const = default;
    };
    static TGameState Game() { return {Boards[0], History ? History->Count : -1}; }

    QList<QMessageBox::StandardButton> replies;
    QStringList boxes; // the text of every message box, in order
    int settingsShown = 0;

  private:
    bool Answer(QWidget *w)
    {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            boxes << box->text();
            if (box->button(QMessageBox::No)) {
                const QMessageBox::StandardButton reply =
                    replies.isEmpty() ? QMessageBox::No : replies.takeFirst();
                box->button(reply)->click();
            } else {
                box->accept();
            }
            return true;
        }
        if (auto *dlg = qobject_cast<TSideDlg *>(w)) {
            ++settingsShown;
            const bool ok = onSettings && onSettings(*dlg);
            QKeyEvent key(QEvent::KeyPress, ok ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dlg->ComboBox5, &key);
            return true;
        }
        return false;
    }

    std::function<bool(TSideDlg &)> onSettings;
};
