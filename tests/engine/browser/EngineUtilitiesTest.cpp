/*
 * Checks the engine's basic helpers: a growable array of raw elements, the memory functions,
 * rectangles and the trace log. Allocation failures are provoked through a hook, so the paths for
 * low memory can be tested without using memory up. The hook, the trace clock and the open trace
 * file are global, so tests must put them back. The order of calls matters in the array and log
 * tests, where each step builds on the state left by the one before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/browser/GrowableArray.h"
#include "engine/browser/LocalMemory.h"
#include "engine/browser/page/EngineRect.h"
#include "engine/support/TraceLog.h"
#include "platform/fs/File.h"
#include "tests/support/DeviceFixture.h"

using namespace qvr;

namespace {

// The searched key comes first and the array element second, as with bsearch. Comparing instead of
// subtracting avoids overflow with values far apart.
int compareInts(const void* key, const void* element) {
    const int a = *static_cast<const int*>(key), b = *static_cast<const int*>(element);
    return a < b ? -1 : a > b ? 1 : 0;
}

// Reads the raw storage as int, so it fits only arrays made with sizeof(int) as the element size.
std::vector<int> contents(const GrowableArray& a) {
    return std::vector<int>(reinterpret_cast<int*>(a.data), reinterpret_cast<int*>(a.data) + a.count());
}

plat::SystemTime clockAt(WORD hour, WORD minute, WORD second) {
    plat::SystemTime t;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    return t;
}

// Keeps the hook installed for one scope; a hook that returns true makes that allocation fail. The
// destructor sets no hook instead of restoring an earlier one, so two of these must not be nested.
class FailingAllocations {
public:
    explicit FailingAllocations(std::function<bool(size_t)> hook) { setAllocationFailureHook(std::move(hook)); }
    ~FailingAllocations() { setAllocationFailureHook(nullptr); }
};

TEST(GrowableArrayTest, GrowsByTheStepOrTheShortfall) {
    GrowableArray a;
    ASSERT_EQ(arrayInit(&a, sizeof(int), 2, 8), &a);
    EXPECT_EQ(a.capacity, 2);
    const int three[] = {1, 2, 3};
    EXPECT_EQ(arrayAppend(&a, three, 3), 0);
    // One element is missing, which is less than the step, so the capacity grows by the step: 2 +
    // 8. Append returns the index of the first new element.
    EXPECT_EQ(a.capacity, 10);
    std::vector<int> many(20, 7);
    EXPECT_EQ(arrayAppend(&a, many.data(), 20), 3);
    EXPECT_EQ(a.capacity, 23);  // shortfall 13 beats the step of 8
    EXPECT_EQ(a.lastIndex, 22);
    EXPECT_EQ(a.nextFree, a.data + 23 * sizeof(int));
    EXPECT_EQ(arrayClear(&a), 23);
    EXPECT_EQ(a.lastIndex, -1);
    // The header lives on the stack, so only the data is released. An array whose header came from
    // arrayInit(nullptr, ...) is freed with true instead.
    arrayFree(&a, false);
    EXPECT_EQ(a.data, nullptr);
}

TEST(GrowableArrayTest, RetriesSmallerIncreasesWhenMemoryRunsShort) {
    GrowableArray* a = arrayInit(nullptr, 1, 4, 100);
    ASSERT_NE(a, nullptr);
    const char four[] = {1, 2, 3, 4};
    arrayAppend(a, four, 4);
    std::vector<size_t> asked;
    {
        // Only a block of at most 4 + 60 bytes can be had.
        FailingAllocations fail([&](size_t size) {
            asked.push_back(size);
            return size > 64;
        });
        // A null source still adds the 10 elements. They follow the four existing ones, hence the
        // index 4.
        EXPECT_EQ(arrayAppend(a, nullptr, 10), 4);
    }
    // 100 -> 100 - 45 - 1 = 54 fits.
    ASSERT_GE(asked.size(), 2u);
    // The full step is tried first, 4 + 100. The second try asks for 4 + 54; the 45 taken off is
    // half of the 90 by which the step exceeds the 10 elements needed.
    EXPECT_EQ(asked[0], 104u);
    EXPECT_EQ(asked[1], 58u);
    EXPECT_EQ(a->capacity, 58);
    // The new part of a resized block is zero-filled.
    EXPECT_EQ(static_cast<char*>(a->at(5))[0], 0);
    {
        FailingAllocations fail([](size_t) { return true; });
        // 114 elements exceed the capacity of 58, so memory is needed and refused. The array must
        // stay usable with its 14 elements.
        EXPECT_EQ(arrayAppend(a, nullptr, 100), -1);
        EXPECT_EQ(a->count(), 14);
    }
    arrayFree(a, true);

    FailingAllocations fail([](size_t) { return true; });
    EXPECT_EQ(arrayInit(nullptr, 4, 0, 4), nullptr);  // the header itself
    GrowableArray b;
    // Here the header is the caller's, so it is the data block that fails.
    EXPECT_EQ(arrayInit(&b, 4, 10, 4), nullptr);
}

TEST(GrowableArrayTest, InsertsRemovesAndFinds) {
    GrowableArray a;
    arrayInit(&a, sizeof(int), 0, 4);
    for (int v : {50, 10, 40, 20, 30})
        arrayInsertSorted(&a, &v, compareInts);
    EXPECT_EQ(contents(a), (std::vector<int>{10, 20, 30, 40, 50}));
    const int key = 40, missing = 35;
    // The sorted search relies on the order, so it has to come before the inserts below, which
    // break it.
    EXPECT_EQ(arrayFindSorted(&a, &key, compareInts), 3);
    EXPECT_EQ(arrayFindSorted(&a, &missing, compareInts), -1);
    EXPECT_EQ(arrayFind(&a, &key, compareInts), 3);
    EXPECT_EQ(arrayFind(&a, &missing, compareInts), -1);

    const int two[] = {1, 2};
    // Returns the position of the first inserted element, one after the given index.
    EXPECT_EQ(arrayInsertAfter(&a, two, 2, 0), 1);
    EXPECT_EQ(contents(a), (std::vector<int>{10, 1, 2, 20, 30, 40, 50}));
    EXPECT_EQ(arrayInsertAfter(&a, two, 2, 99), 7);  // beyond the end appends
    EXPECT_EQ(arrayInsertAfter(&a, two, 1, -1), 0);  // before the first
    EXPECT_EQ(contents(a), (std::vector<int>{1, 10, 1, 2, 20, 30, 40, 50, 1, 2}));

    // Removes 10, 1, 2 and returns the count that is left, 7.
    EXPECT_EQ(arrayRemove(&a, 1, 3), 7);
    EXPECT_EQ(contents(a), (std::vector<int>{1, 20, 30, 40, 50, 1, 2}));
    EXPECT_EQ(arrayRemove(&a, 5, 100), 5);  // cut to the end
    EXPECT_EQ(arrayRemove(&a, 9, 1), 5);    // out of range: nothing
    EXPECT_EQ(contents(a), (std::vector<int>{1, 20, 30, 40, 50}));
    arrayFree(&a, false);
}

TEST(LocalMemoryTest, ResizeZeroFillsAndKeepsTheBlockOnFailure) {
    velmora::test::TempDeviceRoot root;
    // Makes the log start anew under the temporary root, so the file read below holds only this
    // test's lines.
    resetTraceLog();
    auto* p = static_cast<unsigned char*>(memAlloc(4));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 4);
    p = static_cast<unsigned char*>(memResize(p, 8));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memSize(p), 8u);
    EXPECT_EQ(p[3], 0xAB);
    EXPECT_EQ(p[4], 0);
    EXPECT_EQ(p[7], 0);
    {
        FailingAllocations fail([](size_t) { return true; });
        // The result is not assigned to p, because after a failure the old block is still the
        // caller's to use and free.
        EXPECT_EQ(memResize(p, 64), nullptr);
    }
    EXPECT_EQ(p[3], 0xAB);  // still valid
    memFree(p);
    std::vector<uint8_t> trace;
    ASSERT_TRUE(plat::readWholeFile(traceLogPath(), trace));
    // One line in the whole file: the calls that succeeded log nothing.
    EXPECT_EQ(std::string(trace.begin(), trace.end()), "failed 00000008 size = 8\n");

    auto* zeroed = static_cast<unsigned char*>(memAllocZeroed(3, 5));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(zeroed[i], 0);
    memFree(zeroed);
    // Count times size does not fit into size_t, so the call must return null.
    EXPECT_EQ(memAllocZeroed(SIZE_MAX / 2, 4), nullptr);
}

// Right and bottom belong to the rectangle, unlike in GDI. Two rectangles that share a corner
// therefore meet in one point, which is itself a valid rectangle; moving one by a pixel parts
// them.
TEST(EngineRectTest, EdgesCount) {
    RECT a, b, out;
    rectSet(&a, 0, 0, 10, 10);
    rectSet(&b, 10, 10, 20, 20);
    EXPECT_TRUE(rectValid(a));
    EXPECT_FALSE(rectValid(RECT{5, 0, 4, 0}));
    EXPECT_TRUE(rectContainsPoint(a, 10, 10));
    EXPECT_FALSE(rectContainsPoint(a, 11, 10));
    ASSERT_TRUE(rectIntersect(a, b, &out));  // touching corners
    EXPECT_EQ(out, (RECT{10, 10, 10, 10}));
    rectOffset(&b, 1, 0);
    EXPECT_EQ(b, (RECT{11, 10, 21, 20}));
    EXPECT_FALSE(rectIntersect(a, b, nullptr));
    // An inverted rectangle meets nothing, even though its numbers lie inside the other. The null
    // output is allowed when only the answer matters.
    EXPECT_FALSE(rectIntersect(a, RECT{5, 5, 4, 4}, nullptr));
}

TEST(TraceLogTest, NamesTheFileByTheFirstMessagesUtcTime) {
    velmora::test::TempDeviceRoot root;
    resetTraceLog();
    setTraceClock([] { return clockAt(14, 5, 9); });
    TraceLog(u"first %d\n", 1);
    // The clock moves on, but the name was fixed by the first message, 14:05:09, so both messages
    // land in one file.
    setTraceClock([] { return clockAt(15, 0, 0); });
    TraceLog(u"%s caf\u00e9", u"second");
    EXPECT_EQ(traceLogPath(), u"\\temp\\QVR140509.txt");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::readWholeFile(u"\\temp\\QVR140509.txt", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first 1\nsecond caf\xe9");

    // A new process (here: a reset) replaces an older file of the same name.
    resetTraceLog();
    setTraceClock([] { return clockAt(14, 5, 9); });
    TraceLog(u"%s", std::u16string(2000, u'x').c_str());
    ASSERT_TRUE(plat::readWholeFile(u"\\temp\\QVR140509.txt", bytes));
    // A single message is cut at 1024 bytes. The exact size also shows that the older text was
    // replaced, not appended to.
    EXPECT_EQ(bytes.size(), 1024u);
    setTraceClock(nullptr);
    resetTraceLog();
}

}  // namespace
