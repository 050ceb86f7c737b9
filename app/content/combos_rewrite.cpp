// editor::combos, the combo file rewrite: the one-line form of a combo and `patch_text`.
//
// The game's combo file is written by hand too, so a save must not reflow it. The rewrite works on
// lines: an entry line is one that starts (after its indentation, outside texts and block comments) with
// `(name: "`; every other line is kept as it is. The rows that kept their relative order (the longest common subsequence of the file's
// entry names and the rows' keys) stay on their own lines, rewritten only when their combo changed; every
// other row is written as a fresh line next to the anchored row that follows it.
//
// Index of this file
//   [SECTION] Lines
//   [SECTION] Anchors
//   [SECTION] One-line form
//   [SECTION] patch_text

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "app/content/combos.hpp"
#include "sim/base/nota_scan.hpp"
#include "sim/base/text.hpp"

namespace editor::combos {

namespace {

// =================================================================================================
// [SECTION] Lines
// =================================================================================================

constexpr std::string_view ENTRY_START = "(name: \"";
constexpr std::string_view DEFAULT_INDENT = "        ";

using nota_scan::Class;

std::string_view leading_blanks(std::string_view line) {
    return line.substr(0, line.size() - text::trim_start(line).size());
}

// The lines of a text with the class of each of their bytes as the notation reader reads the whole text.
struct Scanned {
    std::vector<std::string_view> lines;  // cut at every line feed: joined with "\n" they give the text back
    std::vector<Class> classes;           // one per byte of the text, then one for its end
    std::vector<std::size_t> starts;      // where each line starts in the text

    explicit Scanned(std::string_view text) : classes(nota_scan::classify(text)) {
        for (const text::Line& line : text::split_lines(text, text::Ends::Exact)) {
            lines.push_back(line.text);
            starts.push_back(static_cast<std::size_t>(line.text.data() - text.data()));
        }
    }

    // Whether line i starts outside texts and comments.
    bool starts_outside(std::size_t i) const { return classes[starts[i]] == Class::Code; }

    // Whether a block comment is still open at the end of line i (at its line feed, or the text's end).
    bool ends_in_block(std::size_t i) const { return classes[starts[i] + lines[i].size()] == Class::BlockComment; }

    // Where the closing comment of line i starts: the first place from which the rest of the line holds
    // only comments and blanks (a block comment with more of the entry after it belongs to the entry).
    std::optional<std::size_t> comment_start(std::size_t i) const {
        std::optional<std::size_t> tail;
        for (std::size_t k = lines[i].size(); k-- > 0;) {
            const Class c = classes[starts[i] + k];
            if (nota_scan::is_comment(c))
                tail = k;
            else if (c != Class::Code || !text::is_space(lines[i][k]))
                break;
        }
        return tail;
    }
};

// The combo name of an entry line, or none for any other line.
std::optional<std::string_view> entry_name(std::string_view line) {
    std::string_view rest = line.substr(leading_blanks(line).size());
    if (!rest.starts_with(ENTRY_START)) return std::nullopt;
    rest.remove_prefix(ENTRY_START.size());
    std::size_t quote = rest.find('"');
    if (quote == std::string_view::npos) return std::nullopt;
    return rest.substr(0, quote);
}

// Whether an entry line as written reads back as exactly this row: the line is trimmed, its trailing
// commas and blanks dropped, and the rest parsed as a one-entry catalog.
bool line_matches(std::string_view line, const Item& row) {
    std::string_view body = text::trim(line);
    while (!body.empty() && (body.back() == ',' || body.back() == ' ')) body.remove_suffix(1);
    std::string probe = "(combos: [";
    probe += body;
    probe += "])";
    auto parsed = ::combos::parse(probe);
    return parsed && !parsed->empty() && same_combo(row, parsed->front());
}

// =================================================================================================
// [SECTION] Anchors
// =================================================================================================

// The names taken by the longest common subsequence of the old names and the keys, read from the front
// of the usual suffix table.
std::set<std::string_view> anchored_names(const std::vector<std::string_view>& old_names,
                                          const std::vector<std::string_view>& keys) {
    const std::size_t n = old_names.size(), m = keys.size();
    std::vector<std::uint16_t> cell((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return cell[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = old_names[i] == keys[j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                                               : std::max(at(i + 1, j), at(i, j + 1));
    std::set<std::string_view> taken;
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (old_names[i] == keys[j]) {
            taken.insert(old_names[i]);
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return taken;
}

}  // namespace

// =================================================================================================
// [SECTION] One-line form
// =================================================================================================

bool same_unlock(const ::combos::Unlock& a, const ::combos::Unlock& b) {
    if (a.kind != b.kind) return false;
    return a.kind != ::combos::Unlock::Kind::Stage || a.stage == b.stage;
}

bool same_combo(const Item& row, const ::combos::ComboDef& def) {
    return row.name == def.name && row.moves == def.moves && same_unlock(row.unlock, def.unlock);
}

std::string render_combo(const Item& row) {
    std::string out = "(name: \"";
    out += row.name;
    out += "\", moves: [";
    for (std::size_t i = 0; i < row.moves.size(); ++i) {
        if (i > 0) out += ", ";
        out += moves::name(row.moves[i]);
    }
    out += "], unlock: ";
    if (row.unlock.kind == ::combos::Unlock::Kind::Stage)
        out += "Stage(" + std::to_string(row.unlock.stage) + ")";
    else
        out += "Buy";
    out += ")";
    return out;
}

// =================================================================================================
// [SECTION] patch_text
// =================================================================================================

Result<std::string> patch_text(std::string_view old_text, std::span<const Item> rows) {
    const Scanned scanned(old_text);
    const std::vector<std::string_view>& lines = scanned.lines;

    // The entry lines: those that start outside texts and block comments (an entry commented out stays a
    // comment line).
    std::vector<std::optional<std::string_view>> names(lines.size());
    std::vector<std::string_view> old_names;
    std::optional<std::size_t> first_entry;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (scanned.starts_outside(i)) names[i] = entry_name(lines[i]);
        if (names[i]) {
            old_names.push_back(*names[i]);
            if (!first_entry) first_entry = i;
        }
    }
    if (old_names.empty()) return fail("geen combo's gevonden in combos.nota");

    std::vector<std::string_view> keys;
    for (const Item& row : rows)
        if (row.key) keys.push_back(*row.key);
    const std::set<std::string_view> anchored = anchored_names(old_names, keys);
    auto is_anchored = [&](const Item& row) { return row.key && anchored.contains(*row.key); };
    // A key names the last row that carries it.
    std::map<std::string_view, const Item*> row_by_key;
    for (const Item& row : rows)
        if (row.key) row_by_key[*row.key] = &row;

    // First pass: other lines as they are, anchored entries in place (rewritten when changed), every
    // other entry line dropped.
    std::vector<std::string> out;
    out.reserve(lines.size() + rows.size());
    std::string indent(DEFAULT_INDENT);
    std::map<std::string_view, std::size_t> position_of;  // anchored name -> output line
    std::optional<std::size_t> last_anchor;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::optional<std::string_view>& name = names[i];
        if (!name) {
            out.emplace_back(line);
            continue;
        }
        if (!anchored.contains(*name)) {
            // A dropped entry's comment goes with it, unless it is a block comment that runs on into the
            // next lines: that one stays, on a line of its own.
            const std::optional<std::size_t> comment = scanned.comment_start(i);
            if (scanned.ends_in_block(i) && comment)
                out.push_back(std::string(leading_blanks(line)) + std::string(line.substr(*comment)));
            continue;
        }
        const Item& row = *row_by_key.at(*name);
        indent = std::string(leading_blanks(line));
        if (line_matches(line, row)) {
            out.emplace_back(line);
        } else {
            std::string rewritten = indent + render_combo(row) + ",";
            if (const std::optional<std::size_t> comment = scanned.comment_start(i)) {
                rewritten += ' ';
                rewritten += line.substr(*comment);
            }
            out.push_back(std::move(rewritten));
        }
        position_of[*name] = out.size() - 1;
        last_anchor = out.size() - 1;
    }

    // Second pass: every row that is not anchored goes before the next anchored row's line, or into the
    // tail group when no anchored row follows it.
    std::map<std::size_t, std::vector<std::string>> before;  // output line -> lines placed before it
    std::vector<std::string> tail;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (is_anchored(rows[r])) continue;
        std::string line = indent + render_combo(rows[r]) + ",";
        auto next = std::find_if(rows.begin() + static_cast<std::ptrdiff_t>(r) + 1, rows.end(), is_anchored);
        if (next != rows.end())
            before[position_of.at(*next->key)].push_back(std::move(line));
        else
            tail.push_back(std::move(line));
    }
    const std::size_t tail_at = last_anchor ? *last_anchor + 1 : std::min(*first_entry, out.size());
    if (!tail.empty()) {
        auto& group = before[tail_at];
        group.insert(group.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    }

    std::string text;
    text.reserve(old_text.size() + 64 * rows.size());
    bool first = true;
    auto emit = [&](const std::string& line) {
        if (!first) text += '\n';
        text += line;
        first = false;
    };
    for (std::size_t i = 0; i <= out.size(); ++i) {
        if (auto it = before.find(i); it != before.end())
            for (const std::string& line : it->second) emit(line);
        if (i < out.size()) emit(out[i]);
    }
    return text;
}

}  // namespace editor::combos
