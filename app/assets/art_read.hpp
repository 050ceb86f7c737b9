// art_read: small pieces that the art readers share: points and rectangles read as plain tuples of the
// notation and turned into the art records, and a whole text file read with its path before the error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#include "sim/base/disk.hpp"
#include "app/assets/art.hpp"
#include "sim/base/nota.hpp"
#include "sim/profile/profile.hpp"

namespace art::read {

using PointTuple = std::pair<std::int32_t, std::int32_t>;
using RectTuple = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

inline Point point(const PointTuple& p) { return Point{p.first, p.second}; }
inline std::optional<Point> point(const std::optional<PointTuple>& p) {
    if (!p) return std::nullopt;
    return point(*p);
}
inline Rect rect(const RectTuple& r) { return Rect{std::get<0>(r), std::get<1>(r), std::get<2>(r), std::get<3>(r)}; }

// "{w}x{h}".
inline std::string size_text(std::int64_t w, std::int64_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// Whether the file system answers a query on the path (following links): a file or a folder is there.
// Any failure of the query counts as no.
inline bool can_query(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status);
}

// A file name from an asset file (UTF-8) as a path below `dir`.
inline std::filesystem::path below(const std::filesystem::path& dir, const std::string& name) {
    return dir / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// The whole file as text; on failure "{path}: {system text}".
inline Result<std::string> text_with_path(const std::filesystem::path& path) {
    auto text = disk::read_file(path);
    if (!text) return with_prefix(path_text(path), text.error());
    return text;
}

// A whole text read as one T; on failure "{path}: {reader's text}".
template <class T>
Result<T> parse_with_path(std::string_view text, const std::filesystem::path& path) {
    auto r = nota::read_text<T>(text);
    if (!r) return with_prefix(path_text(path), r.error());
    return r;
}

}  // namespace art::read
