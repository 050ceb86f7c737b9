// hot: the clickable places of an arena frame. Every frame the painter returns, beside its pixels, its
// hot zones: a `Hot` (what the place is, with its parameter or index) and a rectangle in arena canvas
// pixels, in drawing order. This module owns that vocabulary, its equality, the hit test, the press and
// release rule and the volume read from the mouse; what each kind does when clicked is the host's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace hot {

// The kinds of clickable places, 0..37; the byte 38 stands for "no zone" where one byte holds an
// optional Hot.
enum class Kind : std::uint8_t {
    MenuButton, ShopButton, ItemsButton, Close, Quit, Body, Scale, Opacity, SoundPage, Corner,
    Margin, Pause, Fps, LangPage, BuyUpgrade, StatsTab, CombosTab, BuyCombo, ScrollUp, ScrollDown,
    SoundToggle, Back, Volume, Audition, ImpactToggle, SquishToggle, Language, BuyGood, OutfitsButton, Outfit,
    PrestigeButton, ConfirmPrestige, Monitor, OnTop, Custom, Drag, PositionPage, Coin,
};
inline constexpr std::uint8_t KIND_COUNT = 38;
inline constexpr std::uint8_t NONE_BYTE = 38;
static_assert(static_cast<std::uint8_t>(Kind::Coin) + 1 == KIND_COUNT);

// A kind of place with its payload: `param` for BuyUpgrade, Volume, Audition and Language, `index` for
// BuyCombo, BuyGood and Outfit; the payload of other kinds is meaningless.
struct Hot {
    Kind kind = Kind::MenuButton;
    std::uint8_t param = 0;
    std::uint64_t index = 0;

    // Equal kinds, and equal payloads where the kind has one.
    friend bool operator==(const Hot& a, const Hot& b);
};

// Whether the kind carries `param`, or `index`.
bool has_param(Kind kind);
bool has_index(Kind kind);

// The one-byte form of an optional Hot's kind (38 for none), and back (a byte above 37 is none).
std::uint8_t kind_byte(const std::optional<Hot>& hot);
std::optional<Kind> kind_of_byte(std::uint8_t byte);

// A hot zone: a Hot with its rectangle in arena canvas pixels (x from the left, y from the top row).
struct Zone {
    Hot hot;
    std::int32_t x = 0, y = 0, w = 0, h = 0;

    bool operator==(const Zone&) const = default;
};

// The zone under the point: the last zone in the list whose rectangle holds it (right and bottom edges
// excluded); none when no zone does.
std::optional<Hot> hit(std::span<const Zone> zones, std::int32_t px, std::int32_t py);

// The arena pixel under a window client point at the window scale: (x / scale - 18, y / scale - 45),
// the arena lying at (18, 45) of the window frame. Divisions round down; a scale of 0 counts as 1.
struct Point {
    std::int32_t x, y;
};
Point arena_point(std::int32_t client_x, std::int32_t client_y, std::uint8_t scale);

// The press and release of the mouse button over hot zones, and whether a window drag runs. The host
// keeps one of these; the hovered Hot is recomputed on every move.
struct Press {
    std::optional<Hot> pressed;
    bool dragging = false;
};

// A press: the hovered Hot becomes the pressed one; a press on Drag starts a window drag.
void press(Press& state, const std::optional<Hot>& hovered);

// A release: returns the Hot whose action runs (the pressed and the hovered are both present and equal,
// and no drag ran); afterwards nothing is pressed and no drag runs.
std::optional<Hot> release(Press& state, const std::optional<Hot>& hovered);

// Whether the host plays the click sound after the action of the kind (Volume, Audition, Drag and Coin
// play none on release).
bool clicks(Kind kind);

// The volume a Volume zone of the channel gives at the pointer's arena x: the fraction of the zone's
// width, limited to 0..1, in steps of 0.05; none when the frame has no such zone.
std::optional<float> volume_at(std::span<const Zone> zones, std::uint8_t channel, std::int32_t px);

}  // namespace hot
