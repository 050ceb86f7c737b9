// nota_scan: what each byte of a notation text is, as the notation reader (nota) reads it: code, a text
// (a double-quoted string or a single-quoted character, quotes and escapes included) or a comment (a
// "//" comment up to its line feed, or a block comment, which may nest, up to its closing "*/").
// The editor's file patches use it to rewrite some lines of a hand-written file and keep every other
// byte: which line holds a key, where a line's comment starts. It checks nothing: a text the reader
// refuses still gets a class for every byte (an unclosed text or block comment runs to the end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nota_scan {

enum class Class : std::uint8_t { Code, Text, LineComment, BlockComment };

constexpr bool is_comment(Class c) { return c == Class::LineComment || c == Class::BlockComment; }

// The class of every byte of the text, and one more entry for its end: `Text` or `BlockComment` when
// a text or block comment is still open there, else `Code` (the end closes a "//" comment).
std::vector<Class> classify(std::string_view text);

}  // namespace nota_scan
