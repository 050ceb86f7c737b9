// editor::commit: a confirmed save plan written to the project folder, with backups in developer mode.
#include "app/editor/commit.hpp"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "app/pack/walk.hpp"
#include "app/platform/confined.hpp"
#include "app/platform/files.hpp"

namespace editor::commit {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view REPLACED = "replaced ";
constexpr std::string_view NEW_FILE = "new      ";

// The civil date of a day count since 1970-01-01 (proleptic Gregorian).
void civil(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) {
        if (!out.empty()) out += ", ";
        out += s;
    }
    return out;
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The plain (not atomic) write of a backup copy or the manifest: the file `name` of the opened folder
// made afresh (whatever stood there replaced, never written through) with the bytes; the system's text.
Result<void> write_plain(const confined::Folder& dir, const std::string& name, std::span<const std::uint8_t> bytes) {
    const std::unique_ptr<files::Writer> w = TRY(files::system_disk().create(dir, name));
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t n = TRY(w->write(bytes.subspan(done)));
        if (n == 0) return fail(std::make_error_code(std::errc::io_error).message());
        done += n;
    }
    return w->close();
}

// The current bytes of the file `rel` below the root, read through the opened folders (none when it is
// gone); a link on the way is refused.
Result<std::optional<std::vector<std::uint8_t>>> read_below(const confined::Folder& root, std::string_view rel) {
    const confined::Split at = TRY(confined::split(rel));
    const confined::Folder dir = TRY(confined::open_below(root, at.folder, false));
    return confined::read(dir, at.name);
}

// One changed write on its way to the disk.
struct Item {
    const store::Write* write;
    fs::path target;
    bool replaced = false;  // the file existed and was copied into the backup folder
};

// Everything from `from` on is not written.
void stop(Outcome& out, const std::vector<Item>& items, std::size_t from, std::string error) {
    for (std::size_t i = from; i < items.size(); ++i) out.not_written.push_back(items[i].write->path);
    out.error = std::move(error);
}

}  // namespace

std::string stamp(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civil(seconds / 86400, y, m, d);
    const std::int64_t rest = seconds % 86400;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld%02u%02u-%02lld%02lld%02lld", static_cast<long long>(y), m, d,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return buf;
}

std::string backup_name(const fs::path& root, const std::string& stamp) {
    const fs::path backups = root / std::string(BACKUPS);
    std::string name = stamp;
    for (std::uint64_t n = 2; store::has_metadata(backups / name); ++n) name = stamp + "-" + std::to_string(n);
    return name;
}

std::int64_t now_seconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return s < 0 ? 0 : s;
}

Outcome run(const store::Plan& plan, const fs::path& root, bool workshop, std::int64_t now) {
    Outcome out;
    out.file_count = plan.changed(root).size();

    // Every planned path stays inside the root, or nothing is touched.
    for (const store::Write& w : plan.writes) {
        if (auto joined = pack::safe_join(root, w.path); !joined) {
            for (const store::Write* c : plan.changed(root)) out.not_written.push_back(c->path);
            out.error = joined.error();
            return out;
        }
    }

    // Nor does any changed file, its backup or the manifest lie behind a link (which could lead anywhere).
    const std::vector<const store::Write*> changed = plan.changed(root);
    std::vector<Item> items;
    const std::string name = workshop || changed.empty() ? std::string() : backup_name(root, stamp(now));
    const std::string backup_rel = std::string(BACKUPS) + "/" + name;
    std::vector<std::string> reached;
    for (const store::Write* w : changed) {
        reached.push_back(w->path);
        if (!workshop) reached.push_back(backup_rel + "/" + w->path);
    }
    if (!workshop && !changed.empty()) reached.push_back(backup_rel + "/" + std::string(MANIFEST));
    for (const std::string& rel : reached) {
        if (auto joined = pack::join_for_write(root, rel); !joined) {
            for (const store::Write* c : changed) out.not_written.push_back(c->path);
            out.error = joined.error();
            return out;
        }
    }
    for (const store::Write* w : changed) items.push_back({w, *pack::safe_join(root, w->path)});
    if (items.empty()) return out;

    // Every write below goes through the opened root, folder by folder, never through a link: a folder
    // swapped for one after the checks above is refused when the write meets it.
    const Result<confined::Folder> opened = confined::open_root(root, false);
    if (!opened) {
        stop(out, items, 0, art::path_text(root) + ": " + opened.error());
        return out;
    }
    const confined::Folder& top = *opened;
    std::string manifest;
    Result<confined::Folder> backup = fail("no backup folder");
    if (!workshop) {
        out.backup = backup_rel;
        for (std::size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            std::optional<std::vector<std::uint8_t>> current;
            if (store::has_metadata(it.target)) {
                auto read = read_below(top, it.write->path);
                if (!read) {
                    stop(out, items, 0, "backup " + it.target.string() + ": " + read.error());
                    return out;
                }
                current = std::move(*read);
            }
            if (current) {
                const Result<confined::Split> at = confined::split(it.write->path);
                if (!at) {
                    stop(out, items, 0, at.error());
                    return out;
                }
                const std::string folder_rel = backup_rel + (at->folder.empty() ? "" : "/" + at->folder);
                const Result<confined::Folder> folder = confined::open_below(top, folder_rel, true);
                if (!folder) {
                    stop(out, items, 0, art::path_text(store::under(root, folder_rel).make_preferred()) + ": " + folder.error());
                    return out;
                }
                if (auto copied = write_plain(*folder, at->name, *current); !copied) {
                    stop(out, items, 0, "backup " + it.target.string() + ": " + copied.error());
                    return out;
                }
                it.replaced = true;
                manifest += REPLACED;
            } else {
                manifest += NEW_FILE;
            }
            manifest += it.write->path;
            manifest += '\n';
        }
        backup = confined::open_below(top, backup_rel, true);
        if (!backup) {
            stop(out, items, 0, backup.error());
            return out;
        }
        if (auto wrote = write_plain(*backup, std::string(MANIFEST), bytes_of(manifest)); !wrote) {
            stop(out, items, 0, wrote.error());
            return out;
        }
    }

    for (std::size_t i = 0; i < items.size(); ++i) {
        const store::Write& w = *items[i].write;
        if (auto wrote = store::write_atomic_below(top, w.path, w.bytes); !wrote) {
            stop(out, items, i, wrote.error());
            if (!workshop) {
                // The backup folder keeps only what this commit replaced or added: the manifest lists
                // the written files, and the copies of files that stayed as they were go.
                std::string kept;
                for (std::size_t k = 0; k < i; ++k) {
                    kept += items[k].replaced ? REPLACED : NEW_FILE;
                    kept += items[k].write->path;
                    kept += '\n';
                }
                for (std::size_t k = i; k < items.size(); ++k) {
                    if (!items[k].replaced) continue;
                    const Result<confined::Split> at = confined::split(items[k].write->path);
                    if (!at) continue;
                    // A copy that cannot be taken away stays an extra file of the backup: the failure
                    // reported is the write's.
                    if (Result<confined::Folder> dir = confined::open_below(*backup, at->folder, false))
                        (void)confined::remove(*dir, at->name);
                }
                // The manifest that cannot be rewritten lists a file more than was written; the failure
                // reported is the write's.
                (void)write_plain(*backup, std::string(MANIFEST), bytes_of(kept));
            }
            return out;
        }
        out.written.push_back(w.path);
    }
    return out;
}

std::string failure_text(const Outcome& outcome) {
    std::string text = outcome.error.value_or("");
    if (outcome.written.empty()) return text;
    text += "; written: " + join(outcome.written);
    if (!outcome.not_written.empty()) text += "; not written: " + join(outcome.not_written);
    return text;
}

}  // namespace editor::commit
