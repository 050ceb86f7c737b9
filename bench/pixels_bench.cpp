// The pixel editor's costs: a flood fill over a whole character atlas (36x21, one colour) and one frame
// of the canvas widget at zoom 9 (the characters tab's view) with the grid and the layout's six part
// outlines, the mouse over the image.
#include <benchmark/benchmark.h>

#include "app/content/pixels.hpp"

namespace {

namespace pixels = editor::pixels;
namespace ui = editor::ui;

art::Image atlas(std::uint32_t colour) {
    art::Image img{{}, 36, 21};
    for (int i = 0; i < 36 * 21; ++i)
        for (int b = 0; b < 4; ++b) img.pixels.push_back(static_cast<std::uint8_t>(colour >> (8 * b)));
    return img;
}

void PixelsFloodFillAtlas(benchmark::State& state) {
    pixels::PixelDoc doc(atlas(0xFF102030));
    std::uint32_t colour = 0xFF405060;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pixels::flood_fill(doc, 17, 10, colour));
        colour ^= 0x00FFFFFF;  // the next fill has another colour to put
    }
}
BENCHMARK(PixelsFloodFillAtlas);

void PixelsCanvasFrameZoom9(benchmark::State& state) {
    ui::Ui u;
    u.input.mouse = {100, 100};
    ui::Canvas canvas(ui::CANVAS_W, ui::CANVAS_H);
    pixels::PixelDoc doc(atlas(0x80A0B0C0));
    pixels::PixelView view;
    view.zoom = 9;
    view.pan = {4, 4};
    view.grid = view.limits = true;
    const std::vector<pixels::Overlay> overlays = {
        {"head", {{5, 10}}, std::nullopt, {1, 0, 11, 12}, 0xFF50C8FF},
        {"torso", {{16, 4}, {14, 5}}, std::nullopt, {12, 2, 10, 13}, 0xFF78FF78},
        {"upper_arm", {{25, 4}, {25, 8}}, std::nullopt, {23, 2, 5, 7}, 0xFFFF9650},
        {"forearm", {{25, 10}, {25, 14}}, pixels::Tip{true, 14}, {23, 9, 5, 8}, 0xFFFF50C8},
        {"upper_leg", {{31, 3}, {31, 8}}, std::nullopt, {29, 2, 5, 7}, 0xFF50FFFF},
        {"lower_leg", {{31, 10}, {31, 16}}, pixels::Tip{true, 16}, {29, 9, 6, 11}, 0xFFC8C8C8},
    };
    for (auto _ : state) {
        u.begin_frame();
        benchmark::DoNotOptimize(pixels::canvas(u, canvas, {4, 40, 340, 200}, doc, view, pixels::Tool::Pencil,
                                                0xFF0000FF, overlays));
    }
}
BENCHMARK(PixelsCanvasFrameZoom9);

}  // namespace
