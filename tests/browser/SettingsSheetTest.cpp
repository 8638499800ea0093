// The settings handed to the engine and the Settings sheet driven through
// the automation facility, on a widget in a test host.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/AdvancedSettingsPage.h"
#include "browser/BrowserModule.h"
#include "browser/MainWindowWords.h"
#include "browser/SettingsHandOver.h"
#include "browser/SettingsKeys.h"
#include "browser/SettingsPageContext.h"
#include "browser/SettingsResources.h"
#include "browser/SettingsSheet.h"
#include "browser/SettingsStore.h"
#include "engine/browser/LocalizedResourceId.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/transport/GuestDefaults.h"
#include "engine/transport/TextEncoders.h"
#include "engine/transport/bxti.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/SecretValue.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Window.h"
#include "tests/engine/browser/WidgetFixture.h"

namespace qvrweb {
namespace {

using plat::Hive;
using plat::RegistryKey;
using qvr::test::testPage;

// The digest is a fixed-size character array, so its length is passed along with it and no
// terminator is relied on. It is widened because the settings and the registry helper hold the
// password as wide text.
std::u16string digestOf(const char* password) {
    char digest[qvr::kPasswordDigestChars];
    qvr::HashPassword(password, digest);
    return plat::ansiToWide(std::string(digest, sizeof digest));
}

// Goes through create, so it works on a key that isn't there yet. For the same reason it can't
// show that a key is gone; the checks for a deleted key call RegistryKey::open instead.
RegistryKey key(const char16_t* path) { return *RegistryKey::create(Hive::CurrentUser, path); }

// Gives nullopt when the key or the value is missing and also when the value isn't binary, so a
// password written as an ordinary string counts as not stored.
std::optional<std::u16string> storedPassword() {
    auto security = RegistryKey::open(Hive::CurrentUser, kSettingsSecurityKey);
    plat::RegValue value;
    if (!security || security->query(u"Password", &value) != 0 || value.type != plat::kRegBinary) {
        return std::nullopt;
    }
    return plat::readSecretString(*security, u"Password");
}

// A parse error is reported as a non-fatal failure with the parser's message, and the caller
// carries on with an empty script.
plat::ui::UiScript script(const std::string& text) {
    std::string error;
    auto parsed = plat::ui::UiScript::parse(text, error);
    EXPECT_TRUE(parsed) << error;
    return parsed ? *parsed : plat::ui::UiScript{};
}

LRESULT mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return plat::ui::defWindowProc(window, message, wParam, lParam);
}

// Each test starts with the settings loaded and already applied to the widget, and with a main
// window that carries the widget. An ASSERT that fails in SetUp keeps the test body from running.
class SettingsSheetTest : public qvr::test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        plat::ui::WNDCLASS existing;
        // Window classes can outlast a single test, so one left by an earlier test is reused and
        // not registered again.
        if (!plat::ui::getClassInfo(u"SettingsTestMain", &existing)) {
            plat::ui::WNDCLASS mainClass;
            mainClass.lpfnWndProc = mainProc;
            // The extra bytes hold the window words. They have to be reserved here, because
            // setWindowLong stores the widget pointer in one of them once the window exists.
            mainClass.cbWndExtra = kMainWindowWords * 4;
            mainClass.lpszClassName = u"SettingsTestMain";
            ASSERT_NE(plat::ui::registerClass(mainClass), 0);
        }
        main = plat::ui::createWindow(0, u"SettingsTestMain", u"QVRWeb", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                      nullptr, nullptr);
        ASSERT_NE(main, nullptr);
        // ShowSettingsSheet receives just this window and a page number, so the widget has to be
        // attached before a sheet is opened.
        plat::ui::setWindowLong(main, kMainWindowWidgetWord, reinterpret_cast<LONG_PTR>(widget));
        // The browser's start: the installer's settings, handed to the engine.
        ASSERT_EQ(InitAsGuest(), 1);
        // This object belongs to the whole program, so it is reset first to keep values of an
        // earlier test out of the load.
        settings() = QVRSettings{};
        LoadSettings(settings());
        ApplySettings(widget);
    }
    void TearDown() override {
        DefaultSettings(settings(), true);
        WidgetTest::TearDown();
    }

    // The sheet is never passed a settings object; its edits show up in this shared one, which is
    // why the tests read their results here.
    static QVRSettings& settings() { return programSettings(); }

    // Runs the sheet on `page` with an automation script.
    void showSheet(int page, const std::string& steps) {
        // Steps must be empty or end with a newline. Without it, "click 1009" and the closing
        // "click 1" would run together as "click 1009click 1". The final click on control 1, the
        // OK button, closes the sheet and accepts the edits. The automation must exist before the
        // sheet opens.
        plat::ui::Automation automation(script("expect-dialog Settings\n" + steps + "click 1\n"));
        ShowSettingsSheet(main, page);
        EXPECT_TRUE(automation.succeeded()) << automation.failure();
        pump();
    }

    // The status call fills two values: the first is the cache's size limit, the second the amount
    // in use.
    uint32_t cacheUsed() {
        uint32_t values[2] = {};
        EXPECT_EQ(zorbCchGetStatus(widget, values), 0);
        return values[1];
    }

    void fillCache() {
        qvr::test::Bytes page = testPage("http://cached.example/", "Cached", 240, 200);
        qvr::SetField(page.data(), qvr::kFieldLifetime, std::vector<uint8_t>{0, 0, 0x0E, 0x10}.data(), 4);
        ASSERT_EQ(zorbAddToCache(widget, page.data()), 0);
        // Proves the cache holds something, since a later check for zero would otherwise pass
        // without any emptying. An ASSERT here leaves only this helper, not the calling test.
        ASSERT_GT(cacheUsed(), 0u);
    }

    HWND main = nullptr;
};

TEST_F(SettingsSheetTest, TheInstallersPasswordGoesToTheEngineOnceAndOnlyItsDigestIsSaved) {
    const std::u16string digest = digestOf("mobra");
    EXPECT_STREQ(widget->userName, "mobra");
    EXPECT_EQ(std::memcmp(widget->credential, plat::wideToAnsi(digest).data(), qvr::kPasswordDigestChars), 0);
    EXPECT_EQ(std::u16string(settings().password), digest);
    // The bit marks a password that still has to be hashed. It must be clear once the digest is in
    // place, or the next hand-over would hash the digest itself.
    EXPECT_EQ(settings().securityBits & kSecurityNewPassword, 0u);

    qvr::TransportProperties properties;
    ASSERT_EQ(bxtiGetProperties(widget->session, 0x1C7, &properties), 0);
    EXPECT_EQ(properties.postHost.port, 8001);
    EXPECT_EQ(properties.connectHost.port, 8001);
    EXPECT_EQ(std::string(properties.postHost.host), "vosk.velmora.net");
    EXPECT_EQ(properties.timeoutSeconds, 90u);
    uint32_t size = 0;
    ASSERT_EQ(zorbHstGetSize(widget, &size), 0);
    // 409600 is 400 << 10; the Advanced page shows the same size as 400.
    EXPECT_EQ(size, 409600u);
    uint32_t cache[2] = {};
    ASSERT_EQ(zorbCchGetStatus(widget, cache), 0);
    EXPECT_EQ(cache[0], 409600u);

    SaveSettings(settings());
    EXPECT_EQ(storedPassword(), digest);
    EXPECT_FALSE(key(kSettingsSecurityKey).getDword(u"QVRInitPass"));

    // The next start hands the digest as it is.
    QVRSettings next;
    LoadSettings(next);
    EXPECT_EQ(next.securityBits & kSecurityNewPassword, 0u);
    // Wiped so that the comparison below can succeed only if the second ApplySettings writes the
    // credential again.
    std::memset(widget->credential, 0, qvr::kPasswordDigestChars);
    ApplySettings(widget, next);
    EXPECT_EQ(std::u16string(next.password), digest);
    EXPECT_EQ(std::memcmp(widget->credential, plat::wideToAnsi(digest).data(), qvr::kPasswordDigestChars), 0);
}

TEST_F(SettingsSheetTest, AnUntouchedCustomPageKeepsTheDigestAndTakesTheCurrentPage) {
    server.pages["wtest:a"] = testPage("wtest:a", "A", 240, 200);
    open("wtest:a");
    // The installer stored page 3, which the sheet doesn't have: it opens on Custom.
    showSheet(-1, R"(assert-text 1008 xxxxxxxx
assert-text 1007 mobra
assert-checked 1009 1
assert-enabled 1011 1
click 1011
assert-text 1006 wtest:a
)");
    EXPECT_EQ(std::u16string(settings().password), digestOf("mobra"));
    EXPECT_EQ(storedPassword(), digestOf("mobra"));
    EXPECT_EQ(key(kSettingsCustomKey).getString(u"HomePage"), u"wtest:a");
    // Closing the sheet replaces the stored page number with that of the page actually shown.
    EXPECT_EQ(key(kSettingsCustomKey).getDword(u"SettingsPage"), 0u);
    EXPECT_FALSE(key(kSettingsSecurityKey).getDword(u"QVRInitPass"));
    EXPECT_FALSE(settings().currentPage);
}

TEST_F(SettingsSheetTest, AnEditedPasswordBecomesTheNewDigest) {
    // No page has been opened here, so button 1011 is disabled. The two menu commands select the
    // typed "x" and cut it, leaving the home page field empty.
    showSheet(0, "assert-enabled 1011 0\ntype 1007 Anna\ntype 1008 n3w-secret\ntype 1006 x\nmenu 2566\nmenu 2563\n");
    EXPECT_EQ(std::u16string(settings().userName), u"Anna");
    // The settings keep the name as typed, while the widget gets it in lower case.
    EXPECT_STREQ(widget->userName, "anna");
    EXPECT_EQ(std::u16string(settings().password), digestOf("n3w-secret"));
    EXPECT_EQ(
        std::memcmp(widget->credential, plat::wideToAnsi(digestOf("n3w-secret")).data(), qvr::kPasswordDigestChars), 0);
    EXPECT_EQ(storedPassword(), digestOf("n3w-secret"));
    // An emptied field results in no home page at all, both in the settings and in the registry.
    EXPECT_FALSE(settings().homePage);
    EXPECT_FALSE(key(kSettingsCustomKey).getString(u"HomePage"));
}

TEST_F(SettingsSheetTest, ClearingRememberPasswordDeletesItAndTheNextStartHasNone) {
    // The box starts out checked, so one click clears it.
    showSheet(0, "click 1009\n");
    EXPECT_FALSE(storedPassword());
    QVRSettings next;
    LoadSettings(next);
    EXPECT_EQ(std::u16string(next.password), u"");
    EXPECT_EQ(next.securityBits & (kSecuritySavePassword | kSecurityNewPassword), 0u);
}

TEST_F(SettingsSheetTest, OnlyAChangedCacheSizeEmptiesTheCache) {
    struct Case {
        const char* what;
        std::string steps;
        bool emptied;
        uint32_t size;
    };
    // The cases share one widget and run in order, so "unchanged" must come first, while both
    // sizes are still 400. Sizes are typed in units of 1024 bytes: 300 becomes 307200. 99999999
    // units would overflow 32 bits, so the size is capped at 4194303 units, or 4294966272 bytes.
    const Case cases[] = {
        {"unchanged", "assert-text 1002 400\nassert-text 1000 400\n", false, 409600},
        {"changed", "type 1002 300\n", true, 300u << 10},
        {"too large for a byte count", "type 1002 99999999\n", true, (0xFFFFFFFFu >> 10) << 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled again in each round, because a case that changes the size leaves the cache empty
        // for the next one.
        fillCache();
        const uint32_t used = cacheUsed();
        showSheet(1, c.steps);
        EXPECT_EQ(cacheUsed(), c.emptied ? 0u : used);
        uint32_t values[2] = {};
        ASSERT_EQ(zorbCchGetStatus(widget, values), 0);
        EXPECT_EQ(values[0], c.size);
        EXPECT_EQ(key(kSettingsAdvancedKey).getDword(u"CacheSize"), c.size);
        EXPECT_EQ(key(kSettingsAdvancedKey).getDword(u"HistorySize"), 409600u);
        EXPECT_EQ(key(kSettingsCustomKey).getDword(u"SettingsPage"), 1u);
    }
}

TEST_F(SettingsSheetTest, AChangedHistorySizeClearsTheHistoryAndTheTypedAddresses) {
    server.pages["wtest:a"] = testPage("wtest:a", "A", 240, 200);
    server.pages["wtest:b"] = testPage("wtest:b", "B", 240, 200);
    open("wtest:a");
    // With a second page opened, there would be an earlier one to go back to if the history were
    // not cleared.
    open("wtest:b");
    key(kTypedUrlsKey).setString(u"0", u"wtest:a");
    showSheet(1, "assert-checked 1030 1\nclick 1030\ntype 1000 100\n");
    EXPECT_FALSE(RegistryKey::open(Hive::CurrentUser, kTypedUrlsKey));
    EXPECT_EQ(zorbHstPrevious(widget), 12);
    uint32_t size = 0;
    ASSERT_EQ(zorbHstGetSize(widget, &size), 0);
    EXPECT_EQ(size, 100u << 10);
    EXPECT_EQ(key(kSettingsSecurityKey).getDword(u"AlwaysEncrypt"), 0u);
    EXPECT_EQ(key(kSettingsSecurityKey).getDword(u"Authenticate"), 1u);
}

TEST_F(SettingsSheetTest, TheEditMenuActsOnTheFocusedField) {
    // Select all and cut empty the field, and pasting twice puts the address in two times. This
    // shows that the cut text reached the clipboard and that a paste adds at the caret.
    showSheet(0, R"(type 1006 http://home.example/
menu 2566
menu 2563
assert-text 1006 
menu 2565
menu 2565
assert-text 1006 http://home.example/http://home.example/
)");
    EXPECT_EQ(settings().homePage, u"http://home.example/http://home.example/");
}

TEST_F(SettingsSheetTest, AdvancedPageSpinsStepByTenAndItsButtonsActOnTheWidget) {
    fillCache();
    key(kTypedUrlsKey).setString(u"0", u"wtest:a");
    settings().historySize = 100u << 10;
    // The page is given pointers to this local context, so the context has to outlive the window,
    // which is destroyed at the end of the test.
    SettingsPageContext context{&settings(), widget};
    plat::ui::PROPSHEETPAGE sheetPage;
    // The page is created directly, without a sheet, so the test builds the PROPSHEETPAGE that the
    // dialog procedure expects as its creation parameter, with the context in lParam.
    sheetPage.lParam = reinterpret_cast<LPARAM>(&context);
    const HINSTANCE module = browserInstance();
    HWND page = plat::ui::createDialogParam(
        module, static_cast<int>(qvr::LocalizedResourceId(module, IDD_SETTINGS_ADVANCED, qvr::RT_DIALOG)), main,
        AdvancedPageProc, reinterpret_cast<LPARAM>(&sheetPage));
    ASSERT_NE(page, nullptr);
    plat::ui::showWindow(page, plat::ui::SW_SHOW);
    EXPECT_EQ(plat::ui::dlgItemText(page, IDC_HISTORY_SIZE), u"100");
    RECT spin;
    plat::ui::getWindowRect(plat::ui::getDlgItem(page, IDC_HISTORY_SPIN), &spin);
    // One pixel below the top edge falls on the up arrow, and two above the bottom edge on the
    // down arrow.
    const std::string up = "tap " + std::to_string((spin.left + spin.right) / 2) + "," + std::to_string(spin.top + 1);
    const std::string down =
        "tap " + std::to_string((spin.left + spin.right) / 2) + "," + std::to_string(spin.bottom - 2);
    // Two taps down and one up take the field from 100 to 90, 80 and back to 90. Button 1011 is a
    // different control here than on the Custom page. No sheet is running, so the script is
    // started with run().
    plat::ui::Automation automation(script(down + "\n" + down + "\n" + up + "\nclick 1012\nclick 1011\n"));
    EXPECT_TRUE(automation.run()) << automation.failure();
    EXPECT_EQ(plat::ui::dlgItemText(page, IDC_HISTORY_SIZE), u"90");
    EXPECT_EQ(cacheUsed(), 0u);
    EXPECT_FALSE(RegistryKey::open(Hive::CurrentUser, kTypedUrlsKey));
    plat::ui::destroyWindow(page);
}

TEST_F(SettingsSheetTest, SheetCallbackAnswersTheSheetVersion) {
    // The version query comes without a window, so the callback must answer it without using the
    // handle.
    EXPECT_EQ(SheetCallback(nullptr, plat::ui::PSCB_GETVERSION, 0), 524);
}

}  // namespace
}  // namespace qvrweb
