#include "app/platform/links.hpp"

#include <system_error>

#ifdef _WIN32
#include "app/platform/windows.hpp"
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

Result<void> remove_entry(const std::filesystem::path& path) {
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return fail(std::system_category().message(static_cast<int>(GetLastError())));
    FindClose(find);
    const DWORD attrs = data.dwFileAttributes;
    // A reparse point without a tag is Wine's view of a Unix link to a folder: every call that removes
    // it acts on its target instead (an empty target folder goes, the link stays), so it is left alone.
    if ((attrs & FILE_ATTRIBUTE_REPARSE_POINT) && data.dwReserved0 == 0)
        return fail("a link to a folder that this system cannot remove without its target");
    const bool removed = (attrs & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
    if (removed) return {};
    const DWORD error = GetLastError();
    if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return fail(std::system_category().message(static_cast<int>(error)));
    // A link the plain calls refuse: opened as itself, not as its target, and deleted when closed.
    const HANDLE h = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_DELETE_ON_CLOSE,
                                 nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(std::system_category().message(static_cast<int>(GetLastError())));
    CloseHandle(h);
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return fail(std::system_category().message(static_cast<int>(error)));
    return {};
}

#else

Result<void> remove_entry(const std::filesystem::path& path) {
    // remove() unlinks a symbolic link itself.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) return fail(ec.message());
    return {};
}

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
