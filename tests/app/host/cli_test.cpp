// The command line: immediate actions, values taken whatever they look like, later values winning,
// precedence of the developer commands, and the editor's name.
#include "app/host/cli.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using cli::Action;
using cli::DevCommand;

// Parses the arguments without a program name in front. An `env` left out stands for a variable
// that is not set, which differs from one set to an empty string.
cli::Args read(std::vector<std::string> args, std::optional<std::string> env = std::nullopt) {
    return cli::parse(args, std::move(env));
}

// The folder slots are indexed by the enumerator's value. The "<unset>" text keeps an empty slot
// apart from a slot that holds an empty path.
std::string dev_folder(const cli::Args& a, DevCommand c) {
    const auto& f = a.dev[static_cast<std::size_t>(c)];
    return f ? f->string() : "<unset>";
}

TEST(CommandLine, ImmediateActionsStopTheReading) {
    struct Case {
        std::vector<std::string> args;
        Action want;
    };
    // Names match exactly, so the last row's near misses leave the action at Run. With
    // "--audio-test" before "--help" the first immediate action wins.
    const Case cases[] = {
        {{}, Action::Run},
        {{"--version", "--dump", "A"}, Action::Version},
        {{"--dump", "A", "--help"}, Action::Help},
        {{"--audio-test", "--help"}, Action::AudioTest},
        {{"--dump", "--help"}, Action::Run},  // --help is the dump folder here
        {{"--HELP", "-h", "help"}, Action::Run},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const cli::Args a = read(c.args);
        EXPECT_EQ(a.action, c.want);
        // The dump folder must be gone whether it stood before the action, as in the Help row, or
        // after it, as in the Version row.
        if (c.want != Action::Run) {
            EXPECT_FALSE(a.dev_command().has_value()) << "options before it have no effect";
        }
    }
    // Run alone would also result if "--help" were ignored; this shows it was taken as the folder.
    EXPECT_EQ(dev_folder(read({"--dump", "--help"}), DevCommand::Dump), "--help");
}

TEST(CommandLine, ValuesAndTheirAbsence) {
    // The backend starts as "auto", the environment replaces that, and a value on the command line
    // replaces both.
    EXPECT_EQ(read({}).backend, "auto");
    EXPECT_EQ(read({}, "").backend, "") << "an empty environment value counts";
    EXPECT_EQ(read({"--backend"}, "x11").backend, "x11") << "a missing value keeps the name";
    EXPECT_EQ(read({"--backend", "wayland", "--backend"}).backend, "wayland");
    EXPECT_EQ(read({"--backend", "x11"}, "auto").backend, "x11");

    EXPECT_EQ(dev_folder(read({"--dump"}), DevCommand::Dump), "<unset>") << "last argument without a value";
    // A trailing option clears the folder A stored earlier, whereas a trailing "--backend" keeps
    // its earlier value.
    EXPECT_EQ(dev_folder(read({"--dump", "A", "--dump"}), DevCommand::Dump), "<unset>") << "unset again";
    EXPECT_EQ(dev_folder(read({"--dump", "A", "--dump", "B"}), DevCommand::Dump), "B");
    EXPECT_EQ(read({"--editor-open", "enemy3"}).editor_open, "enemy3");
    EXPECT_FALSE(read({"--editor-open", "x", "--editor-open"}).editor_open.has_value());

    struct Scale {
        const char* text;
        std::optional<std::int32_t> want;
    };
    // The whole text must be a number that fits 32 bits: 2147483647 passes, one more gives none.
    // The minimum is written as a subtraction because the literal 2147483648 does not fit an int.
    for (const Scale& s : {Scale{"3", 3}, Scale{"+4", 4}, Scale{"-2", -2}, Scale{"2147483647", 2147483647},
                           Scale{"-2147483648", -2147483647 - 1}, Scale{"2147483648", std::nullopt},
                           Scale{"3x", std::nullopt}, Scale{" 3", std::nullopt}, Scale{"", std::nullopt},
                           Scale{"+", std::nullopt}, Scale{"0x10", std::nullopt}}) {
        SCOPED_TRACE(s.text);
        // The leading 5 proves that a bad value erases an earlier good one: "3x" gives none, not
        // 5.
        EXPECT_EQ(read({"--editor-scale", "5", "--editor-scale", s.text}).editor_scale, s.want);
    }
}

TEST(CommandLine, PrecedenceNotOrderPicksTheCommand) {
    EXPECT_EQ(read({"--dump", "A", "--dump-items", "B"}).dev_command(), DevCommand::DumpItems);
    EXPECT_EQ(read({"--dump-items", "B", "--ground-sheets", "G"}).dev_command(), DevCommand::GroundSheets);
    EXPECT_EQ(read({"--anim", "A", "--anim-sheets", "S"}).dev_command(), DevCommand::AnimSheets);
    EXPECT_FALSE(read({"--workshop", "stray", "--unknown"}).dev_command().has_value());
    // The table is indexed by enumerator, so its rows must keep the enum's order.
    EXPECT_EQ(cli::DEV_COMMANDS[static_cast<std::size_t>(DevCommand::PunchReachW)].prefix, "punch-reach-w");
}

TEST(CommandLine, EditorModeAndName) {
    EXPECT_FALSE(read({"--workshop"}).editor_mode(false)) << "--workshop alone runs the game";
    EXPECT_TRUE(read({"--editor"}).editor_mode(false));
    EXPECT_TRUE(read({"--editor-shot", "D"}).editor_mode(false));
    // A true argument is enough by itself, without any option.
    EXPECT_TRUE(read({}).editor_mode(true));

    struct Name {
        const char* path;
        bool editor;
    };
    // Only the last path component counts, in any letter case, so a path ending in a slash has no
    // name to match.
    for (const Name& n : {Name{"C:/games/tavvik-editor.exe", true}, Name{"TAVVIK-EDITOR.EXE", true},
                          Name{"/usr/bin/tavvik-editor", true}, Name{"tavvik-editor-2.exe", false},
                          Name{"tavvik.exe", false}, Name{"", false}, Name{"/usr/bin/", false}}) {
        SCOPED_TRACE(n.path);
        EXPECT_EQ(cli::is_editor_path(n.path), n.editor);
    }
    // The version is spelled out here, so this test must change whenever the program's version
    // does.
    EXPECT_EQ(cli::version_line(false), "tavvik 0.5.30");
    EXPECT_EQ(cli::version_line(true), "tavvik-editor 0.5.30");
    EXPECT_EQ(cli::usage(true), "tavvik-editor [--version] [--editor-scale N] [--editor-open ID]");
}

}  // namespace
