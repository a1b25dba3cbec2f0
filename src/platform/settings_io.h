// Reading and writing the game's settings and statistics in the user's key (see platform/registry.h).
//
// Values live as text in the sections "net" and "options"; flags are words ("yes"/"no", "show"/"hide",
// "computer"/"human", "white"/"black", "advn"/"norm"), numbers decimal text. A missing value, text that is
// not a decimal number, or a value stored with another type reads as the value's default; reading never
// fails. The statistics are the binary value "Statistics" directly in the key.
#pragma once

#include "platform/registry.h"

#include <QString>
#include <cstdint>

// The settings kept as main-window fields; every other setting is a variable of the engine unit.
struct SettingsFields {
    std::int32_t NETPort = 8173;
    QString NETService;
    bool ShutDownServerListing = true; // do not listen for calls at start-up
    std::int32_t SoundVolume = 225;    // 0..255
    std::int32_t MusicVolume = 120;    // 0..255
    QString MusicFolder;
};

// The program's folder followed by DATA/MUSIC, without a trailing separator.
QString DefaultMusicFolder();

// Reads every setting once at start-up, in this order: port, service, gamet, level, youpl, sndef, musef,
// anief, tfigs, tcurs, thelp, tbrdr, brdim, usetr, callw, call8, prevm, avmov, engit, listn, moves,
// showtips, currenttip, sound_volume, music_volume, music_folder. Fills the engine unit's settings
// (VsComputer, Level, BabyLevel, PlayerSide, SoundOn, ...) and the main-window fields. Corrections: the
// level to 1..9 (below 1 is "0-baby": Level 1 with BabyLevel), the four styles to 0..1, the board size to 8
// or 10, the volumes to 0..255, a port outside 0..65535 to 8173, an empty music folder to the default.
void ReadGameSettings(const Registry &reg, SettingsFields &fields);

// What the main window writes when it closes, in this order: "net" "service", "net" "port", "options"
// "moves", the statistics, "options" "call8", "options" "callw" (from Call8x8 and CallWhite), "net" "listn",
// "options" "sound_volume", "music_volume", "music_folder". Writes nothing when LowResExit is set.
void WriteCloseSettings(Registry &reg, const SettingsFields &fields, bool movesVisible, bool serverListening);

// The settings as one value: the fifteen that the settings dialog shows and returns, the apply step takes
// over and the end of the program writes. Each field is in the dialog's terms (the chosen item or button).
struct DialogSettings {
    bool computerOpponent = true; // "Computer" chosen
    int levelItem = 0;            // chosen level item, 0 "0-baby" .. 9 "9-Merlin"
    bool humanPlaysWhite = true;  // the first "You play" button (colour 2)
    bool sound = true;
    bool music = false;
    bool animation = true;
    bool useTray = true;
    int figureItem = 1; // style items: 0 or 1; any other (no item chosen) is not written
    int cursorItem = 1;
    int helpItem = 0;
    int borderItem = 1;
    bool board8x8 = true; // "8 x 8" chosen, else 10 x 10
    bool showPrevMove = true;
    bool showAvailMoves = true;
    bool advancedEngine = false; // "Advanced" chosen

    bool operator==(const DialogSettings &) const = default;
};

// The settings value of the live game: what the settings dialog shows when it opens, and what the end of
// the program writes.
DialogSettings DialogSettingsFromGameState();

// Writes the settings value at program end, in this order: gamet, level, youpl, sndef, musef, anief,
// usetr, tfigs, tcurs, thelp, tbrdr, brdim, prevm, avmov, engit. Writes nothing when LowResExit is set.
void WriteDialogSettings(Registry &reg, const DialogSettings &values);

// Written by the tip window each time it closes.
void WriteTipSettings(Registry &reg, bool showTips, std::int32_t currentTip);

// Reads the statistics table from the binary value "Statistics". A missing value leaves the table as it is
// (all zero at start); a value that is not binary or longer than the table is ignored; a shorter one fills
// the start of the table and the rest stays zero. A store that cannot be read leaves the table as it is and
// sets StatisticsUnread.
Registry::BinaryResult LoadStatistics(const Registry &reg);
// Writes all 640 bytes of the table as the binary value "Statistics". A stored value that could not be read
// as the table (another type, or too long), or that differs from the table when the store could not be read
// at start (StatisticsUnread), is first kept as it is under the name "Statistics unreadable" ("Statistics
// unreadable 2", 3, ... when that name is taken), so that no record is lost.
void SaveStatistics(Registry &reg);

// Set by LoadStatistics when the store could not be read at all: the table did not come from it.
extern bool StatisticsUnread;

// Set once the player has been told in this run that the settings could not be written.
extern bool SettingsWriteFailureShown;

// What to tell the player when the settings could not be written: the failure with its reason, and what
// the player can do about it.
struct SettingsWriteFailure {
    QString text;   // "Cannot save the settings and statistics in "FILE": the folder "DIR" is read-only."
    QString advice; // "Make the folder writable, then choose Retry. Discard ends without saving them."

    bool IsEmpty() const { return text.isEmpty(); }
};
// The words for a failed write of the store at file.
SettingsWriteFailure DescribeSettingsWriteFailure(const QString &file, const StoreFailure &failure);
// Writes the store's pending values out now. When that fails, the first time in a run, returns what tells
// the player so; otherwise nothing (IsEmpty).
SettingsWriteFailure FlushSettings(Registry &reg);
