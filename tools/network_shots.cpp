// Screenshots of the network dialogs and the busy panels over the real main window, on a virtual X server:
//     xvfb-run -a -s "-screen 0 1024x768x24" tools/network_shots <output folder> <program folder>
#include "window/NetLink.h"
#include "window/ReversiFormTestAccess.h"
#include "window/StatusBar.h"
#include "window/busy_animation.h"
#include "window/dialogs/CallDlg.h"
#include "window/dialogs/CallReq.h"
#include "window/dialogs/RemoteField.h"
#include "window/dialogs/SendDlg.h"
#include "window/dialogs/ShowIPDlg.h"
#include "window/dialogs/SideDlg.h"

#include "screen_shots.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace
{
QString outDir;
// Handles events until ms milliseconds pass, in slices of at most 5 ms, so timers, animations and
// repaints run meanwhile.
void Pump(int ms)
{
    QDeadlineTimer d(ms);
    while (!d.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}
// Pumps 400 ms first so a window just shown is painted before the grab; files are not numbered
// here, so each name carries its own prefix.
void Shoot(const QString &name)
{
    Pump(400);
    GrabScreen(outDir + "/" + name + ".png");
}
} // namespace

int main(int argc, char **argv)
{
    // Settings go to a temporary folder through XDG_CONFIG_HOME, set before QApplication exists;
    // the folder is removed when main returns.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velto Reversi");
    outDir = argv[1];
    TReversiForm::TOptions options;
    options.ProgramFolder = argv[2];
    TReversiForm form(options);
    ShowTips = false;
    CreateSideDlg();
    form.show();
    Pump(500);
    {
        // Centres a 200 x 60 panel, raised by half the status bar height: a client width of 640
        // gives x = (640 - 200) / 2 = 220.
        TConnectThread busy(form.centralWidget(), (form.ClientWidth() - 200) / 2,
                            (form.ClientHeight() - 60) / 2 - TStatusBar::BarHeight / 2);
        busy.Resume();
        Shoot("01-connecting");
        // The animation is stopped and waited for before the next panel is built, so the two
        // panels never run together.
        busy.Terminate();
        WaitForBusyAnimation();
    }
    {
        TUnPackThread busy(form.centralWidget(), (form.ClientWidth() - 200) / 2,
                           (form.ClientHeight() - 60) / 2 - TStatusBar::BarHeight / 2);
        busy.Resume();
        Shoot("02-loading");
        busy.Terminate();
        WaitForBusyAnimation();
    }
    Pump(200);
    Shoot("03-after-busy");
    // Non-modal, so show() returns and the tool keeps running; the dialog is centred on the main
    // window's frame.
    auto showAndShoot = [&](QDialog *d, const QString &name) {
        d->setModal(false);
        d->show();
        d->move(form.frameGeometry().center() - QPoint(d->width() / 2, d->height() / 2));
        Shoot(name);
        d->hide();
    };
    TNetLink *net = In(form).Net;
    net->CallDlg->NetCallAddress->setText("GAMEBOX");
    showAndShoot(net->CallDlg, "04-call-dialog");
    net->CallReq->CallerName = "LIVINGROOM-PC";
    net->CallReq->CallerColourText = QString::fromStdString(BlackName);
    net->CallReq->CallerSizeText = "10 x 10";
    net->CallReq->setModal(false);
    net->CallReq->show();
    // Calls the dialog's timer handler 73 times directly instead of waiting for real ticks, so the
    // shot shows that many ticks' progress.
    for (int i = 0; i < 73; ++i)
        net->CallReq->ReqTimerTimer();
    net->CallReq->move(form.frameGeometry().center() - QPoint(150, 80));
    Shoot("05-incoming-call");
    net->CallReq->hide();
    net->SendDlg->AddLine(">>Hello, ready for a game?");
    net->SendDlg->AddLine("<<Hi! Give me a second.");
    net->SendDlg->AddLine(">>Sure");
    showAndShoot(net->SendDlg, "06-chat");
    // Shown again and shrunk to 240 x 220 to photograph the chat's small layout.
    net->SendDlg->show();
    net->SendDlg->resize(240, 220);
    Shoot("07-chat-small");
    net->SendDlg->hide();
    TRemoteField field(&form);
    // A 'D' followed by 64 cells, each '+' at first; cell r, c sits at 1 + r * 8 + c, so r = 3, c
    // = 3 is index 28.
    std::string brd = "D" + std::string(64, '+');
    brd[1 + 3 * 8 + 3] = 'w';
    brd[1 + 4 * 8 + 4] = 'w';
    brd[1 + 3 * 8 + 4] = 'b';
    brd[1 + 4 * 8 + 3] = 'b';
    brd[1 + 5 * 8 + 3] = 'b';
    brd[1 + 2 * 8 + 2] = '?';
    field.setbrd(brd);
    showAndShoot(&field, "08-remote-board");
    TIPConfForm info(&form);
    info.Label1->setText("LIVINGROOM-PC");
    info.Label2->setText("127.0.0.1");
    showAndShoot(&info, "09-remote-system");
    // Replaced before the dialog is built, so the shot lists these fixed addresses.
    LocalAddressSource = [] { return QStringList{"192.168.1.23", "10.0.0.5"}; };
    TShowIPDlg ip(&form);
    showAndShoot(&ip, "10-local-addresses");
    // exec() blocks, so a timer queued beforehand grabs the screen after 600 ms and closes the
    // active modal window, which ends exec().
    QTimer::singleShot(600, [] {
        GrabScreen(outDir + "/11-message.png");
        if (auto *w = QApplication::activeModalWidget()) w->close();
    });
    QMessageBox box(QMessageBox::NoIcon, "Velto Reversi", "NETWORK: Opponent has refused to play.",
                    QMessageBox::Ok);
    box.exec();
    form.close();
    // Pairs with CreateSideDlg above.
    FreeSideDlg();
    return 0;
}
