// Synthesizes the interface sound cues as 16-bit 44.1 kHz mono WAV files.
// Usage: quavelin-make-cues <output folder>
//
// Every cue is built from a few soft bell-like partials with short attacks
// and exponential decays, so they stay quiet, short and easy to tell apart.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr double pi = 3.14159265358979323846;

// One tone in a cue. Its start counts from the beginning of the cue, while its length and glide
// count from its own start.
struct Note {
    double start;    // seconds
    double freq;     // Hz at the start
    double endFreq;  // Hz at the end (a glide when it differs)
    double length;   // seconds
    double gain;
    double decay;    // e-folding time in seconds
};

// Anything that sounds past the cue's length is cut off, so the length has to cover the latest end
// among its notes.
struct Cue {
    const char* name;
    double length;
    std::vector<Note> notes;
    double noise = 0;      // level of a filtered noise tick at the start
    double noiseLength = 0;
};

// A bell-ish voice: fundamental plus two soft overtones.
double voice(const Note& n, double t)
{
    // render() asks every note about every frame, and this test is what places the note in time: t
    // is negative until it starts.
    if (t < 0 || t > n.length)
        return 0;
    // 4 ms, or a quarter of the length for notes shorter than 16 ms.
    const double attack = std::min(0.004, n.length / 4);
    // Rises in a straight line, then decays from the end of the attack, so the two parts meet at
    // 1. With a decay of 0.12 the level is down to about 0.37 at 0.124 s.
    const double env = (t < attack ? t / attack : 1.0) * std::exp(-(t - std::min(t, attack)) / n.decay);
    // Fade the last 8 ms so no note ends in a click.
    const double tail = std::min(1.0, (n.length - t) / 0.008);
    // Phase of a linear glide: integral of the frequency.
    const double phase = 2 * pi * (n.freq * t + (n.endFreq - n.freq) * t * t / (2 * n.length));
    // The overtones use multiples of the same phase and so follow a glide. The second partial has
    // an extra decay at twice the speed, which makes the tone mellower as it rings out.
    const double s = std::sin(phase) + 0.28 * std::sin(2 * phase) * std::exp(-t / (n.decay * 0.5)) + 0.08 * std::sin(3 * phase);
    return n.gain * env * tail * s;
}

std::vector<int16_t> render(const Cue& cue)
{
    const int frames = int(cue.length * rate);
    std::vector<double> mix(size_t(frames), 0.0);
    // Overlapping notes simply add up and may pass 1.0 here, because the whole mix is scaled
    // further down.
    for (const Note& n : cue.notes)
        for (int i = 0; i < frames; ++i)
            mix[size_t(i)] += voice(n, double(i) / rate - n.start);
    if (cue.noise > 0) {
        // A fixed seed makes every run write the same samples. The multiplication wraps at 32 bits
        // as intended for unsigned numbers.
        uint32_t seed = 0x51A7u;
        double lp = 0;
        const int noiseFrames = int(cue.noiseLength * rate);
        for (int i = 0; i < noiseFrames && i < frames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits become a value from -1 up to just below 1. The low bits of such a
            // generator repeat much sooner and are dropped.
            const double white = double(seed >> 8) / double(1u << 24) * 2 - 1;
            lp += 0.35 * (white - lp); // soften the hiss
            const double t = double(i) / rate;
            // The decay time is a quarter of the noise length, so the tick has faded to about 2%
            // where it stops and does not end in a click.
            mix[size_t(i)] += cue.noise * lp * std::exp(-t / (cue.noiseLength / 4));
        }
    }
    // Every cue that is not silent is brought to the same peak. Gains and noise therefore only
    // weigh the parts of one cue against each other: halving all of them changes nothing. A silent
    // mix gets scale 0, which avoids a division by zero.
    double peak = 0;
    for (double v : mix)
        peak = std::max(peak, std::fabs(v));
    // Peaks at about -8 dBFS: quiet, and the player's own volume scales further.
    const double scale = peak > 0 ? 0.4 / peak : 0;
    // The loudest sample comes out at 0.4 * 32767, about 13107.
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(mix[i] * scale, -1.0, 1.0) * 32767));
    return out;
}

// WAV stores numbers low byte first, so the bytes are written one by one and do not depend on the
// machine's own order. In put32, 44100 (0xAC44) becomes 44 AC 00 00.
void put16(std::ofstream& f, uint16_t v) { f.put(char(v & 0xff)).put(char(v >> 8)); }
void put32(std::ofstream& f, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f.put(char((v >> (8 * i)) & 0xff));
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    f.write("RIFF", 4);
    // The bytes after this field: 4 for WAVE, 24 for the format chunk and 8 for the data chunk's
    // header, plus the samples. A half-second cue has 22050 samples, so 44100 data bytes, and this
    // field holds 44136.
    put32(f, 36 + dataBytes);
    f.write("WAVE", 4);
    f.write("fmt ", 4);
    // Size of the format chunk's body, which is the six fields up to the data tag.
    put32(f, 16);
    put16(f, 1); // PCM
    put16(f, 1); // mono
    put32(f, rate);
    // Bytes per second, followed by bytes per frame and bits per sample. The three depend on each
    // other and must change together with the channel count or sample width.
    put32(f, rate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, dataBytes);
    for (int16_t s : samples)
        put16(f, uint16_t(s));
    return bool(f);
}

// Equal-tempered pitches.
constexpr double C5 = 523.25, D5 = 587.33, E5 = 659.26, G5 = 783.99, A5 = 880.00, B5 = 987.77;
constexpr double C6 = 1046.50, D6 = 1174.66, E6 = 1318.51, G6 = 1567.98, A4 = 440.00, E4 = 329.63;
constexpr double Gs5 = 830.61, C7 = 2093.00;

// Equal start and end frequencies take the glide term out of the phase.
Note bell(double start, double f, double length, double gain = 1.0, double decay = 0.12)
{
    return Note{start, f, f, length, gain, decay};
}

// The pitch moves evenly over the note: from 880 to 1320 Hz it passes 1100 Hz halfway.
Note glide(double start, double from, double to, double length, double gain = 1.0, double decay = 0.05)
{
    return Note{start, from, to, length, gain, decay};
}

std::vector<Cue> cues()
{
    // Each entry gives name, length, notes and, where there is a tick, its level and length. The
    // name becomes the file name, so whatever loads the sounds must use the same one. Opposite
    // cues mirror each other: switching on glides from 880 to 1320 Hz, and switching off glides
    // back.
    return {
        {"KivDelete_App_Open", 0.42, {bell(0, E5, 0.30, 0.8, 0.12), bell(0.09, B5, 0.33, 1.0, 0.14)}},
        {"KivDelete_App_Click", 0.035, {bell(0, 2400, 0.035, 0.5, 0.006)}, 0.6, 0.012},
        {"KivDelete_File_Deleted_Success_", 0.45, {bell(0, C6, 0.2, 0.8, 0.07), bell(0.07, E6, 0.2, 0.8, 0.07), bell(0.14, G6, 0.31, 1.0, 0.11)}},
        {"KivDelete_Toggle_Switch_On", 0.12, {glide(0, 880, 1320, 0.12, 1.0, 0.05)}, 0.2, 0.008},
        {"KivDelete_Toggle_Switch_Off", 0.12, {glide(0, 1320, 880, 0.12, 1.0, 0.05)}, 0.2, 0.008},
        {"KivDelete_Paused_State", 0.48, {bell(0, A4, 0.25, 0.9, 0.10), bell(0.16, E4, 0.32, 1.0, 0.13)}},
        {"KivDelete_Enter_Onboarding", 0.7, {bell(0, C5, 0.7, 0.7, 0.22), bell(0.06, E5, 0.64, 0.7, 0.22), bell(0.12, G5, 0.58, 0.8, 0.22), bell(0.18, C6, 0.52, 0.6, 0.2)}},
        {"KivDelete_Onboarding_Page_2", 0.28, {bell(0, D5, 0.28, 1.0, 0.09)}},
        {"KivDelete_Onboarding_Page_3", 0.28, {bell(0, E5, 0.28, 1.0, 0.09)}},
        {"KivDelete_Onboarding_Page_4", 0.28, {bell(0, G5, 0.28, 1.0, 0.09)}},
        {"KivDelete_Onboarding_Page_5", 0.28, {bell(0, A5, 0.28, 1.0, 0.09)}},
        {"KivDelete_Onboarding_Page_6", 0.28, {bell(0, C6, 0.28, 1.0, 0.09)}},
        {"KivDelete_Onboarding_Page_7", 0.28, {bell(0, D6, 0.28, 1.0, 0.09)}},
        {"KivDelete_Onboarding_Page_8", 0.28, {bell(0, E6, 0.28, 1.0, 0.09)}},
        {"KivDelete_Pill_Select_Left", 0.07, {glide(0, 1250, 900, 0.07, 1.0, 0.025)}, 0.25, 0.006},
        {"KivDelete_Pill_Select_Right", 0.07, {glide(0, 900, 1250, 0.07, 1.0, 0.025)}, 0.25, 0.006},
        {"KivDelete_Accessibility_Granted", 0.5, {bell(0, G5, 0.3, 0.8, 0.12), bell(0.11, D6, 0.39, 1.0, 0.15)}},
        {"KivDelete_Accessibility_Lost", 0.5, {bell(0, D6, 0.3, 0.8, 0.12), bell(0.11, G5, 0.39, 1.0, 0.15)}},
        {"KivDelete_Quit_Confirmation", 0.26, {bell(0, 392, 0.1, 1.0, 0.03), bell(0.12, 330, 0.14, 0.9, 0.04)}, 0.3, 0.01},
        {"KivDelete_Update_Detected", 0.55, {bell(0, E5, 0.22, 0.8, 0.08), bell(0.09, Gs5, 0.22, 0.8, 0.08), bell(0.18, B5, 0.37, 1.0, 0.13)}},
        {"KivDelete_Update_Ready_To_Install", 0.65, {bell(0, C6, 0.2, 0.7, 0.07), bell(0.07, E6, 0.2, 0.7, 0.07), bell(0.14, G6, 0.2, 0.7, 0.07), bell(0.21, C7, 0.44, 0.9, 0.15)}},
        {"KivDelete_Update_Up_To_Date", 0.42, {bell(0, A5, 0.2, 0.7, 0.08), bell(0.1, D6, 0.32, 0.9, 0.13)}},
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Stops at the first file that cannot be written and leaves the earlier ones in place. The
    // folder must already exist, as opening a file does not create it.
    for (const Cue& cue : cues()) {
        const std::string path = folder + "/" + cue.name + ".wav";
        if (!writeWav(path, render(cue))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
