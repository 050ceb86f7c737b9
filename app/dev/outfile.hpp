// outfile: the files and folders that the developer outputs write. Failures come back as the system's
// text of the error alone, without the path (the commands' messages carry no path unless they add
// one). A file is written through a buffer of 8192 bytes onto a `files::Disk` (the system's, or a test's
// that fails a step); its close reports a failed last write.
//
// While a command runs, its output folder is the `Root`: no file or folder is made through a symbolic
// link, junction or other reparse point between that folder and it ("{rel}: {part} is a link", the path
// below the folder), not even one swapped in while the command runs. The folder itself may be a link:
// the developer named it.
//
// A command that writes some of its files on worker threads keeps them in order with a `Sequence`:
// every file takes a place in it, and its bytes reach the disk only once every file of an earlier place
// is written and closed (they are held in memory until then). So the files come out as if they were
// written one after the other in the order their places were taken, whichever thread finishes first.
// The first failure ends the sequence: no file of a later place writes a byte, files waiting for their
// turn are dropped, and every later create, write and close of such a file gives that failure. A failure
// at an earlier place that comes later still takes over: the earliest place's failure is the sequence's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/files.hpp"
#include "sim/base/result.hpp"

namespace outfile {

namespace detail {
struct Order;
struct Stream;
}

// The system's text of an error number (errno).
std::string io_text(int err);

// The output folder of the running command, from construction to destruction (one at a time): a file
// or folder below it is refused when an existing link lies on the way from it, the file's own entry
// included. Outside any root, or outside the folder, nothing is checked. The folder is opened when the
// first file or folder below it is made, and everything below it is then made from that opened folder,
// part by part, never through a link: a folder swapped for a link after the check is refused too.
class Root {
public:
    explicit Root(std::filesystem::path dir);
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    ~Root();
};

// The disk that files are written to while it lives (one at a time), instead of the system's (tests).
class UseDisk {
public:
    explicit UseDisk(files::Disk& disk);
    UseDisk(const UseDisk&) = delete;
    UseDisk& operator=(const UseDisk&) = delete;
    ~UseDisk();
};

// Makes a folder with all missing parents; an existing folder is fine.
Result<void> make_dirs(const std::filesystem::path& dir);

// A place in a sequence, taken on the sequence's thread for a file that another thread will write.
// Moves, never copies; a place given up unused counts as a file with nothing to write.
class Place {
public:
    Place() = default;
    Place(Place&& other) noexcept;
    Place& operator=(Place&& other) noexcept;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();

    // Ends the sequence with this failure, at this place (an encoder's error, say).
    void fail(std::string message);
    // Whether the sequence ended at or before this place: the file would never be written.
    bool refused() const;

private:
    friend class Sequence;
    friend class File;
    void give_up();
    std::shared_ptr<detail::Order> order_;
    std::uint64_t at_ = 0;
};

// Files kept in order (see above). While a sequence is open on a thread, every file that thread creates
// takes the next place; a job on another thread is handed a place taken beforehand (`reserve`). A
// sequence opened while another is open on the same thread joins it.
class Sequence {
public:
    Sequence();
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    // Waits as `finish` does (errors dropped).
    ~Sequence();

    // The next place, for a file that a job will create with `File::create(Place, path)`.
    Place reserve();
    // The first failure so far, at once.
    Result<void> status() const;
    // Waits until every file of the places taken is written (or, after a failure, every file before it);
    // the failure of the earliest place that failed.
    // NOTE: the files of this thread must be closed first; only other threads' files are waited for.
    Result<void> finish();
    // The same, for the outcome of the work that wrote the files: the sequence's failure when it has
    // one, whatever the work met first (a later file's failure, say), else the outcome.
    Result<void> finish(Result<void> outcome);
    // `status` of the sequence open on this thread; success when none is.
    static Result<void> current_status();

private:
    std::shared_ptr<detail::Order> order_;
    bool joined_ = false;
};

// A file being written. Moves, never copies; closed (errors dropped) when destroyed unclosed.
class File {
public:
    // Creates or truncates the file; in the sequence open on this thread, if any.
    static Result<File> create(const std::filesystem::path& path);
    // Creates or truncates the file at a place of a sequence.
    static Result<File> create(Place place, const std::filesystem::path& path);

    File();  // no file open

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    Result<void> write(std::span<const std::uint8_t> bytes);
    Result<void> write(std::string_view text);
    // Flushes and closes; the first failure of a write or of the close. A file of a sequence whose turn
    // has not come yet is handed to the sequence, which writes it in its turn.
    Result<void> close();
    bool is_open() const { return order_ ? live_ : file_ != nullptr; }

private:
    explicit File(std::unique_ptr<detail::Stream> f);
    // A file of a sequence: opened on disk once its turn comes.
    Result<void> open_in_turn();
    Result<void> put(std::span<const std::uint8_t> bytes);
    void drop();

    std::unique_ptr<detail::Stream> file_;
    std::shared_ptr<detail::Order> order_;  // none for a file outside any sequence
    std::uint64_t at_ = 0;
    std::filesystem::path path_;
    std::vector<std::uint8_t> held_;        // written before the file's turn
    bool live_ = false;                     // created and not closed
};

// Creates or truncates a file and writes the bytes into it.
Result<void> write_all(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
Result<void> write_all(const std::filesystem::path& path, std::string_view text);

}  // namespace outfile
