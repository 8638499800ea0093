#pragma once
// The device's modem list: external modems registered under HKLM\ExtModems,
// the paired Bluetooth phone's dial-up port, and TAPI modem lines; plus the
// lookup of the plug-and-play (card) modem.

#include <string>
#include <vector>

#include "platform/Types.h"

namespace TapiHelp {

// Four-character modem type codes packed big-endian.
constexpr DWORD FourCC(const char (&code)[5]) {
    return (DWORD(BYTE(code[0])) << 24) | (DWORD(BYTE(code[1])) << 16) | (DWORD(BYTE(code[2])) << 8) |
           DWORD(BYTE(code[3]));
}
inline constexpr DWORD kPnPModemCode = FourCC("PnPM");
inline constexpr DWORD kBuiltInPhoneModemCode = FourCC("rq27");

class Modems {
public:
    // Builds the list once per object.
    void enumerate();
    // Display name of the first modem of that type; empty when none.
    std::u16string getName(DWORD typeCode);
    BOOL isValid(DWORD typeCode);
    static std::u16string idToTypeName(DWORD typeCode);
    // The plug-and-play modem of the device, looked up once per process.
    static BOOL hasPnP(std::u16string* name, DWORD* id, std::u16string* port = nullptr);
    // Forgets the plug-and-play lookup (tests that change the device).
    static void resetPnPCache();

    const std::vector<std::u16string>& displayNames() const { return names_; }
    const std::vector<std::u16string>& typeNames() const { return types_; }
    const std::vector<std::u16string>& ports() const { return ports_; }
    const std::vector<DWORD>& origins() const { return origins_; }

private:
    std::vector<std::u16string> names_;
    std::vector<std::u16string> types_;
    std::vector<std::u16string> ports_;
    std::vector<DWORD> origins_;
    bool enumerated_ = false;
};

// The library's process-wide modem list.
Modems& GlobalModems();

}  // namespace TapiHelp
