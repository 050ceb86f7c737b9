// tempdir: fresh private folders in the user's temporary folder, and the process id that names them.
// A folder made here is new (never one that existed before the call, so nobody can have prepared it)
// and open to the current user only: on Linux through mkdtemp (mode 0700), on Windows a new folder under
// the user's own temporary folder, whose permissions it inherits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "sim/base/result.hpp"

namespace tempdir {

// The decimal id of the running process.
std::uint64_t process_id();

// Makes a new folder named `prefix` followed by six random letters or digits in the system's temporary
// folder; gives its path or the system's error text.
Result<std::filesystem::path> make_private(std::string_view prefix);

}  // namespace tempdir
