// The look-up orders of the connection database: providers found by their
// plain network code and records by name give the answers of a walk in record
// order, on a device root from before the orders (readers walk, the first
// writer adds them) as on a new one; the kept handles notice a database that
// another process re-created.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/CQVRDatabase.h"
#include "core/database/LookupKeys.h"
#include "core/database/RecordAccess.h"
#include "core/database/RecordLayout.h"
#include "core/services/DecString.h"
#include "platform/objectstore/PropertyDatabase.h"
#include "platform/objectstore/RecordCodec.h"
#include "platform/text/WideText.h"
#include "tests/core/database/RecordBuilders.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DeviceFixture.h"

namespace velmora::test {
namespace {

// Providers in an order that is not their record order: two share a network
// code and a name, so "first in record order" decides.
std::vector<ISP> providers() {
    return {makeIsp(40, u"Twin", "26201"), makeIsp(0x10005, u"Far", "26201"), makeIsp(7, u"Solo", "26202"),
            makeIsp(12, u"Twin", "26201"), makeIsp(9, u"Other", "23415")};
}

// What the look-ups answer, as text, for comparing two device roots.
std::string answers(CQVRDatabase& db) {
    std::string out;
    for (const char16_t* imsi : {u"262011234567890", u"262021234567890", u"234159", u"20801999", u"2620"}) {
        DWORD id = 0;
        ISP isp{};
        BOOL found = db.findISPWithIMSI(imsi, &id, &isp);
        std::vector<WORD> ids;
        db.findISPWithIMSI(imsi, ids);
        out += std::to_string(found) + ":" + std::to_string(found ? id : 0) + "[";
        for (WORD w : ids)
            out += std::to_string(w) + ",";
        out += "] ";
    }
    for (const char16_t* name : {u"Twin", u"Solo", u"Far", u"twin", u"Nobody"}) {
        out += std::to_string(db.FindString(name, ELEM_ISP)) + " ";
    }
    for (DWORD id : {7u, 12u, 40u, 0x10005u, 99u}) {
        out += std::to_string(static_cast<LONG>(db.Find(id, ELEM_ISP))) + " ";
    }
    return out;
}

size_t sortOrderCount(const char16_t* name) {
    auto handle = plat::PropertyDatabase::open(name);
    return handle ? handle->sortOrders().size() : 0;
}

class LookupKeysTest : public DeviceTest {};

TEST_F(LookupKeysTest, OldRootsAnswerAsNewOnesAndGainTheOrdersOnTheFirstWrite) {
    auto isps = providers();
    std::string expected;
    {
        CQVRDatabase db;
        ASSERT_TRUE(db.CreateDB(ELEM_ISP, 1));
        ASSERT_TRUE(db.AddISP(isps.data(), static_cast<DWORD>(isps.size())));
        EXPECT_EQ(sortOrderCount(u"QVR_ISP_DB"), 3u);
        expected = answers(db);
    }
    EXPECT_EQ(expected,
              "1:12[12,40,5,] 1:7[7,] 1:9[9,] 0:0[] 0:0[] "  // the twin with the lower id comes first
              "2 0 4 -2 -2 "
              "0 2 3 4 -2 ");

    // The same records as a writer from before the look-up orders stored them.
    const RecordLayout& layout = *recordLayout(ELEM_ISP);
    ASSERT_TRUE(plat::PropertyDatabase::removeByName(u"QVR_ISP_DB"));
    ASSERT_NE(plat::PropertyDatabase::create(u"QVR_ISP_DB", 1, sortOrdersOf(layout)), 0u);
    {
        auto old = plat::PropertyDatabase::open(u"QVR_ISP_DB");
        ASSERT_TRUE(old);
        for (const ISP& isp : isps) {
            ASSERT_NE(old->write(0, recordToProperties(layout, &isp)), 0u);
        }
    }
    CQVRDatabase reader;
    EXPECT_EQ(answers(reader), expected);
    EXPECT_EQ(sortOrderCount(u"QVR_ISP_DB"), 1u);  // readers never write

    CQVRDatabase writer;
    ISP added = makeIsp(3, u"Twin", "26201");
    ASSERT_TRUE(writer.AddISP(&added, 1));
    EXPECT_EQ(sortOrderCount(u"QVR_ISP_DB"), 3u);
    EXPECT_EQ(answers(writer),
              "1:3[3,12,40,5,] 1:7[7,] 1:9[9,] 0:0[] 0:0[] "
              "0 1 5 -2 -2 "
              "1 3 4 5 -2 ");
    // The object that walked before now seeks, with the same answers.
    EXPECT_EQ(answers(reader), answers(writer));
}

// Countries found by their plain country code answer as the walk does: the
// first in record order, on an old device root (readers walk) as on a new one.
TEST_F(LookupKeysTest, CountriesAreFoundByTheirCodeOnOldRootsAsOnNewOnes) {
    const std::vector<COUNTRY> countries = {makeCountry(49, u"Germany", "262"),
                                            makeCountry(44, u"United Kingdom", "234"),
                                            makeCountry(7, u"Old Germany", "262"), makeCountry(33, u"France", "208")};
    auto countryAnswers = [](CQVRDatabase& db) {
        std::string out;
        for (const char16_t* imsi : {u"262011234567890", u"234159", u"208", u"310150000000000", u"26"}) {
            DWORD id = 0;
            COUNTRY country{};
            BOOL found = db.findCountryWithIMSI(imsi, &id, &country);
            out += std::to_string(found) + ":" + std::to_string(found ? id : 0) + ":" +
                   plat::wideToUtf8(found ? textOf(country.mcc) : u"") + " ";
        }
        return out;
    };
    const std::string expected = "1:7:262 1:44:234 1:33:208 0:0: 0:0: ";
    {
        CQVRDatabase db;
        ASSERT_TRUE(db.CreateDB(ELEM_COUNTRY, 1));
        auto added = countries;
        ASSERT_TRUE(db.AddCountry(added.data(), static_cast<DWORD>(added.size())));
        EXPECT_EQ(sortOrderCount(u"QVR_COUNTRY_DB"), 3u);
        EXPECT_EQ(countryAnswers(db), expected);
    }

    // The same records as a writer from before the look-up orders stored them.
    const RecordLayout& layout = *recordLayout(ELEM_COUNTRY);
    ASSERT_TRUE(plat::PropertyDatabase::removeByName(u"QVR_COUNTRY_DB"));
    ASSERT_NE(plat::PropertyDatabase::create(u"QVR_COUNTRY_DB", 1, sortOrdersOf(layout)), 0u);
    {
        auto old = plat::PropertyDatabase::open(u"QVR_COUNTRY_DB");
        ASSERT_TRUE(old);
        for (const COUNTRY& country : countries) {
            ASSERT_NE(old->write(0, recordToProperties(layout, &country)), 0u);
        }
    }
    CQVRDatabase reader;
    EXPECT_EQ(countryAnswers(reader), expected);
    EXPECT_EQ(sortOrderCount(u"QVR_COUNTRY_DB"), 1u);  // readers never write

    CQVRDatabase writer;
    COUNTRY first = makeCountry(1, u"Oldest Germany", "262");
    ASSERT_TRUE(writer.AddCountry(&first, 1));
    EXPECT_EQ(sortOrderCount(u"QVR_COUNTRY_DB"), 3u);
    EXPECT_EQ(countryAnswers(writer), "1:1:262 1:44:234 1:33:208 0:0: 0:0: ");
    EXPECT_EQ(countryAnswers(reader), countryAnswers(writer));
}

TEST_F(LookupKeysTest, AnUnreadableProviderIsSkipped) {
    CQVRDatabase db;
    ASSERT_TRUE(db.CreateDB(ELEM_ISP, 1));
    ISP good = makeIsp(20, u"Good", "26201");
    ASSERT_TRUE(db.AddISP(&good, 1));
    {
        // A damaged record first in record order: its id and network code only.
        auto handle = plat::PropertyDatabase::open(u"QVR_ISP_DB");
        ASSERT_TRUE(handle);
        ASSERT_NE(handle->write(
                      0, {plat::Property::ofU32(311, 2), plat::Property::ofText(kPlainNetworkCodePropId, u"26201")}),
                  0u);
    }
    DWORD id = 0;
    ISP isp{};
    ASSERT_TRUE(db.findISPWithIMSI(u"26201", &id, &isp));
    EXPECT_EQ(id, 20u);
    EXPECT_EQ(textOf(isp.name), u"Good");
}

// Another program re-creates the providers' database with one record.
VELMORA_CHILD(RecreateWithOneProvider) {
    CQVRDatabase writer;
    ISP only = makeIsp(40, u"Alone", "99999");
    bool ok = writer.Reset() && writer.CreateDB(ELEM_ISP, 5) && writer.AddISP(&only, 1);
    return ok ? 0 : 1;
}

TEST_F(LookupKeysTest, RecordNumbersFollowWritesOfOtherObjectsAndProcesses) {
    CQVRDatabase db;
    ASSERT_TRUE(db.CreateDB(ELEM_ISP, 1));
    auto isps = providers();
    ASSERT_TRUE(db.AddISP(isps.data(), static_cast<DWORD>(isps.size())));
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(db.Find(40, ELEM_ISP), 3u);  // asked more than once: kept positions
    }
    CQVRDatabase other;
    ISP first = makeIsp(1, u"First", "26209");
    ASSERT_TRUE(other.AddISP(&first, 1));
    EXPECT_EQ(db.Find(40, ELEM_ISP), 4u);
    EXPECT_EQ(db.FindString(u"Solo", ELEM_ISP), 1);

    // Another process re-creates the database with other records.
    ChildExit end = runChild("RecreateWithOneProvider");
    ASSERT_TRUE(end.exitedWith(0)) << end;
    EXPECT_EQ(db.GetVersion(ELEM_ISP), 5u);
    EXPECT_EQ(db.GetRecordCount(ELEM_ISP), 1u);
    EXPECT_EQ(db.Find(40, ELEM_ISP), 0u);
    EXPECT_EQ(db.FindString(u"Alone", ELEM_ISP), 0);
    EXPECT_EQ(db.FindString(u"Solo", ELEM_ISP), CQVRDatabase::kNoRecord);  // went with the old database
    DWORD id = 0;
    EXPECT_TRUE(db.findISPWithIMSI(u"99999", &id, nullptr));
    EXPECT_EQ(id, 40u);
    EXPECT_FALSE(db.findISPWithIMSI(u"26201", &id, nullptr));
}

// The plain text as the scrambler gives it for the text's 8-bit form.
std::u16string scramblerPlainText(std::u16string_view stored, size_t maxChars) {
    Decrypt::DecString text(plat::wideToAnsi(stored.substr(0, maxChars)).c_str());
    return plat::ansiToWide(text.getString());
}

TEST_F(LookupKeysTest, PlainTextsAreTheScramblersForEveryStoredText) {
    std::u16string longText;
    for (int i = 0; i < 300; ++i)
        longText += scrambledForm("ab");
    const std::u16string cases[] = {
        u"",
        scrambledForm("26201"),
        scrambledForm("internet.provider.example"),
        u"7A0F3C",                     // capital hex digits
        u"7a0",                        // an odd character is left over
        u"zz7a!!",                     // not hex: reads as 0
        scrambledForm("a") + u"3c71",  // a byte equal to the key's: a NUL ends the text
        u"7a\u00e90f",                 // a character outside ASCII
        u"\U0001F600"
        u"7a0f",        // a surrogate pair: one character of the 8-bit form
        u"7a\u20ac0f",  // the euro sign, a byte of the 8-bit form
        longText,       // longer than a field's cut
    };
    for (const std::u16string& stored : cases) {
        for (size_t maxChars : {std::u16string_view::npos, size_t{549}, size_t{3}}) {
            EXPECT_EQ(plainTextOfStored(stored, maxChars), scramblerPlainText(stored, maxChars))
                << plat::wideToUtf8(stored) << " cut at " << maxChars;
        }
    }
}

// A delivered record's fields are stored as the record structure they fill
// would store them.
TEST_F(LookupKeysTest, FieldsAreStoredAsTheirRecordStructureWouldBe) {
    const RecordLayout& isps = *recordLayout(ELEM_ISP);
    ISP isp = makeIsp(40, u"A provider whose name is much longer than the fifty characters of its field", "26201");
    std::vector<plat::Property> fields = recordToProperties(isps, &isp);
    for (plat::Property& p : fields) {
        if (p.id == 302)
            p.text = std::u16string(80, u'7');  // longer than its 55 characters
        if (p.id == 304)
            p.text = std::u16string(u"ab\0cd", 5);  // a NUL inside
        if (p.id == 312)
            p = plat::Property::ofI32(312, -3);  // another integer type
    }
    std::vector<plat::Property> copy = fields;
    ISP filled{};
    ASSERT_TRUE(recordFromFields(ELEM_ISP, copy, &filled));
    auto expected = storedPropertiesOf(isps, &filled);
    std::vector<plat::Property>& stored = fields;
    ASSERT_TRUE(makeStoredPropertiesOfFields(isps, stored));
    ASSERT_EQ(stored.size(), expected.size());
    EXPECT_EQ(stored.back().id, kPlainNetworkCodePropId);
    EXPECT_EQ(stored.back().text, u"26201");
    EXPECT_EQ(plat::RecordCodec::encode(stored), plat::RecordCodec::encode(expected));

    // Fields that do not fill a record of the kind are refused, as the structure refuses them.
    const RecordLayout& protocols = *recordLayout(ELEM_PROTOCOL);
    const std::vector<std::vector<plat::Property>> refused = {
        {plat::Property::ofText(601, u"3"), plat::Property::ofText(602, u"GPRS")},  // text for a number
        {plat::Property::ofU32(601, 3), plat::Property::ofU32(602, 4)},             // number for a text
        {plat::Property::ofU32(601, 3)},                                            // a field short
        {plat::Property::ofU32(602, 3), plat::Property::ofText(601, u"GPRS")},      // out of order
    };
    for (auto bad : refused) {
        PROTOCOL p{};
        EXPECT_FALSE(recordFromFields(ELEM_PROTOCOL, bad, &p));
        EXPECT_FALSE(makeStoredPropertiesOfFields(protocols, bad));
    }
}

}  // namespace
}  // namespace velmora::test
