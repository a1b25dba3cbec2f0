#include "common/read_only_folder.h"
#include "common/stale_lock.h"
#include "engine/engine_unit.h"
#include "game/statistics.h"
#include "platform/file_size_limit.h"
#include "platform/registry.h"
#include "platform/settings_io.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLockFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <climits>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class SettingsStoreTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("store.conf"));
        StatTable.Clear();
        StatisticsUnread = false;
        LowResExit = false;
    }
    void TearDown() override
    {
        StatTable.Clear();
        LowResExit = false;
    }

    void WriteFile(const char *text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QString Stored(const char *section, const char *name)
    {
        Registry reg(path);
        return reg.ReadString(QLatin1String(section), QLatin1String(name), QStringLiteral("<missing>"));
    }

    SettingsFields ReadAll()
    {
        Registry reg(path);
        SettingsFields fields;
        ReadGameSettings(reg, fields);
        return fields;
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(SettingsStoreTest, RegistryRoundTripsStringsAndBinaries)
{
    const QByteArray bytes("\x00\x01\xff\x7f", 4);
    {
        Registry reg(path);
        reg.WriteString(QStringLiteral("net"), QStringLiteral("service"), QStringLiteral("a, b = \"c\" ; d"));
        reg.WriteString(QStringLiteral("options"), QStringLiteral("music_folder"),
                        QStringLiteral("C:\\Müsic\\x"));
        reg.WriteBinary(QStringLiteral("Statistics"), bytes.constData(), 4);
        EXPECT_TRUE(reg.Flush());
    }
    Registry reg(path);
    EXPECT_EQ(reg.ReadString(QStringLiteral("net"), QStringLiteral("service"), {}), "a, b = \"c\" ; d");
    EXPECT_EQ(reg.ReadString(QStringLiteral("options"), QStringLiteral("music_folder"), {}),
              QStringLiteral("C:\\Müsic\\x"));
    // A value of the same name in another section, or a missing section, gives the default.
    EXPECT_EQ(reg.ReadString(QStringLiteral("options"), QStringLiteral("service"), QStringLiteral("d")), "d");
    EXPECT_EQ(reg.ReadString(QStringLiteral("nosuch"), QStringLiteral("service"), QStringLiteral("d")), "d");
    // The binary value lies in the key itself, not in a section.
    EXPECT_EQ(reg.ReadString(QStringLiteral("options"), QStringLiteral("Statistics"), QStringLiteral("d")),
              "d");

    char buffer[8] = {};
    Registry::BinaryResult r = reg.ReadBinary(QStringLiteral("Statistics"), buffer, sizeof buffer);
    EXPECT_EQ(r.status, Registry::BinaryStatus::Read);
    ASSERT_EQ(r.count, 4u);
    EXPECT_EQ(QByteArray(buffer, 4), bytes);

    r = reg.ReadBinary(QStringLiteral("Statistics"), buffer, 3);
    EXPECT_EQ(r.status, Registry::BinaryStatus::TooLong);
    EXPECT_EQ(r.count, 0u);
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("Nothing"), buffer, 8).status, Registry::BinaryStatus::Missing);
}

TEST_F(SettingsStoreTest, ValuesOfTheWrongTypeAreNotRead)
{
    WriteFile("[General]\n"
              "Statistics=not binary\n"
              "[options]\n"
              "sndef=@ByteArray(yes)\n"
              "gamet=human, computer\n"
              "level=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n");
    Registry reg(path);
    char buffer[640];
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("Statistics"), buffer, sizeof buffer).status,
              Registry::BinaryStatus::NotBinary);
    for (const char *name : {"sndef", "gamet", "level"})
        EXPECT_EQ(reg.ReadString(QStringLiteral("options"), QLatin1String(name), QStringLiteral("def")),
                  "def")
            << name;
}

TEST_F(SettingsStoreTest, EmptyStoreReadsTheDefaults)
{
    // Start from the opposite of every default.
    VsComputer = false, BabyLevel = false, Level = 7, PlayerSide = White;
    SoundOn = false, MusicOn = true, AnimationOn = false, UseTray = false, CallWhite = false, Call8x8 = false;
    FigureSet = 0, CursorSet = 0, HelpSet = 1, BorderSet = 0, BoardSize = 10;
    ShowPrevMove = ShowAvailMoves = false, AdvancedEngine = true, MoveListOn = false, ShowTips = false;
    CurrentTip = 3;

    const SettingsFields f = ReadAll();
    EXPECT_TRUE(SoundOn);
    EXPECT_FALSE(MusicOn);
    EXPECT_TRUE(AnimationOn);
    EXPECT_TRUE(UseTray);
    EXPECT_EQ(Level, 1);
    EXPECT_TRUE(BabyLevel);
    EXPECT_TRUE(VsComputer);
    EXPECT_EQ(PlayerSide, Black); // the computer plays colour 3: the human plays colour 2
    EXPECT_EQ(BoardSize, 8);
    EXPECT_EQ(FigureSet, 1);
    EXPECT_EQ(CursorSet, 1);
    EXPECT_EQ(HelpSet, 0);
    EXPECT_EQ(BorderSet, 1);
    EXPECT_TRUE(ShowPrevMove);
    EXPECT_TRUE(ShowAvailMoves);
    EXPECT_FALSE(AdvancedEngine);
    EXPECT_TRUE(CallWhite);
    EXPECT_TRUE(Call8x8);
    EXPECT_TRUE(MoveListOn);
    EXPECT_TRUE(ShowTips);
    EXPECT_EQ(CurrentTip, 1000);
    EXPECT_EQ(f.SoundVolume, 225);
    EXPECT_EQ(f.MusicVolume, 120);
    EXPECT_EQ(f.NETPort, 8173);
    EXPECT_EQ(f.NETService, QString());
    EXPECT_TRUE(f.ShutDownServerListing);
    EXPECT_EQ(f.MusicFolder, QCoreApplication::applicationDirPath() + "/DATA/MUSIC");
    EXPECT_FALSE(QFile::exists(path)); // reading creates nothing
}

struct ReadCase {
    const char *section;
    const char *name;
    const char *text;
    std::function<bool(const SettingsFields &)> holds;
    const char *what;
};

TEST_F(SettingsStoreTest, StoredTextIsCorrectedOrFallsBackToTheDefault)
{
    const ReadCase cases[] = {
        {"options", "level", "12", [](auto &) { return Level == 9 && !BabyLevel; }, "level above 9"},
        {"options", "level", "-3", [](auto &) { return Level == 1 && BabyLevel; }, "level below 1"},
        {"options", "level", "5", [](auto &) { return Level == 5 && !BabyLevel; }, "level"},
        {"options", "level", " 4 ", [](auto &) { return Level == 4 && !BabyLevel; }, "blanks around"},
        {"options", "level", "4x", [](auto &) { return Level == 1 && BabyLevel; }, "not a number"},
        {"options", "level", "99999999999", [](auto &) { return Level == 1 && BabyLevel; }, "beyond 32 bits"},
        {"options", "brdim", "9", [](auto &) { return BoardSize == 8; }, "odd size"},
        {"options", "brdim", "10", [](auto &) { return BoardSize == 10; }, "10 x 10"},
        {"options", "brdim", "ten", [](auto &) { return BoardSize == 8; }, "size text"},
        {"options", "tfigs", "7", [](auto &) { return FigureSet == 1; }, "style above 1"},
        {"options", "tfigs", "0", [](auto &) { return FigureSet == 0; }, "style 0"},
        {"options", "tcurs", "-2", [](auto &) { return CursorSet == 0; }, "negative style"},
        {"options", "thelp", "", [](auto &) { return HelpSet == 0; }, "empty style"},
        {"options", "tbrdr", "x", [](auto &) { return BorderSet == 1; }, "style text"},
        {"options", "gamet", "Computer", [](auto &) { return !VsComputer; }, "capital C"},
        {"options", "youpl", "black", [](auto &) { return PlayerSide == White; }, "human plays black"},
        {"options", "youpl", "White", [](auto &) { return PlayerSide == White; }, "capital W"},
        {"options", "sndef", "Yes", [](auto &) { return !SoundOn; }, "capital Y"},
        {"options", "musef", "yes", [](auto &) { return MusicOn; }, "music on"},
        {"options", "engit", "advn", [](auto &) { return AdvancedEngine; }, "advanced engine"},
        {"options", "prevm", "hide", [](auto &) { return !ShowPrevMove; }, "hide previous move"},
        {"options", "currenttip", "-4", [](auto &) { return CurrentTip == -4; }, "tip index as stored"},
        {"options", "currenttip", "tip", [](auto &) { return CurrentTip == 1000; }, "tip text"},
        {"options", "sound_volume", "300", [](auto &f) { return f.SoundVolume == 255; }, "volume above 255"},
        {"options", "music_volume", "-1", [](auto &f) { return f.MusicVolume == 0; }, "negative volume"},
        {"options", "music_volume", "loud", [](auto &f) { return f.MusicVolume == 120; }, "volume text"},
        {"options", "music_folder", "/no/such/folder",
         [](auto &f) { return f.MusicFolder == "/no/such/folder"; }, "folder as stored"},
        {"options", "music_folder", "",
         [](auto &f) { return f.MusicFolder == QCoreApplication::applicationDirPath() + "/DATA/MUSIC"; },
         "empty folder"},
        {"net", "port", "http", [](auto &f) { return f.NETPort == 8173; }, "port text"},
        {"net", "port", "70000", [](auto &f) { return f.NETPort == 8173; }, "port beyond 16 bits"},
        {"net", "port", "0", [](auto &f) { return f.NETPort == 0; }, "port 0"},
        {"net", "port", "+9000", [](auto &f) { return f.NETPort == 9000; }, "port with sign"},
        {"net", "listn", "yes", [](auto &f) { return !f.ShutDownServerListing; }, "listening"},
    };
    for (const ReadCase &c : cases) {
        QFile::remove(path);
        {
            Registry reg(path);
            reg.WriteString(QLatin1String(c.section), QLatin1String(c.name), QLatin1String(c.text));
        }
        const SettingsFields f = ReadAll();
        EXPECT_TRUE(c.holds(f)) << c.what << ": " << c.name << " = \"" << c.text << '"';
    }
}

TEST_F(SettingsStoreTest, StatisticsValueIsReadOnlyWhenBinaryAndShortEnough)
{
    QByteArray full(640, '\0');
    full[48] = 1;
    full[639] = 7;
    {
        Registry reg(path);
        reg.WriteBinary(QStringLiteral("Statistics"), full.constData(), 640);
    }
    {
        Registry reg(path);
        EXPECT_EQ(LoadStatistics(reg).status, Registry::BinaryStatus::Read);
        EXPECT_EQ(StatTable.bytes[48], 1);
        EXPECT_EQ(StatTable.bytes[639], 7);
    }

    // Too long: ignored, the table keeps what it has; start-up goes on.
    StatTable.Clear();
    const QByteArray tooLong(641, '\x55');
    {
        Registry reg(path);
        reg.WriteBinary(QStringLiteral("Statistics"), tooLong.constData(), 641);
        EXPECT_TRUE(LoadStatistics(reg).Failed());
    }
    EXPECT_EQ(StatTable.bytes, TStatTable::Bytes{});

    // Not binary: ignored.
    WriteFile("[General]\nStatistics=1234\n");
    {
        Registry reg(path);
        EXPECT_EQ(LoadStatistics(reg).status, Registry::BinaryStatus::NotBinary);
    }
    EXPECT_EQ(StatTable.bytes, TStatTable::Bytes{});

    // Shorter: fills the start, the rest stays zero.
    {
        Registry reg(path);
        reg.WriteBinary(QStringLiteral("Statistics"), "\x02\x00\x00\x00\x01", 5);
        LoadStatistics(reg);
    }
    EXPECT_EQ(StatTable.Get(0, 0, StatGames), 2u);
    EXPECT_EQ(StatTable.Get(0, 0, StatWins), 1u);
    EXPECT_EQ(StatTable.Get(3, 9, StatTies), 0u);
}

// A "Statistics" value that cannot be read is ignored at start-up; before the table is written over it, it
// is kept as it was under a name of its own. A readable value is simply replaced.
TEST_F(SettingsStoreTest, UnreadableStatisticsAreKeptBeforeTheFirstWrite)
{
    auto closeRun = [this] {
        Registry reg(path);
        const bool unreadable = LoadStatistics(reg).Failed();
        StatTable.Record(0, 3, ResultWin);
        WriteCloseSettings(reg, SettingsFields{}, true, false);
        return unreadable;
    };
    auto raw = [this](const char *name) { return QSettings(path, QSettings::IniFormat).value(name); };

    WriteFile("[General]\nStatistics=1234\n");
    EXPECT_TRUE(closeRun());
    EXPECT_EQ(raw("Statistics unreadable"), QVariant(QStringLiteral("1234")));
    EXPECT_EQ(raw("Statistics").toByteArray().size(), 640);

    // A binary value too long for the table, in a store that kept one before: the earlier copy stays.
    const QByteArray tooLong(700, '\x42');
    {
        Registry reg(path);
        reg.WriteBinary(QStringLiteral("Statistics"), tooLong.constData(), tooLong.size());
    }
    StatTable.Clear();
    EXPECT_TRUE(closeRun());
    EXPECT_EQ(raw("Statistics unreadable"), QVariant(QStringLiteral("1234")));
    EXPECT_EQ(raw("Statistics unreadable 2").toByteArray(), tooLong);
    EXPECT_EQ(raw("Statistics").toByteArray().size(), 640);

    // Readable: counted on, and written over without a copy.
    EXPECT_FALSE(closeRun());
    EXPECT_EQ(StatTable.Get(0, 3, StatWins), 2u);
    EXPECT_FALSE(raw("Statistics unreadable 3").isValid());
}

// A store that could not be read at start (here a folder stands in its place, which stops root too) gave the
// run an empty table. Should it be readable by the time the table is written, the statistics it holds were
// never counted on: they are kept under their own name, not written over with the run's games alone.
TEST_F(SettingsStoreTest, StatisticsTheRunCouldNotReadAreKeptBeforeTheTableIsWritten)
{
    ASSERT_TRUE(QDir().mkpath(path));
    {
        Registry reg(path);
        EXPECT_EQ(LoadStatistics(reg).status, Registry::BinaryStatus::StoreUnreadable);
    }
    StatTable.Record(0, 3, ResultWin);
    ASSERT_TRUE(QDir().rmdir(path));
    const QByteArray history(640, '\x07');
    {
        Registry reg(path);
        reg.WriteBinary(QStringLiteral("Statistics"), history.constData(), history.size());
    }
    {
        Registry reg(path);
        WriteCloseSettings(reg, SettingsFields{}, true, false);
        EXPECT_TRUE(reg.Flush());
    }
    QSettings raw(path, QSettings::IniFormat);
    EXPECT_EQ(raw.value("Statistics unreadable").toByteArray(), history);
    EXPECT_EQ(raw.value("Statistics").toByteArray(),
              QByteArray(reinterpret_cast<const char *>(StatTable.bytes.data()), 640));
}

// A store that cannot be written, for root as well: its folder would have to be made inside a file.
TEST_F(SettingsStoreTest, AFailedWriteIsToldOnceARun)
{
    SettingsWriteFailureShown = false;
    WriteFile("a file, not a folder");
    const QString blocked = path + QStringLiteral("/inside/store.conf");
    for (int run = 0; run < 2; ++run) {
        Registry reg(blocked);
        WriteCloseSettings(reg, SettingsFields{}, true, false);
        const SettingsWriteFailure failure = FlushSettings(reg);
        EXPECT_EQ(failure.text, run == 0 ? "Cannot save the settings and statistics in \"" + blocked +
                                               "\": its folder \"" + path +
                                               "/inside\" cannot be made (Not a directory)."
                                         : QString());
        EXPECT_EQ(failure.advice, run == 0
                                      ? QStringLiteral("Once this is put right, choose Retry. Discard ends "
                                                       "without saving them.")
                                      : QString());
    }
    Registry fine(dir.filePath(QStringLiteral("fine.conf")));
    WriteTipSettings(fine, true, 1);
    EXPECT_TRUE(FlushSettings(fine).IsEmpty());
    SettingsWriteFailureShown = false;
}

TEST_F(SettingsStoreTest, CloseWritesItsValues)
{
    Call8x8 = false;
    CallWhite = true;
    StatTable.Set(3, 3, StatWins, 0x01020304u);
    SettingsFields f;
    f.NETPort = 9123;
    f.NETService = QStringLiteral("velto");
    f.SoundVolume = 17;
    f.MusicVolume = 0;
    f.MusicFolder = QStringLiteral("/home/me/Music");
    {
        Registry reg(path);
        WriteCloseSettings(reg, f, false, true);
    }
    EXPECT_EQ(Stored("net", "service"), "velto");
    EXPECT_EQ(Stored("net", "port"), "9123");
    EXPECT_EQ(Stored("net", "listn"), "yes");
    EXPECT_EQ(Stored("options", "moves"), "no");
    EXPECT_EQ(Stored("options", "call8"), "no");
    EXPECT_EQ(Stored("options", "callw"), "yes");
    EXPECT_EQ(Stored("options", "sound_volume"), "17");
    EXPECT_EQ(Stored("options", "music_volume"), "0");
    EXPECT_EQ(Stored("options", "music_folder"), "/home/me/Music");
    EXPECT_EQ(Stored("options", "gamet"), "<missing>"); // the settings dialog's value

    Registry reg(path);
    unsigned char bytes[641];
    const Registry::BinaryResult r = reg.ReadBinary(QStringLiteral("Statistics"), bytes, sizeof bytes);
    ASSERT_EQ(r.count, 640u);
    EXPECT_EQ(bytes[532], 0x04); // block 3, level 3, wins
    EXPECT_EQ(bytes[535], 0x01);

    SettingsFields back;
    ReadGameSettings(reg, back);
    EXPECT_EQ(back.NETPort, 9123);
    EXPECT_FALSE(back.ShutDownServerListing);
    EXPECT_EQ(back.MusicFolder, f.MusicFolder);
    EXPECT_FALSE(MoveListOn);
    EXPECT_FALSE(Call8x8);
}

TEST_F(SettingsStoreTest, DialogValuesRoundTrip)
{
    VsComputer = false, Level = 6, BabyLevel = false, PlayerSide = White;
    SoundOn = false, MusicOn = true, AnimationOn = false, UseTray = false;
    FigureSet = 0, CursorSet = 0, HelpSet = 1, BorderSet = 0, BoardSize = 10;
    ShowPrevMove = false, ShowAvailMoves = true, AdvancedEngine = true;
    {
        Registry reg(path);
        WriteDialogSettings(reg, DialogSettingsFromGameState());
    }
    const std::pair<const char *, const char *> expected[] = {
        {"gamet", "human"}, {"level", "6"},  {"youpl", "black"}, {"sndef", "no"},   {"musef", "yes"},
        {"anief", "no"},    {"usetr", "no"}, {"tfigs", "0"},     {"tcurs", "0"},    {"thelp", "1"},
        {"tbrdr", "0"},     {"brdim", "10"}, {"prevm", "hide"},  {"avmov", "show"}, {"engit", "advn"},
    };
    for (const auto &[name, text] : expected)
        EXPECT_EQ(Stored("options", name), text) << name;

    VsComputer = true, Level = 2, SoundOn = true, BoardSize = 8, HelpSet = 0, AdvancedEngine = false;
    ReadAll();
    EXPECT_FALSE(VsComputer);
    EXPECT_EQ(Level, 6);
    EXPECT_EQ(PlayerSide, White);
    EXPECT_FALSE(SoundOn);
    EXPECT_TRUE(MusicOn);
    EXPECT_EQ(BoardSize, 10);
    EXPECT_EQ(HelpSet, 1);
    EXPECT_TRUE(AdvancedEngine);
    EXPECT_FALSE(ShowPrevMove);

    // "0-baby" is written as level 0 and read back as such.
    Level = 1, BabyLevel = true;
    EXPECT_EQ(DialogSettingsFromGameState().levelItem, 0);
}

TEST_F(SettingsStoreTest, StyleWithoutAChosenItemIsNotWritten)
{
    DialogSettings d;
    d.figureItem = -1;
    d.borderItem = 2;
    {
        Registry reg(path);
        WriteDialogSettings(reg, d);
    }
    EXPECT_EQ(Stored("options", "tfigs"), "<missing>");
    EXPECT_EQ(Stored("options", "tbrdr"), "<missing>");
    EXPECT_EQ(Stored("options", "tcurs"), "1");
}

TEST_F(SettingsStoreTest, LowResolutionExitWritesNothing)
{
    LowResExit = true;
    {
        Registry reg(path);
        WriteCloseSettings(reg, SettingsFields{}, true, true);
        WriteDialogSettings(reg, DialogSettings{});
        EXPECT_TRUE(reg.Flush());
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SettingsStoreTest, TheUsersKeyLivesInTheConfigurationFolder)
{
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    ASSERT_FALSE(config.isEmpty());
    {
        Registry reg;
        EXPECT_EQ(reg.Location(), QDir(config).filePath(QStringLiteral("Velto Reversi.conf")));
        WriteTipSettings(reg, false, 12);
    }
    Registry reg;
    EXPECT_EQ(reg.ReadString(QStringLiteral("options"), QStringLiteral("showtips"), {}), "no");
    SettingsFields f;
    ReadGameSettings(reg, f);
    EXPECT_FALSE(ShowTips);
    EXPECT_EQ(CurrentTip, 12);
    QFile::remove(reg.Location());
}

TEST_F(SettingsStoreTest, UnreadableFileStillGivesDefaultsAndCanBeRewritten)
{
    WriteFile("\xff\xfe garbage [[[ \n=\n[options\nlevel=3\n\x01\x02");
    SettingsFields f = ReadAll();
    EXPECT_EQ(f.NETPort, 8173);
    {
        Registry reg(path);
        WriteTipSettings(reg, true, 4);
    }
    EXPECT_EQ(Stored("options", "currenttip"), "4");
}
// --- The file and its writing --------------------------------------------------------------------------

QByteArray ReadBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Values of every kind that QSettings stores, with text that needs its escapes and quotes.
SettingsValues AwkwardValues()
{
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    return {
        {"net/port", QStringLiteral("8173")},
        {"net/service", QString()},
        {"options/music_folder", QStringLiteral("C:\\Müsic\\x ; y")},
        {"options/lead", QStringLiteral(" blank first")},
        {"options/trail", QStringLiteral("blank last ")},
        {"options/marks", QStringLiteral("a, b = \"c\" ; d")},
        {"options/at", QStringLiteral("@at the start")},
        {"options/controls", QStringLiteral("tab\there\nnew\rline\x01\x1f\x7f end")},
        {"options/nul", QStringLiteral("nul") + QChar(0) + QStringLiteral("1 after")},
        {"options/hex after escape", QChar(1) + QStringLiteral("a") + QChar(2) + QStringLiteral("F")},
        {"options/unicode", QString::fromUtf8("日本語 ünïcödé 😀")},
        {"options/ключ с пробелом", QStringLiteral("value")},
        {"options/a/b", QStringLiteral("deeper")},
        {"Statistics", allBytes},
        {"Statistics unreadable", QStringLiteral("1234")},
        {"Statistics unreadable 2", QByteArray("\x00\xff@ByteArray(", 13)},
        {"General/x", QStringLiteral("a section named General")},
        {"z-last/v", QStringLiteral("last")},
        {"options/int", 5},
        {"options/double", 2.5},
        {"options/bool", true},
        {"options/rect", QRect(1, 2, 3, 4)},
        {"options/size", QSize(5, 6)},
        {"options/point", QPoint(-7, 8)},
        {"options/when", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)},
    };
}

// Writes values into file with QSettings as another program would: in a process of its own, so that this
// process's QSettings has not seen them.
void WriteAsAnotherProgram(const QString &file, const SettingsValues &values)
{
    const pid_t child = ::fork();
    if (child == 0) {
        QSettings settings(file, QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        std::_Exit(settings.status() == QSettings::NoError ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Every key and value that QSettings reads from the file as it is on the disk now: read through a copy of
// a name of its own, which no QSettings of this process has seen.
SettingsValues ReadFresh(const QString &file)
{
    static int reads = 0;
    const QString copy = file + QStringLiteral(".read%1").arg(++reads);
    QFile::copy(file, copy);
    SettingsValues values;
    {
        const QSettings settings(copy, QSettings::IniFormat);
        for (const QString &key : settings.allKeys())
            values.insert(key, settings.value(key));
    }
    QFile::remove(copy);
    return values;
}

// A write changes only the values written: everything else in the file, of any type and also from values
// another program wrote meanwhile, reads as before. So also on a disk without hard links, where the new
// file starts as a copy of the old one.
TEST_F(SettingsStoreTest, AWriteKeepsEveryOtherValue)
{
    for (const bool hardLinks : {true, false}) {
        SCOPED_TRACE(hardLinks ? "hard links" : "copies");
        SettingsHardLinks = hardLinks;
        QFile::remove(path);
        WriteAsAnotherProgram(path, AwkwardValues());
        const SettingsValues before = ReadFresh(path);
        ASSERT_EQ(before.size(), AwkwardValues().size());
        Registry reg(path);
        reg.WriteString(QStringLiteral("options"), QStringLiteral("level"), QStringLiteral("3"));
        reg.WriteString(QStringLiteral("options"), QStringLiteral("lead"), QStringLiteral("changed"));
        // Written by another program after this key was opened.
        WriteAsAnotherProgram(path, {{"options/showtips", QStringLiteral("no")}});
        ASSERT_TRUE(reg.Flush()) << reg.Failure().reason.toStdString();
        SettingsHardLinks = true;
        const SettingsValues back = ReadFresh(path);
        for (auto it = before.begin(); it != before.end(); ++it)
            if (it.key() != QLatin1String("options/lead")) {
                EXPECT_EQ(back.value(it.key()), it.value()) << it.key().toStdString();
            }
        EXPECT_EQ(back.value("options/lead"), QVariant(QStringLiteral("changed")));
        EXPECT_EQ(back.value("options/level"), QVariant(QStringLiteral("3")));
        EXPECT_EQ(back.value("options/showtips"), QVariant(QStringLiteral("no")));
        // The key reads what it wrote, before and after the write.
        EXPECT_EQ(reg.ReadString(QStringLiteral("options"), QStringLiteral("level"), {}), "3");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("store.conf")});
    }
}

// Keys that a person wrote by hand in forms QSettings reads (a "\\" inside the name, an empty name, a name
// beginning with "/") read as they did before the close wrote the file, not as invalid values.
TEST_F(SettingsStoreTest, HandWrittenKeysStayAsTheyWere)
{
    WriteFile("[General]\n"
              "sub\\\\key=nested\n"
              "=novalue\n"
              "/slashfirst=y\n"
              "[options]\n"
              "sub\\\\key=nested in options\n"
              "=novalue\n"
              "/slashfirst=z\n"
              "level=4\n");
    const SettingsValues before = ReadFresh(path);
    ASSERT_GE(before.size(), 4);
    {
        Registry reg(path);
        WriteCloseSettings(reg, SettingsFields{}, true, false);
        WriteDialogSettings(reg, DialogSettings{});
        ASSERT_TRUE(reg.Flush());
    }
    const SettingsValues after = ReadFresh(path);
    for (auto it = before.begin(); it != before.end(); ++it)
        if (it.key() != QLatin1String("options/level")) {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    EXPECT_FALSE(ReadBytes(path).contains("@Invalid"));
    EXPECT_EQ(Stored("options", "level"), "0");
}

// A file replaced again within the same millisecond by one of the same size is still read anew.
TEST_F(SettingsStoreTest, AValueWrittenIsReadBackAtOnce)
{
    for (int i = 0; i < 40; ++i) {
        const QString value = QString::number(i % 10);
        {
            Registry reg(path);
            reg.WriteString(QStringLiteral("options"), QStringLiteral("level"), value);
        }
        ASSERT_EQ(Stored("options", "level"), value) << i;
    }
}

class SettingsFolderTest : public SettingsStoreTest
{
  protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        // Reachable for nobody, who stands in for the player where the tests run as root.
        ::chmod(dir.path().toLocal8Bit().constData(), 0755);
        folder = dir.filePath(QStringLiteral("cfg"));
        ASSERT_TRUE(QDir().mkpath(folder));
        file = folder + QStringLiteral("/store.conf");
        {
            Registry reg(file);
            reg.WriteString(QStringLiteral("options"), QStringLiteral("level"), QStringLiteral("2"));
        }
        EXPECT_TRUE(GiveToThePlayer(file));
    }
    void TearDown() override
    {
        OnSettingsWriteStep = nullptr;
        SettingsLockWait = std::chrono::milliseconds(3000);
        SettingsStoreTest::TearDown();
    }

    // A lock file left by a program killed while it wrote the store.
    void LeaveStaleLock() const { ASSERT_TRUE(::LeaveStaleLock(file)); }

    QStringList FilesInFolder() const { return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    QString folder, file;
};

// A lock file left behind by a killed program in a folder that has become read-only can never be removed:
// QSettings' write waits for it for good. This write says at once that the folder is read-only, and once the
// folder can be written the stale lock is removed and the values are written.
TEST_F(SettingsFolderTest, AStaleLockInAReadOnlyFolderFailsAtOnceAndGivesWayOnceItIsWritable)
{
    LeaveStaleLock();
    TReadOnlyFolder readOnly(folder.toStdString());
    Registry reg(file);
    reg.WriteString(QStringLiteral("options"), QStringLiteral("level"), QStringLiteral("5"));
    QElapsedTimer timer;
    timer.start();
    const bool written = reg.Flush();
    const qint64 ms = timer.elapsed();
    std::printf("write with a stale lock in a read-only folder failed after %lld ms\n",
                static_cast<long long>(ms));
    EXPECT_FALSE(written);
    EXPECT_LT(ms, 20000); // a bound, not a speed target: the write must end
    EXPECT_EQ(reg.Failure().problem, StoreProblem::ReadOnlyFolder);
    const SettingsWriteFailure told = DescribeSettingsWriteFailure(file, reg.Failure());
    EXPECT_EQ(told.text, "Cannot save the settings and statistics in \"" + file + "\": the folder \"" +
                             folder + "\" is read-only.");
    EXPECT_EQ(told.advice, "Make the folder writable, then choose Retry. Discard ends without saving them.");

    readOnly.MakeWritable();
    EXPECT_TRUE(reg.Flush());
    EXPECT_EQ(FilesInFolder(), QStringList{QStringLiteral("store.conf")}); // the stale lock is gone
    readOnly.AsProcess([&] {
        EXPECT_EQ(Registry(file).ReadString(QStringLiteral("options"), QStringLiteral("level"), {}), "5");
    });
}

// A lock that another program holds is waited for, a limited time only.
TEST_F(SettingsFolderTest, ALockHeldByAnotherProgramIsWaitedForAWhileOnly)
{
    SettingsLockWait = std::chrono::milliseconds(300);
    QLockFile held(file + QStringLiteral(".lock"));
    ASSERT_TRUE(held.tryLock(0));
    Registry reg(file);
    reg.WriteString(QStringLiteral("options"), QStringLiteral("level"), QStringLiteral("6"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(reg.Flush());
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_EQ(reg.Failure().problem, StoreProblem::Locked);
    const SettingsWriteFailure told = DescribeSettingsWriteFailure(file, reg.Failure());
    EXPECT_EQ(told.text, "Cannot save the settings and statistics in \"" + file +
                             "\": another program keeps it locked (its lock file \"" + file + ".lock\").");
    held.unlock();
    EXPECT_TRUE(reg.Flush());
    EXPECT_EQ(Registry(file).ReadString(QStringLiteral("options"), QStringLiteral("level"), {}), "6");
}

// An empty lock file names no program: one that a program killed between making and filling it left. Once
// it is a second old it is taken as stale and removed; a younger one (another program may be about to
// fill it) is waited for until then. Neither is reported as locked.
TEST_F(SettingsFolderTest, AnEmptyLockFileIsStaleOnceASecondOld)
{
    const QString lockName = file + QStringLiteral(".lock");
    for (const int ageMs : {5000, 0}) {
        SCOPED_TRACE(ageMs);
        {
            QFile lock(lockName);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(GiveToThePlayer(lockName));
        const QDateTime made = QDateTime::currentDateTime().addMSecs(-ageMs);
        {
            QFile lock(lockName);
            ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
            ASSERT_TRUE(lock.setFileTime(made, QFileDevice::FileModificationTime));
        }
        Registry reg(file);
        reg.WriteString(QStringLiteral("options"), QStringLiteral("level"), QString::number(ageMs % 7));
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(reg.Flush()) << reg.Failure().reason.toStdString();
        const qint64 ms = timer.elapsed();
        std::printf("an empty lock file %d ms old: written after %lld ms\n", ageMs,
                    static_cast<long long>(ms));
        if (ageMs == 0) {
            EXPECT_GE(ms, 900); // it was waited for until a second old
        }
        EXPECT_LT(ms, 2900); // and never for the whole wait of a held lock
        EXPECT_EQ(Registry(file).ReadString(QStringLiteral("options"), QStringLiteral("level"), {}),
                  QString::number(ageMs % 7));
        EXPECT_EQ(FilesInFolder(), QStringList{QStringLiteral("store.conf")});
    }
}

// A file nobody may write, and one of another user that this user may not write though the folder is
// writable, are each named for what they are; neither is touched.
TEST_F(SettingsFolderTest, AReadOnlyFileIsNamedAsSuch)
{
    struct Case {
        const char *what;
        mode_t mode;
        bool anotherUsers; // the file is root's and the write is made as nobody
        const char *told;
    };
    for (const Case &c : {Case{"nobody may write it", 0444, false, "the file is read-only"},
                          Case{"another user's", 0644, true, "the file is read-only for this user"}}) {
        SCOPED_TRACE(c.what);
        if (c.anotherUsers && ::geteuid() != 0) {
            std::printf("another user's file: skipped (not root, so no file of another user can be made)\n");
            continue;
        }
        ASSERT_EQ(::chown(file.toLocal8Bit().constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), c.mode), 0);
        const QByteArray old = ReadBytes(file);
        std::optional<TReadOnlyFolder> asNobody;
        if (c.anotherUsers) {
            asNobody.emplace(folder.toStdString());
            asNobody->MakeWritable();
        }
        Registry reg(file);
        reg.WriteString(QStringLiteral("options"), QStringLiteral("level"), QStringLiteral("7"));
        EXPECT_FALSE(reg.Flush());
        const SettingsWriteFailure told = DescribeSettingsWriteFailure(file, reg.Failure());
        EXPECT_EQ(told.text, "Cannot save the settings and statistics in \"" + file + "\": " + c.told + ".");
        EXPECT_EQ(told.advice,
                  "Make the file writable, then choose Retry. Discard ends without saving them.");
        asNobody.reset();
        EXPECT_EQ(ReadBytes(file), old);
        EXPECT_EQ(FilesInFolder(), QStringList{QStringLiteral("store.conf")});
    }
}

// A settings file that is a symbolic link stays one: the file it points to, in a folder of its own, gets
// the values, and nothing is left beside either.
TEST_F(SettingsFolderTest, AFileThatIsALinkStaysALink)
{
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString real = elsewhere + QStringLiteral("/real.conf");
    ASSERT_TRUE(QFile::rename(file, real));
    ASSERT_TRUE(QFile::link(QStringLiteral("../elsewhere/real.conf"), file));
    Registry reg(file);
    reg.WriteString(QStringLiteral("options"), QStringLiteral("level"), QStringLiteral("8"));
    ASSERT_TRUE(reg.Flush()) << reg.Failure().reason.toStdString();
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    EXPECT_EQ(Registry(real).ReadString(QStringLiteral("options"), QStringLiteral("level"), {}), "8");
    EXPECT_EQ(FilesInFolder(), QStringList{QStringLiteral("store.conf")});
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList{QStringLiteral("real.conf")});
}

// Runs check in a child process on a small disk of its own (a tmpfs of size bytes mounted on folder, in a
// mount namespace of the child's own) and returns what it found wrong, empty when nothing. Nullopt where
// the disk cannot be made (no privilege to mount).
std::optional<std::string> OnASmallDisk(const QString &folder, std::size_t size,
                                        const std::function<std::string()> &check)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const std::string options = "size=" + std::to_string(size);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, options.c_str()) != 0)
            std::_Exit(77);
        const std::string found = check();
        if (::write(pipeFds[1], found.data(), found.size()) < 0) std::_Exit(2);
        std::_Exit(0);
    }
    ::close(pipeFds[1]);
    std::string found;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        found.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended abnormally";
    return found;
}

// Fills the disk of folder but for about room bytes (in whole pages).
void FillDiskBut(const QString &folder, std::size_t room)
{
    QFile fill(folder + QStringLiteral("/fill"));
    if (!fill.open(QIODevice::WriteOnly)) return;
    const QByteArray page(4096, '\0');
    while (fill.write(page) == page.size() && fill.flush()) {
    }
    fill.close();
    fill.resize(std::max<qint64>(0, fill.size() - static_cast<qint64>(room)));
}

// On a small disk filled up but for a few pages, with files of a page, of three and of eight: a write
// either puts the whole new file in place, or fails naming the full disk with the file as it was (not
// naming a lock file whose process id could not be written, nor telling a success: QSettings itself takes
// a write it had to cut short for one). It succeeds wherever the new file fits beside the old one with the
// two lock files (the file's, and QSettings' of the new file). Nothing is left beside the file.
TEST_F(SettingsFolderTest, OnAFullDiskAWriteIsWholeOrNamesTheFullDisk)
{
    constexpr std::size_t Page = 4096;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    for (const int statistics : {500, 3500, 10000}) {
        int writtenFrom = -1;
        std::size_t newSize = 0;
        for (int pages = 0;; ++pages) {
            SCOPED_TRACE(std::to_string(statistics) + " bytes of statistics, " + std::to_string(pages) +
                         " pages of room");
            const std::optional<std::string> found = OnASmallDisk(disk, 256 * 1024, [&]() -> std::string {
                const QString store = disk + QStringLiteral("/store.conf");
                const auto writeStatistics = [&](char byte) {
                    Registry reg(store);
                    const QByteArray bytes(statistics, byte); // three characters a byte in the file
                    reg.WriteBinary(QStringLiteral("Statistics"), bytes.constData(), bytes.size());
                    return reg.Flush() ? StoreFailure{} : reg.Failure();
                };
                if (writeStatistics('\x01')) return "the first write failed";
                const QByteArray old = ReadBytes(store);
                FillDiskBut(disk, pages * Page);
                const StoreFailure failure = writeStatistics('\x02');
                std::string found = failure ? "failed" : "written " + std::to_string(ReadBytes(store).size());
                if (failure) {
                    const SettingsWriteFailure told = DescribeSettingsWriteFailure(store, failure);
                    if (told.text !=
                        "Cannot save the settings and statistics in \"" + store + "\": the disk is full.")
                        found += " told: " + told.text.toStdString();
                    if (ReadBytes(store) != old) found += " the file changed";
                } else {
                    QByteArray back(statistics + 1, '\0');
                    const Registry::BinaryResult read =
                        Registry(store).ReadBinary(QStringLiteral("Statistics"), back.data(), back.size());
                    if (read.count != static_cast<std::size_t>(statistics) ||
                        back.left(statistics) != QByteArray(statistics, '\x02'))
                        found += " not whole";
                }
                const QStringList files = QDir(disk).entryList(QDir::Files | QDir::NoDotAndDotDot);
                if (files != QStringList({QStringLiteral("fill"), QStringLiteral("store.conf")}))
                    found += " left: " + files.join(QLatin1Char(' ')).toStdString();
                return found;
            });
            if (!found) GTEST_SKIP() << "no small disk can be mounted here";
            if (found->rfind("written ", 0) == 0 && found->find(' ', 8) == std::string::npos) {
                newSize = std::stoul(found->substr(8));
                if (writtenFrom < 0) writtenFrom = pages;
            } else {
                EXPECT_EQ(*found, "failed");
                EXPECT_LT(writtenFrom, 0) << "a write failed with more room than one that succeeded";
            }
            if (writtenFrom >= 0 && pages > writtenFrom) break;
            ASSERT_LT(pages, 16);
        }
        const std::size_t needed = (newSize + Page - 1) / Page + 2;
        std::printf(
            "a %zu-byte file is written with %d pages of room, %zu pages of which it takes with the two "
            "lock files\n",
            newSize, writtenFrom, needed);
        EXPECT_LE(static_cast<std::size_t>(writtenFrom), needed);
    }
}

// Under a file size limit a write past it ends the program by a signal, unless the program has let such
// writes fail (as it does first thing at start-up): then the write fails naming the limit and the program
// goes on. That holds where the values themselves are below the limit and only the file would pass it
// (QSettings would take its cut write for a success), and where the old file is already larger than the
// limit. Each is tried in a child process.
TEST_F(SettingsFolderTest, UnderAFileSizeLimitAWriteFailsAndTheProgramGoesOn)
{
    {
        Registry reg(file);
        const QByteArray large(1500, '\x02'); // some 4.5 KB in the file
        reg.WriteBinary(QStringLiteral("Large"), large.constData(), static_cast<std::size_t>(large.size()));
    }
    const auto oldSize = static_cast<rlim_t>(QFileInfo(file).size());
    ASSERT_GT(oldSize, rlim_t{4096});
    auto writeBeyondTheLimit = [this](rlim_t bytes) {
        const QByteArray old = ReadBytes(file);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Registry reg(file);
        const QByteArray big(1000, '\x01'); // each byte written as "\x1"
        reg.WriteBinary(QStringLiteral("Statistics"), big.constData(), static_cast<std::size_t>(big.size()));
        const bool written = reg.Flush();
        return !written && reg.Failure().problem == StoreProblem::SizeLimit && ReadBytes(file) == old &&
               QDir(folder).entryList(QDir::Files) == QStringList{QStringLiteral("store.conf")};
    };
    EXPECT_EXIT(
        {
            writeBeyondTheLimit(oldSize + 512);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    for (const rlim_t bytes : {rlim_t{512}, oldSize - 1, oldSize + 2048}) {
        SCOPED_TRACE(bytes);
        EXPECT_EXIT(
            {
                LetWritesFailAtTheFileSizeLimit();
                std::_Exit(writeBeyondTheLimit(bytes) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    EXPECT_EQ(Registry(file).ReadString(QStringLiteral("options"), QStringLiteral("level"), {}), "2");
}

// The close's values and the settings dialog's, in one write.
bool WriteCloseAndDialog(const QString &file)
{
    DialogSettings dialog;
    dialog.levelItem = 7;
    dialog.board8x8 = false;
    Registry reg(file);
    WriteCloseSettings(reg, SettingsFields{}, false, true);
    WriteDialogSettings(reg, dialog);
    return reg.Flush();
}

// The close's values and the settings dialog's go into one write, and a kill at any moment of that write
// leaves the file wholly old or wholly new; the next write, after the killed one's stale lock and new
// file, succeeds and leaves nothing behind. Killed at each step of the write's own, and then at moments
// spread over QSettings' part of it.
TEST_F(SettingsFolderTest, AKillAtAnyStepOfTheWriteLeavesTheFileWhollyOldOrWhollyNew)
{
    StatTable.Set(1, 4, StatWins, 3);
    auto writeAll = [this] { return WriteCloseAndDialog(file); };
    const QByteArray old = ReadBytes(file);
    ASSERT_TRUE(writeAll());
    const QByteArray fresh = ReadBytes(file);
    ASSERT_NE(fresh, old);
    auto restoreOld = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old);
    };
    auto nextWriteSucceeds = [&] {
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(writeAll());
        EXPECT_LT(timer.elapsed(), 20000);
        EXPECT_EQ(ReadBytes(file), fresh);
    };

    static SettingsWriteStep killAt = SettingsWriteStep::Checked;
    for (const SettingsWriteStep step :
         {SettingsWriteStep::Checked, SettingsWriteStep::Locked, SettingsWriteStep::Prepared,
          SettingsWriteStep::Written, SettingsWriteStep::Replaced}) {
        SCOPED_TRACE(static_cast<int>(step));
        restoreOld();
        killAt = step;
        EXPECT_EXIT(
            {
                OnSettingsWriteStep = [](SettingsWriteStep s) {
                    if (s == killAt) ::raise(SIGKILL);
                };
                writeAll();
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        const QByteArray after = ReadBytes(file);
        EXPECT_TRUE(step == SettingsWriteStep::Replaced ? after == fresh : after == old);
        if (step != SettingsWriteStep::Checked) {
            EXPECT_TRUE(QFile::exists(file + QStringLiteral(".lock"))) << "the killed write held the lock";
        }
        nextWriteSucceeds();
        EXPECT_EQ(FilesInFolder(), QStringList{QStringLiteral("store.conf")});
    }

    // A child that writes two sets of values by turns until it is killed, after a time that moves across
    // the length of a write.
    Registry(file).WriteString(QStringLiteral("options"), QStringLiteral("level"), QStringLiteral("2"));
    const QByteArray other = ReadBytes(file);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(writeAll());
    const qint64 writeUs = std::max<qint64>(200, timer.nsecsElapsed() / 1000);
    ASSERT_EQ(ReadBytes(file), fresh);
    int otherSeen = 0, freshSeen = 0;
    for (int kill = 0; kill < 40; ++kill) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (int i = 0;; ++i) {
                if (i % 2 == 0) {
                    Registry reg(file);
                    reg.WriteString(QStringLiteral("options"), QStringLiteral("level"), QStringLiteral("2"));
                    reg.Flush();
                } else {
                    writeAll();
                }
            }
        }
        ::usleep(static_cast<useconds_t>(writeUs * (kill % 10) / 3 + 1000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const QByteArray after = ReadBytes(file);
        EXPECT_TRUE(after == fresh || after == other) << kill;
        (after == fresh ? freshSeen : otherSeen)++;
        nextWriteSucceeds();
        for (const QString &left : FilesInFolder())
            EXPECT_EQ(left, QStringLiteral("store.conf"));
    }
    std::printf("killed during writes 40 times (a write takes %lld us): the file was whole, with the one set "
                "%d times and the other %d times\n",
                static_cast<long long>(writeUs), freshSeen, otherSeen);
}

// Runs write in a child process and kills it as it is about to make its call-th system call, counted from
// the start of write (the kernel stops it there for this process, which traces it). Returns how many system
// calls write made when it ran to its end before call came; -1 where the child cannot be traced.
int KillBeforeSystemCall(int call, const std::function<void()> &write)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) std::_Exit(77);
        ::raise(SIGSTOP);
        write();
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSTOPPED(status)) return -1;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int calls = 0;
    long pass = 0; // a signal stopped on its way to the child goes on to it
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void *>(pass));
        pass = 0;
        if (::waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) return calls;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pass = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0 ||
            info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;
        if (++calls == call) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return calls;
        }
    }
}

// A kill before any system call of the write, one run for each: the file is wholly old or wholly new, and
// the next write succeeds and leaves nothing behind.
TEST_F(SettingsFolderTest, AKillBeforeAnySystemCallOfTheWriteLeavesTheFileWhollyOldOrWhollyNew)
{
    StatTable.Set(1, 4, StatWins, 3);
    const QByteArray old = ReadBytes(file);
    ASSERT_TRUE(WriteCloseAndDialog(file));
    const QByteArray fresh = ReadBytes(file);
    auto restoreOld = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old);
    };
    auto write = [this] { WriteCloseAndDialog(file); };
    restoreOld();
    const int calls = KillBeforeSystemCall(INT_MAX, write);
    if (calls < 0) GTEST_SKIP() << "a child cannot be traced here";
    ASSERT_EQ(ReadBytes(file), fresh);
    int oldSeen = 0, freshSeen = 0;
    qint64 longestNext = 0;
    for (int call = 1; call <= calls; ++call) {
        SCOPED_TRACE(call);
        restoreOld();
        KillBeforeSystemCall(call, write);
        const QByteArray after = ReadBytes(file);
        EXPECT_TRUE(after == old || after == fresh);
        (after == fresh ? freshSeen : oldSeen)++;
        // An empty lock file the kill left is taken for stale once a second old (a test of its own shows
        // that): here it is made that old at once.
        for (const QString &lock : QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::Files)) {
            QFile f(folder + QLatin1Char('/') + lock);
            if (f.size() == 0 && f.open(QIODevice::ReadWrite))
                f.setFileTime(QDateTime::currentDateTime().addSecs(-2), QFileDevice::FileModificationTime);
        }
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(WriteCloseAndDialog(file));
        longestNext = std::max(longestNext, timer.elapsed());
        EXPECT_LT(timer.elapsed(), 20000);
        EXPECT_EQ(ReadBytes(file), fresh);
        EXPECT_EQ(FilesInFolder().join(QLatin1Char(' ')).toStdString(), "store.conf");
    }
    std::printf("killed before each of the %d system calls of the write: the old file %d times, the new one "
                "%d times; the next write took %lld ms at most\n",
                calls, oldSeen, freshSeen, static_cast<long long>(longestNext));
}

} // namespace
