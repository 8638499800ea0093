/*
 * Makes the common controls available by name: each class name is tied to the window procedure
 * that controlProc generates for its control type. Registration has to come before the first
 * window of such a class is created.
 */
#include "platform/gdi/SystemColors.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/DateTimePickerControl.h"
#include "platform/ui/ListViewControl.h"
#include "platform/ui/ProgressControl.h"
#include "platform/ui/StatusBarControl.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/ToolBarControl.h"
#include "platform/ui/TreeViewControl.h"
#include "platform/ui/UpDownControl.h"

namespace plat::ui {

namespace {
void registerCommon(const char16_t* name, WNDPROC proc) {
    WNDCLASS windowClass;
    windowClass.style = CS_GLOBALCLASS;
    windowClass.lpfnWndProc = proc;
    // A background given as a system colour index carries plus one, by Win32 convention, so that
    // colour 0 is not mistaken for no brush.
    windowClass.hbrBackground = gdi::COLOR_WINDOW + 1;
    windowClass.lpszClassName = name;
    registerClass(windowClass);
}
}  // namespace

// The common controls (progress bar, tab, list view, date and time picker,
// status bar, tool bar).
void registerCommonControlClasses() {
    // Each instantiation of controlProc is a separate function, which is how one template serves
    // eight classes.
    registerCommon(PROGRESS_CLASS, controlProc<ProgressControl>);
    registerCommon(WC_TABCONTROL, controlProc<TabControl>);
    registerCommon(WC_LISTVIEW, controlProc<ListViewControl>);
    registerCommon(DATETIMEPICK_CLASS, controlProc<DateTimePickerControl>);
    registerCommon(STATUSCLASSNAME, controlProc<StatusBarControl>);
    registerCommon(TOOLBARCLASSNAME, controlProc<ToolBarControl>);
    registerCommon(UPDOWN_CLASS, controlProc<UpDownControl>);
    registerCommon(WC_TREEVIEW, controlProc<TreeViewControl>);
}

}  // namespace plat::ui
