#pragma once
// The device's fixed system metrics (sizes of scroll bars, borders and edges),
// by the numbers its code asks for them.

namespace plat::gdi {

enum SystemMetric : int {
    SM_CXVSCROLL = 2,
    SM_CYHSCROLL = 3,
    SM_CXBORDER = 5,
    SM_CYBORDER = 6,
    SM_CXEDGE = 45,
    SM_CYEDGE = 46,
};

// The metric's size in pixels; 0 for a metric this layer does not know.
int systemMetric(int index);

}  // namespace plat::gdi
