/*
 * Turns the peer's one-byte wire text into UTF-8 and back, builds the messages this side sends,
 * checks and parses the ones it receives, and cuts the read byte stream into messages
 * (TPeerReader). kHigh is the only table between the two encodings: bytes 0x80..0x9F go through
 * it, and every other byte is the code point of the same value. Feed keeps an unfinished move or
 * board in pending until the next read. A call or chat line takes the rest of the stream. It ends
 * only through Flush, when the stream falls quiet, or when a later read that IsWholeMessages
 * accepts pushes it out first.
 */
#include "network/peer_message.h"

#include "engine/board_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{
// Windows-1252 0x80..0x9F; 0 marks the five bytes the code page leaves undefined, which read as the C1
// control of the same number.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// A byte in 0x80..0x9F with a nonzero kHigh entry becomes that entry; every other byte, the five
// undefined ones included, becomes the code point of equal value.
char32_t FromWireByte(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) return kHigh[b - 0x80];
    return b;
}

// The inverse of FromWireByte: ASCII and 0xA0..0xFF pass unchanged, and a code point found in
// kHigh becomes 0x80 plus its index. Anything else becomes '?', so U+00E9 stays 0xE9 while U+4E2D
// and the C1 controls 0x80..0x9F become '?'.
char ToWireByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c && c != 0) return static_cast<char>(0x80 + i);
    return '?';
}

// UTF-8 sequences of 1 to 4 bytes by range. For example, 0xE9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|0x29 = 0xA9.
void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code points of a UTF-8 text; a byte that does not start a valid sequence reads as '?'.
std::u32string DecodeUtf8(const std::string &s)
{
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // extra is the count of continuation bytes the lead byte announces: -1 for a stray
        // continuation byte or a lead byte from 0xF8 up.
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The whole sequence must lie inside s, and each continuation byte must be 10xxxxxx. On
        // failure only the lead byte becomes '?' and decoding goes on at the next byte. For
        // example, "\xC3\xA9" gives c = 3, then (3<<6)|0x29 = 0xE9.
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto f = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            ok = (f & 0xC0) == 0x80;
            c = (c << 6) | (f & 0x3F);
        }
        if (!ok) {
            out += U'?';
            ++i;
            continue;
        }
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Control bytes (and the code page's undefined ones) become spaces.
std::string OneLine(std::string wire)
{
    // Keeps received text on one line before ParseCall and ParseChat convert it.
    for (char &ch : wire) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] == 0)) ch = ' ';
    }
    return wire;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

// The kind is the letter itself, cast; Flush relies on this when it casts pending[0] back.
std::optional<NetMessageKind> KindOf(char letter)
{
    switch (letter) {
    case 'B':
    case 'Y':
    case 'N':
    case 'A':
    case 'G':
    case 'R':
    case 'M':
    case 'F':
    case 'D':
    case 'T':
        return static_cast<NetMessageKind>(letter);
    default:
        return std::nullopt;
    }
}

// Call and Chat carry free text of any length, which the reader holds until the stream falls
// quiet.
bool HasOpenText(NetMessageKind kind)
{
    return kind == NetMessageKind::Call || kind == NetMessageKind::Chat;
}

// Only the answering side takes Call and Go; both sides take Board, BoardRequest, Move, Restart
// and Chat.
bool AnsweringSideTakes(NetMessageKind kind)
{
    using K = NetMessageKind;
    return kind == K::Call || kind == K::Board || kind == K::BoardRequest || kind == K::Go ||
           kind == K::Move || kind == K::Restart || kind == K::Chat;
}

// Only the calling side takes Busy, Refuse and Accept, the answers to its call.
bool CallingSideTakes(NetMessageKind kind)
{
    using K = NetMessageKind;
    return kind == K::Busy || kind == K::Board || kind == K::BoardRequest || kind == K::Move ||
           kind == K::Refuse || kind == K::Restart || kind == K::Chat || kind == K::Accept;
}

std::string WireFromUtf8(const std::string &utf8)
{
    std::string out;
    for (char32_t c : DecodeUtf8(utf8))
        out += ToWireByte(c);
    return out;
}

std::string Utf8FromWire(const std::string &wire)
{
    std::string out;
    for (char ch : wire)
        AppendUtf8(out, FromWireByte(static_cast<unsigned char>(ch)));
    return out;
}

// The name is cut to CallerNameLength code points before it is converted, so no character is
// split. The payload is 'W' or 'B' for the caller's colour, '8' or '0' for the size, then the name
// as wire bytes.
PeerMessage CallMessage(bool callerPlaysWhite, bool board8x8, const std::string &callerName)
{
    std::u32string name = DecodeUtf8(callerName);
    if (name.size() > CallerNameLength) name.resize(CallerNameLength);
    std::string utf8;
    for (char32_t c : name)
        AppendUtf8(utf8, c);
    std::string payload;
    payload += callerPlaysWhite ? 'W' : 'B';
    payload += board8x8 ? '8' : '0';
    return {NetMessageKind::Call, payload + WireFromUtf8(utf8)};
}

PeerMessage SimpleMessage(NetMessageKind kind)
{
    return {kind, {}};
}

PeerMessage MoveMessage(std::int32_t x, std::int32_t y)
{
    return {NetMessageKind::Move, std::string{HexDigit(x), HexDigit(y)}};
}

PeerMessage BoardMessage(const std::string &boardText)
{
    return {NetMessageKind::Board, boardText};
}

PeerMessage ChatMessage(const std::string &text)
{
    std::string wire = WireFromUtf8(text);
    if (wire.size() > PeerTextLimit) wire.resize(PeerTextLimit);
    return {NetMessageKind::Chat, std::move(wire)};
}

// 'W' means the caller plays white, so the peer here plays black; any second byte but '8' means
// the 10 x 10 board. The name is cut again because the reader bounds the text only to
// PeerTextLimit bytes.
std::optional<TCallInfo> ParseCall(const PeerMessage &m)
{
    if (m.Kind != NetMessageKind::Call || m.Payload.size() < 2) return std::nullopt;
    TCallInfo info;
    info.NetPlaysBlack = m.Payload[0] == 'W';
    info.NetBoard10 = m.Payload[1] != '8';
    std::u32string name = DecodeUtf8(Utf8FromWire(OneLine(m.Payload.substr(2))));
    if (name.size() > CallerNameLength) name.resize(CallerNameLength);
    for (char32_t c : name)
        AppendUtf8(info.CallerName, c);
    return info;
}

// Only the first two payload bytes count. A negative HexValue, or a value of boardSize or more,
// rejects the move, as does a short payload from a malformed move.
std::optional<TMoveInfo> ParseMove(const PeerMessage &m, std::int32_t boardSize)
{
    if (m.Kind != NetMessageKind::Move || m.Payload.size() < 2) return std::nullopt;
    const std::int32_t x = HexValue(m.Payload[0]), y = HexValue(m.Payload[1]);
    if (x < 0 || y < 0 || x >= boardSize || y >= boardSize) return std::nullopt;
    return TMoveInfo{x, y};
}

// A board cut short by a kind letter in Feed comes back shorter than boardSize * boardSize.
std::string ParseBoard(const PeerMessage &m, std::int32_t boardSize)
{
    if (m.Kind != NetMessageKind::Board) return {};
    const auto cells = static_cast<std::size_t>(boardSize * boardSize);
    return m.Payload.substr(0, std::min(cells, m.Payload.size()));
}

std::string ParseChat(const PeerMessage &m)
{
    return Utf8FromWire(OneLine(m.Payload));
}

// pending includes the kind letter, hence 1 + PeerTextLimit; once pending is full, further bytes
// append nothing.
void TPeerReader::HoldText(const std::string &bytes)
{
    // Past the limit the rest of the text is still this message's: it is read and dropped.
    const std::size_t limit = 1 + PeerTextLimit;
    if (pending.size() < limit) pending.append(bytes, 0, limit - pending.size());
}

// Used only by IsWholeMessages: the length of one complete, well-formed message at pos, or 0. With
// boardSize 8, "M37" gives 3 and "M38" gives 0. A board needs exactly N * N of 'w', 'b' and '+'.
std::size_t TPeerReader::WholeLength(const std::string &bytes, std::size_t pos) const
{
    const std::optional<NetMessageKind> kind = KindOf(bytes[pos]);
    if (!kind || (taken && !taken(*kind))) return 0;
    const std::size_t left = bytes.size() - pos;
    auto inBoard = [this](char c) { return IsDigit(c) && c - '0' < boardSize; };
    switch (*kind) {
    case NetMessageKind::Move:
        return left >= 3 && inBoard(bytes[pos + 1]) && inBoard(bytes[pos + 2]) ? 3 : 0;
    case NetMessageKind::Board: {
        const auto cells = static_cast<std::size_t>(boardSize * boardSize);
        if (left < 1 + cells) return 0;
        for (std::size_t i = 1; i <= cells; ++i)
            if (const char c = bytes[pos + i]; c != 'w' && c != 'b' && c != '+') return 0;
        return 1 + cells;
    }
    case NetMessageKind::Call:
        // The caller's colour and the size, then its name up to the end of the read.
        return left >= 3 && (bytes[pos + 1] == 'W' || bytes[pos + 1] == 'B') &&
                       (bytes[pos + 2] == '8' || bytes[pos + 2] == '0')
                   ? left
                   : 0;
    case NetMessageKind::Chat:
        return left;
    default:
        return 1;
    }
}

// An empty read gives false; so does a read with bytes left over after its last whole message.
bool TPeerReader::IsWholeMessages(const std::string &bytes) const
{
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t length = WholeLength(bytes, pos);
        if (length == 0) return false;
        pos += length;
    }
    return pos > 0;
}

std::vector<PeerMessage> TPeerReader::Feed(const std::string &bytes)
{
    std::vector<PeerMessage> out;
    if (holdingText) {
        // A call or chat line takes everything until the stream falls quiet, except a read that is messages
        // of its own: the peer sent it after the text, so the text ended before it.
        if (!IsWholeMessages(bytes)) {
            HoldText(bytes);
            return {};
        }
        // The held text comes out ahead of this read's messages, keeping the order the peer sent
        // them.
        out = Flush();
    }
    // buf begins with any move or board left unfinished by the previous read.
    std::string buf = pending + bytes;
    pending.clear();
    std::size_t pos = 0;
    auto emit = [&](NetMessageKind kind, std::size_t length) {
        out.push_back({kind, buf.substr(pos + 1, length - 1)});
        pos += length;
    };
    auto wait = [&] {
        pending = buf.substr(pos);
        pos = buf.size();
    };
    while (pos < buf.size()) {
        const std::optional<NetMessageKind> kind = KindOf(buf[pos]);
        if (!kind) break; // no kind at all: the rest of this read means nothing
        const std::size_t left = buf.size() - pos;
        switch (*kind) {
        case NetMessageKind::Move: {
            // Two digits; a byte that is no digit ends a malformed move there.
            std::size_t i = 1;
            while (i < 3 && i < left && IsDigit(buf[pos + i]))
                ++i;
            // The read ended before two digits arrived, so the move waits for the next read.
            // Otherwise it is emitted with the digits it has: "M3x" emits Move "3", which
            // ParseMove rejects, and parsing goes on at 'x'.
            if (i < 3 && i == left)
                wait();
            else
                emit(*kind, i);
            break;
        }
        case NetMessageKind::Board: {
            // N * N cells; a kind letter before that ends a short board there.
            const auto cells = static_cast<std::size_t>(boardSize * boardSize);
            std::size_t i = 1;
            // Cells are lowercase or '+', never kind letters. With boardSize 8, a full board is
            // emitted with length 65.
            while (i <= cells && i < left && !KindOf(buf[pos + i]))
                ++i;
            if (i <= cells && i == left)
                wait();
            else
                emit(*kind, i);
            break;
        }
        case NetMessageKind::Call:
        case NetMessageKind::Chat:
            // Text of any length: the rest of the stream until it falls quiet.
            holdingText = true;
            HoldText(buf.substr(pos));
            pos = buf.size();
            break;
        default:
            emit(*kind, 1);
            break;
        }
    }
    return out;
}

std::vector<PeerMessage> TPeerReader::Flush()
{
    std::vector<PeerMessage> out;
    if (!pending.empty()) {
        // Whatever waits in pending becomes one message as it stands: held text, or an unfinished
        // move or board.
        out.push_back({static_cast<NetMessageKind>(pending[0]), pending.substr(1)});
        pending.clear();
    }
    holdingText = false;
    return out;
}
