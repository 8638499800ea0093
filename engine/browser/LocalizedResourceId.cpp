/*
 * Picks a resource id in two steps: the language gives a fixed offset, then the module is asked
 * whether it holds the shifted id, and the base id is the answer when it does not.
 * LocalizedResourceId supplies the current language to LocalizedResourceIdFor, which does the
 * work.
 */
#include "engine/browser/LocalizedResourceId.h"

#include "core/services/Language.h"
#include "platform/ui/ResourceModule.h"

namespace qvr {

UINT languageIdOffset(DWORD primaryLanguage) {
    switch (primaryLanguage) {
    case 0x09: return 10000;  // English
    case 0x0A: return 20000;  // Spanish
    case 0x0C: return 25000;  // French
    case 0x10: return 30000;  // Italian
    default: return 0;        // German and every other language
    }
}

UINT LocalizedResourceIdFor(HINSTANCE module, UINT baseId, UINT resourceType, DWORD primaryLanguage) {
    const UINT offset = languageIdOffset(primaryLanguage);
    if (offset == 0)
        return baseId;
    const UINT localized = baseId + offset;
    const plat::ui::ResourceModule* resources =
        module ? plat::ui::ResourceModule::fromInstance(module) : plat::ui::ResourceModule::current();
    if (!resources)
        return baseId;
    // English with base id 4097 asks for 14097; when the module lacks it, 4097 comes back. A type
    // outside these four is not looked up and keeps the base id.
    bool exists = false;
    switch (resourceType) {
    case RT_STRING: exists = resources->hasString(localized); break;
    case RT_DIALOG: exists = resources->hasDialog(localized); break;
    case RT_MENU: exists = resources->hasMenu(localized); break;
    case RT_BITMAP: exists = resources->hasBitmap(localized); break;
    default: exists = false; break;
    }
    return exists ? localized : baseId;
}

UINT LocalizedResourceId(HINSTANCE module, UINT baseId, UINT resourceType) {
    return LocalizedResourceIdFor(module, baseId, resourceType, CurrentPrimaryLanguage());
}

}  // namespace qvr
