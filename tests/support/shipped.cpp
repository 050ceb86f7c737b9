/*
 * Loads the asset tree on first call and keeps the result, so a failed load is reported once and
 * stays an empty set.
 */
#include "tests/support/shipped.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace test_support {

const art::Assets& shipped_assets() {
    static const art::Assets assets = [] {
        auto a = art::load(std::filesystem::path(TAVVIK_SOURCE_DIR) / "assets");
        if (!a) {
            ADD_FAILURE() << a.error();
            return art::Assets{};
        }
        return std::move(*a);
    }();
    return assets;
}

}  // namespace test_support
