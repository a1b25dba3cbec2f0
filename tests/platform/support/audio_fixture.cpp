/*
 * These helpers support the audio tests: temporary folders, synthetic WAV files, selection of the
 * SDL audio driver through environment variables, reading back the disk driver's raw output, and
 * polling a BASS channel until it stops. A test sets the driver before it starts the sound
 * library, plays a sound, waits with WaitUntilStopped, and then measures the mix with ReadMix and
 * PeakOf or SoundingFrames.
 */
#include "platform/support/audio_fixture.h"

#include "platform/bass_audio.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

namespace audio_test
{

namespace fs = std::filesystem;

// The constructor tries up to 100 random names. create_directory returns false when a name already
// exists, so a clash just moves on to the next attempt, and the constructor throws after the last
// one.
TempDir::TempDir()
{
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("velto-audio-" + std::to_string(rd()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir()
{
    // The error_code overload keeps removal failures from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

namespace
{

// Writes the value low byte first, so 16 written in 2 bytes becomes 0x10 then 0x00.
void PutLE(std::ofstream &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

void WriteConstantWav(const std::string &path, double level, std::size_t frames)
{
    std::ofstream out(path, std::ios::binary);
    // The file is mono 16-bit, so each frame takes 2 bytes, and the RIFF size is the 36 header
    // bytes after it plus the data.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * 2);
    out.write("RIFF", 4);
    PutLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);         // PCM
    PutLE(out, 1, 2);         // mono
    PutLE(out, 44100, 4);     // rate
    PutLE(out, 44100 * 2, 4); // bytes per second
    PutLE(out, 2, 2);         // block
    PutLE(out, 16, 2);        // bits
    out.write("data", 4);
    PutLE(out, dataBytes, 4);
    // Level 0.1 gives lround(3276.8) = 3277, which is written into every frame.
    const auto sample = static_cast<std::int16_t>(std::lround(level * 32768.0));
    for (std::size_t i = 0; i < frames; ++i)
        PutLE(out, static_cast<std::uint16_t>(sample), 2);
}

void UseAudioDriver(const std::string &driver, const std::string &diskFile)
{
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    // An empty diskFile leaves any earlier SDL_DISKAUDIOFILE value in place.
    if (!diskFile.empty()) setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
}

std::vector<float> ReadMix(const std::string &diskFile)
{
    std::ifstream in(diskFile, std::ios::binary);
    std::vector<float> mix;
    float value = 0;
    // The output is read as native 32-bit floats until a read comes up short. A trailing partial
    // value is dropped.
    while (in.read(reinterpret_cast<char *>(&value), sizeof value))
        mix.push_back(value);
    return mix;
}

float PeakOf(const std::vector<float> &mix)
{
    float peak = 0;
    for (float v : mix)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

std::size_t SoundingFrames(const std::vector<float> &mix)
{
    std::size_t count = 0;
    // Values are taken as left/right pairs, and a frame counts if either side is nonzero. An odd
    // last value is ignored.
    for (std::size_t i = 0; i + 1 < mix.size(); i += 2)
        if (mix[i] != 0.0f || mix[i + 1] != 0.0f) ++count;
    return count;
}

bool WaitUntilStopped(std::uint32_t handle, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polls every 5 ms and gives up with false once the timeout has passed.
    while (BASS_ChannelIsActive(handle) != BASS_ACTIVE_STOPPED) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string SourceDataFolder()
{
    // Four parent steps from this source path lead from support to platform, then tests, then the
    // folder holding DATA.
    return (fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "DATA").string();
}

} // namespace audio_test
