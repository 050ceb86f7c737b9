// editor::pack package: a package (a mod) in memory, as the build makes it, the check judges it and the
// export writes it out. Plain values only; the file formats are in app/pack/files.hpp, the check in
// app/pack/check.hpp, the ZIP writer in app/pack/zip.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace editor::pack {

// One file of a package: its relative path ('/' separates, no leading '/') and its bytes.
struct PackFile {
    std::string path;
    std::vector<std::uint8_t> bytes;

    friend bool operator==(const PackFile&, const PackFile&) = default;
};

// One finding of the package check: where it belongs ("." for the whole package, else a file's path or a
// path made up for a group of files), what it says, and whether it blocks the export.
struct Issue {
    std::string path;
    std::string message;
    bool error = true;

    friend bool operator==(const Issue&, const Issue&) = default;
};

// The check's result: its findings in the order found, and what it counted.
struct Report {
    std::vector<Issue> issues;
    std::uint64_t bytes = 0;        // all files, repeated paths included
    std::size_t files = 0;          // likewise
    std::size_t enemies = 0;        // distinct enemy ids
    std::size_t environments = 0;   // distinct environment ids
    std::size_t combos = 0;         // combos in the package's combos file

    // Appends an error, or a warning. What the path and the message quote of the files is shown on one
    // line: control, format and combining characters and the backslash escaped (nota::escaped_line).
    void err(std::string path, std::string message);
    void warn(std::string path, std::string message);
    // Whether no issue is an error (warnings never block).
    bool passes() const;
};

// A built package: id, title, format number (always 1), workshop id, files in ascending byte order of
// their paths, and the check's report.
struct Package {
    std::string id;
    std::string title;
    std::uint32_t format = 1;
    std::optional<std::uint64_t> workshop_id;
    std::vector<PackFile> files;
    Report report;
};

}  // namespace editor::pack
