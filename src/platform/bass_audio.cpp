/*
 * Provides a small BASS-style audio interface on SDL_mixer, with all state in one function-local
 * static Audio guarded by its mutex. Each loaded sample owns its own run of mixer channels, one
 * Slot apiece. BASS_SampleGetChannel hands a slot out under a fresh handle, and playing it
 * registers ApplyGain so that the slot's atomic gain scales each block on the mixer thread.
 * Streams share the mixer's single music line, which onAir says who holds; stopping a stream
 * pauses it, so playing it again resumes it. Every call but BASS_GetVersion does nothing while the
 * device is closed.
 */
#include "platform/bass_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

constexpr std::uint32_t kVersion = 0x02040000;
constexpr int kChunkSamples = 1024; // about 23 ms at 44.1 kHz
// The most playbacks one sample may have at once; BASS_SampleLoad refuses a max of 0 or above
// this.
constexpr std::uint32_t kMaxPlaybacks = 64;

// One of a sample's mixer channels. The gain is read by the mixer thread inside the channel's effect, so
// it is atomic; everything else is guarded by the layer's mutex.
struct Slot {
    int mixChannel = 0;
    HCHANNEL handle = 0;     // 0 while the slot has never been handed out
    std::uint64_t stamp = 0; // when it was handed out or started: the smallest has played longest
    bool pending = false;    // handed out, not played yet
    std::atomic<float> gain{1.0f};
};

struct Sample {
    HSAMPLE handle = 0;
    Mix_Chunk *chunk = nullptr;
    std::vector<std::unique_ptr<Slot>> slots;
};

struct Stream {
    HSTREAM handle = 0;
    Mix_Music *music = nullptr;
    float volume = 1.0f;
    bool halted = false; // stopped by BASS_ChannelStop: paused in the mixer, continues on play
};

struct Audio {
    std::mutex lock;
    bool open = false;
    // Starts at 1 because 0 is what every handle-returning call gives back on failure.
    std::uint32_t nextHandle = 1;
    // Counts hand-outs and starts of slots; each slot's stamp takes the next value, so the oldest
    // can be found when every slot is busy.
    std::uint64_t clock = 0;
    int mixChannels = 0;
    std::vector<std::unique_ptr<Sample>> samples;
    std::vector<std::unique_ptr<Stream>> streams;
    Stream *onAir = nullptr; // the stream that owns the mixer's music line

    // A program that ends without BASS_Free must not leave the mixer thread reading freed slots.
    ~Audio()
    {
        if (open) Close();
    }

    void Close()
    {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        onAir = nullptr;
        for (auto &s : streams)
            Mix_FreeMusic(s->music);
        for (auto &s : samples)
            Mix_FreeChunk(s->chunk);
        Mix_CloseAudio(); // the mixer thread has ended here: the slots' gains may go
        streams.clear();
        samples.clear();
        mixChannels = 0;
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open = false;
    }

    std::uint32_t NewHandle()
    {
        const std::uint32_t h = nextHandle++;
        // Once the counter wraps past its largest value it skips 0, which callers read as failure.
        if (nextHandle == 0) nextHandle = 1;
        return h;
    }
};

Audio &TheAudio()
{
    static Audio audio;
    return audio;
}

// Runs on the mixer thread for each block of a playing channel: scales the block by the playback's volume.
// The device is opened for 32-bit float samples, so the block holds floats.
void ApplyGain(int, void *stream, int len, void *udata)
{
    const float gain = static_cast<const std::atomic<float> *>(udata)->load(std::memory_order_relaxed);
    // At full gain the block is left untouched; otherwise len is in bytes, so a 4096-byte block
    // scales 1024 floats.
    if (gain == 1.0f) return;
    auto *samples = static_cast<float *>(stream);
    const int count = len / static_cast<int>(sizeof(float));
    for (int i = 0; i < count; ++i)
        samples[i] *= gain;
}

int MusicVolumeSteps(float volume)
{
    // Maps 0..1 onto the mixer's 0..MIX_MAX_VOLUME steps, rounding: 0.5 gives 64 of 128.
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

Slot *FindSlot(Audio &a, std::uint32_t handle, Sample **owner = nullptr)
{
    for (auto &s : a.samples)
        for (auto &slot : s->slots)
            if (slot->handle == handle) {
                if (owner) *owner = s.get();
                return slot.get();
            }
    return nullptr;
}

Stream *FindStream(Audio &a, std::uint32_t handle)
{
    for (auto &s : a.streams)
        if (s->handle == handle) return s.get();
    return nullptr;
}

bool SlotSounding(const Slot &slot)
{
    // True only for a slot that has been handed out, played and is still on its mixer channel; a
    // pending or never-used slot never counts as sounding.
    return slot.handle != 0 && !slot.pending && Mix_Playing(slot.mixChannel) != 0;
}

bool StreamSounding(const Audio &a, const Stream &s)
{
    // Only the stream holding the music line can sound, and a paused one counts as stopped.
    return a.onAir == &s && !s.halted && Mix_PlayingMusic() != 0;
}

bool PlaySlot(Audio &a, Sample &sample, Slot &slot, bool restart)
{
    if (SlotSounding(slot) && !restart) return true;
    // Halting removes the effects of the previous playback; register ours once, then start.
    Mix_HaltChannel(slot.mixChannel);
    Mix_UnregisterAllEffects(slot.mixChannel);
    // If registering the effect or starting the chunk fails, the call returns before pending and
    // stamp change.
    if (Mix_RegisterEffect(slot.mixChannel, ApplyGain, nullptr, &slot.gain) == 0) return false;
    if (Mix_PlayChannel(slot.mixChannel, sample.chunk, 0) < 0) return false;
    slot.pending = false;
    // The new stamp makes this the newest playback, the last one taken over when every slot is
    // busy.
    slot.stamp = ++a.clock;
    return true;
}

bool PlayStream(Audio &a, Stream &s, bool restart)
{
    // The same stream already holds the line: a halted one resumes from its pause with its volume
    // set again, and a playing one goes on, unless restart is set.
    if (a.onAir == &s && Mix_PlayingMusic() != 0 && !restart) {
        if (s.halted) {
            Mix_VolumeMusic(MusicVolumeSteps(s.volume));
            Mix_ResumeMusic();
            s.halted = false;
        }
        return true;
    }
    // The previous holder loses the line, so its pause no longer applies, and a later play of it
    // starts from the beginning.
    if (a.onAir && a.onAir != &s) a.onAir->halted = false;
    Mix_HaltMusic();
    Mix_ResumeMusic(); // a paused line would start the new music paused
    a.onAir = &s;
    s.halted = false;
    Mix_VolumeMusic(MusicVolumeSteps(s.volume));
    if (Mix_PlayMusic(s.music, 0) < 0) {
        a.onAir = nullptr;
        return false;
    }
    return true;
}

} // namespace

std::uint32_t BASS_GetVersion()
{
    return kVersion;
}

bool BASS_Init(int device, std::uint32_t freq)
{
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    // Accepts only the default device (-1) and rates from 1 to 192000 Hz, and only while the
    // device is closed.
    if (a.open || device != -1 || freq == 0 || freq > 192000) return false;
    // SDL would otherwise turn SIGINT and SIGTERM into quit events that nobody reads, and the program
    // could no longer be ended by a signal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_OGG);
    // Opens stereo 32-bit float output, the format ApplyGain assumes.
    if (Mix_OpenAudioDevice(static_cast<int>(freq), AUDIO_F32SYS, 2, kChunkSamples, nullptr, 0) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(0);
    a.mixChannels = 0;
    a.open = true;
    return true;
}

bool BASS_Free()
{
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    if (!a.open) return false;
    a.Close();
    return true;
}

HSAMPLE BASS_SampleLoad(const std::string &file, std::uint32_t max)
{
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    if (!a.open || max == 0 || max > kMaxPlaybacks) return 0;
    Mix_Chunk *chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) return 0;
    const int first = a.mixChannels;
    // Channels are appended per sample: with 3 and then 4 playbacks loaded, the second sample gets
    // channels 3 to 6.
    const int total = first + static_cast<int>(max);
    // Mix_AllocateChannels returns the count it got; on a short count the chunk is freed and
    // mixChannels stays as it was.
    if (Mix_AllocateChannels(total) != total) {
        Mix_FreeChunk(chunk);
        return 0;
    }
    a.mixChannels = total;
    auto sample = std::make_unique<Sample>();
    sample->handle = a.NewHandle();
    sample->chunk = chunk;
    for (int c = first; c < total; ++c) {
        auto slot = std::make_unique<Slot>();
        slot->mixChannel = c;
        sample->slots.push_back(std::move(slot));
    }
    a.samples.push_back(std::move(sample));
    return a.samples.back()->handle;
}

HCHANNEL BASS_SampleGetChannel(HSAMPLE sample)
{
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    if (!a.open || sample == 0) return 0;
    auto it = std::find_if(a.samples.begin(), a.samples.end(), [&](auto &s) { return s->handle == sample; });
    if (it == a.samples.end()) return 0;
    auto &slots = (*it)->slots;
    // A slot is free if it was never handed out, or if it is neither pending nor sounding.
    auto isFree = [](const auto &slot) {
        return slot->handle == 0 || (!slot->pending && !SlotSounding(*slot));
    };
    auto chosen = std::find_if(slots.begin(), slots.end(), isFree);
    // Every slot is busy: the one with the smallest stamp, handed out or started longest ago, is
    // taken over.
    if (chosen == slots.end())
        chosen = std::min_element(slots.begin(), slots.end(),
                                  [](const auto &x, const auto &y) { return x->stamp < y->stamp; });
    Slot &slot = **chosen;
    // The taken channel is silenced and gets a new handle, so calls with the old handle no longer
    // find this slot.
    Mix_HaltChannel(slot.mixChannel);
    slot.handle = a.NewHandle();
    slot.pending = true;
    slot.stamp = ++a.clock;
    // Every hand-out starts at full volume, whatever the slot's previous playback used.
    slot.gain.store(1.0f, std::memory_order_relaxed);
    return slot.handle;
}

HSTREAM BASS_StreamCreateFile(const std::string &file)
{
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    if (!a.open) return 0;
    Mix_Music *music = Mix_LoadMUS(file.c_str());
    if (!music) return 0;
    auto stream = std::make_unique<Stream>();
    stream->handle = a.NewHandle();
    stream->music = music;
    a.streams.push_back(std::move(stream));
    return a.streams.back()->handle;
}

bool BASS_StreamFree(HSTREAM stream)
{
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    if (!a.open || stream == 0) return false;
    auto it = std::find_if(a.streams.begin(), a.streams.end(), [&](auto &s) { return s->handle == stream; });
    if (it == a.streams.end()) return false;
    // Freeing the stream that holds the line halts the line and clears any pause, so the next
    // stream does not start paused.
    if (a.onAir == it->get()) {
        Mix_HaltMusic();
        Mix_ResumeMusic();
        a.onAir = nullptr;
    }
    Mix_FreeMusic((*it)->music);
    a.streams.erase(it);
    return true;
}

bool BASS_ChannelPlay(std::uint32_t handle, bool restart)
{
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    if (!a.open || handle == 0) return false;
    Sample *owner = nullptr;
    if (Slot *slot = FindSlot(a, handle, &owner)) return PlaySlot(a, *owner, *slot, restart);
    if (Stream *s = FindStream(a, handle)) return PlayStream(a, *s, restart);
    return false;
}

bool BASS_ChannelStop(std::uint32_t handle)
{
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    if (!a.open || handle == 0) return false;
    if (Slot *slot = FindSlot(a, handle)) {
        Mix_HaltChannel(slot->mixChannel);
        // The slot keeps its handle, so a later play starts the sample again from the beginning.
        slot->pending = false;
        return true;
    }
    if (Stream *s = FindStream(a, handle)) {
        // A sounding stream is paused and marked halted, so BASS_ChannelPlay resumes it where it
        // stopped; a stream that is not sounding is left alone and the call still succeeds.
        if (StreamSounding(a, *s)) {
            Mix_PauseMusic();
            s->halted = true;
        }
        return true;
    }
    return false;
}

std::uint32_t BASS_ChannelIsActive(std::uint32_t handle)
{
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    // A closed device or an unknown handle is reported as stopped, not as an error.
    if (!a.open || handle == 0) return BASS_ACTIVE_STOPPED;
    if (Slot *slot = FindSlot(a, handle))
        return SlotSounding(*slot) ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED;
    if (Stream *s = FindStream(a, handle))
        return StreamSounding(a, *s) ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED;
    return BASS_ACTIVE_STOPPED;
}

bool BASS_ChannelSetAttribute(std::uint32_t handle, std::uint32_t attrib, float value)
{
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    if (!a.open || handle == 0 || attrib != BASS_ATTRIB_VOL || std::isnan(value)) return false;
    // Clamps the volume to 0..1: 1.5 plays at 1 and -0.2 at 0. NaN was already refused above.
    const float volume = std::clamp(value, 0.0f, 1.0f);
    if (Slot *slot = FindSlot(a, handle)) {
        slot->gain.store(volume, std::memory_order_relaxed);
        return true;
    }
    if (Stream *s = FindStream(a, handle)) {
        s->volume = volume;
        // A stream that does not hold the line keeps the volume, and PlayStream applies it when
        // the stream takes the line.
        if (a.onAir == s) Mix_VolumeMusic(MusicVolumeSteps(volume));
        return true;
    }
    return false;
}
