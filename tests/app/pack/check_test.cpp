// The package check: every rule with the whole report it gives, in order; bad files of every kind give a
// clear issue and no crash; the shipped characters, tile sets and combos made into packages pass.
#include "app/pack/check.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <regex>

#include "app/pack/files.hpp"
#include "app/assets/png.hpp"
#include "tests/support/files.hpp"
#include "tests/support/png_files.hpp"

// Every allocation of this test program through `new` is counted, to see what a decode costs. (The
// replacement pair is malloc and free, which GCC takes for a mismatch once it inlines them.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// A running total of bytes asked for, never lowered by a delete. A test therefore reads it before
// and after a call and takes the difference, which also includes memory that was freed again in
// between. It is atomic because `new` may be called from more than one thread.
std::atomic<std::uint64_t> allocated{0};
}
// The array and nothrow-array forms of the standard library end up in these replacements, so
// vectors and strings are counted too. A request for 0 bytes becomes 1, because malloc(0) may
// return null while this form must return a pointer or throw.
void* operator new(std::size_t n) {
    allocated += n;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Replaced together with the throwing form, so that these allocations are counted as well and
// their memory comes from malloc like the rest. Failure is a null return here, as the caller
// expects.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    allocated += n;
    return std::malloc(n ? n : 1);
}
// The memory came from malloc above, so each of these forms has to hand it to free. Leaving one to
// the library's default would pair two allocators that need not match.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace fs = std::filesystem;
using namespace editor::pack;
using Bytes = std::vector<std::uint8_t>;

namespace {

// ---------------------------------------------------------------------------------------------------
// Making packages

PackFile text_file(std::string path, std::string_view text) { return {std::move(path), Bytes(text.begin(), text.end())}; }

// Encodes a w x h image with a fixed byte pattern, so a given size gives the same picture on each
// call. The pattern is i * 13 / 7 cut to eight bits: 0, 1, 3, 5, 7 and so on. The result of the
// encoder is dereferenced unchecked, so w and h must be sizes it accepts.
Bytes rgba_png(std::uint32_t w, std::uint32_t h) {
    Bytes px(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 13 / 7);
    return *png::encode_rgba(px, w, h);
}

// Raw sample bytes for the hand-built PNGs. The count covers samples alone, without PNG's filter
// byte per row: a 4 x 2 RGB image has rows of 4 * 3 = 12 bytes and asks for 2 * 12 = 24.
Bytes rows(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7);
    return b;
}

// A record that passes the enemy checks when it is stored as enemies/<id>.nota: tier 3 lies inside
// 1..=11 and both atlas names are derived from the id, as the check demands. The extra text goes
// in after the last comma, just before the closing bracket.
std::string enemy_text(std::string_view id, std::string_view extra = "") {
    return "(\n    id: \"" + std::string(id) + "\",\n    tier: 3,\n    atlas_male: \"" + std::string(id) +
           "_male\",\n    atlas_female: \"" + std::string(id) + "_female\",\n" + std::string(extra) + ")\n";
}

// All files of one complete enemy type.
std::vector<PackFile> enemy_files(const std::string& id) {
    // Tests pick files out of this list by index, so the order is fixed: 0 the enemy file, 1 and 2
    // the male atlas and character file, 3 and 4 the female ones. The sinks 2 and 0 both lie
    // inside the allowed 0..=4.
    return {text_file("enemies/" + id + ".nota", enemy_text(id)),
            {"characters/" + id + "_male/atlas.png", rgba_png(ATLAS_W, ATLAS_H)},
            text_file("characters/" + id + "_male/character.nota", write_char({2})),
            {"characters/" + id + "_female/atlas.png", rgba_png(ATLAS_W, ATLAS_H)},
            text_file("characters/" + id + "_female/character.nota", write_char({0}))};
}

// The order is relied on by index here too: 0 ground, 1 platform, 2 env.nota. The value 3 lies
// inside the 0..=9 allowed for `after`.
std::vector<PackFile> env_files(const std::string& id) {
    return {{"tiles/" + id + "/ground.png", rgba_png(GROUND_W, GROUND_H)},
            {"tiles/" + id + "/platform.png", rgba_png(PLATFORM_W, PLATFORM_H)},
            text_file("tiles/" + id + "/env.nota", write_env({3}))};
}

// Format 1 is the one the check accepts, and the default title is valid, so a test that uses this
// without arguments gets no issue from its manifest.
PackFile manifest(std::string_view title = "My pack") { return text_file("mod.nota", write_mod({1, std::string(title), std::nullopt})); }

// The unlock is Buy because the check refuses anything else from a package; a test for that rule
// changes the field afterwards.
ModCombo combo(std::string id, std::string name, std::vector<moves::MoveId> list) {
    return {std::move(id), std::move(name), std::move(list), combos::Unlock::buy()};
}

PackFile combos_file(const std::vector<ModCombo>& list) { return text_file("combos/combos.nota", write_combos({list})); }

// Takes the left list by value and appends to that copy, so neither operand changes and the file
// order is kept. Order matters, since tests index into the joined list and compare issues in
// sequence. A bare braced list cannot be an operand of +, which is why callers spell out the
// vector type.
std::vector<PackFile> operator+(std::vector<PackFile> a, const std::vector<PackFile>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A report's issues, one line each: "path | message" and " (warning)" for warnings.
std::vector<std::string> lines(const Report& r) {
    std::vector<std::string> out;
    for (const Issue& i : r.issues) out.push_back(i.path + " | " + i.message + (i.error ? "" : " (warning)"));
    return out;
}

// Built on the first call and kept for the rest of the run, so the tests share one set and the
// returned reference stays valid.
const std::set<std::string>& builtin() {
    static const std::set<std::string> names = builtin_combo_names();
    return names;
}

// Whole lists are compared in the tests, so an extra issue, a missing one or a changed order
// fails. The totals are dropped here; a test that needs the file, byte or combo counts calls
// validate itself.
std::vector<std::string> check(const std::vector<PackFile>& files) { return lines(validate(files, builtin())); }

// Lets a test take the expected wording from the reader itself instead of repeating it. A text
// that reads without error yields "(read)", so a wrong assumption about a bad text shows up in the
// comparison.
template <class T>
std::string reader_error(Result<T> r) {
    return r ? std::string("(read)") : r.error();
}

using L = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------------
// Path kinds

TEST(KindOf, NamesEachPathAndRefusesTheOddOnes) {
    using T = Kind::Tag;
    // The last member of Kind tells the two folders of a character apart: false for _male, true
    // for _female.
    struct Case {
        std::string path;
        Kind kind;
    };
    // The cases sit on the edges of the id rule. An id of 24 letters is accepted and one of 25 is
    // not. A repeated .nota ending is stripped as a whole, giving id a, while a dot inside the id
    // is refused. Only the last _male or _female is taken off, so a_male_female is the female
    // folder of the id a_male.
    const Case cases[] = {
        {"mod.nota", {T::Mod, "", false}},
        {"icon.png", {T::Icon, "", false}},
        {"combos/combos.nota", {T::Combos, "", false}},
        {"i18n/names.nota", {T::Names, "", false}},
        {"enemies/a.nota", {T::Enemy, "a", false}},
        {"enemies/a.nota.nota", {T::Enemy, "a", false}},
        {"enemies/abcdefghijklmnopqrstuvwx.nota", {T::Enemy, "abcdefghijklmnopqrstuvwx", false}},
        {"characters/a_male/atlas.png", {T::Atlas, "a", false}},
        {"characters/a_female/character.nota", {T::Char, "a", true}},
        {"characters/a_male_female/atlas.png", {T::Atlas, "a_male", true}},
        {"characters/a_female_male/character.nota", {T::Char, "a_female", false}},
        {"tiles/cave_2/ground.png", Kind::Ground("cave_2")},
        {"tiles/cave/platform.png", Kind::Platform("cave")},
        {"tiles/cave/env.nota", Kind::Env("cave")},
        // Unknown.
        {"Mod.nota", {}},
        {"mod.nota ", {}},
        {"/mod.nota", {}},
        {"tiles/A/ground.png", {}},
        {"tiles/a/b/ground.png", {}},
        {"tiles//ground.png", {}},
        {"tiles/a/Ground.png", {}},
        {"enemies/a.txt", {}},
        {"enemies/.nota", {}},
        {"enemies/a.b.nota", {}},
        {"enemies/a-b.nota", {}},
        {"enemies/abcdefghijklmnopqrstuvwxy.nota", {}},
        {"enemies/sub/a.nota", {}},
        {"characters/a/atlas.png", {}},
        {"characters/a_male/atlas.PNG", {}},
        {"characters/_male/atlas.png", {}},
        {"characters/a_male/icon.png", {}},
        {"combos/other.nota", {}},
        {"i18n/names.nota/x", {}},
        {"", {}},
    };
    // A default Kind stands for an unknown path, so the refused cases also check that no id or sex
    // is left behind in the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(kind_of(c.path), c.kind);
    }
}

// ---------------------------------------------------------------------------------------------------
// Steps, totals and paths

TEST(Validate, AnEmptyListOnlyMissesItsManifest) {
    // Calls validate directly because the totals matter as well: with no files both must be zero.
    const Report r = validate({}, builtin());
    EXPECT_EQ(lines(r), L{"mod.nota | missing"});
    EXPECT_EQ(r.files, 0u);
    EXPECT_EQ(r.bytes, 0u);
}

// A names file is not content: with a valid manifest beside it the package still counts as empty.
// The emptiness issue comes after the file's own warning, and a warning does not suppress it as an
// error would.
TEST(Validate, AManifestAloneIsAnEmptyPackageAndWarningsDoNotChangeThat) {
    EXPECT_EQ(check({manifest()}), L{". | package is empty"});
    const auto names = text_file("i18n/names.nota", write_names({{"x", {{"fr", "X"}}}}));
    // The extra parentheses around the list are needed: the preprocessor does not treat braces as
    // grouping, so the comma between the two strings would otherwise split the macro's argument.
    EXPECT_EQ(check({manifest(), names}), (L{"i18n/names.nota | x: no English name, will fall back (warning)",
                                             ". | package is empty"}));
    // Without a manifest there is an error already, so no "package is empty".
    EXPECT_EQ(check({names}), (L{"mod.nota | missing", "i18n/names.nota | x: no English name, will fall back (warning)"}));
}

TEST(Validate, ACompletePackagePassesAndIsCounted) {
    const auto files = L{};
    // One of each kind of content, 12 files in all: manifest, icon, combos and names, five for the
    // enemy and three for the environment. The 64 x 48 icon shows that an icon need not be square.
    std::vector<PackFile> pkg = std::vector<PackFile>{manifest(), {"icon.png", rgba_png(64, 48)},
                                                      combos_file({combo("one", "One", {moves::MoveId::Jab, moves::MoveId::Cross})})} +
                                enemy_files("brute") + env_files("cave") +
                                std::vector<PackFile>{text_file("i18n/names.nota", write_names({{"brute", {{"en", "Brute"}}}}))};
    const Report r = validate(pkg, builtin());
    EXPECT_EQ(lines(r), L{});
    EXPECT_TRUE(r.passes());
    EXPECT_EQ(r.files, pkg.size());
    EXPECT_EQ(r.enemies, 1u);
    EXPECT_EQ(r.environments, 1u);
    EXPECT_EQ(r.combos, 1u);
    // The reported size is the plain sum of the file contents, manifest included; paths add
    // nothing to it.
    std::uint64_t bytes = 0;
    for (const PackFile& f : pkg) bytes += f.bytes.size();
    EXPECT_EQ(r.bytes, bytes);
}

// A PNG of exactly `size` bytes: the image, padded with a private ancillary chunk before IEND.
Bytes png_of_size(std::uint32_t w, std::uint32_t h, std::size_t size) {
    // An IEND chunk has no data and is always 12 bytes: length, type and checksum at four bytes
    // each. It is cut off and put back last, because a PNG must end with it.
    Bytes png = rgba_png(w, h);
    const Bytes iend(png.end() - 12, png.end());
    png.resize(png.size() - 12);
    // Takes off the 12 bytes of IEND and the 12 bytes of framing around the padding itself. The
    // requested size must be at least the plain image plus 12; anything smaller would wrap this
    // unsigned subtraction to a huge count.
    const std::size_t pad = size - png.size() - 12 - 12;
    // The lower-case first letter of the chunk type marks it as one a decoder may skip, so the
    // padding changes the file size and not the picture.
    png = testpng::join({png, testpng::chunk("prVt", Bytes(pad, 0x5A)), iend});
    EXPECT_EQ(png.size(), size);
    return png;
}

TEST(Validate, TheFileAndByteLimitsPassAtTheLimit) {
    std::vector<PackFile> pkg = std::vector<PackFile>{manifest()} + env_files("cave");
    // The icon takes up whatever the other files leave, which brings the package to exactly
    // MAX_PACKAGE_BYTES.
    std::uint64_t bytes = 0;
    for (const PackFile& f : pkg) bytes += f.bytes.size();
    pkg.push_back({"icon.png", png_of_size(512, 512, static_cast<std::size_t>(MAX_PACKAGE_BYTES - bytes))});
    EXPECT_EQ(check(pkg), L{});
    // One byte more tips the total. The icon itself is still within its own limit of 1048576
    // bytes, since the other files hold part of the sum, so the package limit is the single issue.
    pkg.back().bytes = png_of_size(512, 512, pkg.back().bytes.size() + 1);
    EXPECT_EQ(check(pkg), L{". | package too large (1048577 > 1048576 bytes)"});

    // The manifest and 63 enemy files make 64. Those files are empty and give many issues of their
    // own, so at the limit the test looks for the absence of one line instead of comparing the
    // whole report.
    std::vector<PackFile> many = {manifest()};
    for (int i = 1; i < 64; ++i) many.push_back(text_file("enemies/e" + std::to_string(i) + ".nota", ""));
    const L at_limit = check(many);
    EXPECT_EQ(std::count_if(at_limit.begin(), at_limit.end(), [](const std::string& s) { return s.starts_with(". | too many"); }), 0);
    // The 65th file has an unknown path and is counted all the same. The file limit is reported
    // ahead of the issues of single files, hence the look at the front.
    many.push_back(text_file("x", ""));
    EXPECT_EQ(check(many).front(), ". | too many files (65 > 64)");
}

TEST(Validate, RepeatedAndUnknownPathsAreNamedAndTheLastCopyIsJudged) {
    // Unknown paths are reported first, then duplicates, then contents, then missing partners. The
    // later copy wins each time: format 7 and the 15-byte icon leave no issue because a good copy
    // follows, while the environment is judged by its second value, 12, and not by the valid 3
    // before it.
    const std::vector<PackFile> pkg = {
        text_file("mod.nota", "(format: 7, title: \"Old\")"),
        text_file("Mod.nota", ""),
        text_file("characters/a/atlas.png", ""),
        manifest(),
        {"icon.png", Bytes(15, 0)},
        {"icon.png", rgba_png(3, 3)},
        text_file("tiles/cave/env.nota", write_env({3})),
        text_file("tiles/cave/env.nota", write_env({12})),
    };
    EXPECT_EQ(check(pkg), (L{
                              "Mod.nota | unknown or illegal file",
                              "characters/a/atlas.png | unknown or illegal file",
                              "mod.nota | duplicate path",
                              "icon.png | duplicate path",
                              "tiles/cave/env.nota | duplicate path",
                              "tiles/cave/env.nota | after must be 0..=9",
                              "tiles/cave | needs ground.png, platform.png and env.nota",
                          }));
}

// ---------------------------------------------------------------------------------------------------
// Manifest and icon

TEST(Manifest, FormatTitleAndReadingEachGiveTheirIssue) {
    // A file that is not UTF-8 is reported as such and then read as if it were empty, so its
    // second issue is what the reader says about an empty text.
    const std::string empty_text_error = reader_error(parse_mod(""));
    struct Case {
        const char* rule;
        PackFile mod;
        L issues;
    };
    // A title is measured in characters, not bytes: 48 characters of three bytes each, 144 bytes,
    // pass, while 49 plain letters fail. A manifest with an unknown field fails in the reader,
    // unlike an enemy file, where other fields are let through.
    const Case cases[] = {
        {"format 2", text_file("mod.nota", "(format: 2, title: \"T\")"), {"mod.nota | newer format 2, update the editor"}},
        {"format 0", text_file("mod.nota", "(format: 0, title: \"T\")"), {"mod.nota | format must be 1"}},
        {"empty title", manifest(""), {"mod.nota | title must be 1..48 characters, no control chars"}},
        {"control character in the title", manifest("a\x7f"), {"mod.nota | title must be 1..48 characters, no control chars"}},
        {"49 characters", manifest(std::string(49, 'x')), {"mod.nota | title must be 1..48 characters, no control chars"}},
        {"48 characters outside ASCII", manifest([] { std::string s; for (int i = 0; i < 48; ++i) s += "\xE6\xBC\xA2"; return s; }()), {}},
        {"an unknown field", text_file("mod.nota", "(format: 1, title: \"T\", author: \"me\")"),
         {"mod.nota | invalid NOTA: " + reader_error(parse_mod("(format: 1, title: \"T\", author: \"me\")"))}},
        {"not UTF-8", text_file("mod.nota", "(format: 1, title: \"\xFF\")"),
         {"mod.nota | not UTF-8", "mod.nota | invalid NOTA: " + empty_text_error}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        L want = c.issues;
        // The complete environment gives the package content. Without it the case with a valid
        // manifest would report an empty package.
        std::vector<PackFile> pkg = std::vector<PackFile>{c.mod} + env_files("cave");
        EXPECT_EQ(check(pkg), want);
    }
}

// An icon may have any dimensions that decode; the limits are on its file size and its colour
// layout. The two smallest cases meet at the lower edge: 15 bytes fail on size, 16 pass that test
// and are refused by the PNG reader.
TEST(Icon, OnlyItsSizeAndDecodingAreJudged) {
    // Four palette entries of three bytes each. Colour type 3 requires this chunk, so the file is
    // refused for its layout and not for a missing palette.
    const Bytes plte = testpng::chunk("PLTE", Bytes(12, 1));
    struct Case {
        const char* rule;
        Bytes icon;
        L issues;
    };
    const Case cases[] = {
        {"any size of RGBA", rgba_png(300, 7), {}},
        {"RGB", testpng::file(4, 2, 8, 2, rows(2 * 12)), {}},
        {"15 bytes", Bytes(15, 0), {"icon.png | icon must be 16..1048576 bytes"}},
        {"16 bytes that are no PNG", Bytes(16, 0), {"icon.png | PNG: not a PNG file"}},
        {"palette", testpng::file(4, 2, 8, 3, rows(2 * 4), {plte}), {"icon.png | PNG must be RGB or RGBA 8-bit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(check(std::vector<PackFile>{manifest(), {"icon.png", c.icon}} + env_files("cave")), c.issues);
    }
}

TEST(Icon, TheBuildsOwnIconOf512By512Passes) {
    Bytes px(512 * 512 * 4);
    // A row is 512 * 4 = 2048 bytes, so i / 2048 is the row and i % 2048 / 64 a block of 16
    // pixels. Byte 6272 is in row 3, block 2, and becomes 3 ^ 2 = 1. Every fourth byte is alpha
    // and stays 255.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (i / 2048) ^ (i % 2048 / 64));
    const Bytes icon = *png::encode_rgba(px, 512, 512);
    const auto image = decode_png(icon);
    ASSERT_TRUE(image) << image.error();
    // A full round trip: the decoder has to give back exactly the bytes the encoder was given,
    // before the icon is tried in a package.
    EXPECT_EQ(image->pixels, px);
    EXPECT_EQ(check(std::vector<PackFile>{manifest(), {"icon.png", icon}} + env_files("cave")), L{});
}

// ---------------------------------------------------------------------------------------------------
// File checks

TEST(NotaSize, AtTheLimitPassesAndAboveItIsStillRead) {
    std::string names = "{\"a\": {\"en\": \"A\"}}";
    // Trailing blanks bring the text to exactly the limit without changing what it says, so a
    // failure here could only come from the size test.
    names += std::string(MAX_NOTA_BYTES - names.size(), ' ');
    const std::vector<PackFile> base = std::vector<PackFile>{manifest()} + env_files("cave");
    EXPECT_EQ(check(base + std::vector<PackFile>{text_file("i18n/names.nota", names)}), L{});
    // Passing the limit does not stop the reading: the brace added after the complete map gives a
    // second issue from the reader, after the one for the size.
    names += "  // and more";
    EXPECT_EQ(check(base + std::vector<PackFile>{text_file("i18n/names.nota", names + "\n{")}),
              (L{"i18n/names.nota | NOTA larger than 65536 bytes",
                 "i18n/names.nota | invalid NOTA: " + reader_error(parse_names(names + "\n{"))}));
    // The bad byte sits inside an id, yet no issue about that id follows, because the reader is
    // given an empty text in place of the file.
    EXPECT_EQ(check(base + std::vector<PackFile>{text_file("i18n/names.nota", "{\"a\xFF\": {}}")}),
              (L{"i18n/names.nota | not UTF-8", "i18n/names.nota | invalid NOTA: " + reader_error(parse_names(""))}));
}

TEST(CheckPng, SizeLayoutAndDimensionsEachGiveOneIssue) {
    const Bytes plte = testpng::chunk("PLTE", Bytes(36 * 3, 1));
    // The last header value, 1, selects Adam7 interlacing, so the samples have to be laid out in
    // its passes: 36 x 21 pixels of 4 bytes each, 3024 in total. Such a file must pass like a
    // plain one.
    const Bytes laced = testpng::join({testpng::signature, testpng::ihdr(36, 21, 8, 6, 1),
                                       testpng::chunk("IDAT", testpng::zlib_adam7(rows(36 * 21 * 4), 36, 21, 4)),
                                       testpng::chunk("IEND", {})});
    struct Case {
        const char* rule;
        Bytes png;
        std::uint32_t w, h;
        std::string issue;  // empty: none
    };
    // Colour types 2 and 6 at eight bits are accepted; palette, grey and 16-bit images are not,
    // even at the right dimensions. The file limit is inclusive: 65536 bytes pass and 65537 fail.
    const Case cases[] = {
        {"interlaced RGBA atlas", laced, 36, 21, ""},
        {"RGB atlas", testpng::file(36, 21, 8, 2, rows(36 * 21 * 3)), 36, 21, ""},
        {"RGB with a transparency chunk", testpng::file(36, 21, 8, 2, rows(36 * 21 * 3), {testpng::chunk("tRNS", Bytes(6, 0))}), 36, 21, ""},
        {"palette atlas", testpng::file(36, 21, 8, 3, rows(36 * 21), {plte}), 36, 21, "PNG must be RGB or RGBA 8-bit"},
        {"grey", testpng::file(36, 21, 8, 0, rows(36 * 21)), 36, 21, "PNG must be RGB or RGBA 8-bit"},
        {"grey with alpha", testpng::file(36, 21, 8, 4, rows(36 * 21 * 2)), 36, 21, "PNG must be RGB or RGBA 8-bit"},
        {"16-bit RGBA", testpng::file(36, 21, 16, 6, rows(36 * 21 * 8)), 36, 21, "PNG must be RGB or RGBA 8-bit"},
        {"RGB ground of 36 x 14", testpng::file(36, 14, 8, 2, rows(36 * 14 * 3)), 35, 14, "PNG must be 35\xC3\x97" "14, got 36\xC3\x97" "14"},
        {"65536 bytes", png_of_size(45, 14, 65536), 45, 14, ""},
        {"65537 bytes", png_of_size(45, 14, 65537), 45, 14, "PNG larger than 65536 bytes"},
        {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, 45, 14, "PNG: not a PNG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Calls the check directly with the wanted width and height of each case. The path just
        // labels the issue, so one ground path serves for images of several sizes.
        Report r;
        check_png(r, PackFile{"tiles/a/ground.png", c.png}, c.w, c.h);
        EXPECT_EQ(lines(r), c.issue.empty() ? L{} : L{"tiles/a/ground.png | " + c.issue});
    }
}

TEST(CheckPng, EveryCutAndEveryFlippedBitGivesOneClearIssue) {
    // An atlas is small enough to try every prefix and every single-bit change, which takes nine
    // decodes per byte of the file.
    const Bytes good = rgba_png(ATLAS_W, ATLAS_H);
    // The multiplication sign is the two bytes C3 97. The literal is split after it because a hex
    // escape swallows any hex digits that follow, here the 2 and 1 of the height. The dot does not
    // match a line break, so a PNG message must also stay on one line to count as clear.
    const std::regex clear("PNG: .+|PNG must be RGB or RGBA 8-bit|PNG must be 36\xC3\x97" "21, got [0-9]+\xC3\x97[0-9]+");
    const auto one_clear_issue = [&](const Bytes& png) {
        Report r;
        check_png(r, PackFile{"characters/a_male/atlas.png", png}, ATLAS_W, ATLAS_H);
        if (r.issues.empty()) return true;  // a flip in an ancillary place may leave a good image
        return r.issues.size() == 1 && std::regex_match(r.issues[0].message, clear);
    };
    // Starts at the empty file and stops one byte short of the whole, so the intact image is not
    // among the cuts.
    for (std::size_t len = 0; len < good.size(); ++len)
        EXPECT_TRUE(one_clear_issue(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len)))) << "cut at " << len;
    for (std::size_t i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            // A fresh copy for each flip, so exactly one bit differs from the good file and the
            // reported byte and bit name the cause of a failure.
            Bytes copy = good;
            copy[i] ^= static_cast<std::uint8_t>(1u << bit);
            EXPECT_TRUE(one_clear_issue(copy)) << "byte " << i << " bit " << bit;
        }
}

// A file whose header declares an RGBA image of w x h, with one row of data behind it.
Bytes huge_header(std::uint32_t w, std::uint32_t h) {
    // The file stays tiny whatever it declares: its 64 data bytes are far below one row of the
    // images used here, which is 711 * 4 = 2844 bytes at the smallest. A decoder that trusts the
    // header would reserve the full image first.
    return testpng::join({testpng::signature, testpng::ihdr(w, h, 8, 6), testpng::chunk("IDAT", testpng::zlib_rows(Bytes(64, 0), 64)),
                          testpng::chunk("IEND", {})});
}

TEST(DecodePng, AHeaderThatDeclaresAHugeImageIsRefusedWithoutAllocatingIt) {
    struct Case {
        std::uint32_t w, h;
    };
    // 712 is paired with the 711 further down. Counting the image, two rows and 64 KiB for zlib,
    // 711 x 711 needs about 2,093,000 bytes and 712 x 712 about 2,099,000, so the allowance lies
    // between them. A change to what the decoder reserves can move this edge.
    for (const Case c : {Case{30000, 30000}, Case{2000, 2000}, Case{712, 712}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const Bytes file = huge_header(c.w, c.h);
        // Nothing but the decode may stand between the two readings, since the counter covers the
        // whole program. A trace message or an assertion in between would add its own strings to
        // the cost.
        const std::uint64_t before = allocated.load();
        const auto image = decode_png(file);
        const std::uint64_t cost = allocated.load() - before;
        ASSERT_FALSE(image);
        EXPECT_TRUE(image.error().starts_with("PNG: PNG image too large: ")) << image.error();
        // The 4096 bytes leave room for the error text. Two rows of the smallest case would
        // already take 2 * (712 * 4 + 1) = 5698 bytes, so the refusal has to come before the row
        // buffers as well as before the image.
        EXPECT_LT(cost, 4096u);
    }
    // 711 x 711 RGBA, with its rows and zlib's reserve, is within the allowance: the decode goes on and
    // finds the data short.
    const auto small = decode_png(huge_header(711, 711));
    // The other half of the edge: the error must now be about the data and not the size, which
    // shows that the header was accepted.
    ASSERT_FALSE(small);
    EXPECT_TRUE(small.error().starts_with("PNG: corrupt PNG image data: ")) << small.error();
}

TEST(DecodePng, ADecodeStaysWithinItsAllowance) {
    const Bytes icon = rgba_png(512, 512);
    // The allowance is the decoder's own account, separate from the counter of `new`. Rows are
    // handed out one at a time, so a 512-pixel RGBA image needs 2 * (2048 + 1) + 65536 = 69634
    // bytes at its peak, against 1048576 for the whole picture. The extra byte per row is PNG's
    // filter byte.
    png::Allowance allowance{PNG_ALLOWANCE};
    std::uint64_t rows_seen = 0;
    // The first callback receives the header and lets the decode continue by returning success;
    // the second runs once for each row.
    const auto info = png::decode_rows(icon, allowance, [](const png::Info&) -> Result<void> { return {}; },
                                       [&](const png::Row&) { ++rows_seen; });
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(rows_seen, 512u);
    // Two rows and zlib's reserve, given back at the end: far below the image itself.
    EXPECT_EQ(allowance.peak, 2u * (512 * 4 + 1) + 64 * 1024);
    // The peak keeps its highest value while the amount in use falls back to zero, so a buffer
    // that was not given back would show here.
    EXPECT_EQ(allowance.used, 0u);
}

// ---------------------------------------------------------------------------------------------------
// Combos

TEST(Combos, EachOfTheTenTestsGivesItsIssueInOrder) {
    using enum moves::MoveId;
    // Taken from the game's own set, so the test keeps working when the built-in combos change; it
    // needs at least one.
    const std::string builtin_name = *builtin().begin();
    std::string lower = builtin_name;
    // The cast to unsigned char is required: tolower is undefined for a negative value, which a
    // plain char may hold.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Its name and moves are valid, so the unlock is the single thing wrong with it.
    ModCombo staged = combo("staged", "Staged", {Jab, Heavy});
    staged.unlock = combos::Unlock::at_stage(3);
    // The move lists all differ except for the second 'good', so the rule on repeated moves fires
    // once. Cross, Jab is not a repeat of Jab, Cross: order counts. The lower-case copy of a
    // built-in name gives no issue, as names are compared with their case.
    const std::vector<ModCombo> list = {
        combo("good", "Good", {Jab, Cross}),
        combo("Bad", "Bad", {Cross, Jab}),
        combo("good", "Good", {Jab, Cross}),
        combo("long", "Sixteen letters!", {Jab, BodyHook}),
        combo("empty", "", {Cross, BodyHook}),
        combo("utf", "Caf\xC3\xA9", {Heavy, Jab}),
        combo("taken", builtin_name, {Heavy, Cross}),
        combo("lower", lower, {Heavy, BodyHook}),
        staged,
        combo("nine", "Nine", {Jab, Cross, Jab, Cross, Jab, Cross, Jab, Cross, Jab}),
        combo("one", "One", {Heavy}),
        combo("air", "Air", {Jab, AirKick, AirKick}),
        combo("tab", "T\tb", {BodyHook, Cross}),
    };
    const Report r = validate(std::vector<PackFile>{manifest(), combos_file(list)}, builtin());
    const std::string f = "combos/combos.nota | ";
    // Writes one combo in the game's own format and returns what the game's reader says about it.
    // The package check adds that message after its own findings for a combo, so the expected text
    // follows the reader when its wording changes.
    const auto game = [](const std::string& name, std::vector<moves::MoveId> m) {
        std::string text = "(combos: [(name: " + nota::quoted(name) + ", moves: [";
        for (std::size_t i = 0; i < m.size(); ++i) text += (i ? ", " : "") + std::string(moves::name(m[i]));
        // As the report shows it: on one line.
        return nota::escaped_line(reader_error(combos::parse(text + "], unlock: Buy)])")));
    };
    // Issues come combo by combo in file order, and by rule within a combo; the second 'good'
    // collects three. The tab in "T\tb" is ASCII and the name is short enough, so there the only
    // objection is the game reader's.
    L want = {
        f + "bad combo id 'Bad'",
        f + "duplicate combo id 'good'",
        f + "duplicate combo name 'Good'",
        f + "combo 'good' repeats another combo's moves in this package",
        f + "combo 'long' name must be ASCII, 1..15 chars",
        f + "combo 'long': " + game("Sixteen letters!", {Jab, BodyHook}),
        f + "combo 'empty' name must be ASCII, 1..15 chars",
        f + "combo 'utf' name must be ASCII, 1..15 chars",
        f + "combo 'utf': " + game("Caf\xC3\xA9", {Heavy, Jab}),
        f + "combo name '" + builtin_name + "' is already used by the game",
        f + "combo 'staged' unlock must be Buy",
        f + "combo 'nine' must have 2 to 8 moves",
        f + "combo 'nine': " + game("Nine", {Jab, Cross, Jab, Cross, Jab, Cross, Jab, Cross, Jab}),
        f + "combo 'one' must have 2 to 8 moves",
        f + "combo 'one': " + game("One", {Heavy}),
        f + "combo 'air' has an air move",
        f + "combo 'air': " + game("Air", {Jab, AirKick, AirKick}),
        f + "combo 'tab': " + game("T\tb", {BodyHook, Cross}),
    };
    EXPECT_EQ(lines(r), want);
    // The count is of combos read, all 13 of them, whether or not they passed.
    EXPECT_EQ(r.combos, list.size());
    // The game's reader would refuse "" and a too long name for reasons of its own; what it says is its own.
    EXPECT_NE(game("Sixteen letters!", {Jab, BodyHook}), "(read)");
}

TEST(Combos, ThirtyThreeAreTooManyAndAllAreJudged) {
    std::vector<ModCombo> list;
    // Moves from the game's catalogue are acceptable and distinct, so no other rule adds an issue;
    // it must hold at least 33 entries, since the index is unchecked. Repeating the game's own
    // moves is allowed, just not its names.
    for (std::size_t i = 0; i < 33; ++i)
        list.push_back(combo("c" + std::to_string(i), "C" + std::to_string(i), (*combos::CATALOG)[i].moves));
    // The fault is put on the last combo, the one beyond the limit of 32. Its issue shows that
    // judging does not stop at the limit.
    list[32].unlock = combos::Unlock::at_stage(1);
    const Report r = validate(std::vector<PackFile>{manifest(), combos_file(list)}, builtin());
    EXPECT_EQ(lines(r), (L{"combos/combos.nota | too many combos (33 > 32)", "combos/combos.nota | combo 'c32' unlock must be Buy"}));
    EXPECT_EQ(r.combos, 33u);
}

TEST(Combos, AFileThatDoesNotReadCountsNoCombos) {
    // A single value the reader refuses fails the whole file, so the combo does not count even
    // though its other fields are well formed.
    const std::string text = "(combos: [(id: \"a\", name: \"A\", moves: [Jab, Kick], unlock: Buy)])";
    const Report r = validate(std::vector<PackFile>{manifest(), text_file("combos/combos.nota", text)}, builtin());
    EXPECT_EQ(lines(r), (L{"combos/combos.nota | invalid NOTA: " + reader_error(parse_combos(text))}));
    EXPECT_EQ(r.combos, 0u);
}

// ---------------------------------------------------------------------------------------------------
// Names

TEST(Names, IdsCodesLengthsAndControlCharacters) {
    // Lengths are in characters: the Japanese name is one character of three bytes plus 23
    // letters, 26 bytes but 24 characters, and passes. The tab before 24 letters makes 25, so that
    // name breaks two rules at once. The bytes C2 85 are U+0085, a control character outside
    // ASCII.
    const Names names = {
        {"Bad", {{"en", "B"}}},
        {"a", {{"fr", "A"}}},
        {"b", {{"en", "B"}, {"xx", "B"}}},
        {"c", {{"en", std::string(24, 'c')}, {"ja", std::string("\xE3\x82\xAB") + std::string(23, 'c')}}},
        {"d", {{"en", "\t" + std::string(24, 'd')}, {"nl", "d\xC2\x85"}}},
    };
    const std::string f = "i18n/names.nota | ";
    EXPECT_EQ(check(std::vector<PackFile>{manifest(), text_file("i18n/names.nota", write_names(names))} + env_files("cave")),
              (L{
                  f + "bad id 'Bad'",
                  f + "a: no English name, will fall back (warning)",
                  f + "unknown language 'xx' for b (warning)",
                  f + "d/en: name longer than 24 characters",
                  f + "d/en: control character in name",
                  f + "d/nl: control character in name",
              }));
    // The file is valid as a list but not as names, so the one issue is the reader's. The
    // environment again keeps the package from counting as empty.
    EXPECT_EQ(check(std::vector<PackFile>{manifest(), text_file("i18n/names.nota", "[]")} + env_files("cave")),
              (L{f + "invalid NOTA: " + reader_error(parse_names("[]"))}));
}

// What a user file holds never breaks an issue's line: control, format and combining characters in an
// id, a name or a code show escaped as the written form escapes them, and so does a backslash, so that
// a backslash and an n in an id differ from a line break in one; quotes stay.
TEST(Issues, ControlCharactersFromTheFilesShowEscapedOnOneLine) {
    ModCombosFile combos;
    // The local variable hides the namespace of the same name, so the unlock type has to be
    // reached through the leading ::.
    combos.combos.push_back({"a\nb", "Tab\there", {moves::MoveId::Jab, moves::MoveId::Cross}, ::combos::Unlock::buy()});
    combos.combos.push_back({"a\\nb", "Backslash", {moves::MoveId::Jab, moves::MoveId::Heavy}, ::combos::Unlock::buy()});
    const Names names = {{"e\r1", {{"x\x01y", "N"}, {"en", "\u200B"}}}};
    const std::vector<PackFile> files = {manifest(), text_file("combos/combos.nota", write_combos(combos)),
                                         text_file("i18n/names.nota", write_names(names))};
    const Report report = validate(files, builtin());
    // Searches for a part of a message, because this package also gives issues that are not the
    // subject here.
    const auto has = [&](std::string_view text) {
        return std::any_of(report.issues.begin(), report.issues.end(),
                           [&](const Issue& i) { return i.message.find(text) != std::string::npos; });
    };
    // In the report the line break appears as one backslash and an n, and the written backslash as
    // two backslashes and an n. The two ids therefore stay distinguishable; without escaping the
    // backslash they would look the same.
    EXPECT_TRUE(has("bad combo id 'a\\nb'"));
    EXPECT_TRUE(has("bad combo id 'a\\\\nb'"));
    EXPECT_TRUE(has("bad id 'e\\r1'"));
    EXPECT_TRUE(has("unknown language 'x\\u{1}y' for e\\r1"));
    for (const Issue& i : report.issues) {
        SCOPED_TRACE(i.message);
        // Looks at every byte of path and message. The cast keeps the bytes of multi-byte UTF-8
        // characters, which may be negative as plain char, from failing the comparison.
        for (const char c : i.path + i.message) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
        EXPECT_EQ(i.message.find("\xE2\x80\x8B"), std::string::npos);  // U+200B, a format character
    }
}

// ---------------------------------------------------------------------------------------------------
// Enemies, characters, environments

TEST(Enemy, FieldsAreTestedInOrderAndTheFirstFailureIsTheOnlyIssue) {
    struct Case {
        const char* rule;
        std::string text;
        std::string issue;  // empty: none
    };
    const std::string ok = enemy_text("a");
    // The tier is inserted as raw text so that a case can give it the wrong type, such as 3.0 or a
    // quoted 3. Extra fields must bring their own leading comma.
    const auto with = [](std::string_view tier, std::string_view extra) {
        return "(id: \"a\", tier: " + std::string(tier) + ", atlas_male: \"a_male\", atlas_female: \"a_female\"" +
               std::string(extra) + ")";
    };
    // The order is id, match with the file name, tier, its range, refused fields, then atlases. A
    // value of the wrong type counts as missing. Refused fields are looked for in a fixed order,
    // so stats is named although mind comes first in the text. Other unexpected fields, such as
    // hp, pass.
    const Case cases[] = {
        {"complete", ok, ""},
        {"as a map with an extra field", "{\"id\": \"a\", \"tier\": 11, \"atlas_male\": \"a_male\", \"atlas_female\": \"a_female\", \"hp\": 3}", ""},
        {"a named record with an unexpected field", "Enemy" + with("1", ", colour: Red"), ""},
        {"a list", "[1, 2]", "expected a map"},
        {"a tuple", "Enemy(\"a\", 3)", "expected a map"},
        {"no id", "(tier: 3)", "missing id"},
        {"id not a text", "(id: a, tier: 3)", "missing id"},
        {"another id", "(id: \"b\", tier: 3)", "id 'b' does not match file enemies/a.nota"},
        {"no tier", "(id: \"a\")", "missing tier"},
        {"tier 3.0", with("3.0", ""), "missing tier"},
        {"tier as text", with("\"3\"", ""), "missing tier"},
        {"tier 0", with("0", ""), "tier must be 1..=11"},
        {"tier 12", with("12", ""), "tier must be 1..=11"},
        {"tier -1", with("-1", ""), "tier must be 1..=11"},
        {"stats and mind", with("3", ", mind: (), stats: ()"), "refused field 'stats'"},
        {"combo_ahead", with("3", ", combo_ahead: 1"), "refused field 'combo_ahead'"},
        {"no atlas_male", "(id: \"a\", tier: 3, atlas_female: \"a_female\")", "missing atlas_male"},
        {"atlas_female not a text", "(id: \"a\", tier: 3, atlas_male: \"a_male\", atlas_female: 1)", "missing atlas_female"},
        {"another male atlas", "(id: \"a\", tier: 3, atlas_male: \"x_male\", atlas_female: \"a_female\")", "atlases must be a_male and a_female"},
        {"not nota", "(id: \"a\"", "invalid NOTA: " + reader_error(nota::parse("(id: \"a\""))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        std::vector<PackFile> pkg = std::vector<PackFile>{manifest()} + enemy_files("a");
        // Index 1 is the enemy file, right after the manifest. The atlases and character files
        // stay in place, so an unreadable enemy file gives its one issue and none about missing
        // partners: its path alone is enough to match them.
        pkg[1] = text_file("enemies/a.nota", c.text);
        EXPECT_EQ(check(pkg), c.issue.empty() ? L{} : L{"enemies/a.nota | " + c.issue});
    }
}

TEST(Enemy, NineEnemyFilesReadableOrNotAreTooMany) {
    std::vector<PackFile> pkg = {manifest()};
    // Nine enemies and the manifest make 46 files, below the file limit of 64, so the enemy limit
    // is what this package runs into.
    for (int i = 0; i < 9; ++i) pkg = pkg + enemy_files("e" + std::to_string(i));
    // The first enemy is made unreadable, and the total must still be nine: enemies are counted by
    // their files and not by what can be read from them.
    pkg[1] = text_file("enemies/e0.nota", "(");
    const L issues = check(pkg);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_TRUE(issues[0].starts_with("enemies/e0.nota | invalid NOTA: ")) << issues[0];
    EXPECT_EQ(issues[1], "enemies | too many enemies (9 > 8)");
}

TEST(CharacterAndEnv, LyingSinkAndAfterAreLimited) {
    struct Case {
        std::string path, text, issue;
    };
    // Values just inside and just outside each range. An `after` of 10 reads and then fails the
    // range test, while 256 does not fit its eight-bit field and is already refused by the reader.
    // A character file with any field besides the sink, such as an id, does not read either.
    const Case cases[] = {
        {"characters/a_male/character.nota", write_char({-1}), "lying_sink must be 0..=4"},
        {"characters/a_male/character.nota", write_char({5}), "lying_sink must be 0..=4"},
        {"characters/a_male/character.nota", write_char({4}), ""},
        {"characters/a_female/character.nota", "(id: \"a\", lying_sink: 1)",
         "invalid NOTA: " + reader_error(parse_char("(id: \"a\", lying_sink: 1)"))},
        {"tiles/cave/env.nota", write_env({9}), ""},
        {"tiles/cave/env.nota", write_env({10}), "after must be 0..=9"},
        {"tiles/cave/env.nota", "(after: 256)", "invalid NOTA: " + reader_error(parse_env("(after: 256)"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.text);
        std::vector<PackFile> pkg = std::vector<PackFile>{manifest()} + enemy_files("a") + env_files("cave");
        // Swaps the one file in a package that is otherwise complete, so the issue can only come
        // from the changed text.
        for (PackFile& f : pkg)
            if (f.path == c.path) f = text_file(c.path, c.text);
        EXPECT_EQ(check(pkg), c.issue.empty() ? L{} : L{c.path + " | " + c.issue});
    }
}

// ---------------------------------------------------------------------------------------------------
// Cross checks

TEST(CrossChecks, EveryEnemyAndEnvironmentNeedsAllItsFiles) {
    const std::vector<PackFile> a = enemy_files("a");
    // Each id lacks something different, to show which message it gets. An enemy file makes its id
    // an enemy that lacks parts; character files with no enemy file are reported as having no
    // match.
    std::vector<PackFile> pkg = {manifest(), a[0], a[1], a[2]};          // a: male files only
    pkg = pkg + std::vector<PackFile>{enemy_files("b")[1], enemy_files("b")[4]};  // b: male atlas, female character
    pkg.push_back(enemy_files("c")[3]);                                      // c: female atlas only
    const std::vector<PackFile> cave = env_files("cave");
    pkg = pkg + std::vector<PackFile>{cave[0], cave[1]};                    // cave: no env.nota
    pkg.push_back(env_files("dune")[2]);                                     // dune: env.nota only
    const Report r = validate(pkg, builtin());
    // Unmatched atlases are listed before unmatched character files, so b appears twice with c
    // between. The path in these issues names the _male folder also where the file at hand is a
    // female one, as with c.
    EXPECT_EQ(lines(r), (L{
                            "enemies/a.nota | needs male and female atlas.png and character.nota",
                            "characters/b_male | atlas or character.nota without a matching enemy",
                            "characters/c_male | atlas or character.nota without a matching enemy",
                            "characters/b_male | atlas or character.nota without a matching enemy",
                            "tiles/cave | needs ground.png, platform.png and env.nota",
                            "tiles/dune | needs ground.png, platform.png and env.nota",
                        }));
    // Counts follow the text files: a has an enemy file and counts, b and c have none. Of the two
    // environments dune counts through its env.nota, while cave, with two images, does not.
    EXPECT_EQ(r.enemies, 1u);
    EXPECT_EQ(r.environments, 1u);
}

TEST(CrossChecks, FiveEnvironmentsAreTooManyAndAnUnreadableEnvStillCounts) {
    std::vector<PackFile> pkg = {manifest()};
    for (const char* id : {"e1", "e2", "e3", "e4", "e5"}) pkg = pkg + env_files(id);
    // Index 3 is the env.nota of e1, after the manifest and its two images. It can no longer be
    // read, yet five environments are still counted against the limit of four.
    pkg[3] = text_file("tiles/e1/env.nota", "nonsense");
    const L issues = check(pkg);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_TRUE(issues[0].starts_with("tiles/e1/env.nota | invalid NOTA: ")) << issues[0];
    EXPECT_EQ(issues[1], "tiles | too many environments (5 > 4)");
}

// ---------------------------------------------------------------------------------------------------
// Deep nesting and other hostile texts

TEST(HostileTexts, DeepNestingAndOddBytesGiveAnIssueAndNoCrash) {
    // Far above the size limit, but size does not stop the reading, so the reader meets all 100000
    // levels. One that recursed without a depth limit could exhaust the stack.
    const std::string deep(100000, '[');
    const std::string deep_map = [] {
        std::string s;
        for (int i = 0; i < 20000; ++i) s += "{\"a\":";
        return s;
    }();
    // The maps nest 20000 deep at five bytes each. The null bytes need an explicit length, since a
    // plain literal would end at the first of them. The last text breaks off inside an escape
    // within an open string.
    for (const std::string& text : {deep, deep_map, std::string(65536, '('), std::string("\0\0\0", 3), std::string("\"\\u{")}) {
        std::vector<PackFile> pkg = {manifest()};
        // Every kind of text file gets the same content, so each reader meets it. The manifest
        // comes last and repeats the valid one at the front; as the last copy is judged, its
        // reader sees the bad text too.
        for (const char* path : {"combos/combos.nota", "i18n/names.nota", "enemies/a.nota", "characters/a_male/character.nota",
                                 "tiles/a/env.nota", "mod.nota"})
            pkg.push_back(text_file(path, text));
        const Report r = validate(pkg, builtin());
        EXPECT_FALSE(r.passes());
        for (const Issue& i : r.issues) EXPECT_FALSE(i.message.empty());
    }
}

// ---------------------------------------------------------------------------------------------------
// The shipped content as packages

// The lying sink of a full character file, found line by line.
std::int32_t lying_sink_of(const std::string& text) {
    // The 11 is the length of "lying_sink:". The number conversion skips blanks before the value
    // and stops at the first character that is no digit; a file without the field gives 0.
    const auto at = text.find("lying_sink:");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 11);
}

TEST(ShippedContent, CharactersTileSetsAndCombosMadeIntoPackagesPass) {
    const fs::path assets = fs::path(TAVVIK_SOURCE_DIR) / "assets";
    const auto file_bytes = [](const fs::path& p) {
        const std::string s = test_support::read_all(p);
        return Bytes(s.begin(), s.end());
    };
    const PackFile icon{"icon.png", file_bytes(assets / "workshop" / "default_icon.png")};
    std::vector<std::vector<PackFile>> packages;

    // Every enemy type with both atlases, eight to a package.
    std::vector<std::string> ids;
    for (const auto& e : fs::directory_iterator(assets / "enemies")) {
        const std::string id = e.path().stem().string();
        // Types that lack one of the two folders are left out, because a package enemy needs both
        // and would fail for that alone.
        if (fs::exists(assets / "characters" / (id + "_male")) && fs::exists(assets / "characters" / (id + "_female")))
            ids.push_back(id);
    }
    // The order of a directory listing is unspecified. Sorting gives the same packages on each
    // run, so a failure can be repeated.
    std::sort(ids.begin(), ids.end());
    // Nine types are more than one package may hold, so this also makes sure that a second package
    // is started.
    ASSERT_GE(ids.size(), 9u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // True for index 0, so there is always a package for back() to refer to. A full one has
        // the manifest, the icon and 8 * 5 enemy files, 42 in all, within the limit of 64.
        if (i % MAX_ENEMIES == 0) packages.push_back({manifest(), icon});
        const std::string& id = ids[i];
        packages.back().push_back({"enemies/" + id + ".nota", file_bytes(assets / "enemies" / (id + ".nota"))});
        for (const char* suffix : {"_male", "_female"}) {
            const fs::path folder = assets / "characters" / (id + suffix);
            packages.back().push_back({"characters/" + id + suffix + "/atlas.png", file_bytes(folder / "atlas.png")});
            // The shipped character files hold more than a package may give, and the reader
            // refuses unknown fields. The sink is therefore carried over into a newly written
            // file, while the atlas is used byte for byte.
            packages.back().push_back(text_file("characters/" + id + suffix + "/character.nota",
                                                write_char({lying_sink_of(test_support::read_all(folder / "character.nota"))})));
        }
    }
    // Every tile set, four to a package.
    for (int n = 1; n <= 9; ++n) {
        // Starts a package at n = 1, 5 and 9, which gives three of them with four, four and one
        // tile sets.
        if ((n - 1) % MAX_ENVIRONMENTS == 0) packages.push_back({manifest()});
        // The first set's files carry no number: ground.png, then ground-2.png up to ground-9.png.
        // The ids avoid the hyphen, which is not allowed in them.
        const std::string suffix = n == 1 ? "" : "-" + std::to_string(n);
        const std::string id = "set" + std::to_string(n);
        packages.back().push_back({"tiles/" + id + "/ground.png", file_bytes(assets / "tiles" / ("ground" + suffix + ".png"))});
        packages.back().push_back({"tiles/" + id + "/platform.png", file_bytes(assets / "tiles" / ("platform" + suffix + ".png"))});
        // Using n itself for `after` runs through 1 to 9, all inside the allowed 0..=9.
        packages.back().push_back(text_file("tiles/" + id + "/env.nota", write_env({static_cast<std::uint8_t>(n)})));
    }
    // Every built-in combo's moves under a name of the package's own, 32 to a package.
    const auto catalog = *combos::CATALOG;
    // More than 32 combos are needed for the loop to fill one package and go on to another.
    ASSERT_GT(catalog.size(), 32u);
    for (std::size_t i = 0; i < catalog.size(); i += MAX_COMBOS) {
        std::vector<ModCombo> list;
        // The index runs on across packages, so ids and names stay distinct, and the smaller of
        // the two bounds ends the last package when it is not full.
        for (std::size_t j = i; j < std::min(catalog.size(), i + MAX_COMBOS); ++j)
            list.push_back(combo("c" + std::to_string(j), "Mod " + std::to_string(j), catalog[j].moves));
        packages.push_back({manifest(), combos_file(list)});
    }

    // The chicken came from a package without a tier and was put last, at 12: beyond what a package may
    // give. It is the only finding.
    for (const auto& pkg : packages) {
        SCOPED_TRACE(pkg.back().path);
        L want;
        // Finds the expected exceptions in the raw text of each enemy file, so the list needs no
        // ids. For the packages without such a tier it stays empty, and a single warning would
        // already fail the comparison.
        for (const PackFile& f : pkg)
            if (f.path.starts_with("enemies/") && std::string(f.bytes.begin(), f.bytes.end()).find("tier: 12,") != std::string::npos)
                want.push_back(f.path + " | tier must be 1..=11");
        EXPECT_EQ(lines(validate(pkg, builtin())), want);
    }
}

}  // namespace
