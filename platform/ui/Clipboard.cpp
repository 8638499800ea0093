/*
 * Keeps one optional text for the process behind a mutex; an empty text counts as present, unlike
 * a cleared one.
 */
#include "platform/ui/Clipboard.h"

#include <mutex>

namespace plat::ui {

namespace {
std::mutex g_mutex;
// Callers hold g_mutex. The value is never destroyed, so it outlasts other static objects.
std::optional<std::u16string>& content() {
    static auto* value = new std::optional<std::u16string>();
    return *value;
}
}  // namespace

void Clipboard::setText(std::u16string_view text) {
    std::lock_guard lock(g_mutex);
    content() = std::u16string(text);
}

std::optional<std::u16string> Clipboard::text() {
    std::lock_guard lock(g_mutex);
    return content();
}

void Clipboard::clear() {
    std::lock_guard lock(g_mutex);
    content().reset();
}

bool Clipboard::hasText() {
    std::lock_guard lock(g_mutex);
    return content().has_value();
}

}  // namespace plat::ui
