// gen_art: draws the game's pictures from templates and palettes written in this folder, and writes
// them with their definition files into an asset folder. A developer tool, built for the host only.
//
//   gen_art ASSETS                 draws every group into ASSETS, then checks the tree
//   gen_art ASSETS GROUP...        only the named groups: characters tiles coins items small
//   gen_art --review ASSETS OUT    review sheets of the tree in ASSETS (read back from its files) in OUT
//   gen_art --check ASSETS         only the check
//
// The output is the same bytes on every run. The pictures are committed and are the source from then
// on; run the generator again only to redraw a whole group on purpose.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gen_art/gen.hpp"

namespace {

int report(const Result<void>& r, std::string_view what) {
    if (r) return 0;
    std::fprintf(stderr, "gen_art: %.*s: %s\n", static_cast<int>(what.size()), what.data(), r.error().c_str());
    return 1;
}

int run_check(const gen::fs::path& root) {
    const auto faults = gen::check(root);
    for (const auto& f : faults) std::fprintf(stderr, "gen_art: check: %s\n", f.c_str());
    if (!faults.empty()) return 1;
    std::printf("gen_art: %s checks out\n", root.string().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--review") return report(gen::review(args[1], args[2]), "review");
    if (args.size() == 2 && args[0] == "--check") return run_check(args[1]);
    if (args.empty() || args[0].starts_with("--")) {
        std::fprintf(stderr, "usage: gen_art ASSETS [GROUP...] | --review ASSETS OUT | --check ASSETS\n");
        return 2;
    }
    const gen::fs::path root = args[0];
    std::vector<std::string> groups(args.begin() + 1, args.end());
    if (groups.empty()) groups = {"characters", "tiles", "coins", "items", "small"};
    for (const auto& g : groups) {
        Result<void> r = fail("unknown group (characters, tiles, coins, items, small)");
        if (g == "characters") r = gen::characters(root);
        if (g == "tiles") r = gen::tiles(root);
        if (g == "coins") r = gen::coins(root);
        if (g == "items") r = gen::items(root);
        if (g == "small") r = gen::small(root);
        if (report(r, g)) return 1;
    }
    return run_check(root);
}
