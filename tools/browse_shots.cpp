// Screenshots of the real main window while a match is browsed: the move list during a game and while an
// earlier position is shown, the choice box of a board click, the practice question, the window without
// the move list, a saved match of the other board size opened, a damaged match's message and the hint.
// Meant to run on a virtual X server:
//     xvfb-run -a -s "-screen 0 1024x768x24" tools/browse_shots <output folder> [figure style]
// It uses a private settings folder.
#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "platform/registry.h"
#include "presentation/skins.h"
#include "screen_shots.h"
#include "window/MenuImages.h"
#include "window/MovesListBox.h"
#include "window/ReversiFormTestAccess.h"
#include "window/dialogs/ChoiceForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <functional>

namespace
{
// The square of the human's next move: the first legal one in the search's order.
std::int32_t FirstLegal()
{
    const std::int32_t *order = SquareOrderOf(BoardSize);
    for (int i = 0; i < SquareCount(BoardSize); ++i)
        if (IsLegalMove(Boards[0], order[i], static_cast<std::uint8_t>(SideToMove),
                        static_cast<std::uint8_t>(OpponentOfSideToMove())))
            return order[i];
    return NoMove;
}

void PlayHuman(TReversiForm &form, int moves)
{
    for (int i = 0; i < moves && !GameOver; ++i) {
        const std::int32_t sq = FirstLegal();
        if (sq == NoMove) return;
        const int s = SqSize;
        form.FormMouseMove(20 + ColumnOf(BoardSize, sq) * s + s / 2, 20 + RowOf(BoardSize, sq) * s + s / 2);
        form.FormClick();
        // The next click waits for the computer's flip, as a player does.
        PumpUntil([&] { return !In(form).MoveAnimationEnabled; }, 5000);
        PumpEvents(100);
    }
}

void ClickListRow(TReversiForm &form, int row)
{
    QWidget *v = In(form).MovesListBox->viewport();
    const QPoint at(20, (row - In(form).MovesListBox->TopIndex()) * TMovesListBox::RowHeight + 8);
    QMouseEvent press(QEvent::MouseButtonPress, at, v->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(v, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, v->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(v, &release);
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velto Reversi"));
    QApplication::setWindowIcon(ApplicationIcon());
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(outDir);
    TScreenShots screen(outDir);
    const QString figures = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("1");
    {
        Registry reg;
        reg.WriteString(QStringLiteral("options"), QStringLiteral("tfigs"), figures);
        reg.WriteString(QStringLiteral("options"), QStringLiteral("showtips"), QStringLiteral("no"));
    }
    QTemporaryDir files;

    // Every modal window is photographed once and then answered by the rule set for it.
    std::function<void(QWidget *)> answer;
    QTimer watchModal;
    QObject::connect(&watchModal, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->property("shot").toBool()) return;
        w->setProperty("shot", true);
        PumpEvents(500);
        if (answer) answer(w);
    });
    watchModal.start(20);
    auto shootAndClose = [&](const QString &name, QMessageBox::StandardButton button) {
        answer = [&screen, name, button](QWidget *w) {
            screen.Shoot(name);
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                box->button(box->button(button) ? button : QMessageBox::Ok)->click();
            } else if (auto *choice = qobject_cast<TChoice *>(w)) {
                choice->BitBtn1->click();
            } else if (auto *dlg = qobject_cast<QDialog *>(w)) {
                dlg->reject();
            }
        };
    };
    shootAndClose(QStringLiteral("box"), QMessageBox::Ok);

    TReversiForm::TOptions options;
    options.ProgramFolder =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    auto form = std::make_unique<TReversiForm>(options);
    form->show();
    PumpEvents(800);

    // A game under way, then an earlier position shown from the move list.
    PlayHuman(*form, 9);
    PumpEvents(600);
    screen.Shoot(QStringLiteral("list-during-game"));
    ClickListRow(*form, 7);
    PumpEvents(400);
    screen.Shoot(QStringLiteral("list-browsing"));
    form->ListMenuUndoMoveClick();
    form->ListMenuUndoMoveClick();
    PumpEvents(300);
    screen.Shoot(QStringLiteral("list-after-two-undos"));

    // A click on the board while browsing: the choice box, then the practice question.
    shootAndClose(QStringLiteral("choice"), QMessageBox::Ok);
    form->FormClick();
    PumpEvents(300);
    shootAndClose(QStringLiteral("practice-question"), QMessageBox::No);
    form->SpeedButtonFromThisClick(); // No: back to the last position with a message
    PumpEvents(300);
    shootAndClose(QStringLiteral("box"), QMessageBox::Ok);
    PumpEvents(800);
    screen.Shoot(QStringLiteral("back-at-the-end"));

    // Saved, then the list hidden and shown again.
    const QString saved = files.filePath(QStringLiteral("game.vlg"));
    History->SaveToFile(QFile::encodeName(saved).toStdString());
    form->ShowMoves1Click();
    PumpEvents(400);
    screen.Shoot(QStringLiteral("list-hidden"));
    form->ShowMoves1Click();
    PumpEvents(400);

    // The hint's question.
    shootAndClose(QStringLiteral("hint-question"), QMessageBox::No);
    form->HintItemClick();
    PumpEvents(300);

    // A damaged match opened: its message.
    QByteArray bytes;
    {
        QFile f(saved);
        if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    }
    if (bytes.size() > 8) bytes[8] = char(55);
    const QString damaged = files.filePath(QStringLiteral("damaged.vlg"));
    {
        QFile f(damaged);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    shootAndClose(QStringLiteral("damaged-match"), QMessageBox::Ok);
    form->LoadMatch(damaged);
    PumpEvents(300);

    // A 10 x 10 match: played in a second window, saved, then opened in the 8 x 8 one.
    form->hide();
    {
        Registry reg;
        reg.WriteString(QStringLiteral("options"), QStringLiteral("brdim"), QStringLiteral("10"));
    }
    const QString ten = files.filePath(QStringLiteral("ten.vlg"));
    {
        auto other = std::make_unique<TReversiForm>(options);
        other->show();
        PumpEvents(500);
        PlayHuman(*other, 12);
        PumpEvents(600);
        History->SaveToFile(QFile::encodeName(ten).toStdString());
        other->close();
    }
    form.reset();
    {
        Registry reg;
        reg.WriteString(QStringLiteral("options"), QStringLiteral("brdim"), QStringLiteral("8"));
    }
    form = std::make_unique<TReversiForm>(options);
    form->show();
    PumpEvents(600);
    if (form->LoadMatch(ten)) form->SpeedButtonFromEndClick();
    PumpEvents(600);
    screen.Shoot(QStringLiteral("ten-opened"));
    ClickListRow(*form, 4);
    PumpEvents(400);
    screen.Shoot(QStringLiteral("ten-browsing"));

    // The same match named on the command line: opened at the window's first activation, at its end.
    form.reset();
    options.Arguments = {ten};
    form = std::make_unique<TReversiForm>(options);
    form->show();
    form->activateWindow(); // no window manager gives the focus here
    PumpEvents(1000);
    screen.Shoot(QStringLiteral("command-line-match"));
    watchModal.stop();
    form->close();
    return 0;
}
