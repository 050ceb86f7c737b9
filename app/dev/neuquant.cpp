// neuquant: colour quantisation by a self-organising network (see the header).
//
// Index of this file:
//   [SECTION] Constants
//   [SECTION] Learning
//   [SECTION] Lookup
#include "app/dev/neuquant.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace neuquant {

// =================================================================================================
// [SECTION] Constants
// =================================================================================================

namespace {

constexpr int CYCLES = 100;             // learning cycles: alpha and the radius shrink after each
constexpr int NET_BIAS_SHIFT = 4;       // extra bits of a neuron's colour while learning
constexpr int INT_BIAS_SHIFT = 16;      // fixed-point precision of frequency and bias
constexpr std::int32_t INT_BIAS = 1 << INT_BIAS_SHIFT;
constexpr int GAMMA_SHIFT = 10;
constexpr int BETA_SHIFT = 10;
constexpr std::int32_t BETA = INT_BIAS >> BETA_SHIFT;  // 1/1024
constexpr std::int32_t BETA_GAMMA = INT_BIAS << (GAMMA_SHIFT - BETA_SHIFT);
constexpr int RADIUS_BIAS_SHIFT = 6;
constexpr std::int32_t RADIUS_BIAS = 1 << RADIUS_BIAS_SHIFT;
constexpr int RADIUS_DEC = 30;          // the radius shrinks by 1/30 each cycle
constexpr int ALPHA_BIAS_SHIFT = 10;
constexpr std::int32_t INIT_ALPHA = 1 << ALPHA_BIAS_SHIFT;
constexpr int RAD_BIAS_SHIFT = 8;
constexpr std::int32_t RAD_BIAS = 1 << RAD_BIAS_SHIFT;
constexpr std::int32_t ALPHA_RAD_BIAS = 1 << (ALPHA_BIAS_SHIFT + RAD_BIAS_SHIFT);
// Steps through the pixels: the first of these primes that does not divide the pixel count.
constexpr std::array<std::size_t, 4> PRIMES = {499, 491, 487, 503};

}  // namespace

// =================================================================================================
// [SECTION] Learning
// =================================================================================================

Network::Network(std::span<const std::uint8_t> rgb, int sample, int colors) {
    size_ = std::clamp(colors, 2, MAX_COLORS);
    net_.resize(static_cast<std::size_t>(size_));
    for (int i = 0; i < size_; ++i) {
        const std::int32_t v = (i << (NET_BIAS_SHIFT + 8)) / size_;
        net_[i].c[0] = net_[i].c[1] = net_[i].c[2] = v;
        net_[i].index = i;
    }
    learn(rgb, std::clamp(sample, 1, 30));
    for (Neuron& n : net_) {
        for (std::int32_t& c : n.c) c = std::clamp(c >> NET_BIAS_SHIFT, 0, 255);
    }
    build_index();
}

namespace {

// Four 32-bit lanes (GCC's vector extension: SSE2 on x86-64, plain code elsewhere); the results are
// those of the same integer operations done one neuron at a time.
using V4 = std::int32_t __attribute__((vector_size(16)));

V4 splat(std::int32_t v) { return V4{v, v, v, v}; }
V4 abs4(V4 v) {
    const V4 sign = v >> 31;
    return (v ^ sign) - sign;
}

// The network while it learns: one array per field, padded to whole vectors.
struct Learning {
    static constexpr std::size_t CAP = MAX_COLORS;
    alignas(16) std::int32_t c0[CAP] = {}, c1[CAP] = {}, c2[CAP] = {}, freq[CAP] = {}, bias[CAP] = {};
    std::size_t n = 0;

    // The neuron nearest to the colour, and the nearest when frequent winners are penalised (the one
    // that learns); every neuron's frequency decays and its bias grows by what the decay took.
    std::size_t contest(std::int32_t x0, std::int32_t x1, std::int32_t y2) {
        V4 best_d = splat(0x7fffffff), best_b = splat(0x7fffffff);
        V4 best_i = splat(0), best_bi = splat(0);
        V4 index = {0, 1, 2, 3};
        const V4 v0 = splat(x0), v1 = splat(x1), v2 = splat(y2);
        for (std::size_t k = 0; k < n; k += 4, index += 4) {
            V4 a, b, c, f, g;
            std::memcpy(&a, &c0[k], 16);
            std::memcpy(&b, &c1[k], 16);
            std::memcpy(&c, &c2[k], 16);
            std::memcpy(&f, &freq[k], 16);
            std::memcpy(&g, &bias[k], 16);
            const V4 d = abs4(a - v0) + abs4(b - v1) + abs4(c - v2);
            const V4 closer = d < best_d;
            best_d = closer ? d : best_d;
            best_i = closer ? index : best_i;
            const V4 bd = d - (g >> (INT_BIAS_SHIFT - NET_BIAS_SHIFT));
            const V4 bcloser = bd < best_b;
            best_b = bcloser ? bd : best_b;
            best_bi = bcloser ? index : best_bi;
            const V4 beta_freq = f >> BETA_SHIFT;
            f -= beta_freq;
            g += beta_freq << GAMMA_SHIFT;
            std::memcpy(&freq[k], &f, 16);
            std::memcpy(&bias[k], &g, 16);
        }
        // Across the lanes: the smallest value, and of equal ones the lowest index (the first found).
        std::int32_t bd = best_d[0], bi = best_i[0], bbd = best_b[0], bbi = best_bi[0];
        for (int l = 1; l < 4; ++l) {
            if (best_d[l] < bd || (best_d[l] == bd && best_i[l] < bi)) {
                bd = best_d[l];
                bi = best_i[l];
            }
            if (best_b[l] < bbd || (best_b[l] == bbd && best_bi[l] < bbi)) {
                bbd = best_b[l];
                bbi = best_bi[l];
            }
        }
        freq[bi] += BETA;
        bias[bi] -= BETA_GAMMA;
        return static_cast<std::size_t>(bbi);
    }

    // Moves neuron j toward the colour by a / DIV of the way (integer division, toward zero).
    template <std::int32_t DIV>
    void move(std::size_t j, std::int32_t a, std::int32_t x0, std::int32_t x1, std::int32_t x2) {
        c0[j] -= (a * (c0[j] - x0)) / DIV;
        c1[j] -= (a * (c1[j] - x1)) / DIV;
        c2[j] -= (a * (c2[j] - x2)) / DIV;
    }
};

}  // namespace

void Network::learn(std::span<const std::uint8_t> rgb, int sample) {
    const std::size_t pixels = rgb.size() / 3;
    if (pixels == 0) return;
    if (pixels < PRIMES.back()) sample = 1;

    // Lanes past the network's size never win: they sit far outside the colour cube.
    auto net = std::make_unique<Learning>();
    net->n = (net_.size() + 3) / 4 * 4;
    for (std::size_t i = 0; i < net->n; ++i) {
        const bool real = i < net_.size();
        net->c0[i] = real ? net_[i].c[0] : 1 << 24;
        net->c1[i] = real ? net_[i].c[1] : 1 << 24;
        net->c2[i] = real ? net_[i].c[2] : 1 << 24;
        net->freq[i] = real ? INT_BIAS / size_ : 0;
        net->bias[i] = real ? 0 : -(1 << 24);
    }

    const std::int32_t alpha_dec = 30 + (sample - 1) / 3;
    const std::size_t sample_pixels = pixels / static_cast<std::size_t>(sample);
    const std::size_t delta = std::max<std::size_t>(1, sample_pixels / CYCLES);
    std::int32_t alpha = INIT_ALPHA;
    std::int32_t radius = (size_ >> 3) * RADIUS_BIAS;
    std::vector<std::int32_t> radpower(static_cast<std::size_t>(size_ >> 3) + 1, 0);
    std::int32_t rad = 0;
    const auto set_radius = [&] {
        rad = radius >> RADIUS_BIAS_SHIFT;
        if (rad <= 1) rad = 0;
        for (std::int32_t i = 0; i < rad; ++i)
            radpower[static_cast<std::size_t>(i)] = alpha * (((rad * rad - i * i) * RAD_BIAS) / (rad * rad));
    };
    set_radius();

    std::size_t step = PRIMES.back();
    for (std::size_t p : PRIMES) {
        if (pixels % p != 0) {
            step = p;
            break;
        }
    }

    std::size_t at = 0;
    for (std::size_t i = 0; i < sample_pixels;) {
        const std::int32_t x0 = std::int32_t{rgb[3 * at]} << NET_BIAS_SHIFT;
        const std::int32_t x1 = std::int32_t{rgb[3 * at + 1]} << NET_BIAS_SHIFT;
        const std::int32_t x2 = std::int32_t{rgb[3 * at + 2]} << NET_BIAS_SHIFT;

        const std::size_t winner = net->contest(x0, x1, x2);
        // Move the winner toward the colour, and its neighbours by less with distance.
        net->move<INIT_ALPHA>(winner, alpha, x0, x1, x2);
        if (rad > 0) {
            const std::int32_t j0 = static_cast<std::int32_t>(winner);
            const std::int32_t lo = std::max(j0 - rad, -1);
            const std::int32_t hi = std::min(j0 + rad, size_);
            std::int32_t j = j0 + 1, k = j0 - 1;
            std::size_t m = 1;
            while (j < hi || k > lo) {
                const std::int32_t a = radpower[m++];
                if (j < hi) net->move<ALPHA_RAD_BIAS>(static_cast<std::size_t>(j++), a, x0, x1, x2);
                if (k > lo) net->move<ALPHA_RAD_BIAS>(static_cast<std::size_t>(k--), a, x0, x1, x2);
            }
        }

        at += step;
        if (at >= pixels) at -= pixels;
        if (at >= pixels) at %= pixels;
        ++i;
        if (i % delta == 0) {
            alpha -= alpha / alpha_dec;
            radius -= radius / RADIUS_DEC;
            set_radius();
        }
    }
    for (std::size_t i = 0; i < net_.size(); ++i) {
        net_[i].c[0] = net->c0[i];
        net_[i].c[1] = net->c1[i];
        net_[i].c[2] = net->c2[i];
    }
}

// =================================================================================================
// [SECTION] Lookup
// =================================================================================================

void Network::build_index() {
    // Selection sort by green (stable enough to be the same everywhere: ties keep the lower position).
    std::int32_t previous = 0;
    std::int32_t start = 0;
    const std::int32_t last = size_ - 1;
    for (std::int32_t i = 0; i < size_; ++i) {
        std::int32_t small_pos = i;
        std::int32_t small_val = net_[static_cast<std::size_t>(i)].c[1];
        for (std::int32_t j = i + 1; j < size_; ++j) {
            if (net_[static_cast<std::size_t>(j)].c[1] < small_val) {
                small_pos = j;
                small_val = net_[static_cast<std::size_t>(j)].c[1];
            }
        }
        if (small_pos != i) std::swap(net_[static_cast<std::size_t>(i)], net_[static_cast<std::size_t>(small_pos)]);
        if (small_val != previous) {
            green_[static_cast<std::size_t>(previous)] = (start + i) >> 1;
            for (std::int32_t g = previous + 1; g < small_val; ++g) green_[static_cast<std::size_t>(g)] = i;
            previous = small_val;
            start = i;
        }
    }
    green_[static_cast<std::size_t>(previous)] = (start + last) >> 1;
    for (std::int32_t g = previous + 1; g < 256; ++g) green_[static_cast<std::size_t>(g)] = last;
}

std::vector<std::uint8_t> Network::palette() const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size_) * 3);
    for (const Neuron& n : net_) {
        for (int c = 0; c < 3; ++c) out[static_cast<std::size_t>(n.index) * 3 + c] = static_cast<std::uint8_t>(n.c[c]);
    }
    return out;
}

std::uint8_t Network::index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    // Search outward from the first neuron of this green, up and down, while green alone is closer
    // than the best so far.
    std::int32_t best_d = 1000;
    std::int32_t best = net_.front().index;
    std::int32_t i = green_[g];
    std::int32_t j = i - 1;
    // A neuron whose green lies `dg` away (less than the best distance): the best when red and blue,
    // added one at a time, keep it closer.
    auto consider = [&](const Neuron& p, std::int32_t dg) {
        std::int32_t d = std::abs(dg) + std::abs(p.c[0] - r);
        if (d >= best_d) return;
        d += std::abs(p.c[2] - b);
        if (d >= best_d) return;
        best_d = d;
        best = p.index;
    };
    while (i < size_ || j >= 0) {
        if (i < size_) {
            const Neuron& p = net_[static_cast<std::size_t>(i)];
            const std::int32_t d = p.c[1] - g;
            if (d >= best_d) {
                i = size_;
            } else {
                ++i;
                consider(p, d);
            }
        }
        if (j >= 0) {
            const Neuron& p = net_[static_cast<std::size_t>(j)];
            const std::int32_t d = g - p.c[1];
            if (d >= best_d) {
                j = -1;
            } else {
                --j;
                consider(p, d);
            }
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace neuquant
