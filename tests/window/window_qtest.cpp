// The main window's start-up and shutdown, menus, layout and stored settings.
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QStatusTipEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <csignal>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/read_only_folder.h"
#include "common/stale_lock.h"
#include "platform/file_size_limit.h"
#include "platform/termination_signals.h"
#include "support_qt/modal_answer.h"
#include "window/MenuImages.h"

namespace
{
QByteArray FileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct MenuRow {
    int menu, item;
    const char *caption, *hint, *shortcut;
    int image;   // -1: none
    int checked; // -1: no check mark, 0 unchecked, 1 checked
    bool enabled;
};

// Every item, addressed by its position, with its state at start (fresh settings store, so animation and
// sound are on, music off, the move list shown, no listening socket).
const MenuRow kMenuRows[] = {
    {0, 0, "New", "Start new game", "F2", ImgNew, -1, true},
    {0, 1, "Hint", "Show best move", "F3", ImgHint, -1, true},
    {0, 2, "Settings", "Game settings", "F4", ImgSettings, -1, true},
    {0, 4, "Exit", "Exit from game", "Alt+X", ImgExit, -1, true},
    {1, 0, "Figures", "Choice figures style", "", ImgStyleMenu, -1, true},
    {1, 1, "Cursor", "Choice cursor style", "", ImgStyleMenu, -1, true},
    {1, 2, "Help", "Choice help style", "", ImgStyleMenu, -1, true},
    {1, 3, "Border", "Choice border style", "", ImgStyleMenu, -1, true},
    {1, 5, "Animation", "Enable or disable animation", "Alt+A", -1, 1, true},
    {1, 6, "Sound", "Enable or disable sound", "Alt+S", -1, 1, true},
    {1, 7, "Music", "Enable or disable music", "Alt+M", -1, 0, true},
    {1, 9, "Sound volume", "Adjust music and sound effects volumes...", "Ctrl+Q", -1, -1, true},
    {1, 10, "Music source", "Select folder where music files are placed...", "Ctrl+W", -1, -1, true},
    {2, 0, "Call", "Call remote player", "F5", ImgCall, -1, true},
    {2, 1, "Allow call", "Allow remote player to call you", "Alt+L", -1, 0, true},
    {2, 2, "Disconnect", "Disconnect from remote player", "Ctrl+F6", ImgDisconnect, -1, false},
    {2, 4, "Message", "Send a message to remote player", "F7", ImgMessage, -1, false},
    {2, 6, "Get IP address", "Get and display IP address for this computer", "Ctrl+F7", ImgGetIP, -1, true},
    {3, 0, "Undo move", "Undo last move", "Ctrl+Z", ImgUndo, -1, false},
    {3, 1, "Redo move", "Redo to next move", "Ctrl+X", ImgRedo, -1, false},
    {3, 2, "Show moves", "Show or hide moves list", "F8", -1, 1, true},
    {3, 4, "Save...", "Save match", "Ctrl+S", ImgSave, -1, true},
    {3, 5, "Open...", "Open saved match", "Ctrl+L", ImgOpen, -1, true},
    {4, 0, "Help", "Display short game information", "F1", ImgHelp, -1, true},
    {4, 1, "Tip Of The Day", "Shows Tip Of The Day dialog box", "Ctrl+F1", ImgTip, -1, true},
    {4, 2, "Statistics", "Display statistics", "F9", ImgStatistics, -1, true},
    {4, 4, "About", "Show about box", "", ImgAbout, -1, true},
};

class TUrlCatcher : public QObject
{
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void open(const QUrl &url) { urls << url; }
};

QImage Picture(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

QList<QMenu *> Menus(QMainWindow *w)
{
    QList<QMenu *> menus;
    for (QAction *a : w->menuBar()->actions())
        menus << a->menu();
    return menus;
}
} // namespace

TEST_F(WindowTest, MenusHoldEveryItemAtItsPosition)
{
    Start();
    const QList<QMenu *> menus = Menus(form.get());
    ASSERT_EQ(menus.size(), 5);
    const char *titles[][2] = {{"Game", "New game, hint, settings, exit..."},
                               {"View", "View settings..."},
                               {"Network", "Network play..."},
                               {"Match", "Undo, redo, show and hide moves..."},
                               {"?", "Information..."}};
    const int counts[] = {5, 11, 7, 6, 5};
    for (int m = 0; m < 5; ++m) {
        EXPECT_EQ(menus[m]->title(), titles[m][0]);
        EXPECT_EQ(menus[m]->menuAction()->statusTip(), titles[m][1]);
        EXPECT_EQ(menus[m]->actions().size(), counts[m]) << titles[m][0];
    }
    for (const MenuRow &row : kMenuRows) {
        SCOPED_TRACE(row.caption);
        QAction *a = menus[row.menu]->actions().value(row.item);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), row.caption);
        EXPECT_EQ(a->statusTip(), row.hint);
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
        EXPECT_EQ(a->isCheckable(), row.checked >= 0);
        EXPECT_EQ(a->isCheckable() && a->isChecked(), row.checked == 1);
        EXPECT_EQ(a->isEnabled(), row.enabled);
        if (row.image >= 0) {
            EXPECT_EQ(Picture(a->icon()), Picture(MenuImage(row.image)));
        } else {
            EXPECT_TRUE(a->icon().isNull());
        }
    }
    // The separators, and the style sub-menus with a picture per style.
    for (auto [m, i] : {std::pair{0, 3}, {1, 4}, {1, 8}, {2, 3}, {2, 5}, {3, 3}, {4, 3}})
        EXPECT_TRUE(menus[m]->actions()[i]->isSeparator()) << m << " " << i;
    const char *styles[][4] = {
        {"Velto Amber", "Velto Amber style figures", "Classic", "Classic style figures"},
        {"Classic Cursor", "Classic style cursor", "Flaming Cursor", "Flaming style cursor"},
        {"Velto Help", "Velto style help", "Flower Help", "Flower style help"},
        {"Hidden Power", "Hidden Power style border", "Dark Place", "Dark Place style border"}};
    for (int s = 0; s < 4; ++s) {
        QMenu *sub = menus[1]->actions()[s]->menu();
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(sub->actions().size(), 2);
        EXPECT_EQ(sub->actions()[0]->text(), styles[s][0]);
        EXPECT_EQ(sub->actions()[0]->statusTip(), styles[s][1]);
        EXPECT_EQ(sub->actions()[1]->text(), styles[s][2]);
        EXPECT_EQ(sub->actions()[1]->statusTip(), styles[s][3]);
        emit sub->aboutToShow();
        EXPECT_EQ(sub->actions()[1]->icon().pixmap(32, 32).size(), QSize(32, 32));
    }
    EXPECT_TRUE(MenuImage(15).isNull());
}

TEST_F(WindowTest, WindowIsLaidOutFromTheBoardAndTheMoveList)
{
    struct Case {
        const char *size, *moves;
        int board, listWidth;
    };
    const int list = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 172;
    for (const Case &c : {Case{"8", "yes", 528, list}, Case{"10", "yes", 530, list}, Case{"8", "no", 528, 0},
                          Case{"10", "no", 530, 0}}) {
        SCOPED_TRACE(std::string(c.size) + " " + c.moves);
        Start({{"options/brdim", c.size}, {"options/moves", c.moves}});
        const int w = c.board + c.listWidth;
        EXPECT_EQ(In().BoardArea->geometry(), QRect(0, 0, c.board, c.board));
        EXPECT_EQ(form->ClientWidth(), w);
        EXPECT_EQ(form->ClientHeight(), c.board + 20);
        EXPECT_EQ(In().MovesListWidth, c.listWidth);
        EXPECT_EQ(In().MovesListPanel->isVisible(), c.listWidth > 0);
        EXPECT_EQ(In().ShowMoves1->isChecked(), c.listWidth > 0);
        EXPECT_EQ(In().ReversiStatusBar->geometry(), QRect(0, c.board, w, 20));
        EXPECT_EQ(In().ReversiStatusBar->PanelWidth(0), w * 4 / 10);
        EXPECT_EQ(In().ReversiStatusBar->PanelWidth(1), w * 4 / 10);
        EXPECT_EQ(In().ReversiStatusBar->PanelWidth(2), w / 5);
        if (c.listWidth > 0) {
            EXPECT_EQ(In().MovesListBox->geometry(), QRect(0, 0, c.listWidth, c.board - 30));
            // The move list starts with its end row alone, highlighted.
            EXPECT_EQ(In().MovesListBox->count(), 1);
            EXPECT_EQ(In().MovesListBox->RowText(0), EndRowText);
            EXPECT_EQ(In().MovesListBox->Selection(), 0);
        }
        EXPECT_EQ(form->windowTitle(), "Velto Reversi 4.50");
        EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(form->minimumSize(), form->maximumSize()); // a fixed border
        form.reset();
    }
}

TEST_F(WindowTest, ButtonsStartWithTheirHintsAndStates)
{
    Start();
    const std::pair<QToolButton *, const char *> buttons[] = {
        {In().SpeedButtonUndo, "Undo move"},
        {In().SpeedButtonRedo, "Redo move"},
        {In().SpeedButtonFromThis, "Continue from this position"},
        {In().SpeedButtonFromEnd, "Continue from last position"}};
    int left = 2;
    for (auto [button, hint] : buttons) {
        EXPECT_EQ(button->toolTip(), hint);
        EXPECT_EQ(button->geometry(), QRect(left, 4, 45, 22));
        EXPECT_FALSE(button->isEnabled()) << hint;
        left += 45;
    }
}

TEST_F(WindowTest, RecentringKeepsTheCentreRoundedTowardZero)
{
    Start();
    struct Case {
        int dw, dh, dx, dy;
    };
    for (const Case &c : {Case{3, 0, -1, 0}, Case{-3, 0, 1, 0}, Case{0, 5, 0, -2}, Case{-4, -1, 2, 0}}) {
        form->move(100, 80);
        const QRect before = form->frameGeometry();
        form->RememberGeometry(before.top(), before.left(), before.width(), before.height());
        form->RecentreAfterResize(before.width() + c.dw, before.height() + c.dh);
        EXPECT_EQ(In().MF_l, before.left() + c.dx) << c.dw;
        EXPECT_EQ(In().MF_t, before.top() + c.dy) << c.dh;
        EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(In().MF_l, In().MF_t));
    }
}

TEST_F(WindowTest, StartsWithTheTextsOfANewGame)
{
    Start();
    // The default figure style is "Classic": colour 2 is "Bright", colour 3 "Dark".
    EXPECT_EQ(Panel(0), "Bright is moving");
    EXPECT_EQ(Panel(1), "Bright 2 : Dark 2");
    EXPECT_EQ(Panel(2), "Move 0/0");

    QStatusTipEvent hint(QStringLiteral("Start new game"));
    QApplication::sendEvent(form.get(), &hint);
    EXPECT_TRUE(In().ReversiStatusBar->SimplePanel());
    EXPECT_EQ(In().ReversiStatusBar->SimpleText(), "Start new game");
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(form.get(), &none);
    EXPECT_FALSE(In().ReversiStatusBar->SimplePanel());
    EXPECT_EQ(Panel(1), "Bright 2 : Dark 2");
}

TEST_F(WindowTest, ComputerPlayingFirstMovesBeforeTheWindowShows)
{
    // "youpl" "black": the human plays colour 3, the computer opens with its fixed first move.
    Start({{"options/youpl", "black"}, {"options/anief", "no"}});
    EXPECT_EQ(PlayerSide, White);
    EXPECT_EQ(Boards[0][53], White);
    EXPECT_EQ(SideToMove, Black);
    EXPECT_EQ(Panel(0), "Dark is moving");
    EXPECT_EQ(Panel(1), "Bright 4 : Dark 1");
    EXPECT_EQ(Panel(2), "Move 1/1");
    // The fixed first move enables the undo buttons; the Game menu is enabled again.
    EXPECT_TRUE(In().SpeedButtonUndo->isEnabled());
    EXPECT_TRUE(In().NewGameItem->isEnabled() && In().HintItem->isEnabled() && In().OptionsItem->isEnabled());
}

TEST(CommandLine, FollowsTheTable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("game.vlg"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString link = dir.filePath(QStringLiteral("link.vlg"));
    ASSERT_TRUE(QFile::link(file, link));
    const QString pipe = dir.filePath(QStringLiteral("pipe.vlg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        QStringList args;
        bool connect;
        QString host;
        bool listen, load;
        QString loadName;
    };
    const Case cases[] = {
        {{"-connect", "Host.Example"}, true, "Host.Example", false, false, ""},
        {{"-CONNECT", "MyHost"}, true, "MyHost", false, false, ""},
        {{"-other", "MyHost"}, false, "", false, false, ""},
        {{"-connect"}, false, "", false, false, ""},
        {{"-Listen"}, false, "", true, false, ""},
        {{"-listen", "x"}, false, "", false, false, ""},
        {{file}, false, "", false, true, file},
        {{link}, false, "", false, true, link},
        {{pipe}, false, "", false, true, pipe}, // refused by the loader, with its reason
        {{dir.path()}, false, "", false, false, ""},
        {{dir.filePath("missing.vlg")}, false, "", false, false, ""},
        {{}, false, "", false, false, ""},
        {{"-connect", "a", "b"}, false, "", false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const TCommandLine cl = ReadCommandLine(c.args);
        EXPECT_EQ(cl.ForceConnect, c.connect);
        EXPECT_EQ(cl.ForceConnectStr, c.host);
        EXPECT_EQ(cl.Listen, c.listen);
        EXPECT_EQ(cl.ForceLoadGame, c.load);
        EXPECT_EQ(cl.ForceLoadGameStr, c.loadName);
    }
}

TEST_F(WindowTest, CommandLineReachesTheWindow)
{
    Start({{"net/listn", "no"}}, {"-listen"});
    EXPECT_FALSE(In().ShutDownServerListing);
    form.reset();

    Start({}, {"-connect", "Peer"}, 0, false);
    EXPECT_TRUE(In().ForceConnect);
    EXPECT_EQ(In().ForceConnectStr, "Peer");
    form->show(); // the first activation takes it, once
    EXPECT_TRUE(WaitUntil([&] { return !In().ForceConnect; }));
    form.reset();

    // A named match: the new game's texts are not set and both continue buttons are on until the
    // match is taken at the first activation.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("m.vlg"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Start({}, {file}, 0, false);
    EXPECT_TRUE(In().ForceLoadGame);
    EXPECT_TRUE(In().UndoRedoF);
    EXPECT_TRUE(In().SpeedButtonFromThis->isEnabled());
    EXPECT_TRUE(In().SpeedButtonFromEnd->isEnabled());
    form->show();
    EXPECT_TRUE(WaitUntil([&] { return !In().ForceLoadGame; }));
}

TEST_F(WindowTest, EmptyStoreStartsTheDefaultGameAndExitWritesTheStore)
{
    Start();
    // The window shows what the defaults say: a counted game against the computer at level 0-baby, the
    // human with colour 2, animation and sound on, music off, the move list shown, no listening.
    EXPECT_TRUE(VsComputer && BabyLevel && !Practice);
    EXPECT_EQ(PlayerSide, Black);
    EXPECT_TRUE(In().Animation1->isChecked());
    EXPECT_TRUE(In().Sound1->isChecked());
    EXPECT_FALSE(In().Music1->isChecked());
    EXPECT_TRUE(In().MovesVisible);
    EXPECT_TRUE(In().ShutDownServerListing);
    EXPECT_FALSE(In().NetMenuListing->isChecked());

    In().ExitItem->trigger(); // Exit closes the window, which writes its values
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(GameOver);
    EXPECT_EQ(StoredText("net", "port"), "8173");
    EXPECT_EQ(StoredText("options", "moves"), "yes");
    EXPECT_EQ(StoredText("net", "listn"), "no");
    EXPECT_EQ(StoredText("options", "sound_volume"), "225");
    EXPECT_TRUE(StoredText("options", "music_folder").endsWith("/DATA/MUSIC"));
    std::uint8_t stats[700];
    const Registry::BinaryResult r = Registry().ReadBinary(QStringLiteral("Statistics"), stats, sizeof stats);
    EXPECT_EQ(r.count, 640u);
    // The settings dialog's values go in with the rest, and nothing is written after the close.
    EXPECT_EQ(StoredText("options", "level"), "0");
    const QByteArray written = FileBytes(Registry().Location());
    form.reset();
    FreeSideDlg();
    EXPECT_EQ(FileBytes(Registry().Location()), written);
}

// Keeps the user's settings store, while it lives, in a folder that would have to be made inside a file
// (which stops root too), until Unblock removes the file.
class BlockedSettingsFolder
{
  public:
    BlockedSettingsFolder() : config(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")))
    {
        QFile file(blocker());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           dir.filePath(QStringLiteral("blocker/cfg")));
    }
    ~BlockedSettingsFolder() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config); }
    QString blocker() const { return dir.filePath(QStringLiteral("blocker")); }
    void Unblock() { QFile::remove(blocker()); }

  private:
    QString config;
    QTemporaryDir dir;
};

QString CannotSave(const QString &file)
{
    return "message: Cannot save the settings and statistics in \"" + file + "\": its folder \"" +
           QFileInfo(file).path() + "\" cannot be made (Not a directory).";
}

// The close handler says once that nothing could be saved, and the settings dialog's own write at the end
// says nothing more.
TEST_F(WindowTest, SettingsThatCannotBeWrittenAreToldOnce)
{
    const BlockedSettingsFolder blocked;
    Start();
    const QString file = Registry().Location();
    ASSERT_TRUE(file.startsWith(blocked.blocker()));
    form->close();
    form.reset();
    FreeSideDlg();
    EXPECT_EQ(answerer.seen, QStringList{CannotSave(file)});
}

// The statistics of the run exist nowhere but in the program: a write that fails at the close is offered
// again, as often as it fails, and once the folder can be written the games counted are kept, and the
// settings dialog's values after them.
TEST_F(WindowTest, ACloseThatCannotSaveTriesAgainUntilTheStatisticsAreKept)
{
    BlockedSettingsFolder blocked;
    Start();
    const QString file = Registry().Location();
    StatTable.Set(0, 3, StatWins, 5);
    int boxes = 0;
    answerer.custom = [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) return false;
        answerer.seen << QStringLiteral("message: ") + box->text();
        if (++boxes == 2) blocked.Unblock(); // the first retry fails again
        ClickMessageBoxButton(w, QMessageBox::Retry);
        return true;
    };
    form->close();
    EXPECT_EQ(answerer.seen, QStringList({CannotSave(file), CannotSave(file)}));
    StatTable.Clear();
    {
        const Registry reg;
        LoadStatistics(reg);
    }
    EXPECT_EQ(StatTable.Get(0, 3, StatWins), 5u);
    EXPECT_EQ(StoredText("options", "moves"), "yes");
    EXPECT_EQ(StoredText("options", "level"), "0");
    form.reset();
    FreeSideDlg();
    EXPECT_EQ(answerer.seen.size(), 2);
}

// The user's settings folder, for the length of a test, in a folder of its own that the player can reach
// (where the tests run as root, the player is nobody: see TReadOnlyFolder), with a settings file of the
// player's in it.
class TPlayersSettingsFolder
{
  public:
    TPlayersSettingsFolder() : config(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")))
    {
        ::chmod(base.path().toLocal8Bit().constData(), 0755);
        folder = base.filePath(QStringLiteral("cfg"));
        EXPECT_TRUE(QDir().mkpath(folder));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
        file = Registry().Location();
        {
            Registry reg;
            reg.WriteString(QStringLiteral("options"), QStringLiteral("level"), QStringLiteral("3"));
            reg.WriteString(QStringLiteral("options"), QStringLiteral("moves"), QStringLiteral("yes"));
        }
        EXPECT_TRUE(GiveToThePlayer(file));
    }
    ~TPlayersSettingsFolder() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config); }

    // A lock file left by a game killed while it wrote its settings.
    void LeaveStaleLock() const { EXPECT_TRUE(::LeaveStaleLock(file)); }
    QStringList Files() const { return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    QString folder, file;

  private:
    QString config;
    QTemporaryDir base;
};

// The close's failure boxes, answered: each box's text with its advice, and when the first came after the
// timer started.
struct TCloseBoxes {
    QElapsedTimer timer;
    qint64 firstAfter = -1;
    QStringList seen;

    // An answerer for the window's modal boxes; before gives the button to press, and may act first.
    std::function<bool(QWidget *)> Answer(std::function<QMessageBox::StandardButton()> before)
    {
        return [this, before](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box) return false;
            if (firstAfter < 0) firstAfter = timer.elapsed();
            seen << box->text() + " | " + box->informativeText();
            ClickMessageBoxButton(w, before());
            return true;
        };
    }
};

// A game killed while it wrote its settings left their lock file behind, and the folder has become
// read-only since: the lock can never be removed. Alt+X still ends: at once the box says that the folder is
// read-only. Discard ends the program without saving; Retry, once the folder can be written again, removes
// the stale lock and keeps everything: the window's values, the statistics of the run and the settings
// dialog's values.
TEST_F(WindowTest, AStaleLockInAReadOnlyFolderNeitherHoldsTheCloseNorLosesTheRun)
{
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "discard");
        const TPlayersSettingsFolder settings;
        settings.LeaveStaleLock();
        Start();
        StatTable.Set(0, 3, StatWins, 5);
        form->ShowMoves1Click(); // the move list hidden: "moves" "no"
        Level = 7;
        TReadOnlyFolder readOnly(settings.folder.toStdString());
        TCloseBoxes boxes;
        answerer.custom = boxes.Answer([&] {
            if (retry) readOnly.MakeWritable();
            return retry ? QMessageBox::Retry : QMessageBox::Discard;
        });
        boxes.timer.start();
        In().ExitItem->trigger();
        const qint64 closeTook = boxes.timer.elapsed();
        std::printf("Alt+X with a stale lock in a read-only folder: the box after %lld ms, the close ended "
                    "after %lld ms (%s)\n",
                    static_cast<long long>(boxes.firstAfter), static_cast<long long>(closeTook),
                    retry ? "retry" : "discard");
        EXPECT_FALSE(form->isVisible());
        EXPECT_GE(boxes.firstAfter, 0);
        EXPECT_LT(closeTook, 20000); // a bound, not a speed target: the close must end
        EXPECT_EQ(boxes.seen,
                  QStringList{"Cannot save the settings and statistics in \"" + settings.file +
                              "\": the folder \"" + settings.folder +
                              "\" is read-only. | Make the folder writable, then choose Retry. Discard ends "
                              "without saving them."});
        form.reset();
        FreeSideDlg();
        readOnly.AsProcess([&] {
            StatTable.Clear();
            const Registry reg;
            LoadStatistics(reg);
        });
        EXPECT_EQ(StatTable.Get(0, 3, StatWins), retry ? 5u : 0u);
        EXPECT_EQ(StoredText("options", "moves"), retry ? "no" : "yes");
        EXPECT_EQ(StoredText("options", "level"), retry ? "7" : "3");
        EXPECT_EQ(settings.Files(), retry ? QStringList{"Velto Reversi.conf"}
                                          : QStringList({"Velto Reversi.conf", "Velto Reversi.conf.lock"}));
        answerer.custom = nullptr;
        StatTable.Clear();
        SettingsWriteFailureShown = false;
    }
}

// Another program that takes the settings file's lock at one step of a write, when the hook is called
// there, and holds it until it is ended: it tries once and says whether it got it, and otherwise waits for
// it as QSettings does.
class TLockTaker
{
  public:
    explicit TLockTaker(const QString &file, SettingsWriteStep at)
    {
        lockName = file + QStringLiteral(".lock");
        takeAt = at;
        program = -1;
        gotIt = false;
        OnSettingsWriteStep = [](SettingsWriteStep step) {
            if (step != takeAt || program > 0) return;
            int said[2];
            if (::pipe(said) != 0) return;
            program = ::fork();
            if (program == 0) {
                QLockFile lock(lockName);
                const char got = lock.tryLock(0) ? 'y' : 'n';
                if (::write(said[1], &got, 1) != 1) std::_Exit(1);
                if (got == 'n') lock.lock();
                ::pause();
                std::_Exit(0);
            }
            char got = 'n';
            gotIt = ::read(said[0], &got, 1) == 1 && got == 'y';
            ::close(said[0]);
            ::close(said[1]);
        };
    }
    ~TLockTaker()
    {
        OnSettingsWriteStep = nullptr;
        if (program > 0) {
            ::kill(program, SIGKILL);
            ::waitpid(program, nullptr, 0);
        }
        QFile::remove(lockName); // the ended program's
    }
    TLockTaker(const TLockTaker &) = delete;
    TLockTaker &operator=(const TLockTaker &) = delete;

    bool Took() const { return program > 0; }
    bool GotIt() const { return gotIt; }

  private:
    static inline QString lockName;
    static inline SettingsWriteStep takeAt;
    static inline pid_t program;
    static inline bool gotIt;
};

// Another program takes the settings file's lock at each step of the close's write and holds it for good.
// Before the write holds the lock, the close waits for it as long as a write waits and no longer: Alt+X
// then names the lock in its box, and a signal to end ends without one; a signal while the box is open ends
// the program at once, without a second wait. Once the write holds the lock, nothing the other program does
// stalls the close, and the file is written.
TEST_F(WindowTest, AnotherProgramTakingTheLockNeverStallsTheClose)
{
    enum class Close { AltX, Signal, AltXThenSignal };
    SettingsLockWait = std::chrono::milliseconds(1500);
    for (const SettingsWriteStep step :
         {SettingsWriteStep::Checked, SettingsWriteStep::Locked, SettingsWriteStep::Prepared,
          SettingsWriteStep::Written, SettingsWriteStep::Replaced})
        for (const Close how : {Close::AltX, Close::Signal, Close::AltXThenSignal}) {
            const std::string what = std::string(how == Close::AltX     ? "Alt+X"
                                                 : how == Close::Signal ? "a signal to end"
                                                                        : "Alt+X, then a signal to end") +
                                     ", step " + std::to_string(static_cast<int>(step));
            SCOPED_TRACE(what);
            Start();
            Level = 6;
            const QString file = Registry().Location();
            TCloseBoxes boxes;
            answerer.custom = boxes.Answer([&] {
                // The signal's notifier runs inside the box's loop.
                if (how == Close::AltXThenSignal) form->EndWithoutAsking();
                return QMessageBox::Discard;
            });
            qint64 ended = 0;
            bool gotIt = false;
            {
                const TLockTaker other(file, step);
                boxes.timer.start();
                // Inside the message loop, as a player's Alt+X and the signal's notifier come; the signal
                // ends the loop.
                QTimer::singleShot(0, form.get(), [&] {
                    if (how == Close::Signal) {
                        form->EndWithoutAsking();
                    } else {
                        In().ExitItem->trigger();
                        if (how == Close::AltX) QApplication::exit(0);
                    }
                });
                EXPECT_EQ(QApplication::exec(), 0);
                ended = boxes.timer.elapsed();
                ASSERT_TRUE(other.Took());
                gotIt = other.GotIt();
            }
            const bool boxed = boxes.firstAfter >= 0;
            std::printf("another program takes the lock, %s: %s%lld ms\n", what.c_str(),
                        boxed ? ("the box after " + std::to_string(boxes.firstAfter) + " ms, ").c_str() : "",
                        static_cast<long long>(ended));
            const bool beforeTheWrite = step == SettingsWriteStep::Checked;
            EXPECT_EQ(gotIt, beforeTheWrite);
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(boxes.seen,
                      beforeTheWrite && how != Close::Signal
                          ? QStringList{"Cannot save the settings and statistics in \"" + file +
                                        "\": another program keeps it locked (its lock file \"" + file +
                                        ".lock\"). | Close the program that holds the lock, or remove "
                                        "the lock file if none does, then choose Retry. Discard ends "
                                        "without saving them."}
                          : QStringList{});
            // Bounds, not speed targets: the box, or the end without one, never comes later than the lock's
            // wait and a little, and a signal in the box ends the program at once.
            EXPECT_LT(boxed ? boxes.firstAfter : ended, SettingsLockWait.count() + 1000);
            if (how == Close::AltXThenSignal) {
                EXPECT_LT(ended - boxes.firstAfter, 1000);
            }
            answerer.custom = nullptr;
            form.reset();
            FreeSideDlg();
            EXPECT_EQ(StoredText("options", "level"), beforeTheWrite ? "<missing>" : "6");
            ResetStore();
            SettingsWriteFailureShown = false;
        }
    SettingsLockWait = std::chrono::milliseconds(3000);
}

// How often a file was put in place (renamed onto its name or made) since the counter began to watch its
// folder, as the kernel tells it (inotify): once for each write of QSettings, whatever it does before.
class TFileReplacements
{
  public:
    explicit TFileReplacements(const QString &file) : name(QFileInfo(file).fileName().toLocal8Bit())
    {
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_GE(::inotify_add_watch(fd, QFileInfo(file).path().toLocal8Bit().constData(),
                                      IN_MOVED_TO | IN_CREATE),
                  0);
    }
    ~TFileReplacements() { ::close(fd); }
    TFileReplacements(const TFileReplacements &) = delete;
    TFileReplacements &operator=(const TFileReplacements &) = delete;

    int Count()
    {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && name == event->name) ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return count;
    }

  private:
    QByteArray name;
    int fd = -1;
    int count = 0;
};

// Everything the end of the program writes (the window's values, the statistics, the settings dialog's
// values) goes into the settings file in one write.
TEST_F(WindowTest, TheCloseWritesEverythingInOneWriteOfTheFile)
{
    Store({{"options/level", "2"}});
    Start();
    StatTable.Set(1, 5, StatGames, 9);
    Level = 6;
    TFileReplacements replacements(Registry().Location());
    form->close();
    form.reset();
    FreeSideDlg();
    EXPECT_EQ(replacements.Count(), 1);
    EXPECT_EQ(StoredText("options", "level"), "6");
    EXPECT_EQ(StoredText("options", "moves"), "yes");
    StatTable.Clear();
    {
        const Registry reg;
        LoadStatistics(reg);
    }
    EXPECT_EQ(StatTable.Get(1, 5, StatGames), 9u);
}

// Under a file size limit (ulimit -f) too small for the settings file, the close is not ended by the signal
// of the limit (the program lets such writes fail at start-up): the usual box says why, and Discard ends.
TEST_F(WindowTest, UnderAFileSizeLimitTheCloseTellsWhyAndEnds)
{
    Start();
    StatTable.Set(0, 2, StatWins, 4);
    struct sigaction before = {};
    ::sigaction(SIGXFSZ, nullptr, &before);
    LetWritesFailAtTheFileSizeLimit();
    rlimit unlimited{}, small{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    small = unlimited;
    small.rlim_cur = 300; // less than the statistics alone
    answerer.custom = [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) return false;
        answerer.seen << box->text() + " | " + box->informativeText();
        ClickMessageBoxButton(w, QMessageBox::Discard);
        return true;
    };
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    In().ExitItem->trigger();
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(answerer.seen,
              QStringList{"Cannot save the settings and statistics in \"" + Registry().Location() +
                          "\": the file would be larger than the file size limit (ulimit -f) allows. | Lift "
                          "the limit of the game's file sizes (ulimit -f), then choose Retry. Discard ends "
                          "without saving them."});
    form.reset();
    FreeSideDlg();
    EXPECT_EQ(answerer.seen.size(), 1);
    EXPECT_FALSE(QFile::exists(Registry().Location()));
}

TEST_F(WindowTest, StoredSettingsComeBackAfterARun)
{
    const Stored values = {
        {"options/level", "3"},     {"options/anief", "no"}, {"options/brdim", "10"},
        {"options/youpl", "black"}, {"options/tfigs", "0"},  {"options/engit", "advn"},
        {"options/moves", "no"},    {"net/port", "9000"},    {"options/sound_volume", "100"}};
    std::uint8_t stats[640] = {};
    stats[48] = 7; // level 3, Normal, 8 x 8: games
    Registry().WriteBinary(QStringLiteral("Statistics"), stats, sizeof stats);
    Start(values);
    EXPECT_EQ(StatTable.Get(0, 3, StatGames), 7u);
    EXPECT_EQ(Level, 3);
    EXPECT_FALSE(AnimationOn);
    EXPECT_EQ(BoardSize, 10);
    EXPECT_EQ(PlayerSide, White);
    EXPECT_TRUE(AdvancedEngine);
    EXPECT_EQ(Panel(0), "Green is moving"); // Velto Amber names; the computer has opened
    form->close();
    form.reset();
    FreeSideDlg();
    for (const auto &[key, value] : values) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        EXPECT_EQ(StoredText(key.left(slash), key.mid(slash + 1)), value) << key.toStdString();
    }
}

TEST_F(WindowTest, LowResolutionShowsTheMessageAndWritesNothing)
{
    Start({}, {}, 599);
    ASSERT_TRUE(form->TerminateRequested());
    EXPECT_TRUE(LowResExit);
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_EQ(answerer.seen[0], "message: ERROR: You have less then 800 x 600 resolution!\n"
                                "Change You display resolution and try againg.");
    form->close();
    form.reset();
    FreeSideDlg();
    EXPECT_FALSE(QFile::exists(Registry().Location()));
    LowResExit = false;

    // Exactly 600 lines is enough.
    Start({}, {}, 600);
    EXPECT_FALSE(form->TerminateRequested());
    EXPECT_FALSE(LowResExit);
}

TEST_F(WindowTest, HelpOpensTheRulesText)
{
    Start();
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    In().RulersItem->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), ProgramFolderForTests() + "/docs/readme_eng.txt");
    EXPECT_TRUE(QFile::exists(catcher.urls[0].toLocalFile()));
}

TEST_F(WindowTest, MissingBoardPicturesAreNamedAndEndTheStart)
{
    QTemporaryDir empty;
    Store({});
    TReversiForm::TOptions options;
    options.ProgramFolder = empty.path();
    form = std::make_unique<TReversiForm>(options);
    EXPECT_TRUE(form->TerminateRequested());
    ASSERT_EQ(answerer.seen.size(), 1);
    EXPECT_TRUE(answerer.seen[0].startsWith("message: ERROR: The board pictures could not be loaded."));
    EXPECT_TRUE(answerer.seen[0].contains("Lineh2.jpg")) << answerer.seen[0].toStdString();
    // The program ends without a close: the settings dialog still writes its values when it goes.
    CreateSideDlg();
    form.reset();
    FreeSideDlg();
    EXPECT_EQ(StoredText("options", "level"), "0");
}

TEST_F(WindowTest, MinimisingWithoutATrayKeepsTheWindowReachable)
{
    Start();
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    form->AppOnMin();
    EXPECT_FALSE(form->isHidden());
    EXPECT_FALSE(In().TrayIcon->isVisible());
}

// The session ends (the application is asked to quit) while the window sits in the tray: the windows on the
// screen are closed, and the hidden one closes with them, at once, so the move list choice and the games
// counted in this run are stored before the program is let go.
TEST_F(WindowTest, TheSessionEndingWhileTheWindowIsInTheTrayKeepsWhatItsCloseWrites)
{
    Start({{"options/moves", "yes"}});
    StatTable.Set(0, 3, StatWins, 5);
    form->ShowMoves1Click();
    form->hide(); // as minimising leaves it where the desktop has a tray (offscreen has none)
    QTimer endOfSession, stuck;
    endOfSession.setSingleShot(true);
    QObject::connect(&endOfSession, &QTimer::timeout, [] {
        QEvent quit(QEvent::Quit);
        QApplication::sendEvent(qApp, &quit);
    });
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QApplication::exit(1); });
    endOfSession.start(0);
    stuck.start(5000);
    ASSERT_EQ(QApplication::exec(), 0) << "the quit went through";
    EXPECT_TRUE(GameOver);
    EXPECT_EQ(StoredText("options", "moves"), "no");
    StatTable.Clear();
    {
        const Registry reg;
        LoadStatistics(reg);
    }
    EXPECT_EQ(StatTable.Get(0, 3, StatWins), 5u);
}

// A signal that asks the program to end (SIGTERM from kill or the end of the desktop session) saves what
// the close saves and ends every event loop, asking nothing, whatever the program is doing: idle, a message
// box or a dialog open, the engine searching, or the close's own failure box open (one more try, no second
// box).
TEST_F(WindowTest, ASignalToEndSavesWhatTheCloseSavesAndEndsAskingNothing)
{
    struct SignalCase {
        const char *what;
        bool blockedStore;                            // the store cannot be written until the box
        std::function<void(TReversiForm &)> start;    // what the window is doing when it comes
        std::function<bool(QWidget *)> signalOnModal; // raises the signal in this modal window
    };
    bool raised = false;
    auto raiseIn = [&raised](auto isTheWindow) {
        return [&raised, isTheWindow](QWidget *w) {
            if (!isTheWindow(w)) return false;
            if (!raised) {
                raised = true;
                ::raise(SIGTERM);
            }
            return true; // left open: the signal is to end it
        };
    };
    auto isBox = [](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; };
    auto isSettingsDialog = [](QWidget *w) { return qobject_cast<TSideDlg *>(w) != nullptr; };
    std::unique_ptr<BlockedSettingsFolder> blocked;
    const SignalCase cases[] = {
        {"idle", false, [&](TReversiForm &) { raised = true, ::raise(SIGTERM); }, nullptr},
        {"a message box", false, [](TReversiForm &f) { In(f).HintItem->trigger(); }, raiseIn(isBox)},
        {"the settings dialog", false, [](TReversiForm &f) { In(f).OptionsItem->trigger(); },
         raiseIn(isSettingsDialog)},
        {"the engine searching", false,
         [&](TReversiForm &f) {
             Practice = true;
             Level = 9;
             FirstMove = false; // searched, not the fixed opening
             In(f).OnWaitPass = [&](TReversiForm::TWaitKind kind) {
                 if (kind == TReversiForm::TWaitKind::Engine && !raised) raised = true, ::raise(SIGTERM);
             };
             In(f).HintItem->trigger();
         },
         nullptr},
        {"the close's failure box", true, [](TReversiForm &f) { f.close(); },
         raiseIn([&blocked, isBox](QWidget *w) {
             if (isBox(w) && blocked) blocked->Unblock(); // the one more try succeeds
             return isBox(w);
         })},
    };
    for (const SignalCase &c : cases) {
        SCOPED_TRACE(c.what);
        raised = false;
        if (c.blockedStore) blocked = std::make_unique<BlockedSettingsFolder>();
        Start({{"options/moves", "yes"}});
        const QString file = Registry().Location();
        StatTable.Set(0, 3, StatWins, 5);
        form->ShowMoves1Click(); // "moves" "no"
        TTerminationSignals endSignals;
        endSignals.OnArrival([this] { form->EndWithoutAsking(); });
        QStringList boxes;
        answerer.custom = [&](QWidget *w) {
            if (isBox(w) && !boxes.contains(qobject_cast<QMessageBox *>(w)->text()))
                boxes << qobject_cast<QMessageBox *>(w)->text();
            return c.signalOnModal && c.signalOnModal(w);
        };
        QTimer begin, stuck;
        begin.setSingleShot(true);
        QObject::connect(&begin, &QTimer::timeout, [&] { c.start(*form); });
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QApplication::exit(1); });
        begin.start(0);
        stuck.start(15000);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(QApplication::exec(), 0) << "every event loop ended";
        std::printf("a signal to end with %s: the program ended after %lld ms\n", c.what,
                    static_cast<long long>(timer.elapsed()));
        EXPECT_TRUE(raised);
        EXPECT_TRUE(GameOver);
        EXPECT_FALSE(form->isVisible());
        EXPECT_LE(boxes.size(), 1) << boxes.join(" | ").toStdString();
        if (!c.blockedStore) {
            EXPECT_TRUE(boxes.isEmpty() || !boxes[0].startsWith("Cannot save"));
        }
        In(*form).OnWaitPass = nullptr;
        answerer.custom = nullptr;
        form.reset();
        FreeSideDlg();
        EXPECT_EQ(StoredText("options", "moves"), "no");
        StatTable.Clear();
        {
            const Registry reg;
            LoadStatistics(reg);
        }
        EXPECT_EQ(StatTable.Get(0, 3, StatWins), 5u);
        QFile::remove(file);
        blocked.reset();
        StatTable.Clear();
        Practice = false;
        SettingsWriteFailureShown = false;
    }
}

// The real program, sent SIGTERM, SIGHUP or SIGINT while it runs: it ends by itself, soon, and its
// settings file holds what its close writes.
TEST_F(WindowTest, TheProgramSentASignalToEndSavesAndEnds)
{
    const QString program = ProgramFolderForTests() + QStringLiteral("/VeltoReversi");
    if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "the program is not built beside the tests";
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir config;
        const QString file = config.filePath(QStringLiteral("Velto Reversi.conf"));
        {
            QSettings before(file, QSettings::IniFormat);
            before.setValue(QStringLiteral("options/level"), QStringLiteral("3"));
        }
        QProcess game;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        game.setProcessEnvironment(env);
        game.start(program, {});
        ASSERT_TRUE(game.waitForStarted(10000));
        // The signal is sent once the program catches it (its mask of caught signals says so).
        const QString status = QStringLiteral("/proc/%1/status").arg(game.processId());
        const std::uint64_t bit = std::uint64_t{1} << (signal - 1);
        QElapsedTimer timer;
        timer.start();
        bool caught = false;
        while (!caught && timer.elapsed() < 20000 && game.state() == QProcess::Running) {
            QFile f(status);
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray &line : f.readAll().split('\n'))
                    if (line.startsWith("SigCgt:"))
                        caught = line.mid(7).trimmed().toULongLong(nullptr, 16) & bit;
            if (!caught) QThread::msleep(20);
        }
        ASSERT_TRUE(caught);
        QThread::msleep(300); // well into its start, or past it
        timer.restart();
        ::kill(static_cast<pid_t>(game.processId()), signal);
        EXPECT_TRUE(game.waitForFinished(20000));
        std::printf("the program sent signal %d ended after %lld ms\n", signal,
                    static_cast<long long>(timer.elapsed()));
        EXPECT_EQ(game.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(game.exitCode(), 0);
        const QSettings after(file, QSettings::IniFormat);
        EXPECT_EQ(after.value(QStringLiteral("options/level")), QVariant(QStringLiteral("3")));
        EXPECT_EQ(after.value(QStringLiteral("options/gamet")), QVariant(QStringLiteral("computer")))
            << "the game's own settings are written";
        EXPECT_EQ(after.value(QStringLiteral("options/moves")), QVariant(QStringLiteral("yes")));
        EXPECT_EQ(after.value(QStringLiteral("net/port")), QVariant(QStringLiteral("8173")));
        EXPECT_EQ(after.value(QStringLiteral("Statistics")).toByteArray().size(), 640);
    }
}

#include "window_qtest.moc"
