/*
 * Shows modal message boxes that block in exec until answered. SaveSettings writes settings into a
 * new Registry and flushes it; when asked to, it reports a failed flush and lets the player retry
 * or discard.
 */
#include "window/dialogs/message_boxes.h"

#include "platform/settings_io.h"

#include <QApplication>
#include <QMessageBox>
#include <chrono>

namespace
{
// Returns the standard button that closed the box, as exec gives it.
int Show(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
         QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, text, buttons, parent);
    return box.exec();
}
} // namespace

bool AskYesNo(QWidget *parent, const QString &text)
{
    return Show(parent, QMessageBox::Question, QStringLiteral("Confirm"), text,
                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ShowMessage(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
}

void ShowError(QWidget *parent, const QString &text)
{
    Show(parent, QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok);
}

bool SaveSettings(QWidget *parent, const std::function<void(Registry &)> &write, SaveFailure onFailure)
{
    // Each pass builds a new Registry and calls write again, so write must give the same result
    // when it is called more than once.
    for (;;) {
        Registry reg;
        write(reg);
        // Without Ask, no box is shown: DropAtOnce flushes with no wait, and any other mode waits
        // up to SettingsLockWait. The flush's result is returned.
        if (onFailure != SaveFailure::Ask)
            return reg.Flush(onFailure == SaveFailure::DropAtOnce ? std::chrono::milliseconds(0)
                                                                  : SettingsLockWait);
        const SettingsWriteFailure failure = FlushSettings(reg);
        // With no failure text to report, the result depends only on whether the registry recorded
        // a problem.
        if (failure.IsEmpty()) return reg.Failure().problem == StoreProblem::None;
        // The values exist nowhere else: the program is ending, and the statistics of this run would be
        // gone with it.
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), failure.text,
                        QMessageBox::Retry | QMessageBox::Discard, parent);
        box.setDefaultButton(QMessageBox::Retry);
        box.setInformativeText(failure.advice);
        // Any answer other than Retry gives up and returns false.
        if (box.exec() != QMessageBox::Retry) return false;
        SettingsWriteFailureShown = false; // a retry that fails again is told again
    }
}
