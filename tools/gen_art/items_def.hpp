// items_def: the hold points of item art as items.nota states them, and the names of the coin sheets,
// shared by the item group, the review pictures and the check of the written tree.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/base/result.hpp"

namespace gen {

struct Point {
    int x = 0;
    int y = 0;
};
struct Span {
    int x0 = 0;
    int x1 = 0;
};

// The widest shop icon: the items page centres an icon on column 15 and starts the name at column 24,
// so that one of 16 columns keeps a clear column before the name.
constexpr int ICON_W = 16;

// One entry of items.nota.
struct ItemDef {
    std::string id;
    std::string image;
    Point grip;
    std::optional<Point> muzzle, lead, rear;
    std::optional<Span> slide, rear_slide;
    int icon_cut = 0;
};

// Reads items/items.nota of an asset tree.
Result<std::vector<ItemDef>> read_items_nota(const std::filesystem::path& root);

// The file names of the 21 coin sheets, by denomination.
std::vector<std::string> coin_sheet_names();

}  // namespace gen
