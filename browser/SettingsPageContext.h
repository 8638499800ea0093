#pragma once
// What the Settings sheet hands its pages (through PROPSHEETPAGE::lParam):
// the record they edit and the widget whose history, cache and session the
// Advanced page's buttons act on.

#include "browser/QVRSettings.h"
#include "engine/browser/widget/WidgetInstance.h"

namespace qvrweb {

struct SettingsPageContext {
    QVRSettings* settings = nullptr;
    qvr::WidgetInstance* widget = nullptr;
};

}  // namespace qvrweb
