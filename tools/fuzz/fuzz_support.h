// Shared by the fuzz harnesses and fuzz_seeds: the check that ends a run, the file a harness hands its
// input to, and how each harness reads its input, so that the seeds are written the way it reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// A broken promise of the code under test: reported like a crash, with the input that caused it.
#define FUZZ_CHECK(cond) ((cond) ? void(0) : FuzzCheckFailed(#cond, __FILE__, __LINE__))

[[noreturn]] inline void FuzzCheckFailed(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

// A file of a fixed name for this process in the temporary folder ($TMPDIR, best a tmpfs), rewritten for
// each input and removed at the end.
class TFuzzFile
{
  public:
    explicit TFuzzFile(const std::string &suffix)
        : path(std::filesystem::temp_directory_path() / ("velto-fuzz-" + std::to_string(::getpid()) + suffix))
    {
    }
    ~TFuzzFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    TFuzzFile(const TFuzzFile &) = delete;
    TFuzzFile &operator=(const TFuzzFile &) = delete;

    const std::filesystem::path &Write(const std::uint8_t *data, std::size_t size) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
        out.close();
        FUZZ_CHECK(out.good());
        return path;
    }
    const std::filesystem::path &Path() const { return path; }

  private:
    std::filesystem::path path;
};

// --- The inputs ------------------------------------------------------------------------------------------
// match_file_fuzz: the bytes of a match file. mem_block_fuzz: the expected width - 1 and height - 1 (one
// byte each), then the bytes of a JPEG file.

// peer_message_fuzz: steps, one after the other. A byte below 0x80 is a read of the next byte + 1 bytes
// (fewer at the end of the input); the bytes below name the other steps; any other byte is skipped.
enum TPeerStep : std::uint8_t {
    PeerFlush = 0x80,   // the stream falls quiet
    PeerBoard8 = 0x81,  // the receiver's board size becomes 8
    PeerBoard10 = 0x82, // ... 10
    PeerReset = 0x83,   // a new connection
    PeerRepeat = 0x84,  // a read of PeerRepeatBytes copies of the next byte (a long chat line)
};
constexpr std::size_t PeerRepeatBytes = 4096;

// peer_conversation_fuzz: steps, one after the other. A byte below 0x80 is a read of the next byte + 1 bytes
// on the line as it stands (fewer at the end of the input); the bytes below name the other events and
// changes of the game; any other byte is skipped.
enum TTalkStep : std::uint8_t {
    TalkQuiet = 0x80,   // the stream falls quiet
    TalkNext = 0x81,    // the next message is handled
    TalkAccept = 0x82,  // a caller's connection is accepted
    TalkCall = 0x83,    // a call is placed, connects and goes out
    TalkFail = 0x84,    // the call fails
    TalkYes = 0x85,     // the last call asked is accepted
    TalkNo = 0x86,      // ... refused
    TalkHold = 0x87,    // a wait holds the queue
    TalkRelease = 0x88, // ... and releases it
    TalkGone = 0x89,    // the peer's line closes: its last words are heard, then it ends
    TalkHangUp = 0x8A,  // the player hangs up
    TalkDrop = 0x8B,    // a peer dropped is hung up on
    TalkMove = 0x8C,    // the player moves at the square the next byte names (its two decimal digits)
    TalkRestart = 0x8D, // New during the game
    TalkAsk = 0x8E,     // the player asks for the peer's board
    TalkChat = 0x8F,    // the player sends a chat line
    TalkGame = 0x90,    // a network game runs, or runs no more
    TalkTurn = 0x91,    // the turn passes to the other side
    TalkSize = 0x92,    // the board switches between 8 x 8 and 10 x 10 (outside a network game)
    TalkReads = 0x93,   // the peer reads all that was written to it
    TalkClose = 0x94,   // the window closes
    TalkRepeat = 0x95,  // a read of PeerRepeatBytes copies of the next byte
};

// key_sequences_fuzz: the sequence being typed and how many of its characters have matched (signed bytes),
// then the typed characters, two bytes each, little-endian.

// lzh32_fuzz: the first byte chooses what the rest is, by its value modulo 3.
enum TLzhMode : std::uint8_t {
    LzhDecodeStream = 0, // the unpacked size (2 bytes, little-endian), then an LZHUF stream
    LzhUnpackPacked = 1, // a packed resource
    LzhRoundTrip = 2,    // data to pack and unpack again
};

// intro_data_fuzz: the first byte chooses what the rest is, by its value modulo 2.
enum TIntroMode : std::uint8_t {
    IntroMesh = 0,  // a mesh resource
    IntroStrip = 1, // a column to search from (2 bytes, little-endian, signed), then the font strip's first
                    // bytes (its bottom row first); the rest of the strip is paper
};
