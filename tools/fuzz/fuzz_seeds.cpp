// Writes a few valid inputs for each harness, made by the program's own writers (a saved match, built
// messages, packed data, meshes and JPEG files in the resources' formats): fuzz_seeds FOLDER writes
// FOLDER/<harness>/<seed>. A run started from them reaches the readers' deeper paths at once.
#include "engine/support/sample_game.h"
#include "fuzz_support.h"

#include "engine/board_text.h"
#include "lzhuf_encoder.h"
#include "network/peer_message.h"
#include "presentation/lzh32.h"
#include "presentation/support/intro_test_data.h"
#include "presentation/support/test_jpeg.h"

#include <iostream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using Bytes = std::vector<std::uint8_t>;

fs::path Root;

Bytes ReadFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteSeed(const std::string &harness, const std::string &name, const Bytes &bytes)
{
    const fs::path folder = Root / harness;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Join(std::initializer_list<std::uint8_t> head, const Bytes &tail)
{
    Bytes bytes(head);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

Bytes OfText(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

void SaveSeed(const fs::path &scratch, const std::string &name, const TMatchSettings &s)
{
    ApplyMatchSettings(s);
    const fs::path file = scratch / name;
    if (const MatchFileResult saved = History->SaveToFile(file); !saved)
        throw std::runtime_error(saved.Error);
    WriteSeed("match_file", name, ReadFile(file));
}

// The first seed from which a whole sample game of size has a pass.
std::uint32_t SeedOfAGameWithAPass(std::int32_t size)
{
    for (std::uint32_t seed = 1; seed < 10000; ++seed)
        if (PlaySampleGame(size, 200, seed) > 0) return seed;
    throw std::runtime_error("no sample game with a pass");
}

// Saved matches as the game saves them: both sizes, both colours for the player, against the computer and
// another player, empty, short, long, played to the end (one ended by a wipe-out), with passes, and a
// history cut by undo and played on; and the older versions, which are the written one with another
// signature and without the fields they lack. Every one of them must load: a seed the reader refuses would
// keep the fuzzing away from the replay of a real match, so that is an error of this program.
void MatchSeeds(const fs::path &scratch)
{
    const TMatchSettings human{White, false, false, false, false, 4};
    const TMatchSettings computerBlack{Black, true, false, false, true, 6}; // the human plays colour 2
    const TMatchSettings computerWhite{White, true, true, true, false, 1};  // ... colour 3, at "0-baby"

    PlaySampleGame(8, 0, 7);
    SaveSeed(scratch, "empty-8.vlg", computerBlack);
    PlaySampleGame(8, 20, 7);
    SaveSeed(scratch, "game-8.vlg", computerBlack);
    PlaySampleGame(8, 41, 3);
    SaveSeed(scratch, "game-8-white.vlg", computerWhite);
    PlaySampleGame(10, 30, 7);
    SaveSeed(scratch, "game-10.vlg", human);
    PlaySampleGame(10, 70, 5);
    SaveSeed(scratch, "game-10-white.vlg", computerWhite);
    PlaySampleGame(8, 200, SeedOfAGameWithAPass(8));
    SaveSeed(scratch, "whole-8-pass.vlg", computerWhite);
    PlaySampleGame(10, 200, SeedOfAGameWithAPass(10));
    SaveSeed(scratch, "whole-10-pass.vlg", computerBlack);
    PlaySampleGame(8, 200, 4423); // a wipe-out after nine moves
    if (History->Count != 9) throw std::runtime_error("the wipe-out game has changed");
    SaveSeed(scratch, "wipe-out-8.vlg", human);
    PlaySampleGame(8, 16, 9);
    for (int i = 0; i < 5; ++i)
        History->Undo();
    PlaySampleMoves(6, 21);
    SaveSeed(scratch, "cut-8.vlg", computerBlack);

    for (const char *name : {"game-8", "game-10-white"}) {
        const Bytes written = ReadFile(scratch / (std::string(name) + ".vlg"));
        for (const int version : {0, 1}) {
            Bytes older(written.begin(), written.end() - (version == 0 ? 7 : 6));
            older[0] = static_cast<std::uint8_t>('0' + version);
            WriteSeed("match_file", std::string(name) + "-v" + std::to_string(version) + ".vlg", older);
        }
    }

    for (const auto &entry : fs::directory_iterator(Root / "match_file")) {
        BoardSize = 8;
        NewGame();
        const MatchFileResult loaded = History->LoadFromFile(entry.path());
        if (!loaded)
            throw std::runtime_error("the seed " + entry.path().filename().string() +
                                     " does not load: " + loaded.Error);
    }
}

// Reads of at most 128 bytes each.
void AddReads(Bytes &steps, const std::string &bytes)
{
    for (std::size_t at = 0; at < bytes.size(); at += 128) {
        const std::size_t n = std::min<std::size_t>(128, bytes.size() - at);
        steps.push_back(static_cast<std::uint8_t>(n - 1));
        steps.insert(steps.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
}

void PeerSeeds()
{
    BoardSize = 8;
    NewGame();
    const std::string board8 = BoardMessage(BoardToString()).Text();
    Bytes game{PeerBoard8};
    AddReads(game, CallMessage(true, true, "Yellow").Text());
    game.push_back(PeerFlush);
    for (const NetMessageKind kind : {NetMessageKind::Accept, NetMessageKind::Go})
        AddReads(game, SimpleMessage(kind).Text());
    AddReads(game, MoveMessage(3, 4).Text() + "M");
    AddReads(game, "2");
    AddReads(game, "5" + board8.substr(0, 30));
    AddReads(game, board8.substr(30) + ChatMessage("Good move!").Text());
    AddReads(game, " Well played.");
    game.push_back(PeerFlush);
    AddReads(game, "RF");
    game.push_back(PeerBoard10);
    BoardSize = 10;
    NewGame();
    AddReads(game, BoardMessage(BoardToString()).Text() + "M99");
    game.push_back(PeerReset);
    AddReads(game, "NA");
    WriteSeed("peer_message", "game", game);

    Bytes longChat;
    AddReads(longChat, "T");
    for (int i = 0; i < 9; ++i)
        longChat.insert(longChat.end(), {PeerRepeat, 'x'});
    longChat.push_back(PeerFlush);
    WriteSeed("peer_message", "long-chat", longChat);
}

// A call answered and a game played, chatted in and restarted, a peer's move held behind a wait while the
// peer says goodbye and leaves; a call for 10 x 10 answered from an 8 x 8 board, whose game asks for the
// board; a call placed and refused; a peer that floods the queue and is dropped; a peer that asks for the
// board before any call while the board changes size, with the answers kept back behind chat lines.
void ConversationSeeds()
{
    Bytes answered{TalkAccept};
    AddReads(answered, CallMessage(true, true, "SEED").Text());
    answered.insert(answered.end(), {TalkQuiet, TalkNext, TalkYes});
    AddReads(answered, "G");
    answered.insert(answered.end(), {TalkNext, TalkGame});
    AddReads(answered, MoveMessage(2, 3).Text() + "F");
    answered.insert(answered.end(),
                    {TalkNext, TalkNext, TalkTurn, TalkMove, 45, TalkChat, TalkRestart, TalkHold});
    AddReads(answered, MoveMessage(4, 5).Text());
    AddReads(answered, ChatMessage("bye").Text());
    answered.insert(answered.end(), {TalkGone, TalkRelease});
    WriteSeed("peer_conversation", "answered", answered);

    Bytes answered10{TalkAccept};
    AddReads(answered10, CallMessage(false, false, "SEED").Text());
    answered10.insert(answered10.end(), {TalkQuiet, TalkNext, TalkYes, TalkChat});
    AddReads(answered10, "G");
    answered10.push_back(TalkNext);
    AddReads(answered10, "F");
    answered10.insert(answered10.end(), {TalkNext, TalkAsk, TalkReads});
    WriteSeed("peer_conversation", "answered-10", answered10);

    Bytes refused{TalkCall};
    AddReads(refused, "N");
    refused.insert(refused.end(), {TalkNext, TalkCall, TalkFail});
    WriteSeed("peer_conversation", "refused", refused);

    Bytes flood{TalkAccept};
    for (int i = 0; i < 8; ++i)
        flood.insert(flood.end(), {TalkRepeat, 'F'});
    flood.insert(flood.end(), {TalkDrop});
    WriteSeed("peer_conversation", "flood", flood);

    WriteSeed("peer_conversation", "board-size-switch",
              {0x82, 0x95, 0x46, 0x8f, 0x8f, 0xff, 0x08, 0xd3, 0x8f, 0x8f, 0x45, 0x44, 0x80, 0x8f, 0x8f, 0x8f,
               0x8e, 0x8f, 0x8e, 0x8f, 0x8f, 0x8f, 0x8f, 0x81, 0x81, 0x81, 0x81, 0x8f, 0x81, 0x81, 0x81, 0x8f,
               0x81, 0x81, 0x8e, 0x8f, 0x8e, 0x8f, 0x8f, 0x8f, 0x8f, 0x81, 0x81, 0x81, 0x81, 0x8f, 0x81, 0x81,
               0x81, 0x81, 0x81, 0x8f, 0x92, 0x81, 0x8e, 0x8f, 0x8e, 0x8f, 0x8f, 0x8f, 0x8f, 0x81, 0x81, 0x81,
               0x81, 0x8f, 0x81, 0x81, 0x81, 0x81, 0x81, 0x8f, 0x92, 0x06, 0x8d, 0x3c, 0xd3, 0x8f, 0x8f, 0x45,
               0x44, 0x80, 0x8f, 0x8f, 0x8f, 0x8e, 0x8f, 0x8e, 0x8f, 0x8f, 0x8f, 0x8f, 0x81, 0x81, 0x81, 0x81,
               0x81, 0x8f, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x8f, 0x81, 0x81, 0x8e, 0x87, 0x8e, 0x8f, 0x8f,
               0x8f, 0x8f, 0x81, 0x81, 0x81, 0x81, 0x01, 0x00, 0x00, 0x89});
}

void KeySequenceSeeds()
{
    const std::pair<const char *, std::u16string> typings[] = {{"board", u"xtuvbnk"},
                                                               {"host", u"hpwqrzjxlomc"}};
    for (const auto &[name, typed] : typings) {
        Bytes bytes{0, 0};
        for (const char16_t k : typed)
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8)});
        WriteSeed("key_sequences", name, bytes);
    }
}

void LzhSeeds()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "Velto Reversi " + std::to_string(i * i) + (i % 3 == 0 ? std::string(50, ' ') : ", ");
    const Bytes data = OfText(text);
    const auto size = static_cast<std::uint8_t>(data.size()),
               high = static_cast<std::uint8_t>(data.size() >> 8);
    WriteSeed("lzh32", "decode", Join({LzhDecodeStream, size, high}, LzhEncode(data)));
    WriteSeed("lzh32", "unpack", Join({LzhUnpackPacked}, PackBytes(data)));
    WriteSeed("lzh32", "round-trip", Join({LzhRoundTrip}, data));
    // Bytes without a pattern: so many literals that the coding tree is rebuilt (LzhMaxFreq) on the way.
    Bytes noise(LzhMaxFreq + 1000);
    std::uint32_t state = 1;
    for (std::uint8_t &b : noise) {
        state = state * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(state >> 16);
    }
    WriteSeed("lzh32", "unpack-rebuilt", Join({LzhUnpackPacked}, PackBytes(noise)));
}

void IntroSeeds()
{
    const TTestMeshObject tetrahedron{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                      {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}}};
    const TTestMeshObject beside{{{2, 0, 0}, {3, 0, 0}, {2, 2, 0}, {2, 0, 3}}, tetrahedron.faces};
    WriteSeed("intro_data", "mesh-one", Join({IntroMesh}, TestMeshFile({tetrahedron})));
    WriteSeed("intro_data", "mesh-two", Join({IntroMesh}, TestMeshFile({tetrahedron, beside})));
    // The strip's bottom row: a glyph of 4 columns every 19, the rest paper.
    Bytes strip{IntroStrip, 0, 0};
    for (int c = 0; c < FontStripWidth; ++c)
        strip.push_back(c % 19 >= 8 && c % 19 < 12 ? 0 : 255);
    WriteSeed("intro_data", "strip", strip);
}

void JpegSeeds(const fs::path &scratch)
{
    const auto colour = [](int x, int y) {
        return static_cast<std::uint32_t>(x * 40 | y * 20 << 8 | 0x800000);
    };
    const std::tuple<const char *, int, int, TJpegKind> pictures[] = {{"rgb", 8, 8, TJpegKind::Rgb},
                                                                      {"grey", 16, 4, TJpegKind::Grayscale},
                                                                      {"cmyk", 8, 8, TJpegKind::Cmyk}};
    for (const auto &[name, width, height, kind] : pictures) {
        const fs::path file = scratch / name;
        WriteTestJpeg(file, width, height, colour, kind);
        WriteSeed("mem_block", name,
                  Join({static_cast<std::uint8_t>(width - 1), static_cast<std::uint8_t>(height - 1)},
                       ReadFile(file)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds FOLDER\n";
        return 2;
    }
    Root = argv[1];
    try {
        const TTempFolder scratch;
        MatchSeeds(scratch.Path());
        PeerSeeds();
        ConversationSeeds();
        KeySequenceSeeds();
        LzhSeeds();
        IntroSeeds();
        JpegSeeds(scratch.Path());
    } catch (const std::exception &e) {
        std::cerr << "fuzz_seeds: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
