/*
 * Writes a time-stamped text log beside the executable when a registry value turns it on. GetLog
 * makes the one CLog on first use and opens it; the print methods format a message and hand it to
 * LogWriteLine, which appends it under the lock. With logging off the log counts as opened but not
 * enabled, so messages are dropped without asking the registry again. LogClose writes the last
 * entry and sets finished_, after which LogOpen does nothing.
 */
#include "core/services/Log.h"

#include <cstdarg>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/Error.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/Format.h"
#include "platform/text/WideText.h"

// The build date and time of the deliverable this copy is compiled into.
#ifndef VELMORA_LOG_BUILD_DATE
#define VELMORA_LOG_BUILD_DATE __DATE__
#endif
#ifndef VELMORA_LOG_BUILD_TIME
#define VELMORA_LOG_BUILD_TIME __TIME__
#endif

namespace {

constexpr size_t kMessageCapacity = 1024;  // characters of a wide message, bytes of an 8-bit one or entry
constexpr int kRuleLength = 45;

// The object is built in this storage and its destructor is not run at exit, so destructors of
// other static objects can still call GetLog. LogAtExit writes the closing entry instead.
alignas(CLog) unsigned char g_storage[sizeof(CLog)];
CLog* g_instance = nullptr;
std::once_flag g_initOnce;
std::once_flag g_atExitOnce;

// Logging never changes the caller's last error.
class LastErrorKeeper {
public:
    LastErrorKeeper() : saved_(plat::lastError()) {}
    ~LastErrorKeeper() { plat::setLastError(saved_); }

private:
    DWORD saved_;
};

void LogAtExit() {
    if (g_instance) {
        g_instance->LogClose();
    }
}

// A missing key, a missing value and a stored 0 all mean no log.
bool LogIsEnabled() {
    auto key = plat::RegistryKey::open(plat::Hive::LocalMachine, u"Software\\Velmora");
    if (!key) {
        return false;
    }
    auto value = key->getDword(u"Log");
    return value && *value != 0;
}

// Seven milliseconds past 9:05:03 reads "09:05:03:007".
std::string timeStamp() {
    plat::SystemTime t = plat::localTime();
    return plat::formatAnsi("%02u:%02u:%02u:%03u", unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second},
                            unsigned{t.milliseconds});
}

}  // namespace

CLog::CLog() = default;

CLog::~CLog() { LogClose(); }

std::u16string LogFileName() {
    std::u16string path = plat::executablePath();
    size_t lastSeparator = path.find_last_of(u"\\/");
    size_t dot = path.rfind(u'.');
    // A dot counts as the start of the extension only after the last separator. "\My.Dir\app.exe"
    // gives "\My.Dir\app_log.txt", and "\My.Dir\app" gives the same name.
    if (dot != std::u16string::npos && (lastSeparator == std::u16string::npos || dot > lastSeparator)) {
        path.resize(dot);
    }
    return path + u"_log.txt";
}

CLog* GetLog() {
    std::call_once(g_initOnce, [] { g_instance = new (g_storage) CLog(); });
    if (!g_instance->isOpened()) {
        g_instance->LogOpen();
    }
    return g_instance;
}

void CLog::LogOpen() {
    // The lock must be recursive: the heading lines below go through LogPrintf to LogWriteLine,
    // which takes it again on the same thread.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (opened_ || finished_) {
        return;
    }
    LastErrorKeeper keepCallersError;
    enabled_ = LogIsEnabled();
    if (!enabled_) {
        opened_ = true;
        return;
    }
    const std::u16string fileName = LogFileName();
    // Only the first instance of a process can delete the file; the others
    // find it held open and append to it.
    plat::deleteFile(fileName);
    // OpenAlways keeps the content of a file that could not be deleted, so the entries of another
    // running instance survive.
    file_ = plat::File::open(fileName, plat::kFileWrite, plat::kShareRead | plat::kShareWrite,
                             plat::FileDisposition::OpenAlways);
    if (!file_.isOpen()) {
        // opened_ stays false, so a later GetLog tries again.
        return;
    }
    file_.seek(0, plat::File::Origin::End);
    // Set before the heading is written, because LogPrintf drops messages while opened_ is false.
    opened_ = true;
    // Registered once the file's platform state exists, so that it is still
    // there when the last entry is written at exit.
    std::call_once(g_atExitOnce, [] { std::atexit(LogAtExit); });
    // In these wide formats %S takes an 8-bit string and %s a wide one.
    LogPrintf(u"%S", std::string(kRuleLength, '=').c_str());
    plat::SystemTime t = plat::localTime();
    std::u16string exe = plat::executablePath();
    LogPrintf(
        u"Log is started on %02u.%02u.%04u, at %02u:%02u:%02u:%03u, executable: %s (ProcID: 0x%08x), "
        u"compile time : %S %S",
        unsigned{t.day}, unsigned{t.month}, unsigned{t.year}, unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second},
        unsigned{t.milliseconds}, exe.c_str(), unsigned{plat::processId()}, VELMORA_LOG_BUILD_DATE,
        VELMORA_LOG_BUILD_TIME);
}

void CLog::LogClose() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (opened_) {
        LogWriteLine("Log finished");
        opened_ = false;
    }
    // Set even when the log was not open, so that a GetLog during exit cannot start it again.
    finished_ = true;
}

void CLog::LogPrintf(const char16_t* format, ...) {
    if (!opened_ || !format) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::u16string message = plat::formatWideV(format, args);
    va_end(args);
    // A message of 1024 characters or more is dropped whole, not cut.
    if (message.size() >= kMessageCapacity) {
        return;
    }
    std::string ansi = plat::wideToAnsi(message);
    LogWriteLine(ansi.c_str());
}

void CLog::LogPrintfA(const char* format, ...) {
    if (!opened_ || !format) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::string message = plat::formatAnsiV(format, args);
    va_end(args);
    if (message.size() >= kMessageCapacity) {
        return;
    }
    LogWriteLine(message.c_str());
}

void CLog::LogWriteLine(const char* text) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!enabled_ || !file_.isOpen() || !text) {
        return;
    }
    LastErrorKeeper keepCallersError;
    // The stamp takes 12 characters, the separator 3 and the line end 2, so 17 of these bytes are
    // not available to the text.
    char entry[kMessageCapacity];
    int length = plat::formatAnsiInto(entry, sizeof entry, "%s : %s\r\n", timeStamp().c_str(), text);
    if (length < 0) {
        return;
    }
    int64_t written = file_.appendAtEnd(entry, static_cast<size_t>(length));
    if (written != length) {
        file_.flush();
    }
}

// Only the pointer is kept, and it is printed again by the destructor, so the name must outlive
// the scope, as a literal does.
LogScope::LogScope(const char16_t* name) : name_(name) { GetLog()->LogPrintf(u">>[%s]", name_); }

LogScope::~LogScope() {
    if (flag_) {
        GetLog()->LogPrintf(u"<<[%s]", name_);
    }
}

#ifdef VELMORA_LOG_WITH_BINARY

void CLog::LogBinary(const void* data, int length) {
    LogPrintf(u"***Binary data (%d bytes)", length);
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // With null data or a length of 0 or less, only the two marker lines are written.
        if (opened_ && enabled_ && file_.isOpen() && data && length > 0) {
            // Copied into one string so that the data and its line end go out in a single append,
            // and the end marker starts on a line of its own.
            std::string raw(static_cast<const char*>(data), static_cast<size_t>(length));
            raw += "\r\n";
            if (file_.appendAtEnd(raw.data(), raw.size()) != static_cast<int64_t>(raw.size())) {
                file_.flush();
            }
        }
    }
    LogPrintf(u"***End binary data");
}

#endif

#ifdef VELMORA_LOG_EXPORT_LOG_ERROR

// C linkage and default visibility let other modules find the function by its plain name. A code
// of 5 is printed as 00000005.
extern "C" __attribute__((visibility("default"))) void logError(const char16_t* text, DWORD code) {
    GetLog()->LogPrintf(u"%s %08lx", text, static_cast<unsigned long>(code));
}

#endif
