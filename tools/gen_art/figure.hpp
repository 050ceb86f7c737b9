// figure: fighters composed from their atlas parts, for the review pictures and the package icon. The
// composition follows the game's: bones in skeleton order, each part turned about its pivot by its
// joint's angle snapped to 15 degrees, back-layer limbs at the skeleton's shade, painted back to front.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "sim/anim/anim.hpp"
#include "sim/anim/rig.hpp"
#include "sim/base/result.hpp"
#include "tools/gen_art/pix.hpp"

namespace gen {

// The rig of an asset tree: its skeleton, layout and clips files.
Result<rig::Rig> read_rig(const std::filesystem::path& root);

// Something held in the front hand: its picture and the point of it that sits in the fist; `upright`
// draws it as stored (throwables), else it continues the forearm at the hand's angle.
struct Held {
    const pix::Image* image = nullptr;
    int grip_x = 0;
    int grip_y = 0;
    bool upright = false;
};

// The figure of a pose: 175 x 90 with the root joint at (87, 45), facing right. A held item is drawn
// at the front hand's grip, over the body and under the front arm. The bones named in `leave_out`
// are not painted.
pix::Image compose(const rig::Rig& r, const pix::Image& atlas, const anim::Pose& pose, Held held = {},
                   const std::vector<std::string_view>& leave_out = {});

// The lowest painted row of a figure.
int lowest_row(const pix::Image& fig);

}  // namespace gen
