// The game's nine sound effects: loaded once from the data folder when the main window is created,
// played by number, freed with the audio library when the window is destroyed. The main window's
// InitSound and PlaySound forward here.
#pragma once

#include "platform/bass_audio.h"

#include <cstdint>
#include <string>

// Sound index: the argument of PlaySound.
enum TSoundIndex : std::uint32_t {
    SND_CONNECT = 0,
    SND_CORRECT = 1,
    SND_DISCONNECT = 2,
    SND_ENDGAME = 3,
    SND_MESSAGE = 4,
    SND_MOVE = 5,
    SND_MOVEHINT = 6,
    SND_STMOVE = 7,
    SND_MOVE2 = 8,
};

class TSoundEffects
{
  public:
    TSoundEffects() = default;
    TSoundEffects(const TSoundEffects &) = delete;
    TSoundEffects &operator=(const TSoundEffects &) = delete;
    ~TSoundEffects() { FreeSound(); }

    // Starts the audio library and loads the nine files from dataFolder ("connect.ogg" ...), whatever the
    // sound switch says. When the library is of another version or cannot start, SOUND_Inited stays
    // false and every effect stays silent; a file that fails to load leaves its own effect silent.
    void InitSound(const std::string &dataFolder);

    // Plays an effect at soundVolume / 256 when the library started, soundOn is set and index is a
    // Sound index; otherwise does nothing. A new effect never stops another: up to three playbacks of
    // one effect sound together, and a fourth takes over the oldest. Returns the playback, 0 when
    // nothing was started.
    HCHANNEL PlaySound(std::uint32_t index, bool soundOn, std::int32_t soundVolume) const;

    // Frees the audio library (with every sample and music stream) when it was started.
    void FreeSound();

    // The effect volume as the library takes it: setting / 256.
    static float VolumeOf(std::int32_t setting) { return static_cast<float>(setting) / 256.0f; }

    bool SOUND_Inited = false;
    HSAMPLE smpl_connect = 0;
    HSAMPLE smpl_correct = 0;
    HSAMPLE smpl_disconnect = 0;
    HSAMPLE smpl_endgame = 0;
    HSAMPLE smpl_message = 0;
    HSAMPLE smpl_move = 0;
    HSAMPLE smpl_move2 = 0;
    HSAMPLE smpl_movehint = 0;
    HSAMPLE smpl_stmove = 0;

  private:
    HSAMPLE SampleOf(std::uint32_t index) const;
};
