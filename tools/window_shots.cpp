// Takes screenshots of the real main window in the situations a player meets: the start position, every
// menu open, a move in the middle of its flip under the flaming cursor, the result dialog and the
// statistics window. Meant to run on a virtual X server:
//     xvfb-run -a -s "-screen 0 1024x768x24" tools/window_shots <output folder> [figure style] [board size]
// It uses a private settings folder.
#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "platform/registry.h"
#include "window/MenuImages.h"
#include "window/ReversiFormTestAccess.h"
#include "window/dialogs/FinalForm.h"
#include "window/dialogs/StatForm.h"

#include "screen_shots.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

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

// Waits (handling events) until done() holds.
bool WaitFor(const std::function<bool()> &done, int ms = 10000)
{
    return PumpUntil(done, ms);
}

void SetRows(std::initializer_list<const char *> rows)
{
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y)
            Boards[0][CellOf(BoardSize, x, y)] = CellEmpty;
    int y = 0;
    for (const char *row : rows) {
        for (int x = 0; row[x] && x < BoardSize; ++x)
            Boards[0][CellOf(BoardSize, x, y)] = row[x] == 'W' ? White : row[x] == 'B' ? Black : CellEmpty;
        ++y;
    }
    SideToMove = White;
}

QPoint Centre(int x, int y)
{
    const int sq = BoardSize == 8 ? 61 : 49;
    return {20 + x * sq + sq / 2, 20 + y * sq + sq / 2};
}

void PointAt(TReversiForm &form, int x, int y)
{
    const QPoint p = Centre(x, y);
    form.FormMouseMove(p.x(), p.y());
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
    const QString figures = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("1");
    const QString size = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("8");
    {
        Registry reg;
        reg.WriteString(QStringLiteral("options"), QStringLiteral("tfigs"), figures);
        reg.WriteString(QStringLiteral("options"), QStringLiteral("brdim"), size);
        reg.WriteString(QStringLiteral("options"), QStringLiteral("showtips"), QStringLiteral("no"));
    }

    TReversiForm::TOptions options;
    options.ProgramFolder =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    TReversiForm form(options);
    form.show();
    Pump(800);
    PointAt(form, 2, 4);
    Pump(300);
    Shoot(QStringLiteral("start"));

    // Every menu open, and the View menu's style sub-menus.
    const QList<QAction *> menus = form.menuBar()->actions();
    const char *names[] = {"menu-game", "menu-view", "menu-network", "menu-match", "menu-help"};
    for (int i = 0; i < menus.size(); ++i) {
        form.menuBar()->setActiveAction(menus[i]);
        Pump(400);
        QMenu *menu = menus[i]->menu();
        menu->setActiveAction(menu->actions().value(0));
        Pump(300);
        Shoot(QString::fromLatin1(names[i]));
        if (menu == In(form).ViewMenu) {
            for (QMenu *sub : {In(form).Figures1, In(form).Cursor1, In(form).Help1, In(form).Border1}) {
                menu->setActiveAction(sub->menuAction());
                QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                QApplication::sendEvent(menu, &right);
                Pump(500);
                Shoot(QStringLiteral("menu-view-") + sub->title().toLower());
                sub->hide();
                Pump(100);
            }
        }
        menu->hide();
        Pump(200);
    }
    form.menuBar()->setActiveAction(nullptr);
    Pump(300);

    // A move in the middle of its flip, the flaming cursor on it.
    bool flipShot = false;
    QTimer watchFlip;
    QObject::connect(&watchFlip, &QTimer::timeout, [&] {
        if (!flipShot && In(form).MoveAnimationEnabled && In(form).CurrentAnimFrame >= 9) {
            flipShot = true;
            Shoot(QStringLiteral("flip"));
        }
    });
    watchFlip.start(2);
    const std::int32_t first = BoardSize == 8 ? 35 : 54;
    PointAt(form, ColumnOf(BoardSize, first), RowOf(BoardSize, first));
    form.FormClick();
    WaitFor([&] { return !In(form).MoveAnimationEnabled; });
    watchFlip.stop();
    Pump(300);
    Shoot(QStringLiteral("after-answer"));

    // The end of a game: the result box, then the statistics window.
    QTimer watchModal;
    QObject::connect(&watchModal, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->property("shot").toBool()) return;
        w->setProperty("shot", true);
        Pump(500);
        if (auto *fin = qobject_cast<TFinalDlg *>(w)) {
            Shoot(QStringLiteral("result"));
            fin->accept();
        } else if (auto *stat = qobject_cast<TStatisticsForm *>(w)) {
            Shoot(QStringLiteral("statistics"));
            stat->accept();
        } else if (auto *dlg = qobject_cast<QDialog *>(w)) {
            Shoot(QStringLiteral("dialog"));
            dlg->reject();
        }
    });
    watchModal.start(20);
    if (BoardSize == 8)
        SetRows(
            {".BWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "BBBBBBBB", "BBBBBBBB", "BBBBBBBB"});
    else
        SetRows({".BWWWWWWWW", "WWWWWWWWWW", "WWWWWWWWWW", "WWWWWWWWWW", "WWWWWWWWWW", "WWWWWWWWWW",
                 "BBBBBBBBBB", "BBBBBBBBBB", "BBBBBBBBBB", "BBBBBBBBBB"});
    form.DrawBoard();
    form.RepaintBoard();
    Pump(300);
    PointAt(form, 0, 0);
    form.FormClick();
    Pump(600);
    Shoot(QStringLiteral("game-over"));
    watchModal.stop();
    form.close();
    return 0;
}
