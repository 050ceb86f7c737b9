// Test support: an editor canvas held to a committed picture. With TAVVIK_REGEN_GOLDEN=1 the picture is
// written anew and the test skipped; otherwise a canvas that differs fails the test, names the first
// pixel that differs and is written into the working folder for a look.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/toolkit/canvas.hpp"

namespace test_support {

// `file` is the golden PNG; `drawn` the file name the differing canvas is written under; `program` the
// test program that regenerates the picture, named in the failure when the golden cannot be read.
void expect_golden_canvas(const editor::ui::Canvas& canvas, const std::filesystem::path& file,
                          const std::string& drawn, std::string_view program);

}  // namespace test_support
