// Takes screenshots of the splash window and of the About box over the real main window, as a player
// sees them. Meant to run on a virtual X server:
//     xvfb-run -a -s "-screen 0 1024x768x24" tools/intro_shots <output folder>
// It uses a private settings folder.
#include "window/ReversiFormTestAccess.h"
#include "window/dialogs/AboutBox.h"
#include "window/dialogs/StartUpForm.h"

#include "screen_shots.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

void Pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void Shoot(const QString &file)
{
    GrabScreen(file);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: intro_shots <output folder>\n");
        return 2;
    }
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    // Any other window that comes up at the start (the tip of the day) is closed.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible() && !qobject_cast<TAboutBox *>(w)) w->close();
    });
    closer.start(50);

    auto splash = std::make_unique<TStartUpForm>();
    splash->ShowAndRepaint();
    Pump(300);
    Shoot(out + QStringLiteral("/splash.png"));

    TReversiForm::TOptions options;
    options.ProgramFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    auto form = std::make_unique<TReversiForm>(options);
    splash->hide();
    splash.reset();
    form->show();
    Pump(500);

    // The About box as the menu opens it, modal; pictures at a few moments of the animation.
    QTimer::singleShot(0, [&] {
        Pump(1500);
        Shoot(out + QStringLiteral("/about-1.png"));
        Pump(4000);
        Shoot(out + QStringLiteral("/about-2.png"));
        Pump(9000);
        Shoot(out + QStringLiteral("/about-3.png"));
        if (QWidget *box = QApplication::activeModalWidget()) box->close();
    });
    In(*form).AboutItem->trigger();
    Pump(300);
    Shoot(out + QStringLiteral("/after-about.png"));
    return 0;
}
