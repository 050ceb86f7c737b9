/*
 * Compares each text compiled into the program with its asset file under the source tree, so an
 * embedded copy that no longer matches its file fails here.
 */
#include "embedded.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string read_file(const std::string& path) {
    // Binary mode keeps line ends untranslated, which a byte-for-byte comparison needs on Windows.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened yields no characters, so the result is empty rather than an
    // error.
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Embedded, TheProgramCarriesTheAssetTextsByteForByte) {
    struct Case {
        const char* file;
        std::string_view text;
    };
    const Case cases[] = {
        {"characters/skeleton.nota", embedded::skeleton_nota()},
        {"characters/layout_humanoid.nota", embedded::layout_humanoid_nota()},
        {"anim/clips.nota", embedded::clips_nota()},
        {"combos/combos.nota", embedded::combos_nota()},
        {"enemies/enemy1.nota", embedded::enemy_enemy1_nota()},
        {"enemies/chicken1.nota", embedded::enemy_chicken1_nota()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string on_disk = read_file(std::string(TAVVIK_SOURCE_DIR) + "/assets/" + c.file);
        // Catches a missing or unreadable asset, which reads as "", and ends the whole test,
        // leaving later cases unchecked.
        ASSERT_FALSE(on_disk.empty());
        EXPECT_EQ(c.text, on_disk);
    }
}
