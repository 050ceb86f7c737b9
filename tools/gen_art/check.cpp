// check: the written tree read back and held to the rules the game and the editor rely on: sizes,
// names, every item and variant id, hold points inside their pictures with the fists in order, skin
// on the fists and the garment colours leading their parts.
#include <cmath>
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>

#include "app/assets/art.hpp"
#include "tools/gen_art/figure.hpp"
#include "tools/gen_art/gen.hpp"
#include "tools/gen_art/items_def.hpp"

namespace gen {

namespace {

// The variant arts the painter looks up beside the kinds' own (art::ITEM_IDS).
constexpr std::array<const char*, 8> VARIANT_IDS{"brightsaber_off", "brightsaber+++_off", "long_stick_mid", "spear_down",
                                                 "halberd_down", "zweihander_half", "zweihander_down", "bottle_broken"};

// A distance between two colours that weighs green most and red by how red both are ("redmean"):
// about 0 for the same colour, 100 for neighbours such as orange and amber, 765 for black and white.
int colour_distance(pix::Rgba a, pix::Rgba b) {
    const int rm = (a.r + b.r) / 2, dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    const double d2 = (2.0 + rm / 256.0) * dr * dr + 4.0 * dg * dg + (2.0 + (255 - rm) / 256.0) * db * db;
    return static_cast<int>(std::sqrt(d2));
}

pix::Rgba mean_colour(const pix::Image& img) {
    long r = 0, g = 0, b = 0, n = 0;
    for (const pix::Rgba& p : img.px)
        if (p.a) r += p.r, g += p.g, b += p.b, ++n;
    if (n == 0) return {};
    return pix::rgb(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

int outline_apart(const pix::Image& a, const pix::Image& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) n += (a.px[i].a != 0) != (b.px[i].a != 0);
    return n;
}

constexpr int SHAPE_APART = 6;
constexpr int COLOUR_APART = 120;

std::string size_text(const pix::Image& img) { return std::to_string(img.w) + "x" + std::to_string(img.h); }

}  // namespace

int far_arm_slivers(const pix::Image& whole, const pix::Image& without) {
    const int w = whole.w, h = whole.h;
    auto shows = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const pix::Rgba a = whole.get(x, y), b = without.get(x, y);
        return a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
    };
    std::vector<char> seen(static_cast<std::size_t>(w * h), 0);
    int slivers = 0;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[static_cast<std::size_t>(y0 * w + x0)] || !shows(x0, y0)) continue;
            // One piece of the arm that shows (eight-connected); it reads as a limb when it holds a
            // 2 x 2 block somewhere, else it is a line or a fleck beside the body.
            std::vector<std::pair<int, int>> todo{{x0, y0}};
            seen[static_cast<std::size_t>(y0 * w + x0)] = 1;
            bool block = false;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                block |= shows(x + 1, y) && shows(x, y + 1) && shows(x + 1, y + 1);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (shows(x + dx, y + dy) && !seen[static_cast<std::size_t>((y + dy) * w + x + dx)]) {
                            seen[static_cast<std::size_t>((y + dy) * w + x + dx)] = 1;
                            todo.emplace_back(x + dx, y + dy);
                        }
            }
            slivers += !block;
        }
    return slivers;
}

std::vector<std::string> coin_faults(const std::vector<std::pair<std::string, pix::Image>>& looks) {
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < looks.size(); ++i)
        for (std::size_t j = i + 1; j < looks.size(); ++j) {
            const int shape = outline_apart(looks[i].second, looks[j].second);
            const int colour = colour_distance(mean_colour(looks[i].second), mean_colour(looks[j].second));
            if (shape < SHAPE_APART && colour < COLOUR_APART)
                faults.push_back(looks[i].first + " and " + looks[j].first + " look alike: outlines " +
                                 std::to_string(shape) + " px apart, colours " + std::to_string(colour));
        }
    return faults;
}

std::vector<std::string> check(const fs::path& root) {
    std::vector<std::string> faults;
    auto image = [&](const fs::path& rel, int w, int h) -> std::optional<pix::Image> {
        auto img = pix::load(root / rel);
        if (!img) {
            faults.push_back(img.error());
            return std::nullopt;
        }
        if ((w && img->w != w) || (h && img->h != h))
            faults.push_back(rel.string() + " is " + size_text(*img) + ", expected " + std::to_string(w) + "x" +
                             std::to_string(h));
        return *img;
    };

    const auto rig = read_rig(root);
    if (!rig) faults.push_back(rig.error());
    // Characters: 36 x 21, nothing outside the parts, skin on the fists, garments leading their parts.
    const int rects[6][4] = {{1, 0, 11, 12}, {12, 2, 10, 13}, {23, 2, 5, 7}, {23, 9, 5, 8}, {29, 2, 5, 7}, {29, 9, 6, 11}};
    for (const std::string& f : character_folders()) {
        if (!fs::exists(root / "characters" / f / "character.nota")) faults.push_back(f + ": no character.nota");
        const auto atlas = image(fs::path("characters") / f / "atlas.png", 36, 21);
        if (!atlas) continue;
        for (int y = 0; y < atlas->h; ++y)
            for (int x = 0; x < atlas->w; ++x) {
                bool in = false;
                for (const auto& r : rects) in |= x >= r[0] && y >= r[1] && x < r[0] + r[2] && y < r[1] + r[3];
                if (!in && atlas->get(x, y).a)
                    faults.push_back(f + ": paint outside the parts at " + std::to_string(x) + "," + std::to_string(y));
            }
        // The editor reads the skin from the fist (the generator also holds the garments to their parts).
        if (pix::luma(pix::commonest(*atlas, 23, 14, 5, 3)) < 60) faults.push_back(f + ": the fist is not skin-coloured");
        // In the skeleton's rest pose and idle the far arm sits behind the torso or shows as a limb. (In the
        // guard the shaded top of his far sleeve shows as one pixel of the shoulder, beside the torso's.)
        if (rig) {
            anim::Pose rest;
            rest.angles = rig->clips.rest;
            const std::pair<const char*, anim::Pose> poses[] = {{"rest pose", rest},
                                                                {"idle", anim::sample(rig->clips, "idle", 0.0f)}};
            for (const auto& [name, pose] : poses) {
                const int n = far_arm_slivers(compose(*rig, *atlas, pose), compose(*rig, *atlas, pose, {}, {"arm_u_b", "arm_l_b"}));
                if (n)
                    faults.push_back(f + ": the far arm shows beside the torso as " + std::to_string(n) + " sliver(s) in the " +
                                     name);
            }
        }
    }

    // Tiles: nine sets of each kind, all of the base sizes.
    for (int n = 1; n <= 9; ++n) {
        const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
        image("tiles/ground" + suffix + ".png", 35, 14);
        image("tiles/platform" + suffix + ".png", 45, 14);
    }
    if (fs::exists(root / "tiles/ground-10.png") || fs::exists(root / "tiles/platform-10.png"))
        faults.push_back("tiles: a tenth set");

    // Coins: 21 sheets of six 7 x 7 frames, each frame painted.
    const auto sheets = coin_sheet_names();
    if (sheets.size() != 21) faults.push_back("coins: " + std::to_string(sheets.size()) + " sheets");
    for (const auto& s : sheets)
        if (const auto img = image(fs::path("items") / s, 42, 7))
            for (int k = 0; k < 6; ++k)
                if (pix::commonest(*img, k * 7, 0, 7, 7).a == 0)
                    faults.push_back(s + ": frame " + std::to_string(k) + " is empty");

    // Coins and gems tell apart at game size: any two sheets differ in outline (first frame, at least
    // SHAPE_APART pixels in or out) or in colour (mean of the painted pixels, at least COLOUR_APART in the
    // weighted distance of `colour_distance`).
    std::vector<std::pair<std::string, pix::Image>> looks;
    for (const auto& s : sheets)
        if (auto img = pix::load(root / "items" / s)) looks.emplace_back(s, pix::cut(*img, 0, 0, 7, 7));
    for (const std::string& f : coin_faults(looks)) faults.push_back(f);

    // Items: every id, points inside, fists in order, icons that fit the shop row.
    const auto defs = read_items_nota(root);
    if (!defs) {
        faults.push_back(defs.error());
    } else {
        std::set<std::string> ids;
        for (const ItemDef& d : *defs) {
            ids.insert(d.id);
            const auto img = image(fs::path("items") / d.image, 0, 0);
            if (!img) continue;
            auto in = [&](Point p) { return p.x >= 0 && p.y >= 0 && p.x < img->w && p.y < img->h; };
            bool ok = in(d.grip) && (!d.muzzle || in(*d.muzzle)) && (!d.lead || in(*d.lead)) && (!d.rear || in(*d.rear));
            if (d.slide) ok &= d.slide->x0 <= d.slide->x1 && d.slide->x0 >= 0 && d.slide->x1 < img->w;
            if (d.rear_slide) ok &= d.rear_slide->x0 <= d.rear_slide->x1 && d.rear_slide->x0 >= 0 && d.rear_slide->x1 < img->w;
            if (!ok) faults.push_back(d.id + ": a point outside its " + size_text(*img) + " picture");
            if (d.lead) {
                const int rear = d.rear_slide ? d.rear_slide->x1 : d.rear ? d.rear->x : d.grip.x;
                const int lead = d.slide ? d.slide->x0 : d.lead->x;
                if (rear > d.grip.x || lead < rear) faults.push_back(d.id + ": the fists are out of order");
            }
            // The fist closes over the grip and its neighbours: a grip on a clear pixel must touch the item.
            auto painted = [&](int x, int y) { return x >= 0 && y >= 0 && x < img->w && y < img->h && img->get(x, y).a != 0; };
            const int gx = d.grip.x, gy = d.grip.y;
            if (!painted(gx, gy) && !painted(gx - 1, gy) && !painted(gx + 1, gy) && !painted(gx, gy - 1) && !painted(gx, gy + 1))
                faults.push_back(d.id + ": the grip is off the item");
            if (img->w - d.icon_cut > ICON_W || img->h > 9)
                faults.push_back(d.id + ": the shop icon is wider than " + std::to_string(ICON_W) + " or taller than 9");
        }
        for (std::string_view id : art::ITEM_IDS)
            if (!ids.contains(std::string(id))) faults.push_back("items.nota has no " + std::string(id));
        for (const char* id : VARIANT_IDS)
            if (!ids.contains(id)) faults.push_back(std::string("items.nota has no ") + id);
    }

    // Potions: narrow enough for the corner row, and each kind in a bottle of its own, so that no two
    // tell apart by hue alone (outlines at least SHAPE_APART pixels apart).
    std::vector<std::pair<std::string, pix::Image>> potions;
    for (const char* p : {"items/potion.png", "items/potion_energy.png", "items/potion_strength.png", "items/potion_speed.png"})
        if (const auto img = image(p, 0, 0)) {
            if (img->w > 4 || img->h > 9) faults.push_back(std::string(p) + " is larger than 4x9");
            potions.emplace_back(p, *img);
        }
    for (std::size_t i = 0; i < potions.size(); ++i)
        for (std::size_t j = i + 1; j < potions.size(); ++j)
            if (const int shape = outline_apart(potions[i].second, potions[j].second); shape < SHAPE_APART)
                faults.push_back(potions[i].first + " and " + potions[j].first + " share a bottle: outlines " +
                                 std::to_string(shape) + " px apart");
    // Buttons, flags, icon.
    for (const char* b : {"ui/menu.png", "ui/upgrade.png", "ui/items.png", "ui/outfits.png", "ui/prestige.png"}) image(b, 9, 8);
    for (const char* code : {"en", "nl", "de", "fr", "ja", "zh", "ko", "pl", "ru", "es"})
        image(fs::path("i18n/flags") / (std::string(code) + ".png"), 9, 6);
    image("workshop/default_icon.png", 64, 64);
    return faults;
}

}  // namespace gen
