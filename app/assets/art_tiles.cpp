// art: tile sets (see art.hpp). A tile image holds one set: a left cap, a middle tile, an optional second
// middle tile and a right cap, cut by the rectangles of tiles/tiles.nota. Numbered images beside the base
// image (ground-2.png, ground-3.png ...) are further sets of the same tiling.
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/assets/art.hpp"
#include "app/assets/art_read.hpp"
#include "sim/base/nota.hpp"

namespace art {
namespace {

// Turns the tile definitions into cut images in two stages. The readers parse the notation into
// one rectangle record for platforms and one for ground, without opening an image. The set loaders
// then take such a record, read the image it names and pass both to the shared cutting function.
// The first error met in either stage ends the call and goes back to the caller, so no partial
// list of sets is returned.
constexpr std::string_view TILES_FIELDS[] = {"platform", "ground"};
constexpr std::string_view TILE_RECT_FIELDS[] = {"file", "left", "mid", "mid_b", "right", "surface_row"};

constexpr nota::RecordRules TILES_RULES{"struct TilesFile", "TilesFile", TILES_FIELDS};
constexpr nota::RecordRules TILE_RECT_RULES{"struct TileRect", "TileRect", TILE_RECT_FIELDS};

}  // namespace
}  // namespace art

template <>
struct nota::Reader<art::TileRect> {
    static Result<art::TileRect> read(const Value& v) {
        using art::read::RectTuple;
        const Fields f = TRY(Fields::open(v, art::TILE_RECT_RULES));
        art::TileRect out;
        out.file = TRY(f.req<std::string>("file"));
        out.left = art::read::rect(TRY(f.req<RectTuple>("left")));
        out.mid = art::read::rect(TRY(f.req<RectTuple>("mid")));
        // The second middle tile may be left out; the member then stays empty, and the cutting
        // step skips it.
        if (const auto mid_b = TRY(f.opt<std::optional<RectTuple>>("mid_b", std::nullopt)))
            out.mid_b = art::read::rect(*mid_b);
        out.right = art::read::rect(TRY(f.req<RectTuple>("right")));
        out.surface_row = TRY(f.req<std::int32_t>("surface_row"));
        return out;
    }
};

template <>
struct nota::Reader<art::TilesFile> {
    static Result<art::TilesFile> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, art::TILES_RULES));
        art::TilesFile out;
        out.platform = TRY(f.req<art::TileRect>("platform"));
        out.ground = TRY(f.req<art::TileRect>("ground"));
        return out;
    }
};

namespace art {
namespace {

Result<Image> cut(const Image& image, const Rect& r) { return crop(image, r.x, r.y, r.w, r.h); }

std::filesystem::path tile_path(const std::filesystem::path& root, const std::string& name) {
    return read::below(root / "tiles", name);
}

// The base name of the numbered variants: the file name without every trailing ".png".
std::string variant_stem(std::string name) {
    constexpr std::string_view ext = ".png";
    while (name.ends_with(ext)) name.resize(name.size() - ext.size());
    return name;
}

using read::size_text;

}  // namespace

// Opens no image, so the caller can run this early and load the sets later from the returned
// rectangles. Read and parse errors both carry the file's path.
Result<TilesFile> load_tiles_def(const std::filesystem::path& root) {
    const std::filesystem::path path = root / "tiles" / "tiles.nota";
    const std::string text = TRY(read::text_with_path(path));
    return read::parse_with_path<TilesFile>(text, path);
}

Result<TileSet> tile_set_from(const Image& image, const TileRect& rect) {
    TileSet out;
    out.left = TRY(cut(image, rect.left));
    out.mid = TRY(cut(image, rect.mid));
    if (rect.mid_b) out.mid_b = TRY(cut(image, *rect.mid_b));
    out.right = TRY(cut(image, rect.right));
    // The row comes from the definition rather than the pixels, so all variants of one image share
    // it.
    out.surface_row = rect.surface_row;
    return out;
}

// Loads the base image alone; numbered variants are not looked for.
Result<TileSet> load_tiles(const std::filesystem::path& root, const TileRect& rect) {
    const Image image = TRY(read_rgba(tile_path(root, rect.file)));
    return tile_set_from(image, rect);
}

Result<std::vector<TileSet>> load_tile_sets(const std::filesystem::path& root, const TileRect& rect) {
    const Image base = TRY(read_rgba(tile_path(root, rect.file)));
    std::vector<TileSet> out;
    // The base set goes in first, so index 0 is the unnumbered image and the result is never empty
    // on success.
    out.push_back(TRY(tile_set_from(base, rect)));
    const std::string stem = variant_stem(rect.file);
    // Numbering starts at 2 and must have no gaps: with ground-2.png and ground-4.png but no
    // ground-3.png, the search stops at n = 3 and ground-4.png is not loaded.
    for (std::uint64_t n = 2;; ++n) {
        const std::string name = stem + "-" + std::to_string(n) + ".png";
        const std::filesystem::path path = tile_path(root, name);
        if (!read::can_query(path)) break;
        const Image variant = TRY(read_rgba(path));
        // The same rectangles cut each variant, so its size must equal the base's; one mismatch
        // fails the whole load instead of skipping that variant.
        if (variant.width != base.width || variant.height != base.height)
            return fail(name + " is " + size_text(variant.width, variant.height) + ", but " + rect.file + " is " +
                        size_text(base.width, base.height) + ": all sets share one tiling");
        out.push_back(TRY(tile_set_from(variant, rect)));
    }
    return out;
}

}  // namespace art
