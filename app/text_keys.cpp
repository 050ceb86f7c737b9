/*
 * Joins the keys listed in PLACES with keys derived from the item kinds and the built-in outfit
 * catalog, giving either the distinct keys or the full rows.
 */
#include "app/text_keys.hpp"

#include <algorithm>

#include "sim/catalog/campaign.hpp"
#include "sim/catalog/outfits.hpp"

namespace text_keys {

std::string item_key(items::ItemKind kind) { return "item_" + std::string(items::id(kind)); }

const std::vector<std::string>& item_keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        // The position equals the kind's number, so the entry at index 2 belongs to the kind with
        // value 2.
        for (std::size_t i = 0; i < items::ITEM_KIND_COUNT; ++i) out.push_back(item_key(static_cast<items::ItemKind>(i)));
        return out;
    }();
    return keys;
}

const std::vector<std::string>& outfit_keys() {
    // Built on the first call and kept, so the references and views handed out stay valid.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const outfits::Outfit& o : outfits::catalog(campaign::EnemyCatalog::builtin().defs))
            out.push_back(o.name_key());
        return out;
    }();
    return keys;
}

std::vector<std::string_view> all_keys() {
    std::vector<std::string_view> out;
    const auto add = [&](std::string_view key) {
        // Skips empty keys and keeps a repeat's first position: a, b, a gives a, b.
        if (!key.empty() && std::find(out.begin(), out.end(), key) == out.end()) out.push_back(key);
    };
    for (const Place& p : PLACES) {
        add(p.label);
        for (std::string_view v : p.values) add(v);
    }
    for (const std::string& k : item_keys()) add(k);
    for (const std::string& k : outfit_keys()) add(k);
    return out;
}

std::vector<Place> all_places() {
    // Repeats stay here, unlike in all_keys: each derived key gets its own row after PLACES.
    std::vector<Place> out(PLACES.begin(), PLACES.end());
    for (const std::string& k : item_keys()) out.push_back({"items: item", k, {}, "", ITEM_NAME, ITEM_NAME});
    for (const std::string& k : outfit_keys()) out.push_back({"outfits: outfit", k, {}, "", OUTFIT_NAME, OUTFIT_NAME});
    return out;
}

}  // namespace text_keys
