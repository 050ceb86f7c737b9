// neuquant: colour quantisation by a self-organising network (Kohonen neural network). A network of
// up to 256 neurons, spread along the grey line at first, learns the colours of an image from a sample
// of its pixels (every `sample`-th pixel, taken in steps of a prime so that the sample covers the whole
// image); each neuron then is one colour of the palette. Lookups search the network sorted by green.
//
// Everything is done in integer arithmetic, so the same pixels give the same palette and indices on
// every machine and compiler. Used by the GIF writer for the palette of each frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace neuquant {

inline constexpr int MAX_COLORS = 256;

class Network {
public:
    // Learns `colors` (2 to 256) colours from RGB triplets (3 bytes a pixel). `sample` is the sampling
    // factor from 1 (every pixel, best) to 30 (fastest); small images are always learnt in full.
    Network(std::span<const std::uint8_t> rgb, int sample, int colors = MAX_COLORS);

    // The number of colours of the palette.
    int size() const { return size_; }
    // The palette: size() RGB triplets, in the index order of `index_of`.
    std::vector<std::uint8_t> palette() const;
    // The index of the palette colour nearest to (r, g, b) (city-block distance).
    std::uint8_t index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;

private:
    struct Neuron {
        std::int32_t c[3] = {0, 0, 0};  // r, g, b; during learning with 4 extra bits of precision
        std::int32_t index = 0;         // the palette index, fixed before sorting
    };
    int size_ = 0;
    std::vector<Neuron> net_;                // sorted by green after learning
    std::array<std::int32_t, 256> green_{};  // where to start a search for a green value

    void learn(std::span<const std::uint8_t> rgb, int sample);
    void build_index();
};

}  // namespace neuquant
