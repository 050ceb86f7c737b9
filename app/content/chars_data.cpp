// editor::chars, the data view of the characters tab: the right half of the tab with the type's tier, the
// values the game works out from it, the ten display names, the stages that send the type, and the
// checks; for the player a note and the body's lying sink.

#include <algorithm>
#include <cctype>

#include "app/content/chars.hpp"
#include "app/toolkit/i18n.hpp"
#include "sim/base/text.hpp"
#include "sim/profile/profile.hpp"

namespace editor::chars {

namespace {

constexpr std::uint32_t DIM = ui::TEXT_GREY;
constexpr std::uint32_t LIGHT = ui::TEXT;
constexpr std::uint32_t ERROR_COLOUR = ui::ERROR_RED;
constexpr std::uint32_t WARNING_COLOUR = ui::WARNING_AMBER;
constexpr std::int32_t LEFT = 362;
constexpr std::int32_t SECOND = 540;
constexpr std::int32_t HALF_END = ui::CANVAS_W - 4;
constexpr std::int32_t ROW = 13;
constexpr std::int32_t CHECK_WIDTH = 352;
constexpr std::uint32_t LAST_STAGE = 200;
// How many characters a name field takes: past the names' own limit, so that the save says when a
// name is too long, not the width of the box.
constexpr std::size_t NAME_LIMIT = 64;


struct Row {
    std::string_view key;  // editor text key, or the fixed label itself when `fixed_label`
    std::string value;
    bool fixed_label = false;
};

// One column of label-value rows from y 81; the value offset is at least `min_offset`.
void column(ui::Canvas& c, std::int32_t x, std::int32_t min_offset, const std::vector<Row>& rows, bool check) {
    std::vector<std::string> labels;
    std::int32_t widest = 0;
    for (const Row& r : rows) {
        labels.emplace_back(r.fixed_label ? r.key : i18n::tr(r.key));
        widest = std::max(widest, ui::text_width(labels.back()));
    }
    const std::int32_t offset = std::max(min_offset, widest + 6);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int32_t y = 81 + ROW * static_cast<std::int32_t>(i);
        c.text(x, y, labels[i], DIM);
        c.text(x + offset, y, rows[i].value, LIGHT);
        if (check) ui::check_fit(rows[i].value, SECOND - 4 - (x + offset));
    }
}

void lines(ui::Canvas& c, std::int32_t& y, const std::vector<std::string>& texts, std::uint32_t colour) {
    for (const std::string& t : texts) {
        c.text(LEFT, y, ui::fit_end(t, CHECK_WIDTH), colour);
        y += 10;
    }
}

void player_view(CharEditor& ed, ui::Ui& ui, ui::Canvas& c) {
    c.text(LEFT, 54, i18n::tr("player_no_data"), LIGHT);
    c.text(LEFT, 66, i18n::tr("player_head"), DIM);
    c.text(LEFT, 84, "Lying sink", DIM);
    const auto r = ui.number(c, ui::id("chars.sink"), {452, 82, 80, 11}, ed.sink(), 0, 6);
    if (r.changed) ed.sink() = static_cast<std::int32_t>(r.value);
}

}  // namespace

void data_tab(CharEditor& ed, ui::Ui& ui, ui::Canvas& c, const project::Project& project) {
    if (!ed.def) {
        player_view(ed, ui, c);
        return;
    }
    campaign::EnemyDef& def = *ed.def;

    // Cut to the half's width: a long id makes the line longer than the room.
    const std::string id_line = i18n::trf("id_atlases", {{"id", def.id}, {"m", def.atlas_male}, {"f", def.atlas_female}});
    c.text(LEFT, 52, ui::fit_end(id_line, HALF_END - LEFT), DIM);
    const std::string tier_label(i18n::tr("label_tier"));
    c.text(LEFT, 66, tier_label, LIGHT);
    const std::int32_t field_x = LEFT + std::max(40, ui::text_width(tier_label) + 6);
    const auto tier = ui.number(c, ui::id("chars.tier"), {field_x, 64, 70, 11}, def.tier, 1, 999);
    if (tier.changed) def.set_tier(static_cast<std::uint32_t>(tier.value));
    const std::string rest(i18n::tr("rest_from_tier"));
    c.text(field_x + 80, 66, rest, DIM);
    ui::check_fit(rest, HALF_END - (field_x + 80));

    column(c, LEFT, 90,
           {{"stat_first_stage", std::to_string(def.min_stage)},
            {"stat_hp", text::fixed(def.stats.max_hp, 0)},
            {"stat_stamina", text::fixed(def.stats.max_stamina, 0)},
            {"stat_attack", text::fixed(def.stats.attack, 2)},
            {"stat_speed", text::fixed(def.stats.speed, 2)},
            {"stat_weight", text::fixed(def.stats.weight, 2)},
            {"stat_combo_len", std::to_string(def.combo_len)},
            {"stat_combo_ahead", std::to_string(def.combo_ahead)}},
           true);
    column(c, SECOND, 102,
           {{"stat_aggression", text::fixed(def.mind.aggression, 2)},
            {"stat_reaction", std::to_string(def.mind.reaction_delay)},
            {"stat_error", text::fixed(def.mind.error_chance, 2)},
            {"stat_dodge", text::fixed(def.mind.dodge_bias, 2)},
            {"stat_block", text::fixed(def.mind.block_bias, 2)},
            {"Lying sink", std::to_string(ed.sink()), true}},
           false);

    c.text(LEFT, 189, i18n::tr("outfit_names"), DIM);
    for (std::size_t i = 0; i < NAME_COUNT; ++i) {
        const std::int32_t x = i % 2 == 0 ? LEFT : SECOND;
        const std::int32_t y = 199 + ROW * static_cast<std::int32_t>(i / 2);
        std::string code(profile::LANG_CODES[i]);
        for (char& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        c.text(x, y + 2, code, DIM);
        const std::string shown = i < ed.names.size() ? ed.names[i] : std::string();
        if (auto typed = ui.text_field(c, ui::id("chars.name", i), {x + 18, y, 156, 11}, shown, NAME_LIMIT)) {
            if (ed.names.size() < NAME_COUNT) ed.names.resize(NAME_COUNT);
            ed.names[i] = std::move(*typed);
        }
    }

    std::int32_t y = project.workshop ? 270 : 294;
    if (!project.workshop) {
        const std::vector<campaign::EnemyDef> working = ed.working_defs(project.enemies);
        const campaign::EnemyCatalog cat{working};
        std::vector<std::uint32_t> normal, returning;
        for (std::uint32_t s = 1; s <= LAST_STAGE; ++s) {
            auto has = [&](const std::vector<const campaign::EnemyDef*>& list) {
                return std::any_of(list.begin(), list.end(), [&](const campaign::EnemyDef* d) { return d->id == def.id; });
            };
            if (has(cat.available(s)))
                normal.push_back(s);
            else if (has(cat.legacy(s, {})))
                returning.push_back(s);
        }
        c.text(LEFT, 270, "Normaal in stages: " + spans_text(normal), LIGHT);
        c.text(LEFT, 280, "Komt terug (outfit nog niet vrij): " + spans_text(returning), DIM);
    }
    lines(c, y, ed.errors(project), ERROR_COLOUR);
    lines(c, y, ed.warnings(project.workshop), WARNING_COLOUR);
}

}  // namespace editor::chars
