#pragma once
// The widget window's resources in the engine module: the message shown when
// the widget cannot be created, its caption, and the tap-and-hold menu, each
// in every language copy (German at the base id, English + 10000, Spanish
// + 20000, French + 25000, Italian + 30000).

#include "platform/ui/ResourceModule.h"

namespace qvr {

inline constexpr UINT kStringCannotCreateWidget = 4135;
inline constexpr UINT kStringWidgetCaption = 1024;

void AddWidgetResources(plat::ui::ResourceModule& module);

}  // namespace qvr
