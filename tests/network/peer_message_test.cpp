// The wire protocol without a socket: messages are built and parsed from strings, and the reader is fed
// the stream in the pieces TCP may deliver.
#include "engine/board_text.h"
#include "network/peer_message.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Turns each message back into its wire text, in order, so the reader's output can be compared
// with plain strings; quiet marks are added by the caller, not here.
std::vector<std::string> Texts(const std::vector<PeerMessage> &messages)
{
    std::vector<std::string> out;
    for (const PeerMessage &m : messages)
        out.push_back(m.Text());
    return out;
}

// Builds a message from wire text: the first character, cast straight to NetMessageKind, is the
// kind and the rest is the payload. This only works because each kind's value is its wire letter.
// Every caller passes at least that letter.
PeerMessage Msg(const std::string &text)
{
    return {static_cast<NetMessageKind>(text[0]), text.substr(1)};
}
} // namespace

TEST(PeerMessage, BuildsEveryKindAsTheWireCarriesIt)
{
    // The first flag picks 'W' or 'B' and the second picks '8' or '0', so (true, true) gives "W8"
    // and (false, false) gives "B0", with the name after them.
    EXPECT_EQ(CallMessage(true, true, "HOST").Text(), "BW8HOST");
    EXPECT_EQ(CallMessage(false, false, "").Text(), "BB0");
    // The 19 letters A to S are cut to their first 15, A to O.
    EXPECT_EQ(CallMessage(true, false, "ABCDEFGHIJKLMNOPQRS").Text(), "BW0ABCDEFGHIJKLMNO")
        << "15 characters";
    // A two-byte UTF-8 sequence becomes a single code-page byte, so names are limited and counted
    // in wire bytes.
    EXPECT_EQ(CallMessage(true, true, "Zo\xC3\xAB").Text(), "BW8Zo\xEB") << "Windows-1252 on the wire";
    // A move is its column digit, then its row digit, each one character; (0, 9) keeps its leading
    // 0.
    EXPECT_EQ(MoveMessage(3, 4).Text(), "M34");
    EXPECT_EQ(MoveMessage(0, 9).Text(), "M09");
    // A three-byte UTF-8 sequence that the code page holds becomes one byte. A character the code
    // page lacks becomes '?', which keeps the text the same length as the characters sent.
    EXPECT_EQ(ChatMessage("\xE2\x82\xAC"
                          "5 \xE6\x97\xA5")
                  .Text(),
              "T\x80"
              "5 ?");
    // An empty chat line is just the kind letter.
    EXPECT_EQ(ChatMessage("").Text(), "T");
    // A line keeps the characters a receiver keeps, counted on the wire (one byte each), not in UTF-8.
    std::string acutes;
    // There are 100 more characters than the limit, each two UTF-8 bytes. The payload keeps
    // PeerTextLimit bytes, not PeerTextLimit UTF-8 bytes.
    for (std::size_t i = 0; i < PeerTextLimit + 100; ++i)
        acutes += "\xC3\xA9";
    EXPECT_EQ(ChatMessage(acutes).Payload, std::string(PeerTextLimit, '\xE9'));
    EXPECT_EQ(SimpleMessage(NetMessageKind::Restart).Text(), "R");
    // Every cell starts as frame, then the 64 cells that CellOf gives for 8 x 8 are emptied, and
    // four cells get the opening stones.
    tBoard start{};
    start.fill(CellFrame);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            start[static_cast<std::size_t>(CellOf(8, x, y))] = CellEmpty;
    start[44] = start[55] = White;
    start[45] = start[54] = Black;
    const std::string board = BoardMessage(BoardToString(start, 8)).Text();
    // 1 kind letter plus 64 cells, one character each.
    ASSERT_EQ(board.size(), 65u);
    // The payload begins at index 1, so cells 44 and 45 of the array land at string positions 27
    // and 28.
    EXPECT_EQ(board[1 + 27], 'w');
    EXPECT_EQ(board[1 + 28], 'b');
}

TEST(PeerMessage, EachSideTakesOnlyItsKinds)
{
    // The fields are: is the letter a kind at all, does the answering side take it, and does the
    // calling side take it.
    struct Case {
        char letter;
        bool kind, answering, calling;
    };
    // Letters are case-sensitive: 'B' is a call but 'b' is nothing. B and G go only to the
    // answering side, Y, N and A only to the calling side, and the rest go to both.
    const Case cases[] = {
        {'B', true, true, false},    {'Y', true, false, true},   {'N', true, false, true},
        {'A', true, false, true},    {'G', true, true, false},   {'R', true, true, true},
        {'M', true, true, true},     {'F', true, true, true},    {'D', true, true, true},
        {'T', true, true, true},     {'b', false, false, false}, {'X', false, false, false},
        {'\0', false, false, false},
    };
    for (const Case &c : cases) {
        const auto kind = KindOf(c.letter);
        ASSERT_EQ(kind.has_value(), c.kind) << c.letter;
        // A letter that names no kind has no side rules to check.
        if (!kind) continue;
        EXPECT_EQ(AnsweringSideTakes(*kind), c.answering) << c.letter;
        EXPECT_EQ(CallingSideTakes(*kind), c.calling) << c.letter;
    }
}

TEST(PeerMessage, CallGivesTheAnsweringSideTheOtherColourAndTheSize)
{
    struct Case {
        const char *text;
        bool valid, netPlaysBlack, netBoard10;
        const char *name;
    };
    // The colour letter and the size digit are the second and third characters. Anything but 'W'
    // or '8' is read as the other choice rather than refused, and fewer than three characters is
    // refused.
    const Case cases[] = {
        {"BW8NAME", true, true, false, "NAME"},
        {"BB0", true, false, true, ""},  // exactly three characters: no name
        {"Bw8", true, false, false, ""}, // only "W" makes the answering side black
        {"BW9X", true, true, true, "X"}, // only "8" is 8 x 8
        {"BW", false, false, false, ""},
        {"B", false, false, false, ""},
        {"BW8\xC9LODIE", true, true, false, "\xC3\x89LODIE"},
        {"BW8A\r\nB\x01", true, true, false, "A  B "},
        {"BW8ABCDEFGHIJKLMNOPQRSTUVWXYZ", true, true, false, "ABCDEFGHIJKLMNO"},
    };
    for (const Case &c : cases) {
        const auto info = ParseCall(Msg(c.text));
        ASSERT_EQ(info.has_value(), c.valid) << c.text;
        if (!info) continue;
        EXPECT_EQ(info->NetPlaysBlack, c.netPlaysBlack) << c.text;
        EXPECT_EQ(info->NetBoard10, c.netBoard10) << c.text;
        EXPECT_EQ(info->CallerName, c.name) << c.text;
    }
}

TEST(PeerMessage, MoveOutsideTheBoardOrNotInDigitsIsRefused)
{
    struct Case {
        const char *text;
        int size;
        bool valid;
        int x, y;
    };
    // Each digit must be '0' to '9' and below the board size, so 8 is refused on 8 x 8 but 9 is
    // fine on 10 x 10. ':' and '/' are the neighbours of the digits, which catches an off-by-one
    // range check.
    const Case cases[] = {
        {"M34", 8, true, 3, 4},  {"M77", 8, true, 7, 7},   {"M80", 8, false, 0, 0}, {"M08", 8, false, 0, 0},
        {"M99", 10, true, 9, 9}, {"M3", 8, false, 0, 0},   {"M", 8, false, 0, 0},   {"Mx3", 8, false, 0, 0},
        {"M3:", 8, false, 0, 0}, {"M/3", 10, false, 0, 0},
    };
    for (const Case &c : cases) {
        const auto move = ParseMove(Msg(c.text), c.size);
        ASSERT_EQ(move.has_value(), c.valid) << c.text;
        if (!move) continue;
        EXPECT_EQ(move->X, c.x);
        EXPECT_EQ(move->Y, c.y);
    }
    // The kind is checked before the digits, so a chat line that reads like a move is not taken as
    // one.
    EXPECT_FALSE(ParseMove(Msg("T34"), 8)) << "only a move message is a move";
}

TEST(PeerMessage, BoardAndChatPayloads)
{
    // A board longer than size x size is cut to 64 cells here.
    EXPECT_EQ(ParseBoard(Msg("D" + std::string(100, '+')), 8).size(), 64u);
    // A shorter one is passed on unpadded, so whatever uses it must check its length.
    EXPECT_EQ(ParseBoard(Msg("Dwb+"), 8), "wb+") << "a short board keeps what it has";
    EXPECT_EQ(ParseChat(Msg("T")), "");
    // CR, LF, 0x01 and 0x7F each become one space, giving two spaces, "hi" and two spaces.
    EXPECT_EQ(ParseChat(Msg("T\r\nhi\x01\x7F")), "  hi  ");
    // High bytes go from the code page to UTF-8: the first becomes three bytes and the last
    // becomes two.
    EXPECT_EQ(ParseChat(Msg("T\x80 caf\xE9")), "\xE2\x82\xAC caf\xC3\xA9");
}

TEST(PeerMessage, WireTextRoundTripsEveryDefinedByte)
{
    std::string all;
    // Byte 0 and the five bytes the code page leaves undefined are left out. Every other byte must
    // survive wire to UTF-8 to wire unchanged.
    for (int b = 1; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) all += static_cast<char>(b);
    EXPECT_EQ(WireFromUtf8(Utf8FromWire(all)), all);
    EXPECT_EQ(WireFromUtf8("\xFF\xC3"), "??") << "broken UTF-8 reads as '?'";
    // A four-byte sequence outside the code page gives one '?', not four.
    EXPECT_EQ(WireFromUtf8("\xF0\x9F\x99\x82!"), "?!") << "outside the code page";
}

TEST(PeerReader, CutsTheStreamIntoMessagesWhateverPiecesItArrivesIn)
{
    // Each step is one read, or "~" where the stream falls quiet (the window's timer calls Flush). The log
    // shows each message where it came out, with the quiet marks among them.
    const std::string Q = "~";
    struct Case {
        const char *name;
        std::vector<std::string> steps;
        std::vector<std::string> log;
        int size = 8;
    };
    const std::string board64(64, '+'), board100(100, '+');
    const std::string badBoard = std::string("D").append(63, '+').append("x"); // a cell that is no cell
    // Moves and one-letter kinds are emitted as soon as they are whole. A move cut short by the
    // next kind letter, or by a quiet, is emitted as it is and left for ParseMove to refuse. A
    // board ends after size x size cells, or early at a kind letter. A read that starts with no
    // kind letter is dropped whole, and so are stray bytes after a whole message.
    const Case cases[] = {
        {"move then chat in one read", {"M34T hi", Q}, {"M34", Q, "T hi"}},
        {"one-letter kinds back to back", {"YG", Q}, {"Y", "G", Q}},
        {"move split over two reads", {"M3", "4", Q}, {"M34", Q}},
        {"move split in three", {"M", "3", "4T", "x", Q}, {"M34", Q, "Tx"}},
        {"move cut short by the next message", {"M3T hi", Q}, {"M3", Q, "T hi"}},
        {"move that never completes", {"M3", Q}, {Q, "M3"}},
        {"no kind: the read is dropped", {"xM34", "G", Q}, {"G", Q}},
        {"garbage after a move", {"M34xyz", Q}, {"M34", Q}},
        {"board then request", {"D" + board64 + "F", Q}, {"D" + board64, "F", Q}},
        {"board split over reads",
         {std::string("D").append(board64, 0, 30), board64.substr(30), Q},
         {"D" + board64, Q}},
        {"short board ended by a kind letter", {"Dwb++T x", Q}, {"Dwb++", Q, "T x"}},
        {"short board at the end of the stream", {"Dwb", Q}, {Q, "Dwb"}},
        {"board longer than ours", {"D" + board100, Q}, {"D" + board64, Q}},
        {"ten by ten board", {"D" + board100 + "R", Q}, {"D" + board100, "R", Q}, 10},
        {"empty read", {"", Q}, {Q}},
        // A call or chat line is complete when the stream falls quiet, or when a read of its own is whole
        // messages: the peer sent them after the line.
        {"chat split by the network", {"Twait, ", "Ready?", Q}, {Q, "Twait, Ready?"}},
        {"chat split inside a move's letter and digits", {"Tplay M", "34 now", Q}, {Q, "Tplay M34 now"}},
        {"chat in many pieces", {"T", "a", "", "b", "c", Q}, {Q, "Tabc"}},
        {"a move sent after a chat line", {"Tgood luck", "M24", Q}, {"Tgood luck", "M24", Q}},
        {"a board request and a move after a chat line", {"Thi", "FM24", Q}, {"Thi", "F", "M24", Q}},
        {"a new chat line after a chat line", {"Ta", "Tb", Q}, {"Ta", Q, "Tb"}},
        {"a board after a chat line", {"Tlook", "D" + board64, Q}, {"Tlook", "D" + board64, Q}},
        {"a board with other cells joins the line", {"Tlook", badBoard, Q}, {Q, "Tlook" + badBoard}},
        {"a move outside the board joins the line", {"Tat ", "M38", Q}, {Q, "Tat M38"}},
        {"a short move joins the line", {"Tat ", "M3", Q}, {Q, "Tat M3"}},
        {"a whole message followed by text joins the line", {"Tgo", "Gone", Q}, {Q, "TgoGone"}},
        {"a call with its colour and size ends a line", {"Tx", "BW8HOST", Q}, {"Tx", Q, "BW8HOST"}},
        {"a call without them joins it", {"Tx", "Bob", Q}, {Q, "TxBob"}},
        // Whole messages spelled by the piece of a split line are taken for what they spell.
        {"chat split right before a letter that is a message", {"T", "R", Q}, {"T", "R", Q}},
        {"bytes naming no kind go on a chat line", {"Thi", "x!", Q}, {Q, "Thix!"}},
        {"empty chat line", {"T", Q}, {Q, "T"}},
        {"messages before a chat line go at once", {"M34R", "FThi", Q}, {"M34", "R", "F", Q, "Thi"}},
        {"after the quiet a new message starts", {"Thi", Q, "M34", Q}, {Q, "Thi", "M34", Q}},
        {"two chat lines with a quiet between", {"Ta", Q, "Tb", Q}, {Q, "Ta", Q, "Tb"}},
        {"call split after its kind", {"B", "W8HOST", Q}, {Q, "BW8HOST"}},
        {"call split in its name", {"BW8HO", "ST", Q}, {Q, "BW8HOST"}},
        {"call too short", {"B", Q}, {Q, "B"}},
        // Without framing, a message that the network joins to the end of a line is the line's text.
        {"a move in the same read as the end of a chat line", {"Tgg", "!M34", Q}, {Q, "Tgg!M34"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The size sets how many cells a board holds before the reader cuts it: 64 here, 100 in
        // the ten-by-ten case.
        TPeerReader reader(c.size);
        std::vector<std::string> log;
        for (const std::string &step : c.steps) {
            // The mark goes into the log before Flush's output, so anything after a "~" in an
            // expected log came out of the quiet.
            if (step == Q) log.push_back(Q);
            for (const std::string &t : Texts(step == Q ? reader.Flush() : reader.Feed(step)))
                log.push_back(t);
        }
        EXPECT_EQ(log, c.log);
        // After the final quiet nothing may be held back, in every case.
        EXPECT_FALSE(reader.Pending());
    }
}

// Only the kinds the receiving side takes end a line: the calling side never gets a go-ahead, nor the
// answering side an acceptance, so those letters are more of the line.
TEST(PeerReader, OnlyKindsTheSideTakesEndALine)
{
    // The fields are: which side's rule the reader uses, the read that follows a pending "Tso",
    // and whether that read completes the line.
    struct Case {
        bool (*taken)(NetMessageKind);
        const char *read;
        bool ends;
    };
    // "G" ends the line only where the answering side takes it, and "Y" only where the calling
    // side does. "RM34" and "AN" end it because every kind in them is taken by that side.
    const Case cases[] = {
        {CallingSideTakes, "G", false},    {AnsweringSideTakes, "G", true},
        {CallingSideTakes, "Y", true},     {AnsweringSideTakes, "Y", false},
        {CallingSideTakes, "BW8X", false}, {AnsweringSideTakes, "BW8X", true},
        {CallingSideTakes, "M34", true},   {AnsweringSideTakes, "RM34", true},
        {CallingSideTakes, "AN", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.read);
        TPeerReader reader(8);
        reader.SetKindsTaken(c.taken);
        // Chat text waits for a quiet or for a read of whole messages.
        EXPECT_TRUE(reader.Feed("Tso").empty());
        const std::vector<std::string> got = Texts(reader.Feed(c.read));
        if (c.ends) {
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.front(), "Tso");
        } else {
            EXPECT_TRUE(got.empty());
            // A read that does not end the line is added to it byte for byte, kind letters and
            // all.
            EXPECT_EQ(reader.Waiting(), std::string("Tso") + c.read);
        }
    }
}

TEST(PeerReader, WaitsForTheRestOfAFixedPartOrTheQuietAfterText)
{
    TPeerReader reader(8);
    // A lone move letter waits for its two digits.
    EXPECT_TRUE(reader.Feed("M").empty());
    EXPECT_TRUE(reader.Pending());
    EXPECT_EQ(Texts(reader.Feed("12")), std::vector<std::string>{"M12"});
    EXPECT_FALSE(reader.Pending());
    EXPECT_TRUE(reader.Feed("Twait, ").empty());
    EXPECT_TRUE(reader.Feed("Ready?").empty());
    EXPECT_TRUE(reader.Pending());
    // Waiting holds the kind letter as well as the text joined from both reads.
    EXPECT_EQ(reader.Waiting(), "Twait, Ready?");
    // Reset drops the pending line. Without it, "N" would join "Twait, Ready?" instead of being a
    // message.
    reader.Reset();
    EXPECT_FALSE(reader.Pending()) << "a new connection starts clean";
    EXPECT_EQ(Texts(reader.Feed("N")), std::vector<std::string>{"N"}) << "not the rest of a chat line";
}

TEST(PeerReader, TextBeyondTheLimitIsReadAndDropped)
{
    TPeerReader reader(8);
    const std::string more(PeerTextLimit, 'a');
    // The payload is already over the limit, and a text kind waits for a quiet.
    EXPECT_TRUE(reader.Feed("Tx" + more).empty());
    // This read starts with plain text, so its "M34" is more of the line, even though it is a
    // whole move.
    EXPECT_TRUE(reader.Feed(more + "M34").empty()) << "still the same line";
    // The kind letter plus PeerTextLimit payload bytes: the bytes past the limit are dropped as
    // they arrive, not stored.
    EXPECT_EQ(reader.Waiting().size(), 1 + PeerTextLimit);
    const std::vector<PeerMessage> line = reader.Flush();
    ASSERT_EQ(line.size(), 1u);
    // The first PeerTextLimit payload bytes are kept: "x" followed by PeerTextLimit - 1 of the
    // 'a's.
    EXPECT_EQ(line[0].Payload, std::string("x").append(more, 1));
    EXPECT_EQ(Texts(reader.Feed("M34")), std::vector<std::string>{"M34"}) << "after the quiet, a move";
}
