/*
 * Formats each message before taking the lock, then opens the trace file and appends to it while
 * holding the lock, so messages from several threads do not mix. The stored path doubles as the
 * state: while it is empty, the next message picks a name and creates the file.
 */
#include "engine/support/TraceLog.h"

#include <cstdarg>
#include <mutex>
#include <string>

#include "platform/fs/File.h"
#include "platform/text/Format.h"
#include "platform/text/WideText.h"

namespace qvr {

namespace {

constexpr size_t kMaxMessage = 1024;

struct TraceState {
    std::mutex lock;
    std::function<plat::SystemTime()> clock;
    std::u16string path;  // empty until the first message
};

TraceState& state() {
    // Allocated once and never freed, so the lock and path stay usable while static objects are
    // destroyed at exit.
    static TraceState* s = new TraceState;
    return *s;
}

}  // namespace

void setTraceClock(std::function<plat::SystemTime()> clock) {
    std::lock_guard lock(state().lock);
    state().clock = std::move(clock);
}

void resetTraceLog() {
    std::lock_guard lock(state().lock);
    state().path.clear();
}

std::u16string traceLogPath() {
    std::lock_guard lock(state().lock);
    return state().path;
}

void TraceLog(const char16_t* format, ...) {
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    std::u16string text = plat::formatWideV(format, args);
    va_end(args);
    if (text.size() > kMaxMessage)
        text.resize(kMaxMessage);
    const std::string bytes = plat::wideToAnsi(text);

    TraceState& s = state();
    std::lock_guard lock(s.lock);
    plat::FileDisposition disposition = plat::FileDisposition::OpenAlways;
    if (s.path.empty()) {
        const plat::SystemTime now = s.clock ? s.clock() : plat::utcTime();
        // A first message at 09:05:07 gives \temp\QVR090507.txt; the name is then kept, so later
        // messages reach the same file whatever the time.
        s.path = plat::formatWide(u"\\temp\\QVR%02d%02d%02d.txt", static_cast<int>(now.hour),
                                  static_cast<int>(now.minute), static_cast<int>(now.second));
        plat::createDirectory(u"\\temp");
        disposition = plat::FileDisposition::CreateAlways;
    }
    plat::File file = plat::File::open(s.path, plat::kFileWrite, plat::kShareRead | plat::kShareWrite, disposition);
    if (file.isOpen())
        file.appendAtEnd(bytes.data(), bytes.size());
}

}  // namespace qvr
