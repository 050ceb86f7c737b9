/*
 * Passes every operation on to the system's disk, but gives the chosen file a writer whose writes
 * fail. Creation still succeeds for that file, so the error first shows when data is written. Sync
 * and close reach the real writer underneath.
 */
#include "tests/support/full_disk.hpp"

#include <cerrno>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

namespace test_support {

namespace fs = std::filesystem;

namespace {

class Full final : public files::Writer {
public:
    Full(std::unique_ptr<files::Writer> w, std::chrono::milliseconds hold) : w_(std::move(w)), hold_(hold) {}
    Result<std::size_t> write(std::span<const std::uint8_t>) override {
        // Holds before every failing write, not just the first; the bytes are dropped and never
        // reach the real writer.
        std::this_thread::sleep_for(hold_);
        return fail(FullAt::no_space());
    }
    Result<void> sync() override { return w_->sync(); }
    Result<void> close() override { return w_->close(); }

private:
    std::unique_ptr<files::Writer> w_;
    std::chrono::milliseconds hold_;
};

}  // namespace

std::string FullAt::no_space() { return std::generic_category().message(ENOSPC); }

FullAt::FullAt(const fs::path& full, std::chrono::milliseconds hold) : full_(full.lexically_normal()), hold_(hold) {}

Result<std::unique_ptr<files::Writer>> FullAt::create(const confined::Folder& dir, const std::string& name) {
    std::unique_ptr<files::Writer> w = TRY(files::system_disk().create(dir, name));
    // Both sides are normalized as text, without resolving links, so the path given must be
    // absolute or relative in the same way as the folder's.
    if ((dir.path() / fs::path(name)).lexically_normal() != full_) return w;
    return std::unique_ptr<files::Writer>(std::make_unique<Full>(std::move(w), hold_));
}

Result<void> FullAt::replace(const confined::Folder& dir, const std::string& from, const std::string& to) {
    return files::system_disk().replace(dir, from, to);
}

void FullAt::remove(const confined::Folder& dir, const std::string& name) { files::system_disk().remove(dir, name); }

}  // namespace test_support
