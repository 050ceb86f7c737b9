// tavvik: the game, the editor and the developer commands in one program.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: tavvik [--help] [--version]\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tavvik 0.1.0\n");
            return 0;
        }
    }
    std::fprintf(stderr, "usage: tavvik [--help] [--version]\n");
    return 1;
}
