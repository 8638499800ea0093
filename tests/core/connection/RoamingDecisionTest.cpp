/*
 * Tests the rules that decide what a phone with a German SIM may use at home and abroad: the
 * protocols it shares with a provider, the roaming records that permit or forbid data, the choices
 * offered in another country and the messages the user sees. The fixture stores a few countries
 * and providers in the object store, and each test adds the roaming and disable records it needs.
 * Disable rules are cached for the whole process, so a test resets them after changing records and
 * before asking again. Dialogs and message boxes are scripted with expectScript ahead of the call
 * that raises them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/connection/DisableLists.h"
#include "core/connection/dialogs/LinkDialogs.h"
#include "core/connection/link/RoamingDecision.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/InstallerSwitches.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/core/database/RecordBuilders.h"

using namespace velmora::test;

namespace {

// Protocol ids, which are not the kProtocolBit values. Roaming and disable records and selections
// hold an id, while the protocols field of a provider or phone holds a mask of bits.
constexpr DWORD kGsm = 1;
constexpr DWORD kHscsd = 2;
constexpr DWORD kGprs = 3;
constexpr DWORD kSpainId = 34;
constexpr DWORD kAustriaId = 43;
constexpr DWORD kMovinetId = 3001;
constexpr DWORD kOtronetId = 3002;
constexpr DWORD kViennetId = 3101;
constexpr DWORD kSecondGermanId = 2002;
constexpr DWORD kAllBits = kProtocolBitGsm | kProtocolBitHscsd | kProtocolBitGprs;

}  // namespace

// A German SIM provider (Testnet) with a second German network, two Spanish
// providers and an Austrian one.
class RoamingDecision : public ConnectionTest {
protected:
    // The Add calls below fail when their database does not exist, and nothing in this class
    // creates one, so the base set-up has to run first.
    void SetUp() override {
        ConnectionTest::SetUp();
        // The disable lists belong to the process and not to the fixture, so rules cached by an
        // earlier test would otherwise still be in force here.
        ResetDisableLists();
        COUNTRY countries[2] = {makeCountry(kSpainId, u"Spain", "214"), makeCountry(kAustriaId, u"Austria", "232")};
        ASSERT_TRUE(db.AddCountry(countries, 2));
        ISP isps[4] = {makeIsp(kSecondGermanId, u"Zweitnetz", "26202", kCountryId),
                       makeIsp(kMovinetId, u"Movinet", "21401", kSpainId),
                       makeIsp(kOtronetId, u"Otronet", "21403", kSpainId),
                       makeIsp(kViennetId, u"Viennet", "23201", kAustriaId)};
        ASSERT_TRUE(db.AddISP(isps, 4));
        phone = makePhone(kPhoneId, u"VT-100");
        // HSCSD is left out on purpose: the test of the choices abroad adds a permitting HSCSD
        // record and expects it to be ignored because this phone lacks the protocol.
        phone.protocols = kProtocolBitGprs | kProtocolBitGsm;
    }
    void TearDown() override {
        // Rules cached from this test's records must not reach a later test in the same process.
        ResetDisableLists();
        ConnectionTest::TearDown();
    }

    // Reads a stored provider by id. An unknown id marks the test as failed but does not stop it,
    // and the caller then goes on with a zeroed record.
    ISP isp(DWORD id) {
        ISP record{};
        EXPECT_TRUE(ReadIspById(&db, id, &record));
        return record;
    }

    // Stores one roaming record for a SIM of `home` in the network `visited`. In `allowed`, 1
    // permits data and 0 forbids it; `homeRouted` goes into carried707, which comes back as
    // RoamingChoice::homeRouted. A failed ASSERT leaves only this helper, so the calling test
    // continues.
    void addRoaming(DWORD id, DWORD home, DWORD visited, DWORD protocol, DWORD allowed, DWORD homeRouted = 0) {
        auto r = zeroed<ROAMING>();
        r.id = id;
        r.homeIspId = home;
        r.visitedIspId = visited;
        r.protocolId = protocol;
        r.dataRoaming = allowed;
        r.carried707 = homeRouted;
        ASSERT_TRUE(db.AddRoaming(&r, 1));
    }

    // Stores one disable rule for a user level. kAnyId in the country, provider or protocol makes
    // the rule match every value of that field. With roamingOnly set the rule counts for
    // IsRoamingDisabled and is passed over by IsProtocolDisabled.
    void addDisable(DWORD id, DWORD level, DWORD roamingOnly, DWORD country, DWORD ispId, DWORD protocol) {
        DISABLE d = makeDisable(id, level);
        d.roamingOnly = roamingOnly;
        d.countryId = country;
        d.ispId = ispId;
        d.protocolId = protocol;
        ASSERT_TRUE(db.AddDisable(&d, 1));
    }

    // What detection found: the phone registered in `network` of `country`
    // with a Testnet SIM.
    static CURRENT_SELECTION detected(DWORD network, DWORD country) {
        // ISPId and PhoneNetwork both take the detected network while SIMId stays with Testnet. A
        // test that needs the PDA to use a different provider from the one the phone is registered
        // with overwrites ISPId afterwards.
        CURRENT_SELECTION det{};
        det.ISPId = LONG(network);
        det.COUNTRYId = LONG(country);
        det.SIMId = LONG(kIspId);
        det.PHONEId = LONG(kPhoneId);
        det.CONN_TYPEId = kCableConnType;
        det.PROTOCOLId = LONG(kGprs);
        det.PhoneNetwork = LONG(network);
        return det;
    }

    // RoamSettings, IsRoamingDisabled and IsProtocolDisabled take no database argument, yet they
    // see what is written through this object, because the records sit in the device's object
    // store and not in the object.
    CQVRDatabase db;
    PHONE phone{};
};

// Only ids 1 to 3 can be supported, however full the mask is: 0xFFFF with id 4 or 5 is FALSE, and
// so is 0xFFFFFFFF taken as an id. An id must therefore be checked before it is turned into a bit.
TEST_F(RoamingDecision, ProtocolBitsOfPhonesAndProviders) {
    struct Case {
        DWORD mask;
        DWORD protocol;
        BOOL supported;
    } cases[] = {
        {kProtocolBitGsm, kGsm, TRUE},
        {kProtocolBitHscsd, kHscsd, TRUE},
        {kProtocolBitGprs, kGprs, TRUE},
        {kProtocolBitGprs, kGsm, FALSE},
        {kAllBits, 0, FALSE},
        {kAllBits, 4, FALSE},
        {0xFFFF, 4, FALSE},
        {0xFFFF, 5, FALSE},
        {0xFFFF, 0xFFFFFFFF, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        EXPECT_EQ(PhoneSupportsProtocol(WORD(c.mask), c.protocol), c.supported);
    }
    // MaskOffersProtocol does accept protocol 0, which a mask of 0x100 offers, while id 5 is
    // refused even with all 32 bits set.
    EXPECT_TRUE(MaskOffersProtocol(0x100, 0));
    EXPECT_FALSE(MaskOffersProtocol(0xFFFFFFFF, 5));
}

// The list holds the protocols that both masks contain, less those a disable rule blocks, in
// ascending order of id. A provider with GPRS and GSM and a phone with all three give {1, 3} and a
// count of 2; GPRS against GSM gives a count of 0. The caller supplies room for three ids, and
// only the first n are compared.
TEST_F(RoamingDecision, ProtocolIntersectionFollowsMasksAndDisableList) {
    struct Case {
        DWORD ispMask;
        DWORD phoneMask;
        bool disableGprsForTestnet;
        std::vector<DWORD> expected;
    } cases[] = {
        {kAllBits, kAllBits, false, {kGsm, kHscsd, kGprs}},
        {kProtocolBitGprs | kProtocolBitGsm, kAllBits, false, {kGsm, kGprs}},
        {kProtocolBitGprs, kProtocolBitGsm, false, {}},
        {kAllBits, kAllBits, true, {kGsm, kHscsd}},
    };
    // The rule added in the last case is written for level 1, so the user has to be at that level
    // for GPRS to drop out of the list.
    ASSERT_TRUE(SetUserLevel(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.size());
        ResetDisableLists();
        // Removes the rule of an earlier case. The database must be created again at once, because
        // adding to one that does not exist fails.
        db.DeleteDisableDB();
        ASSERT_TRUE(db.CreateDB(ELEM_DISABLE, 1));
        if (c.disableGprsForTestnet)
            addDisable(1, 1, 0, kAnyId, kIspId, kGprs);
        ISP provider = isp(kIspId);
        // The masks are changed in local copies only, so the stored provider and the fixture's
        // phone are the same for every case.
        provider.protocols = c.ispMask;
        PHONE p = phone;
        p.protocols = c.phoneMask;
        DWORD list[3] = {};
        DWORD n = GetProtocolIntersectList(&provider, &p, list);
        EXPECT_EQ(std::vector<DWORD>(list, list + n), c.expected);
    }
}

// The answer is 1 for permitted, -1 for forbidden and 0 when no record fits the SIM, the visited
// network and the protocol together. Records 3 and 4 contradict each other for Otronet over GPRS;
// record 3 comes first and forbids, so the answer is -1.
TEST_F(RoamingDecision, FirstMatchingRoamingRecordDecides) {
    addRoaming(1, kIspId, kMovinetId, kGprs, 1);
    addRoaming(2, kIspId, kMovinetId, kGsm, 0);
    addRoaming(3, kIspId, kOtronetId, kGprs, 0);
    addRoaming(4, kIspId, kOtronetId, kGprs, 1);
    struct Case {
        DWORD visited;
        DWORD protocol;
        int answer;
    } cases[] = {
        {kMovinetId, kGprs, 1}, {kMovinetId, kGsm, -1}, {kOtronetId, kGprs, -1},
        {kOtronetId, kGsm, 0},  {kViennetId, kGprs, 0},
    };
    for (const Case& c : cases) {
        // Puts both inputs into one number for the failure text: network 3001 with protocol 3
        // shows as 30013.
        SCOPED_TRACE(c.visited * 10 + c.protocol);
        EXPECT_EQ(canRoamHere(&db, kIspId, c.visited, c.protocol), c.answer);
    }
}

// Without roaming records each provider of the visited country is paired with each protocol of the
// phone, so Spain's two providers and the phone's two protocols give four choices. Within a
// provider GPRS comes before GSM, and the German and Austrian providers do not appear.
TEST_F(RoamingDecision, ChoicesAbroadListRoamingRecordsThenProvidersGprsFirst) {
    std::vector<RoamingChoice> plain = BuildRoamingChoices(&db, kIspId, kSpainId, phone.protocols);
    ASSERT_EQ(plain.size(), 4u);
    DWORD expected[4][2] = {{kMovinetId, kGprs}, {kMovinetId, kGsm}, {kOtronetId, kGprs}, {kOtronetId, kGsm}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(plain[i].ispId, expected[i][0]);
        EXPECT_EQ(plain[i].protocol, expected[i][1]);
        EXPECT_FALSE(plain[i].homeRouted);
    }
    EXPECT_EQ(plain[0].name, u"Movinet");

    // Allowed records first; forbidden ones, other SIMs, other countries and
    // protocols the phone lacks stay out; a provider and protocol only once.
    addRoaming(1, kIspId, kOtronetId, kGprs, 1, 1);
    addRoaming(2, kIspId, kMovinetId, kGsm, 0);
    addRoaming(3, kSecondGermanId, kMovinetId, kGprs, 1);
    addRoaming(4, kIspId, kViennetId, kGprs, 1);
    addRoaming(5, kIspId, kMovinetId, kHscsd, 1);
    // Of the five records only the first contributes, so Otronet over GPRS leads the list. The
    // provider part then adds Movinet over GPRS, Movinet over GSM and Otronet over GSM, and leaves
    // out the pair already listed: 1 + 3 = 4. The forbidding record 2 adds nothing but does not
    // take Movinet over GSM out of the provider part either.
    std::vector<RoamingChoice> choices = BuildRoamingChoices(&db, kIspId, kSpainId, phone.protocols);
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(choices[0].ispId, kOtronetId);
    EXPECT_TRUE(choices[0].homeRouted);
    EXPECT_EQ(choices[1].ispId, kMovinetId);
    EXPECT_EQ(choices[3].ispId, kOtronetId);
    EXPECT_EQ(choices[3].protocol, kGsm);
}

// RoamSettings corrects the selection in place and returns 0 in all these cases. An id that is not
// known becomes -1 while the fields around it stay: provider 4444 turns into -1, but the Testnet
// SIM and protocol 3 are kept.
TEST_F(RoamingDecision, ValidatingAHandMadeSelection) {
    struct Case {
        const char* name;
        LONG ispId;
        LONG simId;
        LONG country;
        LONG protocol;
        const char* script;
        LONG resultIsp;
        LONG resultSim;
        LONG resultProtocol;
    } cases[] = {
        {"home", LONG(kIspId), LONG(kIspId), LONG(kCountryId), 3, "", LONG(kIspId), LONG(kIspId), 3},
        {"unknown provider", 4444, LONG(kIspId), LONG(kCountryId), 3, "", -1, LONG(kIspId), 3},
        {"unknown SIM", LONG(kIspId), 4444, LONG(kCountryId), 3, "", LONG(kIspId), -1, 3},
        {"unknown protocol", LONG(kIspId), LONG(kIspId), LONG(kCountryId), 7, "", LONG(kIspId), LONG(kIspId), -1},
        // another German network with a Testnet SIM: kept, nothing to say
        {"sim's country", LONG(kSecondGermanId), LONG(kIspId), LONG(kCountryId), 3, "", LONG(kSecondGermanId),
         LONG(kIspId), 3},
        // a Testnet SIM in Austria: the country's provider is offered with
        // the one protocol the stored phone knows
        {"abroad", LONG(kViennetId), LONG(kIspId), LONG(kAustriaId), 3, "expect-dialog #1137\nclick 1\n",
         LONG(kViennetId), LONG(kIspId), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CURRENT_SELECTION sel{};
        sel.ISPId = c.ispId;
        sel.SIMId = c.simId;
        sel.PHONEId = LONG(kPhoneId);
        sel.COUNTRYId = c.country;
        sel.PROTOCOLId = c.protocol;
        // An empty script marks a case that should raise no dialog, so nothing is announced for
        // it.
        if (*c.script)
            expectScript(c.script);
        EXPECT_EQ(RoamSettings(&sel), 0);
        EXPECT_EQ(sel.ISPId, c.resultIsp);
        EXPECT_EQ(sel.SIMId, c.resultSim);
        EXPECT_EQ(sel.PROTOCOLId, c.resultProtocol);
    }
}

// Calls the decision directly with a closed port and hand-made selections, so that no phone has to
// answer. The flag before `dialogs` separates telling from deciding: with TRUE the calls here show
// their message and return 0, with FALSE the selection itself is changed.
TEST_F(RoamingDecision, DecisionMessagesWithoutAPhone) {
    DialogLinkPrompts dialogs;
    ISP testnet = isp(kIspId);
    ISP second = isp(kSecondGermanId);
    ISP movinet = isp(kMovinetId);
    {
        // Registered with another German network while the PDA uses a third:
        // the user is told, the selection stays.
        CURRENT_SELECTION sel = detected(kSecondGermanId, kCountryId);
        sel.ISPId = LONG(kMovinetId);
        CURRENT_SELECTION det = detected(kSecondGermanId, kCountryId);
        expectScript("expect-msgbox Phone's SIM: Testnet is roaming locally with Zweitnetz -> ok\n");
        EXPECT_EQ(ROamSettingsImpl(kPortClosed, &db, &sel, &det, &second, &testnet, &phone, TRUE, dialogs), 0);
        EXPECT_EQ(sel.ISPId, LONG(kMovinetId));
    }
    {
        // Abroad where the SIM's provider forbids data roaming and no
        // provider is known for the country.
        db.DeleteISP(DWORD(db.Find(kOtronetId, ELEM_ISP)));
        // With HSCSD as the phone's only protocol nothing is left to connect with, which the last
        // call of this block needs for its second message and its -1.
        phone.protocols = kProtocolBitHscsd;
        addRoaming(1, kIspId, kMovinetId, kGprs, 0);
        CURRENT_SELECTION sel = detected(kMovinetId, kSpainId);
        // The selection starts at the home provider, so taking over the detected network in the
        // last call is visible as a change to Movinet.
        sel.ISPId = LONG(kIspId);
        CURRENT_SELECTION det = detected(kMovinetId, kSpainId);
        expectScript("expect-msgbox does not allow data-roaming -> ok\n");
        EXPECT_EQ(ROamSettingsImpl(kPortClosed, &db, &sel, &det, &movinet, &testnet, &phone, TRUE, dialogs), 0);

        // The only roaming record is for GPRS. Over GSM there is neither a permission nor a ban,
        // so the message changes from a refusal to a lack of suggestions.
        det.PROTOCOLId = LONG(kGsm);
        expectScript("expect-msgbox has no data-roaming suggestions -> ok\n");
        EXPECT_EQ(ROamSettingsImpl(kPortClosed, &db, &sel, &det, &movinet, &testnet, &phone, TRUE, dialogs), 0);

        // Deciding for real: the detected network is taken, and no protocol fits.
        expectScript(
            "expect-msgbox No postive roaming records found -> ok\n"
            "expect-msgbox does not support any of the protocols -> ok\n");
        // The selection is updated even though the call fails: the provider is already Movinet
        // when the missing protocol leads to -1. A caller that gets -1 cannot assume its selection
        // is unchanged.
        EXPECT_EQ(ROamSettingsImpl(kPortClosed, &db, &sel, &det, &movinet, &testnet, &phone, FALSE, dialogs), -1);
        EXPECT_EQ(sel.ISPId, LONG(kMovinetId));
    }
}

// The level 1 rule affects users of level 1 alone; levels 0, 2, 3 and 4 may still roam in the
// loop.
TEST_F(RoamingDecision, RoamingDisabledPerUserLevel) {
    addDisable(1, 1, 1, kAnyId, kAnyId, kAnyId);
    addDisable(2, 3, 1, kAnyId, kAnyId, kAnyId);  // level 3 never counts for roaming
    struct Case {
        DWORD level;
        BOOL disabled;
    } cases[] = {{0, FALSE}, {1, TRUE}, {2, FALSE}, {3, FALSE}, {4, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The first answer is kept for the process, so without this reset each later case would
        // get the answer of the first.
        ResetDisableLists();
        ASSERT_TRUE(SetUserLevel(c.level));
        EXPECT_EQ(IsRoamingDisabled(), c.disabled);
    }
    // A rule for level 2 also covers a user of level 3. The same user was free to roam in the
    // loop, where only the rules for levels 1 and 3 existed.
    addDisable(3, 2, 1, kAnyId, kAnyId, kAnyId);
    ResetDisableLists();
    ASSERT_TRUE(SetUserLevel(3));
    EXPECT_TRUE(IsRoamingDisabled());
    // The answer is kept for the process.
    db.DeleteDisableDB();
    EXPECT_TRUE(IsRoamingDisabled());
}

// A rule applies when its country, provider and protocol all match, with kAnyId matching anything.
// Rules for level 2 also hold for level 3, which is why provider 17 is blocked in Austria at level
// 3. The level 1 rule that blocks everything does not reach level 2, so Movinet over GSM stays
// free in Spain, and level 4 is bound by none of the rules.
TEST_F(RoamingDecision, ProtocolsDisabledPerUserLevel) {
    addDisable(1, 2, 0, kAnyId, 17, kAnyId);        // provider 17 anywhere
    addDisable(2, 2, 0, kSpainId, kAnyId, kGprs);   // GPRS in Spain
    addDisable(3, 2, 0, kAnyId, kAnyId, kHscsd);    // HSCSD everywhere
    addDisable(4, 1, 0, kAnyId, kAnyId, kAnyId);    // everything, for level 1
    addDisable(5, 2, 1, kAnyId, kAnyId, kAnyId);    // roaming only: not a protocol rule
    addDisable(6, 0, 0, kAustriaId, kAnyId, kGsm);  // level 0: GSM in Austria
    struct Case {
        DWORD level;
        DWORD country;
        DWORD ispId;
        DWORD protocol;
        BOOL disabled;
    } cases[] = {
        {2, kCountryId, 17, kGsm, TRUE},         {2, kSpainId, 17, kGprs, TRUE},
        {3, kAustriaId, 17, kGsm, TRUE},         {2, kSpainId, kMovinetId, kGprs, TRUE},
        {2, kSpainId, kMovinetId, kGsm, FALSE},  {2, kCountryId, kIspId, kGprs, FALSE},
        {2, kCountryId, kIspId, kHscsd, TRUE},   {1, kCountryId, kIspId, kGsm, TRUE},
        {0, kAustriaId, kViennetId, kGsm, TRUE}, {0, kAustriaId, kViennetId, kGprs, FALSE},
        {4, kSpainId, 17, kGprs, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.country << " " << c.ispId << " " << c.protocol);
        ResetDisableLists();
        ASSERT_TRUE(SetUserLevel(c.level));
        EXPECT_EQ(IsProtocolDisabled(c.country, c.ispId, c.protocol), c.disabled);
    }
    // Changes to the records take effect only in a new process.
    ResetDisableLists();
    ASSERT_TRUE(SetUserLevel(2));
    EXPECT_TRUE(IsProtocolDisabled(kSpainId, 17, kGprs));
    db.DeleteDisableDB();
    EXPECT_TRUE(IsProtocolDisabled(kSpainId, 17, kGprs));
    ResetDisableLists();
    // Only after the reset are the records read again, and a disable database that no longer
    // exists counts as having no rules.
    EXPECT_FALSE(IsProtocolDisabled(kSpainId, 17, kGprs));
}
