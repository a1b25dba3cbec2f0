// Start-up time: from the start of a fresh process to the first painted board, the way a player waits
// for the game. The benchmark runs itself as a child process several times; each child builds the real
// main window with a fresh settings store and reports on its first board paint, and the parent measures
// from starting the child to that report. Target: under 400 ms.
//     startup_bench [runs]     (offscreen Qt unless a display is set; the data folder is the build's)
#include "window/BoardArea.h"
#include "window/MenuImages.h"
#include "window/ReversiFormTestAccess.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const char *const ChildFlag = "--child";

// Reports on the first paint of the board, once it has been handled, and ends the child.
class TFirstPaint : public QObject
{
  public:
    explicit TFirstPaint(QElapsedTimer &sinceMain) : sinceMain(sinceMain) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            QTimer::singleShot(0, [this] {
                std::printf("painted %lld\n", static_cast<long long>(sinceMain.elapsed()));
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

  private:
    QElapsedTimer &sinceMain;
    bool seen = false;
};

int Child(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    QApplication::setWindowIcon(ApplicationIcon());
    TReversiForm::TOptions options;
    options.ProgramFolder =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    TReversiForm form(options);
    TFirstPaint watcher(sinceMain);
    In(form).BoardArea->installEventFilter(&watcher);
    form.show();
    return QApplication::exec();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], ChildFlag) == 0) return Child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!env.contains(QStringLiteral("SDL_AUDIODRIVER")))
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));

    std::vector<double> total, inside;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir config; // a first start: no settings stored yet
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildFlag)});
        QByteArray line;
        while (!line.contains('\n') && child.waitForReadyRead(10000))
            line += child.readAllStandardOutput();
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        child.waitForFinished(5000);
        long long sinceMain = 0;
        if (std::sscanf(line.constData(), "painted %lld", &sinceMain) != 1) {
            std::fprintf(stderr, "run %d: the window did not report its first paint\n", i + 1);
            return 1;
        }
        total.push_back(ms);
        inside.push_back(static_cast<double>(sinceMain));
    }
    std::printf("start to first painted board over %d runs (platform %s):\n", runs,
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("from the display"))));
    std::printf("  process start to paint: median %.1f ms, min %.1f ms, max %.1f ms (target < 400 ms)\n",
                Median(total), *std::min_element(total.begin(), total.end()),
                *std::max_element(total.begin(), total.end()));
    std::printf("  of which main() to paint: median %.1f ms\n", Median(inside));
    return Median(total) < 400.0 ? 0 : 2;
}
