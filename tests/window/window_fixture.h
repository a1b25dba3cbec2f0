// Drives the real main window in tests: a clean settings store, the program's data folder, modal boxes
// answered and recorded, positions set up square by square, clicks and keys on the board.
#pragma once

#include "engine/engine_thread.h"
#include "engine/engine_unit.h"
#include "engine/move_history.h"
#include "game/statistics.h"
#include "platform/registry.h"
#include "presentation/board_view.h"
#include "window/BoardArea.h"
#include "window/MovesListBox.h"
#include "window/ReversiFormTestAccess.h"
#include "window/StatusBar.h"
#include "window/dialogs/FinalForm.h"
#include "window/dialogs/SideDlg.h"
#include "window/dialogs/StatForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <thread>
#include <vector>

// The built program's folder, which holds DATA and docs: the first folder upward from the test program
// that has the board pictures.
inline QString ProgramFolderForTests()
{
    QDir dir(QCoreApplication::applicationDirPath());
    for (int i = 0; i < 4; ++i) {
        if (QFile::exists(dir.filePath(QStringLiteral("DATA/Figs1.jpg")))) return dir.absolutePath();
        if (!dir.cdUp()) break;
    }
    return QCoreApplication::applicationDirPath();
}

// Makes the next skin reload wait (on its own thread) until release is set, at most ten seconds.
inline void SlowReload(TReversiForm &form, std::atomic<bool> &release)
{
    In(form).OnSkinReload = [&release] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
}

// Runs action once, in the first pass of a wait of the given kind; done tells whether it has run.
inline void OnceInWait(TReversiForm &form, TReversiForm::TWaitKind kind, bool &done,
                       std::function<void()> action)
{
    done = false;
    In(form).OnWaitPass = [&done, kind, action = std::move(action)](TReversiForm::TWaitKind pass) {
        if (pass != kind || done) return;
        done = true;
        action();
    };
}

// Closes every modal box as soon as it opens and keeps a line per box: "final: <message>",
// "statistics", or "message: <text>".
class TModalAnswerer : public QObject
{
  public:
    TModalAnswerer()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { Answer(); });
        timer.start();
    }
    QStringList seen;
    // A test's own handling of a modal window, tried first; true when it has answered the window.
    std::function<bool(QWidget *)> custom;

  private:
    void Answer()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        if (custom && custom(w)) return;
        if (auto *fin = qobject_cast<TFinalDlg *>(w)) {
            seen << QStringLiteral("final: ") + fin->FinalMessage->text();
            fin->accept();
        } else if (auto *stat = qobject_cast<TStatisticsForm *>(w)) {
            seen << QStringLiteral("statistics");
            stat->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            seen << QStringLiteral("message: ") + box->text();
            box->accept();
        } else if (auto *dlg = qobject_cast<QDialog *>(w)) {
            seen << QStringLiteral("dialog");
            dlg->reject();
        }
    }
    QTimer timer;
};

// One of the window's menu items, for a table of cases written before the window is made.
using TMenuItemOf = QAction *(*)(const TReversiFormTestAccess &);

class WindowTest : public ::testing::Test
{
  protected:
    // Values stored before the window starts ("section/name" -> text).
    using Stored = std::map<QString, QString>;

    void SetUp() override
    {
        LowResExit = false;
        SettingsWriteFailureShown = false;
        ResetStore();
    }

    void TearDown() override
    {
        form.reset();
        FreeSideDlg();
        QFile::remove(Registry().Location());
    }

    static void Store(const Stored &values)
    {
        Registry reg;
        for (const auto &[key, value] : values) {
            const qsizetype slash = key.indexOf(QLatin1Char('/'));
            reg.WriteString(key.left(slash), key.mid(slash + 1), value);
        }
    }

    static QString StoredText(const QString &section, const QString &name)
    {
        return Registry().ReadString(section, name, QStringLiteral("<missing>"));
    }

    // Creates the window (its creation handler runs), then the settings dialog, and shows the window
    // unless told otherwise; showing activates it. The tip of the day stays away unless values ask for it.
    void Start(const Stored &values = {}, const QStringList &arguments = {}, int screenLines = 0,
               bool show = true)
    {
        Store(values);
        TReversiForm::TOptions options;
        options.Arguments = arguments;
        options.ScreenLines = screenLines;
        options.ProgramFolder = programFolder.isEmpty() ? ProgramFolderForTests() : programFolder;
        form = std::make_unique<TReversiForm>(options);
        if (!values.count(QStringLiteral("options/showtips"))) ShowTips = false;
        CreateSideDlg();
        if (form->TerminateRequested() || !show) return;
        form->show();
        QApplication::processEvents();
    }

    // Rows from the top, columns from the left: 'W' colour 2, 'B' colour 3, anything else empty.
    void SetPosition(std::initializer_list<const char *> rows, std::int32_t toMove = White)
    {
        for (int x = 0; x < BoardSize; ++x)
            for (int y = 0; y < BoardSize; ++y)
                Boards[0][CellOf(BoardSize, x, y)] = CellEmpty;
        int y = 0;
        for (const char *row : rows) {
            for (int x = 0; row[x] && x < BoardSize; ++x)
                Boards[0][CellOf(BoardSize, x, y)] = row[x] == 'W'   ? White
                                                     : row[x] == 'B' ? Black
                                                                     : CellEmpty;
            ++y;
        }
        SideToMove = toMove;
        form->DrawBoard();
        form->RepaintBoard();
    }

    QPoint Centre(int x, int y) const
    {
        const int sq = BoardSize == 8 ? 61 : 49;
        return {20 + x * sq + sq / 2, 20 + y * sq + sq / 2};
    }

    // A pointer move, press and release on the board, as the window system delivers them.
    void ClickSquare(int x, int y)
    {
        const QPointF local = Centre(x, y);
        const QPointF global = In().BoardArea->mapToGlobal(local);
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(In().BoardArea, &move);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(In().BoardArea, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(In().BoardArea, &release);
    }

    // A right press on the board: the request for the help marks.
    void RightClick(int x, int y)
    {
        const QPointF at = Centre(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, In().BoardArea->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(In().BoardArea, &press);
    }

    // The window surface, the picture the window shows.
    std::vector<std::uint32_t> Shown() const
    {
        const std::uint32_t *p = In().View->SurfacePixels();
        return std::vector<std::uint32_t>(p, p + In().View->SurfaceWidth() * In().View->SurfaceHeight());
    }

    void Key(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(In().BoardArea, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(In().BoardArea, &release);
    }

    QString Panel(int i) const { return In().ReversiStatusBar->PanelText(i); }

    static int Discs(std::uint8_t colour)
    {
        int n = 0;
        for (int x = 0; x < BoardSize; ++x)
            for (int y = 0; y < BoardSize; ++y)
                n += Boards[0][CellOf(BoardSize, x, y)] == colour;
        return n;
    }

    // The first legal square of the side to move in the search's order, or NoMove.
    static std::int32_t FirstLegalSquare()
    {
        const std::int32_t *order = SquareOrderOf(BoardSize);
        for (int i = 0; i < SquareCount(BoardSize); ++i)
            if (IsLegalMove(Boards[0], order[i], static_cast<std::uint8_t>(SideToMove),
                            static_cast<std::uint8_t>(OpponentOfSideToMove())))
                return order[i];
        return NoMove;
    }

    // Plays plies moves straight on the board from the shown position, each the legal square at index
    // ply modulo the number of legal squares in the search's order, so that the computer's next search
    // has a busy middle game to work on; ends with colour 2, the human, to move.
    void PlayOpening(int plies)
    {
        for (int p = 0; p < plies || SideToMove != White; ++p) {
            std::vector<std::int32_t> legal;
            const std::int32_t *order = SquareOrderOf(BoardSize);
            for (int i = 0; i < SquareCount(BoardSize); ++i)
                if (IsLegalMove(Boards[0], order[i], static_cast<std::uint8_t>(SideToMove),
                                static_cast<std::uint8_t>(OpponentOfSideToMove())))
                    legal.push_back(order[i]);
            if (!legal.empty()) {
                const std::int32_t sq = legal[static_cast<std::size_t>(p) % legal.size()];
                History->AddMove(sq, SideToMove, OpponentOfSideToMove());
                Boards[0][sq] = static_cast<std::uint8_t>(SideToMove);
                MakeMove(Boards[0], sq, static_cast<std::uint8_t>(SideToMove),
                         static_cast<std::uint8_t>(OpponentOfSideToMove()));
            }
            SideToMove = OpponentOfSideToMove();
        }
        form->DrawBoard();
        form->RepaintBoard();
    }

    static void ResetStore()
    {
        QFile::remove(Registry().Location());
        StatTable.Clear();
    }

    // Lets the window handle its events until done() holds or the time is up.
    template <class F> static bool WaitUntil(F done, int ms = 5000)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // The window's fields: In().NewGameItem for the test's window, In(other) for one the test made.
    TReversiFormTestAccess In() const { return TReversiFormTestAccess(*form); }
    static TReversiFormTestAccess In(TReversiForm &window) { return ::In(window); }

    TModalAnswerer answerer;
    std::unique_ptr<TReversiForm> form;
    QString programFolder; // the folder Start gives the window; empty: the built program's
};
