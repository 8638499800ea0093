/*
 * Checks the tables that describe how each record kind lies in memory, and the conversions that
 * rely on them. A record is turned into a list of properties and back through its layout, so ids,
 * offsets, widths and the number of required fields have to agree with the structures. The later
 * tests alter such a list to see which changes are tolerated and which are refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/database/RecordLayout.h"
#include "platform/text/WideText.h"

namespace {

TEST(RecordLayout, FieldsFollowThePropertyIdsInOrderWithoutOverlap) {
    for (DWORD kind = 0; kind < kConnElemCount; ++kind) {
        const RecordLayout* layout = recordLayout(kind);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->kind, kind);
        size_t end = 0;
        for (size_t i = 0; i < layout->fields.size(); ++i) {
            const FieldLayout& f = layout->fields[i];
            SCOPED_TRACE(f.name);
            // Ids follow from the kind and the position: ELEM_ISP is kind 2, so its first field is
            // 301 and its eleventh 311.
            EXPECT_EQ(f.propId, (kind + 1) * 100 + i + 1);
            EXPECT_GE(f.offset, end);
            // A text's width counts characters and is turned into bytes here; the next field may
            // start later than this end, but not before it.
            end = f.offset + (f.type == FieldType::Text ? f.width * sizeof(WCHAR) : sizeof(DWORD));
            EXPECT_LE(end, layout->size);
        }
        EXPECT_NE(findField(*layout, layout->keyPropId), nullptr);
    }
    EXPECT_EQ(recordLayout(ELEM_ALL), nullptr);
    EXPECT_EQ(recordLayout(99), nullptr);
}

TEST(RecordLayout, KnownFieldWidthsAndScrambling) {
    struct Case {
        DWORD kind;
        uint16_t propId;
        uint16_t width;
        bool scrambled;
    } cases[] = {
        {ELEM_PHONE, 101, 50, false}, {ELEM_PHONE, 116, 550, true},    {ELEM_COUNTRY, 202, 5, false},
        {ELEM_ISP, 313, 25, true},    {ELEM_ISP, 309, 55, true},       {ELEM_EMAIL, 505, 500, true},
        {ELEM_EMAIL, 506, 10, false}, {ELEM_OVERRIDE, 808, 55, false}, {ELEM_PROXY_SERVER, 902, 256, true},
        {ELEM_APP, 1003, 255, false}, {ELEM_ACCESS, 1103, 50, false},
    };
    for (const auto& c : cases) {
        const FieldLayout* f = findField(*recordLayout(c.kind), c.propId);
        ASSERT_NE(f, nullptr) << c.propId;
        EXPECT_EQ(f->type, FieldType::Text) << c.propId;
        EXPECT_EQ(f->width, c.width) << c.propId;
        EXPECT_EQ(f->scrambled, c.scrambled) << c.propId;
    }
    EXPECT_EQ(recordLayout(ELEM_ISP)->fields.size(), 28u);
    EXPECT_EQ(recordLayout(ELEM_ISP)->minStoredFields, 26u);
    EXPECT_EQ(sortOrdersOf(*recordLayout(ELEM_OVERRIDE)).size(), 2u);
    EXPECT_EQ(sortOrdersOf(*recordLayout(ELEM_EMAIL))[0].type, plat::PropType::String);
}

TEST(RecordLayout, PropertiesRoundTripAndShortIspRecordsReadZeroTail) {
    ISP isp;
    std::memset(&isp, 0, sizeof isp);
    plat::copyToField(isp.name, 50, u"Provider");
    isp.id = 77;
    isp.carried327 = 5;
    isp.carried328 = 6;
    const RecordLayout& layout = *recordLayout(ELEM_ISP);
    auto props = recordToProperties(layout, &isp);
    ASSERT_EQ(props.size(), 28u);
    EXPECT_EQ(props[0].text, u"Provider");
    EXPECT_EQ(props[10].asU32(), 77u);

    ISP back;
    ASSERT_TRUE(recordFromProperties(layout, props, &back));
    // back starts uninitialised, so equal bytes also show that the conversion wrote the whole
    // structure.
    EXPECT_EQ(std::memcmp(&back, &isp, sizeof isp), 0);

    // Index 26 is field 327. Both tail fields still hold 5 and 6 in back from the call before, so
    // the zeros below must have been written by this one.
    props[26].missing = true;
    props[27].missing = true;
    ASSERT_TRUE(recordFromProperties(layout, props, &back));
    EXPECT_EQ(back.carried327, 0u);
    EXPECT_EQ(back.carried328, 0u);

    props[25].missing = true;  // 326 is required
    EXPECT_FALSE(recordFromProperties(layout, props, &back));
}

TEST(RecordLayout, WrongTypesFailAndLongTextsAreCut) {
    const RecordLayout& layout = *recordLayout(ELEM_PROTOCOL);
    std::vector<plat::Property> props = {plat::Property::ofU32(601, 3),
                                         plat::Property::ofText(602, u"GPRS-with-a-long-name")};
    PROTOCOL p;
    ASSERT_TRUE(recordFromProperties(layout, props, &p));
    EXPECT_EQ(p.id, 3u);
    EXPECT_EQ(std::u16string(p.name), u"GPRS-with");  // 9 characters and the NUL

    props[0] = plat::Property::ofText(601, u"3");
    EXPECT_FALSE(recordFromProperties(layout, props, &p));
}

}  // namespace
