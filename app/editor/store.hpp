// editor::store: how the editor turns its work into file contents and writes them. For now: PNG bytes of
// an image, for the saves that compare new bytes with those on disk.
#pragma once

#include <cstdint>
#include <vector>

#include "app/assets/art.hpp"
#include "sim/base/result.hpp"

namespace editor::store {

// The PNG file bytes of an image (8-bit RGBA, deterministic), or the PNG writer's error text for an image
// of zero width or height or whose byte count is not width x height x 4.
Result<std::vector<std::uint8_t>> encode_png(const art::Image& image);

}  // namespace editor::store
