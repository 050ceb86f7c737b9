// Test support: see asset_tree.hpp.
#include "tests/support/asset_tree.hpp"

#include <fstream>
#include <stdexcept>

#include "app/assets/png.hpp"
#include "embedded.hpp"

namespace fs = std::filesystem;

namespace test_support {

namespace {

// minimal() makes one catalog and one flag picture for each code here. The order has no effect on
// the tree, because the files are kept in a map sorted by path.
constexpr std::string_view LANGS[] = {"en", "nl", "de", "fr", "ja", "zh", "ko", "pl", "ru", "es"};

// The humanoid layout's rectangles, in its order (head, torso, upper_arm, forearm, upper_leg, lower_leg).
struct R {
    std::int32_t x, y, w, h;
};
// An entry's index is also the part number given to part_colour. Every rectangle must lie inside
// the 36x21 atlas, since fill does not clip: the last one ends at x 29 + 6 = 35 and y 9 + 11 = 20.
constexpr R PARTS[] = {{1, 0, 11, 12}, {12, 2, 10, 13}, {23, 2, 5, 7}, {23, 9, 5, 8}, {29, 2, 5, 7}, {29, 9, 6, 11}};

// Writes the lowest byte of the colour first, so 0xAABBGGRR lands in memory as R, G, B, A. Nothing
// is clipped: a rectangle past the right edge would run on into the next row, and one past the
// bottom would write outside the pixels.
void fill(art::Image& image, R r, std::uint32_t colour) {
    for (std::int32_t y = r.y; y < r.y + r.h; ++y)
        for (std::int32_t x = r.x; x < r.x + r.w; ++x)
            for (int c = 0; c < 4; ++c)
                image.pixels[(std::size_t(y) * image.width + x) * 4 + c] = static_cast<std::uint8_t>(colour >> (8 * c));
}

// Starts from colour 0, whose alpha is 0, so the gaps between the parts stay fully transparent.
// The tone is what tells one character's atlas from another's.
art::Image atlas(std::uint8_t tone) {
    art::Image image = solid(36, 21, 0);
    for (std::size_t i = 0; i < std::size(PARTS); ++i) fill(image, PARTS[i], part_colour(tone, i));
    return image;
}

// The id is put between the quotes as it is, without escaping. The layout path climbs one folder
// because the text is stored in the character's own folder, while the layout lies directly in
// characters.
std::string atlas_character(std::string_view id, int lying_sink) {
    return "(\n    id: \"" + std::string(id) + "\",\n    layout: \"../layout_humanoid.nota\",\n"
           "    atlas: Some(\"atlas.png\"),\n    overrides: {},\n    lying_sink: " + std::to_string(lying_sink) + ",\n)\n";
}

}  // namespace

// The sizes are widened before they are multiplied, so the product is not limited to 32 bits.
// Neither may be negative, as the conversion would turn it into a huge size.
art::Image solid(std::int32_t w, std::int32_t h, std::uint32_t colour) {
    art::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(std::size_t(w) * std::size_t(h) * 4);
    // i % 4 picks the channel: 0xFF336699 is stored as 99, 66, 33, FF for each pixel.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(colour >> (8 * (i % 4)));
    return image;
}

// The part sets the green byte and the tone the red one. Tone 0x10 with part 1 gives 40 * 2 =
// 0x50, so 0xFF005010. Parts 0 to 5 give 40 to 240; part 6 would give 280, which no longer fits
// the byte and spills into blue.
std::uint32_t part_colour(std::uint8_t tone, std::size_t part) {
    return 0xFF000000u | (std::uint32_t(40 * (part + 1)) << 8) | tone;
}

// The texts and the pictures are written separately and must be kept in step by hand: a text names
// its pictures by path and gives positions inside them, so a renamed or resized picture needs its
// text changed too.
AssetTree AssetTree::minimal() {
    AssetTree t;
    t.text("characters/layout_humanoid.nota", embedded::layout_humanoid_nota());
    t.text("characters/skeleton.nota", embedded::skeleton_nota());
    t.text("anim/clips.nota", embedded::clips_nota());

    t.text("characters/player_male/character.nota", atlas_character("player_male", 2));
    t.png("characters/player_male/atlas.png", atlas(0x10));
    t.text("characters/player_female/character.nota", atlas_character("player_female", 1));
    t.png("characters/player_female/atlas.png", atlas(0x20));
    t.text("characters/enemy1/character.nota", atlas_character("enemy1", 3));
    t.png("characters/enemy1/atlas.png", atlas(0x30));
    // This text names its type before the bracket, where the atlas characters start with a bare
    // bracket, so the tree holds both spellings. The three pictures below have the sizes of the
    // first three entries of PARTS and take the same part numbers for their colours.
    t.text("characters/ghost/character.nota",
           "CharacterFile(\n    id: \"ghost\",\n    layout: \"../layout_humanoid.nota\",\n"
           "    parts: {\"head\": \"head.png\", \"torso\": \"torso.png\", \"upper_arm\": \"arm.png\"},\n)\n");
    t.png("characters/ghost/head.png", solid(11, 12, part_colour(0x40, 0)));
    t.png("characters/ghost/torso.png", solid(10, 13, part_colour(0x40, 1)));
    t.png("characters/ghost/arm.png", solid(5, 7, part_colour(0x40, 2)));
    t.text("characters/sketches/notes.txt", "not a character\n");
    t.text("characters/readme.txt", "one folder per character\n");

    t.text("tiles/tiles.nota",
           "(\n"
           "    platform: (file: \"platform.png\", left: (0, 0, 5, 14), mid: (5, 0, 5, 14), mid_b: Some((10, 0, 5, 14)),\n"
           "               right: (15, 0, 5, 14), surface_row: 3),\n"
           "    ground: (file: \"ground.png\", left: (0, 0, 5, 14), mid: (5, 0, 5, 14), right: (10, 0, 5, 14),\n"
           "             surface_row: 2),\n"
           ")\n");
    t.png("tiles/platform.png", solid(45, 14, 0xFF336699));
    t.png("tiles/ground.png", solid(35, 14, 0xFF225533));
    t.png("tiles/ground-2.png", solid(35, 14, 0xFF447755));

    // Three names and 18 times the gem make the 21 sheets, though four pictures are enough to back
    // them. Each picture is 14x7, which is two frames of 7x7 side by side, at the origins (0, 0)
    // and (7, 0).
    std::string sheets = "\"bronze.png\", \"silver.png\", \"gold.png\"";
    for (int i = 0; i < 18; ++i) sheets += ", \"gem.png\"";
    t.text("items/coin.nota", "(\n    images: [" + sheets +
                                  "],\n    frame_w: 7,\n    frame_h: 7,\n    origins: [(0, 0), (7, 0)],\n    fps: 10,\n)\n");
    t.png("items/bronze.png", solid(14, 7, 0xFF3366AA));
    t.png("items/silver.png", solid(14, 7, 0xFFCCCCCC));
    t.png("items/gold.png", solid(14, 7, 0xFF33CCFF));
    t.png("items/gem.png", solid(14, 7, 0xFFAA33AA));

    // The points must fall inside the pictures made below: the muzzle at x 18 is the last column
    // of the saber, which is 19 wide.
    t.text("items/items.nota",
           "(\n    items: [\n"
           "        (id: \"stick\", image: \"stick.png\", grip: (2, 1)),\n"
           "        (id: \"long_stick\", image: \"long_stick.png\", grip: (2, 1), lead: Some((14, 1)), slide: Some((10, 20)),\n"
           "         icon_cut: 3),\n"
           "        ItemEntry(id: \"brightsaber+\", image: \"saber.png\", grip: (3, 1), muzzle: Some((18, 1)),\n"
           "                  placeholder: true),\n"
           "    ],\n)\n");
    t.png("items/stick.png", solid(12, 2, 0xFF2255AA));
    t.png("items/long_stick.png", solid(31, 2, 0xFF2255AA));
    t.png("items/saber.png", solid(19, 3, 0xFFFFFF00));
    for (const char* potion : {"potion", "potion_energy", "potion_strength", "potion_speed"})
        t.png("items/" + std::string(potion) + ".png", solid(4, 7, 0xFF0000FF));
    for (const char* button : {"menu", "upgrade", "items", "outfits", "prestige"})
        t.png("ui/" + std::string(button) + ".png", solid(9, 8, 0xFF444444));

    for (std::string_view lang : LANGS) {
        t.text("i18n/" + std::string(lang) + ".nota", lang == "en" ? "{\n    \"hello\": \"Hello\",\n}\n" : "{}\n");
        t.png("i18n/flags/" + std::string(lang) + ".png", solid(9, 6, 0xFF0000CC));
    }
    t.bytes("fonts/unifont-8x8.bin", {0, 0, 0, 0});
    return t;
}

// Makes the file or overwrites it without a check, so a misspelt path adds a new file and leaves
// the intended one as it was.
void AssetTree::text(const std::string& path, std::string_view text) { files[path].assign(text.begin(), text.end()); }

void AssetTree::bytes(const std::string& path, std::vector<std::uint8_t> bytes) { files[path] = std::move(bytes); }

void AssetTree::png(const std::string& path, const art::Image& image) {
    auto encoded = png::encode_rgba(image.pixels, image.width, image.height);
    if (!encoded) throw std::logic_error("asset tree: " + path + ": " + encoded.error());
    files[path] = std::move(*encoded);
}

// Edits a string copy of the bytes and stores it back once the text is found, so a throw leaves
// the file unchanged. The exceptions keep a test from going on with a tree it did not alter.
void AssetTree::replace(const std::string& path, std::string_view from, std::string_view to) {
    const auto it = files.find(path);
    if (it == files.end()) throw std::logic_error("asset tree: no file " + path);
    std::string s(it->second.begin(), it->second.end());
    const auto at = s.find(from);
    if (at == std::string::npos) throw std::logic_error("asset tree: " + path + " holds no " + std::string(from));
    s.replace(at, from.size(), to);
    it->second.assign(s.begin(), s.end());
}

// An exact file name wins; otherwise the path is taken as a folder. The added slash keeps
// "characters/ghost" from matching a folder such as "characters/ghost2". A path that matches
// nothing is passed over without an error.
void AssetTree::remove(const std::string& path) {
    if (files.erase(path)) return;
    const std::string folder = path + "/";
    std::erase_if(files, [&](const auto& f) { return f.first.starts_with(folder); });
}

void AssetTree::write(const fs::path& root) const {
    for (const auto& [path, content] : files) {
        // The key's bytes are handed over as UTF-8, so that Windows does not read them in its own
        // code page.
        const fs::path target = root / fs::path(std::u8string(path.begin(), path.end()));
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        // A file that could not be opened leaves the stream failed as well, so this check covers
        // that case too.
        if (!out) throw std::runtime_error("asset tree: cannot write " + target.string());
    }
}

}  // namespace test_support
