/*
 * Runs tables of cases through the helpers behind the connection dialogs. They cover the rule for
 * a primary and a secondary address, the way from field text to numbers to stored text and back,
 * and the choice of a new record id. A failing row is named by its index.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "core/connection/dialogs/AddressRule.h"
#include "core/connection/dialogs/RecordIds.h"
#include "core/database/ConnectionRecords.h"

namespace {

TEST(AddressRule, PrimaryAndSecondaryRanges) {
    struct Case {
        AddressNumbers primary;
        AddressNumbers secondary;
        bool holds;
    };
    const Case cases[] = {
        {{10, 0, 0, 1}, {0, 0, 0, 0}, true},         // no secondary
        {{1, 0, 0, 0}, {255, 255, 255, 255}, true},  // range ends
        {{0, 1, 2, 3}, {0, 0, 0, 0}, false},         // primary starts with 0
        {{0, 0, 0, 0}, {8, 8, 8, 8}, false},         // no primary (WINS needs one)
        {{256, 1, 1, 1}, {0, 0, 0, 0}, false},
        {{10, 0, 0, 256}, {0, 0, 0, 0}, false},
        {{10, 0, 0, 1}, {0, 999, 999, 999}, true},  // secondary 0.x.x.x means none
        {{10, 0, 0, 1}, {8, 8, 300, 8}, false},
        {{10, 0, 0, 1}, {256, 0, 0, 0}, false},
        {{10, kNotAnAddressNumber, 0, 1}, {0, 0, 0, 0}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(AddressRuleHolds(cases[i].primary, cases[i].secondary), cases[i].holds) << "case " << i;
}

TEST(AddressRule, FieldTextStoredFormAndReadingBack) {
    EXPECT_EQ(AddressNumberOf(u""), 0u);
    EXPECT_EQ(AddressNumberOf(u"042"), 42u);
    EXPECT_EQ(AddressNumberOf(u"4a"), kNotAnAddressNumber);
    // Overlong input is held at 99999, above 255, so it can't wrap round into a number the rule
    // accepts.
    EXPECT_EQ(AddressNumberOf(u"99999999999999999999"), 99999u);

    EXPECT_EQ(FormatAddress({192, 168, 0, 1}), u"192.168.0.1");
    EXPECT_EQ(FormatSecondaryAddress({0, 1, 2, 3}), u"");
    EXPECT_EQ(FormatSecondaryAddress({8, 8, 4, 4}), u"8.8.4.4");

    struct Case {
        const char16_t* stored;
        AddressNumbers numbers;
    };
    const Case cases[] = {
        {u"192.168.0.1", {192, 168, 0, 1}},
        {u" 10.1.2.3", {10, 1, 2, 3}},
        {u"10.1", {10, 1, 0, 0}},      // what is not there reads 0
        {u"10.x.2.3", {10, 0, 0, 0}},  // reading stops at the first misfit
        {u"", {0, 0, 0, 0}},
        {u"1.2.3.4.5", {1, 2, 3, 4}},
        {u"4294967296.1.1.1", {99999, 1, 1, 1}},  // held, never wrapped
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ParseStoredAddress(cases[i].stored), cases[i].numbers) << "case " << i;
}

TEST(RecordIds, NextIdIsAboveTheLargestAndFree) {
    struct Case {
        std::vector<DWORD> used;
        DWORD lowest;
        DWORD next;
    };
    // Ids below the lowest are ignored, and gaps stay unused: 1000 and 1003 give 1004, not 1001.
    const Case cases[] = {
        {{}, 1000, 1000},
        {{49, 262}, 1000, 1000},
        {{49, 1000, 1003}, 1000, 1004},
        {{4000, 9998}, 4000, 10000},       // 9999 stands for "any"
        {{4000, 0xFFFFFFFF}, 4000, 4001},  // no wrap past the top
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(NextRecordId(cases[i].used, cases[i].lowest), cases[i].next) << "case " << i;
}

}  // namespace
