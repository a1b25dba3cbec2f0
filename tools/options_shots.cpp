// Screenshots of the settings dialog (each tab and the level list), the volume dialog, the tip of the
// day, and the main window after style and size changes, on a virtual X server:
//     xvfb-run -a -s "-screen 0 1024x768x24" tools/options_shots <output folder>
// It uses a private settings folder.
#include "engine/engine_unit.h"
#include "platform/registry.h"
#include "window/MenuImages.h"
#include "window/ReversiFormTestAccess.h"
#include "window/StatusBar.h"
#include "window/busy_animation.h"
#include "window/dialogs/DayTipForm.h"
#include "window/dialogs/SideDlg.h"
#include "window/dialogs/VolumeDlg.h"

#include "screen_shots.h"
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace
{
QString outDir;

void Pump(int ms)
{
    PumpEvents(ms);
}

// The numbered shots go to outDir, which main sets before the first one.
void Shoot(const QString &name)
{
    static TScreenShots shots(outDir);
    shots.Shoot(name);
}

// Runs handle on the next modal window that opens while command runs.
void WithModal(const std::function<void()> &command, const std::function<void(QWidget *)> &handle)
{
    QTimer watch;
    bool done = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (done || !w || !w->isVisible()) return;
        done = true;
        Pump(400);
        handle(w);
    });
    watch.start(20);
    command();
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QApplication::setWindowIcon(ApplicationIcon());
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(outDir);
    const QString program =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    {
        Registry reg;
        reg.WriteString(QStringLiteral("options"), QStringLiteral("level"), QStringLiteral("4"));
        reg.WriteString(QStringLiteral("options"), QStringLiteral("music_folder"),
                        program + QStringLiteral("/DATA/MUSIC"));
    }

    TReversiForm::TOptions options;
    options.ProgramFolder = program;
    TReversiForm form(options);
    CreateSideDlg();
    form.show();

    // The tip of the day opens by itself after the first paint.
    WithModal([] { Pump(1200); },
              [](QWidget *w) {
                  auto *tip = static_cast<TDayTipForm *>(w);
                  Shoot(QStringLiteral("tip"));
                  tip->NextTipBitBtn->click();
                  tip->NextTipBitBtn->click();
                  Pump(200);
                  Shoot(QStringLiteral("tip-next"));
                  tip->accept();
              });
    Pump(300);

    // The settings dialog, tab by tab, and the level list open.
    WithModal([&] { form.OptionsItemClick(); },
              [](QWidget *w) {
                  auto *dlg = static_cast<TSideDlg *>(w);
                  const char *names[] = {"settings-opponent", "settings-level", "settings-view",
                                         "settings-advanced"};
                  for (int i = 0; i < 4; ++i) {
                      dlg->PageControl1->setCurrentIndex(i);
                      Pump(300);
                      Shoot(QString::fromLatin1(names[i]));
                  }
                  dlg->PageControl1->setCurrentIndex(1);
                  dlg->ComboBox5->showPopup();
                  Pump(400);
                  Shoot(QStringLiteral("settings-level-list"));
                  dlg->ComboBox5->hidePopup();
                  dlg->PageControl1->setCurrentIndex(0);
                  dlg->RadioButton2->click();
                  Pump(200);
                  Shoot(QStringLiteral("settings-player"));
                  dlg->reject();
              });

    // The volume dialog.
    WithModal([&] { form.Soundvolume1Click(); },
              [](QWidget *w) {
                  Shoot(QStringLiteral("volume"));
                  static_cast<QDialog *>(w)->reject();
              });

    // Velto Amber figures, Hidden Power border, then 10 x 10 through the dialog.
    form.SelFig1Click();
    form.SelBrdr1Click();
    Pump(500);
    Shoot(QStringLiteral("amber-hidden-power"));
    WithModal([&] { form.OptionsItemClick(); },
              [](QWidget *w) {
                  auto *dlg = static_cast<TSideDlg *>(w);
                  dlg->PageControl1->setCurrentIndex(1);
                  dlg->RadioButton8->setChecked(true);
                  Pump(200);
                  Shoot(QStringLiteral("settings-ten"));
                  dlg->accept();
              });
    Pump(600);
    Shoot(QStringLiteral("ten-by-ten"));

    // The "Loading..." panel as a style change shows it: the work waits until the main thread, which
    // shows the panel's frames meanwhile, has taken the picture.
    std::atomic<bool> shot{false};
    QElapsedTimer shown;
    shown.start();
    RunBehindBusyAnimation<TUnPackThread>(
        form.centralWidget(), BusyPanelOrigin(form.ClientWidth(), form.ClientHeight(), TStatusBar::BarHeight),
        [&shot] {
            while (!shot)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [&] {
            if (shot || shown.elapsed() < 400) return;
            Shoot(QStringLiteral("loading"));
            shot = true;
        });
    form.DrawBoard();
    form.RepaintBoard();
    Pump(300);

    // The View menu with its switches.
    form.menuBar()->setActiveAction(In(form).ViewMenu->menuAction());
    Pump(400);
    In(form).ViewMenu->setActiveAction(In(form).Music1);
    Pump(300);
    Shoot(QStringLiteral("menu-view"));
    In(form).ViewMenu->hide();
    Pump(200);
    form.close();
    FreeSideDlg();
    return 0;
}
