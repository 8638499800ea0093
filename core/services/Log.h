#pragma once
// The diagnostic log that every deliverable of the connection side carries.
//
// Each deliverable (QVR_DLL, chooser, QVRUtil, QVRZOL, qvrsync) compiles
// Log.cpp into itself (velmora_carry_log_module in LogModule.cmake), so each
// has its own private CLog instance with its own build date and time. All
// instances of one process write the same file: the executable's path with
// its extension replaced by "_log.txt", 8-bit text with CR LF line ends.
// Logging is on while the DWORD value "Log" under HKLM\Software\Velmora is
// non-zero (read once per instance, when it opens).
//
// QVR_DLL's copy alone also has LogBinary and exports logError.

#include <atomic>
#include <mutex>

#include "platform/Types.h"
#include "platform/fs/File.h"

#define VELMORA_LOG_LOCAL __attribute__((visibility("hidden")))

class VELMORA_LOG_LOCAL CLog {
public:
    CLog();
    virtual ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Wide printf-style entry ("%s" takes a wide string); dropped when the
    // message needs more than 1024 characters.
    void LogPrintf(const char16_t* format, ...);
    // 8-bit printf-style entry; dropped when it needs more than 1024 bytes.
    void LogPrintfA(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends one time-stamped entry.
    void LogWriteLine(const char* text);
    // QVR_DLL only: an entry, the raw bytes with CR LF, and a closing entry.
    void LogBinary(const void* data, int length);

    bool isOpened() const { return opened_; }
    bool isEnabled() const { return enabled_; }

    // Used by GetLog and at process exit. Opens LogFileName() when the
    // registry switch turns logging on; the name is not worked out otherwise.
    void LogOpen();
    void LogClose();

private:
    plat::File file_;
    std::recursive_mutex lock_;
    // Written under lock_; read without it by GetLog and the entry calls,
    // which check again under the lock where it matters.
    std::atomic<bool> opened_{false};
    std::atomic<bool> enabled_{false};
    bool finished_ = false;  // guarded by lock_; closed at process exit: never opened again
};

// This deliverable's instance; opens the log when it is not open yet.
VELMORA_LOG_LOCAL CLog* GetLog();

// The log file of this process: the executable's path with the extension of
// its last component replaced by "_log.txt".
VELMORA_LOG_LOCAL std::u16string LogFileName();

// Writes ">>[name]" now and "<<[name]" when the traced operation returns.
class VELMORA_LOG_LOCAL LogScope {
public:
    explicit LogScope(const char16_t* name);
    ~LogScope();
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

private:
    const char16_t* name_;
    DWORD flag_ = 1;
};

// QVR_DLL's export: "%s %08lx" with the text and the code into the log of the
// calling process.
extern "C" void logError(const char16_t* text, DWORD code);
