// The demo device's connection database (tools/pdbbuild/demo), imported as
// the demo imports it: its connection devices are kinds the suite knows, the
// phone simulator is detected as one of its phones on one of its networks and
// the detected connection is built, its mail presets serve their domains and
// its overrides belong to its providers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/connection/ConnStatus.h"
#include "core/connection/dialogs/LinkDialogs.h"
#include "core/connection/dialup/DialUpEntry.h"
#include "core/connection/link/PhoneDetection.h"
#include "core/connection/tapi/TapiModems.h"
#include "core/database/CQVRDatabase.h"
#include "core/services/DecString.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/ras/RasPhoneBook.h"
#include "platform/text/WideText.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tools/pdbbuild/ConnectionDatabaseBuilder.h"
#include "tools/pdbbuild/DescriptionParser.h"

using namespace velmora::test;

namespace {

constexpr char16_t kPalmFile[] = u"\\My Documents\\QVRChooserDB.pdb";

std::u16string text(const WCHAR* field) { return std::u16string(field); }

bool endsWith(const std::u16string& value, const std::u16string& end) {
    return value.size() >= end.size() && value.compare(value.size() - end.size(), end.size(), end) == 0;
}

class DemoDatabase : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        const std::string source =
            std::string(std::getenv("VELMORA_SOURCE_DIR")) + "/tools/pdbbuild/demo/demo-connection-db.txt";
        std::ifstream in(source, std::ios::binary);
        ASSERT_TRUE(in) << source;
        const std::string description{std::istreambuf_iterator<char>(in), {}};
        velmora::pdbbuild::ConnectionDatabaseBuilder builder;
        std::string error;
        auto scramble = [](std::string_view plain) {
            Decrypt::DecString scrambled(std::string(plain).c_str());
            return std::string(scrambled.getEString());
        };
        ASSERT_TRUE(velmora::pdbbuild::buildFromDescription(description, scramble, builder, error)) << error;
        const std::vector<uint8_t> bytes = builder.build();
        auto file = plat::hostPathFor(kPalmFile);
        ASSERT_TRUE(file);
        std::filesystem::create_directories(file->parent_path());
        std::ofstream(*file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The import's result also tells whether the dial-up entry of a land
        // provider it selected could be built; here only its records matter.
        db.ResetDBsFromPDB(kPalmFile);
        const WORD phones = db.GetRecordCount(ELEM_PHONE);
        ASSERT_TRUE(phones > 0 && phones != CQVRDatabase::kCountUnavailable) << "the import brought no phones";
    }

    template <typename Record, typename Read>
    std::vector<Record> all(CONN_ELEM kind, Read read) {
        std::vector<Record> records;
        const WORD count = db.GetRecordCount(kind);
        EXPECT_NE(count, CQVRDatabase::kCountUnavailable);
        for (LONG i = 0; i < count && count != CQVRDatabase::kCountUnavailable; ++i) {
            Record record{};
            EXPECT_TRUE((db.*read)(&record, i, TRUE)) << "record " << i << " of kind " << kind;
            records.push_back(record);
        }
        return records;
    }

    CQVRDatabase db;
};

TEST_F(DemoDatabase, ConnectionDevicesAreKindsTheSuiteKnows) {
    attachPhone({});
    const auto devices = all<CONN_TYPE>(ELEM_CONN_TYPE, &CQVRDatabase::GetConnType);
    ASSERT_FALSE(devices.empty());
    TapiHelp::Modems modems;
    bool cableListed = false;
    for (const CONN_TYPE& device : devices) {
        EXPECT_FALSE(TapiHelp::Modems::idToTypeName(device.deviceCode).empty())
            << plat::wideToUtf8(text(device.name)) << " has a code the suite does not know";
        cableListed = cableListed || (device.deviceCode == DWORD(kCableConnType) && modems.isValid(device.deviceCode));
    }
    EXPECT_TRUE(cableListed) << "the phone on the cable is not among the devices the assistant lists";
}

// Detection on the phone simulator as it comes (its maker, model, SIM and
// network) chooses the database's records; the connection built from them is
// the provider's GPRS access.
TEST_F(DemoDatabase, PhoneSimulatorIsDetectedAndItsConnectionBuilt) {
    attachPhone({});
    // The provider and the phone share three protocols: the user picks GPRS.
    expectScript(
        "expect-dialog #1131\nexpect-dialog #1138\nassert-items 1050 GSM|HSCSD|GPRS\nselect 1050 2\nclick 1\n");
    CURRENT_SELECTION selection{-1, -1, kCableConnType, -1, -1, -1, 0, -1};
    DWORD status = 4711;
    BOOL newNetwork = TRUE;
    ASSERT_TRUE(DetectPhone(&selection, &status, 0, &newNetwork)) << status;
    EXPECT_FALSE(newNetwork);

    PHONE phone{};
    ASSERT_TRUE(db.GetPhone(&phone, LONG(db.Find(DWORD(selection.PHONEId), ELEM_PHONE)), TRUE));
    EXPECT_EQ(text(phone.name), u"Velmora VT-100");
    ISP isp{};
    ASSERT_TRUE(db.GetISP(&isp, LONG(db.Find(DWORD(selection.ISPId), ELEM_ISP)), TRUE));
    EXPECT_EQ(text(isp.name), u"Funkwelle Mobil");
    EXPECT_EQ(selection.SIMId, selection.ISPId);
    EXPECT_EQ(selection.PROTOCOLId, 3);

    ASSERT_TRUE(WriteCurrentSelection(&selection));
    status = 4711;
    ASSERT_TRUE(AddConnection(&status, nullptr)) << status;
    plat::ras::RasEntry entry;
    ASSERT_EQ(plat::ras::RasPhoneBook::getEntryProperties(kQVRConnectionEntry, &entry), 0u);
    EXPECT_EQ(entry.deviceName, kModemLine);
}

TEST_F(DemoDatabase, MailPresetsServeTheirDomains) {
    const auto presets = all<EMAIL>(ELEM_EMAIL, &CQVRDatabase::GetEMail);
    ASSERT_FALSE(presets.empty());
    for (const EMAIL& preset : presets) {
        const std::u16string domain = text(preset.name);
        SCOPED_TRACE(plat::wideToUtf8(domain));
        // The mail view looks a preset up by the text after the "@" of an address.
        EXPECT_EQ(domain.find(u'@'), std::u16string::npos);
        EXPECT_NE(domain.find(u'.'), std::u16string::npos);
        EXPECT_EQ(plat::wideToLower(domain), domain);
        if (text(preset.hasServers) == u"0") {
            continue;
        }
        EXPECT_TRUE(endsWith(text(preset.popServer) + text(preset.imapServer), u"." + domain));
        EXPECT_TRUE(endsWith(text(preset.smtpServer), u"." + domain));
    }
}

TEST_F(DemoDatabase, OverridesBelongToItsProviders) {
    const auto overrides = all<OVERRIDE>(ELEM_OVERRIDE, &CQVRDatabase::GetOverride);
    ASSERT_FALSE(overrides.empty());
    for (const OVERRIDE& personal : overrides) {
        EXPECT_NE(LONG(db.Find(personal.ispId, ELEM_ISP)), CQVRDatabase::kNoRecord) << personal.ispId;
    }
}

}  // namespace
