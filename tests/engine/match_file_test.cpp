// Match files: byte-exact writing, reading of all three versions, refusal of damaged files without any
// change to the history or the game, and saves that never destroy an existing match.
#include "history_fixture.h"

#include "common/read_only_folder.h"
#include "engine/file_replace.h"
#include "engine/support/sample_game.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// The file bytes, written field by field, independently of the code under test.
class Bytes
{
  public:
    // The bytes built so far. Each helper appends to the end and returns the builder, so one
    // expression lays out a whole file in order.
    std::string data;

    // Appends the characters as they are, with no terminator, so a four-letter signature takes
    // exactly four bytes.
    Bytes &Text(const std::string &text)
    {
        data += text;
        return *this;
    }
    // Appends the value as four bytes, least significant first; for example, 8 gives 08 00 00 00.
    // Going through uint32_t makes negative values keep their bit pattern, so -1 gives FF FF FF
    // FF.
    Bytes &Int32(std::int32_t v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k)
            data += static_cast<char>((u >> (8 * k)) & 0xFF);
        return *this;
    }
    Bytes &Byte(std::uint8_t b)
    {
        data += static_cast<char>(b);
        return *this;
    }
    // Each record is its three int32 fields (dest, who, opp) followed by the raw board bytes. The
    // tests count 156 bytes per record, so board cell k sits at offset 12 + k within its record.
    Bytes &Records(const std::vector<TMove> &moves)
    {
        for (const TMove &m : moves) {
            Int32(m.dest).Int32(m.who).Int32(m.opp);
            data.append(reinterpret_cast<const char *>(m.board.data()), m.board.size());
        }
        return *this;
    }
};

using Settings = TMatchSettings;

// Layout of a version 2 file: the signature, board size, move count, the records, then the player
// side as int32, the four flag bytes and the level as int32. That gives 12 + 156n + 12 bytes, so
// an empty match takes 24.
std::string Version2(std::int32_t size, const std::vector<TMove> &moves, const Settings &s)
{
    return Bytes{}
        .Text("2GLV")
        .Int32(size)
        .Int32(static_cast<std::int32_t>(moves.size()))
        .Records(moves)
        .Int32(s.playerSide)
        .Byte(s.vsComputer)
        .Byte(s.practice)
        .Byte(s.babyLevel)
        .Byte(s.advancedEngine)
        .Int32(s.level)
        .data;
}

// Histories are compared by their serialised record bytes, so a mismatch in any field or board
// cell shows up.
std::string RecordBytes(const std::vector<TMove> &moves)
{
    return Bytes{}.Records(moves).data;
}

// Overwrites four bytes in place with a little-endian value. The tests use offset 4 for the board
// size and offset 8 for the move count.
void SetInt32(std::string &bytes, std::size_t offset, std::int32_t v)
{
    bytes.replace(offset, 4, Bytes{}.Int32(v).data);
}

// Everything a refused load must leave as it was.
struct Snapshot {
    // Count, position and board size of the history.
    std::int32_t count, position, size;
    // The records, held as their bytes so that the defaulted operator== can compare them.
    std::string records;
    Settings settings;
    // The list of rows the view shows and its selected row.
    std::vector<std::string> rows;
    int selection;
    tBoard board;
    std::int32_t side, boardSize;
    // The comparison is member by member, so a refused load must leave every one of these values
    // equal.
    bool operator==(const Snapshot &) const = default;
};

// Each test gets its own empty folder and starts with the sentinel settings applied, so any
// settings a load changes are visible.
class MatchFileTest : public HistoryFixture
{
  protected:
    fs::path dir;
    // The settings applied before every test; a load that should keep the current settings must
    // leave these.
    const Settings sentinel{White, false, false, false, false, 4};

    void SetUp() override
    {
        HistoryFixture::SetUp();
        // The folder name carries the process id and the test name, so two tests never share a
        // folder. Any folder left from an earlier run of the same name is removed first.
        dir = fs::temp_directory_path() / ("velto-match-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ApplyMatchSettings(sentinel);
    }
    void TearDown() override
    {
        std::error_code ec;
        // Write permission is added back before the removal, because some tests make the folder or
        // files inside it read-only; errors here are ignored.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
        HistoryFixture::TearDown();
    }

    fs::path Write(const std::string &name, const std::string &bytes) const
    {
        const fs::path file = dir / name;
        // The file is opened in binary mode and truncated, so it holds exactly the given bytes;
        // writing the same name again replaces the earlier contents.
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    static std::string Read(const fs::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        // Reads the whole file; if the file cannot be opened, the result is an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Directory order is unspecified, so callers sort the list whenever it can hold more than one
    // name.
    std::vector<std::string> FilesInDir() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }
    Snapshot Take() const
    {
        return {History->Count,
                History->Position,
                History->Size,
                RecordBytes(History->Moves),
                CurrentMatchSettings(),
                view.rows,
                view.selection,
                Boards[0],
                SideToMove,
                BoardSize};
    }
    // The records of the first n moves of a game, the history then starting afresh.
    std::vector<TMove> RecordsOfGame(int n, std::int32_t size = 8)
    {
        // BoardSize must be set before NewGame so the game is played on that size.
        BoardSize = size;
        NewGame();
        PlayMoves(n);
        // The records are copied before the reset at the next lines starts an empty 8 x 8 game.
        std::vector<TMove> moves = History->Moves;
        BoardSize = 8;
        NewGame();
        return moves;
    }
};

TEST_F(MatchFileTest, Version0FileOfThreeRecordsLoadsAndKeepsNewerSettings)
{
    const std::vector<TMove> moves = RecordsOfGame(3);
    // A version 0 file ends after the player side and one flag byte: 12 + 156 * 3 + 4 + 1 = 485
    // bytes.
    const std::string bytes = Bytes{}.Text("0GLV").Int32(8).Int32(3).Records(moves).Int32(Black).Byte(1).data;
    ASSERT_EQ(bytes.size(), 485u);
    const Settings before{White, false, true, true, true, 7};
    ApplyMatchSettings(before);

    const MatchFileResult result = History->LoadFromFile(Write("v0.vlg", bytes));
    ASSERT_TRUE(result) << result.Error;
    EXPECT_EQ(result.Error, "");
    EXPECT_EQ(History->Count, 3);
    EXPECT_EQ(History->Position, 3);
    EXPECT_EQ(History->Size, 8);
    EXPECT_EQ(RecordBytes(History->Moves), RecordBytes(moves));
    // Only the player side and the first flag come from the file. Practice, the two engine flags
    // and level 7 stay as they were before the load.
    EXPECT_EQ(CurrentMatchSettings(), (Settings{Black, true, true, true, true, 7}));
    EXPECT_EQ(view.rows, ExpectedRows(8));
    EXPECT_EQ(view.selection, 0);
}

TEST_F(MatchFileTest, Version1RestoresPracticeAndKeepsLevelAndEngine)
{
    const std::vector<TMove> moves = RecordsOfGame(2);
    const std::string bytes =
        Bytes{}.Text("1GLV").Int32(8).Int32(2).Records(moves).Int32(White).Byte(0).Byte(1).data;
    // Version 1 adds a second flag byte: 12 header bytes + 4 + 2 = 18, plus 156 bytes per record.
    ASSERT_EQ(bytes.size(), 18u + 156u * 2);
    ApplyMatchSettings({Black, true, false, true, true, 9});

    ASSERT_TRUE(History->LoadFromFile(Write("v1.vlg", bytes)));
    // The practice flag comes from the second byte. The other two flags and level 9 are kept from
    // the settings before the load.
    EXPECT_EQ(CurrentMatchSettings(), (Settings{White, false, true, true, true, 9}));
    EXPECT_EQ(History->Count, 2);
}

TEST_F(MatchFileTest, ZeroBabyAtAnotherLevelLoadsAsLevelOneWithItsMoves)
{
    const std::vector<TMove> moves = RecordsOfGame(2);
    ApplyMatchSettings({Black, true, false, false, false, 6});
    ASSERT_TRUE(
        History->LoadFromFile(Write("baby.vlg", Version2(8, moves, {White, true, false, true, false, 4}))));
    // The file sets the third flag with level 4, and the loaded level becomes 1; the other flags
    // and the side are taken from the file as they are.
    EXPECT_EQ(CurrentMatchSettings(), (Settings{White, true, false, true, false, 1}));
    EXPECT_EQ(History->Count, 2);
}

TEST_F(MatchFileTest, EmptyVersion2FileIsTwentyFourBytesBothWays)
{
    const Settings saved{Black, true, true, false, true, 5};
    const std::string bytes = Version2(10, {}, saved);
    // 4 signature bytes + 4 size bytes + 4 count bytes with no records, then 4 + 4 + 4 bytes of
    // settings.
    ASSERT_EQ(bytes.size(), 24u);

    PlayMoves(3); // an 8 x 8 game in progress is replaced by the empty 10 x 10 match
    ASSERT_TRUE(History->LoadFromFile(Write("empty.vlg", bytes)));
    EXPECT_EQ(History->Count, 0);
    EXPECT_EQ(History->Position, 0);
    EXPECT_EQ(History->Size, 10);
    EXPECT_EQ(BoardSize, 8); // the match load applies the size, not the reader
    EXPECT_EQ(CurrentMatchSettings(), saved);
    // With no records, the list holds only its end marker row.
    EXPECT_EQ(view.rows, std::vector<std::string>{"*FLAG:EOL*"});
    EXPECT_EQ(view.selection, 0);

    const fs::path out = dir / "saved.vlg";
    ASSERT_TRUE(History->SaveToFile(out));
    // Saving the loaded match reproduces the file byte for byte.
    EXPECT_EQ(Read(out), bytes);
}

TEST_F(MatchFileTest, SaveWhileBrowsingWritesEveryRecordAndLoadsBack)
{
    for (const std::int32_t size : {8, 10}) {
        SCOPED_TRACE(size);
        BoardSize = size;
        NewGame();
        PlayMoves(5);
        // Two undos leave the position at 3 of 5. The save below must still write all 5 records.
        History->Undo();
        History->Undo();
        const Settings saved{Black, true, true, true, false, 1};
        ApplyMatchSettings(saved);
        const std::vector<TMove> moves = History->Moves;

        const fs::path file = dir / "game.vlg";
        const MatchFileResult result = History->SaveToFile(file);
        ASSERT_TRUE(result) << result.Error;
        EXPECT_EQ(Read(file), Version2(size, moves, saved));
        // Only the match is in the folder, so the save leaves no temporary file.
        EXPECT_EQ(FilesInDir(), std::vector<std::string>{"game.vlg"});

        BoardSize = 8;
        NewGame();
        ApplyMatchSettings(sentinel);
        // Extra bytes after the last field are appended; the load reads only the fields it needs.
        Write("game.vlg", Read(file) + "trailing bytes are ignored");
        ASSERT_TRUE(History->LoadFromFile(file));
        EXPECT_EQ(History->Count, 5);
        // After a load the position is at the last record, not at the position the match was saved
        // from.
        EXPECT_EQ(History->Position, 5);
        EXPECT_EQ(History->Size, size);
        EXPECT_EQ(RecordBytes(History->Moves), RecordBytes(moves));
        EXPECT_EQ(CurrentMatchSettings(), saved);
        EXPECT_EQ(view.rows, ExpectedRows(size));
        EXPECT_EQ(view.selection, 0);
    }
}

TEST_F(MatchFileTest, DamagedFilesAreRefusedAndChangeNothing)
{
    const std::vector<TMove> moves = RecordsOfGame(3);
    const std::string valid = Version2(8, moves, {Black, true, false, false, false, 3});
    // Offset 480 = 12 + 156 * 3, where the player colour starts. The level follows at tail + 8,
    // after the colour's 4 bytes and the 4 flag bytes.
    const std::size_t tail = 12 + 156 * 3;
    // Byte offset of a field in record i. For example, record(1, 0) = 168 is the square of move 2;
    // field 4 is who, field 8 is opp, and 12 + k is board cell k.
    auto record = [](int i, int field) { return static_cast<std::size_t>(12 + 156 * i + field); };

    struct Case {
        const char *name;
        std::function<void(std::string &)> damage;
        const char *problem;
    };
    const Case cases[] = {
        {"ends in the header", [](std::string &b) { b.resize(6); }, "the file ends before the board size"},
        {"ends before the count", [](std::string &b) { b.resize(10); },
         "the file ends before the move count"},
        {"ends in the records", [](std::string &b) { b.resize(12 + 156 + 10); },
         "the move count is 3, but the file holds records for only 1"},
        {"ends in the tail", [](std::string &b) { b.pop_back(); }, "the file ends before its last field"},
        {"count beyond the file", [](std::string &b) { SetInt32(b, 8, 4); },
         "the move count is 4, but the file holds records for only 3"},
        {"negative count", [](std::string &b) { SetInt32(b, 8, -1); }, "the move count is -1"},
        {"count beyond a game", [](std::string &b) { SetInt32(b, 8, 61); },
         "the move count is 61, but an 8 x 8 game has 0 to 60 moves"},
        {"count beyond a game of the larger board",
         [](std::string &b) {
             // The board size and the count are changed together, so only the count limit of the
             // 10 x 10 board is exceeded.
             SetInt32(b, 4, 10);
             SetInt32(b, 8, 97);
         },
         "the move count is 97, but a 10 x 10 game has 0 to 96 moves"},
        {"board size 9", [](std::string &b) { SetInt32(b, 4, 9); },
         "the board size is 9, but only 8 and 10 exist"},
        {"square on the frame", [&](std::string &b) { SetInt32(b, record(1, 0), 19); },
         "move 2 is on square 19, outside the 8 x 8 board"},
        {"square of a pass", [&](std::string &b) { SetInt32(b, record(2, 0), 1000); },
         "move 3 is on square 1000, outside the 8 x 8 board"},
        {"negative square", [&](std::string &b) { SetInt32(b, record(0, 0), -11); },
         "move 1 is on square -11, outside"},
        {"colour 4", [&](std::string &b) { SetInt32(b, record(0, 4), 4); },
         "move 1 gives the colours 4 and 3"},
        {"same colours", [&](std::string &b) { SetInt32(b, record(1, 8), Black); },
         "move 2 gives the colours 3 and 3, but they must be 2 and 3"},
        {"frame cell not 0", [&](std::string &b) { b[record(0, 12 + 20)] = 1; },
         "the board before move 1 is damaged (cell 20 holds 1)"},
        {"unused cell not 0", [&](std::string &b) { b[record(2, 12 + 120)] = 2; },
         "the board before move 3 is damaged (cell 120 holds 2)"},
        {"playing cell 9", [&](std::string &b) { b[record(0, 12 + 11)] = 9; }, "(cell 11 holds 9)"},
        {"player colour 0", [&](std::string &b) { SetInt32(b, tail, 0); },
         "the player colour is 0, but it must be 2 or 3"},
        {"level 0", [&](std::string &b) { SetInt32(b, tail + 8, 0); },
         "the level is 0, but levels run from 1 to 9"},
        {"level 10", [&](std::string &b) { SetInt32(b, tail + 8, 10); }, "the level is 10"},
    };

    // The game is left partway back in its history and marked over, so a refused load must keep
    // both the position and the flag.
    PlayMoves(2);
    History->Undo();
    GameOver = true;
    const Snapshot before = Take();
    for (const Case &c : cases) {
        std::string bytes = valid;
        c.damage(bytes);
        const MatchFileResult result = History->LoadFromFile(Write("damaged.vlg", bytes));
        EXPECT_EQ(result.Status, MatchFileStatus::Failed) << c.name;
        // rfind with start 0 can only match at the beginning, so this checks that the error opens
        // with the prefix.
        EXPECT_EQ(result.Error.rfind("Cannot load the match \"damaged.vlg\": ", 0), 0u) << result.Error;
        EXPECT_NE(result.Error.find(c.problem), std::string::npos) << c.name << ": " << result.Error;
        // The bytes are damaged afresh from the valid file in each round, so every case has
        // exactly one fault.
        EXPECT_TRUE(Take() == before) << c.name;
        EXPECT_TRUE(GameOver);
    }
    // The undamaged bytes load, which shows each refusal came from its damage alone.
    ASSERT_TRUE(History->LoadFromFile(Write("valid.vlg", valid))); // the fixture itself is sound
}

TEST_F(MatchFileTest, FilesWithoutSignatureAreNotMatches)
{
    // The version 2 body without its four signature bytes, so each case below differs only in the
    // signature.
    const std::string body = Version2(8, RecordsOfGame(1), {Black, true, false, false, false, 3}).substr(4);
    PlayMoves(2);
    History->Undo();
    const Snapshot before = Take();

    for (const std::string &bytes :
         {"3GLV" + body, "2glv" + body, "VLG2" + body, std::string("2GL"), std::string()}) {
        const fs::path file = Write("other.vlg", bytes);
        const MatchFileResult result = History->LoadFromFile(file);
        EXPECT_EQ(result.Status, MatchFileStatus::NotAMatchFile) << bytes.substr(0, 4);
        EXPECT_FALSE(result);
        EXPECT_FALSE(HasMatchFileSignature(file));
        // Only the list is rebuilt, from the records held, with the first row selected.
        Snapshot expected = before;
        // A refusal of this kind still rebuilds the list and selects its first row; everything
        // else must be as it was.
        expected.selection = 0;
        EXPECT_TRUE(Take() == expected);
        // Returns to the earlier position before the next file is tried.
        History->GoToMove(before.position);
    }
    for (const char *signature : {"0GLV", "1GLV", "2GLV"})
        EXPECT_TRUE(HasMatchFileSignature(Write("sig.vlg", signature))) << signature;
    // A folder and a file that does not exist both report no signature.
    EXPECT_FALSE(HasMatchFileSignature(dir));
    EXPECT_FALSE(HasMatchFileSignature(dir / "missing.vlg"));
}

TEST_F(MatchFileTest, UnopenableFilesAreErrorsThatNameTheReason)
{
    PlayMoves(1);
    const Snapshot before = Take();
    const MatchFileResult missing = History->LoadFromFile(dir / "missing.vlg");
    EXPECT_EQ(missing.Status, MatchFileStatus::Failed);
    // The error names only the file's name, not its path, and ends with the system's text for the
    // error.
    EXPECT_EQ(missing.Error, "Cannot load the match \"missing.vlg\": No such file or directory.");
    fs::create_directory(dir / "folder.vlg");
    const MatchFileResult folder = History->LoadFromFile(dir / "folder.vlg");
    EXPECT_EQ(folder.Status, MatchFileStatus::Failed);
    EXPECT_EQ(folder.Error, "Cannot load the match \"folder.vlg\": it is a folder, not a file.");
    EXPECT_TRUE(Take() == before);
}

TEST_F(MatchFileTest, FailedSaveLeavesTheOldMatchIntact)
{
    PlayMoves(3);
    const std::string old = "2GLV old match";

    // A save into a folder that does not exist fails, and the folder is not created.
    const MatchFileResult noFolder = History->SaveToFile(dir / "missing" / "game.vlg");
    EXPECT_EQ(noFolder.Status, MatchFileStatus::Failed);
    EXPECT_EQ(noFolder.Error, "Cannot save the match \"game.vlg\": the folder \"" +
                                  (dir / "missing").string() + "\" does not exist.");
    EXPECT_FALSE(fs::exists(dir / "missing"));

    const fs::path readOnly = Write("locked.vlg", old);
    // The file is made read-only, and the save refuses it rather than replacing it; its contents
    // stay unchanged.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const MatchFileResult locked = History->SaveToFile(readOnly);
    EXPECT_EQ(locked.Error, "Cannot save the match \"locked.vlg\": the file is read-only.");
    EXPECT_EQ(Read(readOnly), old);

    fs::create_directory(dir / "folder.vlg");
    // A folder of the match's name is neither replaced nor written into.
    EXPECT_EQ(History->SaveToFile(dir / "folder.vlg").Status, MatchFileStatus::Failed);
    EXPECT_TRUE(fs::is_directory(dir / "folder.vlg"));
    EXPECT_TRUE(fs::is_empty(dir / "folder.vlg"));

    // A successful save replaces the old file, keeps its permissions and leaves no temporary file behind.
    const fs::path mine = Write("mine.vlg", old);
    // Only the owner may read and write the file, and the replacement must keep exactly these
    // bits.
    fs::permissions(mine, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(History->SaveToFile(mine));
    // 24 bytes of header and settings plus 156 * 3 for the three records.
    EXPECT_EQ(Read(mine).size(), 24u + 156u * 3);
    EXPECT_EQ(fs::status(mine).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    auto files = FilesInDir();
    std::sort(files.begin(), files.end());
    // Besides the three names the test made, no temporary file remains.
    EXPECT_EQ(files, (std::vector<std::string>{"folder.vlg", "locked.vlg", "mine.vlg"}));
}

// A named pipe, a device and a socket are refused by their type before anything opens them: opening a
// pipe would wait for a writer. Should a load wait all the same, the test fails and opens the pipe's other
// end until the load goes on.
TEST_F(MatchFileTest, PipesDevicesAndSocketsAreRefusedWithoutOpeningThem)
{
    const fs::path pipe = dir / "pipe.vlg";
    // The pipe has no writer, so a plain open for reading would block.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A link to the pipe must be refused as a pipe too, so the load looks at what the link points
    // to.
    fs::create_symlink(pipe, dir / "to-pipe.vlg");
    const fs::path socketFile = dir / "sock.vlg";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit in sun_path with its terminating zero before strcpy copies it.
    ASSERT_LT(socketFile.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketFile.c_str());
    // bind creates the socket file at that path.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);

    PlayMoves(2);
    const Snapshot before = Take();
    const struct {
        fs::path file;
        const char *error;
    } cases[] = {
        {pipe, "Cannot load the match \"pipe.vlg\": it is a named pipe, not a file."},
        {dir / "to-pipe.vlg", "Cannot load the match \"to-pipe.vlg\": it is a named pipe, not a file."},
        {"/dev/null", "Cannot load the match \"null\": it is a device, not a file."},
        {socketFile, "Cannot load the match \"sock.vlg\": it is a socket, not a file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.string());
        // Runs in another thread, so a load that blocks on the pipe cannot hang the whole test.
        // The signature check must not open the file either.
        auto load = std::async(std::launch::async, [&] {
            return std::make_pair(History->LoadFromFile(c.file), HasMatchFileSignature(c.file));
        });
        // A load that has not finished after 20 seconds is taken to be waiting on the file.
        if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the load waits on the file";
            // On a FIFO, a non-blocking open for writing fails while no reader is there, so it is
            // retried every 100 ms. Once the blocked reader exists, the open succeeds and the
            // close lets the reader see end of file.
            while (load.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
                ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
        }
        const auto [result, signature] = load.get();
        EXPECT_EQ(result.Status, MatchFileStatus::Failed);
        EXPECT_EQ(result.Error, c.error);
        EXPECT_FALSE(signature);
        EXPECT_TRUE(Take() == before);
    }
    ::close(sock);

    // Nor is a save allowed to replace one.
    const MatchFileResult saved = History->SaveToFile(pipe);
    // A save to the pipe's name is refused, and the pipe stays in place.
    EXPECT_EQ(saved.Error, "Cannot save the match \"pipe.vlg\": a named pipe of that name exists.");
    EXPECT_TRUE(fs::is_fifo(pipe));
    // Only the pipe, the link to it and the socket file are in the folder.
    EXPECT_EQ(FilesInDir().size(), 3u);
}

TEST_F(MatchFileTest, SavingOverASymbolicLinkWritesItsTarget)
{
    PlayMoves(3);
    const std::string expected = Version2(8, History->Moves, CurrentMatchSettings());
    fs::create_directory(dir / "kept");
    const fs::path real = Write("kept/game.vlg", "2GLV old match");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The link's target is relative, so it must be resolved from the link's folder, not from the
    // working directory.
    fs::create_symlink("kept/game.vlg", dir / "link.vlg");   // relative to the link's folder
    fs::create_symlink(dir / "link.vlg", dir / "chain.vlg"); // a link to a link

    for (const char *name : {"chain.vlg", "link.vlg"}) {
        SCOPED_TRACE(name);
        // The target is reset to the old contents before each save, so each round shows a fresh
        // write.
        Write("kept/game.vlg", "2GLV old match");
        const MatchFileResult result = History->SaveToFile(dir / name);
        ASSERT_TRUE(result) << result.Error;
        // The save writes through the links and never replaces them with plain files.
        EXPECT_TRUE(fs::is_symlink(dir / "link.vlg"));
        EXPECT_TRUE(fs::is_symlink(dir / "chain.vlg"));
        EXPECT_EQ(Read(real), expected);
        EXPECT_EQ(fs::status(real).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // The target is the only entry in its folder, so no temporary file is left next to it.
        EXPECT_EQ(fs::directory_iterator(dir / "kept")->path(), real) << "no temporary file is left";
    }

    // A link to a file not yet there creates it; a loop of links saves nothing.
    fs::create_symlink("kept/new.vlg", dir / "fresh.vlg");
    // A link whose target does not exist yet leads to the target being created, and the link stays
    // a link.
    ASSERT_TRUE(History->SaveToFile(dir / "fresh.vlg"));
    EXPECT_TRUE(fs::is_symlink(dir / "fresh.vlg"));
    EXPECT_EQ(Read(dir / "kept" / "new.vlg"), expected);
    fs::create_symlink("loop-b.vlg", dir / "loop-a.vlg");
    fs::create_symlink("loop-a.vlg", dir / "loop-b.vlg");
    const MatchFileResult loop = History->SaveToFile(dir / "loop-a.vlg");
    // The error carries the system's text for a loop of links.
    EXPECT_EQ(loop.Error, "Cannot save the match \"loop-a.vlg\": Too many levels of symbolic links.");
    auto files = FilesInDir();
    std::sort(files.begin(), files.end());
    // The loop created no file, and no temporary file remains anywhere.
    EXPECT_EQ(files, (std::vector<std::string>{"chain.vlg", "fresh.vlg", "kept", "link.vlg", "loop-a.vlg",
                                               "loop-b.vlg"}));
}

// A write that fails half-way (here the process may write no file larger than 100 bytes, which stops root as
// well as anyone) leaves the old match as it was and no temporary file behind.
TEST_F(MatchFileTest, AFailedWriteLeavesTheOldMatchAndNoTemporaryFile)
{
    PlayMoves(3);
    const fs::path file = Write("game.vlg", "2GLV old match");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // 100 bytes is less than the 24 + 156 * 3 = 492 the save needs, so the write stops partway.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const MatchFileResult result = History->SaveToFile(file);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.Error, "Cannot save the match \"game.vlg\": the file would be larger than the file size "
                            "limit (ulimit -f) allows.");
    EXPECT_EQ(Read(file), "2GLV old match");
    EXPECT_EQ(FilesInDir(), std::vector<std::string>{"game.vlg"});
}

// --- Saving where the save cannot be made ----------------------------------------------------------------

// A folder that cannot be written is named, not only "Permission denied" (the folder is read-only even for
// root: see TReadOnlyFolder).
TEST_F(MatchFileTest, SavingIntoAReadOnlyFolderNamesTheFolder)
{
    PlayMoves(3);
    const fs::path folder = dir / "games";
    fs::create_directory(folder);
    // The guard lives only inside the lambda, so the folder is writable again before the checks
    // and the teardown.
    const MatchFileResult result = [&] {
        const TReadOnlyFolder readOnly(folder);
        return History->SaveToFile(folder / "game.vlg");
    }();
    EXPECT_EQ(result.Error,
              "Cannot save the match \"game.vlg\": the folder \"" + folder.string() + "\" is read-only.");
    // The refused save left no temporary file in the folder.
    EXPECT_TRUE(fs::is_empty(folder));
}

// A write that fails for want of room, or any other reason of the disk, says so and leaves the old match and
// no temporary file. (The failures are made at each step of the save through its test hook: no disk here
// can be filled on purpose.)
TEST_F(MatchFileTest, AFullDiskIsToldAsSuchAndLeavesTheOldMatch)
{
    PlayMoves(3);
    const fs::path file = Write("game.vlg", "2GLV old match");
    struct Case {
        ReplaceStep step;
        int error;
        std::string reason;
    };
    static int failWith = 0;
    static ReplaceStep failAt = ReplaceStep::Created;
    const Case cases[] = {
        {ReplaceStep::Created, ENOSPC, "the disk is full"},
        {ReplaceStep::HalfWritten, ENOSPC, "the disk is full"},
        {ReplaceStep::Written, EDQUOT, "the disk quota is used up"},
        {ReplaceStep::HalfWritten, EROFS, "the folder \"" + dir.string() + "\" is on a read-only disk"},
        {ReplaceStep::Written, EIO, std::strerror(EIO)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        failWith = c.error;
        failAt = c.step;
        // The hook returns the error to inject at the chosen step and 0 at every other step.
        OnReplaceStep = [](ReplaceStep step) { return step == failAt ? failWith : 0; };
        const MatchFileResult result = History->SaveToFile(file);
        // The hook is cleared at once, so later saves in the test run normally.
        OnReplaceStep = nullptr;
        EXPECT_EQ(result.Error, "Cannot save the match \"game.vlg\": " + c.reason + ".");
        EXPECT_EQ(Read(file), "2GLV old match");
        EXPECT_EQ(FilesInDir(), std::vector<std::string>{"game.vlg"});
    }
}

// --- What a killed save leaves behind ----------------------------------------------------------------------

// A save killed before its temporary file took the match's name leaves that file; the next save of the same
// match removes it (and any other of its kind) and takes the first name again. Files of other matches, of
// other names, or one that a save is still writing (it holds its lock) are left alone.
TEST_F(MatchFileTest, TheNextSaveRemovesWhatAKilledSaveLeftBehind)
{
    PlayMoves(4);
    const fs::path file = Write("game.vlg", "2GLV old match");
    const std::string complete = Version2(8, History->Moves, CurrentMatchSettings());
    // Leftovers of this match: a complete file, a cut-off file and an empty file, all under names
    // the save should remove.
    Write("game.vlg.saving", complete);
    Write("game.vlg.saving1", complete.substr(0, 100));
    Write("game.vlg.saving17", "");
    // A leading zero, another suffix, another match's name and a folder: none of these may be
    // removed.
    Write("game.vlg.saving01", "not ours");
    Write("game.vlg.saving-notes", "not ours");
    Write("other.vlg.saving", "another match's");
    fs::create_directory(dir / "game.vlg.saving3"); // not a file
    const fs::path live = Write("game.vlg.saving2", "being written");
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The exclusive lock marks this file as one a save is still writing.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(History->SaveToFile(file));
    EXPECT_EQ(Read(file), complete);
    auto files = FilesInDir();
    std::sort(files.begin(), files.end());
    // Only the three leftovers of this match are gone; the locked file and the other names remain.
    EXPECT_EQ(files, (std::vector<std::string>{"game.vlg", "game.vlg.saving-notes", "game.vlg.saving01",
                                               "game.vlg.saving2", "game.vlg.saving3", "other.vlg.saving"}));
    ::close(held);
    // With the lock released, the next save treats the file as a leftover and removes it.
    ASSERT_TRUE(History->SaveToFile(file));
    EXPECT_FALSE(fs::exists(live)) << "no longer held: a leftover";
}

// The save killed at each of its steps: the match is the old one or the whole new one, never anything in
// between, and the next save cleans up and succeeds.
TEST_F(MatchFileTest, ASaveKilledAtAnyStepLeavesTheOldOrTheNewMatch)
{
    PlayMoves(5);
    const std::string fresh = Version2(8, History->Moves, CurrentMatchSettings());
    // Static, so the lambda in the child process can read it without a capture.
    static ReplaceStep killAt = ReplaceStep::Created;
    for (const ReplaceStep step :
         {ReplaceStep::Created, ReplaceStep::HalfWritten, ReplaceStep::Written, ReplaceStep::Renamed}) {
        SCOPED_TRACE(static_cast<int>(step));
        const fs::path file = Write("game.vlg", "2GLV old match");
        killAt = step;
        // EXPECT_EXIT runs the block in a child process, which kills itself at the chosen step.
        // _Exit(0) makes the check fail if that step is never reached.
        EXPECT_EXIT(
            {
                OnReplaceStep = [](ReplaceStep s) {
                    if (s == killAt) ::raise(SIGKILL);
                    return 0;
                };
                History->SaveToFile(file);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        const std::string after = Read(file);
        // Only a kill after the rename may leave the new match; a kill at any earlier step must
        // leave the old one.
        EXPECT_TRUE(after == "2GLV old match" || (after == fresh && step == ReplaceStep::Renamed));
        // The next save in this process cleans up whatever the killed save left and writes the
        // whole match.
        ASSERT_TRUE(History->SaveToFile(file));
        EXPECT_EQ(Read(file), fresh);
        EXPECT_EQ(FilesInDir(), std::vector<std::string>{"game.vlg"});
    }
}

// --- Records that do not make one game
// ----------------------------------------------------------------------

// A game of random legal moves from the start, recorded as the window records it, to its end or until moves
// moves are made; the same seed gives the same game. Passes counts the turns a side had to pass.
int PlayRandomGame(std::int32_t size, std::uint32_t seed, int moves)
{
    // BoardSize must be set before NewGame so the game uses that size.
    BoardSize = size;
    NewGame();
    return PlaySampleMoves(moves, seed);
}

// Every game this program records loads: both sizes, games with passes, games to their end, histories cut
// by undo or redo and played on, and the two older versions of the file.
TEST_F(MatchFileTest, RealGamesOfBothSizesLoadInEveryVersion)
{
    const Settings saved{White, true, false, false, true, 6};
    auto roundTrip = [&](const std::string &what) {
        SCOPED_TRACE(what);
        const std::vector<TMove> moves = History->Moves;
        const std::int32_t size = History->Size;
        ApplyMatchSettings(saved);
        const fs::path file = dir / "game.vlg";
        ASSERT_TRUE(History->SaveToFile(file));
        const std::string bytes = Read(file);
        // The bytes after the signature, up to and including the first flag byte: 8 + 156n + 4 +
        // 1. With "0GLV" these are a version 0 file; with one more zero byte, a version 1 file.
        const std::string head = bytes.substr(4, 8 + 156 * moves.size() + 5);
        for (const std::string &version : {bytes, "1GLV" + head + '\0', "0GLV" + head}) {
            // Each version is loaded into a fresh 8 x 8 game, so the size must come from the file.
            BoardSize = 8;
            NewGame();
            const MatchFileResult result = History->LoadFromFile(Write("v.vlg", version));
            ASSERT_TRUE(result) << version.substr(0, 4) << ": " << result.Error;
            EXPECT_EQ(History->Size, size);
            EXPECT_EQ(RecordBytes(History->Moves), RecordBytes(moves));
        }
    };

    for (const std::int32_t size : {8, 10}) {
        // Whole games, one of them with a pass (found among the first seeds).
        bool passFound = false;
        // Seeds 1 to 3 are always round-tripped. The search stops at the first seed that gives a
        // game with a pass, which is round-tripped too.
        for (std::uint32_t seed = 1; seed < 400 && !passFound; ++seed) {
            const int passes = PlayRandomGame(size, seed, 200);
            passFound = passes > 0;
            if (seed <= 3 || passFound)
                roundTrip(std::to_string(size) + " seed " + std::to_string(seed) + " passes " +
                          std::to_string(passes));
        }
        EXPECT_TRUE(passFound) << size;

        // Cut by undo, and by undo and redo, then played on.
        PlayRandomGame(size, 11, 12);
        // Four undos in a 12-move game, then three new moves, cut the history at the undo point.
        for (int i = 0; i < 4; ++i)
            History->Undo();
        PlayMoves(3);
        roundTrip("cut by undo");
        History->Undo();
        History->Undo();
        History->Redo(true);
        PlayMoves(2);
        roundTrip("cut after a redo");
        // Browsed back without playing on: every record is saved.
        History->Undo();
        // One undo without playing on leaves records beyond the position, and the save must still
        // write them all.
        roundTrip("browsing");
    }
    BoardSize = 8;
    NewGame();
    // A history with no records must round-trip in all three versions as well.
    roundTrip("empty");
}

TEST_F(MatchFileTest, RecordsThatDoNotMakeOneGameAreRefusedNamingTheFirst)
{
    PlayRandomGame(8, 5, 10);
    const std::vector<TMove> game = History->Moves;
    const Settings settings{Black, true, false, false, false, 3};
    // A game that ends before the board is full, with one more record behind its end.
    std::vector<TMove> ended;
    // Searches the seeds for an 8 x 8 game that ended with fewer than 60 moves, that is, before
    // the board was full.
    for (std::uint32_t seed = 1; seed < 20000 && ended.empty(); ++seed) {
        PlayRandomGame(8, seed, 200);
        if (History->Count < 60) ended = History->Moves;
    }
    ASSERT_FALSE(ended.empty());
    // The length is taken before the extra record is added, so it numbers the last real move.
    const std::string afterTheEnd = std::to_string(ended.size());
    // The last record repeated after the game's end.
    ended.push_back(ended.back());

    // The first playing cell already occupied on the board before move i + 1.
    auto taken = [&](int i) {
        for (std::int32_t sq = FirstCell(8); sq <= LastCell(8); ++sq)
            if (IsPlayingCell(8, sq) &&
                game[static_cast<std::size_t>(i)].board[static_cast<std::size_t>(sq)] != CellEmpty)
                return sq;
        return NoMove;
    };
    // The first empty playing cell where a move by move i + 1's side is not legal.
    auto flipsNothing = [&](int i) {
        const TMove &m = game[static_cast<std::size_t>(i)];
        for (std::int32_t sq = FirstCell(8); sq <= LastCell(8); ++sq)
            if (IsPlayingCell(8, sq) && m.board[static_cast<std::size_t>(sq)] == CellEmpty &&
                !IsLegalMove8(m.board, sq, static_cast<std::uint8_t>(m.who),
                              static_cast<std::uint8_t>(m.opp)))
                return sq;
        return NoMove;
    };
    struct Case {
        const char *name;
        std::function<void(std::vector<TMove> &)> change;
        std::string problem;
    };
    // A taken square for move 5 (index 4), and a square that turns nothing over for move 7 (index
    // 6).
    const std::int32_t takenSquare = taken(4), deadSquare = flipsNothing(6);
    // Names a square by its column letter from A, and by 8 minus its row.
    auto name = [](std::int32_t sq) {
        return std::string(1, static_cast<char>('A' + ColumnOf(8, sq))) + ':' +
               std::to_string(8 - RowOf(8, sq));
    };
    const Case cases[] = {
        {"a move onto a taken square", [&](auto &m) { m[4].dest = takenSquare; },
         "move 5 is not a legal move (square " + name(takenSquare) + " is taken already)"},
        {"a move that turns nothing", [&](auto &m) { m[6].dest = deadSquare; },
         "move 7 is not a legal move (a disc on " + name(deadSquare) + " turns none over)"},
        {"one side twice in a row", [](auto &m) { std::swap(m[3].who, m[3].opp); },
         "move 4 does not follow move 3 (it is played by colour " + std::to_string(game[3].opp) +
             ", but colour " + std::to_string(game[3].who) + " is to move)"},
        {"colour 3 first", [](auto &m) { std::swap(m[0].who, m[0].opp); },
         "move 1 does not start the game (it is played by colour 3, but colour 2 moves first)"},
        {"a board that is not the last one with its move",
         [](auto &m) {
             // Puts a White disc on the first empty cell of the board before move 7, so that board
             // no longer follows move 6.
             for (std::uint8_t &cell : m[6].board)
                 if (cell == CellEmpty) {
                     cell = White;
                     break;
                 }
         },
         "move 7 does not follow move 6 (the board before it is not the one move 6 leaves)"},
        {"a record's board copied from another", [](auto &m) { m[8].board = m[7].board; },
         "move 9 does not follow move 8 (the board before it is not the one move 8 leaves)"},
        {"no start position",
         [](auto &m) {
             // Swaps two cells of the board before move 1, so it is no longer the starting
             // position.
             std::swap(m[0].board[static_cast<std::size_t>(CellOf(8, 3, 3))],
                       m[0].board[static_cast<std::size_t>(CellOf(8, 3, 4))]);
         },
         "move 1 does not start the game (the board before it is not the starting position)"},
    };
    BoardSize = 8;
    NewGame();
    PlayMoves(2);
    History->Undo();
    const Snapshot before = Take();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy of the game, so the cases never affect one another.
        std::vector<TMove> moves = game;
        c.change(moves);
        const MatchFileResult result = History->LoadFromFile(Write("odd.vlg", Version2(8, moves, settings)));
        EXPECT_EQ(result.Status, MatchFileStatus::Failed);
        EXPECT_EQ(result.Error, "Cannot load the match \"odd.vlg\": " + c.problem + ".");
        EXPECT_TRUE(Take() == before);
    }
    const MatchFileResult result = History->LoadFromFile(Write("ended.vlg", Version2(8, ended, settings)));
    // The extra record is numbered one past the game's end, and the message names the move after
    // which the game was over.
    EXPECT_EQ(result.Error, "Cannot load the match \"ended.vlg\": move " + std::to_string(ended.size()) +
                                " does not follow move " + afterTheEnd + " (the game was over after move " +
                                afterTheEnd + ").");
    EXPECT_TRUE(Take() == before);
    ended.pop_back();
    // Without the extra record the ended game loads, and so does the unchanged game after it.
    EXPECT_TRUE(History->LoadFromFile(Write("ended.vlg", Version2(8, ended, settings))));
    EXPECT_TRUE(History->LoadFromFile(Write("game.vlg", Version2(8, game, settings))));
}

} // namespace
