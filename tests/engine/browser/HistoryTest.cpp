#include "engine/browser/store/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/browser/store/utils_cedb.h"
#include "platform/clock/DeviceClock.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/text/WideText.h"
#include "tests/support/DeviceFixture.h"

namespace qvr {
namespace {

class HistoryTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        ASSERT_EQ(HistoryInit(nullptr), kHistoryOk);
        ASSERT_EQ(HistoryInit(&id), kHistoryOk);
        ASSERT_NE(id, 0);
    }
    void TearDown() override {
        setHistoryRandomSource({});
        HistoryInit(nullptr);
    }

    void add(const std::vector<std::string>& urls) {
        for (const std::string& url : urls) {
            ASSERT_EQ(HistoryAdd(id, url.c_str(), nullptr), kHistoryOk);
        }
    }
    // The URLs of the history, oldest first, read by walking from the newest
    // entry back; the position is put back afterwards.
    std::vector<std::string> urls() {
        int32_t count = 0, position = 0;
        HistoryStatus(id, &count, &position);
        std::vector<std::string> all(count);
        HistoryMove(id, position);  // to the newest
        HistoryEntry entry;
        for (int32_t i = count - 1; i >= 0; --i) {
            HistoryStep step;
            EXPECT_EQ(HistoryGetEntry(id, i == count - 1 ? 0 : 1, &entry, &step), kHistoryOk);
            EXPECT_EQ(step.index, i);
            all[i] = plat::wideToUtf8(entry.url);
        }
        HistoryMove(id, -(position - (count - 1)));
        return all;
    }
    int32_t position() {
        int32_t count = 0, p = -1;
        HistoryStatus(id, &count, &p);
        return p;
    }

    uint16_t id = 0;
};

TEST_F(HistoryTest, BackAndForward) {
    add({"http://a/", "http://b/", "http://c/"});
    HistoryEntry entry;
    HistoryStep step;
    EXPECT_EQ(HistoryGetEntry(id, -1, &entry, &step), kHistoryFailed);  // nothing newer
    EXPECT_EQ(position(), 0);
    ASSERT_EQ(HistoryGetEntry(id, 1, &entry, &step), kHistoryOk);
    EXPECT_EQ(entry.url, u"http://b/");
    EXPECT_EQ(step.index, 1);
    EXPECT_EQ(step.delta, 1);
    ASSERT_EQ(HistoryGetEntry(id, 1, &entry, &step), kHistoryOk);
    EXPECT_EQ(entry.url, u"http://a/");
    EXPECT_EQ(HistoryGetEntry(id, 1, &entry, &step), kHistoryFailed);  // nothing older
    EXPECT_EQ(position(), 2);
    ASSERT_EQ(HistoryMove(id, 1), kHistoryOk);  // undo the last step back
    EXPECT_EQ(position(), 1);
    EXPECT_EQ(HistoryMove(id, 5), kHistoryFailed);
    EXPECT_EQ(position(), 1);
    ASSERT_EQ(HistoryGetEntry(id, -1, &entry, &step), kHistoryOk);
    EXPECT_EQ(entry.url, u"http://c/");
}

TEST_F(HistoryTest, AddingDropsTheNewerEntries) {
    add({"http://0/", "http://1/", "http://2/"});
    HistoryEntry entry;
    ASSERT_EQ(HistoryGetEntry(id, 1, &entry, nullptr), kHistoryOk);
    int32_t index = -1;
    ASSERT_EQ(HistoryAdd(id, "http://new/", &index), kHistoryOk);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(urls(), (std::vector<std::string>{"http://0/", "http://1/", "http://new/"}));

    // After an explicit index: everything newer than it goes.
    add({"http://3/", "http://4/"});
    index = 0;
    ASSERT_EQ(HistoryAdd(id, "http://after0/", &index), kHistoryOk);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(urls(), (std::vector<std::string>{"http://0/", "http://after0/"}));
    index = 7;
    EXPECT_EQ(HistoryAdd(id, "http://x/", &index), kHistoryFailed);  // no such entry
}

TEST_F(HistoryTest, UpdateKeepsScrollFormsAndUrl) {
    plat::VirtualClock clock;
    add({"http://a/"});
    clock.advance(5000);
    add({"http://b/"});
    const uint8_t form[] = {18, 0, 0, 12, 0, 0, 0, 7, 0, 0, 0, 0};
    HistoryScroll scroll{12, 340};
    HistoryFormRecords records{form, sizeof form};
    ASSERT_EQ(HistoryUpdate(id, nullptr, &scroll, &records, 0), kHistoryOk);
    ASSERT_EQ(HistoryUpdate(id, "http://b2/", nullptr, nullptr, -1), kHistoryOk);  // the current entry
    EXPECT_EQ(HistoryUpdate(id, "http://x/", nullptr, nullptr, 2), kHistoryFailed);
    HistoryFormRecords broken{nullptr, 4};
    EXPECT_EQ(HistoryUpdate(id, nullptr, nullptr, &broken, 0), kHistoryFailed);

    HistoryEntry newest, oldest;
    ASSERT_EQ(HistoryGetEntry(id, 0, &newest, nullptr), kHistoryOk);
    EXPECT_EQ(newest.url, u"http://b2/");
    EXPECT_EQ(newest.scrollX, 0);
    EXPECT_TRUE(newest.formRecords.empty());
    ASSERT_EQ(HistoryGetEntry(id, 1, &oldest, nullptr), kHistoryOk);
    EXPECT_EQ(oldest.url, u"http://a/");
    EXPECT_EQ(oldest.scrollX, 12);
    EXPECT_EQ(oldest.scrollY, 340);
    EXPECT_EQ(oldest.formRecords, std::vector<uint8_t>(form, form + sizeof form));
    EXPECT_EQ(FileTimeTicks(newest.visited) - FileTimeTicks(oldest.visited), 5000u * 10000u);
}

TEST_F(HistoryTest, ClearEmptiesAndIdZeroIsRefused) {
    add({"http://a/", "http://b/"});
    ASSERT_EQ(HistoryClear(id), kHistoryOk);
    int32_t count = -1, p = -1;
    ASSERT_EQ(HistoryStatus(id, &count, &p), kHistoryOk);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(p, 0);
    HistoryEntry entry;
    EXPECT_EQ(HistoryGetEntry(id, 0, &entry, nullptr), kHistoryFailed);
    EXPECT_EQ(HistoryClear(0), kHistoryFailed);
    EXPECT_EQ(HistoryStatus(uint16_t(id + 1), &count, &p), kHistoryFailed);
    add({"http://again/"});
    EXPECT_EQ(urls(), (std::vector<std::string>{"http://again/"}));
}

TEST_F(HistoryTest, NewIdsNeverTakeKeyZeroOrATakenOne) {
    struct Case {
        uint32_t random;
        uint16_t expected;
    };
    // id 0 is held by the reserved record; the fixture's history holds its id.
    std::vector<Case> cases = {{0, 1}, {65535, 2}, {65534, 65534}, {2 * 65535 + 65534, 65535}, {65534, 3}};
    for (const Case& c : cases) {
        if (c.expected == id) {
            continue;
        }
        setHistoryRandomSource([&] { return c.random; });
        uint16_t made = 0;
        ASSERT_EQ(HistoryInit(&made), kHistoryOk);
        EXPECT_EQ(made, c.expected) << c.random;
    }
    // A given id that has a history keeps it.
    add({"http://a/"});
    uint16_t same = id;
    ASSERT_EQ(HistoryInit(&same), kHistoryOk);
    int32_t count = 0;
    ASSERT_EQ(HistoryStatus(id, &count, nullptr), kHistoryOk);
    EXPECT_EQ(count, 1);
}

TEST_F(HistoryTest, ANewWidgetDeletesTheOldHistory) {
    add({"http://a/"});
    ASSERT_EQ(HistoryInit(nullptr), kHistoryOk);
    EXPECT_FALSE(plat::PropertyDatabase::open(u"Velmora.History"));
    EXPECT_EQ(HistoryAdd(id, "http://b/", nullptr), kHistoryFailed);
    uint16_t fresh = 0;
    ASSERT_EQ(HistoryInit(&fresh), kHistoryOk);
    int32_t count = -1;
    ASSERT_EQ(HistoryStatus(fresh, &count, nullptr), kHistoryOk);
    EXPECT_EQ(count, 0);
    auto db = plat::PropertyDatabase::open(u"Velmora.History", kHistoryPropKey);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->type(), kHistoryDatabaseType);
    EXPECT_TRUE(db->seek(plat::SeekType::ValueFirstEqual, 0));      // the reserved record
    EXPECT_TRUE(db->seek(plat::SeekType::ValueFirstEqual, fresh));  // the header record
}

TEST_F(HistoryTest, TheLimitTrimsTheFartherEnd) {
    uint32_t limit = 0;
    ASSERT_EQ(HistoryGetLimit(id, &limit), kHistoryOk);
    EXPECT_EQ(limit, 32768u);
    // Each URL counts 10 characters.
    ASSERT_EQ(HistorySetLimit(id, 30), kHistoryOk);
    add({"http://00/", "http://01/", "http://02/"});
    EXPECT_EQ(urls().size(), 3u);  // 30 is not above the limit
    add({"http://03/"});
    EXPECT_EQ(urls(), (std::vector<std::string>{"http://02/", "http://03/"}));

    // Standing on the oldest entry, the newer end is the farther one.
    HistoryEntry entry;
    ASSERT_EQ(HistoryGetEntry(id, 1, &entry, nullptr), kHistoryOk);
    ASSERT_EQ(HistorySetLimit(id, 15), kHistoryOk);
    EXPECT_EQ(urls(), (std::vector<std::string>{"http://02/"}));
    EXPECT_EQ(position(), 0);

    // The current entry stays, whatever the limit.
    ASSERT_EQ(HistorySetLimit(id, 0), kHistoryOk);
    EXPECT_EQ(urls(), (std::vector<std::string>{"http://02/"}));
    int32_t index = -1;
    ASSERT_EQ(HistoryAdd(id, "http://04/", &index), kHistoryOk);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(urls(), (std::vector<std::string>{"http://04/"}));
}

}  // namespace
}  // namespace qvr
