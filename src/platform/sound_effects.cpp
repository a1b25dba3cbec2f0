/*
 * Starts the audio library, loads the nine effect samples into their handle fields and plays one
 * by index on a fresh channel at the chosen volume. SOUND_Inited gates playback and tells
 * FreeSound whether the library must be freed.
 */
#include "platform/sound_effects.h"

namespace
{

// Passed to each sample load: how many playbacks of one effect can sound at once.
constexpr std::uint32_t kPlaybacksPerEffect = 3;
constexpr std::uint32_t kLibraryVersion = 0x0204;
constexpr std::uint32_t kMixRate = 44100;

} // namespace

void TSoundEffects::InitSound(const std::string &dataFolder)
{
    FreeSound();
    // FreeSound runs first, so a second call releases the earlier library and zeroes the handles.
    // Either early return leaves SOUND_Inited false, so PlaySound stays silent.
    if ((BASS_GetVersion() >> 16) != kLibraryVersion) return;
    if (!BASS_Init(-1, kMixRate)) return;
    struct Entry {
        const char *file;
        HSAMPLE TSoundEffects::*field;
    };
    // The order in which they are loaded.
    static constexpr Entry kFiles[] = {
        {"connect.ogg", &TSoundEffects::smpl_connect},       {"correct.ogg", &TSoundEffects::smpl_correct},
        {"disconnect.ogg", &TSoundEffects::smpl_disconnect}, {"endgame.ogg", &TSoundEffects::smpl_endgame},
        {"message.ogg", &TSoundEffects::smpl_message},       {"move.ogg", &TSoundEffects::smpl_move},
        {"move2.ogg", &TSoundEffects::smpl_move2},           {"movehint.ogg", &TSoundEffects::smpl_movehint},
        {"stmove.ogg", &TSoundEffects::smpl_stmove},
    };
    for (const Entry &e : kFiles)
        this->*e.field = BASS_SampleLoad(dataFolder + "/" + e.file, kPlaybacksPerEffect);
    // Set once the library has started, whatever each load returned.
    SOUND_Inited = true;
}

HSAMPLE TSoundEffects::SampleOf(std::uint32_t index) const
{
    // Maps by name, not by load order: move2 is loaded seventh but has index 8.
    switch (index) {
    case SND_CONNECT:
        return smpl_connect;
    case SND_CORRECT:
        return smpl_correct;
    case SND_DISCONNECT:
        return smpl_disconnect;
    case SND_ENDGAME:
        return smpl_endgame;
    case SND_MESSAGE:
        return smpl_message;
    case SND_MOVE:
        return smpl_move;
    case SND_MOVEHINT:
        return smpl_movehint;
    case SND_STMOVE:
        return smpl_stmove;
    case SND_MOVE2:
        return smpl_move2;
    default:
        return 0;
    }
}

HCHANNEL TSoundEffects::PlaySound(std::uint32_t index, bool soundOn, std::int32_t soundVolume) const
{
    // Because the index bound is checked here, SampleOf's default is never reached from this path.
    // A volume of 225 becomes about 0.88.
    if (!SOUND_Inited || !soundOn || index > SND_MOVE2) return 0;
    const HCHANNEL channel = BASS_SampleGetChannel(SampleOf(index));
    BASS_ChannelSetAttribute(channel, BASS_ATTRIB_VOL, VolumeOf(soundVolume));
    return BASS_ChannelPlay(channel, false) ? channel : 0;
}

void TSoundEffects::FreeSound()
{
    if (SOUND_Inited) BASS_Free();
    SOUND_Inited = false;
    smpl_connect = smpl_correct = smpl_disconnect = smpl_endgame = smpl_message = 0;
    smpl_move = smpl_move2 = smpl_movehint = smpl_stmove = 0;
}
