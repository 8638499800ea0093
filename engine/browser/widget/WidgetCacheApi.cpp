// The widget's cache exports: status, size, flushing, adding pages and
// protecting URLs from eviction.

#include "engine/browser/store/cache.h"
#include "engine/browser/widget/WidgetApi.h"
#include "engine/browser/widget/WidgetApiResults.h"

using namespace qvr;
using namespace qvr::widget_api;

// `values` must have room for two words, since the cache status goes to values[0] and values[1]; a
// null pointer ends as kNoOutput before either is written.
extern "C" int32_t zorbCchGetStatus(WidgetInstance* widget, uint32_t* values) {
    if (!hasLiveWindow(widget)) {
        return kNoWidget;
    }
    if (!values) {
        return kNoOutput;
    }
    return CacheGetStatus(&values[0], &values[1]) == kCacheOk ? kOk : kFailed;
}

extern "C" int32_t zorbCchSetSize(WidgetInstance* widget, uint32_t size) {
    if (!hasLiveWindow(widget)) {
        return kNoWidget;
    }
    // The cache gets the address of the by-value parameter, so anything it writes there ends with
    // this call.
    return CacheSetSize(widget->store, &size) == kCacheOk ? kOk : kFailed;
}

extern "C" int32_t zorbCchFlush(WidgetInstance* widget) {
    if (!hasLiveWindow(widget)) {
        return kNoWidget;
    }
    CacheFlush(widget->store);
    return kOk;
}

// Needs a widget but, unlike the calls above, no live window. The cache's own result goes back
// unmapped, as it does in zorbProtectCache.
extern "C" int32_t zorbAddToCache(WidgetInstance* widget, const uint8_t* page) {
    if (!widget) {
        return kNoWidget;
    }
    return CacheAddPage(widget->store, page);
}

extern "C" int32_t zorbProtectCache(WidgetInstance* widget, const char16_t* const* urls, int32_t count) {
    if (!widget) {
        return kNoWidget;
    }
    return CacheProtect(widget->store, urls, count);
}
