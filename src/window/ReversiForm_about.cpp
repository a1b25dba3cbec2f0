// The main window's About command.
#include "window/ReversiForm.h"

#include "presentation/resources.h"
#include "window/dialogs/AboutBox.h"

#include <QMessageBox>

#include <memory>

void TReversiForm::AboutItemClick()
{
    // A damaged program cannot show the box: say why instead of ending the program.
    std::unique_ptr<TAboutBox> box;
    try {
        box = std::make_unique<TAboutBox>(this);
    } catch (const EResourceError &e) {
        QMessageBox::warning(this, QStringLiteral("Velto Reversi"), QString::fromStdString(e.what()));
        return;
    }
    box->exec();
}
