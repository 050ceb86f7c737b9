// A probe for tests and measurements, not a feature of the program: reads a package folder the way the
// export reads back its staging folder, checks it and prints the report.
//   pack_check FOLDER        prints "path | message" per issue (" (warning)" for warnings), then the
//                            counts; exit code 0 when the report passes, 1 when not, 2 when the folder
//                            cannot be read.
// Peak memory of a check: valgrind --tool=massif build/pack_check FOLDER; ms_print massif.out.* (the
// heap before the walk is the baseline of the game's tables).
#include <algorithm>
#include <cstdio>

#include "app/pack/check.hpp"
#include "app/pack/walk.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pack_check FOLDER\n");
        return 2;
    }
    // The game's tables that the check reads are built once per process, as the editor has them already
    // (the combo catalog, and the rig behind the moves' reach): built first, a measurement shows the check.
    const std::set<std::string> builtin = editor::pack::builtin_combo_names();
    const std::filesystem::path folder(argv[1]);
    std::vector<editor::pack::PackFile> files;
    if (auto walked = editor::pack::collect_walk(folder, folder, files); !walked) {
        std::fprintf(stderr, "%s\n", walked.error().c_str());
        return 2;
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    const editor::pack::Report report = editor::pack::validate(files, builtin);
    for (const editor::pack::Issue& i : report.issues)
        std::printf("%s | %s%s\n", i.path.c_str(), i.message.c_str(), i.error ? "" : " (warning)");
    std::printf("%zu files, %llu bytes, %zu enemies, %zu environments, %zu combos\n", report.files,
                static_cast<unsigned long long>(report.bytes), report.enemies, report.environments, report.combos);
    return report.passes() ? 0 : 1;
}
