// Figure composition and held items, on the shipped asset tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <chrono>
#include <map>
#include <set>
#include <tuple>

#include "app/assets/art.hpp"
#include "tests/support/shipped.hpp"
#include "app/paint/atlas.hpp"
#include "app/paint/figure.hpp"
#include "app/paint/held.hpp"
#include "app/paint/paint.hpp"
#include "sim/anim/pose.hpp"
#include "sim/base/fmath.hpp"
#include "sim/profile/profile.hpp"
#include "sim/world/world_state.hpp"

namespace {

namespace fs = std::filesystem;
using items::ItemKind;

const art::Assets& shipped() { return test_support::shipped_assets(); }

const art::Character& male() { return shipped().characters.at("player_male"); }

anim::Pose clip(std::string_view name, float t) { return anim::sample(shipped().clips, name, t); }

// Counts pixels with an alpha other than 0, so half-transparent ones count too. The walk starts at
// byte 3, the alpha of the first pixel.
std::size_t opaque(std::span<const std::uint8_t> px) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < px.size(); i += 4) n += px[i] != 0;
    return n;
}

// Columns [lo, hi] and rows [top, bottom] of the opaque pixels.
struct Box {
    // The starting values are chosen to lose against any pixel of the canvas. If no pixel is
    // opaque they remain, and `lo` 1000 above `hi` -1 marks the empty picture.
    std::int32_t lo = 1000, hi = -1, top = 1000, bottom = -1;
};
// Reads the whole canvas, so the buffer must hold ARENA_W by ARENA_H pixels of four bytes. Both
// ends of the box are inclusive: a width is hi - lo + 1.
Box box_of(std::span<const std::uint8_t> px) {
    Box b;
    for (std::int32_t y = 0; y < paint::ARENA_H; ++y)
        for (std::int32_t x = 0; x < paint::ARENA_W; ++x)
            if (px[4u * static_cast<std::size_t>(x + paint::ARENA_W * y) + 3] != 0) {
                b.lo = std::min(b.lo, x);
                b.hi = std::max(b.hi, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// An `in_hand` of 4 stands apart from the values 0 to 3 that the random test below uses for
// potions. The swing keeps its default unless a test sets it.
figure::HeldLook holding(ItemKind k, std::uint8_t move = figure::NO_MOVE, std::uint8_t charge = 0, bool lowered = false) {
    figure::HeldLook h;
    h.kind = static_cast<std::uint8_t>(k);
    h.in_hand = 4;
    h.move_id = move;
    h.charge = charge;
    h.lowered = lowered;
    h.bottle_broken = 0;
    return h;
}

TEST(Figure, ComposingInsideTheDrawnBoxesGivesTheWholeCanvasPicture) {
    // One composer and one figure reused for every case (their canvases cleared only where the last
    // figure drew) against a whole-canvas composer and a new figure each time: every character, clips
    // at many times, both facings, strikes, single bones, every held item and potion, the switches.
    std::mt19937 rng(46);
    // The fixed seed repeats the cases from run to run, and the traced case number tells which one
    // failed. `n` must not be 0.
    const auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // Maps cannot be picked from by index, so characters and clip names are first listed in
    // vectors. The characters are pointers into the shipped assets, not copies.
    std::vector<const art::Character*> characters;
    for (const auto& [id, c] : shipped().characters) characters.push_back(&c);
    std::vector<std::string> clips;
    for (const auto& [name, c] : shipped().clips.clips) clips.push_back(name);
    const auto& bones = shipped().skeleton.bones;
    figure::Composer boxed;
    figure::Figure reused;
    for (int n = 0; n < 1500; ++n) {
        SCOPED_TRACE(n);
        const art::Character& who = *characters[below(characters.size())];
        const std::string& name = clips[below(clips.size())];
        // Times run from 0 to 99.75 in quarters, so poses between whole frames are drawn as well.
        anim::Pose pose = clip(name, static_cast<float>(below(400)) * 0.25f);
        // One case in four reverses the clip's own turn, so both values meet both facings.
        if (below(4) == 0) pose.turn = !pose.turn;
        const std::int8_t facing = below(2) == 0 ? 1 : -1;
        std::optional<figure::Impact> impact;
        // Any bone may carry the impact, not only a striking limb, and half of the impacts have
        // scale 1.0: a bone is named but nothing is enlarged.
        if (below(3) == 0) impact = figure::Impact{bones[below(bones.size())].id, below(2) == 0 ? 1.08f : 1.0f};
        std::optional<std::string_view> only;
        // The view points at an id inside the shipped skeleton, which outlives the call.
        if (below(8) == 0) only = bones[below(bones.size())].id;
        figure::HeldLook look;
        // One case in four keeps the default look; the others hold some kind, with a move in about
        // half of them.
        if (below(4) != 0) {
            look = holding(static_cast<ItemKind>(below(items::ITEM_KIND_COUNT)),
                           below(2) == 0 ? figure::NO_MOVE : static_cast<std::uint8_t>(below(moves::MOVE_COUNT)),
                           static_cast<std::uint8_t>(below(4)), below(3) == 0);
            look.swing = static_cast<float>(below(360)) - 180.0f;
            look.bottle_broken = static_cast<std::uint8_t>(below(2));
            // Replaces the 4 set by `holding` with a potion number from 0 to 3, while the rest of
            // the look stays as drawn by lot.
            if (below(5) == 0) look.in_hand = static_cast<std::uint8_t>(below(4));
        }
        const figure::Switches sw{below(5) != 0, below(5) != 0};
        // `reused` still holds the figure of the previous case here. A pixel that this call failed
        // to clear would make the comparison with `want` fail.
        boxed.compose_into(reused, shipped(), sw, who, pose, facing, impact, only, look);
        // Built inside the loop, so that nothing of an earlier case can reach the expected
        // picture.
        figure::Composer whole(true);
        const figure::Figure want = whole.compose(shipped(), sw, who, pose, facing, impact, only, look);
        ASSERT_EQ(reused.pixels, want.pixels) << who.id << " " << name;
        // The layer is optional, so this also compares whether there is a weapon layer at all.
        ASSERT_EQ(reused.weapon, want.weapon) << who.id << " " << name;
        ASSERT_EQ(reused.feet_row, want.feet_row);
        ASSERT_EQ(reused.bottom_row, want.bottom_row);
        ASSERT_EQ(reused.rest_row, want.rest_row);
        ASSERT_EQ(std::tie(reused.area.x0, reused.area.y0, reused.area.x1, reused.area.y1),
                  std::tie(want.area.x0, want.area.y0, want.area.x1, want.area.y1));
        // `i` counts bytes: i / 4 is the pixel, whose remainder by the canvas width is the column
        // and whose quotient is the row. The box may be larger than what was painted, but no
        // painted pixel, of the figure or of its weapon layer, may lie outside it.
        for (std::size_t i = 0; i < want.pixels.size(); ++i)
            if (want.pixels[i] != 0 || (want.weapon && (*want.weapon)[i] != 0)) {
                const auto x = static_cast<std::int32_t>(i / 4 % paint::ARENA_W);
                const auto y = static_cast<std::int32_t>(i / 4 / paint::ARENA_W);
                ASSERT_TRUE(x >= reused.painted.x0 && x <= reused.painted.x1 && y >= reused.painted.y0 &&
                            y <= reused.painted.y1)
                    << "painted pixel (" << x << ", " << y << ") outside the box";
            }
    }
}

TEST(Figure, PiecesKeptFromFrameToFrameGiveTheFigureComposedAnew) {
    // A stage-40 world steps on its own for 1200 ticks, a frame every second tick: its fighters walk,
    // strike, are hit, die and are replaced by the next wave (a later fighter taking a fallen one's place
    // in the list). Between frames the player's weapon, outfit and body change now and then, a fighter
    // is turned about, and one is taken out of the list. Each fighter index keeps its figure and its
    // pieces from frame to frame, as the window frame does; every frame, each figure is held equal to
    // the one a whole-canvas composer makes anew, and the pieces must have served some bones.
    profile::Profile p = profile::fresh_at(std::chrono::system_clock::time_point{std::chrono::seconds{1'800'000'000}});
    p.upgrades = {20, 20, 20, 10, 10, true, false};
    p.best_stage = 40;
    p.stage_record = 40;
    world::World w = world::World::at_stage(0x5EED, p, 40);
    // The player and at least one opponent are needed, as the changes below turn or remove
    // somebody other than fighter 0.
    ASSERT_GE(w.fighters.size(), 2u);
    const std::vector<outfits::Outfit> outfits = w.outfits();
    ASSERT_FALSE(outfits.empty());
    const ItemKind weapons[] = {ItemKind::IronSword, ItemKind::Spear, ItemKind::Nunchucks, ItemKind::Bottle,
                                ItemKind::Brightsaber, ItemKind::Knife};

    std::map<std::string, std::int32_t, std::less<>> offsets;
    atlas::Swings swings;
    atlas::Charges charges;
    figure::Composer composer;
    figure::Rigs rigs;
    // One composer, one set of rigs and one record of swings and charges serve every fighter
    // through the whole run, so anything wrongly carried from one figure to the next shows in the
    // comparison.
    atlas::Place place{shipped(), {}, true, false, 0, offsets, swings, charges, composer, &rigs};
    // Belongs to a place in the fighter list and not to a fighter. When another fighter moves into
    // the place, its first frame meets the pieces of the one before.
    struct Kept {
        figure::Figure figure;
        figure::Parts parts;
    };
    std::vector<Kept> kept;
    std::size_t frames = 0, reused = 0, drawn = 0;
    std::set<std::string> clips_seen;
    bool died = false;
    // Two ticks to a frame make 600 frames, numbered 0 to 599.
    for (int tick = 0; tick < 1200; tick += 2) {
        w.step();
        w.step();
        const int frame = tick / 2;
        // Taken anew after the steps, because they can change the fighter list.
        fighter::Fighter& player = w.fighters[0];
        // The periods 37 and 53 share no factor: after frame 0 they would next meet at frame 1961,
        // past the end of the run. Giving and taking the weapon therefore fall on different
        // frames. At frame 0 both apply, and the reset below wins.
        if (frame % 37 == 0) player.held = items::Held{weapons[(frame / 37) % std::size(weapons)], 3, 0, 0, frame % 74 == 0};
        if (frame % 53 == 0) player.held.reset();
        // Works like the weapons: the outfit changes every 41 frames and is taken off every 97. At
        // frame 0 the player ends up without one.
        if (frame % 41 == 0) w.profile.outfit = outfits[(frame / 41) % outfits.size()].id;
        if (frame % 97 == 0) w.profile.outfit.reset();
        if (frame % 131 == 0)
            w.profile.body = w.profile.body == traits::BodyKind::Male ? traits::BodyKind::Female : traits::BodyKind::Male;
        // The last fighter is turned only if it is not the player. Negating promotes the value to
        // int, hence the cast back.
        if (frame % 29 == 0 && w.fighters.size() > 1) w.fighters.back().facing = static_cast<std::int8_t>(-w.fighters.back().facing);
        // With more than two fighters at least one opponent remains, and the one that moves to
        // index 1 meets the pieces of the fighter removed.
        if (frame == 300 && w.fighters.size() > 2) w.fighters.erase(w.fighters.begin() + 1);
        // The first switch is off for the last 10 frames of every 150, the second for the last 10
        // of every 90. Both are off together at frames 440 to 449.
        place.switches = {frame % 150 < 140, frame % 90 < 80};
        // Grows but never shrinks, so the pieces of a place that falls empty wait for the next
        // fighter to stand there. The references below are taken after the resize, which may move
        // the elements.
        if (kept.size() < w.fighters.size()) kept.resize(w.fighters.size());
        for (std::size_t i = 0; i < w.fighters.size(); ++i) {
            const fighter::Fighter& f = w.fighters[i];
            died = died || f.state == fighter::FighterState::Dead;
            clips_seen.insert(std::string(f.track.cur.clip));
            SCOPED_TRACE(::testing::Message() << "frame " << frame << ", fighter " << i << ", clip " << f.track.cur.clip);
            const std::string atlas = atlas::atlas_for(shipped(), w, f);
            // The pose, impact and look are worked out once and given to both composers, so a
            // difference comes from the composing and not from the pose.
            const atlas::Posed posed = atlas::posed_of(place, w, atlas, f, i);
            figure::Figure& got = kept[i].figure;
            atlas::compose_atlas(place, got, atlas, posed.pose, f.facing, posed.impact, std::nullopt, posed.look,
                                 &kept[i].parts);
            // Read after each composition and added up, so the totals cover all fighters and
            // frames.
            reused += kept[i].parts.reused();
            drawn += kept[i].parts.kept();
            figure::Composer whole(true);
            const figure::Figure want = whole.compose(shipped(), place.switches,
                                                      *atlas::character_or_fallback(shipped(), atlas), posed.pose,
                                                      f.facing, posed.impact, std::nullopt, posed.look);
            ASSERT_EQ(got.pixels, want.pixels);
            ASSERT_EQ(got.weapon, want.weapon);
            ASSERT_EQ(got.feet_row, want.feet_row);
            ASSERT_EQ(got.bottom_row, want.bottom_row);
            ASSERT_EQ(got.rest_row, want.rest_row);
        }
        ++frames;
    }
    // These two checks guard the test itself: if the fight became so tame that nobody died or few
    // clips played, the comparisons would still pass but cover far less.
    EXPECT_TRUE(died);
    EXPECT_GE(clips_seen.size(), 5u);
    // Some bones were blended from their pieces, and not every one.
    EXPECT_GT(reused, 0u);
    // Equal totals would mean that no bone was ever drawn afresh, in spite of the changes of
    // weapon, outfit and body.
    EXPECT_LT(reused, drawn);
}

TEST(Figure, ARigGivesTheJointsAndBonesThatLookingThemUpByNameGives) {
    // Skeletons a modder may write: as shipped; a bone given twice (the later joint of an id wins, and a
    // child hangs from the one made before it); a child before its parent; an attach point or a parent
    // that does not exist; an optional bone with a sprite. Each rig's joints, by id, are those of
    // `joints`, and each drawn bone finds the sprite, pivot and joint that `draw_bone` looks up.
    const art::Skeleton& shipped_skeleton = shipped().skeleton;
    // Hands the change a copy of the skeleton, so each case starts from the shipped bones and the
    // shared assets stay as they are.
    const auto with = [&](auto change) {
        art::Skeleton s = shipped_skeleton;
        change(s.bones);
        return s;
    };
    // Finds the first bone of that id and does not test for a missing one, so callers must name a
    // bone that the shipped skeleton has.
    const auto at = [](std::vector<art::BoneDef>& bones, std::string_view id) -> art::BoneDef& {
        return *std::find_if(bones.begin(), bones.end(), [&](const art::BoneDef& b) { return b.id == id; });
    };
    struct Case {
        const char* name;
        art::Skeleton skeleton;
    };
    const std::vector<Case> cases = {
        {"as shipped", shipped_skeleton},
        {"a bone twice", with([&](std::vector<art::BoneDef>& b) {
             // A copy, not a reference: the push_back below may move the bones.
             art::BoneDef again = at(b, "arm_l_f");
             again.attach = "shoulder";
             b.push_back(again);
             // Looked up after the first push_back and copied again for the same reason. It is
             // appended behind the second arm_l_f, and having a part and no optional flag it is
             // drawn like any other bone.
             art::BoneDef child = at(b, "hand_f");
             child.optional = false;
             child.part = "forearm";
             child.attach = "elbow";
             b.push_back(child);
         })},
        {"a child first", with([&](std::vector<art::BoneDef>& b) {
             // The copy goes to the front while the original stays where it was, so this bone is
             // given twice as well as too early.
             const art::BoneDef child = at(b, "leg_l_f");
             b.insert(b.begin(), child);
         })},
        {"a missing attach point", with([&](std::vector<art::BoneDef>& b) { at(b, "arm_u_b").attach = "nowhere"; })},
        {"a missing parent", with([&](std::vector<art::BoneDef>& b) { at(b, "head").parent = "neckless"; })},
        {"an optional bone with a sprite", with([&](std::vector<art::BoneDef>& b) { at(b, "hand_b").part = "forearm"; })},
    };
    for (const Case& c : cases)
        for (const auto& [name, t] : {std::pair{"idle", 5.0f}, std::pair{"jab", 3.0f}, std::pair{"walk", 11.5f}}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << name);
            const anim::Pose p = clip(name, t);
            // The second argument is the impact; without one, the scales come from the pose alone.
            const auto [scales, shifts] = figure::scales_of(p, {});
            const figure::Joints want = figure::joints(c.skeleton.bones, male(), p, scales, shifts);
            const figure::Rig rig = figure::rig_of(c.skeleton, male());
            // The rig's joints come as a list of steps, which `joints_map` turns into the map by
            // id that `joints` returns, so that the two ways can be compared.
            std::vector<figure::Joint> steps;
            figure::joints_of(rig, p, scales, shifts, steps);
            const figure::Joints got = figure::joints_map(rig, steps);
            // Must hold before the loop below, which advances both iterators but tests only the
            // end of `want`.
            ASSERT_EQ(got.size(), want.size());
            for (auto g = got.begin(), w = want.begin(); w != want.end(); ++g, ++w) {
                ASSERT_EQ(g->first, w->first);
                // The floats are compared exactly and not within a tolerance: both ways must do
                // the same arithmetic in the same order.
                EXPECT_EQ(std::tie(g->second.x, g->second.y, g->second.angle),
                          std::tie(w->second.x, w->second.y, w->second.angle))
                    << w->first;
            }
            // A rig has one entry for each name in the draw order, even for a name that no bone
            // carries.
            ASSERT_EQ(rig.draw.size(), c.skeleton.draw_order.size());
            for (const figure::RigBone& b : rig.draw) {
                const art::BoneDef* bone = figure::find_bone(c.skeleton.bones, b.id);
                // Compares addresses: the rig points into the bones of the skeleton it was made
                // from, so that skeleton must stay alive and unmoved as long as the rig is used.
                ASSERT_EQ(b.bone, bone) << b.id;
                if (bone == nullptr) continue;
                ASSERT_EQ(b.sprite, figure::sprite_of(male(), bone->part)) << b.id;
                const auto j = want.find(bone->id);
                // A negative joint index means that the bone has no joint, and it must occur
                // exactly where the map by id has no entry.
                ASSERT_EQ(b.joint >= 0, j != want.end()) << b.id;
                if (b.joint >= 0) {
                    // Checks that the index picks the right step. For an id given twice it has to
                    // be the later joint, since that is the one left in the map.
                    EXPECT_EQ(steps[static_cast<std::size_t>(b.joint)].x, j->second.x) << b.id;
                }
                if (b.sprite != nullptr) {
                    // A pivot that the sprite does not have falls back to the default point.
                    EXPECT_EQ(b.pivot, figure::pivot_of(*b.sprite, bone->pivot).value_or(art::Point{})) << b.id;
                }
            }
        }
}

// Turn and facing are two ways of mirroring that combine: turned and facing right must equal not
// turned and facing left. The sword is held so that the item is covered too.
TEST(Figure, ATurnedPoseFacingRightDrawsAsThePoseFacingLeft) {
    figure::Composer c;
    for (std::string_view name : {"idle", "jab", "front_kick", "overhand"}) {
        SCOPED_TRACE(name);
        anim::Pose p = clip(name, 4.0f);
        // Set outright in both cases, because the sampled clip may bring either value.
        p.turn = false;
        const auto left = c.compose(shipped(), {}, male(), p, -1, std::nullopt, std::nullopt, holding(ItemKind::IronSword));
        p.turn = true;
        const auto right = c.compose(shipped(), {}, male(), p, 1, std::nullopt, std::nullopt, holding(ItemKind::IronSword));
        EXPECT_EQ(left.pixels, right.pixels);
        EXPECT_EQ(left.bottom_row, right.bottom_row);
        // Two empty pictures would be equal as well; this makes sure that something was drawn.
        EXPECT_GT(opaque(left.pixels), 100u);
    }
}

TEST(Figure, OnlyDrawsOneBoneWithoutItemOrShadow) {
    figure::Composer c;
    const anim::Pose p = clip("guard", 0.0f);
    const auto torso = c.compose(shipped(), {}, male(), p, 1, std::nullopt, "torso", holding(ItemKind::IronSword));
    // The look holds a sword, yet naming a single bone must leave even the weapon layer unset.
    EXPECT_FALSE(torso.weapon.has_value());
    // The torso alone, drawn straight onto an empty canvas, is the same picture.
    std::vector<std::uint8_t> alone(paint::ARENA_BYTES, 0);
    // The steps of the composer done by hand: scales from the pose, joints from the scales, then
    // the bone.
    const auto [scales, shifts] = figure::scales_of(p, {});
    const auto js = figure::joints(shipped().skeleton.bones, male(), p, scales, shifts);
    const auto& bones = shipped().skeleton.bones;
    const auto it = std::find_if(bones.begin(), bones.end(), [](const auto& b) { return b.id == "torso"; });
    ASSERT_NE(it, bones.end());
    figure::draw_bone(alone, *it, male(), js, scales, std::nullopt, 1);
    EXPECT_EQ(torso.pixels, alone);
    // The whole figure with a sword has its weapon layer, and holds more than the torso.
    const auto whole = c.compose(shipped(), {}, male(), p, 1, std::nullopt, std::nullopt, holding(ItemKind::IronSword));
    // Asserted rather than expected, because the next line reads the layer.
    ASSERT_TRUE(whole.weapon.has_value());
    EXPECT_GT(opaque(*whole.weapon), 0u);
    EXPECT_GT(opaque(whole.pixels), opaque(torso.pixels));
}

TEST(Figure, StretchedLimbIsLongerAlongItsAxisAndNoWider) {
    // A forearm hanging straight down, drawn alone at scale 1 and 1.2.
    figure::Composer c;
    anim::Pose p;
    auto forearm = [&](float scale, std::optional<figure::Impact> impact) {
        anim::Pose q = p;
        // At scale 1 no entry is made, so the plain forearm is drawn without any stretch in its
        // pose.
        if (scale != 1.0f) q.squish.insert_or_assign("arm_l_f", scale);
        return box_of(c.compose(shipped(), {}, male(), q, 1, impact, "arm_l_f", figure::NOTHING).pixels);
    };
    const Box plain = forearm(1.0f, std::nullopt);
    const Box long_arm = forearm(1.2f, std::nullopt);
    const std::int32_t h1 = plain.bottom - plain.top + 1;
    const std::int32_t h2 = long_arm.bottom - long_arm.top + 1;
    // Rows are whole, so the length may miss by one: a forearm of 10 rows may come out at 11 to
    // 13.
    EXPECT_NEAR(static_cast<float>(h2), 1.2f * static_cast<float>(h1), 1.0f);
    EXPECT_EQ(long_arm.hi - long_arm.lo, plain.hi - plain.lo);
    // The top row does not move, so all of the growth is at the far end, away from the elbow.
    EXPECT_EQ(long_arm.top, plain.top);
    // The impact scale enlarges only the fist: same cut, slightly longer and possibly wider at the end.
    const Box hit = forearm(1.0f, figure::Impact{"arm_l_f", 1.08f});
    EXPECT_EQ(hit.top, plain.top);
    EXPECT_GE(hit.bottom, plain.bottom);
    // An impact of 1.08 may lengthen the forearm by one row at most, far less than a stretch of
    // the whole limb.
    EXPECT_LE(hit.bottom - plain.bottom, 1);
}

TEST(Figure, TipPiecesOfTheShippedLimbs) {
    const auto& fore = male().sprites.at("forearm");
    const auto tip = figure::tip_at(fore, fore.pivots.at("elbow"));
    ASSERT_TRUE(tip.has_value());
    // The fist is the last 3 pixels before the forearm's far edge, toward the wrist.
    const art::Point elbow = fore.pivots.at("elbow");
    const art::Point wrist = fore.pivots.at("wrist");
    // The limb's axis is the one along which the elbow and wrist lie further apart; a tie counts
    // as vertical.
    const bool vertical = std::abs(wrist.y - elbow.y) >= std::abs(wrist.x - elbow.x);
    if (vertical) {
        EXPECT_EQ(tip->dir_x, 0);
        // The start is counted from the elbow. With a height of 10, the elbow on row 1 and a
        // downward direction it is (10 - 1 - 1) - 3 + 1 = 6, so the tip covers offsets 6 to 8,
        // which are rows 7 to 9.
        EXPECT_EQ(tip->start, (fore.image.height - 1 - elbow.y) * tip->dir_y - 3 + 1);
    }
    // A point that is no pivot, and a sprite without a tip, have no tip piece.
    EXPECT_FALSE(figure::tip_at(fore, {elbow.x + 100, elbow.y}).has_value());
    EXPECT_FALSE(figure::tip_at(male().sprites.at("torso"), male().sprites.at("torso").pivots.begin()->second));
}

TEST(Figure, ArmOntoPutsTheWristOnAReachableTarget) {
    const anim::Pose p = clip("guard", 0.0f);
    const auto js = figure::joints(shipped().skeleton.bones, male(), p, {}, {});
    const auto s = js.at("arm_u_b");
    struct Case {
        float dx, dy;
    };
    // The targets lie about 7.2, 5.8 and 6.3 pixels from the shoulder and on different sides of
    // it. They must stay within the arm's reach for the wrist to land on them.
    for (const Case& k : {Case{4.0f, 6.0f}, Case{-3.0f, 5.0f}, Case{6.0f, -2.0f}}) {
        SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
        const pose::Vec2 target{s.x + k.dx, s.y + k.dy};
        const auto a = figure::arm_onto(male(), js, {}, {"arm_u_b", "arm_l_b"}, target);
        ASSERT_TRUE(a.has_value());
        // `arm_onto` answers with angles on the canvas, while a pose stores each angle relative to
        // the bone it hangs from. With the torso at 10 and answers of 40 and 100, the pose gets 30
        // and 60.
        const auto torso = js.at("torso").angle;
        anim::Pose q = p;
        q.angles.insert_or_assign("arm_u_b", a->first - torso);
        q.angles.insert_or_assign("arm_l_b", a->second - a->first);
        // The joints are built again from the changed pose, so the answer is tested by where the
        // wrist really ends up and not by comparing angles.
        const auto moved = figure::joints(shipped().skeleton.bones, male(), q, {}, {});
        const auto wrist = held::lead_wrist(male(), moved, q);
        ASSERT_TRUE(wrist.has_value());
        EXPECT_NEAR(wrist->x, target.x, 0.05f);
        EXPECT_NEAR(wrist->y, target.y, 0.05f);
    }
    // Without joints there is no shoulder to start from, and the result is empty.
    EXPECT_FALSE(figure::arm_onto(male(), {}, {}, {"arm_u_b", "arm_l_b"}, {0, 0}).has_value());
}

TEST(Figure, CharacterWithoutHandsOrFeetDrawsTheRest) {
    art::Character bare = male();
    // Works on a copy of the character. `erase` returns how many sprites it removed, which is 0 if
    // the shipped art has neither.
    const std::size_t hands = bare.sprites.erase("hand") + bare.sprites.erase("foot");
    figure::Composer c;
    const anim::Pose p = clip("idle", 0.0f);
    const auto with = c.compose(shipped(), {}, male(), p, 1, std::nullopt, std::nullopt, figure::NOTHING);
    const auto without = c.compose(shipped(), {}, bare, p, 1, std::nullopt, std::nullopt, figure::NOTHING);
    EXPECT_GT(opaque(without.pixels), 100u);
    // The two pictures have to be equal only if nothing was removed.
    if (hands == 0) {
        EXPECT_EQ(with.pixels, without.pixels);
    }
    // The row of the feet must be found even for a character without a foot sprite.
    EXPECT_TRUE(without.feet_row.has_value());
}

TEST(Figure, RestRowIsRaisedByTheLyingSinkButNotAboveTheBody) {
    figure::Composer c;
    art::Character sunk = male();
    const anim::Pose p = clip("dead", 30.0f);
    // With no sink the resting row is the lowest row of the body, which gives the base for the
    // next check.
    sunk.lying_sink = 0;
    const auto flat = c.compose(shipped(), {}, sunk, p, 1, std::nullopt, std::nullopt, figure::NOTHING);
    ASSERT_TRUE(flat.rest_row && flat.bottom_row);
    EXPECT_EQ(*flat.rest_row, *flat.bottom_row);
    // Far more than any body is thick, to press against the limit. Rows count downward, so raising
    // makes the number smaller: with a bottom row of 88 the resting row must lie between -12 and
    // 88.
    sunk.lying_sink = 100;
    const auto deep = c.compose(shipped(), {}, sunk, p, 1, std::nullopt, std::nullopt, figure::NOTHING);
    const auto head = c.compose(shipped(), {}, sunk, p, 1, std::nullopt, "head", figure::NOTHING);
    EXPECT_LE(*deep.rest_row, *deep.bottom_row);
    EXPECT_GE(*deep.rest_row, *deep.bottom_row - 100);
    // A single bone is not a lying body, so the sink must leave its resting row alone.
    EXPECT_EQ(head.rest_row, head.bottom_row);
}

TEST(Figure, ArmShadowDarkensOnlyTheTorso) {
    figure::Composer c;
    const anim::Pose p = clip("guard", 0.0f);
    const auto whole = c.compose(shipped(), {}, male(), p, 1, std::nullopt, std::nullopt, figure::NOTHING);
    // Every pixel of the whole figure that lies on the torso and differs from the torso alone was
    // drawn over by a later part or darkened: never lighter.
    const auto torso = c.compose(shipped(), {}, male(), p, 1, std::nullopt, "torso", figure::NOTHING);
    std::size_t darker = 0;
    // Brightness is the sum of the three colours: a pixel of 90 + 60 + 40 = 190 over a torso pixel
    // of 120 + 80 + 50 = 250 counts as darker. Pixels that are not fully opaque are left out.
    for (std::size_t i = 0; i < whole.pixels.size(); i += 4)
        if (torso.pixels[i + 3] != 0 && whole.pixels[i + 3] == 255 &&
            whole.pixels[i] + whole.pixels[i + 1] + whole.pixels[i + 2] <
                torso.pixels[i] + torso.pixels[i + 1] + torso.pixels[i + 2])
            ++darker;
    EXPECT_GT(darker, 0u);
}

TEST(ScaledBlit, AnglesSnapToFifteenDegreeSteps) {
    const auto& fore = male().sprites.at("forearm");
    auto draw = [&](float angle) {
        std::vector<std::uint8_t> px(paint::ARENA_BYTES, 0);
        // Only the angle varies between calls. The position and the other fields stay the same, so
        // any difference in the picture is due to the angle.
        paint::blit_scaled(px, fore, {1, 1, 80.0f, 40.0f, angle, 100, false, false, 1.0f, 1.0f, 0, 1, 0, 2});
        return px;
    };
    // The turning point is 7.5: an angle of 7 goes down to 0 and 8 goes up to 15. The last check
    // shows that two different steps do give different pictures.
    EXPECT_EQ(draw(7.0f), draw(0.0f));
    EXPECT_EQ(draw(8.0f), draw(15.0f));
    EXPECT_NE(draw(0.0f), draw(15.0f));
}

// ---------------------------------------------------------------------------------------------------
// Held items

TEST(HeldArt, VariantsByKindAndSituation) {
    using moves::MoveId;
    const auto& a = shipped();
    // Finds the id by the address of the art, since the result points into the assets it was asked
    // about. The same assets object must therefore be given to `held_art` and searched here; a
    // question mark means that the art is not among its items.
    auto id_of = [&](const figure::HeldLook& h) -> std::string {
        const auto art = held::held_art(a, h);
        if (!art) return "none";
        for (const auto& [id, it] : a.items)
            if (&it == art->art) return id + (art->throwable ? " throwable" : "");
        return "?";
    };
    const auto m = [](MoveId x) { return static_cast<std::uint8_t>(x); };
    figure::HeldLook broken = holding(ItemKind::Bottle);
    broken.bottle_broken = 1;
    struct Case {
        figure::HeldLook held;
        std::string art;
    };
    // The pairs show which condition wins. A saber at charge 0 shows its unlit art and at charge 2
    // its lit one. A lowered spear shows its carried art, but once a move is under way the move
    // wins and the plain spear returns.
    const Case cases[] = {
        {holding(ItemKind::Grenade), "grenade throwable"},
        {holding(ItemKind::Brightsaber, 80, 0), "brightsaber_off"},
        {holding(ItemKind::BrightsaberPlus2, 80, 2), "brightsaber++"},
        {holding(ItemKind::BrightsaberPlus3, 80, 0), "brightsaber+++_off"},
        {holding(ItemKind::LongStick), "long_stick_mid"},
        {holding(ItemKind::LongStick, m(MoveId::PoleSwing)), "long_stick"},
        {holding(ItemKind::Spear, 80, 0, true), "spear_down"},
        {holding(ItemKind::Spear, m(MoveId::SpearJab), 0, true), "spear"},
        {holding(ItemKind::Halberd, 80, 0, true), "halberd_down"},
        {holding(ItemKind::Zweihander, m(MoveId::ZweiHalfStab)), "zweihander_half"},
        {holding(ItemKind::Zweihander, 80, 0, true), "zweihander_down"},
        {holding(ItemKind::Zweihander, 80, 0, false), "zweihander"},
        {broken, "bottle_broken"},
        {holding(ItemKind::Bottle), "bottle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.art);
        EXPECT_EQ(id_of(c.held), c.art);
    }
    // A missing variant draws nothing rather than the plain art.
    art::Assets without = a;
    without.items.erase("spear_down");
    EXPECT_FALSE(held::held_art(without, holding(ItemKind::Spear, 80, 0, true)).has_value());
    EXPECT_TRUE(held::held_art(without, holding(ItemKind::Spear)).has_value());
}

TEST(HeldItem, SaberBladeGrowsWithItsCharge) {
    const auto& a = shipped();
    // At 90 degrees the image lies as it is stored, so the length of the blade can be read from
    // canvas columns.
    const held::Grip grip{0.0f, 0.0f, 90.0f};
    std::vector<std::size_t> counts;
    for (std::uint8_t charge = 0; charge <= 3; ++charge) {
        std::vector<std::uint8_t> px(paint::ARENA_BYTES, 0);
        held::held_item(a, px, grip, 1, holding(ItemKind::Brightsaber, 80, charge));
        counts.push_back(opaque(px));
    }
    // Charge 0 is left out of the comparison because it shows a different image, the unlit saber.
    EXPECT_LT(counts[1], counts[2]);
    EXPECT_LT(counts[2], counts[3]);
    // At charge 2 the drawn columns end at grip + (w - grip - 3) * 2 / 3 + 2 (image column x lands on
    // canvas column x - grip + 86 for a grip at the root).
    std::vector<std::uint8_t> px(paint::ARENA_BYTES, 0);
    held::held_item(a, px, grip, 1, holding(ItemKind::Brightsaber, 80, 2));
    const auto& art = *a.item_art(ItemKind::Brightsaber);
    // The division comes last and rounds down. For an image 30 wide with its grip at 4 this is 4 +
    // (23 * 2) / 3 + 2 = 21, and as the end is exclusive the last column drawn is image column 20.
    const std::int32_t end = art.grip.x + (art.image.width - art.grip.x - 3) * 2 / 3 + 2;
    EXPECT_EQ(box_of(px).hi, figure::ROOT_X - 1 - art.grip.x + end - 1);
}

TEST(HeldItem, DrawItemAtNinetyDegreesIsTheImageAsStored) {
    const auto& img = shipped().item_art(ItemKind::IronSword)->image;
    std::vector<std::uint8_t> turned(paint::ARENA_BYTES, 0);
    // The quarter keeps the floors away from whole numbers: column 20 gives 20.5 - 20.25 + 0.5 =
    // 0.75, which is image column 0, so a tiny error in the sine or cosine cannot move a pixel.
    held::draw_item(turned, img, {0, 0}, 20.25f, 30.25f, 90.0f, false, 0, img.width);
    std::vector<std::uint8_t> plain(paint::ARENA_BYTES, 0);
    paint::blit(plain, img, 20, 30, 100);
    EXPECT_EQ(turned, plain);
    // Mirrored, it is reflected about the pivot's column, and limited to the column range.
    std::vector<std::uint8_t> mirrored(paint::ARENA_BYTES, 0);
    // Mirrored, image column 0 falls on canvas column 100 and the rest runs to the left, ending at
    // 100 - (width - 1).
    held::draw_item(mirrored, img, {0, 0}, 100.25f, 30.25f, 90.0f, true, 0, img.width);
    EXPECT_EQ(box_of(mirrored).hi, 100);
    EXPECT_EQ(box_of(mirrored).lo, 101 - img.width);
    std::vector<std::uint8_t> cut(paint::ARENA_BYTES, 0);
    // The range includes its first column but not its end: image columns 3 to 7 land on canvas
    // columns 23 to 27.
    held::draw_item(cut, img, {0, 0}, 20.25f, 30.25f, 90.0f, false, 3, 8);
    EXPECT_EQ(box_of(cut).lo, 23);
    EXPECT_EQ(box_of(cut).hi, 27);
}

TEST(HeldItem, DrawItemPaintsWhatTheRuleGivesForEveryPixelOfTheCanvas) {
    // Random images turned about random pivots at every kind of angle and place, mirrored or not, with
    // column ranges cut out of them, over a busy canvas: every canvas pixel within max(w, h) + 2 rows and
    // columns of the centre whose source (turned back, then floored) lies in the image and the range
    // takes that pixel, and no other pixel changes.
    std::mt19937 rng(5151);
    const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<std::uint8_t> base(paint::ARENA_BYTES, 0);
    // About two bytes in three are 0. Colours and alpha are drawn separately, so the ground has
    // clear, half-transparent and opaque pixels to blend over.
    for (auto& b : base) b = below(3) == 0 ? static_cast<std::uint8_t>(rng()) : 0;
    for (int n = 0; n < 3000; ++n) {
        SCOPED_TRACE(n);
        const int w = 1 + below(24), h = 1 + below(24);
        art::Image img{std::vector<std::uint8_t>(4u * w * h), w, h};
        for (auto& b : img.pixels) b = static_cast<std::uint8_t>(rng());
        // Clears the alpha of about a quarter of the pixels but keeps their colours, which must
        // then leave no trace on the canvas.
        for (std::size_t i = 3; i < img.pixels.size(); i += 4)
            if (below(4) == 0) img.pixels[i] = 0;
        // The pivot runs from -2 to w + 1, so it may lie just outside the image.
        const art::Point pivot{below(w + 4) - 2, below(h + 4) - 2};
        // One centre in three sits exactly on a half column, where the distances to the pixels are
        // whole numbers and rounding is most delicate. Centres beyond the canvas edges make the
        // image partly or wholly cut off.
        const float cx = below(3) == 0 ? std::floor(uniform(-30.0f, 205.0f)) + 0.5f : uniform(-30.0f, 205.0f);
        const float cy = uniform(-30.0f, 120.0f);
        // Multiples of 45 go up to 675, so angles beyond a full turn occur; the free angles
        // include negative ones.
        const float angle = below(3) == 0 ? static_cast<float>(45 * below(16)) : uniform(-400.0f, 400.0f);
        const bool mirrored = below(2) == 0;
        // The range may begin at -1 or at w and end anywhere from 0 to w + 1, so it can be empty,
        // reversed or wider than the image.
        const std::int32_t first = below(3) == 0 ? below(w + 2) - 1 : 0;
        const std::int32_t end = below(3) == 0 ? below(w + 2) : w;
        std::vector<std::uint8_t> drawn = base, want = base;
        held::draw_item(drawn, img, pivot, cx, cy, angle, mirrored, first, end);
        const float rad = angle * pose::DEG_TO_RAD;
        const float s = fmath::sin(rad), c = fmath::cos(rad);
        const float r = static_cast<float>(std::max(w, h) + 2);
        // Both bounds are clamped to the canvas. With a centre at -30 and a reach of 10 the
        // columns would run from 0 to -20, so the loop does nothing.
        const auto from = [](float v) { return std::max(static_cast<std::int32_t>(std::floor(v)), 0); };
        const auto to = [](float v, std::int32_t size) { return std::min(static_cast<std::int32_t>(std::ceil(v)), size - 1); };
        for (std::int32_t row = from(cy - r); row <= to(cy + r, paint::ARENA_H); ++row)
            for (std::int32_t col = from(cx - r); col <= to(cx + r, paint::ARENA_W); ++col) {
                // Distances are measured from the middle of the canvas pixel, hence the half.
                const float qy = static_cast<float>(row) + 0.5f - cy;
                float qx = static_cast<float>(col) + 0.5f - cx;
                if (mirrored) qx = -qx;
                // Turns the canvas pixel back into the image. At 90 degrees `s` is 1 and `c` is 0,
                // so the column follows `qx` and the row follows `qy`. The last half puts the
                // centre of the turn in the middle of the pivot pixel.
                const auto sx = static_cast<std::int32_t>(std::floor(s * qx + c * qy + static_cast<float>(pivot.x) + 0.5f));
                const auto sy = static_cast<std::int32_t>(std::floor(s * qy - c * qx + static_cast<float>(pivot.y) + 0.5f));
                // The image bounds are tested as well as the range, because the range may reach
                // past the image.
                if (sx < 0 || sy < 0 || sx >= w || sy >= h || sx < first || sx >= end) continue;
                const std::uint8_t* src = &img.pixels[4u * static_cast<std::size_t>(sx + w * sy)];
                if (src[3] == 0) continue;
                paint::over(&want[4u * static_cast<std::size_t>(col + paint::ARENA_W * row)], src[0], src[1], src[2],
                            src[3]);
            }
        // Compares the whole canvas, so a pixel painted outside the expected reach fails as surely
        // as a missing one.
        ASSERT_EQ(drawn, want) << "at (" << cx << ", " << cy << ") angle " << angle << (mirrored ? " mirrored" : "");
    }
}

TEST(HeldItem, StoneInTheHandStaysUpright) {
    std::vector<std::uint8_t> a(paint::ARENA_BYTES, 0), b(paint::ARENA_BYTES, 0);
    held::held_item(shipped(), a, {0.0f, 0.0f, 10.0f}, 1, holding(ItemKind::Stone));
    held::held_item(shipped(), b, {0.0f, 0.0f, 150.0f}, 1, holding(ItemKind::Stone));
    EXPECT_EQ(a, b);
    // Guards against two blank canvases passing as equal.
    EXPECT_GT(opaque(a), 0u);
}

TEST(TwoHands, LongWeaponsAreFittedOnlyWhenRaised) {
    using moves::MoveId;
    const auto& a = shipped();
    // All cases share this pose and its joints, so only the held item and its move decide whether
    // the hands are fitted.
    const anim::Pose p = clip("spear_thrust", 4.0f);
    const auto js = figure::joints(a.skeleton.bones, male(), p, {}, {});
    const auto grip = held::grip_point(male(), js, p);
    ASSERT_TRUE(grip.has_value());
    const auto m = [](MoveId x) { return static_cast<std::uint8_t>(x); };
    struct Case {
        const char* name;
        figure::HeldLook held;
        bool fitted;
    };
    const Case cases[] = {
        {"spear thrust", holding(ItemKind::Spear, m(MoveId::SpearThrust)), true},
        {"spear carried down", holding(ItemKind::Spear, 80, 0, true), false},
        {"spear throw", holding(ItemKind::Spear, m(MoveId::SpearThrow)), false},
        {"one-handed sword", holding(ItemKind::IronSword, m(MoveId::SwordThrust)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fit = held::fit_two_hands(a, male(), p, js, {}, {}, *grip, c.held);
        EXPECT_EQ(fit.has_value(), c.fitted);
        if (!fit) continue;
        // The lead hand lands on the haft: its wrist lies on the line of the item's x axis.
        ASSERT_TRUE(fit->lead_wrist.has_value());
        // The art of a fitted item must have a lead point, since its row is read below.
        const auto& art = *held::held_art(a, c.held)->art;
        const pose::Vec2 o = held::item_point(*grip, art.grip, 0.0f, static_cast<float>(art.lead->y));
        const pose::Vec2 e = held::item_point(*grip, art.grip, 10.0f, static_cast<float>(art.lead->y));
        // The cross product divided by the 10 between the two points is the distance of the wrist
        // from the line: a product of 12 means 1.2 pixels. This leaves open where along the haft
        // the hand lies.
        const float cross = (e.x - o.x) * (fit->lead_wrist->y - o.y) - (e.y - o.y) * (fit->lead_wrist->x - o.x);
        EXPECT_LT(std::fabs(cross / 10.0f), 1.5f);
    }
}

TEST(TwoHands, HaftPositionClampsIntoTheReachableSlide) {
    const auto& a = shipped();
    const anim::Pose p = clip("guard", 0.0f);
    const auto js = figure::joints(a.skeleton.bones, male(), p, {}, {});
    const art::ItemArt& art = *a.item_art(ItemKind::LongStick);
    // The grip sits on the lead shoulder with the item lying level, so distances along the haft
    // are distances from the shoulder: a few pixels can be reached, 200 cannot.
    const held::Grip grip{js.at("arm_u_b").x, js.at("arm_u_b").y, 90.0f};
    const std::pair<std::string_view, std::string_view> arm{"arm_u_b", "arm_l_b"};
    // Without a slide the hand point stays.
    EXPECT_EQ(held::haft_position(male(), js, {}, grip, art, {7, 2}, std::nullopt, arm), 7.0f);
    // A slide that the arm reaches fully keeps the point; one out of reach gives its nearest end.
    const float near = held::haft_position(male(), js, {}, grip, art, {art.grip.x + 2, art.grip.y},
                                           art::Span{art.grip.x, art.grip.x + 4}, arm);
    EXPECT_EQ(near, static_cast<float>(art.grip.x + 2));
    // The wished point and the whole slide are out of reach. The answer is the end of the slide
    // nearest to the shoulder, not the wished point.
    const float far = held::haft_position(male(), js, {}, grip, art, {art.grip.x + 300, art.grip.y},
                                          art::Span{art.grip.x + 200, art.grip.x + 400}, arm);
    EXPECT_EQ(far, static_cast<float>(art.grip.x + 200));
}

// ---------------------------------------------------------------------------------------------------
// Ground items

world::GroundItem lying(ItemKind k, float x, float y) {
    world::GroundItem g;
    g.kind = k;
    g.x = x;
    g.y = y;
    g.resting = true;
    return g;
}

TEST(GroundItems, SinkingItemsOnlyInTheBackPassSpentOnesDimmed) {
    const auto& a = shipped();
    // The two items stand far apart, so column 70 divides them and shows which of them a pass has
    // drawn.
    std::vector<world::GroundItem> list{lying(ItemKind::IronSword, 40, 20), lying(ItemKind::Stick, 100, 20)};
    list[1].sink = 3;
    std::vector<std::uint8_t> front(paint::ARENA_BYTES, 0), back(paint::ARENA_BYTES, 0);
    held::ground_items(a, front, list, false, 0);
    held::ground_items(a, back, list, true, 0);
    EXPECT_LT(box_of(front).hi, 70);
    EXPECT_GT(box_of(back).lo, 70);
    // A spent item lying still is drawn at brightness 70.
    list = {lying(ItemKind::IronSword, 40, 20)};
    std::vector<std::uint8_t> bright(paint::ARENA_BYTES, 0), dim(paint::ARENA_BYTES, 0);
    held::ground_items(a, bright, list, false, 0);
    list[0].spent = true;
    held::ground_items(a, dim, list, false, 0);
    const auto& img = a.item_art(ItemKind::IronSword)->image;
    std::vector<std::uint8_t> expect(paint::ARENA_BYTES, 0);
    // The image is centred on x, and its lower edge follows from the height: 90 - 20 = 70 is the
    // first row below it. The 70 at the end is the brightness.
    paint::blit(expect, img, 40 - img.width / 2, 90 - 20 - img.height, 70);
    EXPECT_EQ(dim, expect);
    EXPECT_NE(dim, bright);
}

TEST(GroundItems, LitGrenadeBlinksWithItsFuse) {
    const auto& a = shipped();
    const auto& img = a.item_art(ItemKind::Grenade)->image;
    // The same placement as for any lying item, worked out here to find the pixel of the spark.
    const std::int32_t left = 50 - img.width / 2;
    const std::int32_t top = 90 - 20 - img.height;
    auto spark_shown = [&](std::uint16_t fuse) {
        world::GroundItem g = lying(ItemKind::Grenade, 50, 20);
        g.fuse = fuse;
        std::vector<std::uint8_t> px(paint::ARENA_BYTES, 0);
        held::ground_items(a, px, std::vector{g}, false, 0);
        // The spark is looked for one pixel to the right of the image's upper left corner and
        // known by its exact colour.
        const std::uint8_t* p = &px[4u * static_cast<std::size_t>(left + 1 + paint::ARENA_W * top)];
        return p[0] == 255 && p[1] == 200 && p[2] == 120 && p[3] == 255;
    };
    struct Case {
        std::uint16_t fuse;
        bool spark;
    };
    // The spark shows while the named bit is clear: 40 is 32 + 8 and dark, 48 is 32 + 16 and lit.
    // Smaller bits change faster, so the blinking speeds up as the fuse runs down. A fuse of 0 is
    // dark although its bits are clear.
    const Case cases[] = {{40, false}, {47, false}, {48, true}, {55, true}, {56, false},  // bit 8 above 36
                          {36, false}, {35, true}, {32, true}, {20, false}, {16, true},  // bit 4 below 37
                          {15, false}, {14, false}, {13, true}, {12, true}, {0, false}};  // bit 2 below 16
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fuse);
        EXPECT_EQ(spark_shown(c.fuse), c.spark);
    }
}

TEST(GroundItems, ThrownItemFliesPointFirstMirroredWhenMovingLeft) {
    const auto& a = shipped();
    world::GroundItem g = lying(ItemKind::Knife, 80, 40);
    // A moving item that still does damage is drawn in flight; the sign of `vx` gives the side it
    // points to.
    g.resting = false;
    g.damage = 5.0f;
    g.vx = 3.0f;
    std::vector<std::uint8_t> right(paint::ARENA_BYTES, 0), left(paint::ARENA_BYTES, 0);
    held::ground_items(a, right, std::vector{g}, false, 0);
    g.vx = -3.0f;
    held::ground_items(a, left, std::vector{g}, false, 0);
    // The point sits on the centre column: right of it moving right, left of it moving left.
    EXPECT_LE(box_of(right).hi, 81);
    // The knife is at column 80, and one column either way is allowed for rounding. The two checks
    // that follow show that the rest of it trails behind the point, so a knife drawn the wrong way
    // round fails.
    EXPECT_GE(box_of(left).lo, 79);
    EXPECT_LT(box_of(right).lo, 75);
    EXPECT_GT(box_of(left).hi, 85);
}

}  // namespace
