// gen_sounds: synthesises the game's 22 sounds into WAV files (16-bit PCM, mono, 22050 Hz), the same
// bytes on every run: all noise comes from the game's xorshift64* with a fixed seed per sound.
//   gen_sounds OUTDIR
// Each sound is built from a few plain pieces (noise through filters, sine sweeps, decaying envelopes),
// scaled to a peak of 0.5, given 2 ms fades at both ends, and checked against its bounds in
// gen_sounds.hpp before anything is written.
#include "tools/gen_sounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "sim/base/fmath.hpp"
#include "sim/base/rng.hpp"

namespace {

using gen_sounds::RATE;
using Wave = std::vector<double>;
constexpr double PI = std::numbers::pi;
constexpr double DT = 1.0 / RATE;

std::size_t samples_for(double seconds) { return static_cast<std::size_t>(seconds * RATE + 0.5); }

// White noise in -1..1.
struct Noise {
    rng::Rng r;
    explicit Noise(std::uint64_t seed) : r(rng::Rng::seeded(seed)) {}
    double next() { return r.next_unit() * 2.0 - 1.0; }
    // A value in [lo, hi).
    double between(double lo, double hi) { return lo + (hi - lo) * r.next_unit(); }
};

// A state-variable filter (Chamberlin); cutoff may change every sample.
struct Svf {
    double low = 0, band = 0;
    // Runs one sample; q is the damping (2 = none, small = resonant).
    void run(double in, double cutoff, double q) {
        const double f = 2.0 * std::sin(PI * std::min(cutoff, RATE / 6.0) / RATE);
        low += f * band;
        const double high = in - low - q * band;
        band += f * high;
    }
};

// A sine whose frequency may change every sample.
struct Osc {
    double phase = 0;
    double next(double freq) {
        const double v = std::sin(phase);
        phase += 2.0 * PI * freq * DT;
        if (phase > 2.0 * PI) phase -= 2.0 * PI;
        return v;
    }
};

double decay(double t, double tau) { return std::exp(-t / tau); }
double lerp(double a, double b, double x) { return a + (b - a) * x; }

// [SECTION] The sounds

// hit1..hit13: a noise slap through a resonant low-pass and a sine thump that falls in pitch. Variants
// 1-4 are light and snappy, 5-9 body thuds, 10-13 heavy.
Wave hit(int v) {
    Noise n(0x417 + static_cast<std::uint64_t>(v) * 7919);
    struct Family {
        double len, thump_lo, thump_hi, cut_lo, cut_hi, noise_tau, thump_tau, thump_gain;
    };
    const Family fam = v <= 4   ? Family{0.085, 140, 160, 3000, 4500, 0.012, 0.030, 0.7}
                       : v <= 9 ? Family{0.120, 100, 130, 1500, 2500, 0.018, 0.045, 1.0}
                                : Family{0.160, 70, 95, 800, 1400, 0.025, 0.065, 1.3};
    const double len = fam.len + n.between(-0.008, 0.008);
    const double f0 = n.between(fam.thump_lo, fam.thump_hi);
    const double cut = n.between(fam.cut_lo, fam.cut_hi);
    const double q = n.between(0.25, 0.6);
    Wave w(samples_for(len));
    Svf f;
    Osc o;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i * DT;
        f.run(n.next(), cut * (0.6 + 0.4 * decay(t, 0.02)), q);
        const double slap = f.low * decay(t, fam.noise_tau) * std::min(1.0, t / 0.0015);
        const double thump = o.next(f0 * (1.0 + 1.5 * decay(t, 0.015))) * decay(t, fam.thump_tau) * fam.thump_gain;
        w[i] = slap + thump;
    }
    return w;
}

// miss: noise through a band-pass whose centre sweeps 600 -> 2500 -> 900 Hz, under a smooth arch.
Wave miss() {
    Noise n(0x3155);
    Wave w(samples_for(0.160));
    Svf f;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double x = static_cast<double>(i) / w.size();
        const double centre = x < 0.45 ? lerp(600, 2500, x / 0.45) : lerp(2500, 900, (x - 0.45) / 0.55);
        f.run(n.next(), centre, 0.7);
        w[i] = f.band * std::pow(std::sin(PI * x), 2.0);
    }
    return w;
}

// coincollect: a two-tone chime, 1319 Hz for 50 ms then 1760 Hz dying away, each with its octave.
Wave coin() {
    Wave w(samples_for(0.180));
    Osc a, a2, b, b2;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i * DT;
        if (t < 0.050) {
            w[i] = (a.next(1319) + 0.35 * a2.next(2638)) * (0.8 + 0.2 * decay(t, 0.02));
        } else {
            const double u = t - 0.050;
            w[i] = (b.next(1760) + 0.35 * b2.next(3520)) * decay(u, 0.045) * std::min(1.0, u / 0.002);
        }
    }
    return w;
}

// click: a 3 ms noise tick and a 2 kHz blip with a fast decay.
Wave click() {
    Noise n(0xC11C);
    Wave w(samples_for(0.030));
    Osc o;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i * DT;
        const double tick = t < 0.003 ? n.next() * (1.0 - t / 0.003) : 0.0;
        w[i] = 0.6 * tick + o.next(2000) * decay(t, 0.006);
    }
    return w;
}

// brightsaber_swing: two detuned saws around 100 Hz with vibrato, filtered, under a band-passed swoosh
// whose centre rises and falls.
Wave saber() {
    Noise n(0x5AB3);
    Wave w(samples_for(0.350));
    double p1 = 0, p2 = 0;
    Svf hum, swoosh;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i * DT;
        const double x = static_cast<double>(i) / w.size();
        const double vib = 1.0 + 0.03 * std::sin(2 * PI * 7 * t);
        p1 += 92 * vib * DT;
        p2 += 108 * vib * DT;
        const double saws = (p1 - std::floor(p1)) * 2 - 1 + (p2 - std::floor(p2)) * 2 - 1;
        hum.run(saws, 900, 0.8);
        swoosh.run(n.next(), 500 + 2200 * std::sin(PI * x), 0.5);
        const double arch = std::sin(PI * x);
        w[i] = hum.low * 0.5 * (0.4 + 0.6 * arch) + swoosh.band * 0.8 * arch * arch;
    }
    return w;
}

// gun_shot: a noise crack with a 1 ms attack, a 120 Hz thump and a low-passed tail.
Wave gun() {
    Noise n(0x6B5);
    Wave w(samples_for(0.200));
    Svf tail;
    Osc o;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i * DT;
        const double noise = n.next();
        const double crack = noise * std::min(1.0, t / 0.001) * decay(t, 0.008);
        tail.run(noise, 1200 * decay(t, 0.08) + 200, 1.0);
        const double thump = o.next(120 * (1 + decay(t, 0.01))) * decay(t, 0.04);
        w[i] = crack + 0.9 * thump + 1.2 * tail.low * decay(t, 0.05);
    }
    return w;
}

// laser_shot: a square-ish chirp from 1800 down to 250 Hz, ring-modulated a little.
Wave laser() {
    Wave w(samples_for(0.220));
    Osc o, ring;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i * DT;
        const double x = static_cast<double>(i) / w.size();
        const double freq = 250 + 1550 * std::pow(1.0 - x, 2.2);
        const double s = std::tanh(3.0 * o.next(freq));
        w[i] = s * (0.75 + 0.25 * ring.next(55)) * decay(t, 0.12) * std::min(1.0, t / 0.002);
    }
    return w;
}

// potion_drink: a faint glass clink, then three gulps: sine bursts gliding 200 -> 450 Hz, 90 ms apart.
Wave potion() {
    Wave w(samples_for(0.450));
    Osc clink1, clink2, gulp;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i * DT;
        double v = (clink1.next(3150) + 0.6 * clink2.next(4420)) * 0.25 * decay(t, 0.02);
        for (int g = 0; g < 3; ++g) {
            const double start = 0.06 + g * 0.09 + (g == 2 ? 0.05 : 0.0);
            const double u = t - start;
            if (u < 0 || u > 0.07) continue;
            const double x = u / 0.07;
            v += gulp.next(lerp(200, 450, x)) * std::pow(std::sin(PI * x), 1.5);
        }
        w[i] = v;
    }
    return w;
}

// grenade_explosion: noise through a low-pass falling from 3 kHz to 300 Hz with an exponential decay,
// over a 50 Hz sub thump.
Wave grenade() {
    Noise n(0x64E4);
    Wave w(samples_for(0.800));
    Svf f;
    Osc sub;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i * DT;
        const double cutoff = 300 + 2700 * decay(t, 0.12);
        f.run(n.next(), cutoff, 0.9);
        const double body = f.low * decay(t, 0.22) * std::min(1.0, t / 0.003);
        const double thump = sub.next(50 * (1 + 0.6 * decay(t, 0.05))) * decay(t, 0.18);
        w[i] = 1.6 * body + 0.8 * thump;
    }
    return w;
}

// bottle_break: a noise crack and ten short high sine tinkles (2-6 kHz) spread over 300 ms.
Wave bottle() {
    Noise n(0xB077);
    Wave w(samples_for(0.400));
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = i * DT;
        w[i] = n.next() * decay(t, 0.012) * 0.9;
    }
    for (int k = 0; k < 10; ++k) {
        const double start = 0.01 + n.between(0.0, 0.30);
        const double len = n.between(0.020, 0.060);
        const double freq = n.between(2000, 6000);
        const double amp = n.between(0.25, 0.5);
        Osc o;
        for (std::size_t i = samples_for(start); i < std::min(w.size(), samples_for(start + len)); ++i) {
            const double u = i * DT - start;
            w[i] += amp * o.next(freq) * decay(u, len / 3) * std::min(1.0, u / 0.001);
        }
    }
    return w;
}

// [SECTION] Finishing and writing

// Fades of 2 ms at both ends, then the peak scaled to `peak`.
void finish(Wave& w, double peak) {
    const std::size_t fade = std::min(samples_for(0.002), w.size() / 2);
    for (std::size_t i = 0; i < fade; ++i) {
        const double g = static_cast<double>(i) / fade;
        w[i] *= g;
        w[w.size() - 1 - i] *= g;
    }
    double top = 0;
    for (double v : w) top = std::max(top, std::abs(v));
    if (top > 0)
        for (double& v : w) v *= peak / top;
}

std::vector<std::int16_t> quantise(const Wave& w) {
    std::vector<std::int16_t> out;
    out.reserve(w.size());
    for (double v : w) {
        const double c = std::isnan(v) ? 0.0 : std::clamp(v, -1.0, 1.0);
        out.push_back(static_cast<std::int16_t>(fmath::round(c * 32767.0)));
    }
    return out;
}

void put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8 & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

std::string wav_bytes(const std::vector<std::int16_t>& pcm) {
    const std::uint32_t data = static_cast<std::uint32_t>(pcm.size() * 2);
    std::string s = "RIFF";
    put32(s, 36 + data);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, 1);
    put32(s, RATE);
    put32(s, RATE * 2);
    put16(s, 2);
    put16(s, 16);
    s += "data";
    put32(s, data);
    for (std::int16_t v : pcm) put16(s, static_cast<std::uint16_t>(v));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: gen_sounds OUTDIR\n", stderr);
        return 1;
    }
    std::vector<std::function<Wave()>> makers;
    for (int v = 1; v <= 13; ++v) makers.push_back([v] { return hit(v); });
    for (auto* f : {miss, coin, click, saber, gun, laser, potion, grenade, bottle}) makers.push_back(f);

    std::vector<std::string> files;
    int faults = 0;
    for (std::size_t i = 0; i < makers.size(); ++i) {
        const gen_sounds::Bounds& b = gen_sounds::SOUNDS[i];
        Wave w = makers[i]();
        finish(w, gen_sounds::PEAK);
        const std::vector<std::int16_t> pcm = quantise(w);
        const double ms = 1000.0 * pcm.size() / RATE;
        int top = 0;
        for (std::int16_t v : pcm) top = std::max(top, std::abs(static_cast<int>(v)));
        const double peak = top / 32768.0;
        std::printf("%-22.*s %6.1f ms  peak %.4f\n", static_cast<int>(b.file.size()), b.file.data(), ms, peak);
        if (ms < b.min_ms || ms > b.max_ms || std::abs(peak - gen_sounds::PEAK) > gen_sounds::PEAK_TOLERANCE) {
            std::fprintf(stderr, "gen_sounds: %.*s out of its bounds (%d-%d ms, peak %.3f)\n",
                         static_cast<int>(b.file.size()), b.file.data(), b.min_ms, b.max_ms, gen_sounds::PEAK);
            ++faults;
        }
        files.push_back(wav_bytes(pcm));
    }
    if (faults) return 1;
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::ofstream out(dir / gen_sounds::SOUNDS[i].file, std::ios::binary);
        out << files[i];
        if (!out) {
            std::fprintf(stderr, "gen_sounds: cannot write %s\n", (dir / gen_sounds::SOUNDS[i].file).string().c_str());
            return 1;
        }
    }
    return 0;
}
