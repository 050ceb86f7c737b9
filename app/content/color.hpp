// editor::color: the painting colour of the characters tab and the terrain tab. `picker` edits it in
// four ways that stay in step: a saturation-value square with a hue bar, six sliders with number fields
// (H, S, V, R, G, B) and a text field for the colour code; `swatches` offers a grid of colours (those
// already used in the images and the recently used ones) to pick from.
// Hue, saturation and value are kept beside the colour, not derived anew each time: a grey or black
// colour leaves the hue, and black the saturation, as they were. Colours are 0xAABBGGRR.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/toolkit/canvas.hpp"
#include "app/toolkit/ui.hpp"

namespace editor::color {

// At most this many recent colours.
inline constexpr std::size_t RECENT_LIMIT = 16;

struct Hsv {
    float h = 0, s = 0, v = 0;
};

// The opaque colour of a hue (degrees, any value), saturation and value (0 to 1).
std::uint32_t hsv_to_rgb(float h, float s, float v);
// Hue (0 up to 360), saturation and value of a colour's red, green and blue.
Hsv rgb_to_hsv(std::uint32_t colour);

// The text of a colour code: "#RRGGBB", upper case.
std::string code_of(std::uint32_t colour);
// The opaque colour of a code: blanks trimmed, leading '#'s dropped, three digits doubled (abc is aabbcc),
// then exactly six bytes read as a hexadecimal number; none for any other text.
std::optional<std::uint32_t> parse_code(std::string_view text);

struct Picker {
    std::vector<std::uint32_t> recent;  // most recent first, no duplicates
    std::uint32_t colour = 0xFF000000;
    float h = 0;  // degrees, below 360
    float s = 0;  // 0 to 1
    float v = 0;  // 0 to 1

    // A picker at a colour, with its hue, saturation and value.
    static Picker at(std::uint32_t colour);

    // `colour` from h, s and v (opaque).
    void apply_hsv();
    // The colour set from red, green and blue (made opaque); h, s and v follow where they mean something:
    // h only when value and saturation are above 0, s only when value is above 0.
    void set_rgb(std::uint32_t rgb);
    // The current colour moved to the front of `recent` (cut to 16).
    void remember();
};

// Draws the picker with its top-left corner at (x, y) and applies the frame's input to it.
void picker(ui::Ui& ui, ui::Canvas& c, std::int32_t x, std::int32_t y, Picker& p);

// A grid of colour cells, 15 a row from canvas column 204 at row y; gives the colour pressed this frame.
std::optional<std::uint32_t> swatches(ui::Ui& ui, ui::Canvas& c, std::int32_t y, std::span<const std::uint32_t> colours,
                                      std::uint32_t current);

}  // namespace editor::color
