#pragma once
// The device's serial ports ("COM3:"), on termios. Which host device stands
// behind a port name is said by the telephony configuration (TelephonyConfig:
// a serial device or a pseudo-terminal).
//
// A port is opened exclusively (no sharing), like the device's serial driver
// does. Reads never block: they return what has arrived; waitReadable() waits
// on the device clock (platform/clock) so time-outs are testable.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace plat {

struct SerialSettings {
    DWORD baudRate = 115200;
    BYTE byteSize = 8;
    BYTE parity = 0;    // 0 none, 1 odd, 2 even
    BYTE stopBits = 0;  // 0 one, 2 two
    bool outxCtsFlow = false;
    bool outxDsrFlow = false;
    bool inOutXonXoff = false;
};

struct SerialTimeouts {
    DWORD readIntervalTimeout = 0xFFFFFFFF;  // MAXDWORD with 0/0: a read returns at once
    DWORD readTotalMultiplier = 0;
    DWORD readTotalConstant = 0;
    DWORD writeTotalMultiplier = 10;
    DWORD writeTotalConstant = 1000;
};

// The port's escape functions, with the device's numbers.
enum class SerialEscape : DWORD {
    SetXoff = 1,
    SetXon = 2,
    SetRts = 3,
    ClrRts = 4,
    SetDtr = 5,
    ClrDtr = 6,
    SetIr = 10,
    ClrIr = 11,
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the port for reading and writing, exclusively. Errors: kErrFileNotFound
    // (no such port), kErrAccessDenied (in use or not openable).
    static std::optional<SerialPort> open(std::u16string_view portName, DWORD* error = nullptr);

    bool isOpen() const { return fd_ >= 0; }
    // 0 or an error code.
    DWORD settings(SerialSettings* out) const;
    DWORD configure(const SerialSettings& settings);
    DWORD setTimeouts(const SerialTimeouts& timeouts);
    const SerialTimeouts& timeouts() const { return timeouts_; }
    // Modem-line and infrared escapes; lines the host device lacks are ignored.
    DWORD escape(SerialEscape function);

    // Writes the whole buffer within the write time-outs; 0 or an error code
    // (kErrTimeout when the peer does not take it).
    DWORD write(const void* data, size_t size);
    // Takes what has arrived, up to `capacity` bytes; never blocks. Returns the
    // count, 0 when nothing is waiting; *error gets kErrHandleEof when the other
    // side has gone (a pseudo-terminal closed, a device unplugged).
    size_t read(void* buffer, size_t capacity, DWORD* error = nullptr);
    // Waits up to `ms` of device time for input; true when some is waiting.
    bool waitReadable(uint32_t ms);

    void close();
    const std::u16string& name() const { return name_; }

private:
    int fd_ = -1;
    std::u16string name_;
    SerialTimeouts timeouts_;
};

}  // namespace plat
