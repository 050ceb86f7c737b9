// editor::pack files. Index of this file:
//   [SECTION] Workshop folders
//   [SECTION] Record rules and readers
//   [SECTION] Parsing and writing
//   [SECTION] The work folder's combos and names

#include "app/pack/files.hpp"

#include <system_error>

#include "sim/base/disk.hpp"
#include "sim/base/nota.hpp"
#include "sim/profile/profile.hpp"

namespace editor::pack {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Workshop folders

std::filesystem::path workshop_root() {
    // The save path is valid UTF-8 (it comes from checked environment values), so it converts.
    const std::optional<std::filesystem::path> save = disk::native_path(profile::save_path());
    // Without a convertible save path the folder is the relative "tavvik", which then depends on
    // the current directory of the process.
    const std::filesystem::path folder = save ? save->parent_path() : std::filesystem::path("tavvik");
    return folder / "workshop";
}

// These four only put a path together anew on each call; they neither create the folder nor test
// that it is there.
std::filesystem::path creations_dir() { return workshop_root() / CREATIONS; }
std::filesystem::path packages_dir() { return workshop_root() / PACKAGES; }
std::filesystem::path staging_dir() { return workshop_root() / STAGING; }
std::filesystem::path exports_dir() { return workshop_root() / EXPORTS; }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Record rules and readers

namespace {

// The readers and writers below use these same names as literals, so a new or renamed field has to
// change here, in its reader and in its writer together.
constexpr std::string_view SPEC_FIELDS[] = {"title", "description", "enemies", "tiles", "combos", "icon", "workshop_id"};
constexpr std::string_view HEAD_FIELDS[] = {"id", "female"};
constexpr std::string_view MOD_FIELDS[] = {"format", "title", "workshop_id"};
constexpr std::string_view COMBOS_FIELDS[] = {"combos"};
constexpr std::string_view COMBO_FIELDS[] = {"id", "name", "moves", "unlock"};
constexpr std::string_view ENV_FIELDS[] = {"after"};
constexpr std::string_view CHAR_FIELDS[] = {"lying_sink"};
// The order must be that of IconSrc::Kind, because the reader casts the position in this list
// straight to the enum.
constexpr std::string_view ICON_MEMBERS[] = {"Head", "Env", "Default"};

constexpr nota::RecordRules SPEC_RULES{"struct PackageSpec", "PackageSpec", SPEC_FIELDS, false};
constexpr nota::RecordRules HEAD_RULES{"variant IconSrc::Head", "Head", HEAD_FIELDS, false};
constexpr nota::RecordRules MOD_RULES{"struct ModFile", "ModFile", MOD_FIELDS, true};
constexpr nota::RecordRules COMBOS_RULES{"struct ModCombosFile", "ModCombosFile", COMBOS_FIELDS, true};
constexpr nota::RecordRules COMBO_RULES{"struct ModCombo", "ModCombo", COMBO_FIELDS, true};
constexpr nota::RecordRules ENV_RULES{"struct EnvFile", "EnvFile", ENV_FIELDS, true};
constexpr nota::RecordRules CHAR_RULES{"struct CharacterFile", "CharacterFile", CHAR_FIELDS, true};

}  // namespace
}  // namespace editor::pack

using editor::pack::CharFile;
using editor::pack::EnvFile;
using editor::pack::IconSrc;
using editor::pack::ModCombo;
using editor::pack::ModCombosFile;
using editor::pack::ModFile;
using editor::pack::PackageSpec;

// These specializations stand ahead of `parse_as` and of each other's users, since C++ wants a
// specialization declared before the first use that would instantiate the template. So the one for
// IconSrc precedes PackageSpec and the one for ModCombo precedes ModCombosFile.
template <>
struct nota::Reader<IconSrc> {
    static Result<IconSrc> read(const nota::Value& v) {
        // Gives the position of the member's name in ICON_MEMBERS, or fails before the switch.
        // Each case then checks the shape of the value, because the name alone does not tell
        // whether the fields came with it.
        const std::size_t member = TRY(nota::read_member(v, "enum IconSrc", editor::pack::ICON_MEMBERS));
        switch (static_cast<IconSrc::Kind>(member)) {
            case IconSrc::Kind::Head: {
                // A bare `Head` has no fields to open, so it gets a message that says which ones
                // belong there.
                if (v.kind == nota::Kind::Ident)
                    return fail(nota::at(v.pos, "`Head` takes the fields `id` and `female`"));
                const nota::Fields f = TRY(nota::Fields::open(v, editor::pack::HEAD_RULES));
                IconSrc icon;
                icon.kind = IconSrc::Kind::Head;
                icon.id = TRY(f.req<std::string>("id"));
                icon.female = TRY(f.req<bool>("female"));
                return icon;
            }
            case IconSrc::Kind::Env:
                // Exactly one value in parentheses: `Env`, `Env()` and `Env("a", "b")` all fail
                // here, which also makes reading the first item below valid.
                if (v.kind != nota::Kind::Tuple || v.items.size() != 1)
                    return fail(nota::at(v.pos, "`Env` takes the environment id in parentheses, as in `Env(\"id\")`"));
                return IconSrc::env(TRY(nota::read<std::string>(v.items[0])));
            case IconSrc::Kind::Default:
                if (v.kind != nota::Kind::Ident) return fail(nota::at(v.pos, "`Default` takes no value"));
                return IconSrc{};
        }
        return IconSrc{};
    }
};

template <>
struct nota::Reader<PackageSpec> {
    static Result<PackageSpec> read(const nota::Value& v) {
        const nota::Fields f = TRY(nota::Fields::open(v, editor::pack::SPEC_RULES));
        PackageSpec spec;
        // Only the title is required. A spec with nothing else reads as one with empty lists and
        // no workshop id; that something must be selected is for `build` to demand.
        spec.title = TRY(f.req<std::string>("title"));
        spec.description = TRY(f.opt<std::string>("description", {}));
        spec.enemies = TRY(f.opt<std::vector<std::string>>("enemies", {}));
        spec.tiles = TRY(f.opt<std::vector<std::string>>("tiles", {}));
        spec.combos = TRY(f.opt<std::vector<std::string>>("combos", {}));
        spec.icon = TRY(f.opt<IconSrc>("icon", {}));
        spec.workshop_id = TRY(f.opt<std::optional<std::uint64_t>>("workshop_id", std::nullopt));
        return spec;
    }
};

template <>
struct nota::Reader<ModFile> {
    static Result<ModFile> read(const nota::Value& v) {
        const nota::Fields f = TRY(nota::Fields::open(v, editor::pack::MOD_RULES));
        ModFile mod;
        // The number is read but not judged, so a manifest of another format can still come back
        // and `check_manifest` can name that format in its message.
        mod.format = TRY(f.req<std::uint32_t>("format"));
        mod.title = TRY(f.req<std::string>("title"));
        mod.workshop_id = TRY(f.opt<std::optional<std::uint64_t>>("workshop_id", std::nullopt));
        return mod;
    }
};

template <>
struct nota::Reader<ModCombo> {
    static Result<ModCombo> read(const nota::Value& v) {
        const nota::Fields f = TRY(nota::Fields::open(v, editor::pack::COMBO_RULES));
        ModCombo combo;
        combo.id = TRY(f.req<std::string>("id"));
        combo.name = TRY(f.req<std::string>("name"));
        // Length and kind of the moves are not looked at here, nor is the unlock restricted to
        // Buy; `check_combos` holds those rules.
        combo.moves = TRY(f.req<std::vector<moves::MoveId>>("moves"));
        combo.unlock = TRY(f.req<combos::Unlock>("unlock"));
        return combo;
    }
};

template <>
struct nota::Reader<ModCombosFile> {
    static Result<ModCombosFile> read(const nota::Value& v) {
        const nota::Fields f = TRY(nota::Fields::open(v, editor::pack::COMBOS_RULES));
        return ModCombosFile{TRY(f.req<std::vector<ModCombo>>("combos"))};
    }
};

template <>
struct nota::Reader<EnvFile> {
    static Result<EnvFile> read(const nota::Value& v) {
        const nota::Fields f = TRY(nota::Fields::open(v, editor::pack::ENV_RULES));
        // Reads the number without its limit: 12 comes back as 12, and `check_env` reports that it
        // is above 9.
        return EnvFile{TRY(f.req<std::uint8_t>("after"))};
    }
};

template <>
struct nota::Reader<CharFile> {
    static Result<CharFile> read(const nota::Value& v) {
        const nota::Fields f = TRY(nota::Fields::open(v, editor::pack::CHAR_RULES));
        // As with `after`, the range is left to `check_char`, so a value such as -1 comes back and
        // gets a message that names the limits.
        return CharFile{TRY(f.req<std::int32_t>("lying_sink"))};
    }
};

namespace editor::pack {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Parsing and writing

namespace {

// Keeps the order and any repeats of `items`; an empty vector becomes an empty list and not an
// absent field.
nota::Value text_list(const std::vector<std::string>& items) {
    std::vector<nota::Value> out;
    out.reserve(items.size());
    for (const std::string& s : items) out.push_back(nota::Value::str(s));
    return nota::Value::list(std::move(out));
}

// Absence is written out as a value of its own, so the field appears in the file either way and
// reads back as an empty optional.
nota::Value optional_u64(const std::optional<std::uint64_t>& v) {
    return v ? nota::Value::some(nota::Value::integer(*v)) : nota::Value::none();
}

// Writes the three shapes that the IconSrc reader accepts: `Head` with two named fields, `Env`
// with one value in parentheses and `Default` as a bare name. A change to one side needs the same
// change on the other.
nota::Value icon_value(const IconSrc& icon) {
    switch (icon.kind) {
        case IconSrc::Kind::Head: {
            nota::Value head = nota::Value::variant("Head");
            head.add_field("id", nota::Value::str(icon.id));
            head.add_field("female", nota::Value::boolean_of(icon.female));
            return head;
        }
        case IconSrc::Kind::Env: return nota::Value::tuple("Env", {nota::Value::str(icon.id)});
        case IconSrc::Kind::Default: break;
    }
    return nota::Value::ident("Default");
}

// Every kind other than Buy is written as `Stage` with its number, so a further unlock kind would
// need its own branch here.
nota::Value unlock_value(const combos::Unlock& unlock) {
    if (unlock.kind == combos::Unlock::Kind::Buy) return nota::Value::ident("Buy");
    return nota::Value::tuple("Stage", {nota::Value::integer(unlock.stage)});
}

// The pretty form of a tree built here; these trees are a few levels deep, far from the writer's limit.
std::string written(const nota::Value& v) { return nota::pretty(v).value_or(std::string()); }

// Works in two steps: the text becomes a tree of values, then the Reader of `T` turns the tree
// into a record. The first failure of either comes back as it is; the callers add their own
// prefix, the check "invalid NOTA: " and the loaders the file's relative path.
template <class T>
Result<T> parse_as(std::string_view text) {
    const nota::Value root = TRY(nota::parse(text));
    return nota::read<T>(root);
}

}  // namespace

Result<PackageSpec> parse_spec(std::string_view text) { return parse_as<PackageSpec>(text); }

// Writes every field, the empty ones too, in the order of SPEC_FIELDS, so the same spec gives the
// same text.
std::string write_spec(const PackageSpec& spec) {
    nota::Value v = nota::Value::record();
    v.add_field("title", nota::Value::str(spec.title));
    v.add_field("description", nota::Value::str(spec.description));
    v.add_field("enemies", text_list(spec.enemies));
    v.add_field("tiles", text_list(spec.tiles));
    v.add_field("combos", text_list(spec.combos));
    v.add_field("icon", icon_value(spec.icon));
    v.add_field("workshop_id", optional_u64(spec.workshop_id));
    return written(v);
}

Result<ModFile> parse_mod(std::string_view text) { return parse_as<ModFile>(text); }

// The format is written as given and not set here, so the caller has to fill it in before writing.
std::string write_mod(const ModFile& mod) {
    nota::Value v = nota::Value::record();
    v.add_field("format", nota::Value::integer(mod.format));
    v.add_field("title", nota::Value::str(mod.title));
    v.add_field("workshop_id", optional_u64(mod.workshop_id));
    return written(v);
}

Result<ModCombosFile> parse_combos(std::string_view text) { return parse_as<ModCombosFile>(text); }

std::string write_combos(const ModCombosFile& file) {
    std::vector<nota::Value> list;
    list.reserve(file.combos.size());
    for (const ModCombo& c : file.combos) {
        nota::Value combo = nota::Value::record();
        combo.add_field("id", nota::Value::str(c.id));
        combo.add_field("name", nota::Value::str(c.name));
        std::vector<nota::Value> moves;
        moves.reserve(c.moves.size());
        // Moves are written by their member name and not by number, the form in which the reader
        // takes them back as MoveId.
        for (moves::MoveId m : c.moves) moves.push_back(nota::member(m));
        combo.add_field("moves", nota::Value::list(std::move(moves)));
        combo.add_field("unlock", unlock_value(c.unlock));
        list.push_back(std::move(combo));
    }
    nota::Value v = nota::Value::record();
    v.add_field("combos", nota::Value::list(std::move(list)));
    return written(v);
}

Result<EnvFile> parse_env(std::string_view text) { return parse_as<EnvFile>(text); }

// One number needs no value tree. std::to_string takes the 8-bit `after` as an int, so 3 is
// written as the digit 3 and not as a character with code 3.
std::string write_env(const EnvFile& env) { return "(\n    after: " + std::to_string(env.after) + ",\n)\n"; }

Result<CharFile> parse_char(std::string_view text) { return parse_as<CharFile>(text); }

// Laid out like the environment file: one field on its own line with a trailing comma. A negative
// value keeps its sign.
std::string write_char(const CharFile& file) {
    return "(\n    lying_sink: " + std::to_string(file.lying_sink) + ",\n)\n";
}

Result<Names> parse_names(std::string_view text) { return parse_as<Names>(text); }

// A map of maps, id to language to name. Ids and language codes are written as quoted strings, not
// as field names, so they need not look like identifiers. An id without names still gets an entry
// with an empty map.
std::string write_names(const Names& names) {
    nota::Value v = nota::Value::map();
    for (const auto& [id, by_lang] : names) {
        nota::Value inner = nota::Value::map();
        for (const auto& [lang, name] : by_lang) inner.add_entry(nota::Value::str(lang), nota::Value::str(name));
        v.add_entry(nota::Value::str(id), std::move(inner));
    }
    return written(v);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] The work folder's combos and names

namespace {

// The text of `rel` under `folder`: none when the file is not there, else its text or the reason it
// cannot be read.
Result<std::optional<std::string>> read_if_present(const std::filesystem::path& folder, std::string_view rel) {
    const std::filesystem::path file = folder / std::filesystem::path(std::string(rel));
    std::error_code ec;
    // The overload with an error code does not throw for a file that cannot be looked up, so a
    // missing file and a real failure can be told apart below.
    const std::filesystem::file_status st = std::filesystem::status(file, ec);
    if (ec) {
        // A missing file, or a missing or non-folder parent on the way to it.
        if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
            return std::optional<std::string>();
        // Anything else, such as a refused permission, stays an error. Treating it as absent would
        // make existing combos or names look as if there were none.
        return fail(ec.message());
    }
    // A missing file can also show in the type alone, with no error set, so both ways lead to the
    // same answer.
    if (st.type() == std::filesystem::file_type::not_found) return std::optional<std::string>();
    // From here on the file counts as present, so a failed read is an error even if the file
    // vanished after the status call.
    return std::optional<std::string>(TRY(disk::read_file(file)));
}

}  // namespace

// Three outcomes: an unreadable or malformed file is an error that begins with its relative path,
// a missing file is an empty list, and otherwise the combos come back in file order. The package
// rules for combos are not applied here.
Result<std::vector<ModCombo>> load_creation_combos(const std::filesystem::path& folder) {
    constexpr std::string_view REL = "combos/combos.nota";
    auto text = read_if_present(folder, REL);
    if (!text) return with_prefix(REL, text.error());
    // `text` is a result around an optional: the line above tests the result, this one tests
    // whether there was a file, and only then may `**text` be read.
    if (!*text) return std::vector<ModCombo>();
    auto file = parse_combos(**text);
    if (!file) return with_prefix(REL, file.error());
    return std::move(file->combos);
}

// Works like `load_creation_combos`: a work folder without a names file has no names and is not an
// error, while a file that does not parse is one. Lengths, languages and ids are not checked here.
Result<Names> load_names(const std::filesystem::path& folder) {
    constexpr std::string_view REL = "i18n/names.nota";
    auto text = read_if_present(folder, REL);
    if (!text) return with_prefix(REL, text.error());
    if (!*text) return Names();
    auto names = parse_names(**text);
    if (!names) return with_prefix(REL, names.error());
    return names;
}

}  // namespace editor::pack
