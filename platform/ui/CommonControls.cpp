#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/ProgressControl.h"
#include "platform/gdi/SystemColors.h"

namespace plat::ui {

namespace {
void registerCommon(const char16_t* name, WNDPROC proc) {
    WNDCLASS windowClass;
    windowClass.style = CS_GLOBALCLASS;
    windowClass.lpfnWndProc = proc;
    windowClass.hbrBackground = gdi::COLOR_WINDOW + 1;
    windowClass.lpszClassName = name;
    registerClass(windowClass);
}
}  // namespace

// The common controls (progress bar, tab, list view, date and time picker,
// status bar, tool bar).
void registerCommonControlClasses() {
    registerCommon(PROGRESS_CLASS, controlProc<ProgressControl>);
}

}  // namespace plat::ui
