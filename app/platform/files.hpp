// files: writing files so that they are on the disk when a save says so. The editor's atomic write
// (editor::store) and the developer outputs are written against `Disk`, so that a test can make any one
// step fail; `system_disk` is the real one: a file made afresh in an opened folder (whatever stood at
// its name removed first, never written through), its bytes written (an interrupted write repeated),
// its data flushed to the disk, closed, and renamed over its target in that same folder in one step.
// Every step names its entry relative to a `confined::Folder`, never by a path walked again.
// Failures are the system's own text of the error (the callers add the path).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "app/platform/confined.hpp"
#include "sim/base/result.hpp"

namespace files {

// A file open for writing; closed when dropped (a failure then is not reported).
class Writer {
public:
    virtual ~Writer() = default;
    // Writes some of the bytes, at least one unless the system refuses; gives how many.
    virtual Result<std::size_t> write(std::span<const std::uint8_t> bytes) = 0;
    // Flushes the file's data to the disk.
    virtual Result<void> sync() = 0;
    // Closes the file.
    virtual Result<void> close() = 0;
};

class Disk {
public:
    virtual ~Disk() = default;
    // Creates the file `name` in the folder afresh: what stands at the name (a file, a link, a pipe) is
    // removed as the entry it is, never what a link points at, and the file is made only where nothing
    // stands then. A folder or a device at the name is left as it is: the create fails.
    // NOTE: under Wine a Unix link to a file shows as the file itself, and removing it removes its target.
    virtual Result<std::unique_ptr<Writer>> create(const confined::Folder& dir, const std::string& name) = 0;
    // Moves `from` onto `to` in the folder in one step, replacing `to`.
    virtual Result<void> replace(const confined::Folder& dir, const std::string& from, const std::string& to) = 0;
    // Removes a file of the folder; a failure is not reported.
    virtual void remove(const confined::Folder& dir, const std::string& name) = 0;
};

// The system's disk.
Disk& system_disk();

}  // namespace files
