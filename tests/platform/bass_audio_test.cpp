// The audio library's results as the game relies on them, on SDL's dummy output, and measured in the
// mix written by SDL's disk output.
#include "platform/bass_audio.h"
#include "platform/support/audio_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

using namespace audio_test;

namespace
{

// Frames per second at the 44100 Hz every test opens with, so kSecond / 10 is 4410 frames, a tenth
// of a second.
constexpr std::size_t kSecond = 44100;

// Each test starts on SDL's dummy output. TearDown frees the library and goes back to dummy, so a
// test that opened the library or switched to disk output leaves neither behind for the next test.
class BassAudio : public ::testing::Test
{
  protected:
    void SetUp() override { UseAudioDriver("dummy"); }
    void TearDown() override
    {
        BASS_Free();
        UseAudioDriver("dummy");
    }
    TempDir dir;
};

TEST_F(BassAudio, ReportsVersion24)
{
    // The high 16 bits hold the major and minor version as 0x0204.
    EXPECT_EQ(BASS_GetVersion() >> 16, 0x0204u);
}

TEST_F(BassAudio, WithoutADeviceEveryCallFailsQuietly)
{
    const std::string wav = dir.file("tone.wav");
    WriteConstantWav(wav, 0.5, kSecond / 10);
    // With no usable driver, Init fails and every later call returns 0, false or stopped for any
    // handle, instead of failing in some other way.
    UseAudioDriver("no-such-driver");
    EXPECT_FALSE(BASS_Init(-1, 44100));
    EXPECT_EQ(BASS_SampleLoad(wav, 3), 0u);
    EXPECT_EQ(BASS_SampleGetChannel(1), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(wav), 0u);
    EXPECT_FALSE(BASS_ChannelPlay(1, false));
    EXPECT_FALSE(BASS_ChannelStop(1));
    EXPECT_FALSE(BASS_ChannelSetAttribute(1, BASS_ATTRIB_VOL, 0.5f));
    EXPECT_EQ(BASS_ChannelIsActive(1), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(BASS_StreamFree(1));
    EXPECT_FALSE(BASS_Free());

    // A later start on a working device is unaffected by the failed one.
    UseAudioDriver("dummy");
    // Only -1, the default device, opens. Device 2 fails without spoiling the Init that follows.
    EXPECT_FALSE(BASS_Init(2, 44100)) << "only the default device exists";
    ASSERT_TRUE(BASS_Init(-1, 44100));
    EXPECT_FALSE(BASS_Init(-1, 44100)) << "already open";
    EXPECT_NE(BASS_SampleLoad(wav, 3), 0u);
}

TEST_F(BassAudio, LeavesTheProgramsSignalsAlone)
{
    // Opening the library must not install its own handlers: SIGINT and SIGTERM stay at their
    // defaults.
    ASSERT_TRUE(BASS_Init(-1, 44100));
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {
        };
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal << " must still end the program";
    }
}

TEST_F(BassAudio, LoadsOnlyReadableSoundFiles)
{
    ASSERT_TRUE(BASS_Init(-1, 44100));
    const std::string wav = dir.file("tone.wav");
    WriteConstantWav(wav, 0.5, kSecond / 10);
    const std::string garbage = dir.file("garbage.ogg");
    std::FILE *f = std::fopen(garbage.c_str(), "wb");
    std::fputs("OggS but not really a vorbis stream", f);
    std::fclose(f);

    // The bad inputs are a missing file, bytes that start like Ogg but hold no stream, a directory
    // and an empty path. Samples and streams must refuse all four.
    for (const std::string &bad : {dir.file("missing.ogg"), garbage, dir.path().string(), std::string()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(BASS_SampleLoad(bad, 3), 0u);
        EXPECT_EQ(BASS_StreamCreateFile(bad), 0u);
    }
    // A maximum of zero playbacks is refused, and handle 0 gives no channel.
    EXPECT_EQ(BASS_SampleLoad(wav, 0), 0u) << "a sample needs room for one playback";
    EXPECT_EQ(BASS_SampleGetChannel(0), 0u);
    const HSAMPLE good = BASS_SampleLoad(wav, 3);
    EXPECT_NE(good, 0u);
    EXPECT_NE(BASS_SampleGetChannel(good), 0u);
}

TEST_F(BassAudio, FourthPlaybackTakesOverTheOldest)
{
    ASSERT_TRUE(BASS_Init(-1, 44100));
    const std::string wav = dir.file("long.wav");
    // Five seconds is long enough that no playback ends on its own during the test.
    WriteConstantWav(wav, 0.1, 5 * kSecond);
    const HSAMPLE sample = BASS_SampleLoad(wav, 3);
    // A second sample from the same file has its own playback limit, which shows that takeover
    // works per sample.
    const HSAMPLE other = BASS_SampleLoad(wav, 3);
    ASSERT_NE(sample, 0u);
    const HCHANNEL bystander = BASS_SampleGetChannel(other);
    ASSERT_TRUE(BASS_ChannelPlay(bystander, false));

    HCHANNEL c[5] = {};
    for (int i = 0; i < 3; ++i) {
        c[i] = BASS_SampleGetChannel(sample);
        ASSERT_TRUE(BASS_ChannelPlay(c[i], false));
    }
    EXPECT_TRUE(c[0] != c[1] && c[1] != c[2] && c[0] != c[2]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BASS_ChannelIsActive(c[i]), BASS_ACTIVE_PLAYING) << i;

    c[3] = BASS_SampleGetChannel(sample);
    ASSERT_NE(c[3], 0u);
    // The fourth playback of a three-playback sample stops the oldest, c[0], and kills its handle.
    ASSERT_TRUE(BASS_ChannelPlay(c[3], false));
    EXPECT_EQ(BASS_ChannelIsActive(c[0]), BASS_ACTIVE_STOPPED) << "the oldest was taken over";
    EXPECT_FALSE(BASS_ChannelPlay(c[0], false)) << "a taken-over playback's handle is dead";
    EXPECT_EQ(BASS_ChannelIsActive(c[1]), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelIsActive(c[2]), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelIsActive(c[3]), BASS_ACTIVE_PLAYING);

    c[4] = BASS_SampleGetChannel(sample);
    ASSERT_TRUE(BASS_ChannelPlay(c[4], false));
    EXPECT_EQ(BASS_ChannelIsActive(c[1]), BASS_ACTIVE_STOPPED) << "then the next oldest";
    EXPECT_EQ(BASS_ChannelIsActive(c[2]), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelIsActive(bystander), BASS_ACTIVE_PLAYING) << "another sample keeps its playback";

    // A playback that has ended leaves room: the next one takes no other over.
    ASSERT_TRUE(BASS_ChannelStop(c[2]));
    const HCHANNEL reuse = BASS_SampleGetChannel(sample);
    ASSERT_TRUE(BASS_ChannelPlay(reuse, false));
    EXPECT_EQ(BASS_ChannelIsActive(c[3]), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelIsActive(c[4]), BASS_ACTIVE_PLAYING);
}

TEST_F(BassAudio, StreamStopsContinuesAndEnds)
{
    ASSERT_TRUE(BASS_Init(-1, 44100));
    const std::string wav = dir.file("music.wav");
    WriteConstantWav(wav, 0.5, kSecond / 2);
    const HSTREAM stream = BASS_StreamCreateFile(wav);
    ASSERT_NE(stream, 0u);
    // A new stream reports stopped until it is played, and again after a stop.
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED) << "not played yet";
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    ASSERT_TRUE(BASS_ChannelStop(stream));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    // The half-second file plays once and reports stopped at its end, without looping.
    EXPECT_TRUE(WaitUntilStopped(stream)) << "the file plays once, then reports stopped";
    EXPECT_TRUE(BASS_StreamFree(stream));
    EXPECT_FALSE(BASS_ChannelPlay(stream, false)) << "a freed stream is gone";
    EXPECT_FALSE(BASS_StreamFree(stream));
}

// Every file in the shipped MUSIC folder must open, play and free as a stream, and the folder must
// hold at least two.
TEST_F(BassAudio, ShippedMusicOpensAsStreams)
{
    ASSERT_TRUE(BASS_Init(-1, 44100));
    int opened = 0;
    for (const auto &entry : std::filesystem::directory_iterator(SourceDataFolder() + "/MUSIC")) {
        SCOPED_TRACE(entry.path().string());
        const HSTREAM stream = BASS_StreamCreateFile(entry.path().string());
        ASSERT_NE(stream, 0u);
        EXPECT_TRUE(BASS_ChannelPlay(stream, false));
        EXPECT_TRUE(BASS_StreamFree(stream));
        ++opened;
    }
    EXPECT_GE(opened, 2);
}

TEST_F(BassAudio, HandlesDieWithTheLibrary)
{
    ASSERT_TRUE(BASS_Init(-1, 44100));
    const std::string wav = dir.file("tone.wav");
    WriteConstantWav(wav, 0.5, kSecond);
    const HCHANNEL channel = BASS_SampleGetChannel(BASS_SampleLoad(wav, 3));
    const HSTREAM stream = BASS_StreamCreateFile(wav);
    ASSERT_TRUE(BASS_ChannelPlay(channel, false));
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    // Freeing the library ends every sample channel and stream. A new Init does not bring the old
    // handles back.
    ASSERT_TRUE(BASS_Free());
    ASSERT_TRUE(BASS_Init(-1, 44100));
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(BASS_ChannelPlay(channel, false));
    EXPECT_FALSE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 1.0f));
}

// The level that reaches the output, for a constant 0.5 file played at one volume.
struct VolumeCase {
    bool stream;
    float volume;
    float expectedPeak;
};

class BassAudioMix : public BassAudio, public ::testing::WithParamInterface<VolumeCase>
{
};

TEST_P(BassAudioMix, VolumeScalesTheOutput)
{
    const VolumeCase &c = GetParam();
    const std::string wav = dir.file("level.wav");
    const std::string mixFile = dir.file("mix.raw");
    WriteConstantWav(wav, 0.5, kSecond / 20);
    // The disk driver writes the mix to mixFile, which is read only after Free.
    UseAudioDriver("disk", mixFile);
    ASSERT_TRUE(BASS_Init(-1, 44100));
    const std::uint32_t handle =
        c.stream ? BASS_StreamCreateFile(wav) : BASS_SampleGetChannel(BASS_SampleLoad(wav, 3));
    ASSERT_NE(handle, 0u);
    ASSERT_TRUE(BASS_ChannelSetAttribute(handle, BASS_ATTRIB_VOL, c.volume));
    ASSERT_TRUE(BASS_ChannelPlay(handle, false));
    ASSERT_TRUE(WaitUntilStopped(handle));
    ASSERT_TRUE(BASS_Free());
    const std::vector<float> mix = ReadMix(mixFile);
    // The peak is 0.5 times the volume, for example 0.5 × 128 / 256 = 0.25.
    EXPECT_NEAR(PeakOf(mix), c.expectedPeak, 1e-6);
    // A silent mix has no sounding frames to count.
    if (c.expectedPeak > 0) {
        // kSecond / 20 is 2205 frames, played once and allowed to differ by 2.
        EXPECT_NEAR(SoundingFrames(mix), kSecond / 20, 2u) << "the whole file, once";
    }
}

// Volume 0 gives silence and skips the length check. Volume 7.0 still peaks at 0.5, so volumes
// above 1 act as 1. Streams scale the same way as sample channels.
INSTANTIATE_TEST_SUITE_P(Volumes, BassAudioMix,
                         ::testing::Values(VolumeCase{false, 225 / 256.0f, 0.5f * 225 / 256},
                                           VolumeCase{false, 128 / 256.0f, 0.25f},
                                           VolumeCase{false, 3 / 256.0f, 0.5f * 3 / 256},
                                           VolumeCase{false, 0.0f, 0.0f}, VolumeCase{false, 7.0f, 0.5f},
                                           VolumeCase{true, 120 / 256.0f, 0.5f * 120 / 256},
                                           VolumeCase{true, 1.0f, 0.5f}));

TEST_F(BassAudio, StoppedStreamContinuesWhereItStopped)
{
    // Every frame of the file reaches the output exactly once: a restart would repeat the part played
    // before the stop.
    const std::string wav = dir.file("music.wav");
    const std::string mixFile = dir.file("mix.raw");
    // 26460 frames, 0.6 s. The stop comes after 250 ms, so about 0.35 s is left to play after the
    // pause.
    const std::size_t frames = kSecond * 6 / 10;
    WriteConstantWav(wav, 0.5, frames);
    UseAudioDriver("disk", mixFile);
    ASSERT_TRUE(BASS_Init(-1, 44100));
    const HSTREAM stream = BASS_StreamCreateFile(wav);
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(BASS_ChannelStop(stream));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    ASSERT_TRUE(WaitUntilStopped(stream));
    ASSERT_TRUE(BASS_Free());
    // The sounding frames match the file's length within 2. A restart from the beginning would add
    // about 250 ms of repeated frames.
    EXPECT_NEAR(SoundingFrames(ReadMix(mixFile)), frames, 2u);
}

} // namespace
