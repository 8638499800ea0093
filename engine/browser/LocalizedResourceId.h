#pragma once
// Mapping of the engine's resource ids to the user's language. The language is
// the installer's choice, else the primary language of the device's default
// locale; English adds 10000 to the id, Spanish 20000, French 25000, Italian
// 30000; German and every other language keep the base id. The localised id is
// used when the module holds that resource, else the base id.

#include "platform/Types.h"
#include "platform/ui/WindowTypes.h"

namespace qvr {

// Resource types as the device numbers them.
enum ResourceType : UINT { RT_BITMAP = 2, RT_MENU = 4, RT_DIALOG = 5, RT_STRING = 6 };

UINT LocalizedResourceId(HINSTANCE module, UINT baseId, UINT resourceType);
// The same for a given primary language id (0x09 English, 0x07 German, ...).
UINT LocalizedResourceIdFor(HINSTANCE module, UINT baseId, UINT resourceType, DWORD primaryLanguage);
// The offset of a primary language: 10000, 20000, 25000, 30000 or 0.
UINT languageIdOffset(DWORD primaryLanguage);

}  // namespace qvr
