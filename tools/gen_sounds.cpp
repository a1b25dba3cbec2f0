// Writes the game's sound effects (and its music loops) as OGG Vorbis files, synthesised from scratch.
// The output is the same on every run: a fixed random seed, fixed stream serial numbers.
//
//   gen_sounds <DATA folder>          the nine effects into the folder and the music into its MUSIC/
//
// Every sound starts and ends in silence (short fades, no DC), is normalised to its peak level, and is
// 44.1 kHz: mono for the effects, stereo for the music.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

using Track = std::vector<double>;

std::size_t Frames(double seconds)
{
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

// xorshift64*: the same noise on every machine.
class Noise
{
  public:
    explicit Noise(std::uint64_t seed) : state_(seed ? seed : 1) {}
    double Next() // -1 .. 1
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const std::uint64_t r = state_ * 2685821657736338717ULL;
        return static_cast<double>(r >> 11) / static_cast<double>(1ULL << 52) - 1.0;
    }

  private:
    std::uint64_t state_;
};

// Second-order filter after the well-known audio-EQ cookbook formulas.
class Biquad
{
  public:
    static Biquad LowPass(double f, double q) { return Make(f, q, 0); }
    static Biquad HighPass(double f, double q) { return Make(f, q, 1); }
    static Biquad BandPass(double f, double q) { return Make(f, q, 2); }

    double Process(double x)
    {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }
    void Run(Track &t)
    {
        for (double &s : t)
            s = Process(s);
    }

  private:
    static Biquad Make(double f, double q, int kind)
    {
        const double w = 2 * kPi * f / kRate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        Biquad b;
        double b0 = 0, b1 = 0, b2 = 0;
        switch (kind) {
        case 0:
            b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
            break;
        case 1:
            b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
            break;
        default:
            b0 = alpha, b1 = 0, b2 = -alpha;
            break;
        }
        const double a0 = 1 + alpha;
        b.b0_ = b0 / a0;
        b.b1_ = b1 / a0;
        b.b2_ = b2 / a0;
        b.a1_ = -2 * c / a0;
        b.a2_ = (1 - alpha) / a0;
        return b;
    }
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A smooth rise from 0 to 1 over `attack` seconds (raised cosine), then an exponential decay with time
// constant `decay`: the envelope of a struck or plucked sound.
double StrikeEnvelope(double t, double attack, double decay)
{
    if (t < 0) return 0;
    const double rise = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
    return rise * std::exp(-t / decay);
}

// A damped sinusoid: one resonance of a struck body.
void AddMode(Track &out, double start, double freq, double amp, double decay, double attack = 0.0004)
{
    const std::size_t from = Frames(start);
    const std::size_t len = std::min(out.size() - std::min(out.size(), from), Frames(decay * 9));
    for (std::size_t i = 0; i < len; ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[from + i] += amp * StrikeEnvelope(t, attack, decay) * std::sin(2 * kPi * freq * t);
    }
}

// A short band-limited noise burst: the contact noise of a hit.
void AddNoiseBurst(Track &out, Noise &noise, double start, double centre, double q, double amp, double decay)
{
    Biquad band = Biquad::BandPass(centre, q);
    const std::size_t from = Frames(start);
    const std::size_t len = std::min(out.size() - std::min(out.size(), from), Frames(decay * 9));
    for (std::size_t i = 0; i < len; ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[from + i] += amp * StrikeEnvelope(t, 0.0003, decay) * band.Process(noise.Next());
    }
}

// A struck bar or bell: a set of (ratio, level, decay) partials over one fundamental, plus a soft
// mallet tick.
struct Partial {
    double ratio, level, decay;
};

void AddBell(Track &out, Noise &noise, double start, double f0, double amp,
             const std::vector<Partial> &partials)
{
    for (const Partial &p : partials)
        AddMode(out, start, f0 * p.ratio, amp * p.level, p.decay, 0.0015);
    AddNoiseBurst(out, noise, start, std::min(f0 * 3, 9000.0), 1.2, amp * 0.08, 0.002);
}

const std::vector<Partial> kGlockenspiel = {
    {1, 1, 0.5}, {2.756, 0.3, 0.28}, {5.404, 0.12, 0.14}, {8.933, 0.05, 0.07}};
const std::vector<Partial> kMarimba = {{1, 1, 0.45}, {3.93, 0.22, 0.09}, {9.2, 0.05, 0.03}};

// A soft two-operator FM tone (electric-piano like): the modulation index falls with time, so the tone
// starts bright and mellows.
void AddFmTone(Track &out, double start, double freq, double amp, double attack, double decay, double ratio,
               double index, double indexDecay)
{
    const std::size_t from = Frames(start);
    const std::size_t len = std::min(out.size() - std::min(out.size(), from), Frames(decay * 9));
    for (std::size_t i = 0; i < len; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double mod = index * std::exp(-t / indexDecay) * std::sin(2 * kPi * freq * ratio * t);
        out[from + i] += amp * StrikeEnvelope(t, attack, decay) * std::sin(2 * kPi * freq * t + mod);
    }
}

// A sine whose pitch glides from f1 to f2 (exponentially) over `glide` seconds: a bubble-like blip.
void AddGlide(Track &out, double start, double f1, double f2, double glide, double amp, double attack,
              double decay)
{
    const std::size_t from = Frames(start);
    const std::size_t len = std::min(out.size() - std::min(out.size(), from), Frames(decay * 9));
    double phase = 0;
    for (std::size_t i = 0; i < len; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = f1 * std::pow(f2 / f1, std::min(t / glide, 1.0));
        phase += 2 * kPi * f / kRate;
        out[from + i] += amp * StrikeEnvelope(t, attack, decay) * std::sin(phase);
    }
}

double PeakOf(const Track &t)
{
    double peak = 0;
    for (double s : t)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// Removes DC and rumble, fades both ends to silence, and scales the peak to peakDb (dBFS).
void Finish(Track &t, double peakDb, double fadeOut = 0.01)
{
    Biquad::HighPass(25, 0.707).Run(t);
    const std::size_t in = std::min(t.size(), Frames(0.0005));
    for (std::size_t i = 0; i < in; ++i)
        t[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(in));
    const std::size_t out = std::min(t.size(), Frames(fadeOut));
    for (std::size_t i = 0; i < out; ++i)
        t[t.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(out));
    const double peak = PeakOf(t);
    if (peak <= 0) return;
    const double gain = std::pow(10.0, peakDb / 20.0) / peak;
    for (double &s : t)
        s *= gain;
}

// --- the effects ---------------------------------------------------------------------------------------

// A wooden disc set down on a wooden board: contact noise, a few body resonances, a low board thump, and
// a faint second touch as the disc settles. `tone` shifts the disc's resonances.
Track WoodenDisc(std::uint64_t seed, double tone, double settle)
{
    Track t(Frames(0.26));
    Noise noise(seed);
    const double level[] = {1.0, settle};
    for (int hit = 0; hit < 2; ++hit) {
        const double at = hit == 0 ? 0.0 : 0.016;
        const double a = level[hit];
        AddNoiseBurst(t, noise, at, 3000 * tone, 0.9, 0.9 * a, 0.0035);
        AddMode(t, at, 610 * tone, 1.0 * a, 0.040);
        AddMode(t, at, 1330 * tone, 0.55 * a, 0.026);
        AddMode(t, at, 2260 * tone, 0.32 * a, 0.015);
        AddMode(t, at, 3490 * tone, 0.16 * a, 0.008);
        AddMode(t, at, 165, 0.55 * a, 0.055, 0.0015);
    }
    Biquad::LowPass(9000, 0.707).Run(t);
    Finish(t, -3.0, 0.03);
    return t;
}

Track Move()
{
    return WoodenDisc(0x51A7E, 1.0, 0.22);
}

// The other disc style: a harder, brighter disc that clicks a little higher and settles sooner.
Track Move2()
{
    return WoodenDisc(0xC1A55, 1.32, 0.12);
}

// The move without the flip animation: one short, dry tap.
Track StaticMove()
{
    Track t(Frames(0.16));
    Noise noise(0x57A71C);
    AddNoiseBurst(t, noise, 0, 4200, 1.1, 0.8, 0.0025);
    AddMode(t, 0, 980, 1.0, 0.022);
    AddMode(t, 0, 2350, 0.4, 0.010);
    AddMode(t, 0, 230, 0.35, 0.030, 0.0015);
    Finish(t, -3.0, 0.02);
    return t;
}

// The pointer reaches a square where a move is possible: a soft, short tick. Quieter than the others,
// since it sounds often.
Track Correct()
{
    Track t(Frames(0.07));
    AddMode(t, 0, 2480, 1.0, 0.011, 0.0012);
    AddMode(t, 0, 4960, 0.12, 0.005, 0.0012);
    AddMode(t, 0, 1240, 0.25, 0.014, 0.0012);
    Finish(t, -9.0, 0.02);
    return t;
}

// The hint: a two-note glockenspiel chime, rising a fifth.
Track MoveHint()
{
    Track t(Frames(1.8));
    Noise noise(0x41A7);
    AddBell(t, noise, 0.0, 880.0, 0.8, kGlockenspiel);
    AddBell(t, noise, 0.11, 1318.5, 1.0, kGlockenspiel);
    Finish(t, -3.0, 0.4);
    return t;
}

// The end of a game (and a pass): a rising marimba arpeggio that lands on a soft, ringing chord with a
// bell on top.
Track EndGame()
{
    Track t(Frames(2.6));
    Noise noise(0xE4D);
    const double arpeggio[] = {523.25, 659.26, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i)
        AddBell(t, noise, 0.085 * i, arpeggio[i], 0.7, kMarimba);
    const double chord[] = {261.63, 523.25, 659.26, 783.99};
    for (double f : chord)
        AddFmTone(t, 0.36, f, 0.35, 0.01, 0.55, 1.0, 1.1, 0.25);
    AddBell(t, noise, 0.36, 2093.0, 0.35, kGlockenspiel);
    Finish(t, -3.0, 0.4);
    return t;
}

// Two soft electric-piano notes, rising (connect) or falling (disconnect).
Track TwoNotes(double first, double second, double brightness)
{
    Track t(Frames(1.1));
    AddFmTone(t, 0.0, first, 0.8, 0.006, 0.2, 1.0, brightness, 0.08);
    AddFmTone(t, 0.13, second, 1.0, 0.006, 0.24, 1.0, brightness, 0.08);
    Finish(t, -3.0, 0.2);
    return t;
}

Track Connect()
{
    return TwoNotes(783.99, 1174.66, 1.4);
}

Track Disconnect()
{
    return TwoNotes(659.26, 440.0, 0.9);
}

// A chat message: two quick rising blips.
Track Message()
{
    Track t(Frames(0.32));
    AddGlide(t, 0.0, 620, 1040, 0.035, 0.8, 0.002, 0.035);
    AddGlide(t, 0.085, 780, 1480, 0.035, 1.0, 0.002, 0.045);
    Finish(t, -3.0, 0.05);
    return t;
}

// --- the music -----------------------------------------------------------------------------------------
// Calm loops: a slow chord progression on a soft pad, a round bass, a mallet melody drawn from the
// chords and a pentatonic scale, all in a small stereo room.

double MidiToHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

struct Stereo {
    Track left, right;
    explicit Stereo(std::size_t frames) : left(frames), right(frames) {}
    // Adds a mono signal at a pan position (-1 left .. 1 right) with equal power.
    void Add(std::size_t at, double value, double pan)
    {
        if (at >= left.size()) return;
        const double angle = (pan + 1) * kPi / 4;
        left[at] += value * std::cos(angle);
        right[at] += value * std::sin(angle);
    }
};

// A pad voice: three slightly detuned sines with two soft overtones, slow to rise and to fade.
void AddPadNote(Stereo &out, double start, double length, double freq, double amp, double pan)
{
    const double attack = 0.9, release = 1.6;
    const std::size_t from = Frames(start);
    const std::size_t len = Frames(length + release);
    const double detune[] = {0.9985, 1.0, 1.0015};
    for (std::size_t i = 0; i < len; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
        if (t > length) env *= std::exp(-(t - length) / (release / 4));
        double v = 0;
        for (double d : detune) {
            const double w = 2 * kPi * freq * d * t;
            v += std::sin(w) + 0.22 * std::sin(2 * w) + 0.06 * std::sin(3 * w);
        }
        out.Add(from + i, amp * env * v / 3, pan);
    }
}

// A soft mallet (celesta-like) note: FM with a quickly falling index.
void AddMalletNote(Stereo &out, double start, double freq, double amp, double pan)
{
    Track note(Frames(2.5));
    AddFmTone(note, 0, freq, amp, 0.003, 0.6, 4.0, 0.9, 0.05);
    AddMode(note, 0, freq * 2, amp * 0.12, 0.25, 0.003);
    const std::size_t from = Frames(start);
    for (std::size_t i = 0; i < note.size(); ++i)
        out.Add(from + i, note[i], pan);
}

// A round bass note: a sine and a little second harmonic with a plucked envelope.
void AddBassNote(Stereo &out, double start, double freq, double amp)
{
    const std::size_t from = Frames(start);
    const std::size_t len = Frames(3.0);
    for (std::size_t i = 0; i < len; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double w = 2 * kPi * freq * t;
        out.Add(from + i, amp * StrikeEnvelope(t, 0.012, 0.9) * (std::sin(w) + 0.15 * std::sin(2 * w)), 0);
    }
}

// The answer of a small room to a dry signal, for one side: four echoes whose feedback is damped (each
// round trip loses some of its highs), mixed, then two all-pass stages that smear them into a tail.
// `spread` lengthens every delay, so that the two sides differ. A delay gives at each sample what went
// into it that many samples earlier, and silence before the start.
Track Reverberate(const Track &dry, int spread)
{
    const std::size_t n = dry.size();
    const auto delayed = [](const Track &into, std::size_t i, std::size_t delay) {
        return i >= delay ? into[i - delay] : 0.0;
    };
    Track wet(n, 0.0);
    for (const int length : {1291, 1399, 1523, 1613}) {
        const auto delay = static_cast<std::size_t>(length + spread);
        Track into(n);
        double damped = 0; // the echo on its way back, low-passed
        for (std::size_t i = 0; i < n; ++i) {
            const double echo = delayed(into, i, delay);
            damped = echo * 0.72 + damped * 0.28;
            into[i] = dry[i] + damped * 0.8;
            wet[i] += echo;
        }
    }
    for (double &v : wet)
        v /= 4;
    for (const int length : {541, 227}) {
        const auto delay = static_cast<std::size_t>(length + spread / 2);
        Track into(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double echo = delayed(into, i, delay);
            into[i] = wet[i] + echo * 0.5;
            wet[i] = echo - wet[i] * 0.5;
        }
    }
    return wet;
}

struct Song {
    const char *file;
    const char *title;
    double bpm;
    int root;                             // MIDI note of the key
    std::vector<std::vector<int>> chords; // semitones above the root, one chord per bar
    int rounds;                           // times the progression is played
    std::uint64_t seed;
};

std::vector<Track> RenderSong(const Song &song)
{
    const double beat = 60.0 / song.bpm;
    const double bar = 4 * beat;
    const int bars = static_cast<int>(song.chords.size()) * song.rounds;
    const double length = bars * bar + 4.0;
    Stereo out(Frames(length));
    Noise rng(song.seed);
    const int pentatonic[] = {0, 2, 4, 7, 9};
    int melody = 2; // index into two octaves of the scale
    for (int b = 0; b < bars; ++b) {
        const std::vector<int> &chord = song.chords[static_cast<std::size_t>(b) % song.chords.size()];
        const double at = b * bar;
        for (std::size_t v = 0; v < chord.size(); ++v)
            AddPadNote(out, at, bar, MidiToHz(song.root - 12 + chord[v]), 0.11,
                       -0.6 + 1.2 * static_cast<double>(v) / static_cast<double>(chord.size() - 1));
        AddBassNote(out, at, MidiToHz(song.root - 24 + chord[0]), 0.32);
        AddBassNote(out, at + 2 * beat, MidiToHz(song.root - 24 + chord[0]), 0.18);
        // The melody rests in the first round and the last bar, and plays a few eighths per bar.
        if (b < static_cast<int>(song.chords.size()) || b == bars - 1) continue;
        for (int eighth = 0; eighth < 8; ++eighth) {
            const bool strong = eighth % 4 == 0;
            if (rng.Next() > (strong ? 0.2 : -0.45)) continue;
            melody = std::clamp(melody + static_cast<int>(std::lround(rng.Next() * 2)), 0, 9);
            int note = song.root + 12 * (melody / 5) + pentatonic[melody % 5];
            if (strong) { // a chord tone on the strong beats
                int best = note, bestDistance = 99;
                for (int c : chord)
                    for (int octave : {0, 12, 24}) {
                        const int candidate = song.root + c + octave;
                        if (std::abs(candidate - note) < bestDistance) {
                            best = candidate;
                            bestDistance = std::abs(candidate - note);
                        }
                    }
                note = best;
            }
            AddMalletNote(out, at + eighth * beat / 2, MidiToHz(note + 12), strong ? 0.2 : 0.15,
                          0.35 * rng.Next());
        }
    }
    Track mid(out.left.size());
    for (std::size_t i = 0; i < mid.size(); ++i)
        mid[i] = (out.left[i] + out.right[i]) / 2;
    const Track leftRoom = Reverberate(mid, 0), rightRoom = Reverberate(mid, 37);
    for (std::size_t i = 0; i < mid.size(); ++i) {
        out.left[i] += 0.35 * leftRoom[i];
        out.right[i] += 0.35 * rightRoom[i];
    }
    // One gain for both sides keeps the stereo picture; the fades make the loops start and end softly.
    const double peak = std::max(PeakOf(out.left), PeakOf(out.right));
    const double gain = std::pow(10.0, -4.0 / 20.0) / peak;
    const std::size_t fadeIn = Frames(0.4), fadeOut = Frames(3.5);
    std::vector<Track> channels = {out.left, out.right};
    for (Track &t : channels) {
        Biquad::HighPass(25, 0.707).Run(t);
        for (std::size_t i = 0; i < t.size(); ++i) {
            double g = gain;
            if (i < fadeIn)
                g *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fadeIn));
            const std::size_t left = t.size() - i;
            if (left < fadeOut)
                g *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(left) / static_cast<double>(fadeOut));
            t[i] *= g;
        }
    }
    return channels;
}

const Song kSongs[] = {
    {"quiet_garden.ogg",
     "Quiet Garden",
     72,
     60,
     {{0, 4, 7, 11}, {9, 12, 16, 19}, {5, 9, 12, 16}, {7, 11, 14, 17}},
     3,
     0x6A4D},
    {"evening_board.ogg",
     "Evening Board",
     66,
     57,
     {{0, 3, 7, 10}, {5, 8, 12, 15}, {-2, 2, 5, 9}, {3, 7, 10, 14}},
     3,
     0xE7E4},
    {"slow_tide.ogg",
     "Slow Tide",
     80,
     62,
     {{0, 4, 7, 14}, {-5, 2, 7, 11}, {-3, 0, 4, 9}, {-7, 0, 5, 9}},
     4,
     0x71DE},
};

// --- OGG Vorbis output -------------------------------------------------------------------------------

// One OGG Vorbis file being written. Pages go to the file as soon as the stream has one ready; a failed
// write is remembered and reported at the end. The codec's state lives as long as the object.
class OggVorbisFile
{
  public:
    OggVorbisFile(std::FILE *file, int channels, float quality, int serial, const std::string &title)
        : file_(file)
    {
        vorbis_info_init(&format_);
        ready_ = vorbis_encode_init_vbr(&format_, channels, static_cast<long>(kRate), quality) == 0;
        vorbis_comment_init(&tags_);
        if (!ready_) return;
        vorbis_comment_add_tag(&tags_, "TITLE", title.c_str());
        vorbis_comment_add_tag(&tags_, "ARTIST", "Velto Reversi");
        vorbis_analysis_init(&encoder_, &format_);
        vorbis_block_init(&encoder_, &block_);
        ogg_stream_init(&pages_, serial);
    }
    ~OggVorbisFile()
    {
        if (ready_) {
            ogg_stream_clear(&pages_);
            vorbis_block_clear(&block_);
            vorbis_dsp_clear(&encoder_);
        }
        vorbis_comment_clear(&tags_);
        vorbis_info_clear(&format_);
    }
    OggVorbisFile(const OggVorbisFile &) = delete;
    OggVorbisFile &operator=(const OggVorbisFile &) = delete;

    bool Ready() const { return ready_; }

    // The three header packets, on pages of their own: a player needs them before any sound.
    void BeginStream()
    {
        ogg_packet identity, comments, books;
        vorbis_analysis_headerout(&encoder_, &tags_, &identity, &comments, &books);
        for (ogg_packet *p : {&identity, &comments, &books})
            ogg_stream_packetin(&pages_, p);
        WritePages(true);
    }

    // Hands `frames` samples of every channel from `first` on to the encoder.
    void Encode(const std::vector<Track> &channels, std::size_t first, std::size_t frames)
    {
        float **input = vorbis_analysis_buffer(&encoder_, static_cast<int>(frames));
        for (std::size_t c = 0; c < channels.size(); ++c)
            std::transform(channels[c].begin() + static_cast<std::ptrdiff_t>(first),
                           channels[c].begin() + static_cast<std::ptrdiff_t>(first + frames), input[c],
                           [](double v) { return static_cast<float>(v); });
        vorbis_analysis_wrote(&encoder_, static_cast<int>(frames));
        CollectPackets();
    }

    // Marks the end of the sound and writes whatever is still held back. True when every byte was written.
    bool EndStream()
    {
        vorbis_analysis_wrote(&encoder_, 0);
        CollectPackets();
        WritePages(true);
        return written_;
    }

  private:
    // Every block the encoder has ready, as packets into the stream, and the pages they fill.
    void CollectPackets()
    {
        while (vorbis_analysis_blockout(&encoder_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&encoder_, &packet) != 0) {
                ogg_stream_packetin(&pages_, &packet);
                WritePages(false);
            }
        }
    }

    // The pages the stream has filled, or with `all` also the last, partly filled ones.
    void WritePages(bool all)
    {
        ogg_page page;
        while ((all ? ogg_stream_flush(&pages_, &page) : ogg_stream_pageout(&pages_, &page)) != 0) {
            written_ = written_ && Put(page.header, page.header_len) && Put(page.body, page.body_len);
        }
    }

    bool Put(const unsigned char *bytes, long count)
    {
        const auto n = static_cast<std::size_t>(count);
        return std::fwrite(bytes, 1, n, file_) == n;
    }

    std::FILE *file_;
    bool ready_ = false;
    bool written_ = true;
    vorbis_info format_;
    vorbis_comment tags_;
    vorbis_dsp_state encoder_;
    vorbis_block block_;
    ogg_stream_state pages_;
};

bool WriteOgg(const std::filesystem::path &path, const std::vector<Track> &channels, int serial,
              float quality, const std::string &title)
{
    std::FILE *file = std::fopen(path.string().c_str(), "wb");
    if (!file) return false;
    bool ok = false;
    {
        OggVorbisFile ogg(file, static_cast<int>(channels.size()), quality, serial, title);
        if (ogg.Ready()) {
            ogg.BeginStream();
            // In blocks of 1024 frames: the encoder's output depends on how the sound is handed over.
            constexpr std::size_t kBlock = 1024;
            const std::size_t total = channels.front().size();
            for (std::size_t at = 0; at < total; at += kBlock)
                ogg.Encode(channels, at, std::min(kBlock, total - at));
            ok = ogg.EndStream();
        }
    }
    return std::fclose(file) == 0 && ok;
}

struct Effect {
    const char *file;
    const char *title;
    std::function<Track()> make;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <DATA folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path data = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(data, ec);

    const Effect effects[] = {
        {"connect.ogg", "Connect", Connect},
        {"correct.ogg", "Correct square", Correct},
        {"disconnect.ogg", "Disconnect", Disconnect},
        {"endgame.ogg", "End of game", EndGame},
        {"message.ogg", "Message", Message},
        {"move.ogg", "Move", Move},
        {"move2.ogg", "Move (second style)", Move2},
        {"movehint.ogg", "Hint", MoveHint},
        {"stmove.ogg", "Move without animation", StaticMove},
    };
    int serial = 0x7E170;
    for (const Effect &e : effects) {
        const Track t = e.make();
        if (!WriteOgg(data / e.file, {t}, serial++, 0.6f, e.title)) {
            std::fprintf(stderr, "cannot write %s\n", (data / e.file).string().c_str());
            return 1;
        }
        std::printf("%-16s %6.3f s\n", e.file, static_cast<double>(t.size()) / kRate);
    }

    const std::filesystem::path music = data / "MUSIC";
    std::filesystem::create_directories(music, ec);
    for (const Song &song : kSongs) {
        const std::vector<Track> channels = RenderSong(song);
        if (!WriteOgg(music / song.file, channels, serial++, 0.3f, song.title)) {
            std::fprintf(stderr, "cannot write %s\n", (music / song.file).string().c_str());
            return 1;
        }
        std::printf("MUSIC/%-18s %6.3f s\n", song.file, static_cast<double>(channels[0].size()) / kRate);
    }
    return 0;
}
