/*
 * Calls the phone module's functions against the fixture's scripted radio and SIM and checks
 * results, buffers and the state left behind. A test edits the script, saves it and calls the
 * module; registrations are read back from the saved configuration. The setNet tests create a
 * virtual clock first, since that call waits for replies. The configuration tests look at the
 * exact bytes written, including those that must stay as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "adapters/phone/PhoneModule.h"
#include "platform/Error.h"
#include "platform/clock/DeviceClock.h"
#include "platform/sim/SimManager.h"
#include "platform/telephony/Tapi.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowMessages.h"
#include "tests/adapters/phone/PhoneFixture.h"

using velmora::test::PhoneDeviceTest;

namespace {

// The cast turns the unsigned constant into the signed type that setNet returns, so that the two
// compare equal.
constexpr LONG kTimedOut = static_cast<LONG>(0x800705B4);

// Loads the saved configuration afresh, because the fixture's `radio` member does not change when
// the module registers.
std::u16string registeredNetwork() { return plat::TelephonyConfig::load().radio.registered; }

}  // namespace

// ---- getSIM ----

TEST_F(PhoneDeviceTest, GetSimGivesTheHomeNetworkOfTheImsiFile) {
    struct Case {
        std::vector<BYTE> file;
        LONG result;
        std::u16string text;
    };
    // In the third row the nibbles give 0, 1, 0, 3, 2, so the number is 1032 and the text has four
    // digits. A first byte below 3 fails even when nine bytes are there.
    const Case cases[] = {
        {{0x08, 0x29, 0x26, 0x10, 0x32, 0x54, 0x76, 0x98, 0x10}, 0, u"26201"},
        {{0x08, 0x29, 0x22, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, 0, u"22201"},
        // A leading zero digit is not written: the text is the number's decimal form.
        {{0x08, 0x09, 0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x23}, 0, u"1032"},
        {{0x02, 0x29, 0x26, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00}, -1, u""},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, -1, u""},
        // An erased file, and a file too short to hold five digits.
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1, u""},
        {{0x08, 0x29, 0x26}, -1, u""},
    };
    for (const Case& c : cases) {
        useImsiFile(c.file);
        // Filled beforehand, so the empty text expected on failure shows that the call cleared the
        // buffer. Six units hold five digits and the terminator.
        char16_t text[6] = u"xxxxx";
        EXPECT_EQ(getSIM(text), c.result);
        EXPECT_EQ(std::u16string(text), c.text);
    }
}

TEST_F(PhoneDeviceTest, GetSimReturnsTheSimManagersErrors) {
    char16_t text[6] = u"xxxxx";
    sim.files[0].readError = LONG(0x80E10042);
    saveSim();
    EXPECT_EQ(getSIM(text), LONG(0x80E10042));
    EXPECT_EQ(std::u16string(text), u"");

    sim.files.clear();
    saveSim();
    EXPECT_EQ(getSIM(text), plat::sim::SIM_E_FILENOTFOUND);

    // The IMSI file is still missing here, so getting this error shows that initialization is
    // checked before the file is looked for.
    sim.initError = LONG(0x80E10099);
    saveSim();
    EXPECT_EQ(getSIM(text), LONG(0x80E10099));

    // Cleared so that the next result comes from the absent card and not from the earlier error.
    sim.initError = 0;
    sim.present = false;
    saveSim();
    EXPECT_EQ(getSIM(text), plat::sim::SIM_E_NOSIM);
    // The card is still absent, yet the result is E_INVALIDARG: the pointer is checked before the
    // SIM is asked.
    EXPECT_EQ(getSIM(nullptr), E_INVALIDARG);
}

// ---- getNet ----

TEST_F(PhoneDeviceTest, GetNetGivesTheRegisteredNetwork) {
    // Both buffers start full of x, so the comparisons below also show that the texts are
    // terminated.
    char16_t code[6] = u"xxxxx";
    std::vector<char16_t> name(255, u'x');
    ASSERT_EQ(getNet(code, name.data()), 0);
    EXPECT_EQ(std::u16string(code), u"26201");
    EXPECT_EQ(std::u16string(name.data()), u"Velnet Deutschland");

    // A six-digit network code gives its first five digits.
    radio.operators.push_back({u"310160", u"Westline", u"West", 7, false});
    radio.radio.registered = u"310160";
    saveRadio();
    ASSERT_EQ(getNet(code, name.data()), 0);
    EXPECT_EQ(std::u16string(code), u"31016");
    EXPECT_EQ(std::u16string(name.data()), u"Westline");
}

TEST_F(PhoneDeviceTest, GetNetWithoutNumericNameFailsAndKeepsTheName) {
    // The operator's numeric code stays in the script, but this format does not mark it valid, so
    // the call must not use it.
    radio.operators[0].validFields = plat::tapi::LINEOPFORMAT_ALPHALONG;
    saveRadio();
    char16_t code[6] = u"xxxxx";
    std::vector<char16_t> name(255, u'\0');
    // Nine units are the eight characters and the terminator. On failure the code buffer is
    // emptied, while this name must come back unchanged.
    std::memcpy(name.data(), u"caller's", 9 * sizeof(char16_t));
    EXPECT_EQ(getNet(code, name.data()), E_FAIL);
    EXPECT_EQ(std::u16string(code), u"");
    EXPECT_EQ(std::u16string(name.data()), u"caller's");

    // A radio on no network reports no names at all.
    radio.radio.registered.clear();
    saveRadio();
    EXPECT_EQ(getNet(code, name.data()), E_FAIL);
}

TEST_F(PhoneDeviceTest, GetNetReturnsTelephonyErrors) {
    char16_t code[6];
    std::vector<char16_t> name(255);
    radio.radio.operatorError = plat::tapi::LINEERR_OPERATIONFAILED;
    saveRadio();
    EXPECT_EQ(getNet(code, name.data()), plat::tapi::LINEERR_OPERATIONFAILED);

    // Without a line named exactly "Cellular Line" there is nothing to ask.
    radio.lines[1].name = u"Cellular Line 2";
    saveRadio();
    EXPECT_EQ(getNet(code, name.data()), E_FAIL);
    radio.lines.clear();
    saveRadio();
    EXPECT_EQ(getNet(code, name.data()), E_FAIL);
    // No lines are left, which alone would give E_FAIL; E_INVALIDARG shows that the pointer is
    // checked first.
    EXPECT_EQ(getNet(nullptr, name.data()), E_INVALIDARG);
}

// ---- setNet ----

TEST_F(PhoneDeviceTest, SetNetRegistersManuallyOnTheNetwork) {
    plat::VirtualClock clock;
    ASSERT_EQ(setNet(u"26202"), 0);
    EXPECT_EQ(registeredNetwork(), u"26202");
    char16_t code[6];
    std::vector<char16_t> name(255);
    // Asks the module as well as the saved state, so the new registration is seen through getNet
    // with its long name.
    ASSERT_EQ(getNet(code, name.data()), 0);
    EXPECT_EQ(std::u16string(code), u"26202");
    EXPECT_EQ(std::u16string(name.data()), u"Orvia DE");
}

TEST_F(PhoneDeviceTest, SetNetReturnsTheRefusalOfEachStep) {
    plat::VirtualClock clock;
    using namespace plat::tapi;
    struct Case {
        const char* what;
        LONG unregisterError;
        LONG unregisterReply;
        LONG registerError;
        LONG registerReply;
        const char16_t* network;
        LONG result;
        const char16_t* registeredAfter;
    };
    // The registeredAfter column shows how far a call got. A failure at the unregister step leaves
    // 26201 in place; a later one leaves the radio on no network, because the old registration has
    // been given up and is not restored.
    const Case cases[] = {
        // The unregister reply's error is returned and no registration is tried.
        {"unregister reply", 0, LINEERR_OPERATIONFAILED, 0, 0, u"26202", LINEERR_OPERATIONFAILED, u"26201"},
        {"unregister refused", LINEERR_INVALLINEHANDLE, 0, 0, 0, u"26202", LINEERR_INVALLINEHANDLE, u"26201"},
        {"register refused", 0, 0, LINEERR_INVALPARAM, 0, u"26202", LINEERR_INVALPARAM, u""},
        {"register reply", 0, 0, 0, LONG(0x80000099), u"26202", LONG(0x80000099), u""},
        {"unknown network", 0, 0, 0, 0, u"99999", LINEERR_OPERATIONFAILED, u""},
        {"forbidden network", 0, 0, 0, 0, u"26203", LINEERR_OPERATIONFAILED, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each row, since several rows end with no registration.
        radio.radio.registered = u"26201";
        radio.radio.unregisterError = c.unregisterError;
        radio.radio.unregisterReply = c.unregisterReply;
        radio.radio.registerError = c.registerError;
        radio.radio.registerReply = c.registerReply;
        saveRadio();
        EXPECT_EQ(setNet(c.network), c.result);
        EXPECT_EQ(registeredNetwork(), c.registeredAfter);
    }
    EXPECT_EQ(setNet(nullptr), E_INVALIDARG);
    // Removes the cellular line; the Hayes line that remains is not used in its place.
    radio.lines.pop_back();
    saveRadio();
    EXPECT_EQ(setNet(u"26202"), E_FAIL);
}

TEST_F(PhoneDeviceTest, SetNetGivesUpOnAnUnansweredRequest) {
    plat::VirtualClock clock;
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "unregister" : "register");
        radio.radio.registered = u"26201";
        // An empty optional means that no reply comes, and 0 means a reply of success. The first
        // round leaves the unregister request unanswered, the second the register request.
        radio.radio.unregisterReply = step == 0 ? std::nullopt : std::optional<LONG>(0);
        radio.radio.registerReply = step == 1 ? std::nullopt : std::optional<LONG>(0);
        saveRadio();
        uint64_t start = clock.now();
        EXPECT_EQ(setNet(u"26202"), kTimedOut);
        uint64_t waited = clock.now() - start;
        // The wait for the unanswered request lasts at least 60 seconds on the virtual clock. The
        // upper bound leaves room for the answered step before it in the second round, but not for
        // a second full wait.
        EXPECT_GE(waited, 60000u);
        EXPECT_LT(waited, 70000u);
    }
    // The next call is not disturbed by the requests left unanswered.
    radio.radio.registerReply = 0;
    // The unregister reply is still 0 from the second round, so only the register reply had to be
    // restored.
    saveRadio();
    EXPECT_EQ(setNet(u"26202"), 0);
}

namespace {

// Counts the WM_USER messages that reach countingProc, not paint messages.
int g_painted = 0;

LRESULT countingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER)
        ++g_painted;
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

}  // namespace

TEST_F(PhoneDeviceTest, SetNetKeepsTheCallersWindowsLive) {
    using namespace plat::ui;
    plat::VirtualClock clock;
    // The delayed replies make setNet wait, and the message posted below must be delivered during
    // that wait.
    radio.radio.replyDelayMs = 5000;
    saveRadio();
    // A window class outlives the test body, so a repeated run in the same process must not
    // register it again.
    static bool registered = false;
    if (!registered) {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = countingProc;
        windowClass.lpszClassName = u"PhoneCaller";
        registerClass(windowClass);
        registered = true;
    }
    HWND window =
        createWindow(0, u"PhoneCaller", u"caller", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    g_painted = 0;
    postMessage(window, WM_USER, 0, 0);
    // Queued before the call, so setNet meets the quit message while it waits. It must neither end
    // the wait nor lose the exit code 3.
    postQuitMessage(3);
    ASSERT_EQ(setNet(u"26202"), 0);
    EXPECT_EQ(g_painted, 1);
    // The quit request stays for the caller's own loop.
    MSG msg;
    ASSERT_TRUE(peekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

// ---- setDeviceConfig and getDevConfig ----

TEST_F(PhoneDeviceTest, SetDeviceConfigWritesTheDataCallSettings) {
    // Eight bytes longer than the 432 the module writes, with a fill that shows both untouched
    // bytes and writes past the end.
    std::vector<BYTE> block(440, 0xAB);
    ASSERT_EQ(setDeviceConfig(7, u"internet.velnet", block.data()), 0);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(block[i], 0xAB) << i;
    for (size_t i = 12; i < 76; ++i)
        EXPECT_EQ(block[i], 0) << i;
    // Three 32-bit values lie at 76, 80 and 84, and the access point name starts right after them
    // at 88. They are copied out because the byte buffer is not an array of DWORD.
    DWORD words[3];
    std::memcpy(words, block.data() + 76, sizeof words);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(words[2], 2u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block.data() + 88)), u"internet.velnet");
    EXPECT_EQ(block[431], 0);
    EXPECT_EQ(block[432], 0xAB);

    // GSM data: bytes 12 to 431 zero, the head and whatever follows untouched.
    ASSERT_EQ(setDeviceConfig(0, nullptr, block.data()), 0);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(block[i], 0xAB) << i;
    for (size_t i = 12; i < 432; ++i)
        EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(block[432], 0xAB);
}

TEST_F(PhoneDeviceTest, SetDeviceConfigRefusesWhatWouldNotFit) {
    std::vector<BYTE> block(432, 0xAB);
    // The room from byte 88 to 432 is 344 bytes, or 172 units: 171 characters and the terminator,
    // which takes bytes 430 and 431.
    std::u16string longest(171, u'a');
    ASSERT_EQ(setDeviceConfig(0, longest.c_str(), block.data()), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block.data() + 88)), longest);
    EXPECT_EQ(block[430], 0);
    EXPECT_EQ(block[431], 0);

    // The copy shows that a name one character too long is refused before anything is written.
    std::vector<BYTE> before = block;
    std::u16string tooLong(172, u'b');
    EXPECT_EQ(setDeviceConfig(0, tooLong.c_str(), block.data()), E_INVALIDARG);
    EXPECT_EQ(block, before);
    EXPECT_EQ(setDeviceConfig(0, u"apn", nullptr), E_INVALIDARG);
}

TEST_F(PhoneDeviceTest, TheCellularLinesConfigurationTakesTheSettings) {
    // As the dial-up code does it: read the line's configuration, have the
    // module fill it, write it back.
    using namespace plat::tapi;
    // One buffer holds the VARSTRING header and the configuration behind it; dwTotalSize tells the
    // call how much room there is.
    std::vector<uint8_t> buffer(sizeof(VARSTRING) + kCellularDevConfigSize);
    auto* config = reinterpret_cast<VARSTRING*>(buffer.data());
    config->dwTotalSize = DWORD(buffer.size());
    ASSERT_EQ(Tapi::getDevConfig(1, config, u"comm/datamodem"), 0);
    ASSERT_EQ(config->dwStringSize, kCellularDevConfigSize);
    // dwStringOffset counts from the start of the VARSTRING, not from its end. The pointer is used
    // again after the second read, so the buffer must not be resized.
    BYTE* block = buffer.data() + config->dwStringOffset;
    ASSERT_EQ(setDeviceConfig(1, u"internet.velnet", block), 0);
    ASSERT_EQ(Tapi::setDevConfig(1, block, config->dwStringSize, u"comm/datamodem"), 0);

    // Wiped behind the header, so what the second read shows comes from the line and is not left
    // over from the first.
    std::fill(buffer.begin() + sizeof(VARSTRING), buffer.end(), 0);
    ASSERT_EQ(Tapi::getDevConfig(1, config, u"comm/datamodem"), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block + 88)), u"internet.velnet");
    EXPECT_EQ(block[76], 1);
    WORD version = 0;
    std::memcpy(&version, block, sizeof version);
    EXPECT_EQ(version, 0x0010);  // the head is the driver's, kept as it was
}

TEST_F(PhoneDeviceTest, GetDevConfigReadsTheCellularLine) {
    EXPECT_EQ(getDevConfig(), 0);
    radio.lines.pop_back();
    saveRadio();
    EXPECT_EQ(getDevConfig(), E_FAIL);
}
