/*
 * Checks that the outfit list mirrors the enemy catalog entry by entry, in the same order and with
 * the same values.
 */
#include "sim/catalog/outfits.hpp"

#include <gtest/gtest.h>

TEST(Outfits, OneOutfitPerEnemyTypeInCatalogOrder) {
    const campaign::EnemyCatalog cat = campaign::EnemyCatalog::builtin();
    const std::vector<outfits::Outfit> list = outfits::catalog(cat.defs);
    // Stops on a size mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(list.size(), cat.defs.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const campaign::EnemyDef& d = cat.defs[i];
        SCOPED_TRACE(d.id);
        EXPECT_EQ(list[i].id, d.id);
        EXPECT_EQ(list[i].enemy, d.id);
        EXPECT_EQ(list[i].atlas_male, d.atlas_male);
        EXPECT_EQ(list[i].atlas_female, d.atlas_female);
        EXPECT_EQ(list[i].tier, d.tier);
        EXPECT_EQ(list[i].name_key(), "outfit_" + d.id);
    }
    // Fixed names catch a changed built-in catalog, which the loop would not notice because it
    // compares with that catalog.
    EXPECT_EQ(list.front().atlas_male, "enemy1");
    EXPECT_EQ(list[5].name_key(), "outfit_enemy6");
    EXPECT_EQ(list.back().id, "chicken1");
    EXPECT_TRUE(outfits::catalog({}).empty());
}
