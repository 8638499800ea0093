#pragma once
// The results of the widget's exports (zorbWid*, zorbHst*, zorbCch*; listed
// in WidgetApi.h), and the check most of them start with. Only the files
// that define those exports include it.

#include <cstdint>

#include "engine/browser/widget/WidgetInstance.h"
#include "platform/ui/Window.h"

namespace qvr::widget_api {

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kNoMemory = 1;
inline constexpr int32_t kNoWidget = 6;
inline constexpr int32_t kNoOutput = 7;
inline constexpr int32_t kNoEntry = 12;
inline constexpr int32_t kFailed = -1;

// Whether `widget` is there and its window still exists. On the widget's thread.
inline bool hasLiveWindow(WidgetInstance* widget) { return widget && plat::ui::isWindow(widget->window.load()); }

}  // namespace qvr::widget_api
