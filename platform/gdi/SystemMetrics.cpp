/*
 * Looks up a fixed pixel size by metric number; paired horizontal and vertical metrics share one
 * value.
 */
#include "platform/gdi/SystemMetrics.h"

namespace plat::gdi {

int systemMetric(int index) {
    switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 13;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    default: return 0;
    }
}

}  // namespace plat::gdi
