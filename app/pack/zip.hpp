// editor::pack zip: a built package as the bytes of a ZIP archive.
//
// The writer is small and fixed: stored entries only (no compression), no time stamps, no extra fields,
// no ZIP64, no UTF-8 flag. Each file becomes the entry "{package id}/{path}", in the package's order
// (ascending byte order of the paths); then the central directory and the end record. The package check
// keeps counts and sizes far inside the 16- and 32-bit fields. Writing the bytes to disk is the caller's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/pack/package.hpp"
#include "sim/base/result.hpp"

namespace editor::pack {

// The CRC-32 of ZIP (reflected polynomial 0xEDB88320, start 0xFFFFFFFF, result inverted); 0 for no bytes.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

// The archive's bytes, or "file name too long for zip" when an entry name passes 65535 bytes.
// NOTE: a package with more than 65535 files or more than 4 GiB in all, which the check never lets
// through, fails with "package too large for zip" instead of wrapping the fields.
Result<std::vector<std::uint8_t>> zip_package(const Package& package);

}  // namespace editor::pack
