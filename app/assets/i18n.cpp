/*
 * Reads one catalog per language from a folder and answers text lookups from memory. `load`
 * gathers the full set through `read_all` and publishes it once through an atomic pointer, which
 * `t` reads without a lock. `load` must have succeeded before the first call of `t`; `lookup`
 * works on any set passed to it.
 */
#include "app/assets/i18n.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include "sim/base/disk.hpp"
#include "sim/base/nota.hpp"
#include "sim/base/utf8.hpp"

namespace i18n {
namespace {

// The installed catalogs: set once under the mutex, read without a lock afterwards. They live until the
// process ends, so the texts handed out by `t` never dangle.
std::mutex install_mutex;
std::atomic<const Catalogs*> current{nullptr};

std::size_t index_of(Lang lang) { return static_cast<std::size_t>(lang); }

}  // namespace

std::string file_name(Lang lang) { return std::string(profile::code(lang)) + ".nota"; }

Result<Catalog> read_catalog(const std::filesystem::path& path) {
    const std::string where = disk::path_text(path);
    auto text = disk::read_file(path);
    if (!text) return with_prefix(where, text.error());
    if (!utf8::valid(*text)) return with_prefix(where, "the file is not valid UTF-8 text");
    auto map = nota::read_text<std::map<std::string, std::string>>(*text);
    if (!map) return with_prefix(where, map.error());
    // Rebuilt with the transparent comparator of `Catalog`, so lookups by `string_view` need no
    // temporary string. The texts are moved, while the map's const keys are copied.
    return Catalog(std::make_move_iterator(map->begin()), std::make_move_iterator(map->end()));
}

Result<Catalogs> read_all(const std::filesystem::path& folder) {
    Catalogs out;
    for (std::size_t i = 0; i < profile::LANG_COUNT; ++i)
        out[i] = TRY(read_catalog(folder / file_name(static_cast<Lang>(i))));
    return out;
}

Result<void> load(const std::filesystem::path& folder) {
    // Reading happens outside the lock, and a failure returns before anything is published.
    Catalogs read = TRY(read_all(folder));
    std::lock_guard lock(install_mutex);
    if (current.load(std::memory_order_acquire) == nullptr)
        current.store(new Catalogs(std::move(read)), std::memory_order_release);  // kept for the process
    return {};
}

const Catalogs* installed() { return current.load(std::memory_order_acquire); }

std::string_view lookup(const Catalogs& catalogs, Lang lang, std::string_view key) {
    const std::size_t i = index_of(lang);
    // A language value outside the array skips straight to the English catalog.
    if (i < catalogs.size()) {
        const Catalog& own = catalogs[i];
        // Presence of the key decides, not its content, so an empty text is returned too.
        if (auto it = own.find(key); it != own.end()) return it->second;
    }
    const Catalog& english = catalogs[index_of(Lang::En)];
    if (auto it = english.find(key); it != english.end()) return it->second;
    return MISSING;
}

std::string_view t(Lang lang, std::string_view key) {
    const Catalogs* catalogs = installed();
    if (catalogs == nullptr) {
        std::fputs("i18n catalogs were not loaded\n", stderr);
        std::abort();
    }
    return lookup(*catalogs, lang, key);
}

}  // namespace i18n
