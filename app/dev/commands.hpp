// commands: the dispatch of the developer commands. `main` reads the command line (cli) and loads the
// assets; when a developer option holds a folder, the first of the order of precedence runs here with a
// fresh painter over the assets. A failure is printed to standard error behind the command's prefix
// ("dump: {}", "anim: {}", ...) and gives exit code 1; success prints nothing of its own and gives 0.
#pragma once

#include <filesystem>
#include <string>

#include "app/assets/art.hpp"
#include "app/host/cli.hpp"
#include "app/paint/view.hpp"
#include "sim/base/result.hpp"

namespace commands {

// Runs one command with the painter into `dir`, the folder work around it included (the ground sheets
// make their folder first; the item dump and the full dump try to make it and go on either way).
Result<void> run(cli::DevCommand c, paint::View& view, const std::filesystem::path& dir);

// The whole dispatch of `main`: a fresh painter over the assets, the command, its message behind its
// prefix on failure. The process's exit code.
int dispatch(cli::DevCommand c, art::Assets assets, const std::filesystem::path& dir);

}  // namespace commands
