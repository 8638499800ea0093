/*
 * Checks the cursor of a PropertyDatabase handle: moves by position, by value and by object id,
 * and what a failed move leaves behind. Before each test the fixture fills a database sorted on
 * property 203 and keeps the handle, together with the ids the writes returned, which serve as the
 * expected answers. The tests seek through that handle and compare the returned id, the reported
 * index, current() and currentIndex(). Other handles change the same database in between, and a
 * separate one without records covers the empty case.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "tests/platform/objectstore/ObjectStoreTestHelpers.h"
#include "tests/support/DeviceFixture.h"

namespace {

using namespace plat;
using velmora::test::sortOn;

// Five records keyed 10, 20, 20, 30, 40 (written out of order), so that
// positions, ties and values can all be checked.
class SeekTest : public velmora::test::DeviceTest {
protected:
    void SetUp() override {
        ASSERT_NE(PropertyDatabase::create(u"QVR_COUNTRY_DB", 0, {sortOn(203, PropType::UI4)}), 0u);
        auto db = PropertyDatabase::open(u"QVR_COUNTRY_DB");
        ASSERT_TRUE(db);
        // Written as 30, 20, 10, 40, 20 but expected at indexes 3, 1, 0, 4, 2. The two 20s carry
        // text because their key cannot tell them apart, and byValue has no entry for 20: indexing
        // it with 20 would insert id 0.
        byValue[30] = db->write(0, {Property::ofU32(203, 30)});
        first20 = db->write(0, {Property::ofU32(203, 20), Property::ofText(201, u"first")});
        byValue[10] = db->write(0, {Property::ofU32(203, 10)});
        byValue[40] = db->write(0, {Property::ofU32(203, 40)});
        second20 = db->write(0, {Property::ofU32(203, 20), Property::ofText(201, u"second")});
        // The local db hides the member of the same name, hence this->.
        this->db = std::move(db);
    }
    std::optional<PropertyDatabase> db;
    std::map<uint32_t, ObjectId> byValue;
    ObjectId first20 = 0;
    ObjectId second20 = 0;
};

TEST_F(SeekTest, PositionalSeeksReportTheirIndex) {
    // Records with equal keys keep the order in which they were written, so first20 is at index 1
    // and second20 at 2.
    ObjectId order[] = {byValue[10], first20, second20, byValue[30], byValue[40]};
    EXPECT_EQ(PropertyDatabase::open(u"QVR_COUNTRY_DB")->current(), order[0]);  // a new handle starts there
    struct Step {
        SeekType how;
        int64_t value;
        int expected;  // index reached, -1 = the seek fails
    };
    // One continuous walk: each relative step starts where the last successful seek ended. From 2,
    // Current 2 reaches 4, the next step of 1 falls off the end and stays at 4, and -1 then gives
    // 3. End counts from the last record, so End -2 is 4 - 2 = 2, while -5 and 1 fall outside.
    const Step steps[] = {
        {SeekType::Beginning, 0, 0},   {SeekType::Current, 1, 1},   {SeekType::Current, 1, 2},
        {SeekType::Current, 2, 4},     {SeekType::Current, 1, -1},  {SeekType::Current, -1, 3},
        {SeekType::Current, -3, 0},    {SeekType::Current, -1, -1}, {SeekType::End, 0, 4},
        {SeekType::End, -2, 2},        {SeekType::Current, 0, 2},   {SeekType::End, -5, -1},
        {SeekType::End, 1, -1},        {SeekType::Beginning, 4, 4}, {SeekType::Beginning, 5, -1},
        {SeekType::Beginning, -1, -1},
    };
    int at = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "seek " << static_cast<int>(s.how) << " " << s.value);
        // No record has index 999, so the value shows whether a failed seek wrote to its output.
        DWORD index = 999;
        auto reached = db->seek(s.how, s.value, &index);
        if (s.expected < 0) {
            EXPECT_FALSE(reached);
            EXPECT_EQ(lastError(), kErrFileNotFound);
            EXPECT_EQ(db->current(), order[at]);  // the cursor stays
            EXPECT_EQ(index, 999u);
        } else {
            at = s.expected;
            ASSERT_TRUE(reached);
            EXPECT_EQ(*reached, order[at]);
            EXPECT_EQ(index, static_cast<DWORD>(at));
            EXPECT_EQ(db->currentIndex(), static_cast<DWORD>(at));
        }
    }
}

TEST_F(SeekTest, ValueSeeksFindFirstAndNextEqual) {
    DWORD index = 0;
    EXPECT_EQ(db->seek(SeekType::ValueFirstEqual, 20, &index), first20);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(db->read()->at(1).text, u"first");
    EXPECT_EQ(db->seek(SeekType::ValueNextEqual, 20, &index), second20);
    EXPECT_EQ(index, 2u);
    // No third 20: the cursor stays on the second.
    EXPECT_FALSE(db->seek(SeekType::ValueNextEqual, 20, &index));
    EXPECT_EQ(lastError(), kErrFileNotFound);
    EXPECT_EQ(db->current(), second20);
    // Next equal looks only one record on.
    EXPECT_FALSE(db->seek(SeekType::ValueNextEqual, 40));
    // From second20 at index 2 the next record is the 30, so this matches although the cursor
    // stood on a 20. The 40 above was two records away.
    EXPECT_EQ(db->seek(SeekType::ValueNextEqual, 30, &index), byValue[30]);
    EXPECT_EQ(index, 3u);

    // The property carries id 0 instead of 203; the seek still matches its value against the sort
    // property.
    EXPECT_EQ(db->seekValue(SeekType::ValueFirstEqual, Property::ofU32(0, 40), &index), byValue[40]);
    EXPECT_EQ(index, 4u);
    // 25 lies between two keys: a missing value is a failure, not a move to its nearest neighbour.
    EXPECT_FALSE(db->seek(SeekType::ValueFirstEqual, 25));
    EXPECT_EQ(db->current(), byValue[40]);
    // Text cannot be compared with a numeric sort property, which is reported as a bad parameter
    // and not as a record that was not found.
    EXPECT_FALSE(db->seekValue(SeekType::ValueFirstEqual, Property::ofText(0, u"20")));
    EXPECT_EQ(lastError(), kErrInvalidParameter);
}

TEST_F(SeekTest, SeekByObjectId) {
    DWORD index = 0;
    EXPECT_EQ(db->seek(SeekType::ByObjectId, second20, &index), second20);
    EXPECT_EQ(index, 2u);
    // A seek by id places the cursor for relative steps too: one on from index 2 is the 30 at
    // index 3.
    EXPECT_EQ(db->seek(SeekType::Current, 1, &index), byValue[30]);
    EXPECT_EQ(index, 3u);
    EXPECT_FALSE(db->seek(SeekType::ByObjectId, 0));
    EXPECT_FALSE(db->seek(SeekType::ByObjectId, second20 + 1000));
    EXPECT_EQ(lastError(), kErrFileNotFound);
    // A record of another database is not found through this handle.
    ASSERT_NE(PropertyDatabase::create(u"Other", 0, {}), 0u);
    auto other = PropertyDatabase::open(u"Other");
    // Same property and value as the 10 in the first database, so a match by content would show up
    // here.
    ObjectId foreign = other->write(0, {Property::ofU32(203, 10)});
    EXPECT_FALSE(db->seek(SeekType::ByObjectId, foreign));
    EXPECT_EQ(db->current(), byValue[30]);
}

TEST_F(SeekTest, IndexFollowsChangesByOtherHandles) {
    ASSERT_TRUE(db->seek(SeekType::ValueFirstEqual, 30));
    EXPECT_EQ(db->currentIndex(), 3u);
    auto other = PropertyDatabase::open(u"QVR_COUNTRY_DB");
    // Key 5 sorts ahead of all the others, which pushes the record under the cursor from index 3
    // to 4 without moving the cursor off it.
    other->write(0, {Property::ofU32(203, 5)});
    EXPECT_EQ(db->currentIndex(), 4u);
    DWORD index = 0;
    EXPECT_EQ(db->seek(SeekType::Current, 1, &index), byValue[40]);
    EXPECT_EQ(index, 5u);
    // The record under the cursor removed elsewhere: steps still go from its place.
    other->deleteRecord(byValue[40]);
    // Without the 40 the keys are 5, 10, 20, 20, 30. One step back from the vacated index 5 is the
    // 30 at index 4.
    EXPECT_EQ(db->seek(SeekType::Current, -1, &index), byValue[30]);
    EXPECT_EQ(index, 4u);
}

TEST_F(SeekTest, EmptyDatabase) {
    ASSERT_NE(PropertyDatabase::create(u"Empty", 0, {sortOn(1, PropType::UI4)}), 0u);
    auto empty = PropertyDatabase::open(u"Empty");
    ASSERT_TRUE(empty);
    // Without records there is no position: current() gives 0 and currentIndex() no value, since
    // an index of 0 would look like a real record.
    EXPECT_EQ(empty->current(), 0u);
    EXPECT_FALSE(empty->read());
    EXPECT_FALSE(empty->seek(SeekType::Beginning, 0));
    EXPECT_FALSE(empty->seek(SeekType::End, 0));
    EXPECT_FALSE(empty->currentIndex());
    // A record written later is the one a read then finds.
    ObjectId oid = empty->write(0, {Property::ofU32(1, 1)});
    // No seek comes between the write and this read, so the handle has to find its first record
    // without being told to move.
    auto props = empty->read();
    ASSERT_TRUE(props);
    EXPECT_EQ(empty->current(), oid);
}

}  // namespace
