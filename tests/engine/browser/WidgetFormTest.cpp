/*
 * Fills in a form page like a user and checks what reaches the server and what survives leaving
 * the page. The pages come from a simulated proxy through the widget's real transport, so replies
 * arrive on another thread and the tests wait with waitForFormPage or waitForUrl. Controls are
 * found by walking the shown page's records to an element and asking FormControls for its window,
 * and UI scripts then type, click and tap on them. Because a window is made at the first paint and
 * again after a return to the page, the helpers look it up afresh on each call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/services/controls/OwnerDrawnCombo.h"
#include "engine/browser/LocalMemory.h"
#include "engine/browser/forms/FormControls.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/schemes/NavigationDispatch.h"
#include "engine/browser/store/history.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Painting.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/Window.h"
#include "tests/engine/browser/FormBuilder.h"
#include "tests/engine/browser/WidgetFixture.h"
#include "tests/support/Patience.h"
#include "tests/support/Screenshots.h"
#include "tools/proxy-sim/ProxySimulator.h"

using namespace qvr;
using namespace qvr::test;
using namespace plat::ui;

namespace {

const std::string kFormUrl = "http://www.example.com/form";
const std::string kOrderUrl = "http://www.example.com/order";
const std::string kFindUrl = "http://www.example.com/find";

// What the user enters.
const std::string kTypedName = "Ann & Bo=1";
// Both typed texts contain "&" and "=", the characters that also separate pairs in a query, to
// show that they pass through as typed. This one travels in the raw tail, so its spaces stay as
// well.
const std::string kTypedSearch = "red & blue=ok";

// What the proxy must receive. The request form's query is percent-encoded
// when the request is sent (a space becomes %20; "&" and "=" as typed stay);
// the tail form's pairs travel raw after the byte 0x01.
const std::string kOrderRequest = kOrderUrl + "?who=Ann%20&%20Bo=1&news=yes&size=l&colour=r&token=t%201&go=Send";
// The action URL, 0x01, the name "q", 0x01 and the typed text. The Find button has an empty name
// and adds no pair.
const std::string kFindRequest = kFindUrl +
                                 "\x01"
                                 "q\x01" +
                                 kTypedSearch;

// The forms of the page, and the elements of each (after the action URL).
enum { kOrderForm, kFindForm };
// These follow the order of the elements in formPage. The radio group counts as one element,
// kSize, and its buttons are numbered separately by kSmall to kLarge. A new element in the page
// needs its place here too.
enum { kWho, kNews, kSize, kColour, kToken, kSend, kReset };
enum { kQuery, kFind };
enum { kSmall, kMedium, kLarge };

// Rectangles inside a form are relative to the form's corner, while the labels use the block's
// coordinates. The name field has top 4 and bottom 23 in a form whose top is 26, so it lies at 30
// to 49, around its label at 32 to 48. The defaults the reset test expects are set here: an empty
// name and the radio "s" picked.
Bytes formPage() {
    std::vector<Node> body{
        run(8, 4, 230, 20, "Order a shirt"),
        run(8, 32, 76, 48, "Name"),
        run(8, 58, 76, 74, "News"),
        run(100, 58, 230, 74, "by mail"),
        run(8, 84, 76, 100, "Size"),
        run(100, 84, 116, 100, "S"),
        run(140, 84, 156, 100, "M"),
        run(180, 84, 196, 100, "L"),
        run(8, 110, 76, 126, "Colour"),
        formNode(RECT{0, 26, 239, 170},
                 {textField(RECT{80, 4, 229, 23}, "who", ""), checkBox(RECT{80, 32, 95, 47}, "news", "yes", false),
                  radioGroup("size", {radio(RECT{80, 58, 95, 73}, "s", true), radio(RECT{120, 58, 135, 73}, "m", false),
                                      radio(RECT{160, 58, 175, 73}, "l", false)}),
                  list(kFormDropDown, RECT{80, 82, 199, 101}, "colour", 0,
                       {option("b", "Blue"), option("g", "Green"), option("r", "Red")}),
                  hidden("token", "t 1"), button(kFormSubmit, RECT{80, 112, 149, 133}, "go", "Send", "Send"),
                  button(kFormReset, RECT{156, 112, 225, 133}, "", "", "Reset")},
                 true, kOrderUrl),
        run(8, 190, 76, 206, "Search"),
        formNode(RECT{0, 184, 239, 250},
                 {textField(RECT{80, 4, 229, 23}, "q", ""), button(kFormSubmit, RECT{80, 30, 149, 51}, "", "", "Find")},
                 false, kFindUrl),
    };
    return testPage(kFormUrl, "Order", 240, 300, std::move(body));
}

class WidgetFormTest : public WidgetTest {
protected:
    // The base class comes first because useProxy writes to the widget it builds, and the proxy is
    // started before its port is asked for.
    void SetUp() override {
        WidgetTest::SetUp();
        proxy.addUser("guest", "mobra");
        proxy.addPage(kFormUrl, formPage());
        // The result pages are stored under the complete expected request. A pair that is missing,
        // out of order or encoded differently asks for another URL, and the "Thanks" page does not
        // come.
        proxy.addPage(kOrderRequest, testPage(kOrderRequest, "Thanks", 240, 200, {run(8, 4, 230, 20, "Ordered")}));
        proxy.addPage(kFindRequest, testPage(kFindRequest, "Found", 240, 200, {run(8, 4, 230, 20, "Found")}));
        ASSERT_TRUE(proxy.start());
        useProxy(proxy.port(), "guest", "mobra");
        setActiveWindow(host);
    }

    // A test that stopped halfway may leave a request running or a drop-down open, so both are
    // ended while the widget still exists. The proxy stops last, after the widget that talks to it
    // is gone.
    void TearDown() override {
        zorbWidCancelRequest(widget, 1);
        qvrComboUnpopAll(nullptr);
        WidgetTest::TearDown();
        proxy.stop();
    }

    // The forms of the shown page lie in its block.
    uint8_t* formRecord(int index) {
        uint8_t* page = DocumentPage(current());
        if (!page) {
            return nullptr;
        }
        // Records lie one behind another, so the address of the page's next record is also the end
        // of its children. The block below is walked in the same way.
        const uint8_t* end = NextRecord(page);
        for (uint8_t* child = RecordData(page, kPageChildrenOffset); child < end; child = NextRecord(child)) {
            if (RecordKind(child) != kKindBlock) {
                continue;
            }
            const uint8_t* blockEnd = NextRecord(child);
            for (uint8_t* item = RecordData(child, kBlockChildrenOffset); item < blockEnd; item = NextRecord(item)) {
                // The count goes down at forms alone, since the kind is tested first. For index 1
                // the first form lowers it to 0 and the second form is returned.
                if (RecordKind(item) == kKindForm && index-- == 0) {
                    return item;
                }
            }
        }
        return nullptr;
    }
    // Child 0 of a form is its action URL, hence the 1 added: kWho, which is 0, is child 1.
    uint8_t* elementOf(int form, int index) { return childAt(formRecord(form), kFormChildrenOffset, index + 1); }
    // Gives null for an element without a window, which is the case before the first paint and for
    // the hidden field.
    HWND control(int form, int index) { return FormControls::controlOf(current(), elementOf(form, index)); }
    HWND radioControl(int index) {
        // The radios are children of the group's record, and here too child 0 is something else,
        // so kSmall is child 1.
        return FormControls::controlOf(current(), childAt(elementOf(kOrderForm, kSize), 4, index + 1));
    }
    int idOf(HWND c) { return getDlgCtrlID(c); }
    std::string textOf(HWND c) { return plat::wideToAnsi(windowText(c)); }

    // The form page is shown and painted: its controls are made by the first
    // paint after the load, which may come a little later than the load.
    bool waitForFormPage() {
        if (!waitForUrl(kFormUrl)) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + velmora::test::kPatience;
        // The name field stands for the whole page here: the controls are made by the paint, so
        // once it has a window the page has been painted.
        while (!control(kOrderForm, kWho) && std::chrono::steady_clock::now() < deadline) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return control(kOrderForm, kWho) != nullptr;
    }

    // A script that does not parse ends this helper, but the calling test goes on, as a failed
    // ASSERT returns from its own function. A command that fails while running is reported with
    // the script's message.
    void runScript(const std::string& text) {
        std::string error;
        auto script = UiScript::parse(text, error);
        ASSERT_TRUE(script) << error;
        Automation automation(std::move(*script));
        EXPECT_TRUE(automation.run()) << automation.failure();
    }
    void tap(POINT screen) { runScript("tap " + std::to_string(screen.x) + "," + std::to_string(screen.y) + "\n"); }

    // Opens the drop-down's list with a tap and taps the item with this text.
    void pickFromDropDown(HWND combo, const std::u16string& text) {
        RECT box{};
        ASSERT_TRUE(getWindowRect(combo, &box));
        tap(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
        // The open list is a window of its own that takes the focus, which is how it is found. If
        // the combo itself still had the focus, the tap opened nothing.
        HWND list = getFocus();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list, combo);
        // Starting at -1 searches the list from its first item, and the whole text has to match.
        const LRESULT position =
            sendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
        ASSERT_NE(position, LB_ERR);
        RECT item{};
        ASSERT_NE(sendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&item)),
                  LB_ERR);
        RECT client{};
        getClientRect(list, &client);
        // An item that is scrolled away still reports a rectangle, but outside the client area,
        // and a tap there would hit something else.
        ASSERT_GE(item.top, 0) << "the item is scrolled out of the list";
        ASSERT_LE(item.bottom, client.bottom) << "the item is scrolled out of the list";
        POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        // The item's rectangle is in the list's client coordinates, whereas tap expects screen
        // coordinates.
        clientToScreen(list, &centre);
        tap(centre);
    }

    // Used after typing and again after each return to the form. Red is position 2 because the
    // options are Blue, Green, Red.
    void expectFilledIn() {
        EXPECT_EQ(textOf(control(kOrderForm, kWho)), kTypedName);
        EXPECT_EQ(sendMessage(control(kOrderForm, kNews), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(sendMessage(radioControl(kSmall), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(sendMessage(radioControl(kLarge), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(qvrComboGetCurSel(control(kOrderForm, kColour)), 2);  // Red
    }

    proxysim::ProxySimulator proxy;
};

TEST_F(WidgetFormTest, AFilledInFormFromTheProxyIsSubmittedAndKeepsItsValuesWhenGoingBack) {
    // The call returns before the page is there; the reply comes on the transport's thread, so
    // waiting is needed before any control is touched.
    ASSERT_EQ(zorbWidGetURL(widget, kFormUrl.c_str(), 0), 0);
    ASSERT_TRUE(waitForFormPage());

    // Painting the page made the controls of both forms.
    for (int element : {kWho, kNews, kColour, kSend, kReset}) {
        EXPECT_NE(control(kOrderForm, element), nullptr) << element;
    }
    // The hidden field gets no window, yet its pair "token=t%201" is part of the expected request.
    EXPECT_EQ(control(kOrderForm, kToken), nullptr);
    for (int radio : {kSmall, kMedium, kLarge}) {
        EXPECT_NE(radioControl(radio), nullptr) << radio;
    }
    ASSERT_NE(control(kFindForm, kQuery), nullptr);

    // The scripts address controls by their dialog ids, one command per line; the text to type
    // runs to the end of its line, spaces included.
    runScript("type " + std::to_string(idOf(control(kOrderForm, kWho))) + " " + kTypedName + "\n" + "click " +
              std::to_string(idOf(control(kOrderForm, kNews))) + "\n" + "click " +
              std::to_string(idOf(radioControl(kLarge))) + "\n");
    pickFromDropDown(control(kOrderForm, kColour), u"Red");
    pump();
    expectFilledIn();
    EXPECT_TRUE(saveScreenshot(velmora::test::screenshotFolder() / "widget_form_filled_in.png"));

    // The loader hands out the values as a form-state record.
    uint8_t* record = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(widget->loader.sink.table->getCurrentRecords(&widget->loader.sink, &record, &length), 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(RecordKind(record), kKindFormState);
    EXPECT_EQ(RecordLength(record), length);
    // The record is a fresh copy that belongs to the caller.
    memFree(record);

    // Covered by another page, the controls become kept values; back again,
    // they come back with them.
    server.pages["wtest:over"] = testPage("wtest:over", "Over", 240, 200);
    NavigationParams over;
    // Placed over the form, whose document stays on the stack below, so the count becomes 2.
    over.placement = kPlaceOver;
    // The covering page adds no history entry, so the form's entry remains the latest one.
    over.newHistory = 0;
    ASSERT_EQ(NavigationDispatch::process().navigate("wtest:over", &over, &widget->loader.sink), 0);
    pump();
    ASSERT_EQ(stackSize(), 2);
    EXPECT_EQ(DocumentUrl(current()), std::string("wtest:over"));
    ASSERT_EQ(zorbHstPrevious(widget), 0);
    ASSERT_TRUE(waitForFormPage());
    expectFilledIn();

    // Send: the proxy receives the pairs in order, the check box and the
    // picked radio and option among them, the other submit button not.
    const size_t before = proxy.requests().size();
    runScript("click " + std::to_string(idOf(control(kOrderForm, kSend))) + "\n");
    const bool ordered = waitForUrl(kOrderRequest);
    std::vector<proxysim::SeenRequest> seen = proxy.requests();
    // Guards the next check: without a new request, back() would show the one that fetched the
    // form.
    ASSERT_GT(seen.size(), before);
    EXPECT_EQ(seen.back().url, kOrderRequest);
    // Asserted after the URL check, so that a wrongly built request is reported with the text the
    // proxy received and not just as a timeout.
    ASSERT_TRUE(ordered);

    // Back to the form: the values the user entered are there again.
    ASSERT_EQ(zorbHstPrevious(widget), 0);
    ASSERT_TRUE(waitForFormPage());
    expectFilledIn();

    // The second form sends its pairs as the request's raw tail.
    runScript("type " + std::to_string(idOf(control(kFindForm, kQuery))) + " " + kTypedSearch + "\n" + "click " +
              std::to_string(idOf(control(kFindForm, kFind))) + "\n");
    // As above, the result is kept until the received URL has been compared.
    const bool found = waitForUrl(kFindRequest);
    seen = proxy.requests();
    EXPECT_EQ(seen.back().url, kFindRequest);
    EXPECT_TRUE(found);
}

TEST_F(WidgetFormTest, ResetInTheWidgetBringsBackTheDefaults) {
    ASSERT_EQ(zorbWidGetURL(widget, kFormUrl.c_str(), 0), 0);
    ASSERT_TRUE(waitForFormPage());
    runScript("type " + std::to_string(idOf(control(kOrderForm, kWho))) + " changed\n" + "click " +
              std::to_string(idOf(radioControl(kMedium))) + "\n");
    // Picking M clears the S that the page had preselected, so the later check on S proves that
    // the reset brought it back.
    EXPECT_EQ(sendMessage(radioControl(kSmall), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    runScript("click " + std::to_string(idOf(control(kOrderForm, kReset))) + "\n");
    pump();
    EXPECT_EQ(textOf(control(kOrderForm, kWho)), "");
    EXPECT_EQ(sendMessage(radioControl(kSmall), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(sendMessage(radioControl(kMedium), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

}  // namespace
