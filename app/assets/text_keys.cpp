/*
 * Turns the PLACES table and the item and outfit catalogs into lists of keys and places, and
 * measures translated texts against the room of each place. The key strings built here live in
 * function-local statics, because all_keys and all_places hand out string_views into them. fits
 * joins the measuring steps: room picks the limit, place_texts builds the filled-in texts, and
 * ink_width or wrap judges them one by one.
 */
#include "app/assets/text_keys.hpp"

#include <algorithm>
#include <utility>

#include "app/assets/font.hpp"
#include "sim/base/utf8.hpp"

#include "sim/catalog/campaign.hpp"
#include "sim/catalog/outfits.hpp"

namespace text_keys {

std::string item_key(items::ItemKind kind) { return "item_" + std::string(items::id(kind)); }

const std::vector<std::string>& item_keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < items::ITEM_KIND_COUNT; ++i) out.push_back(item_key(static_cast<items::ItemKind>(i)));
        return out;
    }();
    return keys;
}

const std::vector<std::string>& outfit_keys() {
    // Built on the first call and not changed afterwards, so a string_view taken from an element
    // stays valid for later callers.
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
        // Unused value slots hold "" and are skipped. Keys recur, as "on" is both a value of the
        // debug lines and a label on the sound page; the search keeps the first one and so the
        // order.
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
    std::vector<Place> out(PLACES.begin(), PLACES.end());
    for (const std::string& k : item_keys()) out.push_back({"items: item", k, {}, "", ITEM_NAME, ITEM_NAME});
    for (const std::string& k : outfit_keys()) out.push_back({"outfits: outfit", k, {}, "", OUTFIT_NAME, OUTFIT_NAME});
    return out;
}

int ink_width(std::string_view text) { return std::max(font::width(text) - 1, 0); }

std::vector<std::string> wrap(std::string_view text, int limit) {
    std::vector<std::string> lines;
    std::string line;
    const auto add_char_by_char = [&](std::string_view word) {
        for (std::size_t i = 0; i < word.size();) {
            // A malformed byte has sequence length 0; stepping at least one byte keeps the loop
            // from standing still.
            const std::size_t n = std::max<std::size_t>(utf8::sequence_length(word, i), 1);
            const std::string_view c = word.substr(i, n);
            std::string longer = line + std::string(c);
            const bool keeps_with_previous = c == "、" || c == "。" || c == "，" || c == "%";
            // An empty line takes its first character even when that alone reaches the limit, so
            // no empty line is pushed. A character that must stay with the previous one is added
            // regardless, which can make the line reach or pass the limit.
            if (ink_width(longer) >= limit && !line.empty() && !keeps_with_previous) {
                lines.push_back(std::move(line));
                line = std::string(c);
            } else {
                line = std::move(longer);
            }
            i += n;
        }
    };
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (ink_width(candidate) < limit) {
            line = std::move(candidate);
        } else {
            // The word starts on a fresh line and is split only if it is too wide for that one
            // too. Its last piece stays in line, so the next word may still join it.
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            add_char_by_char(word);
        }
        if (end >= text.size()) break;
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

int room(const Place& place, profile::Lang lang) {
    const bool cjk = lang == profile::Lang::Ja || lang == profile::Lang::Zh || lang == profile::Lang::Ko;
    return cjk ? place.width_cjk : place.width;
}

std::vector<std::string> place_texts(const Place& place, const i18n::Catalogs& catalogs, profile::Lang lang) {
    std::string label(i18n::lookup(catalogs, lang, place.label));
    // Only the label is filled, before any value is appended. The search resumes behind the
    // inserted sample, so replaced text is not scanned again.
    for (const Placeholder& p : PLACEHOLDERS)
        for (std::size_t at = label.find(p.name); at != std::string::npos; at = label.find(p.name, at + p.sample.size()))
            label.replace(at, p.name.size(), p.sample);
    std::vector<std::string> out;
    const auto add = [&](std::string text) {
        if (!place.number.empty()) text += " " + std::string(place.number);
        out.push_back(std::move(text));
    };
    for (std::string_view v : place.values)
        if (!v.empty()) add(label + " " + std::string(i18n::lookup(catalogs, lang, v)));
    if (out.empty()) add(label);
    return out;
}

bool fits(const Place& place, const i18n::Catalogs& catalogs, profile::Lang lang) {
    const int limit = room(place, lang);
    for (const std::string& text : place_texts(place, catalogs, lang)) {
        // The two limits differ: a single line may be exactly as wide as the room, while wrapped
        // lines stay below it and are judged by their count.
        if (place.lines > 1 ? wrap(text, limit).size() > static_cast<std::size_t>(place.lines) : ink_width(text) > limit)
            return false;
    }
    return true;
}

}  // namespace text_keys
