// Index of this file
//   [SECTION] The save plan
//   [SECTION] File texts
//   [SECTION] Patching an enemy file
//   [SECTION] Lookups on disk
//   [SECTION] Bytes to disk

#include "app/project/store.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "app/assets/png.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/nota_scan.hpp"
#include "sim/base/text.hpp"
#include "sim/base/utf8.hpp"
#include "sim/catalog/mods.hpp"
#include "sim/base/disk.hpp"

namespace editor::store {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------------
// [SECTION] The save plan

void Plan::push(std::string path, std::vector<std::uint8_t> bytes, std::string label) {
    // A later push for the same path replaces the earlier one and moves to the end, so each path
    // is written at most once. Paths are compared as text, so one file must always be spelled the
    // same way.
    std::erase_if(writes, [&](const Write& w) { return w.path == path; });
    writes.push_back({std::move(path), std::move(bytes), std::move(label)});
}

void Plan::push(std::string path, std::string_view text, std::string label) {
    push(std::move(path), std::vector<std::uint8_t>(text.begin(), text.end()), std::move(label));
}

// The pointers lead into `writes`: they hold only until the next push, and no longer than the plan
// itself.
std::vector<const Write*> Plan::changed(const fs::path& root) const {
    std::vector<const Write*> out;
    for (const Write& w : writes) {
        // (a file that cannot be read, a folder among them, is one to write)
        const Result<std::vector<std::uint8_t>> on_disk = disk::read_bytes(under(root, w.path));
        if (!on_disk || *on_disk != w.bytes) out.push_back(&w);
    }
    return out;
}

// True for files and folders alike. Links are followed, so one that leads nowhere counts as
// absent, as does a path whose status cannot be read.
bool has_metadata(const fs::path& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    return !ec && fs::exists(st);
}

fs::path under(const fs::path& root, std::string_view relative) {
    // Going through char8_t makes the path read the bytes as UTF-8 on every platform; plain char
    // would be taken in the system's code page on Windows. `relative` must really be relative,
    // because joining an absolute path drops the root.
    const std::u8string utf8(reinterpret_cast<const char8_t*>(relative.data()), relative.size());
    return root / fs::path(utf8);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] File texts

std::string nota_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Only the newline, the quote and the backslash are escaped; other bytes, UTF-8 sequences
        // among them, pass through unchanged. The text a"b becomes "a\"b".
        switch (c) {
        case '\n': out += "\\n"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default: out += c; break;
        }
    }
    out += '"';
    return out;
}

std::string new_enemy_nota(const campaign::EnemyDef& def, std::string_view header) {
    std::string out;
    for (const text::Line& line : text::split_lines(header, text::Ends::File))
        out += "// " + std::string(line.text) + "\n";
    // Every key gets a line of its own and begins it, which is the shape that find_key and
    // patch_enemy_nota need to change a value later.
    out += "(\n";
    out += "    id: " + nota::quoted_debug(def.id) + ",\n";
    out += "    tier: " + std::to_string(def.tier) + ",\n";
    out += "    atlas_male: " + nota::quoted_debug(def.atlas_male) + ",\n";
    out += "    atlas_female: " + nota::quoted_debug(def.atlas_female) + ",\n";
    out += ")\n";
    return out;
}

// Sends the definition through the writer and the reader, so that patch_enemy_nota compares two
// values that both came from the reader. Text generated here has to parse; if it does not, the
// process ends instead of going on with a wrong definition.
campaign::EnemyDef normalized(const campaign::EnemyDef& def) {
    auto read = campaign::EnemyDef::from_nota(new_enemy_nota(def, ""));
    if (!read) {
        std::fputs("generated enemy nota parses\n", stderr);
        std::abort();
    }
    return std::move(*read);
}

// The values as they stand in a file, in a fixed order, since patch_enemy_nota pairs two such
// lists by index. The id is not among them, so a patch never rewrites it.
std::vector<std::pair<std::string, std::string>> fields(const campaign::EnemyDef& def) {
    return {{"tier", std::to_string(def.tier)},
            {"atlas_male", nota::quoted_debug(def.atlas_male)},
            {"atlas_female", nota::quoted_debug(def.atlas_female)}};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Patching an enemy file

namespace {

// Where a line starts in the text it views.
std::size_t offset_in(std::string_view text, const text::Line& line) {
    // The line must view this very text and not a copy, because the offset is a difference of
    // pointers.
    return static_cast<std::size_t>(line.text.data() - text.data());
}

}  // namespace

std::optional<std::size_t> find_key(std::string_view text, std::string_view key) {
    const std::vector<nota_scan::Class> classes = nota_scan::classify(text);
    const std::vector<text::Line> lines = text::split_lines(text, text::Ends::File);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i].text;
        // A blank line has no such character; its indent becomes its whole length and `rest` is
        // empty.
        const std::size_t indent = std::min(line.find_first_not_of(" \t"), line.size());
        const std::string_view rest = line.substr(indent);
        // The colon must follow the key directly: for the key tier, "tier: 2" matches, but "tier :
        // 2" and "tiers: 2" do not.
        const bool key_line = rest.size() > key.size() && rest.starts_with(key) && rest[key.size()] == ':';
        // The class of the key's first byte rules out a look-alike inside a comment or a string.
        // The first match wins.
        if (key_line && classes[offset_in(text, lines[i]) + indent] == nota_scan::Class::Code) return i;
    }
    return std::nullopt;
}

// Rewrites only the lines whose value differs, so that comments, indentation and the order of keys
// survive an edit. The result is then read back and compared before it is handed out.
Result<std::string> patch_enemy_nota(std::string_view text, const campaign::EnemyDef& wanted) {
    const std::vector<text::Line> lines = text::split_lines(text, text::Ends::File);
    std::vector<std::string> out;
    for (const text::Line& line : lines) out.emplace_back(line.text);
    auto current = campaign::EnemyDef::from_nota(text);
    if (!current) return fail("enemy file does not parse: " + current.error());

    const std::vector<nota_scan::Class> classes = nota_scan::classify(text);
    const auto want = fields(wanted);
    const auto have = fields(*current);
    for (std::size_t f = 0; f < want.size(); ++f) {
        const auto& [key, value] = want[f];
        // Both sides are compared in written form after parsing, so a line that already means the
        // wanted value keeps its own spelling.
        if (value == have[f].second) continue;
        const std::optional<std::size_t> at = find_key(text, key);
        if (!at) return fail("enemy file has no " + key);
        // Each field has its own key line: the line is still as the text holds it.
        const std::string_view line = lines[*at].text;
        // Always found, since find_key accepts only lines with a colon right after the key.
        const std::size_t colon = line.find(':');
        const std::string_view head = line.substr(0, colon + 1);
        const std::string_view rest = line.substr(colon + 1);
        // The comment: from the first comment byte after the colon to the line's end.
        const std::size_t rest_at = offset_in(text, lines[*at]) + colon + 1;
        // Searching by class and not for the comment signs keeps a value whose quoted text
        // contains them whole.
        std::size_t comment_at = 0;
        while (comment_at < rest.size() && !nota_scan::is_comment(classes[rest_at + comment_at])) ++comment_at;
        const std::string_view comment = rest.substr(comment_at);
        const std::string_view value_part = rest.substr(0, comment_at);
        // With tier 3 wanted, the line "    tier: 2, // easy" splits into the head "    tier:",
        // the value " 2, " and the comment "// easy", and comes out as "    tier: 3, // easy". The
        // comma is put back only where the old value had one.
        std::string next = std::string(head) + " " + value;
        if (text::trim_end(value_part).ends_with(',')) next += ',';
        if (!comment.empty()) next += " " + std::string(comment);
        out[*at] = std::string(text::trim_end(next));
    }

    std::string patched;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i > 0) patched += '\n';
        patched += out[i];
    }
    // The loop puts newlines only between lines, so the closing one is added when the original
    // ended with one.
    if (!text.empty() && text.back() == '\n') patched += '\n';
    // The last check before the text may be saved: a rewrite that lost something the reader sees,
    // such as a second key on the same line, is returned as an error here.
    auto back = campaign::EnemyDef::from_nota(patched);
    if (!back) return fail("patched enemy file does not parse: " + back.error());
    const std::string got = campaign::debug_text(*back);
    const std::string expected = campaign::debug_text(normalized(wanted));
    if (got != expected) return fail("patched enemy file reads back different:\n" + got + "\n" + expected);
    return patched;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Lookups on disk

namespace {

// A signed 32-bit decimal: an optional '+' or '-', then digits only; none on anything else or outside
// the range.
std::optional<std::int32_t> parse_i32(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // A sign with no digits after it leaves an empty text and gives none.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : s) {
        value = value * 10 + (c - '0');
        // Stopping here also keeps the 64-bit value from overflowing on long input. 2147483648
        // itself may pass, because with a minus it is the smallest 32-bit number; without one the
        // range check below refuses it.
        if (value > -std::int64_t{INT32_MIN}) return std::nullopt;  // too large for either sign
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The line that holds the lying sink, or none.
std::optional<std::string_view> sink_line(std::string_view text, SinkLine rule) {
    // The Key rule takes only a real key in code, directly followed by its colon. The other rule
    // takes the first line that begins with the word after its indent, whatever comes next.
    if (rule == SinkLine::Key) {
        const std::optional<std::size_t> at = find_key(text, "lying_sink");
        if (!at) return std::nullopt;
        // The returned view points into `text`, not into the temporary list of lines, so it lives
        // as long as the caller's text.
        return text::split_lines(text, text::Ends::File)[*at].text;
    }
    for (const text::Line& line : text::split_lines(text, text::Ends::File))
        if (text::trim_start(line.text).starts_with("lying_sink")) return line.text;
    return std::nullopt;
}

}  // namespace

std::int32_t lying_sink_in(std::string_view text, SinkLine rule) {
    const std::optional<std::string_view> line = sink_line(text, rule);
    if (!line) return 0;
    const std::size_t colon = line->find(':');
    if (colon == std::string_view::npos) return 0;
    std::string_view value = line->substr(colon + 1);
    // Keeps what lies between the first colon and a possible second one, without surrounding
    // blanks and closing commas: "    lying_sink: -3," gives "-3," and then -3.
    value = text::trim(value.substr(0, value.find(':')));
    while (!value.empty() && value.back() == ',') value.remove_suffix(1);
    return parse_i32(value).value_or(0);  // a value that does not read as a number counts as 0, as a missing line does
}

std::int32_t lying_sink_of(const fs::path& folder, std::string_view id) {
    const Result<std::vector<std::uint8_t>> bytes = disk::read_bytes(under(folder, "characters/" + std::string(id) + "/character.nota"));
    if (!bytes) return 0;  // a file that cannot be read has no lying sink to give
    return lying_sink_in(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), SinkLine::Key);
}

std::vector<std::string> env_ids_on_disk(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(root / "tiles", ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error partway ends the listing, and the ids found so far are still returned.
        if (ec) break;
        if (!has_metadata(it->path() / "env.nota")) continue;
        std::string name = art::path_text(it->path().filename());
        // Folders whose name is no valid local id are passed over, even with an env.nota inside.
        if (mods::valid_local_id(name)) out.push_back(std::move(name));
    }
    // A directory is listed in no particular order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::uint32_t tile_sets_on_disk(const fs::path& root) {
    auto name = [](std::string_view kind, std::uint32_t k) {
        return k == 1 ? "tiles/" + std::string(kind) + ".png" : "tiles/" + std::string(kind) + "-" + std::to_string(k) + ".png";
    };
    // Set 1 has no number in its names (ground.png), while the later ones do (ground-2.png).
    // Counting stops at the first set that lacks either picture, so with sets 1, 2 and 4 present
    // the answer is 2.
    std::uint32_t k = 1;
    while (has_metadata(under(root, name("ground", k))) && has_metadata(under(root, name("platform", k)))) ++k;
    return k - 1;
}

Result<std::pair<art::Image, art::Image>> base_tile_images(const fs::path& assets) {
    art::Image ground = TRY(art::read_rgba(assets / "tiles" / "ground.png"));
    art::Image platform = TRY(art::read_rgba(assets / "tiles" / "platform.png"));
    return std::pair{std::move(ground), std::move(platform)};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Bytes to disk

Result<std::vector<std::uint8_t>> encode_png(const art::Image& image) {
    return png::encode_rgba(image.pixels, image.width, image.height);
}

namespace {

// Whether a file name is valid text: UTF-8 on Linux, UTF-16 without lone surrogates on Windows.
bool valid_text(const fs::path& name) {
    const auto& native = name.native();
#ifdef _WIN32
    for (std::size_t i = 0; i < native.size(); ++i) {
        const auto c = static_cast<char16_t>(native[i]);
        // A high surrogate directly followed by a low one is a single character, and both units
        // are passed over together; any surrogate left after that stands alone and makes the name
        // invalid.
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < native.size() &&
                          static_cast<char16_t>(native[i + 1]) >= 0xDC00 && static_cast<char16_t>(native[i + 1]) <= 0xDFFF;
        if (pair)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return false;
    }
    return true;
#else
    return utf8::valid(native);
#endif
}

}  // namespace

// The temporary file lies beside its target, so the final replace stays within one folder:
// out/env.nota is written as out/.env.nota.editor-tmp. The name depends on the target alone, so a
// leftover is met again by the next write. A name that is not valid text uses "file" as its stem.
fs::path temp_path(const fs::path& target) {
    const fs::path name = target.filename();
    const std::string stem = !name.empty() && valid_text(name) ? art::path_text(name) : "file";
    return target.parent_path() / under({}, "." + stem + ".editor-tmp");
}

namespace {

// The write itself, in an opened folder.
Result<void> write_in(files::Disk& disk, const confined::Folder& dir, const std::string& name,
                      std::span<const std::uint8_t> bytes) {
    // The order is create, write, sync, close, replace, and the target's name is first used on the
    // disk in the last step, so an earlier failure leaves the old file as it was. The full paths
    // built here serve the names and the error texts; the disk calls take the opened folder and a
    // bare name.
    const fs::path target = dir.path() / fs::path(under({}, name));
    const fs::path temp = temp_path(target);
    const std::string temp_name = confined::name_text(temp.filename());
    const std::string temp_text = art::path_text(temp);
    auto writer = disk.create(dir, temp_name);
    if (!writer) return with_prefix(temp_text, writer.error());
    for (std::size_t done = 0; done < bytes.size();) {
        // One write may take fewer bytes than offered, so the rest is offered again. Empty input
        // skips the loop and produces an empty file.
        auto n = (*writer)->write(bytes.subspan(done));
        if (!n) return with_prefix(temp_text, n.error());  // the file stays for the next write to replace
        // Without this a writer that keeps taking nothing would hold the loop forever.
        if (*n == 0) return with_prefix(temp_text, "the write took no bytes");
        done += *n;
    }
    // Not on the disk is not saved: a failed flush fails the write, and the target keeps its old bytes.
    if (auto synced = (*writer)->sync(); !synced) {
        // Lets go of the open file before its removal, since Windows commonly refuses to delete a
        // file that is still open.
        writer->reset();
        disk.remove(dir, temp_name);
        return with_prefix(temp_text, synced.error());
    }
    // Closing can report a failure too, so it is checked before the new file may take the target's
    // place.
    if (auto closed = (*writer)->close(); !closed) {
        writer->reset();
        disk.remove(dir, temp_name);
        return with_prefix(temp_text, closed.error());
    }
    if (auto moved = disk.replace(dir, temp_name, name); !moved) {
        disk.remove(dir, temp_name);
        return with_prefix(art::path_text(target), moved.error());
    }
    return {};
}

}  // namespace

Result<void> write_atomic(const fs::path& target, std::span<const std::uint8_t> bytes) {
    return write_atomic_on(files::system_disk(), target, bytes);
}

Result<void> write_atomic_on(files::Disk& disk, const fs::path& target, std::span<const std::uint8_t> bytes) {
    const fs::path parent = target.parent_path();
    // A bare file name has no parent, and an empty path cannot be opened as a folder, so the
    // current one is named explicitly.
    const fs::path folder = parent.empty() ? fs::path(".") : parent;
    auto dir = confined::open_root(folder, true);
    if (!dir) return with_prefix(art::path_text(folder), dir.error());
    // A target named by its folder alone (one ending in a separator) has no file name to write to.
    if (target.filename().empty()) return with_prefix(art::path_text(target), std::make_error_code(std::errc::is_a_directory).message());
    return write_in(disk, *dir, confined::name_text(target.filename()), bytes);
}

Result<void> write_atomic_below(const confined::Folder& root, std::string_view rel, std::span<const std::uint8_t> bytes) {
    return write_atomic_below_on(files::system_disk(), root, rel, bytes);
}

Result<void> write_atomic_below_on(files::Disk& disk, const confined::Folder& root, std::string_view rel,
                                   std::span<const std::uint8_t> bytes) {
    auto at = confined::split(rel);
    if (!at) return fail(at.error());
    auto dir = confined::open_below(root, at->folder, true);
    // Errors up to this point name the path relative to the root, as the caller gave it; those
    // from write_in carry the full path.
    if (!dir) return with_prefix(rel, dir.error());
    return write_in(disk, *dir, at->name, bytes);
}

}  // namespace editor::store
