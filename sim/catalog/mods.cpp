// mods: naming rules of packages and local ids.
#include "sim/catalog/mods.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/base/utf8.hpp"

namespace mods {

namespace {

constexpr std::size_t SLUG_MAX_BYTES = 32;
constexpr std::size_t TITLE_MAX_CHARS = 48;
constexpr std::size_t LOCAL_ID_MAX_BYTES = 24;
constexpr std::size_t ASSET_ID_MAX_BYTES = 32;
constexpr std::string_view MALE_SUFFIX = "_male";
constexpr std::string_view FEMALE_SUFFIX = "_female";

bool is_lower_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Every byte passes `allowed`; the length is checked first, so a non-ASCII byte fails on itself.
template <class Allowed>
bool ascii_id(std::string_view text, std::size_t max_bytes, Allowed allowed) {
    if (text.empty() || text.size() > max_bytes) return false;
    for (char c : text)
        if (!allowed(c)) return false;
    return true;
}

// The next character of UTF-8 text at `i` (advancing `i`), or none when the bytes there are not a
// well-formed character.
std::optional<char32_t> next_char(std::string_view s, std::size_t& i) {
    const std::size_t n = utf8::sequence_length(s, i);
    if (n == 0) return std::nullopt;
    const char32_t c = utf8::decode(s, i, n);
    i += n;
    return c;
}

bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

}  // namespace

bool valid_slug(std::string_view text) {
    return ascii_id(text, SLUG_MAX_BYTES, [](char c) { return is_lower_or_digit(c) || c == '_' || c == '-'; });
}

bool valid_title(std::string_view text) {
    // Count the characters first (the text must be well-formed UTF-8), then look at each.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        if (!next_char(text, i)) return false;
    if (count == 0 || count > TITLE_MAX_CHARS) return false;
    for (std::size_t i = 0; i < text.size();)
        if (is_control(*next_char(text, i))) return false;
    return true;
}

bool valid_local_id(std::string_view text) {
    return ascii_id(text, LOCAL_ID_MAX_BYTES, [](char c) { return is_lower_or_digit(c) || c == '_'; });
}

bool valid_asset_id(std::string_view text) {
    return !text.empty() && text.front() >= 'a' && text.front() <= 'z' &&
           ascii_id(text, ASSET_ID_MAX_BYTES, [](char c) { return is_lower_or_digit(c) || c == '_'; });
}

namespace {

bool valid_id(std::string_view text, Ids ids) {
    return valid_local_id(text) || (ids == Ids::Asset && valid_asset_id(text));
}

}  // namespace

std::string atlas_folder(std::string_view id, bool female) {
    return std::string(id) + std::string(female ? FEMALE_SUFFIX : MALE_SUFFIX);
}

std::optional<AtlasOf> atlas_of(std::string_view folder, Ids ids) {
    // No id ends in both: "_female" does not end in "_male".
    for (const bool female : {false, true}) {
        const std::string_view suffix = female ? FEMALE_SUFFIX : MALE_SUFFIX;
        if (!folder.ends_with(suffix)) continue;
        const std::string_view id = folder.substr(0, folder.size() - suffix.size());
        if (valid_id(id, ids)) return AtlasOf{id, female};
    }
    return std::nullopt;
}

bool valid_atlas_name(std::string_view name, Ids ids) { return atlas_of(name, ids) || valid_id(name, ids); }

}  // namespace mods
