/*
 * Passes an image's pixels and size to png::encode_rgba and returns its bytes or error unchanged.
 */
#include "app/editor/store.hpp"

#include "app/assets/png.hpp"

namespace editor::store {

Result<std::vector<std::uint8_t>> encode_png(const art::Image& image) {
    return png::encode_rgba(image.pixels, image.width, image.height);
}

}  // namespace editor::store
