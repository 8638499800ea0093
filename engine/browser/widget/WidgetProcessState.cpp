/*
 * Holds the shared window handle and the suppression count as atomics; because each scope adds one
 * and takes it back, painting resumes when the last overlapping scope ends.
 */
#include "engine/browser/widget/WidgetProcessState.h"

#include <atomic>

namespace qvr {

namespace {
std::atomic<HWND> g_window{nullptr};
std::atomic<int> g_suppressions{0};
}  // namespace

HWND WidgetProcessState::window() { return g_window.load(); }
void WidgetProcessState::setWindow(HWND window) { g_window.store(window); }

bool WidgetProcessState::paintingSuppressed() { return g_suppressions.load() > 0; }

WidgetProcessState::PaintingSuppression::PaintingSuppression() { ++g_suppressions; }
WidgetProcessState::PaintingSuppression::~PaintingSuppression() { --g_suppressions; }

}  // namespace qvr
