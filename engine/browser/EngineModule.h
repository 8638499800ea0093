#pragma once
// The engine library's own module: its resources (strings, menus, dialogs,
// bitmaps in every language copy) and the handle its window classes are
// registered with. Set up when the library loads, for every process.

#include "platform/ui/ResourceModule.h"

namespace qvr {

plat::ui::ResourceModule& engineModule();
inline HINSTANCE engineInstance() { return engineModule().instance(); }

}  // namespace qvr
