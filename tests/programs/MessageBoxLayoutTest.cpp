// Every text the programs a person uses on the device (the assistant chooser
// with the connection dialogs it opens, the browser QVRWeb, the administration
// sheet VelmoraAdmin) may show in a message box, in every language they hold,
// laid out as the box shows it: every line of the text inside the box, the
// box inside the work area between the navigation bar and the menu bar, and
// the buttons of every language below the text, side by side, each wide
// enough for its caption. Measured with the faces the screen draws with.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "admin/AdminResources.h"
#include "assistant/ChooserResources.h"
#include "browser/BrowserModule.h"
#include "core/connection/dialogs/ConnectionDialogTemplates.h"
#include "core/connection/dialogs/NetworkDialogTemplates.h"
#include "core/services/QvrResourceModule.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/StockObjects.h"
#include "platform/gdi/Surface.h"
#include "platform/text/WideText.h"
#include "platform/ui/MessageBoxWindow.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Window.h"
#include "tests/programs/ProgramTestName.h"

namespace velmora::test {
namespace {

using plat::ui::MessageBoxButton;
using plat::ui::MessageBoxLayout;

constexpr UINT kLastStringId = 0xFFFF;
// English, German, French, Italian, Spanish.
constexpr DWORD kLanguages[] = {0x09, 0x07, 0x0C, 0x10, 0x0A};
// The box types with the most buttons.
constexpr UINT kBoxTypes[] = {plat::ui::MB_YESNOCANCEL, plat::ui::MB_ABORTRETRYIGNORE};

struct Program {
    const char* name;
    std::function<plat::ui::ResourceModule&()> module;
};

const Program kPrograms[] = {
    {"chooser", []() -> plat::ui::ResourceModule& { return chooserResources(); }},
    {"connection dialogs",
     []() -> plat::ui::ResourceModule& {
         AddConnectionDialogs();
         AddNetworkDialogs();
         return qvrResourceModule();
     }},
    {"QVRWeb", []() -> plat::ui::ResourceModule& { return qvrweb::browserModule(); }},
    {"VelmoraAdmin", []() -> plat::ui::ResourceModule& { return admin::adminResourceModule(); }},
};

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string str(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// What a person could not see of `text` in its box: "" when everything shows.
std::string faultOf(std::u16string_view text, const std::vector<MessageBoxButton>& buttons) {
    const MessageBoxLayout layout = plat::ui::messageBoxLayout(text, buttons);
    RECT area = plat::ui::workArea();
    area.bottom -= plat::ui::kMenuBarHeight;
    if (!inside(layout.box, area)) {
        return "box " + str(layout.box) + " leaves the work area " + str(area);
    }
    const RECT client{0, 0, layout.box.right - layout.box.left, layout.box.bottom - layout.box.top};
    auto surface = plat::gdi::Surface::create(1, 1);
    plat::gdi::DeviceContext dc(surface);
    dc.selectFont(plat::gdi::systemFont());
    RECT needed{0, 0, layout.text.right - layout.text.left, 0};
    dc.drawText(text, needed, plat::gdi::DT_CALCRECT | plat::gdi::DT_WORDBREAK | plat::gdi::DT_NOPREFIX);
    if (needed.bottom > layout.text.bottom - layout.text.top || needed.right > layout.text.right - layout.text.left) {
        return "text needs " + std::to_string(needed.right) + "x" + std::to_string(needed.bottom) + " pixels, has " +
               str(layout.text);
    }
    if (!inside(layout.text, client)) {
        return "text " + str(layout.text) + " leaves the box " + str(client);
    }
    if (layout.buttons.size() != buttons.size()) {
        return std::to_string(layout.buttons.size()) + " places for " + std::to_string(buttons.size()) + " buttons";
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const RECT& place = layout.buttons[i];
        const std::string name = "button \"" + plat::wideToUtf8(buttons[i].text) + "\" " + str(place);
        if (!inside(place, client) || place.top < layout.text.bottom) {
            return name + " is not in the box below the text";
        }
        if (i > 0 && place.left < layout.buttons[i - 1].right) {
            return name + " lies on the button before it";
        }
        const LONG width = dc.textExtent(buttons[i].text).cx;
        if (width > place.right - place.left) {
            return name + " is too narrow for its caption (" + std::to_string(width) + " pixels)";
        }
    }
    return "";
}

class MessageBoxLayoutTest : public ::testing::TestWithParam<Program> {};

TEST_P(MessageBoxLayoutTest, EveryTextShowsInFullWithTheButtonsOfEveryLanguage) {
    const plat::ui::ResourceModule& module = GetParam().module();
    std::string all;
    size_t texts = 0;
    for (UINT id = 0; id <= kLastStringId; ++id) {
        const std::optional<std::u16string> text = module.string(id);
        if (!text || text->empty()) {
            continue;
        }
        ++texts;
        for (DWORD language : kLanguages) {
            for (UINT type : kBoxTypes) {
                const std::string fault = faultOf(*text, plat::ui::messageBoxButtons(type, language));
                if (!fault.empty()) {
                    all += "string " + std::to_string(id) + " \"" + plat::wideToUtf8(*text) + "\" (language " +
                           std::to_string(language) + "): " + fault + "\n";
                }
            }
        }
    }
    EXPECT_GT(texts, 0u);
    EXPECT_TRUE(all.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(Programs, MessageBoxLayoutTest, ::testing::ValuesIn(kPrograms), ProgramTestName());

}  // namespace
}  // namespace velmora::test
