// The personal network settings dialog and the provider settings dialog's
// GPRS page, saved as PNG screenshots (build/.../screenshots/) for a look by
// eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/connection/dialogs/NetworkSettingsExports.h"
#include "tests/core/connection/ConnectionFixture.h"
#include "tests/support/Screenshots.h"

using namespace velmora::test;

// Adds nothing to the fixture; it only gives the screenshots a suite name of their own, so they
// can be run apart from the other dialog tests.
class NetworkDialogsScreenshot : public ConnectionTest {};

TEST_F(NetworkDialogsScreenshot, PersonalNetworkAndProviderSettings) {
    writeSelection(kCableConnType, 3);
    std::string personal = screenshotPath("personal_network_settings.png");
    // The fields are filled in so that the picture shows a dialog in use. The final click cancels,
    // hence IDCANCEL.
    expectScript(
        "expect-dialog #1146\nclick 1064\ntype 1006 webuser\ntype 1007 secret\ntype 1067 web.example\n"
        "type 1068 10\ntype 1069 0\ntype 1070 0\ntype 1071 1\nscreenshot " +
        personal + "\nclick 2\n");
    EXPECT_EQ(DoDialog(0), IDCANCEL);
    // Only proves that a picture was written; how it looks is left to the eye.
    EXPECT_GT(std::filesystem::file_size(personal), 0u);

    std::string provider = screenshotPath("network_settings_gprs.png");
    // The GPRS page has to be selected before the picture is taken.
    expectScript("expect-dialog #1142\nselect 1055 1\nscreenshot " + provider + "\nclick 2\n");
    EXPECT_EQ(EditNewNetworkDlg(kIspId), IDCANCEL);
    EXPECT_GT(std::filesystem::file_size(provider), 0u);
}
