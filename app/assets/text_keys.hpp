// text_keys: every key the arena and the in-window menu ask the language catalogs for, and the room each
// text has where it is drawn. The catalogs (assets/i18n) must hold every key here and no other; their
// tests measure every text of every language against its place.
//
// A place is measured in ink: the pen advance of the whole text less the last character's spacing column
// (0 for an empty text), 6 pixels per narrow character and 8 per wide one, as `font::draw` sets them.
// Several keys drawn on one line ("{label} {value}") are one place: the label's text, a blank, each of the
// values' texts in turn, then the widest number the line carries. Placeholders are measured filled with
// their widest samples. Japanese, Chinese and Korean get the menu page's two-column layout, hence
// `width_cjk`.
//
// Item names have the keys "item_{id}" (ids from `items::ITEM_IDS`), outfit names "outfit_{id}" with the
// id of each enemy type of the built-in catalog; both are listed by the functions below.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/i18n.hpp"
#include "sim/tables/items.hpp"

namespace text_keys {

struct Place {
    std::string_view where;                  // the line as the menu shows it, for messages
    std::string_view label;                  // the key drawn first
    std::array<std::string_view, 4> values;  // keys of which one follows the label after a blank; "" unused
    std::string_view number;                 // the widest number drawn last after a blank; "" none
    int width;                               // most ink the line may take, in pixels
    int width_cjk;                           // the same in Japanese, Chinese and Korean
    int lines = 1;                           // above 1: wrapped into lines narrower than `width`, at most this many
};

// Widest samples of the placeholders that catalog texts may hold.
struct Placeholder {
    std::string_view name;
    std::string_view sample;
};
inline constexpr std::array<Placeholder, 2> PLACEHOLDERS = {{
    {"{n}", "12"},       // an outfit's tier
    {"{pct}", "99999"},  // the coin percentage after a prestige
}};

// Rooms shared by several places (ink widths in pixels):
// an item name at x 24 ends 2 pixels before the widest price (5 digits, right-aligned at 158);
inline constexpr int ITEM_NAME = 104;
// an outfit name at x 20 ends 2 pixels before the widest progress "10/10" (right-aligned at 141);
inline constexpr int OUTFIT_NAME = 91;
// a page title at x 8 ends 2 pixels before the coin icon left of the widest coin count;
inline constexpr int TITLE = 88;
// a row of the menu page's left column at x 8 ends 2 pixels before the right column at 112 (rows 0
// and 1 have the stage text and the frame rate beside them), or, in rows 2 to 5, 4 pixels inside the box;
// the CJK columns are 80 pixels apart, their text starts 2 pixels into a 78-pixel zone;
inline constexpr int MENU_ROW_BESIDE = 102;
inline constexpr int MENU_ROW = 158;
inline constexpr int MENU_ROW_CJK = 76;
// a row of the position page at x 8 ends inside its 158-pixel zone at x 6.
inline constexpr int POSITION_ROW = 156;

inline constexpr std::array<Place, 50> PLACES = {{
    // Arena
    {"paused", "paused", {}, "", 167, 167},                      // at (4, 4), 4 pixels inside the arena
    {"debug: impact", "impact", {"on", "off"}, "", 169, 169},    // its backdrop is 4 wider, from x 2
    {"debug: squish", "squish", {"on", "off"}, "", 169, 169},
    // Page titles; "items", "outfits", "shop" and "menu" are also the tooltips of the HUD buttons
    {"title: menu", "menu", {}, "", TITLE, TITLE},
    {"title: shop", "shop", {}, "", TITLE, TITLE},
    {"title: items", "items", {}, "", TITLE, TITLE},
    {"title: outfits", "outfits", {}, "", TITLE, TITLE},
    {"title: sound", "sound", {}, "", TITLE, TITLE},
    {"title: language", "lang", {}, "", TITLE, TITLE},
    {"title: position", "position", {}, "", TITLE, TITLE},
    // Menu page
    {"menu: scale", "scale", {}, "4", MENU_ROW_BESIDE, MENU_ROW_CJK},
    {"menu: opacity", "opacity", {}, "100", MENU_ROW_BESIDE, MENU_ROW_CJK},
    {"menu: sound", "sound", {"on", "off"}, "", MENU_ROW, MENU_ROW_CJK},
    {"menu: position", "position", {"corner_br", "corner_bl", "corner_tr", "corner_tl"}, "", MENU_ROW, MENU_ROW_CJK},
    {"menu: pause", "pause", {"on", "off"}, "", MENU_ROW, MENU_ROW_CJK},
    {"menu: character", "character", {"female", "male"}, "", MENU_ROW, MENU_ROW_CJK},
    // The stage text at x 114 ends 2 pixels inside the box; in CJK, at x 8, 2 pixels before the frame
    // rate's button at 60. Stage numbers are counted with two digits.
    {"menu: stage", "stage", {}, "99", 54, 50},
    {"menu: frame rate", "fps", {}, "60", 54, 48},  // inside its button: 56 wide from 112, or 50 from 60
    {"menu: quit", "quit", {}, "", 54, 54},
    // Back: inside the position page's zone (38 wide from 128, text at 130); the other pages' is wider
    {"back", "back", {}, "", 36, 36},
    // Sound page
    {"sound: switch", "on", {}, "", 66, 66},  // inside its 70-pixel button, text at 10
    {"sound: switch", "off", {}, "", 66, 66},
    {"sound: master", "vol_master", {}, "", 49, 49},  // at x 8, 1 pixel before the slider at 58
    {"sound: attacks", "vol_attacks", {}, "", 49, 49},
    {"sound: coins", "vol_coins", {}, "", 49, 49},
    {"sound: interface", "vol_ui", {}, "", 49, 49},
    // Position page
    {"position: custom", "custom", {"on", "off"}, "", 116, 116},  // its zone is 118 wide from 6
    {"position: monitor", "monitor", {"monitor_auto"}, "", 154, 154},  // longer names are cut to 154
    {"position: corner", "corner", {"corner_br", "corner_bl", "corner_tr", "corner_tl"}, "", POSITION_ROW, POSITION_ROW},
    {"position: margin", "margin", {}, "-999", POSITION_ROW, POSITION_ROW},
    {"position: on top", "ontop", {"on", "off"}, "", POSITION_ROW, POSITION_ROW},
    {"position: drag", "drag", {}, "", 154, 154},  // centred in its 158-pixel bar
    // Prestige confirmation: wrapped into lines narrower than 160, the 7th line ends above the buttons
    {"prestige", "prestige", {}, "", 160, 160, 7},
    // Shop tabs, centred in 62 pixels
    {"tab: stats", "stats", {}, "", 60, 60},
    {"tab: combos", "combos", {}, "", 60, 60},
    // Combos tab: a locked combo's stage, right-aligned at 158 in place of its step boxes (from x 102)
    {"combos: stage", "stage", {}, "99", 56, 56},
    // Stats tab: a label at x 10 ends 2 pixels before the level "200/200" right-aligned at 124
    {"stats: hp", "hp", {}, "", 72, 72},
    {"stats: stamina", "stamina", {}, "", 72, 72},
    {"stats: attack", "attack", {}, "", 72, 72},
    {"stats: reaction", "reaction", {}, "", 72, 72},
    {"stats: speed", "move", {}, "", 72, 72},
    {"max", "max", {}, "", 29, 29},  // stands where a price stands: no wider than 5 digits
    // Items page: potions (the items' names follow `item_keys`)
    {"items: potion", "item_potion", {}, "", ITEM_NAME, ITEM_NAME},
    {"items: energy potion", "item_potion_energy", {}, "", ITEM_NAME, ITEM_NAME},
    {"items: strength potion", "item_potion_strength", {}, "", ITEM_NAME, ITEM_NAME},
    {"items: speed potion", "item_potion_speed", {}, "", ITEM_NAME, ITEM_NAME},
    // Outfits page: hints at x 10 end 2 pixels before the preview's column (the rows end at 142)
    {"outfits: take off", "outfit_take_off", {}, "", 131, 131},
    {"outfits: wear", "outfit_wear", {}, "", 131, 131},
    {"outfits: unlock", "outfit_unlock", {}, "", 131, 131},
    // An outfit without a name of its own (the outfits' names follow `outfit_keys`)
    {"outfits: tier", "outfit_tier", {}, "", OUTFIT_NAME, OUTFIT_NAME},
}};

// "item_{id}" of a kind. NOTE: the kind must be valid.
std::string item_key(items::ItemKind kind);
// The item names' keys in kind order.
const std::vector<std::string>& item_keys();
// "outfit_{id}" of every outfit of the built-in enemy catalog, in the catalog's order.
const std::vector<std::string>& outfit_keys();
// Every key, each once: the fixed keys in the order of PLACES, then the items' and the outfits' keys.
std::vector<std::string_view> all_keys();
// Every place: PLACES, then one place per item name and one per outfit name.
std::vector<Place> all_places();

// ---------------------------------------------------------------------------------------------------
// Measuring

// The ink width of a text: its advance width by `font::width` less 1, or 0 for the empty text.
int ink_width(std::string_view text);

// Splits a text into lines narrower than `limit`, as the prestige confirmation is drawn: at every blank;
// a word that does not fit starts the next line, a word wider than a line is broken between characters,
// and "、", "。", "，" and "%" never begin a line.
std::vector<std::string> wrap(std::string_view text, int limit);

// The room of a place in a language.
int room(const Place& place, profile::Lang lang);

// The texts a place shows in a language, one per value (placeholders filled with their samples).
std::vector<std::string> place_texts(const Place& place, const i18n::Catalogs& catalogs, profile::Lang lang);

// Whether the place's texts in a language fit its room (wrapped ones: in its number of lines).
bool fits(const Place& place, const i18n::Catalogs& catalogs, profile::Lang lang);

}  // namespace text_keys
