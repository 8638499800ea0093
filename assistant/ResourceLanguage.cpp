/*
 * Maps a resource id to its copy in the current language. A language is found first, from the
 * installer's number or the device's locale, then its table row gives the base for the new id. The
 * candidate is checked against the resources, and the given id is returned when the copy is
 * missing, so callers always get an id back.
 */
#include "assistant/ResourceLanguage.h"

#include "assistant/ChooserResources.h"
#include "core/services/InstallerSwitches.h"
#include "platform/process/Process.h"

namespace {

struct LanguageRow {
    DWORD installerId;
    DWORD primaryLanguage;
    DWORD languageId;
    UINT stringBase;
    UINT menuId;
    UINT dialogBase;
};

constexpr LanguageRow kLanguages[] = {
    {1, 0x09, 1033, 0, 911, 1000},    {2, 0x07, 1031, 1000, 922, 2000}, {3, 0x10, 1040, 2000, 933, 3000},
    {4, 0x0A, 1034, 3000, 944, 4000}, {5, 0x0C, 1036, 4000, 955, 5000},
};

// Returns the first matching row or null. The pointer leads into the constant table, so it stays
// valid.
template <typename Match>
const LanguageRow* findRow(Match match) {
    for (const LanguageRow& row : kLanguages) {
        if (match(row))
            return &row;
    }
    return nullptr;
}

bool isLanguageMenu(UINT id) {
    return findRow([id](const LanguageRow& row) { return row.menuId == id; }) != nullptr;
}

bool hasNonEmptyString(const plat::ui::ResourceModule& resources, UINT id) {
    auto text = resources.string(id);
    return text && !text->empty();
}

}  // namespace

ResourceLanguage CurrentResourceLanguage() {
    DWORD installed = 0;
    if (GetLanguageID(&installed)) {
        const LanguageRow* row = findRow([installed](const LanguageRow& r) { return r.installerId == installed; });
        // A stored number outside the table gives zeros rather than the device's language; no row
        // matches 0, so ids then stay as given.
        return row ? ResourceLanguage{row->primaryLanguage, row->languageId} : ResourceLanguage{};
    }
    return DeviceResourceLanguage();
}

ResourceLanguage DeviceResourceLanguage() {
    // The low 16 bits of the locale are the language id, and its low 10 bits the primary language:
    // 1031 is 0x0407 and gives 7, as does Austrian German, 0x0C07.
    const DWORD userLanguage = plat::deviceIdentity().lcid & 0xFFFF;
    return ResourceLanguage{userLanguage & 0x3FF, userLanguage};
}

UINT LocalResourceIdIn(const plat::ui::ResourceModule& resources, const ResourceLanguage& language, UINT type,
                       UINT id) {
    const DWORD primary = language.primaryLanguage;
    const LanguageRow* row = findRow([primary](const LanguageRow& r) { return r.primaryLanguage == primary; });
    if (!row)
        return id;
    switch (type) {
    case kStringResource: {
        // Taking the id modulo 1000 first lets any language's copy serve as input: for German, 57
        // and 2057 both become 1057.
        const UINT candidate = row->stringBase + id % 1000;
        // An empty string counts as missing, so the text of the given id is used instead.
        return hasNonEmptyString(resources, candidate) ? candidate : id;
    }
    // Menus have one id per language, not a range, so just the five ids of the table are
    // exchanged: 911 becomes 922 for German. Other menus pass unchanged.
    case kMenuResource: return isLanguageMenu(id) && resources.hasMenu(row->menuId) ? row->menuId : id;
    default: return id;
    }
}

UINT LocalDialogResourceIdIn(const plat::ui::ResourceModule& resources, const ResourceLanguage& language, UINT id) {
    // The five dialog ranges together span 1000 to 5999; ids outside them have no copies.
    if (id < 1000 || id > 5999)
        return id;
    const DWORD languageId = language.languageId;
    const LanguageRow* row = findRow([languageId](const LanguageRow& r) { return r.languageId == languageId; });
    if (!row)
        return id;
    // For German, dialog 3012 becomes 2012, if the resources hold it.
    const UINT candidate = row->dialogBase + id % 1000;
    return resources.hasDialog(candidate) ? candidate : id;
}

UINT LocalResourceId(UINT type, UINT id) {
    return LocalResourceIdIn(chooserResources(), CurrentResourceLanguage(), type, id);
}

UINT LocalDialogResourceId(UINT id) {
    return LocalDialogResourceIdIn(chooserResources(), CurrentResourceLanguage(), id);
}
