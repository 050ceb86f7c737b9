// outfile: files and folders of the developer outputs (see the header).
#include "app/dev/outfile.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "sim/base/disk.hpp"
#include "app/pack/walk.hpp"
#include "app/platform/confined.hpp"
#include "sim/profile/profile.hpp"

namespace outfile {

std::string io_text(int err) { return std::generic_category().message(err == 0 ? EIO : err); }

// =================================================================================================
// The root, the disk and the streams
// =================================================================================================

namespace {

constexpr std::size_t BUFFER = 8192;

std::mutex root_mutex;
std::optional<std::filesystem::path> root;  // the output folder of the running command
// The output folder as opened by the first file or folder made below it: every later one is made from
// that same folder, whatever becomes of its name meanwhile.
std::shared_ptr<const confined::Folder> opened_root;

// The opened output folder, opened now when it was not yet.
Result<std::shared_ptr<const confined::Folder>> open_output(const std::filesystem::path& dir) {
    std::lock_guard<std::mutex> lock(root_mutex);
    if (!opened_root) opened_root = std::make_shared<const confined::Folder>(TRY(confined::open_root(dir, false)));
    return opened_root;
}

std::atomic<files::Disk*> test_disk{nullptr};

files::Disk& disk() {
    files::Disk* d = test_disk.load(std::memory_order_acquire);
    return d ? *d : files::system_disk();
}

// `path` below `dir`, its parts joined by '/'; none when it does not lie below it (or is `dir` itself).
std::optional<std::string> below(const std::filesystem::path& dir, const std::filesystem::path& path) {
    auto p = path.begin();
    for (const std::filesystem::path& part : dir) {
        if (part.empty()) continue;  // the empty last part of a folder that ends in a separator
        if (p == path.end() || *p != part) return std::nullopt;
        ++p;
    }
    std::string rel;
    for (; p != path.end(); ++p) {
        if (p->empty()) continue;
        rel += (rel.empty() ? "" : "/") + disk::path_text(*p);
    }
    if (rel.empty()) return std::nullopt;
    return rel;
}

// Refused when an existing link lies on the way from the output folder to `path`.
Result<void> unlinked(const std::filesystem::path& path) {
    std::optional<std::filesystem::path> dir;
    {
        std::lock_guard<std::mutex> lock(root_mutex);
        dir = root;
    }
    if (!dir) return {};
    const std::optional<std::string> rel = below(*dir, path);
    if (!rel) return {};
    if (const std::optional<std::string> link = editor::pack::first_link(*dir, *rel))
        return fail(*rel + ": " + *link + " is a link");
    return {};
}

// The folder `rel` below the opened `dir`, one part at a time, made when missing and `make`; a failure
// is the system's text alone, a link "{link_rel}: {way} is a link".
Result<confined::Folder> walk(const confined::Folder& dir, const std::filesystem::path& rel, bool make,
                              const std::string& link_rel) {
    confined::Folder at = TRY(confined::open_below(dir, "", false));
    std::string way;
    for (const std::filesystem::path& p : rel) {
        if (p.empty() || p == ".") continue;
        const std::string part = confined::name_text(p);
        way += (way.empty() ? "" : "/") + disk::path_text(p);
        Result<confined::Folder> next = confined::open_below(at, part, make);
        if (!next) {
            if (next.error() == part + " is a link") return fail(link_rel + ": " + way + " is a link");
            return fail(next.error());
        }
        at = std::move(*next);
    }
    return at;
}

// The opened folder that `path` is made in, and its name there: below the output folder of the running
// command every folder is opened without following a link, whatever is swapped in meanwhile.
struct Spot {
    confined::Folder dir;
    std::string name;
};

Result<Spot> spot_of(const std::filesystem::path& path) {
    std::optional<std::filesystem::path> dir;
    {
        std::lock_guard<std::mutex> lock(root_mutex);
        dir = root;
    }
    if (path.filename().empty()) return fail(io_text(EISDIR));
    const std::optional<std::string> rel = dir ? below(*dir, path) : std::nullopt;
    if (!rel) {
        const std::filesystem::path parent = path.parent_path();
        return Spot{TRY(confined::open_root(parent.empty() ? std::filesystem::path(".") : parent, false)),
                    confined::name_text(path.filename())};
    }
    const std::shared_ptr<const confined::Folder> top = TRY(open_output(*dir));
    const std::filesystem::path inner = path.lexically_relative(*dir).parent_path();
    return Spot{TRY(walk(*top, inner, false, *rel)), confined::name_text(path.filename())};
}

// Writes all the bytes (a writer may take fewer at a time).
Result<void> write_fully(files::Writer& w, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t n = TRY(w.write(bytes));
        if (n == 0) return fail(io_text(EIO));
        bytes = bytes.subspan(std::min(n, bytes.size()));
    }
    return {};
}

}  // namespace

Root::Root(std::filesystem::path dir) {
    std::lock_guard<std::mutex> lock(root_mutex);
    root = std::move(dir);
    opened_root.reset();
}

Root::~Root() {
    std::lock_guard<std::mutex> lock(root_mutex);
    root.reset();
    opened_root.reset();
}

UseDisk::UseDisk(files::Disk& d) { test_disk.store(&d, std::memory_order_release); }

UseDisk::~UseDisk() { test_disk.store(nullptr, std::memory_order_release); }

namespace detail {

// A file open on the disk, written through a buffer.
struct Stream {
    std::unique_ptr<files::Writer> writer;
    std::vector<std::uint8_t> buffer;

    static Result<std::unique_ptr<Stream>> open(const std::filesystem::path& path) {
        auto s = std::make_unique<Stream>();
        const Spot at = TRY(spot_of(path));
        s->writer = TRY(disk().create(at.dir, at.name));
        s->buffer.reserve(BUFFER);
        return s;
    }

    Result<void> put(std::span<const std::uint8_t> bytes) {
        if (buffer.size() + bytes.size() <= BUFFER) {
            buffer.insert(buffer.end(), bytes.begin(), bytes.end());
            return {};
        }
        TRY_VOID(flush());
        if (bytes.size() >= BUFFER) return write_fully(*writer, bytes);
        buffer.assign(bytes.begin(), bytes.end());
        return {};
    }

    Result<void> flush() {
        Result<void> written = write_fully(*writer, buffer);
        buffer.clear();
        return written;
    }

    // Writes what is held and closes; the first failure.
    Result<void> close() {
        Result<void> flushed = flush();
        Result<void> closed = writer->close();
        writer.reset();
        if (!flushed) return flushed;
        return closed;
    }
};

}  // namespace detail

namespace {

// Creates or truncates a file and writes the bytes into it, outside any sequence.
Result<void> write_now(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::unique_ptr<detail::Stream> f = TRY(detail::Stream::open(path));
    if (Result<void> put = f->put(bytes); !put) return put;
    return f->close();
}

}  // namespace

// =================================================================================================
// Sequences
// =================================================================================================

namespace detail {

// The shared state of a sequence. Only the file whose place is the turn writes to disk; files done
// before their turn wait in `parked`, and whichever thread moves the turn on writes them.
struct Order {
    // A file handed in: its bytes to write in its turn, or nothing (written already, or given up).
    struct Parked {
        bool write = false;
        std::filesystem::path path;
        std::vector<std::uint8_t> bytes;
    };

    std::mutex mutex;
    std::condition_variable moved;  // the turn moved on, or the sequence failed
    std::uint64_t taken = 0;        // places handed out
    std::uint64_t turn = 0;         // every place before it is written and closed
    std::map<std::uint64_t, Parked> parked;
    std::optional<std::uint64_t> failed_at;
    std::string failure;
    std::atomic<bool> failed{false};

    std::uint64_t take() {
        std::lock_guard<std::mutex> lock(mutex);
        return taken++;
    }

    // The failure that refuses the file at `at`, if any.
    std::optional<std::string> refusal(std::uint64_t at) {
        if (!failed.load(std::memory_order_acquire)) return std::nullopt;
        std::lock_guard<std::mutex> lock(mutex);
        if (failed_at && at >= *failed_at) return failure;
        return std::nullopt;
    }

    bool is_turn(std::uint64_t at) {
        std::lock_guard<std::mutex> lock(mutex);
        return turn == at && !(failed_at && at >= *failed_at);
    }

    void fail(std::uint64_t at, std::string message) {
        std::lock_guard<std::mutex> lock(mutex);
        fail_locked(at, std::move(message));
    }

    // The failure of the earliest place wins; nothing from it on is written.
    void fail_locked(std::uint64_t at, std::string message) {
        if (failed_at && *failed_at <= at) return;
        failed_at = at;
        failure = std::move(message);
        std::erase_if(parked, [at](const auto& entry) { return entry.first >= at; });
        failed.store(true, std::memory_order_release);
        moved.notify_all();
    }

    // Hands in the file of place `at` and writes every file whose turn has come.
    void hand_in(std::uint64_t at, Parked file) {
        std::unique_lock<std::mutex> lock(mutex);
        if (failed_at && at >= *failed_at) return;
        parked.emplace(at, std::move(file));
        for (;;) {
            const auto next = parked.find(turn);
            if (next == parked.end()) return;
            Parked p = std::move(next->second);
            parked.erase(next);
            const std::uint64_t now = turn;
            if (p.write) {
                lock.unlock();
                Result<void> written = write_now(p.path, p.bytes);
                lock.lock();
                if (!written) {
                    fail_locked(now, written.error());
                    return;
                }
            }
            turn = now + 1;
            moved.notify_all();
        }
    }

    Result<void> status() {
        if (!failed.load(std::memory_order_acquire)) return {};
        std::lock_guard<std::mutex> lock(mutex);
        return ::fail(failure);
    }

    Result<void> wait() {
        std::unique_lock<std::mutex> lock(mutex);
        moved.wait(lock, [this] { return turn >= (failed_at ? *failed_at : taken); });
        if (failed_at) return ::fail(failure);
        return {};
    }
};

}  // namespace detail

namespace {

// The sequence open on this thread.
thread_local const std::shared_ptr<detail::Order>* current = nullptr;

}  // namespace

Place::Place(Place&& other) noexcept : order_(std::move(other.order_)), at_(other.at_) {}

Place& Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        give_up();
        order_ = std::move(other.order_);
        at_ = other.at_;
    }
    return *this;
}

Place::~Place() { give_up(); }

void Place::give_up() {
    if (order_) std::exchange(order_, nullptr)->hand_in(at_, {});
}

void Place::fail(std::string message) {
    if (order_) std::exchange(order_, nullptr)->fail(at_, std::move(message));
}

bool Place::refused() const { return order_ && order_->refusal(at_).has_value(); }

Sequence::Sequence() {
    if (current) {
        order_ = *current;
        joined_ = true;
        return;
    }
    order_ = std::make_shared<detail::Order>();
    current = &order_;
}

Sequence::~Sequence() {
    if (joined_) return;
    (void)order_->wait();
    current = nullptr;
}

Place Sequence::reserve() {
    Place p;
    p.order_ = order_;
    p.at_ = order_->take();
    return p;
}

Result<void> Sequence::status() const { return order_->status(); }

Result<void> Sequence::finish() { return order_->wait(); }

Result<void> Sequence::finish(Result<void> outcome) {
    TRY_VOID(finish());
    return outcome;
}

Result<void> Sequence::current_status() { return current ? (*current)->status() : Result<void>{}; }

// =================================================================================================
// Files and folders
// =================================================================================================

Result<void> make_dirs(const std::filesystem::path& dir) {
    TRY_VOID(unlinked(dir));
    std::optional<std::filesystem::path> top;
    {
        std::lock_guard<std::mutex> lock(root_mutex);
        top = root;
    }
    if (const std::optional<std::string> rel = top ? below(*top, dir) : std::nullopt) {
        // Below the output folder: made folder by folder from the opened output folder, never through a link.
        std::error_code made;
        std::filesystem::create_directories(*top, made);  // the output folder itself, as the developer named it
        if (made) return fail(made.message());
        const std::shared_ptr<const confined::Folder> opened = TRY(open_output(*top));
        TRY(walk(*opened, dir.lexically_relative(*top), true, *rel));
        return {};
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail(ec.message());
    // A path that exists as something else than a folder is no folder to write into.
    if (!std::filesystem::is_directory(dir, ec)) return fail(std::make_error_code(std::errc::not_a_directory).message());
    return {};
}

File::File() = default;

File::File(std::unique_ptr<detail::Stream> f) : file_(std::move(f)) {}

Result<File> File::create(const std::filesystem::path& path) {
    if (current) {
        Place place;
        place.order_ = *current;
        place.at_ = (*current)->take();
        return create(std::move(place), path);
    }
    TRY_VOID(unlinked(path));
    return File(TRY(detail::Stream::open(path)));
}

Result<File> File::create(Place place, const std::filesystem::path& path) {
    File f;
    f.order_ = std::exchange(place.order_, nullptr);
    if (!f.order_) return fail(io_text(EBADF));
    f.at_ = place.at_;
    f.path_ = path;
    f.live_ = true;
    // A link is refused at once, at the file's place, whether or not its turn has come.
    if (std::optional<std::string> refused = f.order_->refusal(f.at_)) return fail(*refused);
    if (Result<void> checked = unlinked(path); !checked) {
        f.order_->fail(f.at_, checked.error());
        return fail(checked.error());
    }
    TRY_VOID(f.open_in_turn());
    return f;
}

File::File(File&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      order_(std::move(other.order_)),
      at_(other.at_),
      path_(std::move(other.path_)),
      held_(std::move(other.held_)),
      live_(std::exchange(other.live_, false)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        drop();
        file_ = std::exchange(other.file_, nullptr);
        order_ = std::move(other.order_);
        at_ = other.at_;
        path_ = std::move(other.path_);
        held_ = std::move(other.held_);
        live_ = std::exchange(other.live_, false);
    }
    return *this;
}

File::~File() { drop(); }

// Closes an unclosed file, errors dropped.
void File::drop() {
    if (order_ && live_) (void)close();
    if (file_) (void)std::exchange(file_, nullptr)->close();
    order_.reset();
}

Result<void> File::open_in_turn() {
    if (std::optional<std::string> refused = order_->refusal(at_)) return fail(*refused);
    if (file_ || !order_->is_turn(at_)) return {};
    Result<std::unique_ptr<detail::Stream>> opened = detail::Stream::open(path_);
    if (!opened) {
        order_->fail(at_, opened.error());
        return fail(opened.error());
    }
    file_ = std::move(*opened);
    std::vector<std::uint8_t> held = std::move(held_);
    held_.clear();
    return put(held);
}

Result<void> File::put(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    Result<void> r = file_->put(bytes);
    if (!r && order_) order_->fail(at_, r.error());
    return r;
}

Result<void> File::write(std::span<const std::uint8_t> bytes) {
    if (order_) {
        if (!live_) return fail(io_text(EBADF));
        TRY_VOID(open_in_turn());
        if (!file_) {
            held_.insert(held_.end(), bytes.begin(), bytes.end());
            return {};
        }
        return put(bytes);
    }
    if (!file_) return fail(io_text(EBADF));
    return put(bytes);
}

Result<void> File::write(std::string_view text) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Result<void> File::close() {
    if (!order_) {
        if (!file_) return fail(io_text(EBADF));
        return std::exchange(file_, nullptr)->close();
    }
    if (!live_) return fail(io_text(EBADF));
    live_ = false;
    const std::shared_ptr<detail::Order> order = order_;
    Result<void> opened = open_in_turn();
    if (!opened) {
        file_.reset();
        order_.reset();
        return opened;
    }
    if (file_) {
        // Written in its turn: closed, and the turn moves on.
        Result<void> closed = std::exchange(file_, nullptr)->close();
        order_.reset();
        if (!closed) {
            order->fail(at_, closed.error());
            return closed;
        }
        order->hand_in(at_, {});
        return {};
    }
    // Its turn has not come: the sequence writes it then.
    order_.reset();
    order->hand_in(at_, detail::Order::Parked{true, std::move(path_), std::move(held_)});
    if (std::optional<std::string> refused = order->refusal(at_)) return fail(*refused);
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
