/*
 * Keeps one window handle and a count of live PaintingSuppression objects in atomics, so that
 * painting stays suppressed until the last of several nested objects is destroyed.
 */
#include "engine/browser/widget/WidgetWindowState.h"

#include <atomic>

namespace qvr {

namespace {
std::atomic<HWND> g_window{nullptr};
std::atomic<int> g_suppressions{0};
}  // namespace

HWND WidgetWindowState::window() { return g_window.load(); }
void WidgetWindowState::setWindow(HWND window) { g_window.store(window); }

bool WidgetWindowState::paintingSuppressed() { return g_suppressions.load() > 0; }

WidgetWindowState::PaintingSuppression::PaintingSuppression() { ++g_suppressions; }
WidgetWindowState::PaintingSuppression::~PaintingSuppression() { --g_suppressions; }

}  // namespace qvr
