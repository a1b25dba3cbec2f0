// The nine effects: loading from the data folder, the sound switch, the index guard, overlapping
// playbacks, missing files and a machine without sound.
#include "platform/sound_effects.h"
#include "platform/support/audio_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace audio_test;

namespace
{

// The volume setting is divided by 256, so 225 plays at 225 / 256 = 0.87890625 of full level, as
// the last test checks.
constexpr std::int32_t kDefaultVolume = 225;
const char *const kFiles[] = {"connect.ogg", "correct.ogg",  "disconnect.ogg", "endgame.ogg", "message.ogg",
                              "move.ogg",    "movehint.ogg", "stmove.ogg",     "move2.ogg"}; // by Sound index

// Both SetUp and TearDown select the dummy driver. setenv changes the whole process, so a test
// that picks another driver cannot leak it into the next test.
class SoundEffects : public ::testing::Test
{
  protected:
    void SetUp() override { UseAudioDriver("dummy"); }
    void TearDown() override { UseAudioDriver("dummy"); }
    // gtest builds a new fixture for each test, so each test starts with an uninitialised
    // TSoundEffects.
    TSoundEffects fx;
};

TEST_F(SoundEffects, ShippedEffectsLoadAndPlayByIndex)
{
    fx.InitSound(SourceDataFolder());
    ASSERT_TRUE(fx.SOUND_Inited);
    for (HSAMPLE s : {fx.smpl_connect, fx.smpl_correct, fx.smpl_disconnect, fx.smpl_endgame, fx.smpl_message,
                      fx.smpl_move, fx.smpl_move2, fx.smpl_movehint, fx.smpl_stmove})
        EXPECT_NE(s, 0u);
    // Indices 0 to 8 cover all nine effects. Each playback is expected to start at once and report
    // BASS_ACTIVE_PLAYING.
    for (std::uint32_t index = 0; index <= 8; ++index) {
        const HCHANNEL channel = fx.PlaySound(index, true, kDefaultVolume);
        ASSERT_NE(channel, 0u) << kFiles[index];
        EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING) << kFiles[index];
    }
}

TEST_F(SoundEffects, SwitchOffAndUnknownIndexStaySilent)
{
    fx.InitSound(SourceDataFolder());
    ASSERT_TRUE(fx.SOUND_Inited) << "loaded whatever the switch says";
    // The second argument is the sound switch. When it is off, PlaySound returns 0 even though
    // every sample is loaded.
    EXPECT_EQ(fx.PlaySound(SND_MOVE, false, kDefaultVolume), 0u);
    // 9 is one past the last index, and 0xFFFFFFFF checks that a huge index is refused rather than
    // wrapped.
    EXPECT_EQ(fx.PlaySound(9, true, kDefaultVolume), 0u);
    EXPECT_EQ(fx.PlaySound(0xFFFFFFFFu, true, kDefaultVolume), 0u);
    EXPECT_NE(fx.PlaySound(SND_MOVE, true, kDefaultVolume), 0u) << "switching on works at once";
}

TEST_F(SoundEffects, EffectsOverlapAndTheFourthMoveTakesTheOldest)
{
    fx.InitSound(SourceDataFolder());
    const HCHANNEL hint = fx.PlaySound(SND_MOVEHINT, true, kDefaultVolume);
    // The fourth move playback is expected to stop only the first one. The move effect therefore
    // keeps at most three overlapping playbacks, and the hint started earlier is untouched.
    HCHANNEL move[4];
    for (HCHANNEL &m : move)
        m = fx.PlaySound(SND_MOVE, true, kDefaultVolume);
    EXPECT_EQ(BASS_ChannelIsActive(move[0]), BASS_ACTIVE_STOPPED);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(BASS_ChannelIsActive(move[i]), BASS_ACTIVE_PLAYING) << i;
    EXPECT_EQ(BASS_ChannelIsActive(hint), BASS_ACTIVE_PLAYING) << "a new effect never stops another";
}

TEST_F(SoundEffects, MissingFileSilencesOnlyItsOwnEffect)
{
    TempDir data;
    // Every file except endgame.ogg is copied into the temporary folder, which TempDir deletes at
    // the end of the test.
    for (const char *name : kFiles)
        if (std::string(name) != "endgame.ogg")
            std::filesystem::copy_file(std::filesystem::path(SourceDataFolder()) / name, data.path() / name);
    fx.InitSound(data.path().string());
    ASSERT_TRUE(fx.SOUND_Inited);
    // The absent file leaves only its sample handle at 0. Initialisation still succeeds, and
    // neighbouring indices 0 and 8 still play.
    EXPECT_EQ(fx.smpl_endgame, 0u);
    EXPECT_EQ(fx.PlaySound(SND_ENDGAME, true, kDefaultVolume), 0u);
    EXPECT_NE(fx.PlaySound(SND_CONNECT, true, kDefaultVolume), 0u);
    EXPECT_NE(fx.PlaySound(SND_MOVE2, true, kDefaultVolume), 0u);
}

TEST_F(SoundEffects, WithoutSoundTheGameRunsSilent)
{
    // An unknown SDL driver makes initialisation fail, so no sample is loaded and every index
    // plays nothing.
    UseAudioDriver("no-such-driver");
    fx.InitSound(SourceDataFolder());
    EXPECT_FALSE(fx.SOUND_Inited);
    EXPECT_EQ(fx.smpl_move, 0u) << "no file is loaded";
    for (std::uint32_t index = 0; index <= 8; ++index)
        EXPECT_EQ(fx.PlaySound(index, true, kDefaultVolume), 0u);
    fx.FreeSound();
    // BASS_Free fails when the library is not initialised, which shows FreeSound left nothing open
    // after the failed start.
    EXPECT_FALSE(BASS_Free()) << "nothing was left open";
}

TEST_F(SoundEffects, FreeSoundReleasesTheLibrary)
{
    fx.InitSound(SourceDataFolder());
    const HCHANNEL channel = fx.PlaySound(SND_ENDGAME, true, kDefaultVolume);
    fx.FreeSound();
    EXPECT_FALSE(fx.SOUND_Inited);
    EXPECT_EQ(fx.PlaySound(SND_ENDGAME, true, kDefaultVolume), 0u);
    // A channel started before FreeSound counts as stopped afterwards. A second InitSound brings
    // the library back.
    EXPECT_EQ(BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
    fx.InitSound(SourceDataFolder());
    EXPECT_TRUE(fx.SOUND_Inited) << "the library starts again";
}

// Each index plays its own file at the setting / 256: every file holds its own constant level, and the
// mix shows which one sounded and how loud.
TEST_F(SoundEffects, EachIndexPlaysItsFileAtSettingOver256)
{
    TempDir data;
    const std::string mixFile = data.file("mix.raw");
    // Levels run from 0.1 at index 0 to 0.74 at index 8, so each file's peak in the mix shows
    // which index sounded.
    auto levelOf = [](std::uint32_t index) { return 0.1 + 0.08 * index; };
    for (std::uint32_t index = 0; index <= 8; ++index)
        WriteConstantWav(data.file(kFiles[index]), levelOf(index), 2205); // the content decides the format
    for (std::uint32_t index = 0; index <= 8; ++index) {
        // Odd indices use 64 and even ones 225. For index 1 the expected peak is 0.18 × 64 / 256 =
        // 0.045.
        const std::int32_t setting = index % 2 ? 64 : 225;
        SCOPED_TRACE(kFiles[index]);
        // The disk driver writes the mix to mixFile. The driver is set before each InitSound, and
        // the mix is read only after the playback has stopped and FreeSound has run.
        UseAudioDriver("disk", mixFile);
        fx.InitSound(data.path().string());
        const HCHANNEL channel = fx.PlaySound(index, true, setting);
        ASSERT_NE(channel, 0u);
        ASSERT_TRUE(WaitUntilStopped(channel));
        fx.FreeSound();
        EXPECT_NEAR(PeakOf(ReadMix(mixFile)), levelOf(index) * setting / 256.0, 1e-4);
    }
    EXPECT_FLOAT_EQ(TSoundEffects::VolumeOf(225), 0.87890625f);
}

} // namespace
