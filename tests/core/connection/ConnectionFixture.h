#pragma once
// A handheld with a connection database, a chosen GPRS connection and a
// simulated phone on COM3, for the tests of the connection road.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/connection/dialogs/ConnectionDialogs.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/ui/Automation.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/LoopbackListener.h"
#include "tools/phone-sim/PhoneSimulator.h"

namespace velmora::test {

inline constexpr DWORD kIspId = 2001;
inline constexpr DWORD kPhoneId = 7;
inline constexpr DWORD kCountryId = 49;
inline constexpr LONG kCableConnType = ('u' << 24) | ('8' << 16) | ('E' << 8) | 'Z';
inline constexpr char16_t kModemLine[] = u"Hayes Compatible on COM3:";
inline constexpr char16_t kCardModemLine[] = u"EDS-000 GSM modem";

// Scripted answers to the connection dialogs, given through the automation
// facility: each answer types into controls and ends the dialog with a
// button; a dialog nobody expected fails the test.
struct DialogAnswer {
    UINT templateId;
    int button;
    std::vector<std::pair<int, std::string>> fields;
};

// Script lines that type a dotted address into the four number fields that
// start at firstId.
std::string typeAddress(int firstId, const std::string& dotted);

// Looks, from a timer while the next dialog is open (the script must let
// 20 ms pass), at the window procedure of one of its controls.
void watchControlProcedure(int controlId);
WNDPROC watchedControlProcedure();

// The device types whose connection roads differ: Pocket PC 2000 dials
// itself, Pocket PC 2003 through the Connection Manager.
enum class DeviceKind { PocketPC2000, PocketPC2003 };

std::string deviceKindName(DeviceKind kind);

class ConnectionTest : public DeviceTest {
protected:
    void SetUp() override;
    // The device type the test runs on; a parametrised test returns its own.
    virtual DeviceKind deviceKind() const { return DeviceKind::PocketPC2000; }
    bool onPocketPC2003() const { return deviceKind() == DeviceKind::PocketPC2003; }
    void TearDown() override;

    // The phone on COM3, reached through an external modem entry (cable) or
    // as the device's plug-and-play card modem.
    void attachPhone(phonesim::PhoneProfile profile, bool cardModem = false);
    // Another terminal on COM3 in the same two ways, for a phone of the test's own.
    void attachPort(const std::string& terminalPath, bool cardModem = false);
    void writeSelection(LONG connType, LONG protocol = 3, LONG autodetect = 0);
    void setBrowserProxy(const std::u16string& host, DWORD port);
    std::u16string browserHost();
    DWORD browserPort();
    void expectDialog(const DialogAnswer& answer);
    void expectScript(const std::string& lines);
    // The dialogs the automation met so far.
    std::vector<int> shownDialogs() const;
    // Another program's dial-up entry "Office" on the phone's modem.
    void writeOtherProgramsEntry();

    std::string pendingScript_;
    std::unique_ptr<plat::ui::Automation> automation_;

    std::unique_ptr<phonesim::PhoneSimulator> phone;
    std::unique_ptr<LoopbackListener> proxy;
};

}  // namespace velmora::test
