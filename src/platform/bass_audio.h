// The audio library the game talks to: version, start and end, sound samples with a fixed number of
// simultaneous playbacks, and music streams played from a file. It runs on SDL2_mixer.
//
// Handles are non-zero 32-bit numbers; 0 means failure. Every call is safe before a successful
// BASS_Init, after a failed one and after BASS_Free: it then fails (0 / false) and does nothing, so a
// machine without a sound device runs the game silently.
//
// Calls may come from any thread; the game makes them all on the main thread.
#pragma once

#include <cstdint>
#include <string>

using HSAMPLE = std::uint32_t;  // a loaded sample
using HCHANNEL = std::uint32_t; // one playback of a sample
using HSTREAM = std::uint32_t;  // a music stream

// The only attribute there is: the volume of a playback or stream, 0 (silent) to 1 (full).
inline constexpr std::uint32_t BASS_ATTRIB_VOL = 2;

// BASS_ChannelIsActive results.
inline constexpr std::uint32_t BASS_ACTIVE_STOPPED = 0;
inline constexpr std::uint32_t BASS_ACTIVE_PLAYING = 1;

// The version of this layer: 2.4 in the high 16 bits.
std::uint32_t BASS_GetVersion();

// Opens the output device (-1 = the default one) at the given rate. Fails without a device, when the
// device is already open, or for any other device number.
bool BASS_Init(int device, std::uint32_t freq);

// Stops every sound, frees every sample and stream, and closes the device. False when it was not open.
bool BASS_Free();

// Loads a whole sound file (OGG Vorbis or WAV; the file's content decides, not its name) with room for
// `max` simultaneous playbacks. 0 when the file is missing or unreadable.
HSAMPLE BASS_SampleLoad(const std::string &file, std::uint32_t max);

// A playback of the sample, ready to be given a volume and played. A free one when there is one; when
// all `max` are busy, the one that has played longest is stopped and taken over (its old handle is dead
// from then on). A new playback's volume is 1.
HCHANNEL BASS_SampleGetChannel(HSAMPLE sample);

// Opens a music file as a stream that plays it once. 0 when it cannot be opened.
HSTREAM BASS_StreamCreateFile(const std::string &file);

// Releases a stream, silencing it first.
bool BASS_StreamFree(HSTREAM stream);

// Plays a sample playback from its start, or a stream from where it was stopped (from its start when it
// has never played or has reached its end). `restart` starts either from the beginning. Only one stream
// sounds at a time: playing another stream stops the one that was playing.
bool BASS_ChannelPlay(std::uint32_t handle, bool restart);

// Halts a playback or stream; a stopped stream stays and continues where it stopped when played again.
bool BASS_ChannelStop(std::uint32_t handle);

// BASS_ACTIVE_PLAYING while a playback or stream is sounding; BASS_ACTIVE_STOPPED before it plays,
// after its end, after a stop, and for a dead handle.
std::uint32_t BASS_ChannelIsActive(std::uint32_t handle);

// Sets BASS_ATTRIB_VOL of a playback or stream; the value is clipped to 0..1. A sample playback takes
// the volume exactly, a stream in steps of 1/128. It applies at once, also to a sound already playing.
bool BASS_ChannelSetAttribute(std::uint32_t handle, std::uint32_t attrib, float value);
