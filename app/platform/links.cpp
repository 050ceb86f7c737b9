#include "app/platform/links.hpp"

#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace links {

#ifdef _WIN32

Result<EntryKind> entry_kind(const std::filesystem::path& path) {
    // The find data of the entry itself carries its reparse tag; opening it would follow the link.
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return fail(std::system_category().message(static_cast<int>(GetLastError())));
    FindClose(find);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Symbolic links and junctions are name surrogates. A reparse point without a tag is no valid one
        // on Windows; it is how Wine shows a Unix link to a folder.
        const DWORD tag = data.dwReserved0;
        if (IsReparseTagNameSurrogate(tag) || tag == 0) return EntryKind::Link;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::Other;
    return EntryKind::File;
}

#else

Result<EntryKind> entry_kind(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
    if (ec) return fail(ec.message());
    switch (st.type()) {
        case std::filesystem::file_type::symlink: return EntryKind::Link;
        case std::filesystem::file_type::directory: return EntryKind::Folder;
        case std::filesystem::file_type::regular: return EntryKind::File;
        case std::filesystem::file_type::not_found:
            return fail(std::make_error_code(std::errc::no_such_file_or_directory).message());
        default: return EntryKind::Other;
    }
}

#endif

}  // namespace links
