// art: layouts, sprites and characters (see art.hpp). Index of this file:
//   [SECTION] Reading layouts and character files
//   [SECTION] Sprites and characters
//   [SECTION] The character folders
#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/assets/art.hpp"
#include "app/assets/art_read.hpp"
#include "sim/base/nota.hpp"

namespace art {
namespace {

// These lists name the same fields that the Readers below ask for, so a new field goes into both
// its list and its Reader.
constexpr std::string_view LAYOUT_FIELDS[] = {"atlas_size", "parts"};
constexpr std::string_view PART_FIELDS[] = {"id", "rect", "pivots", "tip"};
constexpr std::string_view CHARACTER_FIELDS[] = {"id", "layout", "atlas", "parts", "overrides", "lying_sink"};

constexpr nota::RecordRules LAYOUT_RULES{"struct LayoutFile", "LayoutFile", LAYOUT_FIELDS};
constexpr nota::RecordRules PART_RULES{"struct PartDef", "PartDef", PART_FIELDS};
constexpr nota::RecordRules CHARACTER_RULES{"struct CharacterFile", "CharacterFile", CHARACTER_FIELDS};

}  // namespace
}  // namespace art

// ---------------------------------------------------------------------------------------------------
// [SECTION] Reading layouts and character files

template <>
struct nota::Reader<art::PartDef> {
    // The id, rectangle and pivots are required, the tip is not. Pivots keep file order and
    // repeated names are not rejected here; when sprite_from later builds its map, the last of
    // them wins.
    static Result<art::PartDef> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, art::PART_RULES));
        art::PartDef p;
        p.id = TRY(f.req<std::string>("id"));
        p.rect = art::read::rect(TRY(f.req<art::read::RectTuple>("rect")));
        for (auto& [name, at] : TRY(f.req<std::vector<std::pair<std::string, art::read::PointTuple>>>("pivots")))
            p.pivots.push_back(rig::Pivot{std::move(name), art::read::point(at)});
        p.tip = TRY(f.opt<std::optional<art::Tip>>("tip", std::nullopt));
        return p;
    }
};

// This Reader asks for a vector of PartDef, so the PartDef specialisation has to stand before it,
// and both before load_layout first uses them. They sit outside namespace art because a
// specialisation must be declared in a namespace that encloses its template.
template <>
struct nota::Reader<art::LayoutFile> {
    static Result<art::LayoutFile> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, art::LAYOUT_RULES));
        art::LayoutFile out;
        out.atlas_size = TRY(f.req<std::pair<std::int32_t, std::int32_t>>("atlas_size"));
        out.parts = TRY(f.req<std::vector<art::PartDef>>("parts"));
        return out;
    }
};

template <>
struct nota::Reader<art::CharacterFile> {
    static Result<art::CharacterFile> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, art::CHARACTER_RULES));
        art::CharacterFile out;
        out.id = TRY(f.req<std::string>("id"));
        out.layout = TRY(f.req<std::string>("layout"));
        // A missing atlas stays nullopt rather than becoming an empty string, because
        // load_character picks its way of building sprites by whether this holds a value.
        out.atlas = TRY(f.opt<std::optional<std::string>>("atlas", std::nullopt));
        out.parts = TRY(f.opt<std::map<std::string, std::string>>("parts", {}));
        out.overrides = TRY(f.opt<std::map<std::string, std::string>>("overrides", {}));
        out.lying_sink = TRY(f.opt<std::int32_t>("lying_sink", 0));
        return out;
    }
};

namespace art {
namespace {

using read::below;
using read::can_query;
using read::size_text;

}  // namespace

Result<LayoutFile> load_layout(const std::filesystem::path& path) {
    const std::string text = TRY(read::text_with_path(path));
    return read::parse_with_path<LayoutFile>(text, path);
}

Result<CharacterFile> parse_character(std::string_view text) { return nota::read_text<CharacterFile>(text); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Sprites and characters

Result<Sprite> sprite_from(Image image, const PartDef& part, std::int32_t x, std::int32_t y) {
    // Pivots come in atlas coordinates and leave relative to the part's corner: with the part at
    // (32, 16), a pivot at (35, 20) becomes (3, 4). A part of zero width or height fails as soon
    // as it has one pivot, since no point lies on it.
    Sprite out;
    for (const rig::Pivot& p : part.pivots) {
        // In 64 bits: an atlas point minus a rectangle corner may leave the 32-bit range.
        const std::int64_t rx = std::int64_t{p.at.x} - x;
        const std::int64_t ry = std::int64_t{p.at.y} - y;
        if (rx < 0 || rx >= image.width || ry < 0 || ry >= image.height)
            return fail("pivot " + p.name + " (" + std::to_string(rx) + ", " + std::to_string(ry) + ") outside " +
                        part.id + " (" + size_text(image.width, image.height) + ")");
        // The bounds test has just put both values between 0 and the image size, so narrowing them
        // to 32 bits loses nothing.
        out.pivots.insert_or_assign(p.name, Point{static_cast<std::int32_t>(rx), static_cast<std::int32_t>(ry)});
    }
    // The image is moved only after the loop, which still needs its width and height for the test
    // and the message.
    out.image = std::move(image);
    out.tip = part.tip;
    return out;
}

Result<Character> character_from_atlas(const std::string& id, const Image& atlas, const std::vector<PartDef>& parts,
                                       std::int32_t lying_sink) {
    Character out;
    out.id = id;
    out.lying_sink = std::max(lying_sink, 0);
    for (const PartDef& part : parts) {
        Image cut = TRY(crop(atlas, part.rect.x, part.rect.y, part.rect.w, part.rect.h));
        // The same rectangle corner serves the crop and the pivot shift, which keeps the pivots on
        // the pixels they were drawn for. If two parts share an id, the later one replaces the
        // earlier.
        out.sprites.insert_or_assign(part.id, TRY(sprite_from(std::move(cut), part, part.rect.x, part.rect.y)));
    }
    return out;
}

Character dress(const Character& body, const Character& head) {
    Character out = body;
    out.id = body.id + "@" + head.id;
    // If the head character has no "head" sprite, the body keeps its own, yet the id and the lying
    // sink still change. The replaced sprite brings its own pivots and tip along with its pixels.
    if (const auto it = head.sprites.find("head"); it != head.sprites.end())
        out.sprites.insert_or_assign("head", it->second);
    out.lying_sink = head.lying_sink;
    return out;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] The character folders

namespace {

// An atlas character: every part cut out, then replaced by its named override or its folder override.
Result<flat_map::FlatMap<Sprite>> atlas_sprites(const std::filesystem::path& dir, const CharacterFile& file,
                                                const LayoutFile& layout) {
    // The atlas is dereferenced without a test, so this may be called only for a file that names
    // one, as load_character does.
    const Image atlas = TRY(read_rgba(below(dir, *file.atlas)));
    flat_map::FlatMap<Sprite> out;
    for (const PartDef& part : layout.parts) {
        // The cut is made even for a part that an override will replace: it supplies the size that
        // the override must match, and the pivots and tip that stay in force. So the rectangle
        // must lie inside the atlas in either case.
        Image cut = TRY(crop(atlas, part.rect.x, part.rect.y, part.rect.w, part.rect.h));
        Sprite sprite = TRY(sprite_from(std::move(cut), part, part.rect.x, part.rect.y));
        // An override named in the file comes first, and a wrong size there is an error. The
        // overrides folder is looked at only for parts without a named one. Names that match no
        // layout part are never looked up.
        if (const auto named = file.overrides.find(part.id); named != file.overrides.end()) {
            Image image = TRY(read_rgba(below(dir, named->second)));
            if (image.width != sprite.image.width || image.height != sprite.image.height)
                return fail("override " + named->second + " is " + size_text(image.width, image.height) +
                            ", layout rect is " + size_text(sprite.image.width, sprite.image.height));
            // Only the pixels are exchanged; the sizes were found equal, so width, height and
            // pivots still fit the new buffer.
            sprite.image.pixels = std::move(image.pixels);
        } else if (const auto placed = below(dir / "overrides", part.id + ".png"); can_query(placed)) {
            // One of the wrong size is left alone: the folder may hold pictures for another layout.
            Image image = TRY(read_rgba(placed));
            // Only a differing size is forgiven here; a picture that read_rgba refuses has already
            // ended the load.
            if (image.width == sprite.image.width && image.height == sprite.image.height)
                sprite.image.pixels = std::move(image.pixels);
        }
        out.insert_or_assign(part.id, std::move(sprite));
    }
    return out;
}

// A character of one image per part: only the parts that the file names.
Result<flat_map::FlatMap<Sprite>> part_sprites(const std::filesystem::path& dir, const CharacterFile& file,
                                               const LayoutFile& layout) {
    flat_map::FlatMap<Sprite> out;
    for (const PartDef& part : layout.parts) {
        const auto named = file.parts.find(part.id);
        // A part without an image is no fault: the character simply has no sprite under that id.
        if (named == file.parts.end()) continue;
        Image image = TRY(read_rgba(below(dir, named->second)));
        // Here the rectangle cuts nothing; it gives the expected size and the origin of the
        // pivots. With a rectangle of 10 x 12 at (40, 0), the image must be 10 x 12 and a pivot at
        // (45, 11) becomes (5, 11).
        if (image.width != part.rect.w || image.height != part.rect.h)
            return fail(named->second + " is " + size_text(image.width, image.height) + ", expected " +
                        size_text(part.rect.w, part.rect.h));
        out.insert_or_assign(part.id, TRY(sprite_from(std::move(image), part, part.rect.x, part.rect.y)));
    }
    return out;
}

// The folder name only locates the files, while the character's id comes from character.nota. The
// two may differ, and load_characters keys its map by the folder name.
Result<Character> load_character(const std::filesystem::path& characters, const std::string& name) {
    const std::filesystem::path dir = below(characters, name);
    // make_preferred gives the path the platform's own separators, and this is the form passed on
    // for the error messages.
    const std::filesystem::path file_path = std::filesystem::path(dir / "character.nota").make_preferred();
    const std::string text = TRY(read::text_with_path(file_path));
    const CharacterFile file = TRY(read::parse_with_path<CharacterFile>(text, file_path));
    const LayoutFile layout = TRY(load_layout(below(dir, file.layout)));
    Character out;
    out.id = file.id;
    out.lying_sink = std::max(file.lying_sink, 0);
    // Just one branch runs. With an atlas the file's parts map is not consulted, and without one
    // its overrides are not.
    out.sprites = file.atlas ? TRY(atlas_sprites(dir, file, layout)) : TRY(part_sprites(dir, file, layout));
    return out;
}

// These folders lend their heads to the others and are not dressed themselves.
constexpr std::string_view PLAYERS[] = {"player_male", "player_female"};

}  // namespace

Result<std::map<std::string, Character, std::less<>>> load_characters(const std::filesystem::path& root) {
    const std::filesystem::path characters = root / "characters";
    std::error_code ec;
    std::filesystem::directory_iterator it(characters, ec);
    // Only a folder that cannot be opened fails here, and the message is the system's text without
    // the path.
    if (ec) return fail(ec.message());
    std::vector<std::string> names;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;  // an entry that cannot be read ends nothing but the listing
        // Entries in which no character.nota is found are passed over, so other files and folders
        // may lie beside the characters.
        if (can_query(it->path() / "character.nota")) names.push_back(path_text(it->path().filename()));
    }
    std::sort(names.begin(), names.end());  // by UTF-8 bytes: decides which broken folder is reported

    std::map<std::string, Character, std::less<>> out;
    for (const std::string& name : names) out.insert_or_assign(name, TRY(load_character(characters, name)));

    // The plain names are gathered before any dressed character is added. Taken from the growing
    // map instead, "knight@player_male" would be dressed again as
    // "knight@player_male@player_female".
    std::vector<std::string> plain;
    for (const auto& [key, character] : out)
        if (std::find(std::begin(PLAYERS), std::end(PLAYERS), key) == std::end(PLAYERS)) plain.push_back(key);
    for (const std::string_view player : PLAYERS) {
        const auto head = out.find(player);
        // A missing player folder is not an error; the variants with that head are just left out.
        if (head == out.end()) continue;
        const Character player_character = head->second;  // the map grows below
        for (const std::string& body : plain)
            out.insert_or_assign(body + "@" + std::string(player), dress(out.at(body), player_character));
    }
    // Three plain folders and both players give 3 + 2 + 3 * 2 = 11 entries. A folder already named
    // like a dressed key would have its entry replaced.
    return out;
}

}  // namespace art
