/*
 * Turns relative path texts into paths below a base folder, and reads a folder tree into memory as
 * a flat list of files. Both directions share one textual test for paths that lead out of the
 * folder. For writing, the joined path must also meet no link on the disk. The walk is depth-first
 * and stops at its first error, and a link anywhere in the tree is such an error.
 */
#include "app/pack/walk.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "sim/base/disk.hpp"
#include "app/assets/art.hpp"
#include "app/platform/links.hpp"
#include "sim/base/utf8.hpp"
#include "sim/profile/profile.hpp"

namespace editor::pack {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Looks at the text alone and takes both separators on every platform. A ".." part counts even
// where the path would come back inside: "a/../b" gives true, "a..b" false. Empty text gives
// false, so callers test for it themselves.
bool leaves_folder(std::string_view rel) {
    if (!rel.empty() && is_separator(rel[0])) return true;                         // root, network, verbatim
    if (rel.size() >= 2 && rel[1] == ':' && is_ascii_letter(rel[0])) return true;  // drive prefix
    std::size_t start = 0;
    while (start <= rel.size()) {
        std::size_t end = start;
        while (end < rel.size() && !is_separator(rel[end])) ++end;
        if (rel.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

Result<std::filesystem::path> safe_join(const std::filesystem::path& base, std::string_view rel) {
    const auto illegal = [&] { return fail("illegal path " + std::string(rel)); };
    if (rel.empty() || rel[0] == '/' || rel.find('\0') != std::string_view::npos || leaves_folder(rel))
        return illegal();
    const std::optional<std::filesystem::path> native = disk::native_path(rel);
    if (!native) return illegal();
    // Joining an absolute path would replace the base instead of extending it, so rooted and drive
    // paths have to be refused before this.
    return base / *native;
}

// Gives the shortest prefix of rel that is a link: for "a/b/c" with b a link, "a/b". The base
// itself is not examined, but the last part is, so an existing link at the target is found too.
std::optional<std::string> first_link(const std::filesystem::path& base, std::string_view rel) {
    // The parts as the system takes them: a '\' is a separator on Windows only.
#ifdef _WIN32
    const auto separates = [](char c) { return is_separator(c); };
#else
    const auto separates = [](char c) { return c == '/'; };
#endif
    std::string so_far;
    std::size_t start = 0;
    while (start <= rel.size()) {
        std::size_t end = start;
        while (end < rel.size() && !separates(rel[end])) ++end;
        const std::string_view part = rel.substr(start, end - start);
        const bool last = end >= rel.size();
        start = end + 1;
        if (part.empty() || part == ".") continue;
        so_far += (so_far.empty() ? "" : "/") + std::string(part);
        const std::optional<std::filesystem::path> native = disk::native_path(so_far);
        if (!native) return std::nullopt;
        const Result<links::EntryKind> kind = links::entry_kind(base / *native);
        if (!kind) return std::nullopt;  // not there: nothing below it is either
        if (*kind == links::EntryKind::Link) return so_far;
        // Below a plain file there can be nothing more to look at.
        if (*kind != links::EntryKind::Folder || last) return std::nullopt;
    }
    return std::nullopt;
}

Result<std::filesystem::path> join_for_write(const std::filesystem::path& base, std::string_view rel) {
    std::filesystem::path joined = TRY(safe_join(base, rel));
    if (const std::optional<std::string> link = first_link(base, rel))
        return fail(std::string(rel) + ": " + *link + " is a link");
    return joined;
}

// Appends to out in the order the system lists entries, which is unspecified. After a failure, out
// keeps the files read so far.
Result<void> collect_walk(const std::filesystem::path& base, const std::filesystem::path& dir,
                          std::vector<PackFile>& out) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    for (const std::filesystem::directory_iterator end; ; it.increment(ec)) {
        // Must come before the end test: a failed open or increment also leaves the iterator at
        // the end, and the error would pass for a finished folder.
        if (ec) return fail(disk::path_text(dir) + ": " + ec.message());
        if (it == end) break;
        const std::filesystem::path p = it->path();
        const Result<links::EntryKind> kind = links::entry_kind(p);
        if (!kind) return with_prefix(disk::path_text(p), kind.error());
        switch (*kind) {
            case links::EntryKind::Link: return fail(disk::path_text(p) + ": symlink not allowed");
            case links::EntryKind::Other: return fail(disk::path_text(p) + ": not a regular file");
            case links::EntryKind::Folder: TRY_VOID(collect_walk(base, p, out)); continue;
            case links::EntryKind::File: break;
        }

        // The path below the base, component by component.
        auto pi = p.begin();
        // With base "w/in/" and p "w/in/a/b.png", this consumes "w" and "in", which leaves
        // "a/b.png" as rel.
        for (const std::filesystem::path& b : base) {
            if (b.empty()) continue;  // the empty last component of a base that ends in a separator
            if (pi == p.end() || *pi != b)
                return fail(disk::path_text(p) + " is outside " + disk::path_text(base));
            ++pi;
        }
        std::string rel;
        for (; pi != p.end(); ++pi) {
            if (!rel.empty()) rel += '/';
            rel += art::path_text(*pi);
        }
        std::replace(rel.begin(), rel.end(), '\\', '/');
        if (rel.empty() || rel.find('\0') != std::string::npos) return fail("empty path");
        // Tested after the separators are unified, so the path is judged in the form in which it
        // is stored.
        if (leaves_folder(rel)) return fail("illegal path " + rel);

        auto bytes = disk::read_bytes(p);
        if (!bytes) return with_prefix(rel, bytes.error());
        out.push_back(PackFile{std::move(rel), std::move(*bytes)});
    }
    return {};
}

}  // namespace editor::pack
