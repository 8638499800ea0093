#pragma once
// The engine library's own module: its resources (strings, menus, dialogs,
// bitmaps in every language copy) and the handle its window classes are
// registered with, made on first use.

#include "platform/ui/ResourceModule.h"

namespace qvr {

plat::ui::ResourceModule& engineModule();
inline HINSTANCE engineInstance() { return engineModule().instance(); }

}  // namespace qvr
