/*
 * Checks how message texts are chosen from the device's LCID value and how they are shown. The
 * locale is changed between calls and takes effect at once, and a text that a language lacks
 * results in no box.
 */
#include "deploy/zipper/ZipperMessages.h"

#include <gtest/gtest.h>

#include "tests/deploy/zipper/ZipperDevice.h"
#include "tests/support/DeviceFixture.h"

namespace {

using namespace zipper_test;

class ZipperMessagesTest : public velmora::test::DeviceTest {};

TEST_F(ZipperMessagesTest, LanguageFollowsTheSystemLocale) {
    struct Case {
        DWORD lcid;
        UINT offset;
        const char16_t* archiveError;
    };
    // The last case, 0x0413, is a language without texts of its own and falls back to the English
    // ones at offset 0.
    const Case cases[] = {
        {0x0409, 0, u"Archive error"},      {0x0407, 100, u"Archivfehler"},     {0x0410, 200, u"Errore nell'archivio"},
        {0x040C, 300, u"Erreur d'archive"}, {0x0C0A, 400, u"Error de archivo"}, {0x0413, 0, u"Archive error"},
    };
    for (const auto& c : cases) {
        setDeviceValue(u"LCID", c.lcid);
        // The low ten bits are the primary language: 0x0C0A gives 0x0A, so the regional variant
        // plays no part.
        EXPECT_EQ(ZipperMessages::languageOffset(c.lcid & 0x3FF), c.offset);
        EXPECT_EQ(ZipperMessages::text(IDS_ARCHIVE_ERROR), c.archiveError);
    }
}

TEST_F(ZipperMessagesTest, CaptionsAndTheMissingFrenchText) {
    MessageLog log;
    ZipperMessages::show(IDS_INSTALLED);
    ZipperMessages::show(IDS_NO_SPACE);
    ASSERT_EQ(log.shown().size(), 2u);
    EXPECT_EQ(log.shown()[0].text, u"Velmora successfully installed!");
    EXPECT_EQ(log.shown()[0].caption, u"Velmora");
    // Only this flag is tested; others may be set beside it.
    EXPECT_EQ(log.shown()[0].flags & plat::ui::MB_SETFOREGROUND, plat::ui::MB_SETFOREGROUND);
    EXPECT_EQ(log.shown()[1].caption, u"Zipper");

    setDeviceValue(u"LCID", 0x040C);
    ZipperMessages::show(IDS_NO_SPACE);
    // The count stays at 2, so the French success message below becomes entry 2.
    EXPECT_EQ(log.shown().size(), 2u);
    ZipperMessages::show(IDS_INSTALLED);
    ASSERT_EQ(log.shown().size(), 3u);
    EXPECT_EQ(log.shown()[2].text, u"Velmora a été installé avec succès !");
}

}  // namespace
