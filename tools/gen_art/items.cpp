// items: the weapons, throwables and the bottle, each drawn pointing right with its handle to the left.
// The hold points are marked in the templates themselves and removed from the pictures; items.nota is
// written from them, so the file and the art cannot drift apart.
//
// Marks (each stands on a pixel of the item, which takes the colour of its first unmarked neighbour:
// left, right, above, below): '@' grip, '&' lead fist, '%' rear fist, '*' muzzle. Column marks, whose
// row does not matter: '{' '}' the ends of the lead fist's slide, '<' '>' the ends of the rear fist's
// slide, '!' the first column the shop icon keeps. '$' is a grip on an empty pixel beside the item's
// edge, which stays empty: the fist, three pixels across, still closes over the edge, and the item hangs
// a pixel off the line of the forearm.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/base/nota.hpp"
#include "tools/gen_art/gen.hpp"
#include "tools/gen_art/items_def.hpp"

namespace gen {

namespace {

using pix::Grid;
using pix::Palette;
using pix::rgb;

// Materials of every item; an item may add or change colours.
Palette base_palette() {
    Palette p;
    p['w'] = rgb(150, 98, 52);    // wood
    p['W'] = rgb(196, 140, 80);   // wood, lit
    p['d'] = rgb(96, 60, 30);     // wood, dark
    p['m'] = rgb(170, 178, 192);  // steel
    p['M'] = rgb(232, 236, 244);  // steel, lit
    p['n'] = rgb(104, 110, 126);  // steel, dark
    p['g'] = rgb(222, 172, 48);   // gold
    p['G'] = rgb(255, 226, 120);  // gold, lit
    p['k'] = rgb(46, 40, 48);     // black grip
    p['K'] = rgb(84, 76, 88);     // black grip, lit
    p['r'] = rgb(200, 40, 40);    // red
    return p;
}

struct Template {
    std::string id;
    std::string image;  // file name; variants with their own points get their own file
    Grid art;
    Palette extra;
};

// Saber colours: outer glow and core.
Palette saber(pix::Rgba glow) { return {{'1', glow}, {'2', pix::mix(glow, rgb(255, 255, 255), 190)}}; }

// A lightsaber-like blade of `n` columns (rows 0..2) in colours '1' and '2'.
std::string blade_row(int n, int row, bool tip_right) {
    std::string s(static_cast<std::size_t>(n), row == 1 ? '2' : '1');
    if (row != 1) s[tip_right ? s.size() - 1 : 0] = '.';
    return s;
}

std::vector<Template> templates() {
    std::vector<Template> t;
    auto add = [&](std::string id, Grid art, Palette extra = {}) {
        t.push_back({id, id + ".png", std::move(art), std::move(extra)});
    };

    // A branch: a lit top edge over a dark underside, streaks of grain and a knot, the far end cut.
    add("stick", {
        "W@WWWwWWoWWd",
        "dwwdwwwwdwwd",
    }, {{'o', rgb(62, 36, 18)}});
    add("iron_sword", {
        "....g............",
        "....gMMMMMMMMMMM.",
        "Gk@kgmmmmmmmmmmmM",
        "....gnnnnnnnnnnn.",
        "....g............",
    });
    add("diamond_sword", {
        "....g............",
        "....g1111111111..",
        "Gk@kg22222222221.",
        "....g33333333332.",
        "....g............",
    }, {{'1', rgb(220, 255, 255)}, {'2', rgb(110, 230, 240)}, {'3', rgb(40, 170, 196)}});
    add("magic_sword", {
        "....3............",
        "...313111111111..",
        "Gk@k343222222222.",
        "...3133333333332.",
        "....3............",
    }, {{'1', rgb(236, 200, 255)}, {'2', rgb(180, 110, 250)}, {'3', rgb(110, 50, 180)}, {'4', rgb(90, 255, 200)}});

    // Sabers: the hilt with a lit blade; the "off" art is the hilt alone. The fist closes round the
    // grip end of the hilt, leaving the steel pommel cap below it; past the fist a grey ring and a bright
    // steel emitter shroud stand out (as many columns as the first step of the blade's ignition leaves
    // whole), so that an unlit saber held upright under the chin reads as a hilt in the hand.
    const std::string hilt0 = "MkkK!MMM", hilt1 = "Mk@kKMMm", hilt2 = "nkkkKmmn";
    auto saber_art = [&](bool lit) {
        Grid g{hilt0 + (lit ? blade_row(12, 0, true) : std::string(12, '.')),
               hilt1 + (lit ? blade_row(12, 1, true) : std::string(12, '.')),
               hilt2 + (lit ? blade_row(12, 2, true) : std::string(12, '.'))};
        return g;
    };
    add("brightsaber", saber_art(true), saber(rgb(70, 150, 255)));
    add("brightsaber+", saber_art(true), saber(rgb(60, 230, 90)));
    add("brightsaber++", saber_art(true), saber(rgb(255, 50, 60)));
    add("brightsaber_off", saber_art(false));
    // The double saber: a hilt in the middle with a blade at each end, held by both fists.
    auto double_art = [&](bool lit) {
        const std::string h0 = "nmKm{mKmn", h1 = "kK@kkk&Kk", h2 = "nmKmm}Kmn";
        Grid g{(lit ? blade_row(12, 0, false) : std::string(12, '.')) + h0 + (lit ? blade_row(12, 0, true) : std::string(12, '.')),
               (lit ? blade_row(12, 1, false) : std::string(12, '.')) + h1 + (lit ? blade_row(12, 1, true) : std::string(12, '.')),
               (lit ? blade_row(12, 2, false) : std::string(12, '.')) + h2 + (lit ? blade_row(12, 2, true) : std::string(12, '.'))};
        g.set(16, 2, '!');
        return g;
    };
    add("brightsaber+++", double_art(true), saber(rgb(190, 80, 255)));
    add("brightsaber+++_off", double_art(false));

    // A rock a little bigger than the fist, lit from above: a bright top with a glint, a mid-grey body
    // with a crack, a dark base and a rim all round, mid-dark over the top so that it keeps its whole
    // size over the dark soil and the grass alike.
    add("stone", {
        "..nnnn..",
        ".nHMMmn.",
        "nMMm@mmo",
        "nMmmnmno",
        ".onmmno.",
        "..oooo..",
    }, {{'H', rgb(240, 238, 230)}, {'M', rgb(206, 202, 194)}, {'m', rgb(156, 152, 144)}, {'n', rgb(104, 100, 96)},
        {'o', rgb(56, 54, 52)}});
    // A dark pistol whose slide rides above the fist: the fist covers the grip and the three columns
    // ahead of it, so the slide stands two rows over it and reaches five columns past it, its top lit.
    // The grip rakes back toward the butt, its back edge lit, and the trigger guard closes a loop of
    // the frame's colour around an open pixel just ahead of it.
    add("pistol", {
        "1222222222*",
        "13333333333",
        "44444444444",
        "..kK@k.5...",
        ".kKkk555...",
        ".kKkk......",
        "kKkk.......",
    }, {{'1', rgb(150, 156, 172)}, {'2', rgb(214, 220, 232)}, {'3', rgb(92, 98, 114)}, {'4', rgb(44, 46, 56)},
        {'5', rgb(60, 62, 74)}});
    // A long gun: the stock behind the hand, the barrel well ahead of it.
    add("rifle", {
        "........nnnmmmmmmm*",
        "Wwwwwwwwmmmmnnnnnnn",
        "dwwd@kwd...........",
        "dd...kk............",
    });
    t.back().art.set(3, 1, '!');
    add("laser_rifle", {
        "....mmmMMMMMM1*",
        "nnnnn2mmmmmm11n",
        "kkk@kKKn.......",
        "kk..kK.........",
    }, {{'1', rgb(255, 60, 80)}, {'2', rgb(80, 255, 220)}});
    add("knife", {
        "....g.MMMMM..",
        "kK@Kgmmmmmmmm",
        "....gnnnnnn..",
    });
    // Two sticks with dark end caps joined by a short bright chain.
    add("nunchucks", {
        "WWWWWd.......",
        "w@wwwdM......",
        "dddddd.m.....",
        "........Mdddd",
        "........dWWWW",
        "........dwwww",
    });
    add("banana", {
        "d......d",
        "11....12",
        "2111112.",
        ".22@22..",
    }, {{'1', rgb(252, 222, 64)}, {'2', rgb(204, 160, 28)}});
    // A grenade in dull olive (not the grass's green) with a lit side and a rim in deep olive, its steel
    // lever and fuse on top. The fuse head is at column 1 of the top rows, where a lit grenade shows its
    // spark.
    add("grenade", {
        ".Mn....",
        ".nmMMm.",
        ".o111o.",
        "o11@22o",
        "o11222o",
        "o12223o",
        ".o233o.",
        "..ooo..",
    }, {{'1', rgb(176, 172, 108)}, {'2', rgb(122, 122, 70)}, {'3', rgb(88, 88, 50)}, {'o', rgb(46, 48, 28)}});
    add("boomerang", {
        "...WW...",
        "..WwwW..",
        ".Wwd.wW.",
        "W@d...wW",
        "wd.....d",
    });
    // A bat of pale ash: a knob at the butt, a thin handle in red grip tape, a neck that widens into a
    // rounded barrel, lit along its top and shaded below, the light growing toward the end. Knob and
    // tape are mid tones, so that the handle shows over the dark shop panel and the sky alike.
    add("bat", {
        "b......bAAHHa.",
        "b@ttTbbaaAAAAA",
        "b......bbbbbb.",
    }, {{'t', rgb(150, 50, 46)}, {'T', rgb(196, 84, 72)}, {'H', rgb(250, 228, 184)}, {'A', rgb(228, 190, 128)},
        {'a', rgb(196, 150, 92)}, {'b', rgb(140, 96, 52)}});
    // Short one-handed weapons are held a row off their top edge and a pixel in: in the sword guard the
    // forearm points up past the chin, and an item on the forearm's line would cross the face.
    // The crowbar: a dark steel bar whose butt bends up into a lit wedge behind the fist and whose far
    // end thins into a neck that curls up and back over an open gap, the claw's lit tip pointing at
    // the hand.
    add("crowbar", {
        "1.$.....11112",
        "2222222.....3",
        ".33333322222o",
    }, {{'1', rgb(206, 214, 228)}, {'2', rgb(112, 118, 136)}, {'3', rgb(72, 76, 90)}, {'o', rgb(48, 50, 60)}});
    // Green glass in a dark rim, so that the bottle keeps its outline over a green shirt: a glint along
    // the top of the body, a pale label band round it, the neck narrower than the body and a cork with a
    // lit top at the end that shows past the fist.
    const Palette glass{{'G', rgb(70, 180, 100)}, {'H', rgb(200, 250, 210)}, {'g', rgb(30, 110, 60)},
                        {'1', rgb(110, 200, 130)}, {'c', rgb(150, 100, 56)}, {'C', rgb(214, 166, 104)},
                        {'L', rgb(240, 226, 180)}, {'o', rgb(16, 52, 30)}};
    add("bottle", {
        "..$.oooo.",
        "C11gHHLHo",
        "cgg1GGLGo",
        "....oooo.",
    }, glass);
    add("bottle_broken", {
        "..$.HH.H.",
        "c111GLG..",
        "c111GLLg.",
        "....gg.g.",
    }, glass);

    // Two-handed weapons: the lead fist slides along the haft.
    add("long_stick", {
        "W@WWW{WWW}WWWWWWWWWWWWWWWWWWWW.",
        "dwwwwww&wwwwwwwwwwwwwwwwwwwwwwd",
    });
    t.back().art.set(14, 1, '!');
    add("long_stick_mid", {
        "WWWWWWWWWWW@WWW{WWWW}WWWWWWWWW.",
        "dwwwwwwwwwwwwwwwww&wwwwwwwwwwwd",
    });
    t.back().art.set(14, 1, '!');
    // The fist holds the haft from above, so that in the guard the haft passes in front of the face.
    // A bearded head on a dark socket that the haft's end pokes through: one blade below the haft,
    // the side that faces the foe in the guard and leads the chop, its lit edge curving up at the
    // far horn and hooking back toward the hand in a beard over a notch; above it a short spike.
    add("iron_waraxe", {
        "............M...",
        "...........Mm...",
        ".$.........nMmn.",
        "WWW{W&W}WWWnMmnW",
        "dwwwwwwwwwwnmmnd",
        ".........nmmmmmM",
        ".......MMMMMMMM.",
    });
    // Spear and halberd points are leaf-shaped and the same above and below the haft, lit steel on
    // both sides (the dark steel drops out against the desktop and left the heads lopsided).
    const Grid spear{
        "......................MM..",
        "W@WWWWWWWW{W&WW}WWWWWnMMMM",
        "......................mm..",
    };
    add("spear", spear);
    t.back().art.set(9, 1, '!');
    add("spear_down", {
        "......................MM..",
        "WWWWWWWWWW@WWWWWWWWWWnMMMM",
        "......................mm..",
    });
    t.back().art.set(9, 1, '!');
    // The halberd: an axe blade above the socket with its lower horn toward the hand, a leaf point ahead
    // and a hooked fluke below curving back.
    add("halberd", {
        "....................MMMM....",
        "...................Mmmmn....",
        ".....................nmmnM..",
        "WWWWW@WWW{W&WW}WWWWWWnmmnmMM",
        ".....................nnnnn..",
        "......................m.....",
        ".....................m......",
    });
    t.back().art.set(12, 3, '!');
    add("halberd_down", {
        "....................MMMM....",
        "...................Mmmmn....",
        ".....................nmmnM..",
        "WWWWWWWWWW@WWWWWWWWWWnmmnmMM",
        ".....................nnnnn..",
        "......................m.....",
        ".....................m......",
    });
    t.back().art.set(12, 3, '!');
    const std::string z0 = "......g.....................", z4 = z0;
    add("zweihander", {
        z0,
        "......gMMMMMMMMMMMMMMMMMMMM.",
        "Gk@kk&gmmmmmmmmmmmmmmmmmmmmM",
        "......gnnnnnnnnnnnnnnnnnnnn.",
        z4,
    });
    t.back().art.set(11, 1, '!');
    add("zweihander_half", {
        z0,
        "......gMMMMM{MMMMM}MMMMMMMM.",
        "Gk@kkkgmmmmmmm&mmmmmmmmmmmmM",
        "......gnnnnnnnnnnnnnnnnnnnn.",
        z4,
    });
    t.back().art.set(11, 1, '!');
    add("zweihander_down", {
        z0,
        "......gMMMMMMMMMMMMMMMMMMMM.",
        "Gkk@kkgmmmmmmmmmmmmmmmmmmmmM",
        "......gnnnnnnnnnnnnnnnnnnnn.",
        z4,
    });
    t.back().art.set(11, 1, '!');
    return t;
}

bool is_mark(char c) { return std::string_view("@$&%*{}<>!").find(c) != std::string_view::npos; }

// Reads and removes the marks of a template.
ItemDef read_marks(Template& t) {
    ItemDef d;
    d.id = t.id;
    d.image = t.image;
    std::optional<Point> grip;
    std::optional<int> s0, s1, r0, r1;
    Grid& g = t.art;
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            switch (g.at(x, y)) {
                case '@':
                case '$': grip = Point{x, y}; break;
                case '&': d.lead = Point{x, y}; break;
                case '%': d.rear = Point{x, y}; break;
                case '*': d.muzzle = Point{x, y}; break;
                case '{': s0 = x; break;
                case '}': s1 = x; break;
                case '<': r0 = x; break;
                case '>': r1 = x; break;
                case '!': d.icon_cut = x; break;
                default: break;
            }
        }
    // The shop draws the icon centred on column 15 and the name from column 24: an icon wider than
    // ICON_W would touch the name, so a longer one loses more of its handle.
    d.icon_cut = std::max(d.icon_cut, g.w - ICON_W);
    if (!grip) pix::die(t.id + ": no grip marked");
    d.grip = *grip;
    if (s0.has_value() != s1.has_value()) pix::die(t.id + ": a slide needs both ends");
    if (r0.has_value() != r1.has_value()) pix::die(t.id + ": a rear slide needs both ends");
    if (s0) d.slide = Span{*s0, *s1};
    if (r0) d.rear_slide = Span{*r0, *r1};
    // Each mark takes the material of its first unmarked neighbour: left, right, above, below.
    Grid clean = g;
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            if (!is_mark(g.at(x, y))) continue;
            if (g.at(x, y) == '$') {
                bool edge = false;
                for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const char c = g.at(x + dx, y + dy);
                    edge |= c != '.' && !is_mark(c);
                }
                if (!edge) pix::die(t.id + ": an empty grip at " + std::to_string(x) + "," + std::to_string(y) + " off the item");
                clean.set(x, y, '.');
                continue;
            }
            char fill = '.';
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const char c = g.at(x + dx, y + dy);
                if (c != '.' && !is_mark(c)) {
                    fill = c;
                    break;
                }
            }
            // A mark beside nothing would paint a stray pixel.
            if (fill == '.') pix::die(t.id + ": a mark at " + std::to_string(x) + "," + std::to_string(y) + " with nothing beside it");
            clean.set(x, y, fill);
        }
    g = clean;
    return d;
}

std::string point_text(Point p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }
std::string span_text(Span s) { return "(" + std::to_string(s.x0) + ", " + std::to_string(s.x1) + ")"; }

std::string entry_text(const ItemDef& d) {
    std::string s = "        (id: " + nota::quoted(d.id) + ", image: " + nota::quoted(d.image) + ", grip: " + point_text(d.grip);
    if (d.muzzle) s += ", muzzle: Some(" + point_text(*d.muzzle) + ")";
    if (d.lead) s += ", lead: Some(" + point_text(*d.lead) + ")";
    if (d.rear) s += ", rear: Some(" + point_text(*d.rear) + ")";
    if (d.rear_slide) s += ", rear_slide: Some(" + span_text(*d.rear_slide) + ")";
    if (d.icon_cut) s += ", icon_cut: " + std::to_string(d.icon_cut);
    if (d.slide) s += ", slide: Some(" + span_text(*d.slide) + ")";
    return s + "),\n";
}

std::optional<Point> opt_point(const nota::Value* v) {
    if (!v || v->kind != nota::Kind::Option || v->items.empty()) return std::nullopt;
    const auto& t = v->items[0];
    auto num = [](const nota::Value& n) { return static_cast<int>(n.magnitude) * (n.negative ? -1 : 1); };
    return Point{num(t.items[0]), num(t.items[1])};
}

}  // namespace

Result<void> items(const fs::path& root) {
    std::string text =
        "// Item art: the picture of each item id and where the fists hold it, in picture pixels (items\n"
        "// point right, handle left). Written by tools/gen_art from the points marked in its templates.\n"
        "(\n    items: [\n";
    for (Template& t : templates()) {
        const ItemDef d = read_marks(t);
        Palette pal = base_palette();
        for (const auto& [c, col] : t.extra) pal[c] = col;
        TRY_VOID(pix::save(root / "items" / t.image, pix::paint(t.art, pal, t.id)));
        text += entry_text(d);
    }
    text += "    ],\n)\n";
    return write_text(root / "items/items.nota", text);
}

Result<std::vector<ItemDef>> read_items_nota(const fs::path& root) {
    const fs::path path = root / "items/items.nota";
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(path.string() + ": cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = nota::parse(text);
    if (!parsed) return with_prefix(path.string(), parsed.error());
    const nota::Value& v = *parsed;
    auto field = [](const nota::Value& rec, std::string_view name) -> const nota::Value* {
        for (std::size_t i = 0; i < rec.names.size(); ++i)
            if (rec.names[i] == name) return &rec.items[i];
        return nullptr;
    };
    const nota::Value* list = field(v, "items");
    if (!list) return fail(path.string() + ": no items");
    std::vector<ItemDef> out;
    for (const nota::Value& e : list->items) {
        ItemDef d;
        d.id = field(e, "id")->text;
        d.image = field(e, "image")->text;
        const nota::Value* g = field(e, "grip");
        d.grip = {static_cast<int>(g->items[0].magnitude), static_cast<int>(g->items[1].magnitude)};
        d.muzzle = opt_point(field(e, "muzzle"));
        d.lead = opt_point(field(e, "lead"));
        d.rear = opt_point(field(e, "rear"));
        if (auto p = opt_point(field(e, "slide"))) d.slide = Span{p->x, p->y};
        if (auto p = opt_point(field(e, "rear_slide"))) d.rear_slide = Span{p->x, p->y};
        if (const nota::Value* c = field(e, "icon_cut")) d.icon_cut = static_cast<int>(c->magnitude);
        out.push_back(d);
    }
    return out;
}

}  // namespace gen
