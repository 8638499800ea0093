#pragma once
// Hands the settings record to the engine: transport and account settings
// (zorbWidSetParameters), then the cache and history limits. A new plain
// password goes to the engine once; the digest that the engine made of it
// takes its place in the record, so only the digest is ever saved.

#include "browser/QVRSettings.h"
#include "engine/browser/widget/WidgetInstance.h"

namespace qvrweb {

void ApplySettings(qvr::WidgetInstance* widget, QVRSettings& settings = programSettings());

}  // namespace qvrweb
