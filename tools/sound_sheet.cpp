// sound_sheet: pictures of sounds, to judge them by eye. One row per WAV file, in the order given: on the
// left the waveform (blue; the red lines mark -0.5 and 0.5), on the right the spectrogram (0 Hz at the
// bottom, half the file's rate at the top, brighter is louder, 60 dB of range). Both use the same time
// scale, 1 second across 400 pixels, so lengths compare across rows.
//   sound_sheet OUT.png WAV...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "app/host/audio.hpp"
#include "app/assets/png.hpp"

namespace {

constexpr int PANEL_W = 400, ROW_H = 128, GAP = 4;
constexpr double SECONDS_ACROSS = 1.0;
// Half of WINDOW is the number of frequency bins, and each bin takes one pixel row. 256 gives 128
// bins, exactly ROW_H, so changing one without the other leaves the panel part empty or makes it
// run into the row above.
constexpr int WINDOW = 256;

struct Canvas {
    int w, h;
    std::vector<std::uint8_t> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_) * h_ * 4, 0) {
        // Alpha starts opaque here because set() writes only the three colour bytes.
        for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    }
    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        p[0] = r, p[1] = g, p[2] = b;
    }
};

// Each column spans the lowest to the highest sample of its time slice, so short peaks stay
// visible. A sound longer than SECONDS_ACROSS is cut at the panel's right edge.
void draw_wave(Canvas& c, int top, const audio::Pcm& pcm) {
    const std::vector<float>& s = *pcm.samples;
    const double per_px = pcm.rate * SECONDS_ACROSS / PANEL_W;
    for (int x = 0; x < PANEL_W; ++x) {
        // Amplitude 0.5 lands at (1 - 0.5) * 128 / 2 = 32 rows down, and -0.5 at 96. Drawn before
        // the end-of-sound break, the lines cross the whole panel.
        c.set(x, top + ROW_H / 4, 90, 20, 20);
        c.set(x, top + 3 * ROW_H / 4, 90, 20, 20);
        const std::size_t a = static_cast<std::size_t>(x * per_px), b = static_cast<std::size_t>((x + 1) * per_px);
        if (a >= s.size()) break;
        float lo = 1, hi = -1;
        // Reading one sample into the next slice joins neighbouring columns: at 22050 Hz, column 0
        // reads samples 0 to 55 and column 1 starts at 55.
        for (std::size_t i = a; i < std::min(b + 1, s.size()); ++i) lo = std::min(lo, s[i]), hi = std::max(hi, s[i]);
        const int y0 = top + static_cast<int>((1 - hi) * ROW_H / 2), y1 = top + static_cast<int>((1 - lo) * ROW_H / 2);
        for (int y = y0; y <= y1; ++y) c.set(x, y, 80, 160, 255);
    }
}

// A plain Fourier sum per bin over a window centred on each column. Bin k stands for k * rate /
// WINDOW, about 86 Hz apart at 22050 Hz.
void draw_spectrum(Canvas& c, int left, int top, const audio::Pcm& pcm) {
    const std::vector<float>& s = *pcm.samples;
    const double per_px = pcm.rate * SECONDS_ACROSS / PANEL_W;
    const int bins = WINDOW / 2;
    std::vector<double> mag(bins);
    for (int x = 0; x < PANEL_W; ++x) {
        const double centre = (x + 0.5) * per_px;
        if (centre >= s.size()) break;
        for (int k = 0; k < bins; ++k) {
            double re = 0, im = 0;
            for (int n = 0; n < WINDOW; ++n) {
                const long i = static_cast<long>(centre) - WINDOW / 2 + n;
                // Samples beyond either end count as silence, so the first and last columns still
                // get a full-length window.
                if (i < 0 || i >= static_cast<long>(s.size())) continue;
                // The Hann taper fades the window's ends to zero, which limits the smear of a tone
                // into other bins.
                const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / (WINDOW - 1));
                const double ang = 2 * std::numbers::pi * k * n / WINDOW;
                re += s[i] * hann * std::cos(ang);
                im -= s[i] * hann * std::sin(ang);
            }
            mag[k] = std::sqrt(re * re + im * im);
        }
        for (int k = 0; k < bins; ++k) {
            // The small offset keeps the logarithm finite for a silent bin.
            const double db = 20 * std::log10(mag[k] + 1e-9);
            // A magnitude of 0.1 (-20 dB) maps to 0 and one of 100 (40 dB) to 1.
            const double v = std::clamp((db + 20) / 60.0 + 0.0, 0.0, 1.0);  // about -80..-20 dB of a full window
            const auto b = static_cast<std::uint8_t>(255 * v);
            c.set(left + x, top + ROW_H - 1 - k, b, static_cast<std::uint8_t>(b * 0.85), static_cast<std::uint8_t>(60 + b * 0.6));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: sound_sheet OUT.png WAV...\n", stderr);
        return 1;
    }
    const int rows = argc - 2;
    Canvas c(2 * PANEL_W + GAP, rows * (ROW_H + GAP));
    for (int r = 0; r < rows; ++r) {
        const Result<audio::Pcm> pcm = audio::load_wav(argv[r + 2]);
        // One unreadable file ends the run before any picture is written.
        if (!pcm) {
            std::fprintf(stderr, "sound_sheet: %s\n", pcm.error().c_str());
            return 1;
        }
        const int top = r * (ROW_H + GAP);
        draw_wave(c, top, *pcm);
        draw_spectrum(c, PANEL_W + GAP, top, *pcm);
        std::printf("row %d: %s\n", r + 1, argv[r + 2]);
    }
    if (Result<void> ok = png::write_rgba(argv[1], c.px, c.w, c.h); !ok) {
        std::fprintf(stderr, "sound_sheet: %s\n", ok.error().c_str());
        return 1;
    }
    return 0;
}
