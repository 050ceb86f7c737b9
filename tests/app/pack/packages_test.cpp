// The Packages tab without a window: its frame driven by scripted input (clicks, typed text, Enter) on a
// workshop in a scratch folder, and what the check and the export leave on the canvas and on disk.
//
// The export end to end runs in three ctest steps: ExportEndToEnd.WriteTheZip makes a fresh workshop
// with one enemy type and one environment, ticks both and exports through the tab's buttons into
// $TAVVIK_EXPORT_OUT; tests/app/pack/export_unzip.py tests the ZIP with unzip and unpacks it with
// Python's zipfile; ExportEndToEnd.TheUnpackedFilesPassTheCheckAgain checks what was unpacked.
#include "app/pack/packages.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/pack/build.hpp"
#include "app/pack/check.hpp"
#include "app/pack/walk.hpp"
#include "app/platform/links.hpp"
#include "sim/base/utf8.hpp"
#include "tests/support/files.hpp"
#include "tests/support/swap.hpp"
#include "tests/support/workshop.hpp"

namespace fs = std::filesystem;
using namespace editor;
using namespace editor::packages;
using test_support::put;

namespace {

using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb OK_GREEN = {106, 208, 122};
constexpr Rgb REPORT_RED = {255, 90, 90};
constexpr Rgb LIGHT = {230, 232, 238};
constexpr Rgb GREY = {140, 146, 160};

// A workshop in a scratch folder with the tab on it, one frame at a time.
struct Tab {
    test_support::TempDir dir;
    fs::path work;
    Folders folders;
    project::Project project;
    i18n::EditorText texts;  // keys stand for their texts
    ui::Ui ui;
    ui::Canvas canvas{720, 420};
    PackageEditor st;

    explicit Tab(fs::path root = {}) {
        const fs::path base = root.empty() ? dir.path() : root;
        work = base / "creations";
        folders = {base};
        fs::create_directories(work);
        project.root = work;
        project.base = test_support::shipped_folder();
        project.workshop = true;
    }
    void start() { st = PackageEditor::create(folders); }

    // One frame as the editor runs it: lists refilled, the tab, the input consumed.
    std::optional<std::string> run() {
        ui.begin_frame();
        canvas = ui::Canvas(720, 420);
        refill(st, work, folders.packages());
        auto out = frame(st, ui, canvas, project, texts, folders);
        ui.end_frame();
        return out;
    }
    // A frame in which the left button goes down at (x, y) (and comes up after it).
    std::optional<std::string> click(std::int32_t x, std::int32_t y) {
        ui.input.add(EditorEvent::mouse_canvas(x, y));
        ui.input.add(EditorEvent::mouse_button(1, true));
        auto out = run();
        ui.input.add(EditorEvent::mouse_button(1, false));
        return out;
    }
    // Clicks a field, types `text` after what it holds and commits with Enter (Backspaces first).
    void type(std::int32_t x, std::int32_t y, std::string_view text, int backspaces = 40) {
        click(x, y);
        for (int i = 0; i < backspaces; ++i) ui.input.add(EditorEvent::key(key::BACKSPACE));
        run();
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t n = utf8::sequence_length(text, i);
            ui.input.add(EditorEvent::typed(utf8::decode(text, i, n)));
            i += n;
        }
        ui.input.add(EditorEvent::key(key::ENTER));
        run();
    }
    // Commits a text that the field could not take by typing (longer than it is wide).
    void commit(std::string_view field, std::string text) {
        ui.focus = ui::id(field);
        ui.edit = std::move(text);
        ui.input.add(EditorEvent::key(key::ENTER));
        run();
    }

    // The buttons, by their place on the canvas.
    std::optional<std::string> skin(int i) { return click(175, 93 + 14 * i); }
    std::optional<std::string> env(int i) { return click(325, 93 + 14 * i); }
    std::optional<std::string> combo(int i) { return click(475, 93 + 14 * i); }
    std::optional<std::string> row(int i) { return click(10, 60 + 14 * i); }
    void new_button() { click(10, 392); }
    void default_icon() { click(175, 268); }
    void head_icon() { click(270, 268); }
    void env_icon() { click(385, 268); }
    void female() { click(500, 268); }
    void check_button() { click(175, 292); }
    std::optional<std::string> export_button() { return click(270, 292); }

    // Whether a colour shows anywhere in the rows y0 .. y1 - 1.
    bool shows(Rgb c, std::int32_t y0 = 0, std::int32_t y1 = 420) const {
        for (std::int32_t y = std::max(y0, 0); y < std::min(y1, canvas.height); ++y)
            for (std::int32_t x = 0; x < canvas.width; ++x) {
                const std::uint8_t* p = &canvas.pixels[(static_cast<std::size_t>(y) * canvas.width + x) * 4];
                if (p[0] == c[0] && p[1] == c[1] && p[2] == c[2]) return true;
            }
        return false;
    }
    // Whether a colour shows inside the rectangle.
    bool shows_in(Rgb c, ui::Rect r) const {
        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
            for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
                const std::uint8_t* p = &canvas.pixels[(static_cast<std::size_t>(y) * canvas.width + x) * 4];
                if (p[0] == c[0] && p[1] == c[1] && p[2] == c[2]) return true;
            }
        return false;
    }
    // How many of the report's line places (10 pixels apart from y0) show red text.
    int red_lines(std::int32_t y0) const {
        int n = 0;
        for (int i = 0; i < 12; ++i) n += shows(REPORT_RED, y0 + 10 * i, y0 + 10 * i + 8);
        return n;
    }
};

fs::path spec_path(const Tab& t, const std::string& id) { return t.folders.packages() / (id + ".nota"); }

void save_spec(const Tab& t, const std::string& id, const pack::PackageSpec& spec) {
    put(t.folders.packages(), id + ".nota", pack::write_spec(spec));
}

std::vector<std::string> sorted_files(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Starting, opening, new packages

TEST(PackagesTab, StartsOnTheFirstPackageOrOnAFreshOne) {
    Tab t;
    t.start();
    EXPECT_EQ(t.st.id, "my_pack");
    EXPECT_EQ(t.st.spec, fresh_spec("My pack"));
    EXPECT_EQ(t.st.selected, 0u);

    pack::PackageSpec b = fresh_spec("Bee");
    b.tiles = {"cave"};
    save_spec(t, "pack_b", b);
    put(t.folders.packages(), "pack_a.nota", "not a spec");
    put(t.folders.packages(), "Bad.nota", "");
    put(t.folders.packages(), "notes.txt", "");
    t.start();
    EXPECT_EQ(t.st.package_ids, (std::vector<std::string>{"pack_a", "pack_b"}));
    EXPECT_EQ(t.st.id, "pack_a");
    EXPECT_EQ(t.st.spec, fresh_spec("pack_a"));  // unreadable: fresh, titled with the id, and named
    EXPECT_TRUE(t.st.status.starts_with("packages/pack_a.nota: ")) << t.st.status;

    t.st.spec.title = "edited";
    t.row(0);  // the open row: nothing happens
    EXPECT_EQ(t.st.spec.title, "edited");
    t.row(1);
    EXPECT_EQ(t.st.id, "pack_b");
    EXPECT_EQ(t.st.selected, 1u);
    EXPECT_EQ(t.st.spec, b);
    EXPECT_TRUE(t.st.status.empty());
    fs::remove(spec_path(t, "pack_b"));
    t.st.status = "old";
    t.st.open("pack_b", t.folders);
    EXPECT_EQ(t.st.spec, fresh_spec("pack_b"));  // missing: nothing to lose, nothing to say
    EXPECT_TRUE(t.st.status.empty());
}

// A spec file that is there but does not read opens as a fresh spec, named in the status with the
// reader's error in the error colour; no export writes over it, whether it is open or its id is typed,
// and also once it reads again while the fresh spec still stands in for it. Once it is gone, nothing is
// lost by an export.
TEST(PackagesTab, ASpecFileThatDoesNotReadIsNamedAndNeverWrittenOver) {
    struct Case {
        const char* what;
        std::function<bool(const fs::path&)> make;  // makes the unreadable file at the path
        const char* reason;                          // the reader's error, when it is known on every build
    };
    const std::vector<Case> cases = {
        {"text that is no spec", [](const fs::path& p) { put(p.parent_path(), p.filename().string(), "(title: 3)"); return true; },
         nullptr},
        {"a folder", [](const fs::path& p) { return fs::create_directories(p); }, nullptr},
#ifndef _WIN32
        {"a named pipe", [](const fs::path& p) { fs::create_directories(p.parent_path()); return mkfifo(p.c_str(), 0600) == 0; },
         "not a regular file"},
#endif
    };
    const std::string refusal = "packages/pack_a.nota: could not be read, so no export writes over it";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tab t;
        test_support::add_env(t.work, "beach");
        save_spec(t, "pack_b", fresh_spec("Bee"));
        const fs::path broken = spec_path(t, "pack_a");
        ASSERT_TRUE(c.make(broken));
        const auto kept = [&] { return fs::is_regular_file(broken) ? test_support::read_all(broken) : std::string(); };
        const std::string before = kept();
        t.start();
        EXPECT_EQ(t.st.id, "pack_a");
        EXPECT_EQ(t.st.spec, fresh_spec("pack_a"));
        ASSERT_TRUE(t.st.status.starts_with("packages/pack_a.nota: ")) << t.st.status;
        EXPECT_GT(t.st.status.size(), std::string("packages/pack_a.nota: ").size());
        if (c.reason) {
            EXPECT_EQ(t.st.status, std::string("packages/pack_a.nota: ") + c.reason);
        }
        t.run();
        EXPECT_TRUE(t.shows(REPORT_RED, 310, 318));
        EXPECT_FALSE(t.shows(LIGHT, 310, 318));

        // The open package: refused before anything is written.
        t.env(0);
        EXPECT_FALSE(t.export_button());
        EXPECT_EQ(t.st.status, refusal);
        EXPECT_EQ(kept(), before);
        EXPECT_FALSE(fs::exists(t.folders.staging()));
        EXPECT_FALSE(fs::exists(t.folders.exports()));

        // Another package exported under its id.
        t.row(1);
        t.type(215, 42, "pack_a");
        EXPECT_FALSE(t.export_button());
        EXPECT_EQ(t.st.status, refusal);
        EXPECT_FALSE(t.export_button());  // no question that a second press would confirm
        EXPECT_EQ(t.st.status, refusal);
        EXPECT_EQ(kept(), before);

        // Mended on disk while the fresh spec stands in for it: still spared.
        t.row(0);
        fs::remove_all(broken);
        const std::string mended = pack::write_spec(fresh_spec("Mended"));
        put(t.folders.packages(), "pack_a.nota", mended);
        t.env(0);
        EXPECT_FALSE(t.export_button());
        EXPECT_EQ(t.st.status, refusal);
        EXPECT_EQ(test_support::read_all(broken), mended);

        // Gone: nothing is lost, the export goes ahead.
        fs::remove(broken);
        EXPECT_TRUE(t.export_button()) << t.st.status;
        EXPECT_EQ(pack::parse_spec(test_support::read_all(broken)), t.st.spec);
    }
}

TEST(PackagesTab, TheNewButtonTakesTheFirstFreeNumber) {
    Tab t;
    t.start();
    save_spec(t, "pack_1", fresh_spec("one"));
    save_spec(t, "pack_2", fresh_spec("two"));
    t.st.status = "old";
    t.st.report_lines = {"x: y"};
    t.new_button();
    EXPECT_EQ(t.st.id, "pack_3");
    EXPECT_EQ(t.st.spec, fresh_spec("pack_3"));
    EXPECT_EQ(t.st.selected, 2u);
    EXPECT_TRUE(t.st.status.empty());
    EXPECT_TRUE(t.st.report_lines.empty());
    EXPECT_FALSE(fs::exists(spec_path(t, "pack_3")));  // nothing written

    for (int n = 3; n <= 98; ++n) save_spec(t, "pack_" + std::to_string(n), fresh_spec("x"));
    t.new_button();
    EXPECT_EQ(t.st.id, "pack");
}

// ---------------------------------------------------------------------------------------------------
// Fields, ticks and the icon

TEST(PackagesTab, TheFieldsKeepOnlyWhatAnIdOrATitleMayHold) {
    Tab t;
    t.start();
    t.type(215, 42, "My-Pack 2");
    EXPECT_EQ(t.st.id, "y-ack2");
    t.commit("packages.id", std::string(40, 'a') + "\xC3\xA9");
    EXPECT_EQ(t.st.id, std::string(32, 'a'));
    // Capitals and blanks that are dropped take none of the id's room while it is typed.
    t.type(215, 42, "MY PACK " + std::string(30, 'p'));
    EXPECT_EQ(t.st.id, std::string(30, 'p'));
    t.type(215, 42, "MY PACK " + std::string(40, 'p'));
    EXPECT_EQ(t.st.id, std::string(32, 'p'));
    t.type(215, 58, "Fighters \xE2\x98\x85");
    EXPECT_EQ(t.st.spec.title, "Fighters \xE2\x98\x85");
    std::string long_title;
    for (int i = 0; i < 60; ++i) long_title += i % 2 ? "\xC3\xA9" : "t";
    t.commit("packages.title", long_title);
    EXPECT_EQ(t.st.spec.title, long_title.substr(0, 24 * 3));  // 48 characters: 24 of one byte, 24 of two
}

TEST(PackagesTab, TicksKeepTheirOrderAndTheIconFollowsTheButtons) {
    Tab t;
    test_support::add_enemy(t.work, "brawler");
    test_support::add_enemy(t.work, "kicker", "enemy3");
    test_support::add_env(t.work, "beach");
    put(t.work, "enemies/kicker.txt", "");  // another extension: the id is listed twice
    put(t.work, "combos/combos.nota", "(combos: [(id: \"one\", name: \"First\", moves: [Jab, Cross], unlock: Buy)])");
    t.start();
    t.run();
    EXPECT_EQ(t.st.skins, (std::vector<std::string>{"brawler", "kicker", "kicker"}));
    EXPECT_EQ(t.st.envs, std::vector<std::string>{"beach"});
    EXPECT_EQ(t.st.combos, std::vector<std::string>{"one"});

    t.head_icon();  // not shown yet
    EXPECT_EQ(t.st.spec.icon, pack::IconSrc{});
    t.skin(1);
    t.skin(0);
    t.combo(0);
    EXPECT_EQ(t.st.spec.enemies, (std::vector<std::string>{"kicker", "brawler"}));
    EXPECT_EQ(t.st.spec.combos, std::vector<std::string>{"one"});
    t.head_icon();
    EXPECT_EQ(t.st.spec.icon, pack::IconSrc::head("kicker", false));
    t.female();
    EXPECT_EQ(t.st.spec.icon, pack::IconSrc::head("kicker", true));
    t.skin(2);  // the second "kicker" row: every copy goes
    EXPECT_EQ(t.st.spec.enemies, std::vector<std::string>{"brawler"});
    EXPECT_EQ(t.st.spec.icon, pack::IconSrc::head("kicker", true));  // kept until another button
    t.env_icon();  // not shown: no environment ticked
    t.env(0);
    t.env_icon();
    EXPECT_EQ(t.st.spec.icon, pack::IconSrc::env("beach"));
    t.female();  // not shown for an environment
    EXPECT_EQ(t.st.spec.icon, pack::IconSrc::env("beach"));
    t.default_icon();
    EXPECT_EQ(t.st.spec.icon, pack::IconSrc{});
}

// An empty list or column says so in grey in its first row; one with an entry shows only its buttons.
TEST(PackagesTab, AnEmptyListSaysSoInItsFirstRow) {
    struct Case {
        const char* name;
        bool package, skin, env, combo;
    };
    const Case cases[] = {
        {"nothing at all", false, false, false, false},
        {"a package only", true, false, false, false},
        {"a character only", false, true, false, false},
        {"a terrain and a combo", false, false, true, true},
        {"everything", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tab t;
        if (c.package) save_spec(t, "pack_a", fresh_spec("A"));
        if (c.skin) test_support::add_enemy(t.work, "brawler");
        if (c.env) test_support::add_env(t.work, "beach");
        if (c.combo)
            put(t.work, "combos/combos.nota", "(combos: [(id: \"one\", name: \"First\", moves: [Jab, Cross], unlock: Buy)])");
        t.start();
        t.run();
        EXPECT_EQ(t.shows_in(GREY, {6, 56, 146, 13}), !c.package);
        EXPECT_EQ(t.shows_in(GREY, {170, 88, 140, 13}), !c.skin);
        EXPECT_EQ(t.shows_in(GREY, {320, 88, 140, 13}), !c.env);
        EXPECT_EQ(t.shows_in(GREY, {470, 88, 140, 13}), !c.combo);
        EXPECT_FALSE(t.shows_in(GREY, {6, 70, 146, 13}));  // never more than the one row
    }
}

// ---------------------------------------------------------------------------------------------------
// Check

TEST(PackagesTab, ACheckShowsSizesOrTheReportAndKeepsAnEarlierStatus) {
    Tab t;
    test_support::add_env(t.work, "beach");
    t.start();
    t.check_button();  // nothing ticked: the build's message alone
    EXPECT_EQ(t.st.report_lines, std::vector<std::string>{"select at least one skin, environment or combo"});
    EXPECT_TRUE(t.st.status.empty());
    EXPECT_EQ(t.red_lines(310), 1);

    t.env(0);
    t.check_button();
    const pack::Package p = *pack::build(t.work, t.st.spec, t.st.id, t.project.base, pack::builtin_combo_names());
    EXPECT_EQ(t.st.status, "5 files, " + std::to_string(p.report.bytes / 1024) + " KB");
    EXPECT_TRUE(t.st.report_lines.empty());
    EXPECT_TRUE(t.shows(OK_GREEN, 320, 328));
    EXPECT_TRUE(t.shows(LIGHT, 310, 318));
    t.run();
    EXPECT_TRUE(t.shows(OK_GREEN, 320, 328));

    put(t.work, "tiles/beach/env.nota", "(\n    after: 12,\n)\n");
    const std::string before = t.st.status;
    t.check_button();
    EXPECT_EQ(t.st.status, before);
    ASSERT_EQ(t.st.report_lines.size(), 1u);
    EXPECT_TRUE(t.st.report_lines[0].starts_with("tiles/beach/env.nota: ")) << t.st.report_lines[0];
    EXPECT_FALSE(t.shows(OK_GREEN));
    EXPECT_EQ(t.red_lines(320), 1);
}

// A line break in an id of the work folder shows escaped: one issue is one line, in the report and as
// the build's message alike.
TEST(PackagesTab, ControlCharactersInAReportLineShowEscaped) {
    Tab t;
    pack::ModCombosFile combos;
    combos.combos.push_back({"a\nb", "Split", {moves::MoveId::Jab, moves::MoveId::Cross}, ::combos::Unlock::buy()});
    put(t.work, "combos/combos.nota", pack::write_combos(combos));
    t.start();
    t.combo(0);
    t.check_button();
    ASSERT_FALSE(t.st.report_lines.empty());
    EXPECT_EQ(t.st.report_lines[0], "combos/combos.nota: bad combo id 'a\\nb'");
    t.st.spec.combos = {"x\ty"};
    t.check_button();
    EXPECT_EQ(t.st.report_lines, std::vector<std::string>{"combo 'x\\ty' not in the work folder"});
    t.run();
    EXPECT_EQ(t.red_lines(310), 1);
}

TEST(PackagesTab, AtMostEightReportLinesEachClipped) {
    Tab t;
    t.start();
    t.st.status = "s";
    for (int i = 0; i < 12; ++i) t.st.report_lines.push_back("line " + std::to_string(i));
    t.run();
    EXPECT_EQ(t.red_lines(320), 8);

    const std::string seventy(70, 'x');
    EXPECT_EQ(clip(seventy), seventy);
    EXPECT_EQ(clip(seventy + "yz"), seventy + "\u2026");
    std::string wide;
    for (int i = 0; i < 71; ++i) wide += "\xE6\xBC\xA2";
    EXPECT_EQ(clip(wide), wide.substr(0, 210) + "\u2026");
    EXPECT_EQ(clip(""), "");
}

// ---------------------------------------------------------------------------------------------------
// Export

TEST(PackagesTab, AnExportLeavesTheSpecTheStagedFilesAndTheZip) {
    Tab t;
    test_support::add_enemy(t.work, "brawler");
    t.start();
    t.skin(0);
    t.head_icon();
    put(t.folders.staging(), "my_pack/stale.txt", "from an older export");

    const auto path = t.export_button();
    ASSERT_TRUE(path) << t.st.status;
    const fs::path zip = t.folders.exports() / "my_pack.zip";
    EXPECT_EQ(*path, art::path_text(zip));
    EXPECT_EQ(t.st.status, *path);
    EXPECT_FALSE(t.shows(OK_GREEN));  // not in the frame of the export
    EXPECT_EQ(pack::parse_spec(test_support::read_all(spec_path(t, "my_pack"))), t.st.spec);

    const pack::Package p = *pack::build(t.work, t.st.spec, "my_pack", t.project.base, pack::builtin_combo_names());
    std::vector<std::string> want;
    for (const pack::PackFile& f : p.files) want.push_back(f.path);
    EXPECT_EQ(sorted_files(t.folders.staging() / "my_pack"), want);
    for (const pack::PackFile& f : p.files)
        EXPECT_EQ(test_support::read_all(t.folders.staging() / "my_pack" / f.path), std::string(f.bytes.begin(), f.bytes.end()));
    std::vector<std::string> entries;
    for (const std::string& w : want) entries.push_back("my_pack/" + w);
    EXPECT_EQ(test_support::zip_entries(zip), entries);

    t.run();
    EXPECT_TRUE(t.shows(OK_GREEN, 320, 328));  // the path's status with no report lines

    // A changed id writes a second spec and ZIP file; the first ones stay.
    t.type(215, 42, "second");
    ASSERT_TRUE(t.export_button()) << t.st.status;
    EXPECT_TRUE(fs::exists(spec_path(t, "my_pack")));
    EXPECT_TRUE(fs::exists(spec_path(t, "second")));
    EXPECT_TRUE(fs::exists(t.folders.exports() / "my_pack.zip"));
    EXPECT_TRUE(fs::exists(t.folders.exports() / "second.zip"));
}

TEST(PackagesTab, AFailedExportIsNeverMarkedOkAndNamesItsFirstError) {
    Tab t;
    test_support::add_enemy(t.work, "brawler");
    test_support::add_env(t.work, "beach");
    put(t.work, "i18n/names.nota", "{\"brawler\": {\"de\": \"Raufer\"}}");  // a warning first ...
    put(t.work, "tiles/beach/env.nota", "(\n    after: 12,\n)\n");        // ... then an error
    t.start();

    // Before any report: an empty id, then a build that fails.
    t.commit("packages.id", "");
    EXPECT_FALSE(t.export_button());
    EXPECT_EQ(t.st.status, "bad package id");
    t.run();
    EXPECT_FALSE(t.shows(OK_GREEN));
    // A refusal shows in the error colour, as every refusal does.
    EXPECT_TRUE(t.shows(REPORT_RED, 310, 318));
    EXPECT_FALSE(t.shows(LIGHT, 310, 318));
    EXPECT_FALSE(fs::exists(t.folders.packages()));
    t.type(215, 42, "p");
    EXPECT_FALSE(t.export_button());
    EXPECT_EQ(t.st.status, "select at least one skin, environment or combo");
    EXPECT_TRUE(t.st.report_lines.empty());
    EXPECT_FALSE(t.shows(OK_GREEN));
    EXPECT_TRUE(fs::exists(spec_path(t, "p")));  // the package spec is saved before the build
    t.run();
    EXPECT_FALSE(t.shows(OK_GREEN));

    // A report with errors: the first error is the status, every issue a red line.
    t.skin(0);
    t.env(0);
    EXPECT_FALSE(t.export_button());
    ASSERT_EQ(t.st.report_lines.size(), 2u);
    EXPECT_TRUE(t.st.report_lines[0].starts_with("i18n/names.nota: ")) << t.st.report_lines[0];
    EXPECT_EQ(t.st.status, t.st.report_lines[1]);
    EXPECT_FALSE(fs::exists(t.folders.staging() / "p"));
    EXPECT_FALSE(fs::exists(t.folders.exports()));

    // After a clean check, a failing export still takes the mark away.
    put(t.work, "tiles/beach/env.nota", "(\n    after: 2,\n)\n");
    t.check_button();
    EXPECT_TRUE(t.st.status_ok);
    fs::remove(t.work / "tiles/beach/ground.png");
    EXPECT_FALSE(t.export_button());
    EXPECT_TRUE(t.st.status.starts_with("tiles/beach/ground.png: ")) << t.st.status;
    t.st.report_lines.clear();
    t.run();
    EXPECT_FALSE(t.shows(OK_GREEN));
}

TEST(PackagesTab, ExportingOverAnotherPackageAsksFirst) {
    Tab t;
    test_support::add_env(t.work, "beach");
    pack::PackageSpec other = fresh_spec("Other");
    other.tiles = {"beach"};
    save_spec(t, "other", other);
    put(t.folders.exports(), "other.zip", "the other package");
    t.start();
    t.new_button();
    t.env(0);
    t.type(215, 42, "other");
    EXPECT_FALSE(t.export_button());
    EXPECT_EQ(t.st.status, "package 'other' exists: press Export again to overwrite it");
    EXPECT_FALSE(t.shows(OK_GREEN));
    EXPECT_EQ(pack::parse_spec(test_support::read_all(spec_path(t, "other"))), other);
    EXPECT_EQ(test_support::read_all(t.folders.exports() / "other.zip"), "the other package");

    // Editing the id drops the question; asked again, a second press overwrites.
    t.type(215, 42, "other");
    EXPECT_FALSE(t.export_button());
    EXPECT_TRUE(t.export_button()) << t.st.status;
    EXPECT_EQ(pack::parse_spec(test_support::read_all(spec_path(t, "other")))->title, "pack_1");
    EXPECT_NE(test_support::read_all(t.folders.exports() / "other.zip"), "the other package");
    // Now it is this package's own: no more questions.
    EXPECT_TRUE(t.export_button()) << t.st.status;

    // An opened package exports under its own id without a question.
    t.row(0);
    EXPECT_EQ(t.st.id, "other");
    EXPECT_TRUE(t.export_button()) << t.st.status;
}

TEST(PackagesTab, TheOldStagingFolderGoesWithoutFollowingLinks) {
    Tab t;
    test_support::add_env(t.work, "beach");
    const fs::path outside = t.dir.path() / "outside";
    put(outside, "keep.txt", "keep me");
    put(t.folders.staging(), "my_pack/old/file.txt", "old");
    std::error_code ec;
    fs::create_directory_symlink(outside, t.folders.staging() / "my_pack" / "old" / "link", ec);
    if (ec) GTEST_SKIP() << "no links here: " << ec.message();
    t.start();
    t.env(0);
    ASSERT_TRUE(t.export_button()) << t.st.status;
    EXPECT_EQ(test_support::read_all(outside / "keep.txt"), "keep me");
    EXPECT_FALSE(fs::exists(t.folders.staging() / "my_pack" / "old"));

    // The staging folder itself a link: the link goes, its target stays.
    fs::remove_all(t.folders.staging() / "my_pack");
    fs::create_directory_symlink(outside, t.folders.staging() / "my_pack");
    ASSERT_TRUE(t.export_button()) << t.st.status;
    EXPECT_EQ(test_support::read_all(outside / "keep.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(t.folders.staging() / "my_pack"));
}

// Every entry under a folder with what a file holds (its size past a few bytes), links not followed, by
// relative path.
std::vector<std::pair<std::string, std::string>> contents(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string held = it->is_regular_file() && !it->is_symlink() ? test_support::read_all(it->path()) : "";
        if (held.size() > 16) held = std::to_string(held.size()) + " bytes";
        out.emplace_back(it->path().lexically_relative(folder).generic_string(), std::move(held));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A package spec outside the workshop.
constexpr const char* OUTSIDE_SPEC = "(title: \"Outside\")\n";

// An export in the workshop `root`, whose entry `link` is a link to a folder or file outside it: refused
// with `refusal` before anything is written, the outside left as it was.
void expect_refused_before_any_write(const fs::path& root, const fs::path& outside, const std::string& link,
                                     const std::string& refusal) {
    Tab t(root);
    test_support::add_env(t.work, "beach");
    const auto before = contents(outside);
    t.start();
    t.env(0);
    EXPECT_FALSE(t.export_button());
    EXPECT_EQ(t.st.status, refusal);
    EXPECT_EQ(contents(outside), before);
    for (const char* folder : {"packages", "staging", "exports"}) {
        if (link.starts_with(folder)) continue;
        EXPECT_FALSE(fs::exists(root / folder)) << folder;
    }
    const auto kind = links::entry_kind(root / link);
    EXPECT_TRUE(kind && *kind == links::EntryKind::Link) << link;
}

// A link below the workshop folder on the way to the spec file, the staging folder or the ZIP file would
// carry the export out of the workshop (and the removal of an old staging folder with it).
TEST(PackagesTab, AnExportWritesNothingThroughALinkInTheWorkshop) {
    struct Case {
        const char* link;    // under the workshop, to the outside folder or to one of its files
        const char* target;  // that file; none for the folder
        const char* refusal;
    };
    const Case cases[] = {
        {"packages", nullptr, "packages/my_pack.nota: packages is a link"},
        {"packages/my_pack.nota", "my_pack.nota", "packages/my_pack.nota: packages/my_pack.nota is a link"},
        {"staging", nullptr, "staging: staging is a link"},
        {"exports", nullptr, "exports/my_pack.zip: exports is a link"},
        {"exports/my_pack.zip", "my_pack.zip", "exports/my_pack.zip: exports/my_pack.zip is a link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        test_support::TempDir dir;
        const fs::path root = dir.path() / "workshop", outside = dir.path() / "outside";
        // What an export through the link would write over or remove (a spec that reads, so that only the
        // link stands in the way).
        put(outside, "my_pack.nota", OUTSIDE_SPEC);
        ASSERT_TRUE(pack::parse_spec(OUTSIDE_SPEC));
        put(outside, "my_pack.zip", "keep");
        put(outside, "my_pack/keep.txt", "keep");
        fs::create_directories((root / c.link).parent_path());
        std::error_code ec;
        if (!c.target) fs::create_directory_symlink(outside, root / c.link, ec);
        else fs::create_symlink(outside / c.target, root / c.link, ec);
        if (ec) GTEST_SKIP() << "no links here: " << ec.message();
        expect_refused_before_any_write(root, outside, c.link, c.refusal);
    }
}

// A thread swaps the workshop's packages, staging or exports folder for a link to a folder outside and
// back while the package is exported again and again: each export either writes inside the workshop or
// is refused, and nothing outside is written or removed.
TEST(PackagesTab, AFolderSwappedForALinkDuringExportsNeverTakesAByteOutside) {
    for (const std::string_view swapped : {pack::PACKAGES, pack::STAGING, pack::EXPORTS}) {
        SCOPED_TRACE(swapped);
        Tab t;
        test_support::add_enemy(t.work, "brawler");
        t.start();
        t.skin(0);
        const fs::path outside = t.dir.path() / "outside";
        put(outside, "keep.txt", "keep");
        put(outside, "my_pack/keep.txt", "keep");
        test_support::Swapper swapper(t.folders.root / swapped, outside);
        if (!swapper.ok()) GTEST_SKIP() << "no folder swapped for a link here: " << swapper.why();
        for (int i = 0; i < 100; ++i) {
            swapper.next();
            t.st.confirm = t.st.id;  // an earlier export's spec is this package's own: no question in between
            (void)export_package(t.st, t.work, t.project.base, t.folders);  // refused or written: both are fine
        }
        swapper.stop();
        EXPECT_EQ(test_support::tree_of(outside), "keep.txt\nmy_pack\nmy_pack/keep.txt\n");
    }
}

// The same refusals with links that ctest made before the program ran (app_workshop_links_setup),
// so that the Windows build under Wine, which cannot make one itself, meets them too:
// TAVVIK_WORKSHOP_LINKS names a folder with "packages", "staging" and "exports", each holding a workshop
// "ws" whose folder of that name is a link to "out" beside it, which holds "my_pack.nota" (a spec that
// reads), "my_pack.zip" and "my_pack/keep.txt".
TEST(PackagesTab, LinksMadeBeforeTheProgramRanStopTheExport) {
    const char* env = std::getenv("TAVVIK_WORKSHOP_LINKS");
    if (!env || !*env) GTEST_SKIP() << "TAVVIK_WORKSHOP_LINKS is not set";
    const fs::path base(env);
    const std::pair<const char*, const char*> cases[] = {
        {"packages", "packages/my_pack.nota: packages is a link"},
        {"staging", "staging: staging is a link"},
        {"exports", "exports/my_pack.zip: exports is a link"},
    };
    for (const auto& [link, refusal] : cases) {
        SCOPED_TRACE(link);
        expect_refused_before_any_write(base / link / "ws", base / link / "out", link, refusal);
        EXPECT_EQ(test_support::read_all(base / link / "out" / "my_pack.nota"), OUTSIDE_SPEC);
    }
}

TEST(RemoveTree, RemovesFilesAndFoldersAndMissingIsNoFailure) {
    test_support::TempDir dir;
    put(dir.path(), "t/a/b/c.txt", "x");
    put(dir.path(), "t/d.txt", "y");
    ASSERT_TRUE(remove_tree(dir.path() / "t"));
    EXPECT_FALSE(fs::exists(dir.path() / "t"));
    EXPECT_TRUE(remove_tree(dir.path() / "t"));
    EXPECT_TRUE(remove_tree(dir.path() / "none" / "deeper"));
}

TEST(RemoveTree, LinksMadeByTheHost) {
    const char* env = std::getenv("TAVVIK_STAGE_LINKS");
    if (!env || !*env) GTEST_SKIP() << "runs on the links that ctest's setup makes (TAVVIK_STAGE_LINKS)";
    const fs::path base = env;
    std::error_code ec;
    const auto present = [&](const fs::path& p) { return fs::exists(fs::symlink_status(p, ec)); };
#ifdef _WIN32
    // Wine shows a Unix link to a folder as a reparse point it cannot remove as itself: refused, with the
    // links and their targets (an empty one too) left as they were. A Unix link to a file looks like the
    // file itself there, so that case runs natively only.
    for (const char* name : {"tree", "top"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(remove_tree(base / name));
    }
    EXPECT_TRUE(present(base / "tree" / "sub" / "link"));
    EXPECT_TRUE(present(base / "tree" / "sub" / "empty_link"));
    EXPECT_TRUE(present(base / "top"));
    EXPECT_TRUE(fs::is_directory(base / "empty"));
#else
    for (const char* name : {"tree", "top", "files"}) {
        SCOPED_TRACE(name);
        auto r = remove_tree(base / name);
        ASSERT_TRUE(r) << r.error();
        EXPECT_FALSE(present(base / name));
    }
    EXPECT_TRUE(fs::is_directory(base / "empty"));
#endif
    EXPECT_EQ(test_support::read_all(base / "outside" / "keep.txt"), "keep\n");
}

// ---------------------------------------------------------------------------------------------------
// Lists

TEST(PackageLists, SlugsAndEnemyStemsSortedByBytes) {
    test_support::TempDir dir;
    for (const char* name : {"b-2.nota", "a_1.nota", "Caps.nota", ".nota", "x.nota.bak", "c.txt", "a.b.nota"})
        put(dir.path(), name, "");
    fs::create_directories(dir.path() / "folder.nota");
    EXPECT_EQ(list_slugs(dir.path()), (std::vector<std::string>{"a_1", "b-2", "folder"}));
    EXPECT_TRUE(list_slugs(dir.path() / "missing").empty());

    for (const char* name : {"b.nota", "a.nota", "a.json", "c", "d-e.nota", ".hidden", "x.y.nota", "Up.nota"})
        put(dir.path() / "enemies", name, "");
    EXPECT_EQ(list_enemies(dir.path()), (std::vector<std::string>{"a", "a", "b", "c"}));
    EXPECT_TRUE(list_enemies(dir.path() / "missing").empty());
}

// ---------------------------------------------------------------------------------------------------
// End to end through the buttons

TEST(ExportEndToEnd, WriteTheZip) {
    const char* env = std::getenv("TAVVIK_EXPORT_OUT");
    test_support::TempDir scratch;
    const fs::path out = env && *env ? fs::absolute(env) : scratch.path();
    fs::remove_all(out);
    Tab t(out / "workshop");
    test_support::add_enemy(t.work, "brawler");
    test_support::add_env(t.work, "beach", 4);
    t.start();
    t.run();
    EXPECT_EQ(t.st.skins, std::vector<std::string>{"brawler"});
    EXPECT_EQ(t.st.envs, std::vector<std::string>{"beach"});
    t.type(215, 58, "Beach brawl");
    t.skin(0);
    t.env(0);
    t.head_icon();
    t.check_button();
    EXPECT_TRUE(t.st.report_lines.empty()) << testing::PrintToString(t.st.report_lines);
    const auto path = t.export_button();
    ASSERT_TRUE(path) << t.st.status;

    const std::vector<std::string> entries = {
        "my_pack/characters/brawler_female/atlas.png", "my_pack/characters/brawler_female/character.nota",
        "my_pack/characters/brawler_male/atlas.png",   "my_pack/characters/brawler_male/character.nota",
        "my_pack/enemies/brawler.nota",                "my_pack/icon.png",
        "my_pack/mod.nota",                            "my_pack/tiles/beach/env.nota",
        "my_pack/tiles/beach/ground.png",              "my_pack/tiles/beach/platform.png"};
    EXPECT_EQ(test_support::zip_entries(fs::path(*path)), entries);
    std::string listed;
    for (const std::string& e : entries) listed += e + "\n";
    put(out, "expected.txt", listed);
}

TEST(ExportEndToEnd, TheUnpackedFilesPassTheCheckAgain) {
    const char* env = std::getenv("TAVVIK_EXPORT_OUT");
    if (!env || !*env) GTEST_SKIP() << "runs after export_unzip.py (TAVVIK_EXPORT_OUT)";
    const fs::path unpacked = fs::absolute(env) / "unpacked";
    const fs::path top = unpacked / "my_pack";
    std::vector<pack::PackFile> files;
    ASSERT_TRUE(pack::collect_walk(top, top, files));
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    // As many as the ZIP file listed.
    const std::string listed = test_support::read_all(fs::absolute(env) / "expected.txt");
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(files.size(), static_cast<std::size_t>(std::count(listed.begin(), listed.end(), '\n')));
    const pack::Report r = pack::validate(files, pack::builtin_combo_names());
    EXPECT_TRUE(r.passes());
    EXPECT_TRUE(r.issues.empty());
    // What was unpacked is what was staged, byte for byte.
    std::vector<pack::PackFile> staged;
    const fs::path staging = fs::absolute(env) / "workshop" / "staging" / "my_pack";
    ASSERT_TRUE(pack::collect_walk(staging, staging, staged));
    std::sort(staged.begin(), staged.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    EXPECT_EQ(files, staged);
}

}  // namespace
