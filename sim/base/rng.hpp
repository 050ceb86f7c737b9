// rng: the game's one random generator, xorshift64* (shifts 12, 25, 27; multiplier 0x2545F4914F6CDD1D),
// and the seed mixing that ties a random value to a seed and a thing. Everything random in a world flows
// from its seed, so a world is reproducible.
#pragma once

#include <cstdint>

namespace rng {

inline constexpr std::uint64_t MULTIPLIER = 0x2545F4914F6CDD1DULL;
// Mixing constant; also the state that replaces a zero state (xorshift never leaves 0).
inline constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ULL;
// Per-thing multiplier of `keyed`.
inline constexpr std::uint64_t KEY_MUL = 0xD1B54A32D192ED03ULL;

// A zero state becomes GOLDEN.
constexpr std::uint64_t nonzero(std::uint64_t s) { return s == 0 ? GOLDEN : s; }

// One xorshift step of the state alone (no output multiplication).
constexpr std::uint64_t step(std::uint64_t x) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return x;
}

// The output that goes with a state after its step.
constexpr std::uint64_t output(std::uint64_t state) { return state * MULTIPLIER; }

// The unit float of an output: its top 24 bits times 2^-24, in single precision; in [0, 1).
constexpr float unit(std::uint64_t out) { return static_cast<float>(out >> 40) * (1.0f / 16777216.0f); }

// Steps a bare state in place and returns the output; the unit float of that output.
constexpr std::uint64_t next(std::uint64_t& state) {
    state = step(state);
    return output(state);
}
constexpr float next_unit(std::uint64_t& state) { return unit(next(state)); }

// mix(s, c) = s * GOLDEN XOR c (wrapping), a zero result replaced by GOLDEN.
constexpr std::uint64_t mix(std::uint64_t s, std::uint64_t c) { return nonzero((s * GOLDEN) ^ c); }

// The state of a random value tied to thing k of a use: ((k + 1) * KEY_MUL) XOR ((seed XOR salt) * GOLDEN).
constexpr std::uint64_t keyed(std::uint64_t k, std::uint64_t seed, std::uint64_t salt) {
    return nonzero(((k + 1) * KEY_MUL) ^ ((seed ^ salt) * GOLDEN));
}

// A running generator.
struct Rng {
    std::uint64_t state = GOLDEN;

    static constexpr Rng seeded(std::uint64_t seed) { return Rng{nonzero(seed)}; }

    // Steps the state and returns the output.
    constexpr std::uint64_t next() {
        state = step(state);
        return output(state);
    }
    // The unit float of the next output.
    constexpr float next_unit() { return unit(next()); }
};

}  // namespace rng
