// editor::pack check. Index of this file:
//   [SECTION] Report and small helpers
//   [SECTION] Path kinds
//   [SECTION] File checks: nota size and encoding, PNG images
//   [SECTION] Content rules: manifest, combos, names, enemies, characters, environments
//   [SECTION] The check, step by step

#include "app/pack/check.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "sim/anim/rig.hpp"
#include "app/pack/files.hpp"
#include "app/assets/png.hpp"
#include "sim/base/utf8.hpp"
#include "sim/catalog/combos.hpp"
#include "sim/catalog/mods.hpp"
#include "sim/tables/moves.hpp"

namespace editor::pack {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Report and small helpers

void Report::err(std::string path, std::string message) {
    // Paths and messages can carry ids, names and file paths taken from the package, so both go
    // through nota::escaped_line before they are stored. The last value marks the issue as an
    // error, which is what `passes` looks for.
    issues.push_back(Issue{nota::escaped_line(path), nota::escaped_line(message), true});
}

// Stored like an error but with the flag off, so a report that holds only warnings still passes.
void Report::warn(std::string path, std::string message) {
    issues.push_back(Issue{nota::escaped_line(path), nota::escaped_line(message), false});
}

// A report without issues passes too. `validate` asks this itself before it adds its last issue.
bool Report::passes() const {
    return std::none_of(issues.begin(), issues.end(), [](const Issue& i) { return i.error; });
}

namespace {

// A code outside this list only gives a warning in `check_names`; the name under it is still
// checked.
constexpr std::string_view LANGUAGES[] = {"en", "nl", "de", "fr", "ja", "zh", "ko", "pl", "ru", "es"};
// The mere presence of one of these fields refuses an enemy file, whatever its value.
// `parse_enemy` tries them in this order, so the message names the first of this list and not the
// first in the file.
constexpr std::string_view REFUSED_ENEMY_FIELDS[] = {"min_stage", "max_stage", "stats", "mind", "combo_len", "combo_ahead"};

std::string num(std::uint64_t v) { return std::to_string(v); }

// The view owns nothing and points into `bytes`, which must outlive it.
std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A file's text: its bytes when they are UTF-8, else the empty text.
std::string_view text_of(const PackFile& f) {
    const std::string_view text = as_text(f.bytes);
    // Bad encoding gets its own issue from `check_nota_size`, which runs before each content rule,
    // so nothing is reported here. The view points into the bytes of `f`.
    return utf8::valid(text) ? text : std::string_view();
}

// Characters (Unicode scalar values) of a valid UTF-8 text.
std::size_t char_count(std::string_view s) {
    // Each character has exactly one byte that is not a continuation byte, so counting those
    // counts characters: three Japanese characters take 9 bytes and count as 3.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return !utf8::is_continuation(static_cast<unsigned char>(c));
    }));
}

// Decodes whole characters because U+0080 to U+009F take two bytes in UTF-8 and cannot be told
// from one byte alone. A sequence length of 0 counts as a hit, which also keeps the loop from
// standing still.
bool has_control_char(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8::sequence_length(s, i);
        if (n == 0) return true;
        const char32_t c = utf8::decode(s, i, n);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
        i += n;
    }
    return false;
}

// What the content pass records for the cross checks.
struct Seen {
    // The ids are recorded whether or not the file's content is good, so a broken file gives its
    // own issue but is not also reported as absent. As these are sets, an id seen twice counts
    // once.
    std::set<std::string> enemies, male_atlases, female_atlases, male_chars, female_chars;
    std::set<std::string> grounds, platforms, environments;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Path kinds

Kind kind_of(std::string_view path) {
    using Tag = Kind::Tag;
    // The four fixed names must match in full; they carry no id. A path such as
    // "combos/other.nota" falls through to the end and is Unknown.
    if (path == "mod.nota") return {Tag::Mod, {}, false};
    if (path == "icon.png") return {Tag::Icon, {}, false};
    if (path == "combos/combos.nota") return {Tag::Combos, {}, false};
    if (path == "i18n/names.nota") return {Tag::Names, {}, false};

    if (path.starts_with("enemies/")) {
        // 8 is the length of "enemies/". For "enemies/ogre.nota" the rest is "ogre.nota" and the
        // id becomes "ogre".
        std::string_view rest = path.substr(8);
        if (rest.ends_with(".nota")) {
            while (rest.ends_with(".nota")) rest.remove_suffix(5);
            if (mods::valid_local_id(rest)) return {Tag::Enemy, std::string(rest), false};
        }
        // A path under a known folder that fails its rule ends here as Unknown; no later rule gets
        // to see it.
        return {};
    }

    struct Ending {
        std::string_view text;
        Tag tag;
        bool female;
    };
    // The id is whatever stands between the prefix and the ending. For "tiles/cave/ground.png" the
    // rest "cave/ground.png" has 15 characters and the ending 11, so the first 4, "cave", are the
    // id. The endings start with a slash so that "tiles/caveground.png" does not match.
    const auto by_ending = [&](std::string_view prefix, std::span<const Ending> endings) -> Kind {
        const std::string_view rest = path.substr(prefix.size());
        for (const Ending& e : endings) {
            if (!rest.ends_with(e.text)) continue;
            const std::string_view id = rest.substr(0, rest.size() - e.text.size());
            if (mods::valid_local_id(id)) return {e.tag, std::string(id), e.female};
        }
        return {};
    };
    if (path.starts_with("characters/")) {
        // A body's folder, named by the enemy id and "_male" or "_female", and one of its two files.
        const std::string_view rest = path.substr(11);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return {};
        // Cut at the first slash, so in a deeper path such as "characters/ogre_male/x/atlas.png"
        // the file part is "x/atlas.png", which equals neither allowed name.
        const std::string_view file = rest.substr(slash + 1);
        // Char is only provisional here: the next line turns away every name but the two allowed
        // ones before the tag is used.
        const Tag tag = file == "atlas.png" ? Tag::Atlas : Tag::Char;
        if (file != "atlas.png" && file != "character.nota") return {};
        // The body comes from the folder name alone: "ogre_female" gives the id "ogre" with
        // `female` set, for the atlas and the character file alike.
        if (const auto of = mods::atlas_of(rest.substr(0, slash))) return {tag, std::string(of->id), of->female};
        return {};
    }
    if (path.starts_with("tiles/")) {
        static constexpr Ending endings[] = {{"/ground.png", Tag::Ground, false},
                                             {"/platform.png", Tag::Platform, false},
                                             {"/env.nota", Tag::Env, false}};
        return by_ending("tiles/", endings);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] File checks: nota size and encoding, PNG images

void check_nota_size(Report& report, const PackFile& file) {
    // The two tests are independent, so one file can get both issues, and neither keeps the caller
    // from going on to the content rules. Exactly MAX_NOTA_BYTES is still accepted.
    if (file.bytes.size() > MAX_NOTA_BYTES) report.err(file.path, "NOTA larger than " + num(MAX_NOTA_BYTES) + " bytes");
    if (!utf8::valid(as_text(file.bytes))) report.err(file.path, "not UTF-8");
}

Result<art::Image> decode_png(std::span<const std::uint8_t> bytes) {
    // One allowance serves the whole decode: the image charged in `start` and what the reader
    // allocates for itself draw on the same 2097152 bytes.
    png::Allowance allowance{PNG_ALLOWANCE};
    art::Image image;
    // `start` can only stop the reader by failing, and a failure that comes back through the
    // reader gets the "PNG: " prefix below. This flag lets the layout message come out without it.
    bool wrong_layout = false;
    bool rgb = false;
    const auto start = [&](const png::Info& info) -> Result<void> {
        // Palette and grey images and 16-bit channels stop here, before anything is charged or
        // allocated for the image, so `row` has just two pixel layouts to handle.
        if ((info.color != png::Color::Rgb && info.color != png::Color::Rgba) || info.bit_depth != 8) {
            wrong_layout = true;
            return fail("PNG must be RGB or RGBA 8-bit");
        }
        rgb = info.color == png::Color::Rgb;
        // The image itself is charged before it is made.
        TRY_VOID(allowance.charge(std::uint64_t{info.width} * info.height * 4));
        // With the charge passed, the image has at most 2097152 / 4 = 524288 pixels. The charge is
        // computed in 64 bits because 65536 by 65536 pixels would wrap to 0 in 32 bits and look
        // free.
        image.width = static_cast<std::int32_t>(info.width);
        image.height = static_cast<std::int32_t>(info.height);
        // Four bytes for each pixel even when the source is RGB, since `row` always writes RGBA.
        image.pixels.assign(std::size_t{info.width} * info.height * 4, 0);
        return {};
    };
    // Called by the reader after `start` has sized the image. A row need not hold neighbouring
    // pixels, as the passes of an interlaced PNG do not: pixel k goes to column x0 + k * dx. With
    // x0 = 4 and dx = 8, pixel 2 lands in column 20, 80 bytes into its line.
    const auto row = [&](const png::Row& r) {
        std::uint8_t* out = image.pixels.data() + std::size_t{r.y} * static_cast<std::size_t>(image.width) * 4;
        const std::uint8_t* in = r.bytes.data();
        for (std::uint32_t k = 0; k < r.count; ++k) {
            std::uint8_t* px = out + std::size_t{r.x0 + k * r.dx} * 4;
            if (rgb) {
                // RGB has no alpha, so the pixel is made opaque, and the input moves on by 3 bytes
                // instead of 4.
                px[0] = in[0], px[1] = in[1], px[2] = in[2], px[3] = 255;
                in += 3;
            } else {
                px[0] = in[0], px[1] = in[1], px[2] = in[2], px[3] = in[3];
                in += 4;
            }
        }
    };
    auto done = png::decode_rows(bytes, allowance, start, row);
    // Tested before the general failure, because a wrong layout makes `done` a failure too and
    // would otherwise get the prefix.
    if (wrong_layout) return fail("PNG must be RGB or RGBA 8-bit");
    if (!done) return fail("PNG: " + done.error());
    return image;
}

// Each failing step returns, so a file gets one issue at most. The byte size comes first and
// spares decoding a file that is too large anyway.
void check_png(Report& report, const PackFile& file, std::uint32_t width, std::uint32_t height) {
    if (file.bytes.size() > MAX_PNG_BYTES) {
        report.err(file.path, "PNG larger than " + num(MAX_PNG_BYTES) + " bytes");
        return;
    }
    auto image = decode_png(file.bytes);
    if (!image) {
        report.err(file.path, std::move(image).error());
        return;
    }
    const auto w = static_cast<std::uint32_t>(image->width), h = static_cast<std::uint32_t>(image->height);
    // The bytes between the numbers are the UTF-8 multiplication sign. A ground image stored as an
    // atlas gives "PNG must be 36×21, got 35×14".
    if (w != width || h != height)
        report.err(file.path, "PNG must be " + num(width) + "\xC3\x97" + num(height) + ", got " + num(w) + "\xC3\x97" + num(h));
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Content rules: manifest, combos, names, enemies, characters, environments

namespace {

// `mod` is null when the package has no manifest. That is one error, and the other checks still
// run if there are files at all.
void check_manifest(Report& report, const PackFile* mod) {
    if (!mod) {
        report.err("mod.nota", "missing");
        return;
    }
    check_nota_size(report, *mod);
    auto file = parse_mod(text_of(*mod));
    if (!file) {
        report.err("mod.nota", "invalid NOTA: " + file.error());
        return;
    }
    // Only format 1 passes. A higher number gets a message of its own, since the remedy is a newer
    // editor and not a change to the package. The title is checked in either case.
    if (file->format >= 2) report.err("mod.nota", "newer format " + num(file->format) + ", update the editor");
    if (file->format == 0) report.err("mod.nota", "format must be 1");
    if (!mods::valid_title(file->title))
        report.err("mod.nota", "title must be 1..48 characters, no control chars");
}

void check_combos(Report& report, const PackFile& f, const std::set<std::string>& builtin) {
    auto file = parse_combos(text_of(f));
    if (!file) {
        report.err(f.path, "invalid NOTA: " + file.error());
        return;
    }
    const std::vector<ModCombo>& list = file->combos;
    // Set before the limit is tested, so the report shows the real count even when it is too high.
    // It is assigned and not added up, so with a repeated combos path the last one that parses
    // counts.
    report.combos = list.size();
    if (list.size() > MAX_COMBOS)
        report.err(f.path, "too many combos (" + num(list.size()) + " > " + num(MAX_COMBOS) + ")");

    // These live for one call, so duplicates are found among the combos of one file. The built-in
    // names come in separately through `builtin`.
    std::set<std::string> ids, names;
    std::set<std::vector<moves::MoveId>> move_lists;
    for (const ModCombo& c : list) {
        if (!mods::valid_local_id(c.id)) report.err(f.path, "bad combo id '" + c.id + "'");
        // The first combo with an id is accepted and each later one gets the issue; names and move
        // lists below work the same way.
        if (!ids.insert(c.id).second) report.err(f.path, "duplicate combo id '" + c.id + "'");
        const bool ascii = std::all_of(c.name.begin(), c.name.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        // The limit counts bytes, which equals characters only for ASCII. A name with other
        // characters fails the first test whatever its length.
        if (!ascii || c.name.empty() || c.name.size() > MAX_COMBO_NAME)
            report.err(f.path, "combo '" + c.id + "' name must be ASCII, 1.." + num(MAX_COMBO_NAME) + " chars");
        if (!names.insert(c.name).second) report.err(f.path, "duplicate combo name '" + c.name + "'");
        if (builtin.contains(c.name)) report.err(f.path, "combo name '" + c.name + "' is already used by the game");
        if (c.unlock.kind != combos::Unlock::Kind::Buy) report.err(f.path, "combo '" + c.id + "' unlock must be Buy");
        // Both ends count: 2 and 8 moves pass, 1 and 9 do not.
        if (c.moves.size() < 2 || c.moves.size() > 8) report.err(f.path, "combo '" + c.id + "' must have 2 to 8 moves");
        // One air-only move is enough, and the combo gets a single issue however many it holds.
        if (std::any_of(c.moves.begin(), c.moves.end(), [](moves::MoveId m) { return rig::move_def(m).air_only; }))
            report.err(f.path, "combo '" + c.id + "' has an air move");
        // Move lists are compared element by element, so the same moves in another order are a
        // different combo.
        if (!move_lists.insert(c.moves).second)
            report.err(f.path, "combo '" + c.id + "' repeats another combo's moves in this package");

        // The game's own reader on the combo alone, always as a bought combo.
        std::string text = "(combos: [(name: " + nota::quoted(c.name) + ", moves: [";
        // Joins the move names with ", " and puts none before the first, giving for instance
        // "moves: [a, b]" for two moves named a and b.
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            if (i > 0) text += ", ";
            text += moves::name(c.moves[i]);
        }
        text += "], unlock: Buy)])";
        // That text has no place for the id, so the issue puts it in front of the reader's
        // message. A combo that broke a rule above can therefore get a further issue here.
        if (auto parsed = combos::parse(text); !parsed) report.err(f.path, "combo '" + c.id + "': " + parsed.error());
    }
}

void check_names(Report& report, const PackFile& f) {
    auto names = parse_names(text_of(f));
    if (!names) {
        report.err(f.path, "invalid NOTA: " + names.error());
        return;
    }
    for (const auto& [id, by_lang] : *names) {
        // A bad id does not skip its names; they are checked as well, so one run shows all that is
        // wrong with the entry.
        if (!mods::valid_local_id(id)) report.err(f.path, "bad id '" + id + "'");
        for (const auto& [code, name] : by_lang) {
            if (std::find(std::begin(LANGUAGES), std::end(LANGUAGES), code) == std::end(LANGUAGES))
                report.warn(f.path, "unknown language '" + code + "' for " + id);
            // Counts characters and not bytes, so 24 Korean characters, 72 bytes long, still fit.
            if (char_count(name) > MAX_DISPLAY_NAME)
                report.err(f.path, id + "/" + code + ": name longer than " + num(MAX_DISPLAY_NAME) + " characters");
            if (has_control_char(name)) report.err(f.path, id + "/" + code + ": control character in name");
        }
        // Only a warning, so a package with no English name for an id can still pass.
        if (!by_lang.contains("en"))
            report.warn(f.path, id + ": no English name, will fall back");
    }
}

void check_enemy(Report& report, const PackFile& f, const std::string& id, Seen& seen) {
    // Recorded before parsing, so `check_sets` still looks for the atlases and character files of
    // an enemy whose own file is broken.
    seen.enemies.insert(id);
    const auto value = nota::parse(text_of(f));
    if (!value) {
        report.err(f.path, "invalid NOTA: " + value.error());
        return;
    }
    // Works on the parsed value and not through a record reader, so fields the editor does not
    // know are no error here.
    auto fields = parse_enemy(*value, id, f.path);
    if (!fields) {
        report.err(f.path, std::move(fields).error());
        return;
    }
    // The folders follow from the id in the path. For the enemy "ogre" the file must name exactly
    // the two folders that `kind_of` maps back to "ogre", or its images would not be the ones
    // checked here.
    const std::string male = mods::atlas_folder(id, false), female = mods::atlas_folder(id, true);
    if (fields->atlas_male != male || fields->atlas_female != female)
        report.err(f.path, "atlases must be " + male + " and " + female);
}

void check_char(Report& report, const PackFile& f, const Kind& kind, Seen& seen) {
    (kind.female ? seen.female_chars : seen.male_chars).insert(kind.id);
    auto file = parse_char(text_of(f));
    if (!file) {
        report.err(f.path, "invalid NOTA: " + file.error());
        return;
    }
    // The field is signed, so a negative value can arrive and both ends are tested; 0 and 4 pass.
    if (file->lying_sink < 0 || file->lying_sink > MAX_LYING_SINK)
        report.err(f.path, "lying_sink must be 0..=" + num(MAX_LYING_SINK));
}

void check_env(Report& report, const PackFile& f, const Kind& kind, Seen& seen) {
    seen.environments.insert(kind.id);
    auto file = parse_env(text_of(f));
    if (!file) {
        report.err(f.path, "invalid NOTA: " + file.error());
        return;
    }
    // `after` is unsigned, so the upper end is the only one to test.
    if (file->after > MAX_AFTER) report.err(f.path, "after must be 0..=" + num(MAX_AFTER));
}

// Counts, limits and cross checks, after the content pass.
void check_sets(Report& report, const Seen& seen) {
    // These count distinct ids and not files, and come from `seen`, so this must run after every
    // file has been through the content pass.
    report.enemies = seen.enemies.size();
    report.environments = seen.environments.size();
    if (report.enemies > MAX_ENEMIES)
        report.err("enemies", "too many enemies (" + num(report.enemies) + " > " + num(MAX_ENEMIES) + ")");
    if (report.environments > MAX_ENVIRONMENTS)
        report.err("tiles", "too many environments (" + num(report.environments) + " > " + num(MAX_ENVIRONMENTS) + ")");

    for (const std::string& id : seen.enemies) {
        // An enemy needs all four files. However many are absent, it gets one issue, under the
        // path of its enemy file.
        if (!seen.male_atlases.contains(id) || !seen.female_atlases.contains(id) || !seen.male_chars.contains(id) ||
            !seen.female_chars.contains(id))
            report.err("enemies/" + id + ".nota", "needs male and female atlas.png and character.nota");
    }
    // Returns a new set and leaves both inputs as they are; an id in both appears once.
    const auto unite = [](const std::set<std::string>& a, const std::set<std::string>& b) {
        std::set<std::string> out = a;
        out.insert(b.begin(), b.end());
        return out;
    };
    // The opposite direction: images and character files whose enemy is absent. Atlases and
    // character files are gone through separately, so an id with both gives two issues, while its
    // male and female files together give one. The issue names the male folder in either case.
    for (const auto& ids : {unite(seen.male_atlases, seen.female_atlases), unite(seen.male_chars, seen.female_chars)}) {
        for (const std::string& id : ids)
            if (!seen.enemies.contains(id))
                report.err("characters/" + mods::atlas_folder(id, false), "atlas or character.nota without a matching enemy");
    }
    // Starts from the ids that have at least one of the three files and demands the other two. An
    // environment with only a platform image is found this way, although it is not in the
    // environment count.
    for (const std::string& id : unite(unite(seen.grounds, seen.platforms), seen.environments)) {
        if (!seen.grounds.contains(id) || !seen.platforms.contains(id) || !seen.environments.contains(id))
            report.err("tiles/" + id, "needs ground.png, platform.png and env.nota");
    }
}

// The value of a field of a map (a record's fields or a map's text keys); the last one given counts.
const nota::Value* field_of(const nota::Value& v, std::string_view name) {
    // Keeps overwriting instead of returning at the first hit, which is what makes the last one
    // count. The result points into `v`, so `v` must outlive it; null means the field is not
    // there.
    const nota::Value* found = nullptr;
    if (v.kind == nota::Kind::Record) {
        for (std::size_t i = 0; i < v.names.size(); ++i)
            if (v.names[i] == name) found = &v.items[i];
    } else {
        // Map keys can be of other kinds, so the kind is tested before the text is compared.
        for (std::size_t i = 0; i < v.map_size(); ++i)
            if (v.map_key(i).kind == nota::Kind::Str && v.map_key(i).text == name) found = &v.map_value(i);
    }
    return found;
}

// Gives null both for an absent field and for one that is not a string, so an id written as a
// number is reported as "missing id".
const std::string* text_field(const nota::Value& v, std::string_view name) {
    const nota::Value* f = field_of(v, name);
    return f && f->kind == nota::Kind::Str ? &f->text : nullptr;
}

}  // namespace

Result<EnemyFields> parse_enemy(const nota::Value& value, std::string_view path_id, std::string_view path) {
    if (value.kind != nota::Kind::Record && value.kind != nota::Kind::Map) return fail("expected a map");
    EnemyFields out;
    const std::string* id = text_field(value, "id");
    if (!id) return fail("missing id");
    // The id is taken from the path and must be repeated in the file, so renaming an enemy means
    // changing both.
    if (*id != path_id) return fail("id '" + *id + "' does not match file " + std::string(path));
    out.id = *id;
    const nota::Value* tier = field_of(value, "tier");
    if (!tier || tier->kind != nota::Kind::Int) return fail("missing tier");
    // Sign and magnitude are stored apart: -3 has the magnitude 3, which would pass the range, so
    // the sign is tested first. The comparison is made in 128 bits, before any narrowing.
    if (tier->negative || tier->magnitude < static_cast<nota::u128>(MIN_TIER) || tier->magnitude > static_cast<nota::u128>(MAX_TIER))
        return fail("tier must be " + std::to_string(MIN_TIER) + "..=" + std::to_string(MAX_TIER));
    // Cannot lose anything, as the magnitude is known to be between 1 and 11 by now.
    out.tier = static_cast<std::int64_t>(tier->magnitude);
    for (std::string_view refused : REFUSED_ENEMY_FIELDS)
        if (field_of(value, refused)) return fail("refused field '" + std::string(refused) + "'");
    const std::string* male = text_field(value, "atlas_male");
    if (!male) return fail("missing atlas_male");
    const std::string* female = text_field(value, "atlas_female");
    if (!female) return fail("missing atlas_female");
    // Taken over as they stand; whether they name the right folders is for `check_enemy` to
    // decide.
    out.atlas_male = *male;
    out.atlas_female = *female;
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] The check, step by step

std::set<std::string> builtin_combo_names() {
    std::set<std::string> out;
    for (const combos::ComboDef& c : *combos::CATALOG) out.insert(c.name);
    return out;
}

// The steps share the report and, in the last ones, `seen`. The totals, the path pass and the
// manifest come first and the cross checks last, because those need the ids that the content pass
// collects.
Report validate(std::span<const PackFile> files, const std::set<std::string>& builtin_combos) {
    Report report;

    // 1. Totals.
    for (const PackFile& f : files) report.bytes += f.bytes.size();
    report.files = files.size();
    // Repeated paths count towards both totals, since every entry given is added. A breach does
    // not stop the check.
    if (report.files > MAX_FILES) report.err(".", "too many files (" + num(report.files) + " > " + num(MAX_FILES) + ")");
    if (report.bytes > MAX_PACKAGE_BYTES)
        report.err(".", "package too large (" + num(report.bytes) + " > " + num(MAX_PACKAGE_BYTES) + " bytes)");

    // 2. Paths.
    std::set<std::string_view> paths;
    // The set holds views of the paths in `files` and copies none. A repeated path skips the kind
    // test, so an unknown file given twice gets "unknown or illegal file" only once.
    for (const PackFile& f : files) {
        if (!paths.insert(f.path).second) {
            report.err(f.path, "duplicate path");
            continue;
        }
        if (kind_of(f.path).tag == Kind::Tag::Unknown) report.err(f.path, "unknown or illegal file");
    }

    // 3. Manifest; 4. icon (the last file of each path counts).
    const auto last = [&](std::string_view path) -> const PackFile* {
        // Searches from the back, so the first match is the last file with that path. Null when
        // there is none.
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            if (it->path == path) return &*it;
        return nullptr;
    };
    check_manifest(report, last("mod.nota"));
    // For an empty list the report ends here with the missing manifest as its only issue.
    if (files.empty()) return report;
    // An absent icon is no issue. A present one may have any dimensions that decode within the
    // allowance; only its byte size and pixel layout are checked.
    if (const PackFile* icon = last("icon.png")) {
        if (icon->bytes.size() < MIN_ICON_BYTES || icon->bytes.size() > MAX_ICON_BYTES) {
            report.err("icon.png", "icon must be " + num(MIN_ICON_BYTES) + ".." + num(MAX_ICON_BYTES) + " bytes");
        } else if (auto image = decode_png(icon->bytes); !image) {
            report.err("icon.png", std::move(image).error());
        }
    }

    // 5. Content, file by file, repeated paths included.
    Seen seen;
    for (const PackFile& f : files) {
        const Kind kind = kind_of(f.path);
        switch (kind.tag) {
            // The manifest and the icon have been judged above and unknown paths reported in the
            // path pass; doing so again would double their issues.
            case Kind::Tag::Mod:
            case Kind::Tag::Icon:
            case Kind::Tag::Unknown: break;
            case Kind::Tag::Combos:
                check_nota_size(report, f);
                check_combos(report, f, builtin_combos);
                break;
            case Kind::Tag::Names:
                check_nota_size(report, f);
                check_names(report, f);
                break;
            case Kind::Tag::Enemy:
                check_nota_size(report, f);
                check_enemy(report, f, kind.id, seen);
                break;
            case Kind::Tag::Char:
                check_nota_size(report, f);
                check_char(report, f, kind, seen);
                break;
            case Kind::Tag::Env:
                check_nota_size(report, f);
                check_env(report, f, kind, seen);
                break;
            case Kind::Tag::Atlas:
                // The atlas is recorded on the next line even if the image fails, as with the tile
                // images below, so a bad image is not reported as an absent one too.
                check_png(report, f, ATLAS_W, ATLAS_H);
                (kind.female ? seen.female_atlases : seen.male_atlases).insert(kind.id);
                break;
            case Kind::Tag::Ground:
                check_png(report, f, GROUND_W, GROUND_H);
                seen.grounds.insert(kind.id);
                break;
            case Kind::Tag::Platform:
                check_png(report, f, PLATFORM_W, PLATFORM_H);
                seen.platforms.insert(kind.id);
                break;
        }
    }

    // 6. Counts, limits and cross checks; 7. the empty package.
    check_sets(report, seen);
    // Added only when there is no error yet: a combos file that does not parse also leaves nothing
    // to count, and its own error says more. Warnings do not hold this issue back.
    if (report.enemies == 0 && report.environments == 0 && report.combos == 0 && report.passes())
        report.err(".", "package is empty");
    return report;
}

}  // namespace editor::pack
