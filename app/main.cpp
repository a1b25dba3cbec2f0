// The program's main block: brings up the main window and the dialogs that live for the whole run, runs
// the message loop until the main window closes, and ends.
#include "engine/engine_unit.h"
#include "platform/file_size_limit.h"
#include "platform/termination_signals.h"
#include "window/MenuImages.h"
#include "window/ReversiForm.h"
#include "window/dialogs/SideDlg.h"
#include "window/dialogs/StartUpForm.h"

#include <QApplication>
#include <memory>

namespace
{
// A second copy of the game starts normally: the name is claimed for the sake of form, and nothing
// depends on whether the claim succeeds.
void ClaimProgramName(const char *) {}
} // namespace

int main(int argc, char **argv)
{
    // Every unit is initialised before main runs (the statistics table starts zeroed).
    ClaimProgramName("VeltoReversi");
    // Under a file size limit a save that would pass it fails and is told, not the program killed.
    LetWritesFailAtTheFileSizeLimit();

    // The application object and its title.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velto Reversi"));
    QApplication::setWindowIcon(ApplicationIcon());
    // From here on SIGTERM (kill, the end of the desktop session), SIGHUP and SIGINT end the program through
    // its close, which saves what it saves and asks nothing.
    TTerminationSignals endSignals;

    // The splash window shows while the program starts.
    auto StartUpForm = std::make_unique<TStartUpForm>();
    StartUpForm->ShowAndRepaint();

    // The main window (its creation handler runs now), then the dialogs that live for the whole run: the
    // settings dialog, and the call, chat and call request dialogs, which arrive with network play.
    TReversiForm::TOptions options;
    options.Arguments = QApplication::arguments().mid(1);
    auto form = std::make_unique<TReversiForm>(options);
    CreateSideDlg();

    // The splash window is hidden and released.
    StartUpForm->hide();
    StartUpForm.reset();

    // The message loop, until the main window closes (at once when its creation asked to end, or a signal
    // asked the program to end meanwhile).
    endSignals.OnArrival([&form] { form->EndWithoutAsking(); });
    int result = 0;
    if (!form->TerminateRequested() && !endSignals.Arrived()) {
        form->show();
        result = QApplication::exec();
    }
    endSignals.OnArrival(nullptr);
    // The main window goes first, then the dialogs (the main window's close has written the settings
    // dialog's values with its own).
    form.reset();
    FreeSideDlg();
    return result;
}
