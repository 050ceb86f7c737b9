// Test support: the whole editor opened on a scratch work folder, for tests of the shell.
#pragma once

#include <cstdint>
#include <filesystem>

#include "app/editor/editor.hpp"

namespace test_support {

// The editor in workshop mode on the work folder `root` (made when missing), on the shipped assets, in
// the language given (0: English). A failure to open fails the test and stops the program.
editor::Editor workshop_editor(const std::filesystem::path& root, std::uint8_t lang = 0);

}  // namespace test_support
