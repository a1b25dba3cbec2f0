/*
 * Maps the game's settings between the store's text values and both the engine unit's variables
 * and the main-window fields, and keeps the statistics table as one binary value. ReadGameSettings
 * reads each text through Reader, which falls back to the default on anything it cannot parse, and
 * then corrects ranges. The writers turn values back into the same words Reader expects.
 * SaveStatistics reads the stored value again before overwriting it and uses the StatisticsUnread
 * flag left by LoadStatistics. FlushSettings writes pending values out and words a failure, once
 * per run, through DescribeSettingsWriteFailure.
 */
#include "platform/settings_io.h"

#include "engine/engine_unit.h"
#include "game/statistics.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <optional>

namespace
{
// Section names; the statistics value sits directly in the key, outside both sections.
const QString Net = QStringLiteral("net");
const QString Options = QStringLiteral("options");
const QString StatisticsValue = QStringLiteral("Statistics");

// A decimal integer with an optional sign, blanks around it allowed; nothing else.
std::optional<std::int32_t> ParseDecimal(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    // At most one leading sign, then at least one digit: "+" alone, an empty text and "1e3" all
    // give nullopt, while "  -42 " gives -42.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    if (i == t.size()) return std::nullopt;
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    // toLongLong fails on a digit run too long for qlonglong; the range check then rejects what
    // fits there but not in 32 bits, such as 3000000000.
    if (!ok || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

class Reader
{
  public:
    explicit Reader(const Registry &r) : reg(r) {}

    QString Text(const QString &section, const char *name, const QString &def) const
    {
        return reg.ReadString(section, QLatin1String(name), def);
    }
    // True only for an exact, case-sensitive match with trueWord, so "Yes" reads as false. When
    // the value is missing, def is what gets compared.
    bool Word(const QString &section, const char *name, const char *def, const char *trueWord) const
    {
        return Text(section, name, QLatin1String(def)) == QLatin1String(trueWord);
    }
    // The stored number, or the default when the text is not a decimal number.
    std::int32_t Number(const QString &section, const char *name, std::int32_t def) const
    {
        // The default goes in as its decimal text, so a missing value parses back to def; text
        // that fails ParseDecimal also yields def.
        return ParseDecimal(Text(section, name, QString::number(def))).value_or(def);
    }
    // A style index: above 1 reads as 1, below 0 as 0.
    std::int32_t Style(const char *name, std::int32_t def) const
    {
        // Example: stored 5 reads as 1, -3 as 0, and "abc" as def.
        return std::clamp(Number(Options, name, def), 0, 1);
    }

  private:
    const Registry &reg;
};

QString YesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}
QString ShowHide(bool on)
{
    return on ? QStringLiteral("show") : QStringLiteral("hide");
}

void WriteOption(Registry &reg, const char *name, const QString &value)
{
    reg.WriteString(Options, QLatin1String(name), value);
}

void WriteStyle(Registry &reg, const char *name, int item)
{
    // Items other than 0 and 1 (no item chosen) write nothing, so the stored value stays as it
    // was.
    if (item == 0 || item == 1) WriteOption(reg, name, QString::number(item));
}
} // namespace

QString DefaultMusicFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/DATA/MUSIC");
}

void ReadGameSettings(const Registry &reg, SettingsFields &fields)
{
    const Reader r(reg);

    fields.NETPort = r.Number(Net, "port", 8173);
    // A port stored as 70000 or -1 reads as 8173, as does non-decimal text.
    if (fields.NETPort < 0 || fields.NETPort > 65535) fields.NETPort = 8173;
    fields.NETService = r.Text(Net, "service", QString());

    VsComputer = r.Word(Options, "gamet", "computer", "computer");

    Level = r.Number(Options, "level", 0);
    BabyLevel = false;
    // A missing level defaults to 0 and so lands on the baby level: Level 1 with BabyLevel set.
    // Stored 0 or any negative number gives the same, and 12 gives 9.
    if (Level < 1) {
        Level = 1;
        BabyLevel = true;
    }
    if (Level > 9) Level = 9;

    // Stored "white", or a missing value, sets PlayerSide to Black. DialogSettingsFromGameState
    // maps Black back to humanPlaysWhite, which WriteDialogSettings writes as "white", so the word
    // round-trips.
    PlayerSide = r.Word(Options, "youpl", "white", "white") ? Black : White;

    SoundOn = r.Word(Options, "sndef", "yes", "yes");
    MusicOn = r.Word(Options, "musef", "no", "yes");
    AnimationOn = r.Word(Options, "anief", "yes", "yes");

    FigureSet = r.Style("tfigs", 1);
    CursorSet = r.Style("tcurs", 1);
    HelpSet = r.Style("thelp", 0);
    BorderSet = r.Style("tbrdr", 1);

    BoardSize = r.Number(Options, "brdim", 8);
    if (BoardSize != 8 && BoardSize != 10) BoardSize = 8;

    UseTray = r.Word(Options, "usetr", "yes", "yes");
    CallWhite = r.Word(Options, "callw", "yes", "yes");
    Call8x8 = r.Word(Options, "call8", "yes", "yes");

    ShowPrevMove = r.Word(Options, "prevm", "show", "show");
    ShowAvailMoves = r.Word(Options, "avmov", "show", "show");

    AdvancedEngine = r.Word(Options, "engit", "norm", "advn");

    // Stored "no", or a missing value, sets ShutDownServerListing. WriteCloseSettings writes "yes"
    // here when the server was listening, which reads back as false.
    fields.ShutDownServerListing = r.Word(Net, "listn", "no", "no");

    MoveListOn = r.Word(Options, "moves", "yes", "yes");
    ShowTips = r.Word(Options, "showtips", "yes", "yes");
    // CurrentTip takes any 32-bit number, with no range correction.
    CurrentTip = r.Number(Options, "currenttip", 1000);

    fields.SoundVolume = std::clamp(r.Number(Options, "sound_volume", 225), 0, 255);
    fields.MusicVolume = std::clamp(r.Number(Options, "music_volume", 120), 0, 255);

    // An empty name is no folder: it would have the player search whatever folder the program was started in.
    fields.MusicFolder = r.Text(Options, "music_folder", DefaultMusicFolder());
    if (fields.MusicFolder.isEmpty()) fields.MusicFolder = DefaultMusicFolder();
}

void WriteCloseSettings(Registry &reg, const SettingsFields &fields, bool movesVisible, bool serverListening)
{
    // With LowResExit set nothing here is written, the statistics included.
    if (LowResExit) return;
    reg.WriteString(Net, QStringLiteral("service"), fields.NETService);
    reg.WriteString(Net, QStringLiteral("port"), QString::number(fields.NETPort));
    WriteOption(reg, "moves", YesNo(movesVisible));
    SaveStatistics(reg);
    WriteOption(reg, "call8", YesNo(Call8x8));
    WriteOption(reg, "callw", YesNo(CallWhite));
    reg.WriteString(Net, QStringLiteral("listn"), YesNo(serverListening));
    WriteOption(reg, "sound_volume", QString::number(fields.SoundVolume));
    WriteOption(reg, "music_volume", QString::number(fields.MusicVolume));
    WriteOption(reg, "music_folder", fields.MusicFolder);
}

DialogSettings DialogSettingsFromGameState()
{
    DialogSettings d;
    d.computerOpponent = VsComputer;
    // Undoes the read's correction: Level 1 with BabyLevel gives item 0, so a stored 0 is written
    // back as 0 rather than 1.
    d.levelItem = (BabyLevel && Level == 1) ? 0 : Level;
    d.humanPlaysWhite = PlayerSide == Black;
    d.sound = SoundOn;
    d.music = MusicOn;
    d.animation = AnimationOn;
    d.useTray = UseTray;
    d.figureItem = FigureSet;
    d.cursorItem = CursorSet;
    d.helpItem = HelpSet;
    d.borderItem = BorderSet;
    d.board8x8 = BoardSize == 8;
    d.showPrevMove = ShowPrevMove;
    d.showAvailMoves = ShowAvailMoves;
    d.advancedEngine = AdvancedEngine;
    return d;
}

void WriteDialogSettings(Registry &reg, const DialogSettings &v)
{
    if (LowResExit) return;
    WriteOption(reg, "gamet", v.computerOpponent ? QStringLiteral("computer") : QStringLiteral("human"));
    WriteOption(reg, "level", QString::number(v.levelItem));
    WriteOption(reg, "youpl", v.humanPlaysWhite ? QStringLiteral("white") : QStringLiteral("black"));
    WriteOption(reg, "sndef", YesNo(v.sound));
    WriteOption(reg, "musef", YesNo(v.music));
    WriteOption(reg, "anief", YesNo(v.animation));
    WriteOption(reg, "usetr", YesNo(v.useTray));
    WriteStyle(reg, "tfigs", v.figureItem);
    WriteStyle(reg, "tcurs", v.cursorItem);
    WriteStyle(reg, "thelp", v.helpItem);
    WriteStyle(reg, "tbrdr", v.borderItem);
    WriteOption(reg, "brdim", v.board8x8 ? QStringLiteral("8") : QStringLiteral("10"));
    WriteOption(reg, "prevm", ShowHide(v.showPrevMove));
    WriteOption(reg, "avmov", ShowHide(v.showAvailMoves));
    WriteOption(reg, "engit", v.advancedEngine ? QStringLiteral("advn") : QStringLiteral("norm"));
}

// Unlike the other two writers, this one does not check LowResExit.
void WriteTipSettings(Registry &reg, bool showTips, std::int32_t currentTip)
{
    WriteOption(reg, "showtips", YesNo(showTips));
    WriteOption(reg, "currenttip", QString::number(currentTip));
}

Registry::BinaryResult LoadStatistics(const Registry &reg)
{
    // The buffer starts zeroed, and only a Read status loads it, passing the count of bytes
    // actually read.
    TStatTable::Bytes buffer{};
    const Registry::BinaryResult result = reg.ReadBinary(StatisticsValue, buffer.data(), buffer.size());
    if (result.status == Registry::BinaryStatus::Read) StatTable.Load(buffer.data(), result.count);
    // Any status other than StoreUnreadable clears the flag, so a missing value does not count as
    // unread.
    StatisticsUnread = result.status == Registry::BinaryStatus::StoreUnreadable;
    return result;
}

void SaveStatistics(Registry &reg)
{
    // A stored value the table was not read from: one that cannot be read as the table, or, when the store
    // could not be read at start, any that differs from the table (the store has become readable since).
    TStatTable::Bytes stored{};
    // The stored value is read back into a zeroed buffer of the table's size, so a shorter stored
    // value is compared with zeros after its end.
    const Registry::BinaryResult found = reg.ReadBinary(StatisticsValue, stored.data(), stored.size());
    if (found.Failed() ||
        (StatisticsUnread && found.status == Registry::BinaryStatus::Read && stored != StatTable.bytes)) {
        QString keep = QStringLiteral("Statistics unreadable");
        // Picks the first free name: with "Statistics unreadable" and "Statistics unreadable 2"
        // both taken, the copy goes to "Statistics unreadable 3".
        for (int n = 2; reg.Contains(keep); ++n)
            keep = QStringLiteral("Statistics unreadable %1").arg(n);
        // The copy is made before the overwrite below, so the old bytes survive under the new
        // name.
        reg.CopyValue(StatisticsValue, keep);
    }
    reg.WriteBinary(StatisticsValue, StatTable.bytes.data(), StatTable.bytes.size());
}

bool StatisticsUnread = false;

bool SettingsWriteFailureShown = false;

SettingsWriteFailure DescribeSettingsWriteFailure(const QString &file, const StoreFailure &failure)
{
    QString advice;
    switch (failure.problem) {
    // No failure gives empty words, which IsEmpty reports.
    case StoreProblem::None:
        return {};
    case StoreProblem::ReadOnlyFile:
        advice = QStringLiteral("Make the file writable, then choose Retry.");
        break;
    case StoreProblem::ReadOnlyFolder:
        advice = QStringLiteral("Make the folder writable, then choose Retry.");
        break;
    case StoreProblem::DiskFull:
        advice = QStringLiteral("Make room on the disk, then choose Retry.");
        break;
    case StoreProblem::SizeLimit:
        advice = QStringLiteral("Lift the limit of the game's file sizes (ulimit -f), then choose Retry.");
        break;
    case StoreProblem::Locked:
        advice =
            QStringLiteral("Close the program that holds the lock, or remove the lock file if none does, "
                           "then choose Retry.");
        break;
    case StoreProblem::Other:
        advice = QStringLiteral("Once this is put right, choose Retry.");
        break;
    }
    // The path is shown with the platform's separators, and every advice ends with the note on
    // Discard.
    return {QStringLiteral("Cannot save the settings and statistics in \"%1\": %2.")
                .arg(QDir::toNativeSeparators(file), failure.reason),
            advice + QStringLiteral(" Discard ends without saving them.")};
}

SettingsWriteFailure FlushSettings(Registry &reg)
{
    // Flush is tried on every call, even after a failure was shown. The flag only stops the player
    // being told again, so later failures in the run return empty words.
    if (reg.Flush() || SettingsWriteFailureShown) return {};
    SettingsWriteFailureShown = true;
    return DescribeSettingsWriteFailure(reg.Location(), reg.Failure());
}
