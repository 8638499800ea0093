/*
 * Maps a dialog or string id to its copy in the language in force. Each table row ties a primary
 * language id to the installer's number and the two id offsets. CurrentPrimaryLanguage picks the
 * language, and the functions ending in "In" compute the shifted id and keep it only if the
 * resources hold it.
 */
#include "core/services/Language.h"

#include <optional>

#include "core/services/InstallerSwitches.h"
#include "platform/process/Process.h"

namespace {

struct LanguageRow {
    DWORD primaryLanguage;
    DWORD languageId;
    UINT dialogBase;
    UINT stringBase;
};

constexpr LanguageRow kLanguages[] = {
    {0x09, 1, 1000, 0}, {0x07, 2, 2000, 1000}, {0x10, 3, 3000, 2000}, {0x0A, 4, 4000, 3000}, {0x0C, 5, 5000, 4000},
};

const LanguageRow* rowForPrimary(DWORD primary) {
    for (const auto& row : kLanguages) {
        if (row.primaryLanguage == primary) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

DWORD CurrentPrimaryLanguage() {
    DWORD primary = plat::defaultPrimaryLanguage();
    DWORD languageId = 0;
    if (GetLanguageID(&languageId)) {
        // A stored 2 finds the German row and gives 0x07; a stored 9 matches no row, so the
        // system's language stays.
        for (const auto& row : kLanguages) {
            if (row.languageId == languageId) {
                primary = row.primaryLanguage;
            }
        }
    }
    return primary;
}

UINT LocalDialogIdIn(const ResourceTable& resources, DWORD primaryLanguage, UINT dialogId) {
    if (dialogId < 1000 || dialogId > 5999) {
        return dialogId;
    }
    const LanguageRow* row = rowForPrimary(primaryLanguage);
    if (!row) {
        return dialogId;
    }
    // For Italian, 1042 and 2042 both give 3000 + 42 = 3042, so an id that is already a language
    // copy maps correctly too.
    UINT candidate = row->dialogBase + dialogId % 1000;
    return resources.hasDialog(candidate) ? candidate : dialogId;
}

UINT LocalStringIdIn(const ResourceTable& resources, DWORD primaryLanguage, UINT resourceType, UINT stringId) {
    if (resourceType != kStringResourceType) {
        return stringId;
    }
    const LanguageRow* row = rowForPrimary(primaryLanguage);
    // For French, string 12 gives 4000 + 12 = 4012.
    UINT candidate = row ? row->stringBase + stringId % 1000 : stringId;
    return resources.hasString(candidate) ? candidate : stringId;
}

UINT LocalDialogId(UINT dialogId) { return LocalDialogIdIn(qvrResources(), CurrentPrimaryLanguage(), dialogId); }

UINT LocalStringId(UINT resourceType, UINT stringId) {
    return LocalStringIdIn(qvrResources(), CurrentPrimaryLanguage(), resourceType, stringId);
}

std::u16string LoadLocalString(UINT stringId) {
    return qvrResources().string(LocalStringId(kStringResourceType, stringId));
}
