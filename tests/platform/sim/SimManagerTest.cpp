/*
 * Checks the text form of a scripted SIM card and the handle-based calls that read it. The first
 * test parses and formats cards in memory. The second saves a card, after which
 * SimManager::initialize finds it and hands out the handle that readRecord needs until
 * deinitialize ends it. Results are compared as SIM_E_ codes, with 0 for success.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/SimCard.h"
#include "platform/sim/SimManager.h"
#include "tests/support/DeviceFixture.h"

using namespace plat;
using namespace plat::sim;

TEST(SimCardTest, ParsesFilesAndFaults) {
    // Two of the six [file] sections survive. Ids and data accept either hex case, and data bytes
    // may be spaced or run together, so 0102AbFF becomes four bytes.
    SimCard card = SimCard::parse(
        "[sim]\npresent=1\ninit-error=0x80E10077\n"
        "[file]\nid=6F07\ndata=08 29 26 10\nerror=-5\n"
        "[file]\nid=6f46\ndata=0102AbFF\n"
        "[file]\nid=6F07x\ndata=00\n"  // bad id
        "[file]\nid=1FFFF\ndata=00\n"  // id beyond 16 bits
        "[file]\nid=6F38\ndata=0 1\n"  // a lone digit
        "[file]\nid=6F39\ndata=zz\n");
    EXPECT_TRUE(card.present);
    // The code has its top bit set, so the cast to LONG gives the signed form that initError is
    // compared in.
    EXPECT_EQ(card.initError, LONG(0x80E10077));
    ASSERT_EQ(card.files.size(), 2u);
    EXPECT_EQ(card.files[0].id, 0x6F07u);
    EXPECT_EQ(card.files[0].data, (std::vector<BYTE>{0x08, 0x29, 0x26, 0x10}));
    EXPECT_EQ(card.files[0].readError, -5);
    EXPECT_EQ(card.files[1].data, (std::vector<BYTE>{0x01, 0x02, 0xAB, 0xFF}));
    EXPECT_FALSE(SimCard::parse("[sim]\npresent=0\n").present);

    SimCard again = SimCard::parse(card.format());
    EXPECT_EQ(again.format(), card.format());
    EXPECT_EQ(again.files[0].readError, -5);
}

class SimManagerTest : public velmora::test::DeviceTest {};

TEST_F(SimManagerTest, ReadsTransparentFilesOfTheScriptedCard) {
    HSIM sim = 0;
    EXPECT_EQ(SimManager::initialize(0, &sim), SIM_E_NOSIM);  // no card scripted

    SimCard card;
    // The present flag is not set here, so the successful initialize below depends on a default
    // SimCard counting as inserted.
    card.files.push_back({kEfImsi, {0x08, 0x29, 0x26, 0x10, 0x32}, 0});
    ASSERT_EQ(card.save(), 0u);
    ASSERT_EQ(SimManager::initialize(0, &sim), 0);

    BYTE buffer[9] = {};
    // Starting at 99, a value neither read should produce, shows that the call really stores the
    // count.
    DWORD read = 99;
    ASSERT_EQ(SimManager::readRecord(sim, kEfImsi, SIM_RECORDTYPE_TRANSPARENT, 0, buffer, sizeof buffer, &read), 0);
    EXPECT_EQ(read, 5u);  // the file is shorter than the buffer
    EXPECT_EQ(buffer[4], 0x32);
    // A buffer smaller than the file is not an error: two of the five bytes are read and the count
    // says 2.
    ASSERT_EQ(SimManager::readRecord(sim, kEfImsi, SIM_RECORDTYPE_TRANSPARENT, 0, buffer, 2, &read), 0);
    EXPECT_EQ(read, 2u);

    // These failures are checked while the handle is still valid, so each code comes from the
    // missing file, the record type or the null buffer.
    EXPECT_EQ(SimManager::readRecord(sim, 0x6F46, SIM_RECORDTYPE_TRANSPARENT, 0, buffer, 9, &read), SIM_E_FILENOTFOUND);
    EXPECT_EQ(SimManager::readRecord(sim, kEfImsi, 2, 1, buffer, 9, &read), SIM_E_BADPARAM);
    EXPECT_EQ(SimManager::readRecord(sim, kEfImsi, SIM_RECORDTYPE_TRANSPARENT, 0, nullptr, 9, &read), SIM_E_BADPARAM);
    EXPECT_EQ(SimManager::deinitialize(sim), 0);
    // A handle ends with its first deinitialize; releasing it again or reading through it then
    // reports a bad handle, even though the card is still saved.
    EXPECT_EQ(SimManager::deinitialize(sim), SIM_E_BADHANDLE);
    EXPECT_EQ(SimManager::readRecord(sim, kEfImsi, SIM_RECORDTYPE_TRANSPARENT, 0, buffer, 9, &read), SIM_E_BADHANDLE);
    EXPECT_EQ(SimManager::initialize(0, nullptr), SIM_E_BADPARAM);
}
