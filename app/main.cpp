// tavvik: the game, the editor and the developer commands in one program.
// So far the program knows only its own name and version; the game, the editor and the developer
// commands are dispatched from here as they arrive.
#include <cstdio>
#include <cstring>

#include "app/build_info.hpp"

namespace {

constexpr const char* USAGE = "usage: tavvik [--help] [--version]\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tavvik %.*s\n", static_cast<int>(build_info::version().size()), build_info::version().data());
            return 0;
        }
        std::fprintf(stderr, "tavvik: unknown option %s\n%s", argv[i], USAGE);
        return 1;
    }
    std::fputs(USAGE, stdout);
    return 0;
}
