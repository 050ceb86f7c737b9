// art: item art (see art.hpp). items/items.nota lists, per item id, its image and the points at which the
// fists hold it; every point must lie on the image, and a two-handed item's rear fist (front layer) must
// hold behind its lead fist (back layer).
#include <algorithm>
#include <string>
#include <utility>

#include "sim/base/disk.hpp"
#include "app/assets/art.hpp"
#include "app/assets/art_read.hpp"
#include "sim/base/nota.hpp"

namespace art {
namespace {

constexpr std::string_view ITEMS_FIELDS[] = {"items"};
constexpr std::string_view ITEM_FIELDS[] = {"id",         "image",    "grip",  "muzzle",     "lead",
                                            "rear",       "rear_slide", "icon_cut", "slide", "placeholder"};

constexpr nota::RecordRules ITEMS_RULES{"struct ItemsFile", "ItemsFile", ITEMS_FIELDS};
constexpr nota::RecordRules ITEM_RULES{"struct ItemEntry", "ItemEntry", ITEM_FIELDS};

}  // namespace
}  // namespace art

template <>
struct nota::Reader<art::ItemEntry> {
    static Result<art::ItemEntry> read(const Value& v) {
        using art::read::point;
        using art::read::PointTuple;
        const Fields f = TRY(Fields::open(v, art::ITEM_RULES));
        art::ItemEntry out;
        out.id = TRY(f.req<std::string>("id"));
        out.image = TRY(f.req<std::string>("image"));
        out.grip = point(TRY(f.req<PointTuple>("grip")));
        out.muzzle = point(TRY(f.opt<std::optional<PointTuple>>("muzzle", std::nullopt)));
        out.lead = point(TRY(f.opt<std::optional<PointTuple>>("lead", std::nullopt)));
        out.rear = point(TRY(f.opt<std::optional<PointTuple>>("rear", std::nullopt)));
        out.rear_slide = TRY(f.opt<std::optional<art::Span>>("rear_slide", std::nullopt));
        out.icon_cut = TRY(f.opt<std::int32_t>("icon_cut", 0));
        out.slide = TRY(f.opt<std::optional<art::Span>>("slide", std::nullopt));
        out.placeholder = TRY(f.opt<bool>("placeholder", false));
        return out;
    }
};

template <>
struct nota::Reader<art::ItemsFile> {
    static Result<art::ItemsFile> read(const Value& v) {
        const Fields f = TRY(Fields::open(v, art::ITEMS_RULES));
        return art::ItemsFile{TRY(f.req<std::vector<art::ItemEntry>>("items"))};
    }
};

namespace art {
namespace {

// Whether every point and span of the entry lies on a w x h image.
bool points_inside(const ItemEntry& e, std::int32_t w, std::int32_t h) {
    const auto inside = [&](const std::optional<Point>& p) {
        return !p || (p->x >= 0 && p->x < w && p->y >= 0 && p->y < h);
    };
    // A span of columns, on the row of its fist (or of the grip).
    const auto span_inside = [&](const std::optional<Span>& s, const std::optional<Point>& fist) {
        if (!s) return true;
        const std::int32_t row = fist ? fist->y : e.grip.y;
        return s->first >= 0 && s->first <= s->second && s->second < w && row >= 0 && row < h;
    };
    return inside(e.grip) && inside(e.muzzle) && inside(e.lead) && inside(e.rear) && span_inside(e.slide, e.lead) &&
           span_inside(e.rear_slide, e.rear);
}

// Whether the rear fist holds at or behind the grip and the lead fist at or ahead of the rear one.
bool fists_in_order(const ItemEntry& e) {
    if (!e.lead) return true;
    const std::int32_t rear_reach = e.rear_slide ? e.rear_slide->second : e.rear ? e.rear->x : e.grip.x;
    const std::int32_t lead_reach = e.slide ? e.slide->first : e.lead->x;
    return rear_reach <= e.grip.x && lead_reach >= rear_reach;
}

}  // namespace

Result<std::map<std::string, ItemArt, std::less<>>> load_items(const std::filesystem::path& root) {
    const std::filesystem::path path = root / "items" / "items.nota";
    const std::string text = TRY(disk::read_file(path));
    const ItemsFile file = TRY(read::parse_with_path<ItemsFile>(text, path));

    std::map<std::string, ItemArt, std::less<>> out;
    for (const ItemEntry& e : file.items) {
        Image image = TRY(read_rgba(read::below(root / "items", e.image)));
        const std::int32_t w = image.width, h = image.height;
        if (!points_inside(e, w, h))
            return fail("items.nota: " + e.id + " grip, muzzle, lead, rear or a slide outside its " +
                        read::size_text(w, h) + " image");
        if (!fists_in_order(e))
            return fail("items.nota: " + e.id + ": the rear fist (front layer) must hold behind the lead fist (back layer)");
        const std::int32_t cut = std::clamp(e.icon_cut, 0, std::max(w - 1, 0));
        Image icon = TRY(crop(image, cut, 0, w - cut, h));
        out.insert_or_assign(e.id, ItemArt{std::move(image), std::move(icon), e.grip, e.muzzle, e.lead, e.rear,
                                           e.rear_slide, e.slide, e.placeholder});
    }
    return out;
}

const ItemArt* Assets::item_art(items::ItemKind kind) const {
    if (!items::valid(kind)) return nullptr;
    const auto it = items.find(ITEM_IDS[static_cast<std::size_t>(kind)]);
    return it == items.end() ? nullptr : &it->second;
}

}  // namespace art
