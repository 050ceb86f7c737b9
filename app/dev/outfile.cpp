// outfile: files and folders of the developer outputs (see the header).
#include "app/dev/outfile.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

namespace outfile {

std::string io_text(int err) { return std::generic_category().message(err == 0 ? EIO : err); }

Result<void> make_dirs(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail(ec.message());
    // A path that exists as something else than a folder is no folder to write into.
    if (!std::filesystem::is_directory(dir, ec)) return fail(std::make_error_code(std::errc::not_a_directory).message());
    return {};
}

Result<File> File::create(const std::filesystem::path& path) {
    errno = 0;
#ifdef _WIN32
    std::FILE* f = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* f = std::fopen(path.c_str(), "wb");
#endif
    if (!f) return fail(io_text(errno));
    std::setvbuf(f, nullptr, _IOFBF, 8192);
    return File(f);
}

File::File(File&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (file_) std::fclose(file_);
        file_ = std::exchange(other.file_, nullptr);
    }
    return *this;
}

File::~File() {
    if (file_) std::fclose(file_);
}

Result<void> File::write(std::span<const std::uint8_t> bytes) {
    if (!file_) return fail(io_text(EBADF));
    if (bytes.empty()) return {};
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return fail(io_text(errno));
    return {};
}

Result<void> File::write(std::string_view text) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<void> File::close() {
    if (!file_) return fail(io_text(EBADF));
    std::FILE* f = std::exchange(file_, nullptr);
    errno = 0;
    const bool flushed = std::fflush(f) == 0;
    const int flush_err = errno;
    const bool closed = std::fclose(f) == 0;
    if (!flushed) return fail(io_text(flush_err));
    if (!closed) return fail(io_text(errno));
    return {};
}

Result<void> write_all(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    File f = TRY(File::create(path));
    TRY_VOID(f.write(bytes));
    return f.close();
}

Result<void> write_all(const std::filesystem::path& path, std::string_view text) {
    return write_all(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace outfile
