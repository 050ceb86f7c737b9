/*
 * Looks up the places of catalog keys by scanning PLACES and measures texts against them. `sample`
 * comes first, since `fits` measures its argument as given, placeholders and all; wrapped places
 * go through the dialogs' own `wrap`.
 */
#include "app/toolkit/text_keys.hpp"

#include <algorithm>

#include "app/toolkit/canvas.hpp"
#include "app/toolkit/panel.hpp"

namespace editor::text_keys {

std::vector<std::string_view> all_keys() {
    std::vector<std::string_view> out;
    for (const Place& p : PLACES)
        if (std::find(out.begin(), out.end(), p.key) == out.end()) out.push_back(p.key);
    return out;
}

std::vector<Place> places_of(std::string_view key) {
    std::vector<Place> out;
    for (const Place& p : PLACES)
        if (p.key == key) out.push_back(p);
    return out;
}

std::string sample(const Place& place, std::string_view text) {
    std::string out(text);
    const auto fill = [&out](const Sample& s) {
        if (s.name.empty()) return;
        const std::string mark = "{" + std::string(s.name) + "}";
        // The search resumes behind the inserted value, so a value containing its own mark is not
        // expanded again without end.
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + s.value.size()))
            out.replace(at, mark.size(), s.value);
    };
    // The place's values go first, so the defaults find only the marks left over.
    for (const Sample& s : place.fill) fill(s);
    for (const Sample& s : DEFAULT_FILL) fill(s);
    return out + std::string(place.tail);
}

bool fits(const Place& place, std::string_view sampled) {
    if (place.cut) return true;
    if (place.lines > 1) return static_cast<int>(wrap(sampled, place.room).size()) <= place.lines;
    return ui::text_width(sampled) <= place.room;
}

}  // namespace editor::text_keys
