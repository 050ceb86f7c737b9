// clip_outlines: how alike two moves look at game size. Each move's clip is drawn as the game draws a
// fighter (the real sprites of one body, the item the move is made with, the strike bone enlarged while
// it can hit), stood on the floor and lifted as the game stands it, and reduced to its outline: the
// canvas pixels it paints. Two moves are compared by the share of painted pixels they have in common
// (shared over either), at the same fractions of their moves.
//
// The clip checks of the sheet tool (`clip_sheet --lint`) and the tests hold the built-in clips to
// MOST_ALIKE; the angle checks of `clip_check` cannot tell moves whose bodies take other angles but
// whose outlines at game size still cover the same pixels. They also hold the moves' items off the floor
// as drawn (`floored`): the rig's weapon lengths stop short of the sprites' ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/assets/art.hpp"
#include "sim/anim/anim.hpp"
#include "sim/tables/items.hpp"
#include "sim/tables/moves.hpp"

namespace clip_outlines {

// Most overlap two moves' outlines may have, averaged over SAMPLES fractions of their strikes.
inline constexpr float MOST_ALIKE = 0.85f;
inline constexpr int SAMPLES = 12;
// The body that draws them.
inline constexpr const char* BODY = "player_male";

// The item a move is made with: the first melee kind whose combos use it, the gun that fires it, the
// thing it throws; none for the moves made bare-handed.
std::optional<items::ItemKind> kind_of(moves::MoveId m);

// A clip drawn at frame `t` as a fighter holding what `move` is made with (nothing when `move` is
// none; `kind`, when given, is held instead) with the atlas `body`: 175 x 90 RGBA, the root in the canvas's column 87, the feet on row 80 and the clip's lift above
// that. Empty when the assets lack the body. A thrown spear has left the hand from the frame it is let
// go (the move's start-up), as in the arena, unless `kind` names what is held. Held nunchucks show their
// free stick at the angle `swing` (0 hangs straight down).
std::vector<std::uint8_t> drawn(const art::Assets& assets, const anim::Clips& clips, std::string_view clip,
                                std::optional<moves::MoveId> move, float t,
                                std::optional<items::ItemKind> kind = std::nullopt, std::string_view body = BODY,
                                float swing = 0.0f);

// The free stick of nunchucks held through `move`'s clip, swung as the arena swings it one frame after
// another from hanging still at frame 0: its angle at each whole frame 0..length, drawn with `body`.
// Empty when the assets lack the body or the clip.
std::vector<float> swings(const art::Assets& assets, const anim::Clips& clips, moves::MoveId move,
                          std::string_view body = BODY);

// The outline of a move's clip at frame `t`: one byte per pixel of the 175 x 90 figure canvas, 1 where
// the figure paints, with the feet on row 80 and the clip's lift above that. Empty when the assets lack
// the body.
std::vector<std::uint8_t> outline(const art::Assets& assets, const anim::Clips& clips, moves::MoveId m, float t);

// The held item down at the floor: drawn at game size, a weapon whose blade or shaft runs down through
// the feet reaches the floor's last rows. Pixels of the item on the FLOOR_ROWS rows down to the floor
// line and below it, at most MOST_ON_FLOOR in a frame, except in the moves made along the floor.
inline constexpr int FLOOR_ROWS = 4;
inline constexpr int MOST_ON_FLOOR = 4;
inline constexpr std::array<moves::MoveId, 3> ALONG_THE_FLOOR = {moves::MoveId::SwordSweep, moves::MoveId::NunSweep,
                                                                 moves::MoveId::PoleSwing};

// Pixels of the item that move `m` is made with on those rows at frame `t`.
int on_floor(const art::Assets& assets, const anim::Clips& clips, moves::MoveId m, float t);

// A move whose item comes down to the floor: from whole frame `frame`, `worst` pixels at most in a frame.
struct Floored {
    moves::MoveId move;
    int frame = 0;
    int worst = 0;
};

// Every move with a clip of its own and an item, not made along the floor, whose item comes down to it.
std::vector<Floored> floored(const art::Assets& assets, const anim::Clips& clips);

// The frames at which a move is compared: SAMPLES fractions spread over its start-up and active frames
// and the first half of its recovery, where a move shows what it is.
std::vector<float> sample_frames(moves::MoveId m);

// Pixels painted in both outlines over pixels painted in either (1 for two empty outlines).
float overlap(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

// Two moves too alike.
struct Alike {
    moves::MoveId a, b;
    float overlap = 0.0f;  // the mean over the samples
};

// Every pair of moves with clips of their own whose mean overlap exceeds `limit`, most alike first.
std::vector<Alike> alike(const art::Assets& assets, const anim::Clips& clips, float limit = MOST_ALIKE);

// The mean overlap of two moves.
float mean_overlap(const art::Assets& assets, const anim::Clips& clips, moves::MoveId a, moves::MoveId b);

}  // namespace clip_outlines
