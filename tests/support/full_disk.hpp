// Test support: the system's disk with one file on a full device, for tests of writers that must report
// a failed write.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/platform/files.hpp"

namespace test_support {

// The system's disk, except that one file takes no byte: its writes fail as a full device's (after a
// hold, so that a command goes on meanwhile).
class FullAt final : public files::Disk {
public:
    // What the system says of a full device.
    static std::string no_space();

    explicit FullAt(const std::filesystem::path& full, std::chrono::milliseconds hold = {});
    Result<std::unique_ptr<files::Writer>> create(const confined::Folder& dir, const std::string& name) override;
    Result<void> replace(const confined::Folder& dir, const std::string& from, const std::string& to) override;
    void remove(const confined::Folder& dir, const std::string& name) override;

private:
    std::filesystem::path full_;
    std::chrono::milliseconds hold_;
};

}  // namespace test_support
