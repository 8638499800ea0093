/*
 * Calls the entries of a host callback table directly and compares what they return with what
 * reaches the widget's event proc. The fixture attaches the host to the instance made by
 * LoaderTest and collects device id parts in a static vector, while events land in the base
 * fixture's list. The answer to the connection question comes from connectionAnswer, which the
 * base event proc copies out. The last test destroys the widget first and then goes on calling
 * through the host pointer it still holds.
 */
#include "engine/browser/widget/WidgetHostCallbacks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/browser/widget/DeviceCapabilities.h"
#include "engine/transport/vosk.h"
#include "tests/engine/browser/LoaderFixture.h"

namespace qvr::test {
namespace {

class HostCallbacksTest : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        host = HostCallbacksAttach(instance);
        // Replaces the registration made by the base SetUp, which passed null as the third
        // argument. The lambda has no captures, so it can serve as a plain function pointer, and
        // for that reason the vector it fills is static.
        WidgetSetEventProc(instance, eventProc, [](uint32_t value) { deviceIdParts.push_back(value); });
        // The vector outlives a single test, so parts left by an earlier one are dropped here.
        deviceIdParts.clear();
    }
    HostCallbacks* host = nullptr;
    static std::vector<uint32_t> deviceIdParts;
};

std::vector<uint32_t> HostCallbacksTest::deviceIdParts;

TEST(DeviceCapabilities, AlwaysTheSameSeventeenBytes) {
    const uint8_t expected[13] = {0x03, 0x30, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x08, 0x01, 0x00, 0x01, 0x00};
    for (int i = 0; i < 2; ++i) {
        // The record is filled with 0xAA first, so a byte that the call leaves unwritten shows up
        // in the comparisons. The 4-byte mask and the 13 bytes of c make the seventeen.
        CapabilityRecord record;
        record.optionMask = 0xAAAAAAAA;
        std::memset(record.c, 0xAA, sizeof record.c);
        EXPECT_EQ(get_device_capabilities(&record), 1);
        EXPECT_EQ(record.optionMask, 15u);
        EXPECT_EQ(std::memcmp(record.c, expected, sizeof expected), 0);
    }
    EXPECT_EQ(get_device_capabilities(nullptr), 0);
}

TEST_F(HostCallbacksTest, TheConnectionQuestionGoesOnOnlyForAnAnswerOfOne) {
    const struct {
        uint32_t answer;
        uint8_t proceed;
    } cases[] = {{1, 1}, {0, 0}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        events.clear();
        connectionAnswer = c.answer;
        // 0xFF matches neither expected value, so the check fails if the callback leaves the byte
        // alone.
        uint8_t proceed = 0xFF;
        EXPECT_EQ(host->table->askConnection(host, "http://a.example/", &proceed), kHostOk);
        EXPECT_EQ(proceed, c.proceed);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].event, kEventConnectionNeeded);
        EXPECT_EQ(events[0].url, "http://a.example/");
        EXPECT_EQ(events[0].words[0], 0u);
    }
    // Without an event proc nobody says yes.
    WidgetSetEventProc(instance, nullptr, nullptr);
    uint8_t proceed = 0xFF;
    EXPECT_EQ(host->table->askConnection(host, "http://a.example/", &proceed), kHostOk);
    EXPECT_EQ(proceed, 0);
}

TEST_F(HostCallbacksTest, CredentialsAreHandedOutAsFreshCopies) {
    const char digest[41] = "0123456789ABCDEF0123456789ABCDEF01234567";
    WidgetSetCredentials(instance, "mobra", digest);
    ce_handle* buffer = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(host->table->getPasswordDigest(host, &buffer, &length), kHostOk);
    ASSERT_EQ(length, 40u);
    EXPECT_EQ(buffer->length, 40u);
    EXPECT_EQ(std::memcmp(buffer->data, digest, 40), 0);
    // The caller owns the handle it was given and frees it before the variable is used again for
    // the user name.
    ce_handle_free(&buffer);

    ASSERT_EQ(host->table->getUserName(host, &buffer, &length), kHostOk);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(std::memcmp(buffer->data, "mobra", 6), 0);
    ce_handle_free(&buffer);

    // A 70-character name is kept to 63 characters and its NUL.
    WidgetSetCredentials(instance, std::string(70, 'u').c_str(), digest);
    ASSERT_EQ(host->table->getUserName(host, &buffer, &length), kHostOk);
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(buffer->data[63], 0);
    ce_handle_free(&buffer);

    CapabilityRecord capabilities;
    EXPECT_EQ(host->table->getCapabilities(host, &capabilities), kHostOk);
    EXPECT_EQ(capabilities.optionMask, 15u);
}

TEST_F(HostCallbacksTest, ProgressCarriesTheFourWordsOnlyWhileReceiving) {
    const uint32_t words[4] = {100, 2000, 1, 3};
    host->table->onProgress(host, kPhaseReceiving, words);
    host->table->onProgress(host, kPhaseSending, words);
    ASSERT_EQ(events.size(), 2u);
    for (const SeenEvent& e : events) {
        EXPECT_EQ(e.event, kEventProgress);
        EXPECT_EQ(e.words[0], reinterpret_cast<uintptr_t>(instance));
    }
    // The second word differs by phase, 15 for receiving and 8 for sending. The values 100, 2000,
    // 1 and 3 come through in the first event, while the second has zeros in their place although
    // the same array was passed.
    EXPECT_EQ(events[0].words, (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(instance), 15, 100, 2000, 1, 3}));
    EXPECT_EQ(events[1].words, (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(instance), 8, 0, 0, 0, 0}));

    host->table->setDeviceIdPart(host, 0x2A);
    EXPECT_EQ(deviceIdParts, std::vector<uint32_t>{0x2A});
    EXPECT_EQ(host->table->release(host), kHostOk);

    WidgetSetEventProc(instance, nullptr, nullptr);
    // With no event proc set, a null words pointer is accepted and the count stays at the two
    // events from above.
    host->table->onProgress(host, kPhaseSending, nullptr);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(HostCallbacksTest, ADestroyedWidgetIsNoLongerAsked) {
    WidgetInstanceDestroy(instance);
    // TearDown destroys whatever instance holds, so the pointer is cleared to keep the widget from
    // being destroyed twice.
    instance = nullptr;
    ce_handle* buffer = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(host->table->getUserName(host, &buffer, &length), kHostNoWidget);
    EXPECT_EQ(host->table->getPasswordDigest(host, &buffer, &length), kHostNoWidget);
    EXPECT_EQ(buffer, nullptr);
    uint8_t proceed = 0xFF;
    // Unlike the credential calls, the question still reports kHostOk without a widget; the
    // refusal shows only in the proceed byte.
    EXPECT_EQ(host->table->askConnection(host, "http://a.example/", &proceed), kHostOk);
    EXPECT_EQ(proceed, 0);
    host->table->setDeviceIdPart(host, 1);
    EXPECT_TRUE(deviceIdParts.empty());
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace qvr::test
