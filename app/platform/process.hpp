// process: what the program asks of the operating system about itself: its console, its arguments as
// UTF-8, where its executable lies and the name it was started under, environment values, the names of
// its threads and its DPI awareness. The one place besides the window and sound layers that talks to the
// system; every other module asks here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace process {

// Joins the console of the parent process, so that printed messages reach the terminal the program was
// started from, and switches standard output and error to binary (no "\r" added before "\n"); does
// nothing where the system needs it not.
void attach_console();

// The command line's arguments after the program's name, as UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// The running executable's file, when the system tells it.
std::optional<std::filesystem::path> executable_path();

// The name the program was started under: on Linux argv[0] (a link named tavvik-editor to the game's
// binary counts as the editor), else the executable's file.
std::optional<std::filesystem::path> invoked_path(int argc, char** argv);

// The names of the user's locales, most specific first, for choosing a language: on Windows the user
// interface language's name, then the user's default locale name (each only when the system gives one);
// elsewhere the values of LC_ALL, LC_MESSAGES and LANG that are set, in that order.
std::vector<std::string> locale_names();

// Names the calling thread for debuggers and process lists (names are ASCII); failures are ignored.
void name_thread(const char* name);

// Tells the system that the program draws at the real pixel size of the screen.
void dpi_aware();

}  // namespace process
