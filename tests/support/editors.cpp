// Test support: the whole editor opened on a scratch work folder. See editors.hpp.

#include "tests/support/editors.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/project_copy.hpp"

namespace test_support {

editor::Editor workshop_editor(const std::filesystem::path& root, std::uint8_t lang) {
    auto opened = editor::Editor::open(shipped_dir(), root, std::nullopt, true, lang);
    if (!opened) {
        ADD_FAILURE() << opened.error();
        std::abort();
    }
    return std::move(*opened);
}

}  // namespace test_support
