// QVRWeb as a program: started on a device root with its settings, it shows
// its start page from the proxy simulator, follows a tapped link, goes back
// and forward, finds text, shows page information and its About box, keeps
// bookmarks and typed addresses, and runs its loading self-test, all driven
// through its --ui-script automation. Screenshots land in <build>/screenshots/.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "browser/BookmarkFiles.h"
#include "browser/BrowserResourceIds.h"
#include "browser/OfflineStore.h"
#include "browser/SettingsKeys.h"
#include "browser/TypedUrls.h"
#include "platform/fs/File.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "platform/ui/Shell.h"
#include "platform/ui/ToolBarControl.h"
#include "platform/ui/Window.h"
#include "tests/browser/ProgramFixture.h"
#include "tests/support/DropDownTaps.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/Patience.h"
#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace {

using qvrweb::test::demoPage;
using qvrweb::test::kProgram;
using qvrweb::test::screenshotPath;
using velmora::test::LoopbackListener;

// A Drovix package: Palm header of type "OPkg", then the records.
std::vector<uint8_t> package(const std::vector<std::vector<uint8_t>>& records) {
    constexpr size_t kHeader = 78;
    std::vector<uint8_t> out(kHeader, 0);
    const char type[] = "OPkg";
    std::copy(type, type + 4, out.begin() + 60);
    out[76] = static_cast<uint8_t>(records.size() >> 8);
    out[77] = static_cast<uint8_t>(records.size());
    size_t offset = kHeader + 8 * records.size();
    for (const auto& record : records) {
        for (int shift : {24, 16, 8, 0}) {
            out.push_back(static_cast<uint8_t>(offset >> shift));
        }
        out.insert(out.end(), 4, 0);
        offset += record.size();
    }
    for (const auto& record : records) {
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

// A page-file record (kind 14) naming the file.
std::vector<uint8_t> pageFileRecord(const std::string& name) {
    std::vector<uint8_t> record = {14, 0, 0, 0, 0, 0, 0, 0};
    record.insert(record.end(), name.begin(), name.end());
    record.push_back(0);
    record[3] = static_cast<uint8_t>(record.size());
    return record;
}

class QVRWebProgram : public qvrweb::test::QVRWebProgramFixture {};

// The start page's "Today's news" link and where it is drawn on the screen.
const char* kTapNews = "tap 40,86\n";

TEST_F(QVRWebProgram, StartPageLinkBackForwardFindAndAbout) {
    const std::string script = std::string("idle\n") +
                               "assert-caption Velmora - QVRWeb\n"
                               "screenshot " +
                               screenshotPath("qvrweb_start_page.png") + "\n" + kTapNews +
                               "idle\n"
                               "assert-caption Velmora News - QVRWeb\n"
                               "screenshot " +
                               screenshotPath("qvrweb_proxy_page.png") +
                               "\n"
                               "click 3073\n"
                               "idle\n"
                               "assert-caption Velmora - QVRWeb\n"
                               "click 3074\n"
                               "idle\n"
                               "assert-caption Velmora News - QVRWeb\n"
                               // Find: a text on the page, then one that is not.
                               "menu 40008\n"
                               "expect-dialog #13081\n"
                               "assert-enabled 1 0\n"
                               "type 1000 mobile world\n"
                               "click 1\n"
                               "idle\n"
                               "menu 40008\n"
                               "expect-dialog #13081\n"
                               "type 1000 elephants\n"
                               "click 1\n"
                               "expect-msgbox Finished searching the document. -> ok\n"
                               // About.
                               "menu 3842\n"
                               "expect-dialog #13072\n"
                               "click 1\n";
    EXPECT_EQ(run(script), 0);
    std::vector<std::string> pages;
    for (const auto& request : proxy.requests()) {
        if (!request.url.empty()) {
            pages.push_back(request.url);
        }
    }
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[0], proxysim::kDemoStartPage);
    EXPECT_EQ(pages[1], proxysim::kDemoNewsPage);
}

// Page information, reached from the status bar's last part while the next
// page is on its way (the bar shows only then): the shown page's title and its
// address, cut over the fields at 29 characters.
// A tap-and-hold on a link opens the page widget's menu for it instead of
// following it: Cancel leaves the page, "Follow link" follows the link.
TEST_F(QVRWebProgram, AHoldOnALinkOpensItsMenu) {
    const std::string holdNews = "hold 40,86\n";
    const std::string script = "idle\n" + holdNews +
                               "menu 2559\n"
                               "idle\n"
                               "assert-caption Velmora - QVRWeb\n" +
                               holdNews +
                               "menu 2305\n"
                               "idle\n"
                               "assert-caption Velmora News - QVRWeb\n";
    EXPECT_EQ(run(script), 0);
}

// The width a tool bar button takes for a menu bar entry's text.
int menuEntryWidth(std::u16string_view text) {
    auto surface = plat::gdi::Surface::create(1, 1);
    plat::gdi::DeviceContext dc(surface);
    constexpr int kLabelMargin = 12;
    return std::max(plat::ui::ToolBarControl::kButtonWidth, static_cast<int>(dc.textExtent(text).cx) + kLabelMargin);
}

// The menu bar's buttons show each command's own picture; a tap-and-hold on
// one shows its tooltip above the bar and leaves the command alone (the Open
// button would open the Open sheet, which the script does not expect).
TEST_F(QVRWebProgram, AHeldToolBarButtonShowsItsTooltip) {
    constexpr int kBarTop = 320 - plat::ui::ToolBarControl::kHeight;
    constexpr int kButton = plat::ui::ToolBarControl::kButtonWidth;
    // Assistant, Previous, Next, Refresh, Home, Open after the two menu entries.
    const int firstLeft = menuEntryWidth(u"Go") + menuEntryWidth(u"View");
    const int openLeft = firstLeft + 5 * kButton;
    // Previous and Next point opposite ways: each arrow's head is inked where
    // the other one has only white. A picture lies centred in its button.
    auto picturePixel = [&](int ordinal, int x, int y, const char* colour) {
        constexpr int kPicture = 16;
        const int left = firstLeft + ordinal * kButton + (kButton - kPicture) / 2;
        const int top = kBarTop + (plat::ui::ToolBarControl::kHeight - kPicture) / 2;
        return "assert-pixel " + std::to_string(left + x) + "," + std::to_string(top + y) + " " + colour + "\n";
    };
    const std::string arrows = picturePixel(1, 3, 6, "000080") + picturePixel(1, 12, 6, "ffffff") +
                               picturePixel(2, 3, 6, "ffffff") + picturePixel(2, 12, 6, "000080");
    const std::string hold = "hold " + std::to_string(openLeft + 12) + "," + std::to_string(kBarTop + 13) + "\n";
    // Inside the tip, just above the button's left end: the tip's pale yellow.
    const std::string tipPixel =
        "assert-pixel " + std::to_string(openLeft + 3) + "," + std::to_string(kBarTop - 5) + " ffffe1\n";
    const std::string script = "idle\nscreenshot " + screenshotPath("qvrweb_toolbar.png") + "\n" + arrows + hold +
                               tipPixel + "screenshot " + screenshotPath("qvrweb_toolbar_tooltip.png") +
                               "\n"
                               "assert-caption Velmora - QVRWeb\n";
    EXPECT_EQ(run(script), 0);
}

// A page longer than the widget shows a scroll bar along its right edge, the
// thumb at the top; a drag of the thumb to the bottom scrolls the page there,
// where the link at the page's end is tapped.
TEST_F(QVRWebProgram, ALongPageScrollsByADragOfItsScrollBar) {
    const std::string script = std::string("idle\n") + kTapNews +
                               "idle\n"
                               "tap 30,194\n"  // "Older news"
                               "idle\n"
                               "assert-caption Velmora Archive - QVRWeb\n"
                               "screenshot " +
                               screenshotPath("qvrweb_long_page.png") +
                               "\n"
                               // The bar's trough below the thumb, the thumb at the top.
                               "assert-pixel 233,200 c8c8c8\n"
                               "assert-pixel 233,80 c0c0c0\n"
                               "drag 233,60 233,300\n"
                               "idle\n"
                               "assert-pixel 233,80 c8c8c8\n"
                               "assert-pixel 233,250 c0c0c0\n"
                               "screenshot " +
                               screenshotPath("qvrweb_long_page_end.png") +
                               "\n"
                               "tap 60,262\n"  // "Back to the start page", at the page's end
                               "idle\n"
                               "assert-caption Velmora - QVRWeb\n";
    EXPECT_EQ(run(script), 0);
}

TEST_F(QVRWebProgram, PageInformationFromTheStatusBar) {
    // The key exchange and the start page are answered; the news page is held
    // back, and the script goes on after its shortened wait.
    proxy.script({});
    proxy.script({});
    proxysim::ReplyScript held;
    held.style = proxysim::ReplyStyle::Hold;
    proxy.script(held);
    const std::string script = std::string("idle\n") + kTapNews +
                               "idle\n"
                               "screenshot " +
                               screenshotPath("qvrweb_status_bar.png") +
                               "\n"
                               "tap 230,284\n"
                               "expect-dialog #13086\n"
                               "screenshot " +
                               screenshotPath("qvrweb_page_info.png") +
                               "\n"
                               "assert-text 1066 Velmora\n"
                               "assert-text 1071 \n"
                               "assert-text 1065 http://mobile.velmora.net/en/\n"
                               "assert-text 1068 start/\n"
                               "assert-text 1069 \n"
                               "click 1\n"
                               "menu 3843\n";
    EXPECT_EQ(run(script, {u"--ui-load-wait", u"1000"}), 0);
    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].url, proxysim::kDemoNewsPage) << "the held reply was the news page's";
}

TEST_F(QVRWebProgram, AFreshRootWithoutUserNameOpensTheSettingsFirst) {
    plat::RegistryKey::deleteKey(plat::Hive::CurrentUser, qvrweb::kSettingsSecurityKey);
    const std::string script =
        "expect-dialog Settings\n"
        "type 1007 Anna\n"
        "type 1008 secret\n"
        "click 1009\n"
        "click 1\n"
        "idle\n"
        "assert-caption Velmora - QVRWeb\n";
    EXPECT_EQ(run(script), 0);
    auto security = plat::RegistryKey::open(plat::Hive::CurrentUser, qvrweb::kSettingsSecurityKey);
    ASSERT_TRUE(security.has_value());
    EXPECT_EQ(security->getString(u"Username"), u"Anna");
    // Only the digest is kept, protected.
    plat::RegValue stored;
    ASSERT_EQ(security->query(u"Password", &stored), 0);
    EXPECT_EQ(stored.type, plat::kRegBinary);
}

TEST_F(QVRWebProgram, ClosingKeepsOneSavedPageAndNeverDeletesOtherFiles) {
    // A LastPage naming another file (written by anyone who can write the
    // registry) is dropped, and the file stays.
    ASSERT_TRUE(plat::writeWholeFile(u"\\precious.txt", "keep", 4));
    auto custom = plat::RegistryKey::create(plat::Hive::CurrentUser, qvrweb::kSettingsCustomKey);
    custom->setString(u"LastPage", u"file:\\precious.txt");
    EXPECT_EQ(run("idle\nmenu 3843\n"), 0);
    EXPECT_TRUE(plat::fileExists(u"\\precious.txt"));
    auto first = plat::RegistryKey::open(plat::Hive::CurrentUser, qvrweb::kSettingsCustomKey)->getString(u"LastPage");
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->rfind(u"file:\\QVRWeb", 0), 0u);
    const std::u16string firstFile = first->substr(5);
    EXPECT_TRUE(plat::fileExists(firstFile));

    // The next close deletes the page saved before and saves a new one.
    EXPECT_EQ(run("idle\nmenu 3843\n"), 0);
    auto second = plat::RegistryKey::open(plat::Hive::CurrentUser, qvrweb::kSettingsCustomKey)->getString(u"LastPage");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    EXPECT_FALSE(plat::fileExists(firstFile));
    EXPECT_TRUE(plat::fileExists(second->substr(5)));
}

TEST_F(QVRWebProgram, TypedAddressesGoFirstAndOpenTheirPage) {
    // The page's address is third in the history: Go moves it to the top.
    qvrweb::SaveTypedUrls({u"http://a.velmora.test/", u"http://b.velmora.test/", u"http://news.velmora.test/demo"});
    const std::string script =
        "idle\n"
        "menu 40010\n"
        "expect-dialog Open\n"
        "assert-items 1073 http://a.velmora.test/|http://b.velmora.test/|http://news.velmora.test/demo\n"
        "type 1073 http://news.velmora.test/demo\n"
        "click 1074\n"
        "idle\n"
        "assert-caption Velmora News - QVRWeb\n";
    EXPECT_EQ(run(script), 0);
    const auto list = qvrweb::LoadTypedUrls();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], u"http://news.velmora.test/demo");
    EXPECT_EQ(list[1], u"http://a.velmora.test/");
}

// A control of the Add Bookmark dialog at dialog units (x, y, cx, cy): the
// dialog fills the work area above the menu bar. A `cy` of kComboBox gives a
// drop-down list's closed box.
constexpr short kComboBox = -1;
RECT bookmarkControl(short x, short y, short cx, short cy) {
    const RECT area = plat::ui::workArea();
    const POINT origin{area.left, area.top};
    return cy == kComboBox ? velmora::test::closedBoxOnScreen(origin, x, y, cx)
                           : velmora::test::controlOnScreen(origin, x, y, cx, cy);
}

TEST_F(QVRWebProgram, BookmarkAddedListedOpenedEditedAndDeleted) {
    const std::string script = "idle\n" + std::string(kTapNews) +
                               "idle\n"
                               // Add Bookmark: the dialog shows the page's title and address.
                               "menu 3332\n"
                               "expect-dialog #13082\n"
                               "assert-text 1046 Velmora News\n"
                               "assert-text 1048 http://news.velmora.test/demo\n" +
                               // The top folder tapped in the dropped folder list, then OK under the list.
                               velmora::test::chooseByTaps(bookmarkControl(6, 78, 144, kComboBox), 0) +
                               velmora::test::tapStep(velmora::test::middleOfRect(bookmarkControl(6, 100, 66, 14))) +
                               "click 3073\n"
                               "idle\n"
                               "assert-caption Velmora - QVRWeb\n"
                               // Bookmarks: listed, and a tap opens it.
                               "menu 3077\n"
                               "expect-dialog Open\n"
                               "assert-items 1040 Velmora News\n"
                               "select 1040 0\n"
                               "idle\n"
                               "assert-caption Velmora News - QVRWeb\n"
                               // Edit (tap and hold on the item): saved under the new title.
                               "menu 3077\n"
                               "expect-dialog Open\n"
                               "hold 40,84\n"
                               "menu 2560\n"
                               "expect-dialog #13082\n"
                               "type 1046 Velmora Headlines\n"
                               "click 1\n"
                               "assert-items 1040 Velmora Headlines\n"
                               "click 2\n";
    EXPECT_EQ(run(script), 0);
    const auto listed = qvrweb::ListBookmarks({}, true);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].title, u"Velmora Headlines");
    EXPECT_EQ(listed[0].url, u"http://news.velmora.test/demo");

    // Delete.
    EXPECT_EQ(run("idle\nmenu 3077\nexpect-dialog Open\nhold 40,84\nmenu 2049\nclick 2\n"), 0);
    EXPECT_TRUE(qvrweb::ListBookmarks({}, true).empty());
}

// A title that cannot name the bookmark's file is refused while the dialog
// is still open: what was typed stays to be mended, and the mended title is
// saved.
TEST_F(QVRWebProgram, ARefusedBookmarkTitleKeepsTheDialogAndItsText) {
    // A tap into the title field; Enter there is the dialog's OK.
    const std::string tapTitle = "tap 200,64\n";
    const std::string pressOk = "key enter\n";
    std::string script = "idle\n" + std::string(kTapNews) +
                         "idle\n"
                         "menu 3332\n"
                         "expect-dialog #13082\n";
    for (const char* title : {"News: today", "What now?", "News/today", "..", "a*b", "<News>"}) {
        script += tapTitle + "type 1046 " + title + "\n" + pressOk +
                  "expect-msgbox cannot be used as the bookmark's name -> ok\n"
                  "assert-text 1046 " +
                  title +
                  "\n"
                  "assert-text 1048 http://news.velmora.test/demo\n";
    }
    script += "screenshot " + screenshotPath("qvrweb_bookmark_title_refused.png") + "\n" + tapTitle +
              "type 1046 News today\n" + pressOk + "idle\nassert-caption Velmora News - QVRWeb\n";
    EXPECT_EQ(run(script), 0);
    const auto listed = qvrweb::ListBookmarks({}, true);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].title, u"News today");
    EXPECT_EQ(listed[0].url, u"http://news.velmora.test/demo");
}

// A PREFS link on a proxy page changes the proxy and the user only when the
// user agrees; the same address typed by the user applies at once.
TEST_F(QVRWebProgram, PrefsFromAProxyPageAsksFirst) {
    auto openProfileAndTap = [](const std::string& answer) {
        return std::string(
                   "idle\n"
                   "menu 40010\n"
                   "expect-dialog Open\n"
                   "type 1073 http://mobile.velmora.net/en/profile/\n"
                   "click 1074\n"
                   "idle\n"
                   "assert-caption Velmora Profile - QVRWeb\n") +
               kTapNews + "expect-msgbox proxy.velmora.test -> " + answer + "\nidle\nmenu 3843\n";
    };
    auto storedHost = [] {
        return plat::RegistryKey::open(plat::Hive::CurrentUser, qvrweb::kSettingsBitKey)->getString(u"Host");
    };
    EXPECT_EQ(run(openProfileAndTap("no")), 0);
    EXPECT_EQ(storedHost(), u"127.0.0.1");
    EXPECT_EQ(run(openProfileAndTap("yes")), 0);
    EXPECT_EQ(storedHost(), u"proxy.velmora.test");
    auto bit = plat::RegistryKey::open(plat::Hive::CurrentUser, qvrweb::kSettingsBitKey);
    EXPECT_EQ(bit->getDword(u"VOSK"), 8080u);

    // Typed by the user: no question (a message box would fail the script).
    bit->setString(u"Host", u"127.0.0.1");
    bit->setDword(u"VOSK", proxy.port());
    const std::string typed =
        "idle\n"
        "menu 40010\n"
        "expect-dialog Open\n"
        "type 1073 local://PREFS?S=typed.velmora.test:8001\n"
        "click 1074\n"
        "idle\n"
        "menu 3843\n";
    EXPECT_EQ(run(typed), 0);
    EXPECT_EQ(storedHost(), u"typed.velmora.test");
}

TEST_F(QVRWebProgram, OfflineModeKeepsTheRequestUntilOnlineAgain) {
    const std::string script = std::string("idle\n") + "menu 3329\n" + kTapNews +
                               // The Offline Request dialog: "Request Offline" is chosen; with
                               // authentication the two fields open.
                               "expect-dialog #13083\n"
                               "assert-checked 1053 1\n"
                               "assert-enabled 1046 0\n"
                               "click 1051\n"
                               "assert-enabled 1046 1\n"
                               "type 1046 anna\n"
                               "type 1048 letmein\n"
                               "assert-enabled 1054 1\n"
                               "click 1054\n"
                               "click 1\n"
                               "idle\n"
                               "assert-caption Velmora - QVRWeb\n"
                               // The next question starts afresh: "Request Offline", empty
                               // fields; the remember box keeps nothing. Cancelled: nothing
                               // is kept, nothing is sent.
                               + kTapNews +
                               "expect-dialog #13083\n"
                               "assert-checked 1053 1\n"
                               "assert-checked 1051 0\n"
                               "assert-checked 1054 0\n"
                               "assert-enabled 1054 0\n"
                               "assert-text 1046 \n"
                               "assert-text 1048 \n"
                               "click 2\n"
                               "idle\n"
                               "menu 3329\n" +
                               kTapNews +
                               "idle\n"
                               "assert-caption Velmora News - QVRWeb\n";
    EXPECT_EQ(run(script), 0);
    int newsRequests = 0;
    for (const auto& request : proxy.requests()) {
        newsRequests += request.url == proxysim::kDemoNewsPage;
    }
    EXPECT_EQ(newsRequests, 1);

    qvrweb::OfflineStore* store = nullptr;
    ASSERT_EQ(qvrweb::OfflineStoreOpen(&store, u"Velmora", nullptr, nullptr), qvrweb::kOfflineOk);
    // Ids are handed out at random, never 0: exactly one entry was kept.
    plat::ObjectId entry = 0;
    int kept = 0;
    EXPECT_EQ(qvrweb::OfflineStoreFind(store, 0, &entry), qvrweb::kOfflineNotFound);
    for (uint32_t id = 1; id <= 0xFFFF; ++id) {
        plat::ObjectId found = 0;
        if (qvrweb::OfflineStoreFind(store, static_cast<uint16_t>(id), &found) == qvrweb::kOfflineOk) {
            entry = found;
            ++kept;
        }
    }
    ASSERT_EQ(kept, 1);
    qvrweb::OfflineEntry read;
    read.mask = qvrweb::kOfflineMaskUrl | qvrweb::kOfflineMaskCredentials | qvrweb::kOfflineMaskTitle;
    ASSERT_EQ(qvrweb::OfflineStoreRead(store, entry, &read), qvrweb::kOfflineOk);
    EXPECT_EQ(read.url, proxysim::kDemoNewsPage);
    EXPECT_EQ(read.credentials.user, "anna");
    EXPECT_EQ(read.credentials.password, "letmein");
    EXPECT_EQ(read.title, u"Velmora");
    qvrweb::OfflineStoreClose(&store);
}

TEST_F(QVRWebProgram, BeamHandsTheSenderOneFileAndRemovesIt) {
    EXPECT_EQ(run("idle\nmenu 40009\nidle\n"), 0);
    const auto outbox = device.path() / "system" / "infrared" / "outbox";
    std::vector<std::filesystem::path> sent;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(outbox, ec)) {
        sent.push_back(entry.path());
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].extension(), ".qvr");
    EXPECT_GT(std::filesystem::file_size(sent[0]), 0u);
    // The file handed over is gone from the device's files.
    EXPECT_FALSE(plat::fileExists(u"\\" + plat::utf8ToWide(sent[0].filename().string())));
}

TEST_F(QVRWebProgram, BuiltInAddressesOpenTheSheetAndTheAboutBox) {
    const std::string script =
        "idle\n"
        "menu 40010\n"
        "expect-dialog Open\n"
        "type 1073 local://BOOKMARK\n"
        "click 1074\n"
        // The sheet again, now on its Bookmarks page.
        "expect-dialog Open\n"
        "assert-visible 1040 1\n"
        "click 2\n"
        "idle\n"
        "menu 40010\n"
        "expect-dialog Open\n"
        "type 1073 about:velmora\n"
        "click 1074\n"
        "expect-dialog #13072\n"
        "click 1\n"
        "idle\n"
        "assert-caption Velmora - QVRWeb\n";
    EXPECT_EQ(run(script), 0);
}

TEST_F(QVRWebProgram, PackagesImportedFromTheCommandLineAndAtStart) {
    const std::vector<uint8_t> news = demoPage(proxysim::kDemoNewsPage);
    const std::vector<uint8_t> bytes = package({pageFileRecord("news"), news, demoPage(proxysim::kDemoProfilePage)});
    plat::createDirectory(u"\\My Documents");
    ASSERT_TRUE(plat::writeWholeFile(u"\\My Documents\\package.pdb", bytes.data(), bytes.size()));
    // "qvrdrovix:" imports and closes the program.
    EXPECT_EQ(run("expect-dialog #13087\nidle\n", {u"qvrdrovix:\\My Documents\\package.pdb"}), 0);
    std::vector<uint8_t> written;
    ASSERT_TRUE(plat::readWholeFile(u"\\My Documents\\news.bxd", written));
    ASSERT_EQ(written.size() % 4, 0u);
    ASSERT_GE(written.size(), news.size());
    EXPECT_TRUE(std::equal(news.begin(), news.end(), written.begin()));

    // At start: "QVRDrovix.pdb" is imported and deleted.
    const std::vector<uint8_t> start = package({pageFileRecord("start"), demoPage(proxysim::kDemoStartPage)});
    ASSERT_TRUE(plat::writeWholeFile(u"\\My Documents\\QVRDrovix.pdb", start.data(), start.size()));
    EXPECT_EQ(run("expect-dialog #13087\nidle\nmenu 3843\n"), 0);
    EXPECT_TRUE(plat::fileExists(u"\\My Documents\\start.bxd"));
    EXPECT_FALSE(plat::fileExists(u"\\My Documents\\QVRDrovix.pdb"));

    // The Drovixs page lists both; a tap opens one through "snap:", a
    // tap-and-hold deletes one.
    const std::string script =
        "idle\n"
        "menu 3079\n"
        "expect-dialog Open\n"
        "assert-items 1056 news|start\n"
        "select 1056 0\n"
        "idle\n"
        "assert-caption Velmora News - QVRWeb\n"
        "menu 3079\n"
        "expect-dialog Open\n"
        "hold 40,97\n"
        "menu 2049\n"
        "assert-items 1056 news\n"
        "click 2\n";
    EXPECT_EQ(run(script), 0);
    EXPECT_TRUE(plat::fileExists(u"\\My Documents\\news.bxd"));
    EXPECT_FALSE(plat::fileExists(u"\\My Documents\\start.bxd"));
}

// The Drovixs page lists "<name>.bxd" files only: a backup "notes.bxd.bak"
// or an "old.bxdx" beside "notes.bxd" is no page of its own.
TEST_F(QVRWebProgram, DrovixsPageListsOnlyBxdFiles) {
    plat::createDirectory(u"\\My Documents");
    const std::vector<uint8_t> bytes = package({pageFileRecord("notes"), demoPage(proxysim::kDemoNewsPage)});
    ASSERT_TRUE(plat::writeWholeFile(u"\\My Documents\\package.pdb", bytes.data(), bytes.size()));
    EXPECT_EQ(run("expect-dialog #13087\nidle\n", {u"qvrdrovix:\\My Documents\\package.pdb"}), 0);
    std::vector<uint8_t> page;
    ASSERT_TRUE(plat::readWholeFile(u"\\My Documents\\notes.bxd", page));
    for (const char16_t* other : {u"\\My Documents\\notes.bxd.bak", u"\\My Documents\\old.bxdx",
                                  u"\\My Documents\\.bxd", u"\\My Documents\\bxd"}) {
        ASSERT_TRUE(plat::writeWholeFile(other, page.data(), page.size()));
    }
    const std::string script =
        "idle\n"
        "menu 3079\n"
        "expect-dialog Open\n"
        "assert-items 1056 notes\n"
        "tap 40,84\n"
        "idle\n"
        "assert-caption Velmora News - QVRWeb\n";
    EXPECT_EQ(run(script), 0);
}

// The import's progress window (English copy of dialog 3087) comes up for
// the start-time package and for the language package, and is gone once
// each import is over, also when a record beyond the end of the file cuts
// the import short. A package that isn't one shows nothing.
TEST_F(QVRWebProgram, PackageImportsShowTheirProgressWindowUntilTheyEnd) {
    plat::createDirectory(u"\\My Documents");
    // The header lists a fourth record that the file cuts off.
    const std::vector<uint8_t> start = package(
        {pageFileRecord("start"), demoPage(proxysim::kDemoStartPage), demoPage(proxysim::kDemoProfilePage), {3}});
    ASSERT_TRUE(plat::writeWholeFile(u"\\My Documents\\QVRDrovix.pdb", start.data(), start.size()));
    const std::vector<uint8_t> language = package({demoPage(proxysim::kDemoNewsPage)});
    ASSERT_TRUE(plat::writeWholeFile(u"\\My Documents\\velmora_uk.pdb", language.data(), language.size()));
    const std::string script =
        "expect-dialog #13087\n"
        "expect-dialog #13087\n"
        "idle\n"
        "assert-caption Velmora - QVRWeb\n"
        "screenshot " +
        screenshotPath("qvrweb_after_package_import.png") + "\n";
    EXPECT_EQ(run(script), 0);
    EXPECT_TRUE(plat::fileExists(u"\\My Documents\\start.bxd"));
    EXPECT_FALSE(plat::fileExists(u"\\My Documents\\QVRDrovix.pdb"));
    EXPECT_FALSE(plat::fileExists(u"\\My Documents\\velmora_uk.pdb"));

    // Not a package (type other than "OPkg"): no window, and still deleted.
    std::vector<uint8_t> other = start;
    other[60] = 'X';
    ASSERT_TRUE(plat::writeWholeFile(u"\\My Documents\\QVRDrovix.pdb", other.data(), other.size()));
    EXPECT_EQ(run("idle\nassert-caption Velmora - QVRWeb\n"), 0);
    EXPECT_FALSE(plat::fileExists(u"\\My Documents\\QVRDrovix.pdb"));
}

// A page asked for on the command line stays shown, and the language
// package waiting in My Documents is imported and removed all the same.
TEST_F(QVRWebProgram, APageOnTheCommandLineStillImportsTheLanguagePackage) {
    plat::createDirectory(u"\\My Documents");
    const std::vector<uint8_t> language = package({demoPage(proxysim::kDemoProfilePage)});
    for (const char16_t* name : {u"\\My Documents\\velmora_uk.pdb", u"\\My Documents\\velmora_de.pdb"}) {
        ASSERT_TRUE(plat::writeWholeFile(name, language.data(), language.size()));
    }
    const std::string script =
        "expect-dialog #13087\n"
        "idle\n"
        "assert-caption Velmora News - QVRWeb\n";
    EXPECT_EQ(run(script, {u"http://news.velmora.test/demo"}), 0);
    EXPECT_FALSE(plat::fileExists(u"\\My Documents\\velmora_uk.pdb"));
    EXPECT_FALSE(plat::fileExists(u"\\My Documents\\velmora_de.pdb"));
}

TEST_F(QVRWebProgram, ASecondStartBringsTheFirstForwardAndEnds) {
    // The first instance waits for its start page, which the proxy holds back,
    // for a few seconds: long enough for the second start to find it.
    proxysim::ReplyScript held;
    held.style = proxysim::ReplyStyle::Hold;
    proxy.script(held);
    const std::filesystem::path file = device.path() / "first.txt";
    std::ofstream(file) << "idle\nmenu 3843\n";
    auto first = plat::ProcessLauncher::start(
        kProgram, {u"--ui-script", plat::utf8ToWide(file.string()), u"--ui-load-wait", u"5000"});
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(
        velmora::test::eventually([] { return plat::ui::findWindow(u"QVRBrowserFormClass", nullptr) != nullptr; }));
    // The second start ends at once; its command line is not passed on.
    auto second = plat::ProcessLauncher::run(kProgram, {u"http://news.velmora.test/demo"});
    EXPECT_EQ(second, 0);
    for (const auto& request : proxy.requests()) {
        EXPECT_NE(request.url, proxysim::kDemoNewsPage);
    }
    EXPECT_TRUE(first->wait(120000));
}

// The first shown control with this id among a window's descendants, in
// any process; nullptr when there is none.
HWND shownControl(HWND parent, int id) {
    for (HWND child : plat::ui::childWindows(parent)) {
        if (!plat::ui::isWindowVisible(child)) {
            continue;
        }
        if (plat::ui::getDlgCtrlID(child) == id) {
            return child;
        }
        if (HWND found = shownControl(child, id)) {
            return found;
        }
    }
    return nullptr;
}

// The program's box in front, once it is shown above `under`.
HWND boxAbove(HWND under) {
    HWND box = nullptr;
    velmora::test::eventually([&] {
        box = plat::ui::getForegroundWindow();
        return box && box != under && plat::ui::isWindowVisible(box);
    });
    return box != under ? box : nullptr;
}

// The device closes QVRWeb (WM_CLOSE from another process) while one of its
// sheets or dialogs is open, or a dialog opened from a sheet: every box ends
// as by Cancel, what was typed into one is dropped, and the program closes as
// usual, saving its last page.
TEST_F(QVRWebProgram, ClosedWhileASheetOrDialogIsOpenItEndsCleanly) {
    struct Case {
        const char* name;
        UINT command;
        UINT inBox;  // a command the box then gets, opening a box of its own; 0 for none
    };
    const Case cases[] = {{"Settings sheet", qvrweb::IDM_OPTIONS, 0},
                          {"Open sheet", qvrweb::IDM_OPEN, 0},
                          {"Add Bookmark", qvrweb::IDM_ADD_BOOKMARK, 0},
                          {"About box", qvrweb::IDM_ABOUT, 0},
                          {"Find", qvrweb::IDM_FIND, 0},
                          {"New bookmark from the Open sheet", qvrweb::IDM_BOOKMARKS, qvrweb::IDM_BOOKMARK_NEW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::RegistryKey::deleteKey(plat::Hive::CurrentUser, qvrweb::kSettingsCustomKey);
        auto program = plat::ProcessLauncher::start(kProgram, {});
        ASSERT_NE(program, nullptr);
        HWND main = nullptr;
        ASSERT_TRUE(velmora::test::eventually([&main] {
            main = plat::ui::findWindow(u"QVRBrowserFormClass", nullptr);
            return main && plat::ui::getForegroundWindow() == main;
        }));
        // Set-up: the box opens by its command.
        plat::ui::postMessage(main, WM_COMMAND, c.command, 0);
        HWND box = boxAbove(main);
        ASSERT_NE(box, nullptr) << "the box did not open";
        if (c.inBox) {
            plat::ui::postMessage(box, WM_COMMAND, c.inBox, 0);
            ASSERT_NE(boxAbove(box), nullptr) << "the box opened no box of its own";
        }
        if (c.command == qvrweb::IDM_OPTIONS) {
            // A user name and a password typed but never confirmed.
            HWND user = nullptr;
            ASSERT_TRUE(velmora::test::eventually([&] { return (user = shownControl(box, 1007)) != nullptr; }));
            plat::ui::postMessage(user, WM_CHAR, u'x', 0);
            if (HWND password = shownControl(box, 1008)) {
                plat::ui::postMessage(password, WM_CHAR, u'y', 0);
            }
        }
        plat::ui::postMessage(main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(program->wait(velmora::test::kPatienceMs)) << "the program did not end";
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_FALSE(plat::ui::isWindow(box));
        auto security = plat::RegistryKey::open(plat::Hive::CurrentUser, qvrweb::kSettingsSecurityKey);
        ASSERT_TRUE(security.has_value());
        EXPECT_EQ(security->getString(u"Username"), u"anna");
        auto custom = plat::RegistryKey::open(plat::Hive::CurrentUser, qvrweb::kSettingsCustomKey);
        ASSERT_TRUE(custom.has_value()) << "the close did not save the settings";
        EXPECT_TRUE(custom->getString(u"LastPage").has_value()) << "the close did not save the last page";
    }
}

TEST_F(QVRWebProgram, LoopTestRunsTheListTwiceAndSaysSo) {
    std::string script = "idle\n";
    for (int i = 0; i < 22; ++i) {
        script += i < 21 ? "advance 1500\nidle\n" : "advance 1500\n";
    }
    script += "expect-msgbox loops done -> ok\n";
    EXPECT_EQ(run(script, {u"qvrloop:2"}), 0);
    int loopRequests = 0;
    for (const auto& request : proxy.requests()) {
        loopRequests += request.url.rfind("http://mobile.velmora.net/en/loop/", 0) == 0;
    }
    EXPECT_GE(loopRequests, 11);
}

}  // namespace
