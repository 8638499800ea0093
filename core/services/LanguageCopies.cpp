/*
 * Builds translated copies of English strings, dialogs and menus by looking up each text in a
 * table per language. TranslateText is the lookup behind AddStringCopies and DialogCopies, which
 * run it for the library's four languages; TranslatedDialog and TranslatedMenu work with whatever
 * lookup the caller passes. A dialog or menu is copied whole or not at all, so one missing text
 * leaves that language without a copy.
 */
#include "core/services/LanguageCopies.h"

#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace {

// Texts that read the same in every language: names, abbreviations and
// punctuation.
constexpr std::u16string_view kSameInEveryLanguage[] = {
    u"", u"OK", u"PIN:", u"PUK", u"PUK:", u"APN:", u"HSCSD", u".", u"Velmora", u"QVRConnection",
};

constexpr UINT kEnglishDialogBase = 1000;
constexpr UINT kLastEnglishString = 999;

using TextIndex = std::unordered_map<std::u16string_view, const char16_t*>;

// Each language table indexed by its English texts, made on first use: the
// copies are made at start-up from hundreds of texts, and a scan of the
// table for every one of them would cost more than all the rest of it. An
// English text listed twice keeps its first translation.
const TextIndex& indexOf(const LanguageTexts& language) {
    static std::mutex mutex;
    // Keyed by the address of the text table, so LanguageTexts values that name the same table
    // share an index. The index views the English texts without copying them, so a table must stay
    // in place for as long as the process uses it.
    static std::map<const TextTranslation*, TextIndex> indexes;
    std::lock_guard lock(mutex);
    auto [it, made] = indexes.try_emplace(language.texts);
    if (made) {
        it->second.reserve(language.count);
        for (size_t i = 0; i < language.count; ++i) {
            it->second.emplace(language.texts[i].english, language.texts[i].text);
        }
    }
    // The reference stays usable after the lock is released: std::map does not move its entries
    // when others are added, and a finished index is not changed again.
    return it->second;
}

}  // namespace

const std::vector<LanguageTexts>& QvrLanguageTexts() {
    static const std::vector<LanguageTexts> all = {GermanTexts(), ItalianTexts(), SpanishTexts(), FrenchTexts()};
    return all;
}

std::optional<const char16_t*> TranslateText(const LanguageTexts& language, const char16_t* english) {
    // A null text is looked up as the empty one, which the shared list below also holds, so a
    // control without text does not stop its dialog from being copied.
    std::u16string_view wanted = english ? english : u"";
    const TextIndex& index = indexOf(language);
    // The table comes before the shared list, so a language can still give its own text for "PUK",
    // for example.
    if (auto found = index.find(wanted); found != index.end()) {
        return found->second;
    }
    for (std::u16string_view same : kSameInEveryLanguage) {
        if (wanted == same) {
            // This is the caller's own pointer, valid only as long as the text passed in.
            return english ? english : u"";
        }
    }
    return std::nullopt;
}

void AddStringCopies(ResourceTable& table) {
    // Stopping at 999 keeps the copies added here, which start at 1000, from being translated in
    // turn. String 12 gets its German copy at 1000 + 12 = 1012.
    for (UINT id = 1; id <= kLastEnglishString; ++id) {
        std::u16string english = table.string(id);
        if (english.empty()) {
            continue;
        }
        for (const LanguageTexts& language : QvrLanguageTexts()) {
            if (std::optional<const char16_t*> text = TranslateText(language, english.c_str())) {
                table.addString(language.stringBase + id, *text);
            }
        }
    }
}

std::optional<plat::ui::DialogTemplate> TranslatedDialog(const plat::ui::DialogTemplate& english, int id,
                                                         const TextLookup& translate) {
    plat::ui::DialogTemplate copy = english;
    copy.id = id;
    std::optional<const char16_t*> caption = translate(english.caption);
    if (!caption) {
        return std::nullopt;
    }
    copy.caption = *caption;
    for (plat::ui::DialogItemTemplate& item : copy.items) {
        std::optional<const char16_t*> text = translate(item.text);
        if (!text) {
            return std::nullopt;
        }
        item.text = *text;
    }
    return copy;
}

namespace {

// Changes the items in place, so after a false some already carry their new text; TranslatedMenu
// then discards its whole copy.
bool translateMenuItems(std::vector<plat::ui::MenuItemTemplate>& items, const TextLookup& translate) {
    for (plat::ui::MenuItemTemplate& item : items) {
        if (item.text) {
            std::optional<const char16_t*> text = translate(item.text);
            if (!text) {
                return false;
            }
            item.text = *text;
        }
        // An empty popup list returns true at once, which ends the recursion.
        if (!translateMenuItems(item.popup, translate)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<plat::ui::MenuTemplate> TranslatedMenu(const plat::ui::MenuTemplate& english,
                                                     const TextLookup& translate) {
    plat::ui::MenuTemplate copy = english;
    if (!translateMenuItems(copy.items, translate)) {
        return std::nullopt;
    }
    return copy;
}

std::vector<plat::ui::DialogTemplate> DialogCopies(const plat::ui::DialogTemplate& english) {
    std::vector<plat::ui::DialogTemplate> copies;
    if (english.id < int(kEnglishDialogBase) || english.id >= int(2 * kEnglishDialogBase)) {
        return copies;
    }
    for (const LanguageTexts& language : QvrLanguageTexts()) {
        // Dialog 1042 becomes 2000 + 42 = 2042 for a dialogBase of 2000.
        int id = int(language.dialogBase) + english.id % int(kEnglishDialogBase);
        auto translate = [&language](const char16_t* text) { return TranslateText(language, text); };
        if (std::optional<plat::ui::DialogTemplate> copy = TranslatedDialog(english, id, translate)) {
            copies.push_back(std::move(*copy));
        }
    }
    return copies;
}
