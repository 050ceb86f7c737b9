// editor::i18n: the editor's own texts, apart from the game's catalogs. One catalog per language in
// `i18n/editor/{code}.nota` under an asset folder, each one nota map of keys to texts. `EditorText` holds
// one language's texts with the English ones as a per-key fallback; a key that neither has stands for
// itself. Texts may hold named placeholders ({n}, {path}) that `fmt` and `trf` fill in.
//
// Two ways to ask: through an `EditorText` the caller holds (`t`, `fmt`), or through the thread's current
// set (`tr`, `trf`), which the editor installs once so that widgets and tab bodies need no reference to
// it; a thread without one gets the process-wide English set. `system_lang` picks the language from the
// user's settings.
//
// In developer mode the shell's places (tabs, dialogs, status texts) show fixed Dutch texts instead of
// catalog texts: `shell_text` gives either, by place. Nothing here reports an error: a missing or broken
// catalog only means fallback texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace editor::i18n {

// Key to text.
using TextMap = std::map<std::string, std::string, std::less<>>;

// A (placeholder name, value) pair: {"n", "3"} fills {n}.
using Pair = std::pair<std::string_view, std::string_view>;

// The catalog of a language index (0 en, 1 nl, 2 de, 3 fr, 4 ja, 5 zh, 6 ko, 7 pl, 8 ru, 9 es) in the
// folder: `{folder}/i18n/editor/{code}.nota` read as one map of texts; none when the file is missing,
// unreadable, not UTF-8 or not such a map, or the index is not a language.
std::optional<TextMap> load_map(const std::filesystem::path& folder, std::uint8_t lang);

// Replaces every "{name}" of each pair in order; a later pair works on the result of the earlier ones.
std::string fill(std::string_view text, std::span<const Pair> pairs);

class EditorText {
public:
    EditorText() = default;
    EditorText(TextMap selected, TextMap english, std::uint8_t lang)
        : selected_(std::move(selected)), english_(std::move(english)), lang_(lang) {}

    // The texts of a language from an asset folder; never fails (missing files mean fallbacks).
    static EditorText load(const std::filesystem::path& folder, std::uint8_t lang);

    // The text of a key: the language's, else the English one, else the key itself. The view lives as
    // long as this value (or the key).
    std::string_view t(std::string_view key) const;
    // The text with its placeholders filled.
    std::string fmt(std::string_view key, std::span<const Pair> pairs) const { return fill(t(key), pairs); }
    std::string fmt(std::string_view key, std::initializer_list<Pair> pairs) const {
        return fmt(key, std::span<const Pair>(pairs.begin(), pairs.size()));
    }

    std::uint8_t lang() const { return lang_; }

private:
    TextMap selected_;
    TextMap english_;
    std::uint8_t lang_ = 0;
};

// Installs a copy of the texts as the calling thread's current set, for the rest of the process (a later
// call installs another; the earlier set stays alive, so texts handed out never dangle).
void install(const EditorText& texts);

// The calling thread's current set, else the process-wide English set (read once from the asset folder
// that `art::assets_dir` finds).
const EditorText& current();

// `t` and `fmt` on the thread's current set.
std::string_view tr(std::string_view key);
std::string trf(std::string_view key, std::span<const Pair> pairs);
std::string trf(std::string_view key, std::initializer_list<Pair> pairs);

// The language of a list of locale names, the first that names one of the ten; 0 (English) when none
// does. "nl-NL" gives 1, "zh-Hans-CN" 5, "es-419" 9, "pt-BR" nothing.
std::uint8_t lang_of_locales(std::span<const std::string> names);

// The user's language: on Windows from the interface language, then the user locale; elsewhere from
// LC_ALL, LC_MESSAGES and LANG in that order.
std::uint8_t system_lang();

// ---------------------------------------------------------------------------------------------------
// The shell's texts by place

// The places of the shell whose text depends on the mode.
enum class Shell : std::uint8_t {
    TabChars,          // first tab button
    TabTerrain,        // second tab button
    TabCombos,         // third tab button
    ModalNewChar,      // title of the new-character dialog
    NewCharId,         // id label of the new-character dialog
    LabelStart,        // start-choice label of the new-character dialog
    LabelBlank,        // start choice 0
    LabelEmpty,        // start choice 1; "empty" choice of the new-set dialog
    LabelCopy,         // start choice 2
    BtnMake,           // confirm button of both creation dialogs
    BtnCancel,         // cancel button of the dialogs
    ModalNewSet,       // title of the new-set dialog
    CopySet,           // "copy" choice of the new-set dialog
    SaveTitle,         // title of the save dialog
    SaveButton,        // confirm button of the save dialog
    ModalUnsaved,      // title of the unsaved-changes dialog
    ModalUnsavedBody,  // text of the unsaved-changes dialog
    BtnDiscard,        // discard button of the unsaved-changes dialog
    ModalInfo,         // title of the info dialog
    Created,           // status after a character or environment was made, not saved: "{id}" (developer mode "{}")
    LeftOut,           // the start's info dialog above the files that could not be read
};

// The catalog key of a place and the fixed Dutch text that developer mode shows there.
struct ShellText {
    Shell place;
    std::string_view key;
    std::string_view dutch;
};

// The text of a place: in workshop mode the catalog text of its key, else the fixed Dutch text.
std::string_view shell_text(const EditorText& texts, Shell place, bool workshop);

// The table behind `shell_text`, in the order of `Shell`.
std::span<const ShellText> shell_texts();

}  // namespace editor::i18n
