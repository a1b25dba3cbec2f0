#include "engine/match_file.h"

#include "engine/file_descriptor.h"
#include "engine/file_replace.h"
#include "engine/move_history.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

using Signature = std::array<char, 4>;
// Index = version.
constexpr std::array<Signature, 3> Signatures{
    {{'0', 'G', 'L', 'V'}, {'1', 'G', 'L', 'V'}, {'2', 'G', 'L', 'V'}}};
constexpr int WrittenVersion = 2;
constexpr std::uintmax_t HeaderBytes = 12; // signature, board size, record count
constexpr std::uintmax_t RecordBytes = sizeof(TMove);

// PlayerSide and VsComputer; Practice from version 1; BabyLevel, AdvancedEngine and Level from version 2.
constexpr std::uintmax_t TailBytes(int version)
{
    return version == 0 ? 5 : version == 1 ? 6 : 12;
}

// The version of a signature, -1 for any other 4 bytes or a file shorter than 4 bytes.
int ReadVersion(std::istream &in)
{
    Signature read{};
    if (!in.read(read.data(), static_cast<std::streamsize>(read.size()))) return -1;
    for (std::size_t v = 0; v < Signatures.size(); ++v)
        if (read == Signatures[v]) return static_cast<int>(v);
    return -1;
}

std::string OsReason(int error)
{
    return error != 0 ? std::string(std::strerror(error)) : std::string("the file cannot be opened");
}

fs::file_type TypeOf(mode_t mode)
{
    if (S_ISREG(mode)) return fs::file_type::regular;
    if (S_ISDIR(mode)) return fs::file_type::directory;
    if (S_ISFIFO(mode)) return fs::file_type::fifo;
    if (S_ISBLK(mode)) return fs::file_type::block;
    if (S_ISCHR(mode)) return fs::file_type::character;
    if (S_ISSOCK(mode)) return fs::file_type::socket;
    return fs::file_type::unknown;
}

// Opens a match for reading. Only a regular file is opened at all: opening a named pipe waits until
// something writes to it, and opening a device may do anything, so the type is checked before the open.
// The descriptor is then checked again, in case the name was replaced in between; the open itself does not
// wait (O_NONBLOCK) should that have happened. On failure returns the reason, else an empty text.
std::string OpenForReading(const fs::path &file, FileDescriptor &handle)
{
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec) return OsReason(ec.value());
    if (!fs::is_regular_file(status))
        return std::string("it is a ") + FileTypeNoun(status.type()) + ", not a file";
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return OsReason(errno);
    handle.Reset(fd);
    struct stat opened;
    if (::fstat(fd, &opened) != 0) return OsReason(errno);
    if (!S_ISREG(opened.st_mode))
        return std::string("it is a ") + FileTypeNoun(TypeOf(opened.st_mode)) + ", not a file";
    return {};
}

// Reads up to limit bytes from the start of an open file into bytes. False with errno set when a read fails.
bool ReadPrefix(int fd, std::size_t limit, std::string &bytes)
{
    bytes.assign(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return true;
}

std::string Quoted(const fs::path &file)
{
    // Built by appending: GCC 12 at -O3 reports a false -Wrestrict overlap on "literal" + temporary string.
    std::string quoted(1, '"');
    quoted += file.filename().string();
    quoted += '"';
    return quoted;
}

MatchFileResult Failure(const char *what, const fs::path &file, const std::string &problem)
{
    return {MatchFileStatus::Failed,
            std::string("Cannot ") + what + " the match " + Quoted(file) + ": " + problem + "."};
}

bool IsColour(std::int32_t c)
{
    return c == White || c == Black;
}

// Reads little-endian fields; the caller has checked that the file is long enough, so a failed read is an
// input error, seen once through Good().
class FieldReader
{
  public:
    explicit FieldReader(std::istream &in) : in_(in) {}
    std::int32_t Int32()
    {
        unsigned char b[4] = {};
        in_.read(reinterpret_cast<char *>(b), 4);
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    }
    // Any byte but 0 counts as True.
    bool Boolean()
    {
        char b = 0;
        in_.read(&b, 1);
        return b != 0;
    }
    void Board(tBoard &board)
    {
        in_.read(reinterpret_cast<char *>(board.data()), static_cast<std::streamsize>(board.size()));
    }
    bool Good() const { return static_cast<bool>(in_); }

  private:
    std::istream &in_;
};

// The longest match file worth reading: a 10 x 10 game of 96 records with the version 2 tail. Anything after
// it is ignored, and no valid count reaches beyond it.
constexpr std::size_t LongestMatchBytes = HeaderBytes + RecordBytes * 96 + 12;

// Everything a match file holds, read before any of it replaces the history or the game state.
struct MatchContents {
    int version = 0;
    std::int32_t size = 0;
    std::vector<TMove> moves;
    std::int32_t playerSide = 0;
    bool vsComputer = false;
    bool practice = false;
    bool babyLevel = false;
    bool advancedEngine = false;
    std::int32_t level = 0;
};

// What is wrong with record index of a board of size, or an empty text when nothing is.
std::string RecordProblem(const TMove &move, std::int32_t size, std::int32_t index)
{
    const std::string name = "move " + std::to_string(index + 1);
    if (!IsColour(move.who) || !IsColour(move.opp) || move.who == move.opp)
        return name + " gives the colours " + std::to_string(move.who) + " and " + std::to_string(move.opp) +
               ", but they must be 2 and 3";
    if (!IsPlayingCell(size, move.dest))
        return name + " is on square " + std::to_string(move.dest) + ", outside the " + std::to_string(size) +
               " x " + std::to_string(size) + " board";
    // Frame cells must stay 0 so that the board routines' walks end on the frame.
    for (std::int32_t cell = 0; cell < static_cast<std::int32_t>(move.board.size()); ++cell) {
        const std::uint8_t value = move.board[static_cast<std::size_t>(cell)];
        const bool sound =
            IsPlayingCell(size, cell) ? value >= CellEmpty && value <= Black : value == CellFrame;
        if (!sound)
            return "the board before " + name + " is damaged (cell " + std::to_string(cell) + " holds " +
                   std::to_string(value) + ")";
    }
    return {};
}

// A square as the move list names it: "E:6".
std::string SquareName(std::int32_t size, std::int32_t cell)
{
    return std::string(1, static_cast<char>('A' + ColumnOf(size, cell))) + ':' +
           std::to_string(size - RowOf(size, cell));
}

using LegalMoveTest = bool (*)(const tBoard &, std::int32_t, std::uint8_t, std::uint8_t);

bool CanMove(LegalMoveTest legal, std::int32_t size, const tBoard &board, std::int32_t side)
{
    const auto own = static_cast<std::uint8_t>(side);
    const auto opp = static_cast<std::uint8_t>(side == White ? Black : White);
    for (std::int32_t cell = FirstCell(size); cell <= LastCell(size); ++cell)
        if (IsPlayingCell(size, cell) && legal(board, cell, own, opp)) return true;
    return false;
}

// The rule routines clear FirstMove with every move they make; checking a match leaves the game as it is.
class KeepFirstMove
{
  public:
    KeepFirstMove() : kept(FirstMove.load(std::memory_order_relaxed)) {}
    ~KeepFirstMove() { FirstMove.store(kept, std::memory_order_relaxed); }
    KeepFirstMove(const KeepFirstMove &) = delete;
    KeepFirstMove &operator=(const KeepFirstMove &) = delete;

  private:
    bool kept;
};

// Whether the records, each sound on its own, are one game as this program records it: the first starts
// from the start position with colour 2 to move; each is a legal move of the side whose turn it is (a side
// without a legal move passes, and once neither side has one the game is over and no record follows); and
// each record's board is the one the record before it leaves. What is wrong with the first record that does
// not follow, or an empty text.
std::string GameProblem(const MatchContents &match)
{
    const std::int32_t size = match.size;
    const LegalMoveTest legal = size == 8 ? IsLegalMove8 : IsLegalMove10;
    const auto make = size == 8 ? MakeMove8 : MakeMove10;
    const KeepFirstMove keep;
    tBoard position = StartBoard(size);
    std::int32_t toMove = White; // 0 once the game is over
    for (std::size_t i = 0; i < match.moves.size(); ++i) {
        const TMove &move = match.moves[i];
        const std::string name = "move " + std::to_string(i + 1);
        const std::string before = "move " + std::to_string(i);
        const std::string follows =
            i == 0 ? name + " does not start the game (" : name + " does not follow " + before + " (";
        if (toMove == 0) return follows + "the game was over after " + before + ")";
        if (move.board != position)
            return follows + (i == 0 ? std::string("the board before it is not the starting position)")
                                     : "the board before it is not the one " + before + " leaves)");
        if (move.who != toMove)
            return follows + "it is played by colour " + std::to_string(move.who) + ", but colour " +
                   std::to_string(toMove) + (i == 0 ? " moves first)" : " is to move)");
        const auto own = static_cast<std::uint8_t>(move.who), opp = static_cast<std::uint8_t>(move.opp);
        if (!legal(position, move.dest, own, opp))
            return name + " is not a legal move (" +
                   (position[static_cast<std::size_t>(move.dest)] != CellEmpty
                        ? "square " + SquareName(size, move.dest) + " is taken already)"
                        : "a disc on " + SquareName(size, move.dest) + " turns none over)");
        make(position, move.dest, own, opp);
        toMove = CanMove(legal, size, position, move.opp)   ? move.opp
                 : CanMove(legal, size, position, move.who) ? move.who
                                                            : 0;
    }
    return {};
}

MatchFileResult ReadMatch(const fs::path &file, MatchContents &match)
{
    const char *load = "load";
    FileDescriptor handle;
    if (const std::string problem = OpenForReading(file, handle); !problem.empty())
        return Failure(load, file, problem);
    std::string bytes;
    if (!ReadPrefix(handle.Get(), LongestMatchBytes, bytes)) return Failure(load, file, OsReason(errno));
    handle.Close();
    std::istringstream in(bytes);

    match.version = ReadVersion(in);
    if (match.version < 0)
        return {MatchFileStatus::NotAMatchFile, Quoted(file) + " is not a Velto Reversi match file."};

    FieldReader read(in);
    const std::uintmax_t fileBytes = bytes.size();
    if (fileBytes < HeaderBytes)
        return Failure(load, file,
                       fileBytes < 8 ? "the file ends before the board size"
                                     : "the file ends before the move count");
    match.size = read.Int32();
    const std::int32_t count = read.Int32();
    if (match.size != 8 && match.size != 10)
        return Failure(load, file,
                       "the board size is " + std::to_string(match.size) + ", but only 8 and 10 exist");
    const std::int32_t mostMoves = match.size * match.size - 4;
    if (count < 0 || count > mostMoves)
        return Failure(load, file,
                       "the move count is " + std::to_string(count) + ", but " +
                           (match.size == 8 ? "an " : "a ") + std::to_string(match.size) + " x " +
                           std::to_string(match.size) + " game has 0 to " + std::to_string(mostMoves) +
                           " moves");
    const std::uintmax_t recordBytes = RecordBytes * static_cast<std::uintmax_t>(count);
    if (fileBytes - HeaderBytes < recordBytes)
        return Failure(load, file,
                       "the move count is " + std::to_string(count) +
                           ", but the file holds records for only " +
                           std::to_string((fileBytes - HeaderBytes) / RecordBytes));
    if (fileBytes - HeaderBytes - recordBytes < TailBytes(match.version))
        return Failure(load, file, "the file ends before its last field");

    match.moves.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        TMove &move = match.moves[static_cast<std::size_t>(i)];
        move.dest = read.Int32();
        move.who = read.Int32();
        move.opp = read.Int32();
        read.Board(move.board);
        if (!read.Good()) break;
        if (const std::string problem = RecordProblem(move, match.size, i); !problem.empty())
            return Failure(load, file, problem);
    }
    match.playerSide = read.Int32();
    match.vsComputer = read.Boolean();
    if (match.version >= 1) match.practice = read.Boolean();
    if (match.version >= 2) {
        match.babyLevel = read.Boolean();
        match.advancedEngine = read.Boolean();
        match.level = read.Int32();
    }
    if (!read.Good()) return Failure(load, file, "the file cannot be read to its end");
    if (!IsColour(match.playerSide))
        return Failure(load, file,
                       "the player colour is " + std::to_string(match.playerSide) +
                           ", but it must be 2 or 3");
    if (match.version >= 2 && (match.level < 1 || match.level > 9))
        return Failure(load, file,
                       "the level is " + std::to_string(match.level) + ", but levels run from 1 to 9");
    if (const std::string problem = GameProblem(match); !problem.empty()) return Failure(load, file, problem);
    // "0-baby" is level 1 with the flag set, as the settings read it; with any other level the game would
    // play as neither, so the flag decides and the match keeps its moves.
    if (match.version >= 2 && match.babyLevel) match.level = 1;
    return {};
}

void AppendInt32(std::string &out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((bits >> shift) & 0xFF);
}

void AppendBoolean(std::string &out, bool value)
{
    out += value ? '\1' : '\0';
}

} // namespace

bool HasMatchFileSignature(const fs::path &file)
{
    FileDescriptor handle;
    std::string bytes;
    if (!OpenForReading(file, handle).empty() || !ReadPrefix(handle.Get(), 4, bytes)) return false;
    std::istringstream in(bytes);
    return ReadVersion(in) >= 0;
}

MatchFileResult OBoardTracker::LoadFromFile(const fs::path &file)
{
    MatchContents match;
    MatchFileResult result = ReadMatch(file, match);
    if (result.Status == MatchFileStatus::NotAMatchFile) RebuildList(0);
    if (!result) return result;

    ++GameSerial;
    Size = match.size;
    Moves = std::move(match.moves);
    Count = static_cast<std::int32_t>(Moves.size());
    Position = Count;
    PlayerSide = match.playerSide;
    VsComputer = match.vsComputer;
    if (match.version >= 1) Practice = match.practice;
    if (match.version >= 2) {
        BabyLevel = match.babyLevel;
        AdvancedEngine = match.advancedEngine;
        Level = match.level;
    }
    RebuildList(0);
    return result;
}

MatchFileResult OBoardTracker::SaveToFile(const fs::path &file) const
{
    const char *save = "save";
    std::string bytes(Signatures[WrittenVersion].begin(), Signatures[WrittenVersion].end());
    AppendInt32(bytes, Size);
    AppendInt32(bytes, Count);
    for (const TMove &move : Moves) {
        AppendInt32(bytes, move.dest);
        AppendInt32(bytes, move.who);
        AppendInt32(bytes, move.opp);
        bytes.append(reinterpret_cast<const char *>(move.board.data()), move.board.size());
    }
    AppendInt32(bytes, PlayerSide);
    AppendBoolean(bytes, VsComputer);
    AppendBoolean(bytes, Practice);
    AppendBoolean(bytes, BabyLevel);
    AppendBoolean(bytes, AdvancedEngine);
    AppendInt32(bytes, Level);

    // A symbolic link is saved through: its final target gets the match and the link stays.
    const ReplaceResult replaced = ReplaceFileContents(file, bytes);
    if (!replaced) return Failure(save, file, replaced.reason);
    return {};
}
