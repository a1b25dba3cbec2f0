// The text protocol between two copies of the game. Every message is one kind letter followed by its
// payload, with no delimiter, length or terminator, sent as 8-bit text (Windows-1252, the code page the
// game's peers use for their ANSI text).
//
// TCP delivers a byte stream, not the sends it was made of, and nothing on the wire marks where a message
// ends. TPeerReader therefore cuts the stream by what each kind is known to hold and by pauses in it:
// - The one-letter kinds are one byte, a move three, a board the receiver's N * N board characters. A
//   fixed part that arrives in pieces is joined, however long the pieces take. A fixed part interrupted by
//   a byte that cannot belong to it (a move by a non-digit, a board by a kind letter) ends there, so one
//   malformed message never swallows the next.
// - A call and a chat line carry text of any length and no end. Each holds what arrives after its kind
//   letter, across reads, until the stream has been quiet for PeerQuietMs: then (Flush, which the window's
//   timer calls after that much silence) the text is taken as complete. The network may split one send into
//   several reads, and the hold keeps the pieces of a line together ("Twait, " then "Ready?" is one line,
//   not a line and a restart). A read that is one or more whole messages of kinds the receiver takes
//   (each fixed kind with exactly its length and well-formed: a move's two digits inside the board, a
//   board's N * N cells of "w", "b" and "+", a call's colour and size letters; the last may be a chat line
//   or call that runs to the end of the read) ends the held text and is read as those messages: the peer
//   sent them after the text, as sends of their own. Only bytes that cannot be whole messages join the text.
//   Nobody answers a chat line, and a caller sends nothing until its call is answered, so the wait holds up
//   no conversation.
// - A fixed part still waiting when the stream falls quiet is taken as it is (a short move is then refused
//   by ParseMove, a short board shows the cells it has).
//
// What the reader guarantees: every byte is read once and in order; a message is never handed on before
// the bytes that belong to it by kind have arrived or the stream has fallen quiet; a message the peer sends
// after a chat line or call, arriving as a read of its own, is read as that message whenever it comes; a
// chat line or call whose send the network splits into pieces arriving less than PeerQuietMs apart is read
// whole, and no byte of it is read as a command, unless a piece happens to spell whole messages; it holds at
// most one waiting message, of bounded size, whatever the peer sends.
//
// What it cannot guarantee without framing:
// - A piece of a split chat line or call that happens to spell whole messages of kinds the receiver takes
//   ("Tsee you at " then "M34", or "R") is read as those messages, and the line ends before it.
// - A message that arrives in one read together with the end of a chat line or call ("ThelloM24", which
//   the peer's network joined) is part of that text. A sender therefore spaces its messages so that each
//   arrives as a read of its own (TPeerOutbox).
// - The pieces of one send that arrive PeerQuietMs or more apart (a stalled connection) are read as two:
//   the text ends at the pause, and the rest is read as new messages by its first byte.
// - Call or chat text beyond PeerTextLimit bytes is read and dropped.
// - Bytes where a message should start that name no kind are dropped up to the end of their read, and
//   where a read ends depends on the network.
// - A fixed-length message that garbage happens to spell ("M34") is taken as that message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class NetMessageKind : char {
    Call = 'B',
    Accept = 'Y',
    Refuse = 'N',
    Busy = 'A',
    Go = 'G',
    Restart = 'R',
    Move = 'M',
    BoardRequest = 'F',
    Board = 'D',
    Chat = 'T',
};

// A message as it travels: kind letter and payload, in wire bytes.
struct PeerMessage {
    NetMessageKind Kind = NetMessageKind::Chat;
    std::string Payload;
    std::string Text() const { return static_cast<char>(Kind) + Payload; }
    bool operator==(const PeerMessage &) const = default;
};

// The kind a first byte names, if it names one.
std::optional<NetMessageKind> KindOf(char letter);

// How long the stream must stay quiet before a call or chat line that has been arriving is complete, and
// before an unfinished fixed part is taken as it is: long enough for the rest of one send that the
// network split (a round trip and a retransmission), short enough that a line shows without a noticeable
// delay.
inline constexpr int PeerQuietMs = 500;
// How long a sender keeps its next message back after a call or chat line: the receiver's quiet and a
// margin for the network's unevenness.
inline constexpr int PeerTextGapMs = PeerQuietMs + 250;
// The most text a call or chat line keeps: as much as the chat's edit field lets anyone type.
inline constexpr std::size_t PeerTextLimit = 32767;
// The most bytes one read takes from the network, and the most the messages read may cost while they wait
// to be handled. A peer that sends more than that waits for is not playing a game and is dropped.
inline constexpr std::size_t PeerReadLimit = 64 * 1024;
inline constexpr std::size_t PeerWaitingLimit = 256 * 1024;

// A call and a chat line: text of any length, with no end on the wire.
bool HasOpenText(NetMessageKind kind);

// Which kinds each side acts on: the answering side (it accepted the connection) takes B, D, F, G, M, R
// and T; the calling side A, D, F, M, N, R, T and Y. Everything else is dropped without a reply.
bool AnsweringSideTakes(NetMessageKind kind);
bool CallingSideTakes(NetMessageKind kind);

// Text conversion between the program's UTF-8 and the wire's Windows-1252. Characters the code page
// cannot hold become '?'; invalid UTF-8 bytes too.
std::string WireFromUtf8(const std::string &utf8);
std::string Utf8FromWire(const std::string &wire);

// --- Building (payload texts in UTF-8; the result is wire bytes) ---------------------------------------

// The longest computer name a call carries.
inline constexpr std::size_t CallerNameLength = 15;
// "B", "W" when the caller plays white (colour 2) else "B", "8" for 8 x 8 else "0", the caller's name cut
// to 15 characters.
PeerMessage CallMessage(bool callerPlaysWhite, bool board8x8, const std::string &callerName);
PeerMessage SimpleMessage(NetMessageKind kind); // Y, N, A, G, R, F
// "M" and the column and row digits, 0-based from the left and the top.
PeerMessage MoveMessage(std::int32_t x, std::int32_t y);
// "D" and the board text (BoardToString).
PeerMessage BoardMessage(const std::string &boardText);
// "T" and the line, cut to the PeerTextLimit characters a receiver keeps. What the peer's chat shows of it is
// ParseChat of the message: characters the code page cannot hold read as '?', control characters as spaces.
PeerMessage ChatMessage(const std::string &text);

// --- Reading ------------------------------------------------------------------------------------------

// What a call tells the answering side.
struct TCallInfo {
    bool NetPlaysBlack = false; // the caller chose white, so the answering side plays black
    bool NetBoard10 = true;     // only "8" means 8 x 8
    std::string CallerName;     // UTF-8, at most 15 characters
    bool operator==(const TCallInfo &) const = default;
};
// A call too short to carry the colour and the size is refused.
std::optional<TCallInfo> ParseCall(const PeerMessage &m);

// A move inside a board of boardSize: column and row both within 0..boardSize - 1, else refused.
struct TMoveInfo {
    std::int32_t X = 0, Y = 0;
    bool operator==(const TMoveInfo &) const = default;
};
std::optional<TMoveInfo> ParseMove(const PeerMessage &m, std::int32_t boardSize);

// The board cells a "D" carries for a receiver of boardSize: N * N characters, column by column; cells the
// message does not cover are empty (no character), characters other than "w", "b" and "+" are kept so the
// window can show them as unknown.
std::string ParseBoard(const PeerMessage &m, std::int32_t boardSize);

// The chat line (UTF-8) with line breaks and other control characters turned into spaces, so each
// message stays one line of the history.
std::string ParseChat(const PeerMessage &m);

// Cuts the received byte stream into messages (see the top of this file).
class TPeerReader
{
  public:
    // boardSize: the receiver's own board size, which a "D" is measured by. It may change between reads.
    explicit TPeerReader(std::int32_t boardSize = 8) : boardSize(boardSize) {}
    void SetBoardSize(std::int32_t size) { boardSize = size; }

    // Takes the bytes of one read and returns the messages they complete, in order. Bytes after a first
    // byte that names no kind are dropped up to the end of the read.
    std::vector<PeerMessage> Feed(const std::string &bytes);
    // True while a message waits for more: a fixed part for its rest, a call or chat line for the stream
    // to fall quiet. The caller then calls Flush once PeerQuietMs pass without a read.
    bool Pending() const { return !pending.empty(); }
    // The stream has been quiet: the waiting message is taken as it is (a short call is refused by
    // ParseCall).
    std::vector<PeerMessage> Flush();
    // What waits, as it came (kind letter first; text past PeerTextLimit left out).
    const std::string &Waiting() const { return pending; }
    // Forgets a waiting start (a new connection).
    void Reset()
    {
        pending.clear();
        holdingText = false;
    }
    // The kinds the receiving side takes (AnsweringSideTakes or CallingSideTakes); only those end a call or
    // chat line that is being read. Null: every kind.
    void SetKindsTaken(bool (*kindsTaken)(NetMessageKind)) { taken = kindsTaken; }

  private:
    std::int32_t boardSize;
    std::string pending;
    bool holdingText = false; // pending is a call or chat line, which takes every byte until the quiet
    bool (*taken)(NetMessageKind) = nullptr;
    void HoldText(const std::string &bytes);
    // The length of the whole message of a taken kind that starts at pos and fits the read, or 0.
    std::size_t WholeLength(const std::string &bytes, std::size_t pos) const;
    // A read made of whole messages of taken kinds only, the last perhaps a call or chat line.
    bool IsWholeMessages(const std::string &bytes) const;
};
