// editor::chars, texts and comparisons: the derived-values line, the first stage whose roster changes,
// stage runs, clipping a text to a width, and the blank body made from a template atlas.

#include <cstdio>
#include <set>

#include "app/content/chars.hpp"
#include "app/toolkit/canvas.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/utf8.hpp"

namespace editor::chars {

namespace {

// The last stage that is compared. In spans_text a run reaching it is shown as open-ended.
constexpr std::uint32_t LAST_STAGE = 200;

// The shortest decimal that reads back as the float, without a ".0" on whole values.
std::string shortest(float f) {
    // "120.0" becomes "120", while "97.5" stays as it is.
    std::string s = nota::f32_text(f);
    if (s.ends_with(".0")) s.resize(s.size() - 2);
    return s;
}

std::string two_decimals(float f) {
    // Room enough for any float: the largest has 39 digits before the point, which with sign,
    // point and decimals makes 43 characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(f));
    return buf;
}

// The types a stage sends, then those that come back, each with its tier.
using Roster = std::vector<std::pair<std::string, std::uint32_t>>;

Roster roster(const campaign::EnemyCatalog& cat, std::uint32_t stage) {
    // The "old:" prefix makes a move from the normal list to the comebacks count as a difference.
    // Since two rosters are compared in order, a new tier or another sequence counts as well.
    Roster out;
    for (const campaign::EnemyDef* d : cat.available(stage)) out.emplace_back(d->id, d->tier);
    for (const campaign::EnemyDef* d : cat.legacy(stage, {})) out.emplace_back("old:" + d->id, d->tier);
    return out;
}

struct Rgb {
    std::uint8_t r, g, b;
};
constexpr Rgb LIGHT{248, 210, 163};
constexpr Rgb MIDDLE{236, 199, 154};
constexpr Rgb DARK{228, 192, 148};

}  // namespace

std::string derived_summary(const campaign::EnemyDef& def) {
    return "Uit tier " + std::to_string(def.tier) + " rekent het spel: vanaf stage " + std::to_string(def.min_stage) +
           ", HP " + shortest(def.stats.max_hp) + ", conditie " + shortest(def.stats.max_stamina) + ", aanval " +
           two_decimals(def.stats.attack) + ", snelheid " + two_decimals(def.stats.speed);
}

std::optional<std::uint32_t> first_changed_stage(std::span<const campaign::EnemyDef> old_defs,
                                                 std::span<const campaign::EnemyDef> new_defs) {
    // Both lists are copied into catalogues of their own, so the caller's definitions stay
    // untouched. No result means that stages 1 to 200 have equal rosters.
    const campaign::EnemyCatalog a{{old_defs.begin(), old_defs.end()}};
    const campaign::EnemyCatalog b{{new_defs.begin(), new_defs.end()}};
    for (std::uint32_t s = 1; s <= LAST_STAGE; ++s)
        if (roster(a, s) != roster(b, s)) return s;
    return std::nullopt;
}

// Expects ascending stages, since only a next value exactly one higher extends a run: 1, 2, 3, 7,
// 9, 10 gives "1-3, 7, 9-10".
std::string spans_text(std::span<const std::uint32_t> stages) {
    if (stages.empty()) return "geen";
    std::string out;
    std::size_t i = 0;
    while (i < stages.size()) {
        std::size_t j = i;
        while (j + 1 < stages.size() && stages[j + 1] == stages[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += std::to_string(stages[i]);
        if (j > i) out += "-" + std::to_string(stages[j]);
        i = j + 1;
    }
    // A list that ends with 190 to 200 reads "190-200+".
    if (stages.back() >= LAST_STAGE) out += "+";
    return out;
}

std::string clip_text(std::string_view text, std::int32_t width) { return ui::clip_end(text, width); }

// Works on a copy and repaints strong reds and near-whites in skin tones. Other colours keep their
// value.
art::Image blank_base(const art::Image& image) {
    art::Image out = image;
    for (std::size_t at = 0; at + 3 < out.pixels.size(); at += 4) {
        std::uint8_t* p = &out.pixels[at];
        // Fully transparent pixels stay empty; without this test a hidden red or white would
        // become visible skin.
        if (p[3] == 0) continue;
        const Rgb* tone = nullptr;
        // The brightness of the red picks the tone: 255 gives LIGHT, 210 MIDDLE and 160 DARK.
        if (p[0] >= 150 && p[1] <= 89 && p[2] <= 89)
            tone = p[0] >= 250 ? &LIGHT : p[0] >= 205 ? &MIDDLE : &DARK;
        else if (p[0] > 240 && p[1] > 240 && p[2] > 240)
            tone = &LIGHT;
        if (tone == nullptr) continue;
        p[0] = tone->r;
        p[1] = tone->g;
        p[2] = tone->b;
        // A half-transparent pixel that is repainted becomes opaque.
        p[3] = 255;
    }
    return out;
}

}  // namespace editor::chars
