// QVRWeb as a program, offline: a page requested while offline is kept in the
// offline store; the proxy's later reply (a status list, the reply to the kept
// request and its page) is imported by the offline content handler, and the
// built-in OFFLINE page shows it. Driven through the program's --ui-script
// automation against the proxy simulator; the screenshot of the shown reply
// lands in <build>/screenshots/.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/OfflineStore.h"
#include "browser/SettingsKeys.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "tests/browser/ProgramFixture.h"
#include "tests/support/LoopbackListener.h"
#include "tools/proxy-sim/DemoPages.h"
#include "tools/proxy-sim/ProxySimulator.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvrweb::test::demoPage;
using qvrweb::test::screenshotPath;

constexpr char kRepliesPage[] = "http://replies.velmora.test/offline";

Bytes offlineRecord(uint8_t kind, std::initializer_list<uint16_t> fields) {
    Bytes r = {kind, 0, 0, uint8_t(4 + 2 * fields.size())};
    for (uint16_t v : fields) {
        r.push_back(uint8_t(v >> 8));
        r.push_back(uint8_t(v));
    }
    return r;
}

class OfflineReplyProgram : public qvrweb::test::QVRWebProgramFixture {
protected:
    static std::string open(const std::string& url) {
        return "menu 40010\nexpect-dialog Open\ntype 1073 " + url + "\nclick 1074\nidle\n";
    }
};

TEST_F(OfflineReplyProgram, KeptRequestsReplyIsImportedAndShown) {
    // Offline, the news link is kept for later.
    EXPECT_EQ(run("idle\nmenu 3329\ntap 40,86\nexpect-dialog #13083\nassert-checked 1053 1\nclick 1\nidle\n"
                  "menu 3329\nidle\nmenu 3843\n"),
              0);
    qvrweb::OfflineStore* store = nullptr;
    ASSERT_EQ(qvrweb::OfflineStoreOpen(&store, u"Velmora", nullptr, nullptr), qvrweb::kOfflineOk);
    ASSERT_EQ(store->database->count(), 1u);
    ASSERT_TRUE(store->database->seek(plat::SeekType::Beginning, 0));
    const std::vector<uint16_t> wanted = {qvrweb::kOfflinePropId};
    auto props = store->database->read(&wanted);
    ASSERT_TRUE(props);
    const uint16_t id = static_cast<uint16_t>((*props)[0].integer);
    ASSERT_NE(id, 0);
    qvrweb::OfflineStoreClose(&store);

    // Online again, the proxy's replies, one record a packet: the request
    // listed, then answered with the news page. Opened instead of the start
    // page, so that the scripted reply is the first one.
    const Bytes news = demoPage(proxysim::kDemoNewsPage);
    ASSERT_FALSE(news.empty());
    proxy.addPage(kRepliesPage, news);
    proxysim::ReplyScript script;
    // type 2 = keep, 66 = keep and last part; field 1 = ready to show
    script.segments = {
        {2, 1, 0, offlineRecord(16, {1, 0, id})}, {2, 1, 0, offlineRecord(15, {1, 0, id})}, {66, 1, 0, news}};
    proxy.script({});  // the new session's key exchange
    proxy.script(script);
    EXPECT_EQ(run("idle\nmenu 3843\n", {plat::utf8ToWide(kRepliesPage)}), 0);

    ASSERT_EQ(qvrweb::OfflineStoreOpen(&store, u"Velmora", nullptr, nullptr), qvrweb::kOfflineOk);
    plat::ObjectId entry = 0;
    ASSERT_EQ(qvrweb::OfflineStoreFind(store, id, &entry), qvrweb::kOfflineOk);
    qvrweb::OfflineEntry read;
    read.mask = qvrweb::kOfflineMaskState | qvrweb::kOfflineMaskReply;
    ASSERT_EQ(qvrweb::OfflineStoreRead(store, entry, &read), qvrweb::kOfflineOk);
    EXPECT_EQ(read.state & (qvrweb::kOfflineReplyStored | qvrweb::kOfflineListedFirst),
              qvrweb::kOfflineReplyStored | qvrweb::kOfflineListedFirst);
    ASSERT_NE(read.replyRecords, nullptr);
    EXPECT_EQ(read.replyRecords->GetCount(), 1);
    qvrweb::OfflineStoreClose(&store);

    // The stored reply, shown by the OFFLINE page; the request, too.
    const std::string shot = screenshotPath("qvrweb-offline-reply.png");
    EXPECT_EQ(run("idle\n" + open("local://OFFLINE?TYPE=reply&ID=" + std::to_string(id)) +
                  "assert-caption Velmora News - QVRWeb\nscreenshot " + shot + "\n" +
                  open("local://OFFLINE?TYPE=request&ID=" + std::to_string(id)) +
                  "assert-caption Velmora - QVRWeb\nmenu 3843\n"),
              0);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
