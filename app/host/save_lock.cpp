// save_lock: the game's hold on its save folder (see save_lock.hpp).
#include "app/host/save_lock.hpp"

#include <optional>
#include <system_error>

#include "sim/base/disk.hpp"
#include "sim/profile/profile.hpp"

namespace save_lock {

std::filesystem::path lock_file(const std::filesystem::path& save) { return save.parent_path() / "save.lock"; }

Result<file_lock::Lock> hold(std::string_view save) {
    const std::optional<std::filesystem::path> path = disk::native_path(save);
    if (!path) return file_lock::Lock();
    const std::filesystem::path lock = lock_file(*path);
    // The first save would make the folder anyway; made now, the first game holds it from the start. A
    // folder that cannot be made shows in the take, which then fails.
    std::error_code ec;
    std::filesystem::create_directories(lock.parent_path(), ec);
    file_lock::Taken taken = file_lock::take(lock);
    if (taken.outcome == file_lock::Outcome::Busy)
        return fail("het spel draait al met de opslag in " + disk::path_text(lock.parent_path()));
    // Something else at the lock's name would let a second game start unseen: refused, named.
    if (taken.outcome == file_lock::Outcome::NotAFile) return fail(disk::path_text(lock) + ": " + taken.error);
    return std::move(taken.lock);
}

}  // namespace save_lock
