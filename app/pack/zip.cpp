#include "app/pack/zip.hpp"

#include <zlib.h>


namespace editor::pack {

namespace {

constexpr std::uint32_t LOCAL_SIGNATURE = 0x04034B50;
constexpr std::uint32_t CENTRAL_SIGNATURE = 0x02014B50;
constexpr std::uint32_t END_SIGNATURE = 0x06054B50;
constexpr std::uint16_t VERSION = 20;  // 2.0: stored entries and folders
constexpr std::size_t LOCAL_HEADER = 30, CENTRAL_HEADER = 46, END_RECORD = 22;
constexpr std::size_t MAX_NAME = 65535;
constexpr std::size_t MAX_ENTRIES = 0xFFFF;
constexpr std::uint64_t MAX_OFFSET = 0xFFFFFFFF;

// Appends little-endian numbers and bytes to a buffer.
struct Writer {
    std::vector<std::uint8_t>& out;

    void u16(std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void bytes(const std::uint8_t* data, std::size_t n) { out.insert(out.end(), data, data + n); }
    void name(const std::string& id, const std::string& path) {
        out.insert(out.end(), id.begin(), id.end());
        out.push_back('/');
        out.insert(out.end(), path.begin(), path.end());
    }
};

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(::crc32_z(::crc32_z(0, nullptr, 0), bytes.data(), bytes.size()));
}

Result<std::vector<std::uint8_t>> zip_package(const Package& package) {
    // Sizes first, so that the archive is written into one buffer without growing it.
    std::uint64_t local_size = 0, central_size = 0;
    for (const PackFile& f : package.files) {
        const std::size_t name = package.id.size() + 1 + f.path.size();
        if (name > MAX_NAME) return fail("file name too long for zip");
        local_size += LOCAL_HEADER + name + f.bytes.size();
        central_size += CENTRAL_HEADER + name;
    }
    // The check keeps packages far below these; a package that slipped past it must not wrap the fields.
    if (package.files.size() > MAX_ENTRIES || local_size + central_size > MAX_OFFSET)
        return fail("package too large for zip");

    std::vector<std::uint8_t> out, directory;
    out.reserve(local_size + central_size + END_RECORD);
    directory.reserve(central_size);
    Writer local{out};
    Writer central{directory};
    for (const PackFile& f : package.files) {
        const auto name = static_cast<std::uint32_t>(package.id.size() + 1 + f.path.size());
        const auto size = static_cast<std::uint32_t>(f.bytes.size());
        const std::uint32_t crc = crc32(f.bytes);
        const auto offset = static_cast<std::uint32_t>(out.size());

        local.u32(LOCAL_SIGNATURE);
        local.u16(VERSION);
        local.u16(0);  // flags
        local.u16(0);  // stored
        local.u16(0);  // time
        local.u16(0);  // date
        local.u32(crc);
        local.u32(size);
        local.u32(size);
        local.u16(name);
        local.u16(0);  // extra field
        local.name(package.id, f.path);
        local.bytes(f.bytes.data(), f.bytes.size());

        central.u32(CENTRAL_SIGNATURE);
        central.u16(VERSION);  // made by
        central.u16(VERSION);  // needed
        central.u16(0);        // flags
        central.u16(0);        // stored
        central.u16(0);        // time
        central.u16(0);        // date
        central.u32(crc);
        central.u32(size);
        central.u32(size);
        central.u16(name);
        central.u16(0);  // extra field
        central.u16(0);  // comment
        central.u16(0);  // disk
        central.u16(0);  // internal attributes
        central.u32(0);  // external attributes
        central.u32(offset);
        central.name(package.id, f.path);
    }

    out.insert(out.end(), directory.begin(), directory.end());
    Writer end{out};
    const auto count = static_cast<std::uint32_t>(package.files.size());
    end.u32(END_SIGNATURE);
    end.u16(0);  // this disk
    end.u16(0);  // disk of the central directory
    end.u16(count);
    end.u16(count);
    end.u32(static_cast<std::uint32_t>(central_size));
    end.u32(static_cast<std::uint32_t>(local_size));
    end.u16(0);  // comment
    return out;
}

}  // namespace editor::pack
