// Every dialog and property sheet page of the three programs a person uses on
// the device (the assistant chooser with the connection dialogs it opens,
// the browser QVRWeb, the administration sheet VelmoraAdmin) as the screen
// shows them: no control under the navigation bar, the menu bar or a sheet's
// tab strip, none outside the screen, and every caption readable in full.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "admin/AdminIds.h"
#include "admin/AdminResources.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/MailAccountView.h"
#include "browser/BrowserModule.h"
#include "browser/BrowserResourceIds.h"
#include "browser/SettingsResources.h"
#include "browser/SettingsSheet.h"
#include "core/connection/dialogs/ConnectionDialogTemplates.h"
#include "core/connection/dialogs/NetworkDialogTemplates.h"
#include "core/services/QvrResourceModule.h"
#include "tests/programs/DialogLayout.h"
#include "tests/programs/ProgramTestName.h"

namespace velmora::test {
namespace {

struct Program {
    const char* name;
    std::function<plat::ui::ResourceModule&()> module;
    ChildTemplates children;
    std::vector<RunTimeCaptions> captions;  // what the program writes into its controls
    std::function<std::vector<Sheet>()> sheets;
};

// The browser's Settings and Open sheets in each language that has them,
// each with the "Edit" menu bar that the browser gives its sheets.
std::vector<Sheet> browserSheets() {
    const plat::ui::ResourceModule& module = qvrweb::browserModule();
    std::vector<Sheet> sheets;
    for (UINT offset : {0u, 10000u, 20000u, 25000u, 30000u}) {
        for (std::vector<UINT> pages :
             {std::vector<UINT>{qvrweb::IDD_SETTINGS_CUSTOM, qvrweb::IDD_SETTINGS_ADVANCED},
              std::vector<UINT>{qvrweb::IDD_URL_PAGE, qvrweb::IDD_BOOKMARKS_PAGE, qvrweb::IDD_DROVIXS_PAGE}}) {
            for (UINT& id : pages) {
                id += offset;
            }
            if (module.hasDialog(pages.front())) {
                sheets.push_back(Sheet{pages, qvrweb::SheetCallback});
            }
        }
    }
    return sheets;
}

// The administration sheet has no menu bar.
std::vector<Sheet> adminSheets() {
    return {Sheet{{admin::IDD_APP_PAGE, admin::IDD_ACCESS_PAGE, admin::IDD_NETWORK_PAGE, admin::IDD_IMPORT_EXPORT_PAGE},
                  nullptr}};
}

// The mail form's New button reads "Save" while an account is added, its
// Modify button while one is changed.
const std::vector<RunTimeCaptions> kChooserCaptions = {
    {kMailForm, kNewButton, {kTextNew, kTextSave}},
    {kMailForm, kModifyButton, {kTextModify, kTextSave}},
};

const Program kPrograms[] = {
    {"chooser", []() -> plat::ui::ResourceModule& { return chooserResources(); }, ChildTemplates::FormViews,
     kChooserCaptions, nullptr},
    {"connection dialogs",
     []() -> plat::ui::ResourceModule& {
         AddConnectionDialogs();
         AddNetworkDialogs();
         return qvrResourceModule();
     },
     ChildTemplates::FormViews,
     {},
     nullptr},
    {"QVRWeb",
     []() -> plat::ui::ResourceModule& { return qvrweb::browserModule(); },
     ChildTemplates::SheetPages,
     {},
     browserSheets},
    {"VelmoraAdmin",
     []() -> plat::ui::ResourceModule& { return admin::adminResourceModule(); },
     ChildTemplates::SheetPages,
     {},
     adminSheets},
};

class DialogLayoutTest : public ::testing::TestWithParam<Program> {};

TEST_P(DialogLayoutTest, EveryControlIsSeenAndEveryCaptionFits) {
    const Program& program = GetParam();
    std::string all;
    for (const std::string& fault : dialogLayoutFaults(program.module(), program.children, program.captions,
                                                       program.sheets ? program.sheets() : std::vector<Sheet>{})) {
        all += fault + "\n";
    }
    EXPECT_TRUE(all.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(Programs, DialogLayoutTest, ::testing::ValuesIn(kPrograms), ProgramTestName());

}  // namespace
}  // namespace velmora::test
