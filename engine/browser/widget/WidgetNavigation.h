#pragma once
// Opening a URL in a widget: the navigation parameters the widget's own
// callers use (the exports, taps, the tap-and-hold menu and history steps),
// handed to the navigation dispatch with the widget's loader.

#include <cstdint>

#include "engine/browser/requests/NavigationParams.h"

namespace qvr {

struct WidgetInstance;

// A navigation record with the given words; the rest keep their defaults.
NavigationParams WidgetNavigationParams(int32_t loadMode, int32_t placement, int32_t tapOrigin, bool newHistory,
                                        int32_t historyKey);

// Opens an 8-bit URL in the widget; the dispatch's result.
int32_t WidgetNavigate(WidgetInstance* instance, const char* url, NavigationParams params);

}  // namespace qvr
