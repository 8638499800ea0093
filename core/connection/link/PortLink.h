#pragma once
// The phone link's serial port: opening and configuring the port behind a
// connection device, writing AT commands and reading the replies.
// Everything blocks the calling thread; every read is bounded.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Types.h"

// A port handle; kPortClosed (-1) when closed. Callers own it and close it
// with PortClose.
using PortHandle = intptr_t;
inline constexpr PortHandle kPortClosed = -1;

// Idle limit of a reply read, and the size of one read.
inline constexpr DWORD kReplyIdleLimitMs = 20000;
inline constexpr size_t kReplyBufferBytes = 256;

DWORD PortInitialize(std::u16string_view portName, PortHandle* handle);
DWORD PortWrite(PortHandle handle, const char16_t* command);
DWORD PortRead(PortHandle handle, std::u16string& reply);
BOOL PortClose(PortHandle* handle);

// Reads one reply of at most *length bytes into buffer; stops at the reply's
// final OK or ERROR line, when the buffer is full, or after idleLimitMs without
// a byte. *length gets the count received.
void ReadPortReply(PortHandle handle, char* buffer, size_t* length, DWORD idleLimitMs);

class LinkPrompts;

// Sends a command and reads its reply. 0, the error of the write, or -1 when
// checkOK is set and the reply lacks OK.
LONG sendAT(PortHandle handle, const char16_t* command, std::u16string& reply, BOOL checkOK);
// The same; a failure shows the error message errId through `prompts` (with
// the port error's text when the write failed).
LONG sendAT(PortHandle handle, const char16_t* command, std::u16string& reply, UINT errId, BOOL checkOK,
            LinkPrompts& prompts);

// The port of a connection type (or named device); empty when none.
std::u16string GetPort(DWORD connTypeId, const char16_t* deviceName);
BOOL GetBluetoothDunPort(std::u16string* port, std::u16string* deviceName);
BOOL IsMultiplexerInstalled(std::u16string* friendlyName, std::u16string* port);
