// Every dialog and property sheet page of the three programs a person uses on
// the device (the assistant chooser with the connection dialogs it opens,
// the browser QVRWeb, the administration sheet VelmoraAdmin) as the screen
// shows them: no control under the navigation bar, the menu bar or a sheet's
// tab strip, none outside the screen, and every caption readable in full.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "admin/AdminResources.h"
#include "assistant/ChooserResources.h"
#include "assistant/ChooserViewResources.h"
#include "assistant/MailAccountView.h"
#include "browser/BrowserModule.h"
#include "browser/SettingsSheet.h"
#include "core/connection/dialogs/ConnectionDialogTemplates.h"
#include "core/connection/dialogs/NetworkDialogTemplates.h"
#include "core/services/QvrResourceModule.h"
#include "tests/programs/DialogLayout.h"

namespace velmora::test {
namespace {

struct Program {
    const char* name;
    std::function<plat::ui::ResourceModule&()> module;
    ChildTemplates children;
    std::vector<RunTimeCaptions> captions;  // what the program writes into its controls
    plat::ui::PFNPROPSHEETCALLBACK sheetCallback;  // the program's own, which may give a sheet its menu bar
};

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
     ChildTemplates::FormViews, {}, nullptr},
    {"QVRWeb", []() -> plat::ui::ResourceModule& { return qvrweb::browserModule(); }, ChildTemplates::SheetPages, {},
     qvrweb::SheetCallback},
    // The administration sheet has no menu bar.
    {"VelmoraAdmin", []() -> plat::ui::ResourceModule& { return admin::adminResourceModule(); },
     ChildTemplates::SheetPages, {}, nullptr},
};

class DialogLayoutTest : public ::testing::TestWithParam<Program> {};

TEST_P(DialogLayoutTest, EveryControlIsSeenAndEveryCaptionFits) {
    const Program& program = GetParam();
    std::string all;
    for (const std::string& fault : dialogLayoutFaults(program.module(), program.children, program.captions,
                                                          program.sheetCallback)) {
        all += fault + "\n";
    }
    EXPECT_TRUE(all.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(Programs, DialogLayoutTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace velmora::test
