// Saved matches "*.vlg": the whole move history and the game settings needed to continue it.
//
// Layout (little-endian, no gaps): a 4-byte signature "0GLV", "1GLV" or "2GLV" giving the version; the board
// size (int32, 8 or 10); the record count N (int32); N move records of 156 bytes (dest, who, opp as int32,
// then the 144-byte board before the move); then PlayerSide (int32) and VsComputer (byte), version 1 adds
// Practice (byte), version 2 adds BabyLevel and AdvancedEngine (bytes) and Level (int32). Only version 2 is
// written; all three are read.
#pragma once

#include <filesystem>
#include <string>

enum class MatchFileStatus {
    Ok,
    NotAMatchFile, // the file does not begin with a match signature: nothing was read
    Failed,        // the file could not be read or written, or its contents are damaged
};

// The outcome of loading or saving a match. Error holds a complete sentence for a message box; it is empty
// when the operation succeeded.
struct MatchFileResult {
    MatchFileStatus Status = MatchFileStatus::Ok;
    std::string Error;

    explicit operator bool() const { return Status == MatchFileStatus::Ok; }
};

// True when the file's first 4 bytes are one of the three signatures (the test for dropped files). A file
// that cannot be read, is shorter than 4 bytes or is not a regular file (never opened then) is not a match.
bool HasMatchFileSignature(const std::filesystem::path &file);
