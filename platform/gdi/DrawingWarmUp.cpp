#include "platform/gdi/DrawingWarmUp.h"

#include "platform/gdi/DrawingLibraries.h"
#include "platform/gdi/Font.h"

namespace plat::gdi {

void warmUpDrawing() {
    drawingLibraries();
    LogFont system;
    system.faceName = u"Tahoma";
    Font::openFace(system);
}

}  // namespace plat::gdi
