// i18n: the game's texts in its ten languages. Every text the arena and the in-window menu show is
// looked up by a short key ("paused", "item_stick", "outfit_enemy3") in the catalog of the player's
// language: one file per language, "{code}.nota" in the catalog folder, holding one nota map of texts
// to texts. Which keys exist and how wide their texts may be is kept in `text_keys`.
//
// The ten catalogs are read together by `load` and installed for the whole process at most once; from
// then on `t` answers from memory, falling back to English and then to the marker "[?]". An empty text
// counts as present: it is returned as it is and does not fall back.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "sim/base/result.hpp"
#include "sim/profile/profile.hpp"

namespace i18n {

using profile::Lang;

// One language's texts by key.
using Catalog = std::map<std::string, std::string, std::less<>>;
// The catalogs of all languages, indexed by the value of `Lang`.
using Catalogs = std::array<Catalog, profile::LANG_COUNT>;

// What a lookup gives when neither the language nor English has the key.
inline constexpr std::string_view MISSING = "[?]";

// The file name of a language's catalog: "{code}.nota".
std::string file_name(Lang lang);

// Reads one catalog file. Messages: "{path}: {system text}" when it cannot be read as UTF-8 text,
// "{path}: {reader text}" when it is not one map of texts to texts. A key given twice keeps its last text.
Result<Catalog> read_catalog(const std::filesystem::path& path);

// Reads the ten catalogs of a folder in the order of `Lang`; the first failure ends the reading.
Result<Catalogs> read_all(const std::filesystem::path& folder);

// Reads the ten catalogs of a folder and installs them for the process unless catalogs are installed
// already (then the new ones are dropped and the first stay). Success either way; a failure installs
// nothing.
Result<void> load(const std::filesystem::path& folder);

// The installed catalogs, or none before the first successful `load`.
const Catalogs* installed();

// The text of a key in a language, from the given catalogs: the language's text, else the English one,
// else MISSING. The view stays valid as long as the catalogs do.
std::string_view lookup(const Catalogs& catalogs, Lang lang, std::string_view key);

// `lookup` in the installed catalogs; the text stays valid for the rest of the process.
// WARNING: stops the program when no catalogs are installed yet (call `load` first).
std::string_view t(Lang lang, std::string_view key);

}  // namespace i18n
