// The peer protocol: the input is a run of reads, pauses, board size changes and new connections
// (TPeerStep), played through one TPeerReader. Every message it hands on is parsed as the window parses it.
// Checked: the reader holds little, hands on nothing it did not receive, in the order received; a call or
// chat line takes every byte until the pause or a read that is whole messages of its own; the parsers'
// results keep their ranges; the text conversions keep one wire byte per character. Then the whole input,
// taken as text, goes through a chat line and a call from building to parsing.
#include "fuzz_support.h"

#include "network/peer_message.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

constexpr std::size_t MostBoardCells = 10 * 10;
constexpr int MostRepeats = 16; // keeps one input's stream small

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// UTF-8 that a conversion from the wire made, written back for the wire: one byte per character, and no
// control bytes when noControls.
void CheckWireText(const std::string &utf8, std::size_t characters, bool noControls)
{
    const std::string wire = WireFromUtf8(utf8);
    FUZZ_CHECK(wire.size() == characters);
    if (noControls)
        FUZZ_CHECK(std::none_of(wire.begin(), wire.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b < 0x20 || b == 0x7F;
        }));
}

void CheckParsed(const PeerMessage &m, std::int32_t boardSize)
{
    const std::string &p = m.Payload;
    switch (m.Kind) {
    case NetMessageKind::Move: {
        FUZZ_CHECK(p.size() <= 2 && std::all_of(p.begin(), p.end(), IsDigit));
        const std::optional<TMoveInfo> move = ParseMove(m, boardSize);
        FUZZ_CHECK(move.has_value() == (p.size() == 2 && p[0] - '0' < boardSize && p[1] - '0' < boardSize));
        break;
    }
    case NetMessageKind::Board: {
        FUZZ_CHECK(p.size() <= MostBoardCells &&
                   std::none_of(p.begin(), p.end(), [](char c) { return KindOf(c).has_value(); }));
        const std::string cells = ParseBoard(m, boardSize);
        FUZZ_CHECK(cells.size() <= static_cast<std::size_t>(boardSize * boardSize) && p.starts_with(cells));
        break;
    }
    case NetMessageKind::Call: {
        FUZZ_CHECK(p.size() <= PeerTextLimit);
        const std::optional<TCallInfo> call = ParseCall(m);
        FUZZ_CHECK(call.has_value() == (p.size() >= 2));
        if (call) {
            FUZZ_CHECK(call->NetPlaysBlack == (p[0] == 'W') && call->NetBoard10 == (p[1] != '8'));
            CheckWireText(call->CallerName, std::min(p.size() - 2, CallerNameLength), true);
        }
        break;
    }
    case NetMessageKind::Chat:
        FUZZ_CHECK(p.size() <= PeerTextLimit);
        CheckWireText(ParseChat(m), p.size(), true);
        break;
    default:
        FUZZ_CHECK(KindOf(static_cast<char>(m.Kind)) && p.empty());
        break;
    }
}

// One connection's stream as the reader received it, and how far the messages handed on have taken it.
struct TStream {
    std::string bytes;
    std::size_t handedOn = 0;

    // Each message is the next of the stream's pieces (bytes the reader dropped may lie between).
    void Check(const std::vector<PeerMessage> &messages, std::int32_t boardSize)
    {
        for (const PeerMessage &m : messages) {
            const std::string text = m.Text();
            const std::size_t at = bytes.find(text, handedOn);
            FUZZ_CHECK(at != std::string::npos);
            handedOn = at + text.size();
            CheckParsed(m, boardSize);
        }
    }
};

void Feed(TPeerReader &reader, TStream &stream, const std::string &bytes, std::int32_t boardSize)
{
    const bool holdingText = reader.Pending() && (reader.Waiting()[0] == 'B' || reader.Waiting()[0] == 'T');
    stream.bytes += bytes;
    const std::vector<PeerMessage> messages = reader.Feed(bytes);
    // A held call or chat line comes out only ahead of a read that is messages of its own.
    FUZZ_CHECK(!holdingText || messages.empty() || HasOpenText(messages.front().Kind));
    stream.Check(messages, boardSize);
}

void PlaySteps(const std::uint8_t *data, std::size_t size)
{
    TPeerReader reader;
    TStream stream;
    std::int32_t boardSize = 8;
    int repeats = 0;
    for (std::size_t i = 0; i < size;) {
        const std::uint8_t step = data[i++];
        if (step < 0x80) {
            const std::size_t n = std::min<std::size_t>(step + 1u, size - i);
            Feed(reader, stream, std::string(reinterpret_cast<const char *>(data + i), n), boardSize);
            i += n;
        } else if (step == PeerRepeat && i < size && repeats++ < MostRepeats) {
            Feed(reader, stream, std::string(PeerRepeatBytes, static_cast<char>(data[i++])), boardSize);
        } else if (step == PeerFlush) {
            const std::vector<PeerMessage> messages = reader.Flush();
            FUZZ_CHECK(messages.size() <= 1 && !reader.Pending());
            stream.Check(messages, boardSize);
        } else if (step == PeerBoard8 || step == PeerBoard10) {
            boardSize = step == PeerBoard8 ? 8 : 10;
            reader.SetBoardSize(boardSize);
        } else if (step == PeerReset) {
            reader.Reset();
            FUZZ_CHECK(!reader.Pending());
            stream = {};
        }
        FUZZ_CHECK(reader.Pending() == !reader.Waiting().empty());
        FUZZ_CHECK(reader.Waiting().size() <= 1 + std::max(PeerTextLimit, MostBoardCells));
    }
}

// A message built by the sender holds no more than a receiver keeps, and is read back whole: exactly that
// message.
void CheckReadBack(const PeerMessage &sent)
{
    FUZZ_CHECK(sent.Payload.size() <= PeerTextLimit);
    TPeerReader reader;
    std::vector<PeerMessage> got = reader.Feed(sent.Text());
    const std::vector<PeerMessage> rest = reader.Flush();
    got.insert(got.end(), rest.begin(), rest.end());
    FUZZ_CHECK(got.size() == 1 && got[0] == sent);
}

void CheckTexts(const std::string &text)
{
    // Wire to UTF-8 and back: each byte the code page defines comes back as it was, the rest as '?'.
    const std::string back = WireFromUtf8(Utf8FromWire(text));
    FUZZ_CHECK(back.size() == text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        FUZZ_CHECK(back[i] == text[i] || back[i] == '?');

    CheckReadBack(ChatMessage(text));
    for (const bool white : {false, true}) {
        const PeerMessage call = CallMessage(white, !white, text);
        CheckReadBack(call);
        const std::optional<TCallInfo> info = ParseCall(call);
        FUZZ_CHECK(info && info->NetPlaysBlack == white && info->NetBoard10 == white);
        FUZZ_CHECK(WireFromUtf8(info->CallerName).size() == call.Payload.size() - 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    PlaySteps(data, size);
    CheckTexts(std::string(reinterpret_cast<const char *>(data), size));
    return 0;
}
