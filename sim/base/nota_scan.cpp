// nota_scan: see nota_scan.hpp. The rules follow the reader's `skip_blank`, `string` and `character`.
#include "sim/base/nota_scan.hpp"

namespace nota_scan {

// Makes one pass from left to right, where the byte that starts a text or comment picks a branch
// that consumes it whole. Quotes inside comments and slashes inside texts therefore open nothing.
// Entries start as Code, so only the other classes are written.
std::vector<Class> classify(std::string_view text) {
    std::vector<Class> out(text.size() + 1, Class::Code);
    const std::size_t n = text.size();
    std::size_t i = 0;
    // Reads NUL past the end, so a final `/` or `*` needs no bounds check and matches no pair.
    auto at = [&](std::size_t k) { return k < n ? text[k] : '\0'; };
    while (i < n) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            // A text or a character: a backslash takes the byte after it, the same quote closes it.
            out[i++] = Class::Text;
            for (;;) {
                if (i >= n) {
                    out[n] = Class::Text;
                    break;
                }
                const char t = text[i];
                out[i++] = Class::Text;
                // A backslash as the last byte has nothing to take, and the text stays open.
                if (t == '\\' && i < n) {
                    out[i++] = Class::Text;
                } else if (t == c) {
                    break;
                }
            }
        } else if (c == '/' && at(i + 1) == '/') {
            while (i < n && text[i] != '\n') out[i++] = Class::LineComment;
        } else if (c == '/' && at(i + 1) == '*') {
            int open = 0;
            do {
                if (i >= n) {
                    out[n] = Class::BlockComment;
                    break;
                }
                if (text[i] == '/' && at(i + 1) == '*') {
                    out[i] = out[i + 1] = Class::BlockComment;
                    i += 2;
                    ++open;
                } else if (text[i] == '*' && at(i + 1) == '/') {
                    out[i] = out[i + 1] = Class::BlockComment;
                    i += 2;
                    --open;
                } else {
                    out[i++] = Class::BlockComment;
                }
            } while (open > 0);
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace nota_scan
