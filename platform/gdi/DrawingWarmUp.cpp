/*
 * Forces both one-time loads early by calling their accessors and ignoring the results.
 */
#include "platform/gdi/DrawingWarmUp.h"

#include "platform/gdi/DrawingLibraries.h"
#include "platform/gdi/StockObjects.h"

namespace plat::gdi {

void warmUpDrawing() {
    drawingLibraries();
    systemFont();
}

}  // namespace plat::gdi
