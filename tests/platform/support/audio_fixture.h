// Helpers for the audio tests: sound files made on the spot, the choice of SDL's output driver, and
// the mix that SDL's "disk" driver writes to a file (32-bit float stereo at 44.1 kHz).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audio_test
{

// A fresh folder, removed with everything in it at the end.
class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::string file(const std::string &name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// A 16-bit mono WAV file at 44.1 kHz holding `frames` samples of the constant level (-1..1).
void WriteConstantWav(const std::string &path, double level, std::size_t frames);

// Selects SDL's audio output for the next BASS_Init: "dummy", "disk" (writing to diskFile) or any name.
void UseAudioDriver(const std::string &driver, const std::string &diskFile = {});

// The samples a disk-driver run wrote.
std::vector<float> ReadMix(const std::string &diskFile);
float PeakOf(const std::vector<float> &mix);
// How many stereo frames hold sound (any channel not zero).
std::size_t SoundingFrames(const std::vector<float> &mix);

// Waits until the handle reports stopped; false when it still plays after the time-out.
bool WaitUntilStopped(std::uint32_t handle, int timeoutMs = 10000);

// The game's own data folder in the source tree.
std::string SourceDataFolder();

} // namespace audio_test
