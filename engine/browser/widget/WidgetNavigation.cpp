/*
 * Packs navigation words into a record and passes it, with the widget's loader sink as the target,
 * to the process-wide dispatch.
 */
#include "engine/browser/widget/WidgetNavigation.h"

#include "engine/browser/schemes/NavigationDispatch.h"
#include "engine/browser/widget/WidgetInstance.h"

namespace qvr {

NavigationParams WidgetNavigationParams(int32_t loadMode, int32_t placement, int32_t tapOrigin, bool newHistory,
                                        int32_t historyKey) {
    NavigationParams params;
    params.loadMode = loadMode;
    params.placement = placement;
    params.tapOrigin = tapOrigin;
    params.newHistory = newHistory ? 1 : 0;
    params.historyKey = historyKey;
    return params;
}

int32_t WidgetNavigate(WidgetInstance* instance, const char* url, NavigationParams params) {
    if (!instance) {
        return kNavigateBadArgument;
    }
    // `params` is this call's own copy, so its address is good only until this function returns.
    return NavigationDispatch::process().navigate(url, &params, &instance->loader.sink);
}

}  // namespace qvr
