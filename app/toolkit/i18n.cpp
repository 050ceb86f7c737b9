/*
 * Finds the editor's texts by key in the chosen language, with English and then the key itself as
 * fallbacks, and fills named placeholders in them. A set is loaded from catalog files into two
 * maps, and `install` copies it into a process-wide store and makes that copy current for the
 * calling thread. `tr` and `trf` read the thread's current set, or a shared English one where none
 * was installed. The shell's own texts come from a fixed table indexed by place, which holds a
 * catalog key and a Dutch text for each.
 */
#include "app/toolkit/i18n.hpp"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "app/assets/art.hpp"
#include "app/assets/i18n.hpp"
#include "app/platform/process.hpp"
#include "sim/profile/profile.hpp"

namespace editor::i18n {

// ---------------------------------------------------------------------------------------------------
// Catalogs and lookups

std::optional<TextMap> load_map(const std::filesystem::path& folder, std::uint8_t lang) {
    // Checked before the cast below, so that only a valid language number picks a file name.
    if (lang >= profile::LANG_COUNT) return std::nullopt;
    const std::filesystem::path path = folder / "i18n" / "editor" / ::i18n::file_name(static_cast<profile::Lang>(lang));
    auto read = ::i18n::read_catalog(path);
    if (!read) return std::nullopt;
    return std::move(*read);
}

// Pairs are applied one after the other, each to the result of those before it, so their order can
// matter: "{a}-{b}" with a = "{b}" and b = "1" becomes "{b}-{b}", then "1-1". A placeholder
// without a pair stays as it stands.
std::string fill(std::string_view text, std::span<const Pair> pairs) {
    std::string out(text);
    for (const auto& [name, value] : pairs) {
        const std::string placeholder = "{" + std::string(name) + "}";
        std::string next;
        std::size_t from = 0;
        // The search runs over the old `out` while the result grows in `next`, so a value that
        // contains its own placeholder is not expanded again and the loop ends.
        for (std::size_t at; (at = out.find(placeholder, from)) != std::string::npos; from = at + placeholder.size()) {
            next.append(out, from, at - from);
            next += value;
        }
        next.append(out, from);
        out = std::move(next);
    }
    return out;
}

EditorText EditorText::load(const std::filesystem::path& folder, std::uint8_t lang) {
    // Never fails: the editor opens even when a catalog cannot be read. A missing or broken language
    // shows English, and a missing English catalog the keys themselves; the shipped catalogs are read
    // whole by the tests, which name any fault.
    TextMap english = load_map(folder, 0).value_or(TextMap{});
    // Both branches copy `english`, which must still be whole here; it is moved from only in the
    // return.
    TextMap selected = lang == 0 ? english : load_map(folder, lang).value_or(english);
    return EditorText(std::move(selected), std::move(english), lang);
}

// The view points into this set's maps or, when neither has the key, at the caller's own key,
// which must then outlive the result.
std::string_view EditorText::t(std::string_view key) const {
    if (auto it = selected_.find(key); it != selected_.end()) return it->second;
    if (auto it = english_.find(key); it != english_.end()) return it->second;
    return key;
}

// ---------------------------------------------------------------------------------------------------
// The thread's current set

namespace {

// Null until this thread calls `install`; an install on another thread does not change it.
thread_local const EditorText* CURRENT = nullptr;

// Installed sets live until the process ends: texts handed out by `tr` stay valid.
std::mutex installed_mutex;
// Holds pointers rather than sets, so a set keeps its address when the vector grows. Callers hold
// `installed_mutex`.
std::vector<std::unique_ptr<const EditorText>>& installed() {
    static auto* sets = new std::vector<std::unique_ptr<const EditorText>>();
    return *sets;
}

// The English set for threads without a current one, built once.
const EditorText& english() {
    static const EditorText* const EN = new EditorText(EditorText::load(art::assets_dir(), 0));
    return *EN;
}

}  // namespace

void install(const EditorText& texts) {
    auto copy = std::make_unique<const EditorText>(texts);
    // Taken before the move below empties `copy`.
    const EditorText* raw = copy.get();
    {
        std::lock_guard lock(installed_mutex);
        installed().push_back(std::move(copy));
    }
    // Needs no lock, being the thread's own. The set it replaces stays in the store, so each
    // install adds to memory for good.
    CURRENT = raw;
}

const EditorText& current() { return CURRENT ? *CURRENT : english(); }

std::string_view tr(std::string_view key) { return current().t(key); }

std::string trf(std::string_view key, std::span<const Pair> pairs) { return current().fmt(key, pairs); }

std::string trf(std::string_view key, std::initializer_list<Pair> pairs) {
    return trf(key, std::span<const Pair>(pairs.begin(), pairs.size()));
}

// ---------------------------------------------------------------------------------------------------
// The user's language

std::uint8_t lang_of_locales(std::span<const std::string> names) {
    // The first name that maps to a language wins, so the order of the names is their preference;
    // with none, the result is 0, English.
    for (const std::string& name : names)
        if (auto lang = profile::lang_from_locale(name)) return static_cast<std::uint8_t>(*lang);
    return 0;
}

std::uint8_t system_lang() {
    const std::vector<std::string> names = process::locale_names();
    return lang_of_locales(names);
}

// ---------------------------------------------------------------------------------------------------
// The shell's texts by place

namespace {

// Rows stand in the order of `Shell`, since `shell_text` uses the place as index. Two places may
// share a key: SaveTitle and SaveButton differ only in their Dutch text.
constexpr std::array<ShellText, 21> SHELL = {{
    {Shell::TabChars, "tab_chars", "Karakters"},
    {Shell::TabTerrain, "tab_terrain", "Stages"},
    {Shell::TabCombos, "tab_combos", "Combo's"},
    {Shell::ModalNewChar, "modal_new_char", "Nieuw karakter (vijandtype)"},
    {Shell::NewCharId, "label_id", "Id"},
    {Shell::LabelStart, "label_start", "Begin met"},
    {Shell::LabelBlank, "label_blank", "Blanco"},
    {Shell::LabelEmpty, "label_empty", "Leeg"},
    {Shell::LabelCopy, "label_copy", "Kopie huidige"},
    {Shell::BtnMake, "btn_make", "Maken"},
    {Shell::BtnCancel, "btn_cancel", "Annuleren"},
    {Shell::ModalNewSet, "modal_new_set", "Nieuwe tegelset"},
    {Shell::CopySet, "copy_set", "Kopie van deze set"},
    {Shell::SaveTitle, "btn_save", "Opslaan: deze bestanden worden geschreven"},
    {Shell::SaveButton, "btn_save", "Opslaan"},
    {Shell::ModalUnsaved, "modal_unsaved", "Niet opgeslagen"},
    {Shell::ModalUnsavedBody, "modal_unsaved_body", "Er zijn wijzigingen die nog niet zijn opgeslagen."},
    {Shell::BtnDiscard, "btn_discard", "Weggooien"},
    {Shell::ModalInfo, "modal_info", "Melding"},
    {Shell::Created, "status_created", "Nieuw: {} (nog niet opgeslagen)"},
    {Shell::LeftOut, "left_out",
     "Deze bestanden zijn niet te lezen en blijven buiten de editor; geen opslag schrijft eroverheen:"},
}};

constexpr bool in_order() {
    for (std::size_t i = 0; i < SHELL.size(); ++i)
        if (static_cast<std::size_t>(SHELL[i].place) != i) return false;
    return true;
}
// Stops the build when a row is out of order. It checks the rows present, not the enum, so a new
// `Shell` value needs its row added here too.
static_assert(in_order(), "the shell texts are indexed by their place");

}  // namespace

std::span<const ShellText> shell_texts() { return SHELL; }

std::string_view shell_text(const EditorText& texts, Shell place, bool workshop) {
    const ShellText& s = SHELL[static_cast<std::size_t>(place)];
    return workshop ? texts.t(s.key) : s.dutch;
}

}  // namespace editor::i18n
