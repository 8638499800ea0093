/*
 * Checks how the connection selection is written to the registry and read back. The tests write a
 * filled sample, then delete or retype single values by hand to see which ones ReadSelection
 * replaces with a default and which ones make it fail. The fixture must start a test without the
 * key, as one test reads before anything is written.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "assistant/ChooserSelection.h"
#include "platform/registry/RegistryKey.h"
#include "platform/text/WideText.h"
#include "tests/support/DeviceFixture.h"

using namespace velmora::test;
using plat::Hive;
using plat::RegistryKey;

namespace {

constexpr char16_t kConnection[] = u"SOFTWARE\\Velmora\\Connection";

CURRENT_SELECTION sample() {
    CURRENT_SELECTION selection{};
    selection.ISPId = 2001;
    selection.PHONEId = 7;
    selection.CONN_TYPEId = 0x75384546;
    selection.COUNTRYId = 49;
    selection.SIMId = 2002;
    selection.PROTOCOLId = 3;
    selection.AUTODETECT = 0;
    selection.PhoneNetwork = 555;  // not chooser's to write
    return selection;
}

class ChooserSelectionTest : public DeviceTest {};

}  // namespace

TEST_F(ChooserSelectionTest, WrittenSelectionReadsBackWithoutThePhoneNetwork) {
    CURRENT_SELECTION written = sample();
    ASSERT_TRUE(WriteSelection(&written));
    auto key = RegistryKey::open(Hive::LocalMachine, kConnection);
    ASSERT_TRUE(key);
    // Seven values for the seven fields that chooser owns; PhoneNetwork is the eighth and must
    // stay out.
    EXPECT_EQ(key->valueCount(), 7u);
    EXPECT_FALSE(key->getDword(u"PhoneNetwork"));

    CURRENT_SELECTION read;
    // A leftover value, to prove that reading resets the field to 0 and does not just leave it
    // alone.
    read.PhoneNetwork = 99;
    ASSERT_TRUE(ReadSelection(&read));
    written.PhoneNetwork = 0;
    EXPECT_EQ(0, std::memcmp(&read, &written, sizeof read));
}

TEST_F(ChooserSelectionTest, MissingOptionalValuesGetTheirDefaults) {
    CURRENT_SELECTION written = sample();
    ASSERT_TRUE(WriteSelection(&written));
    auto key = RegistryKey::open(Hive::LocalMachine, kConnection);
    for (const char16_t* name : {u"SIMId", u"PROTOCOLId", u"AUTODETECT"})
        key->deleteValue(name);
    CURRENT_SELECTION read{};
    ASSERT_TRUE(ReadSelection(&read));
    // The SIM falls back to the provider's id: 2001 is read, not the 2002 that was written and
    // deleted.
    EXPECT_EQ(read.SIMId, written.ISPId);
    EXPECT_EQ(read.PROTOCOLId, 0);  // the first run then asks for the connection kind
    EXPECT_EQ(read.AUTODETECT, 1);
}

TEST_F(ChooserSelectionTest, MissingKeyOrRequiredValueFails) {
    // Filled beforehand, so the zeros below show that a failed read clears the record.
    CURRENT_SELECTION read = sample();
    EXPECT_FALSE(ReadSelection(&read));
    EXPECT_EQ(read.ISPId, 0);
    EXPECT_EQ(read.AUTODETECT, 0);
    EXPECT_FALSE(ReadSelection(nullptr));
    EXPECT_FALSE(WriteSelection(nullptr));

    for (const char16_t* name : {u"ISPId", u"PHONEId", u"COUNTRYId", u"CONN_TYPEId"}) {
        CURRENT_SELECTION written = sample();
        // Written anew in each round, so that exactly one required value is absent at a time.
        ASSERT_TRUE(WriteSelection(&written));
        RegistryKey::open(Hive::LocalMachine, kConnection)->deleteValue(name);
        EXPECT_FALSE(ReadSelection(&read)) << "without " << plat::wideToUtf8(name);
    }
    // A value of another type counts as missing.
    CURRENT_SELECTION written = sample();
    ASSERT_TRUE(WriteSelection(&written));
    RegistryKey::open(Hive::LocalMachine, kConnection)->setString(u"COUNTRYId", u"49");
    EXPECT_FALSE(ReadSelection(&read));
}
