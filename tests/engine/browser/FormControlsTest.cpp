/*
 * Checks form controls end to end on documents assembled from hand-built records. Painting a
 * document creates the child windows for the elements in view, UI scripts or direct calls then act
 * on them, and the window procedure hands clicks to the form code. A submission ends in a
 * recording scheme factory, which stores the URL and refuses the request, so a test can compare it
 * as text. The fixture owns the record bytes, the document and the surface; a document must be
 * loaded and painted before controls or form state are looked up. A second suite exercises the
 * form-state record on bytes alone, without a window.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/services/controls/OwnerDrawnButtons.h"
#include "core/services/controls/OwnerDrawnCombo.h"
#include "engine/browser/LocalMemory.h"
#include "engine/browser/forms/DocumentForms.h"
#include "engine/browser/forms/FormControls.h"
#include "engine/browser/forms/FormElement.h"
#include "engine/browser/forms/FormStateRecord.h"
#include "engine/browser/forms/FormSubmission.h"
#include "engine/browser/forms/ImageButton.h"
#include "engine/browser/page/Document.h"
#include "engine/browser/page/DrawingSurface.h"
#include "engine/browser/page/EngineServices.h"
#include "engine/browser/page/LayoutRecords.h"
#include "engine/browser/page/Loader.h"
#include "engine/browser/page/PagePainter.h"
#include "engine/browser/page/PageRecord.h"
#include "engine/browser/schemes/SchemeRegistry.h"
#include "engine/browser/widget/EngineModule.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Surface.h"
#include "platform/text/WideText.h"
#include "platform/ui/Automation.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "tests/engine/browser/FormBuilder.h"
#include "tests/engine/browser/PageBuilder.h"
#include "tests/support/DeviceFixture.h"

using namespace qvr;
using namespace qvr::test;
using namespace plat::ui;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 320;
const std::string kAction = "http://example.com/go";

// --- Form element records --------------------------------------------------

Node formOf(RECT r, std::vector<Node> elements, bool requestForm = true, const std::string& action = kAction) {
    // The action URL becomes the form's first child, which is why elementAt adds 1 to its index.
    // An empty action leaves that child out and moves the elements down by one.
    return formNode(r, std::move(elements), requestForm, action);
}

// --- What a submission navigates to ----------------------------------------

struct Navigation {
    std::string url;
    // Held by value, because the factory only receives a pointer and the tests look at the
    // parameters after the navigation has returned.
    NavigationParams params;
};
// Shared by all tests of the process, since the factory callbacks have no fixture to write to;
// SetUp empties it so that counts such as "exactly one navigation" hold per test.
std::vector<Navigation> g_navigations;

// The factory is a global object, so both table entries that use this keep no count and give the
// same 1 whatever happens.
int32_t lasting(SchemeFactory*) { return 1; }
int32_t recordRequest(SchemeFactory*, const char* url, int32_t, int32_t, NavigationParams* params) {
    g_navigations.push_back({url, *params});
    return -1;  // no request: the navigation ends here
}
// The output pointer is cleared before failing, so the caller never sees an old value in it.
int32_t noFetcher(SchemeFactory*, NavRequest*, Fetcher** fetcher) {
    *fetcher = nullptr;
    return -1;
}
// The entries are positional: their order must follow the declaration of SchemeFactoryTable.
const SchemeFactoryTable kRecordingTable{lasting, lasting, recordRequest, noFetcher};
SchemeFactory g_recordingFactory{&kRecordingTable};

// --- The fixture: a widget-like window, a document, painting ----------------

class FormControlsTest : public velmora::test::DeviceTest {
protected:
    // The window procedure is a static callback without an object, so it reaches the running
    // fixture through this pointer. It is null between tests, and windowProc checks for that.
    static FormControlsTest* active;

    void SetUp() override {
        DeviceTest::SetUp();
        // SetUp runs for each test, but the scheme factory and the window classes stay registered
        // for the whole process. The static initialiser makes the registration happen once, on the
        // first test.
        static const bool once = [] {
            registerImageButtonClass(engineInstance());
            int32_t id = 0;
            // Form actions in these tests are http URLs, so this routes their navigations to
            // recordRequest instead of to a real fetch.
            RegisterSchemeFactory(&g_recordingFactory, "http", &id);
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = windowProc;
            windowClass.lpszClassName = u"FormTestWidget";
            registerClass(windowClass);
            return true;
        }();
        (void)once;
        g_navigations.clear();
        active = this;
        window = createWindow(0, u"FormTestWidget", u"Forms", WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        setActiveWindow(window);
        surface = DrawingSurface{window, &dc, nullptr};
        // Must be done before a document is released, because freeDocument passes these services
        // to DocumentFree.
        FormControls::provideServices(services);
    }

    // The document goes first, while the window that holds its controls still exists. The fixture
    // pointer is cleared only after the windows are gone, and the base class, set up first, is
    // torn down last.
    void TearDown() override {
        freeDocument();
        destroyWindow(window);
        btnexDestroyAll();
        chkexDestroyAll();
        qvrComboDestroyAll();
        destroyAllWindowsOfThread();
        active = nullptr;
        DeviceTest::TearDown();
    }

    static LRESULT windowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        if (message == WM_COMMAND || message == WM_DRAWITEM) {
            // A message taken here skips the check box handler but still reaches the click test
            // below, which is how the form code hears of radio clicks and can update the rest of
            // the group. A message taken by chkexSendMessage returns at once and is not passed on
            // as a form command.
            const bool radio = btnexSendMessage(message, wParam, lParam, &result);
            if (!radio && chkexSendMessage(message, wParam, lParam, &result))
                return result;
            // Only real clicks go on: notification code 0 is BN_CLICKED, and lParam carries the
            // control's window, which is zero for menu commands. The document test also keeps
            // clicks out while nothing is loaded.
            if (message == WM_COMMAND && HIWORD(wParam) == 0 && lParam && active && active->document) {
                LoaderSink sink{nullptr, nullptr};
                active->commands.push_back(
                    FormControls::onCommand(active->document, LOWORD(wParam), POINT{0, 0}, &sink));
            }
            return result;
        }
        return defWindowProc(w, message, wParam, lParam);
    }

    // Pointers from pageRecord, formRecord and elementAt point into the current bytes, so they
    // must be fetched again after each load. The old document is freed before its bytes are
    // replaced. A failing ASSERT leaves only this helper, with the document still null, and the
    // calling test runs on.
    void load(const Node& pageNode, uint8_t* savedFormRecords = nullptr) {
        freeDocument();
        set.records = {build(pageNode)};
        ASSERT_EQ(CheckRecordSet(set.records[0].data(), set.records[0].size()), kRecordOk);
        document = DocumentCreate(&set, nullptr, -1, savedFormRecords);
    }
    void freeDocument() {
        if (document)
            DocumentFree(document, &services);
        // Cleared so that a second call does nothing; load and TearDown both call this whether or
        // not a document exists.
        document = nullptr;
    }

    void paint(POINT scroll = {}) {
        const RECT clips[2] = {RECT{0, 0, kWidth, kHeight}, RECT{0, 0, kWidth, kHeight}};
        // The last argument brings the form code into the painting: it creates controls for
        // elements that are in view and turns those scrolled out into kept values. Tests therefore
        // repaint after each scroll, reset or load before they look at controls.
        PaintDocument(document, clips, 2, scroll, POINT{}, &surface, &FormControls::paint);
    }

    uint8_t* pageRecord() { return set.records[0].data(); }
    // The form that is the page's `index`th child after its URL.
    uint8_t* formRecord(int index = 0) { return childAt(pageRecord(), kPageChildrenOffset, index + 1); }
    // The `index`th element of a form (after its action URL).
    uint8_t* elementAt(int index, int formIndex = 0) {
        // The form index counts the page's children after the URL, not just forms: a block ahead
        // of the form makes it 1. An element index of -1 gives the first child itself, which is
        // the first element when the form has no action URL.
        return childAt(formRecord(formIndex), kFormChildrenOffset, index + 1);
    }
    // Gives null for an element without a window, such as one out of view; several tests rely on
    // that to tell shown from hidden.
    HWND control(const uint8_t* element) { return FormControls::controlOf(document, element); }
    int idOf(const uint8_t* element) { return getDlgCtrlID(control(element)); }
    // getWindowRect answers in screen coordinates. Only the top left corner is converted and the
    // size is added to it, so the result is in client coordinates with exclusive right and bottom
    // edges.
    RECT placeOf(HWND c) {
        RECT r{};
        getWindowRect(c, &r);
        POINT corner{r.left, r.top};
        screenToClient(window, &corner);
        return RECT{corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
    }
    std::string textOf(HWND c) { return plat::wideToAnsi(windowText(c)); }

    // Scripts name controls by id, so the text has to be put together from the controls that exist
    // at that moment; ids taken before a scroll out and back may no longer match.
    void runScript(const std::string& text) {
        std::string error;
        auto script = UiScript::parse(text, error);
        ASSERT_TRUE(script) << error;
        Automation automation(std::move(*script));
        EXPECT_TRUE(automation.run()) << automation.failure();
    }

    // The state is found by the address of the form's record and is made by painting, so a paint
    // has to come first, even if the form is out of view.
    FormState* stateOf(int formIndex = 0) {
        return DocumentFormsFindForm(DocumentFormsFind(document), formRecord(formIndex));
    }
    // With no activated button, none of the form's buttons adds a pair to the URL, just as if the
    // form were sent without pressing one.
    std::string submissionUrl(const uint8_t* activated = nullptr, const POINT* point = nullptr) {
        std::string url;
        EXPECT_TRUE(FormSubmissionUrl(stateOf(), activated, point, &url));
        return url;
    }

    std::shared_ptr<plat::gdi::Surface> screen = plat::gdi::Surface::create(kWidth, kHeight);
    // Must stay declared after the surface it draws on, because members are initialised in
    // declaration order and this one takes `screen`.
    plat::gdi::DeviceContext dc{screen};
    DrawingSurface surface;
    EngineServices services;
    // Owns the page bytes that the document and the element pointers refer to, so it has to
    // outlive the document; TearDown frees the document before members are destroyed.
    VectorRecordSet set{{}};
    Document* document = nullptr;
    HWND window = nullptr;
    std::vector<int32_t> commands;
};

FormControlsTest* FormControlsTest::active = nullptr;

// One form with each element kind under test, in the order of the index enum that follows; the two
// must be changed together. Element rectangles are relative to the form and include their right
// and bottom edges. The form ends at y = 400, so a scroll of 500 takes all of it out of view,
// while the unscrolled window shows every element.
Node everyKindPage() {
    return page(
        "http://example.com/", kWidth, 600,
        {formOf(RECT{10, 20, 230, 400},
                {textField(RECT{5, 5, 104, 24}, "user", "bob"), checkBox(RECT{5, 30, 20, 45}, "agree", "yes", true),
                 radioGroup("size", {radio(RECT{5, 50, 20, 65}, "s", false), radio(RECT{30, 50, 45, 65}, "m", true)}),
                 list(kFormDropDown, RECT{5, 70, 104, 89}, "colour", 1,
                      {option("r", "Red"), option("g", "Green"), option("b", "Blue")}),
                 list(kFormSingleList, RECT{5, 95, 104, 134}, "one", 2,
                      {option("1", "One"), option("2", "Two"), option("3", "Three")}),
                 list(kFormMultipleList, RECT{110, 95, 200, 134}, "many", 0,
                      {option("a", "A", true), option("b", "B"), option("c", "C", true)}),
                 element(kFormDate, RECT{5, 140, 104, 159}, {}, "day", "2024-02-29"),
                 element(kFormTime, RECT{110, 140, 200, 159}, {}, "at", "07:45"), hidden("token", "t1"),
                 button(kFormSubmit, RECT{5, 170, 64, 189}, "go", "Send", "Send"),
                 button(kFormReset, RECT{70, 170, 129, 189}, "", "", "Reset")})});
}

// Element indices in everyKindPage's form.
enum { kText, kCheck, kGroup, kDrop, kSingle, kMulti, kDate, kTime, kHidden, kSubmit, kReset };

TEST_F(FormControlsTest, EachElementKindGetsItsControlAtItsPlace) {
    load(everyKindPage());
    paint();
    struct Case {
        const uint8_t* element;
        const char16_t* className;
        RECT place;  // in window coordinates: the form sits at (10, 20)
    };
    uint8_t* group = elementAt(kGroup);
    // A group has no fixed fields, so its children start at offset 4. Child 0 is the group's name,
    // which makes the radios children 1 and 2.
    uint8_t* firstRadio = childAt(group, 4, 1);
    uint8_t* secondRadio = childAt(group, 4, 2);
    // Record edges are inclusive and window edges exclusive, hence the extra 1. The text field
    // gives left 10 + 5 = 15, top 20 + 5 = 25, right 10 + 104 + 1 = 115 and bottom 20 + 24 + 1 =
    // 45. The check box is 5 lower: top 20 + 30 + 5 = 55, bottom 20 + 45 + 1 + 5 = 71.
    const Case cases[] = {
        {elementAt(kText), WC_EDIT, RECT{15, 25, 115, 45}},
        {elementAt(kCheck), WC_BUTTON, RECT{15, 55, 31, 71}},  // 5 pixels lower
        {firstRadio, WC_BUTTON, RECT{17, 75, 26, 84}},         // 9 x 9 at left + 2, top + 5
        {secondRadio, WC_BUTTON, RECT{42, 75, 51, 84}},
        {elementAt(kSingle), WC_LISTBOX, RECT{15, 115, 115, 155}},
        {elementAt(kMulti), WC_LISTBOX, RECT{120, 115, 211, 155}},
        {elementAt(kDate), DATETIMEPICK_CLASS, RECT{15, 160, 115, 180}},
        {elementAt(kTime), DATETIMEPICK_CLASS, RECT{120, 160, 211, 180}},
    };
    for (const Case& c : cases) {
        HWND made = control(c.element);
        ASSERT_NE(made, nullptr) << RecordKind(c.element);
        EXPECT_EQ(className(made), c.className);
        const RECT place = placeOf(made);
        EXPECT_EQ(place.left, c.place.left) << RecordKind(c.element);
        EXPECT_EQ(place.top, c.place.top) << RecordKind(c.element);
        EXPECT_EQ(place.right, c.place.right) << RecordKind(c.element);
        EXPECT_EQ(place.bottom, c.place.bottom) << RecordKind(c.element);
    }
    // Only the left edge is compared for the drop-down.
    EXPECT_EQ(placeOf(control(elementAt(kDrop))).left, 15);
    EXPECT_EQ(control(elementAt(kHidden)), nullptr);
    EXPECT_EQ(control(group), nullptr);  // a group has its radios' controls only

    // Initial values are the defaults; ids carry the form number in bits 11-15.
    EXPECT_EQ(textOf(control(elementAt(kText))), "bob");
    // The first form has number 1, so its ids lie between 2048 and 4095.
    EXPECT_EQ(idOf(elementAt(kText)) >> 11, 1);
    EXPECT_EQ(sendMessage(control(elementAt(kCheck)), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(sendMessage(control(firstRadio), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(sendMessage(control(secondRadio), BM_GETCHECK, 0, 0), BST_CHECKED);
    // The drop-down is the owner-drawn combo, so its selection is read through that control's own
    // function and not by a list box message.
    EXPECT_EQ(qvrComboGetCurSel(control(elementAt(kDrop))), 1);
    EXPECT_EQ(sendMessage(control(elementAt(kSingle)), LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(sendMessage(control(elementAt(kMulti)), LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_EQ(textOf(control(elementAt(kSubmit))), "Send");
    // Only the first radio of a group starts the dialog group.
    EXPECT_TRUE(getWindowLong(control(firstRadio), GWL_STYLE) & WS_GROUP);
    EXPECT_FALSE(getWindowLong(control(secondRadio), GWL_STYLE) & WS_GROUP);

    // Submitting the untouched form sends the defaults and the activated button.
    EXPECT_EQ(submissionUrl(elementAt(kSubmit)), kAction +
                                                     "?user=bob&agree=yes&size=m&colour=g&one=3&many=a&many=c"
                                                     "&day=2024-02-29&at=07:45&token=t1&go=Send");
}

// A changed value lives in three places in turn: in the control, in the form state once the
// control is gone, and in the form-state record once the document is left. The same three edits
// are followed through all of them.
TEST_F(FormControlsTest, TypedValuesSurviveScrollingOutAndCoveringAndTheFormStateRecord) {
    load(everyKindPage());
    paint();
    const std::string script = "type " + std::to_string(idOf(elementAt(kText))) + " alice\n" + "click " +
                               std::to_string(idOf(elementAt(kCheck))) + "\n" + "select " +
                               std::to_string(idOf(elementAt(kSingle))) + " 0\n";
    runScript(script);
    // Makes sure the click took effect; otherwise the later checks for an unchecked box would not
    // show that a change was kept.
    ASSERT_EQ(sendMessage(control(elementAt(kCheck)), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    // Scrolled out of the client rectangle: no controls, the values are kept.
    paint(POINT{0, 500});
    EXPECT_EQ(control(elementAt(kText)), nullptr);
    EXPECT_EQ(control(elementAt(kCheck)), nullptr);
    EXPECT_EQ(stateOf()->controls.size(), 0u);
    paint();
    EXPECT_EQ(textOf(control(elementAt(kText))), "alice");
    EXPECT_EQ(sendMessage(control(elementAt(kCheck)), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(sendMessage(control(elementAt(kSingle)), LB_GETCURSEL, 0, 0), 0);

    // Covered: every control becomes a kept value; shown again they come back.
    FormControls::keepValues(document);
    EXPECT_EQ(control(elementAt(kText)), nullptr);
    paint();
    EXPECT_EQ(textOf(control(elementAt(kText))), "alice");

    // Leaving the document writes the form-state record; a new document of the
    // same page restores from it.
    uint8_t* record = nullptr;
    uint32_t length = 0;
    // The record has to be built while the old document is alive, because the load below frees
    // that document together with its form state.
    ASSERT_EQ(FormControls::buildRecord(document->formState, &record, &length), 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(RecordKind(record), kKindFormState);
    EXPECT_EQ(RecordLength(record), length);
    // The page bytes are built anew with the original defaults, so "alice" and the other edits can
    // only come back through the record.
    load(everyKindPage(), record);
    paint();
    EXPECT_EQ(textOf(control(elementAt(kText))), "alice");
    EXPECT_EQ(sendMessage(control(elementAt(kCheck)), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(sendMessage(control(elementAt(kSingle)), LB_GETCURSEL, 0, 0), 0);
    // The unchecked box drops its pair altogether instead of sending an empty value, and the
    // single list now sends its first option.
    EXPECT_EQ(submissionUrl(elementAt(kSubmit)), kAction +
                                                     "?user=alice&size=m&colour=g&one=1&many=a&many=c"
                                                     "&day=2024-02-29&at=07:45&token=t1&go=Send");
}

// Covers the whole path from a script's click through the window procedure and the form code to
// the scheme factory.
TEST_F(FormControlsTest, SubmitButtonNavigatesToTheUrlOfItsForm) {
    load(page("http://example.com/", kWidth, 400,
              {formOf(RECT{0, 0, 230, 100}, {textField(RECT{5, 5, 104, 24}, "q", "x"),
                                             button(kFormSubmit, RECT{5, 30, 64, 49}, "a", "1", "First"),
                                             button(kFormSubmit, RECT{70, 30, 129, 49}, "b", "2", "Second")})}));
    paint();
    runScript("type " + std::to_string(idOf(elementAt(0))) + " a b&c=d#e\n" + "click " +
              std::to_string(idOf(elementAt(2))) + "\n");
    ASSERT_EQ(g_navigations.size(), 1u);
    // Only the pressed button adds its pair, so "a=1" is missing. The typed spaces, "&" and "#"
    // arrive unencoded.
    EXPECT_EQ(g_navigations[0].url, kAction + "?q=a b&c=d#e&b=2");
    EXPECT_EQ(g_navigations[0].params.loadMode, kLoadReload);
    EXPECT_EQ(g_navigations[0].params.placement, kPlaceReplaceStack);
    EXPECT_EQ(g_navigations[0].params.tapOrigin, 3);
    EXPECT_EQ(g_navigations[0].params.newHistory, 1);
    EXPECT_EQ(g_navigations[0].params.historyKey, -1);
}

TEST_F(FormControlsTest, SubmissionUrlsByElementKindAndForm) {
    struct Case {
        const char* what;
        std::vector<Node> elements;
        bool requestForm;
        std::string tail;  // after the action URL
    };
    // In the tail form a 0x01 byte stands before each name and each value, where the request form
    // uses "?", "&" and "=". The request form keeps its "?" even when no element sends a pair.
    // Literals are split after \x01 wherever the next character is a hex digit, since "\x01a"
    // would otherwise be read as one escape.
    const Case cases[] = {
        {"two text fields, tail form",
         {textField(RECT{0, 0, 9, 9}, "a", "1"), textField(RECT{0, 10, 9, 19}, "b", "2")},
         false,
         "\x01"
         "a\x01"
         "1\x01"
         "b\x01"
         "2"},
        {"two text fields, request form",
         {textField(RECT{0, 0, 9, 9}, "a", "1"), textField(RECT{0, 10, 9, 19}, "b", "2")},
         true,
         "?a=1&b=2"},
        {"hidden field", {hidden("h", "v")}, true, "?h=v"},
        {"checked and unchecked boxes",
         {checkBox(RECT{0, 0, 9, 9}, "c1", "on", true), checkBox(RECT{0, 10, 9, 19}, "c2", "on", false)},
         true,
         "?c1=on"},
        {"radio group default",
         {radioGroup("r", {radio(RECT{0, 0, 9, 9}, "x", false), radio(RECT{10, 0, 19, 9}, "y", true)})},
         true,
         "?r=y"},
        {"drop-down default",
         {list(kFormDropDown, RECT{0, 0, 9, 9}, "d", 0, {option("p", "P"), option("q", "Q")})},
         true,
         "?d=p"},
        {"drop-down selection beyond its options",
         {list(kFormDropDown, RECT{0, 0, 9, 9}, "d", 7, {option("p", "P")})},
         true,
         "?"},
        {"multiple list",
         {list(kFormMultipleList, RECT{0, 0, 9, 9}, "m", 0,
               {option("1", "1", true), option("2", "2"), option("3", "3", true)})},
         true,
         "?m=1&m=3"},
        // Names and values go in as they are (the request encodes what comes
        // before the tail when it is sent); a 0x01 byte from the page is dropped.
        {"special characters, request form",
         {hidden("n&m=",
                 "a\x01"
                 "b/?#%+ \xE4")},
         true,
         "?n&m==ab/?#%+ \xE4"},
        {"special characters, tail form", {hidden("n&m=\x01", "\x01v\x01x y%")}, false, "\x01n&m=\x01vx y%"},
        {"no name, no value", {Node{kFormHidden, 0, {}, {}, {named(130, "label"), named(130, "pad")}}}, true, "?"},
        {"value without name", {Node{kFormHidden, 0, {}, {}, {named(129, "v"), named(130, "pad")}}}, true, "?=v"},
        {"submit and reset buttons that were not pressed",
         {button(kFormSubmit, RECT{0, 0, 9, 9}, "s", "S", "S"), button(kFormReset, RECT{0, 0, 9, 9}, "r", "R", "R")},
         true,
         "?"},
    };
    for (const Case& c : cases) {
        // The form starts at y = 500, below the 320 pixel window, so each URL is worked out from
        // the records' defaults without a control.
        load(page("http://example.com/", kWidth, 400, {formOf(RECT{0, 500, 230, 600}, c.elements, c.requestForm)}));
        paint();  // out of view: the state is made, no control
        EXPECT_EQ(submissionUrl(), kAction + c.tail) << c.what;
    }
}

TEST_F(FormControlsTest, KeptValuesDecideWhatIsSubmitted) {
    load(page("http://example.com/", kWidth, 400,
              {formOf(RECT{0, 0, 230, 300},
                      {checkBox(RECT{0, 0, 15, 15}, "on", "1", true), checkBox(RECT{0, 20, 15, 35}, "off", "1", false),
                       radioGroup("r", {radio(RECT{0, 40, 15, 55}, "x", true), radio(RECT{20, 40, 35, 55}, "y", false),
                                        radio(RECT{40, 40, 55, 55}, "z", false)}),
                       button(kFormSubmit, RECT{0, 60, 59, 79}, "", "", "Go")})}));
    paint();
    uint8_t* group = elementAt(2);
    // The user unchecks the box checked by default, checks the other one and
    // picks the second radio.
    runScript("click " + std::to_string(idOf(elementAt(0))) + "\nclick " + std::to_string(idOf(elementAt(1))) +
              "\nclick " + std::to_string(idOf(childAt(group, 4, 2))) + "\n");
    // Picking the second radio must clear the first, or the group would send two pairs.
    EXPECT_EQ(sendMessage(control(childAt(group, 4, 1)), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(submissionUrl(), kAction + "?off=1&r=y");
    paint(POINT{0, 500});  // kept values now
    // The same URL must result whether the values are read from live controls or from the form
    // state.
    EXPECT_EQ(submissionUrl(), kAction + "?off=1&r=y");

    // A radio clicked while its group's checked radios have no control.
    paint();
    // The ids are asked for again because the repaint has made new controls. The earlier choice
    // "y" was a kept value in between and must give way, so that the group still sends a single
    // pair.
    runScript("click " + std::to_string(idOf(childAt(group, 4, 3))) + "\n");
    EXPECT_EQ(submissionUrl(), kAction + "?off=1&r=z");
}

// The checked radio has no window here that could be unchecked, so the change has to be written to
// the form state instead.
TEST_F(FormControlsTest, RadioChangeUpdatesTheKeptStatesOfTheGroup) {
    // Only the third radio is in view; the first (checked by default) is not.
    load(page("http://example.com/", kWidth, 400,
              {formOf(RECT{0, 0, 230, 1000}, {radioGroup("r", {radio(RECT{0, 600, 15, 615}, "x", true),
                                                               radio(RECT{0, 700, 15, 715}, "y", false),
                                                               radio(RECT{0, 10, 15, 25}, "z", false)})})}));
    paint();
    uint8_t* group = elementAt(0);
    ASSERT_EQ(control(childAt(group, 4, 1)), nullptr);
    runScript("click " + std::to_string(idOf(childAt(group, 4, 3))) + "\n");
    const FormValue* first = FormStateFindValue(stateOf(), childAt(group, 4, 1));
    ASSERT_NE(first, nullptr);
    // State 0 overrides the default in the record. Without such an entry the first radio would
    // still count as checked and "r=x" would be sent too.
    EXPECT_EQ(first->state, 0);
    EXPECT_EQ(submissionUrl(), kAction + "?r=z");
}

TEST_F(FormControlsTest, ResetBringsBackTheDefaults) {
    load(everyKindPage());
    paint();
    runScript("type " + std::to_string(idOf(elementAt(kText))) + " changed\nselect " +
              std::to_string(idOf(elementAt(kSingle))) + " 0\n");
    paint(POINT{0, 500});  // the values are kept now
    paint();
    // Confirms that the edit is in force before the reset, since the default selection is 2.
    ASSERT_EQ(sendMessage(control(elementAt(kSingle)), LB_GETCURSEL, 0, 0), 0);
    runScript("click " + std::to_string(idOf(elementAt(kReset))) + "\n");
    // Reset drops the kept values instead of overwriting them with defaults; the next paint then
    // takes the defaults from the records.
    EXPECT_EQ(stateOf()->values.size(), 0u);
    paint();
    EXPECT_EQ(textOf(control(elementAt(kText))), "bob");
    EXPECT_EQ(sendMessage(control(elementAt(kSingle)), LB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(g_navigations.empty());
}

TEST_F(FormControlsTest, MaximumLengthCutsTheTextAndLimitsInput) {
    // The 5 is the maximum length, and flag 0x10 on a text field gives the password style checked
    // below.
    load(page("http://example.com/", kWidth, 400,
              {formOf(RECT{0, 0, 230, 100}, {textField(RECT{5, 5, 104, 24}, "t", "abcdefgh", 5, 0x10)})}));
    paint();
    HWND edit = control(elementAt(0));
    EXPECT_EQ(textOf(edit), "abcde");
    EXPECT_TRUE(getWindowLong(edit, GWL_STYLE) & ES_PASSWORD);
    runScript("type " + std::to_string(idOf(elementAt(0))) + " 1234567\n");
    // Typing replaces the old text, and of the seven digits the first five are accepted.
    EXPECT_EQ(textOf(edit), "12345");
}

TEST_F(FormControlsTest, ImageButtonSubmitsThePointScaledToItsBitmap) {
    // The page image at the button's rectangle becomes the button's user data.
    const Bytes bitmap(16 + 4, 0);
    // The rectangle is 50 x 20 pixels because its edges are inclusive, while the two extra fields
    // give the bitmap size 100 x 40. Points in the button are therefore doubled in both
    // directions.
    Node imageButton = element(kFormImageButton, RECT{10, 10, 59, 29}, {100, 40}, "map", "");
    // The image's rectangle is in page coordinates: the form at (10, 20) plus the button at (10,
    // 10) gives (20, 30), and likewise (69, 49). The two have to match exactly for the button to
    // find its image.
    load(page("http://example.com/", kWidth, 400,
              {block(0, 0, 230, 300, {image(20, 30, 69, 49, bitmap, 1, 1)}),
               formOf(RECT{10, 20, 230, 100}, {std::move(imageButton)})}));
    paint();
    HWND made = control(elementAt(0, 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(className(made), kImageButtonClass);
    const uint8_t* pageImage = childAt(childAt(pageRecord(), kPageChildrenOffset, 1), kBlockChildrenOffset, 0);
    EXPECT_EQ(getWindowLong(made, GWL_USERDATA), reinterpret_cast<LONG_PTR>(pageImage));

    LoaderSink sink{nullptr, nullptr};
    // The form is the page's third child here.
    FormState* state = DocumentFormsFindForm(DocumentFormsFind(document), formRecord(1));
    ASSERT_NE(state, nullptr);
    // Called directly because the fixture's window procedure passes the point (0, 0) for each
    // click. The point (10, 5) becomes 10 * 100 / 50 = 20 and 5 * 40 / 20 = 10.
    EXPECT_EQ(FormControls::onCommand(document, static_cast<UINT>(getDlgCtrlID(made)), POINT{10, 5}, &sink), 0);
    ASSERT_EQ(g_navigations.size(), 1u);
    // The button itself then gives its own pair (name, no value).
    EXPECT_EQ(g_navigations[0].url, kAction + "?map.x=20&map.y=10&map=");
}

TEST_F(FormControlsTest, AFormWithoutActionCannotBeSubmitted) {
    load(page("http://example.com/", kWidth, 400,
              {formOf(RECT{0, 0, 230, 100}, {button(kFormSubmit, RECT{5, 5, 64, 24}, "s", "S", "Go")}, true, "")}));
    paint();
    LoaderSink sink{nullptr, nullptr};
    // Without an action URL the button is the form's first child, which elementAt reaches with
    // index -1.
    EXPECT_EQ(FormControls::onCommand(document, static_cast<UINT>(idOf(elementAt(-1))), POINT{}, &sink),
              kFormCannotSubmit);
    EXPECT_TRUE(g_navigations.empty());
    // The form number of 0x7FF is 0 (0x7FF >> 11), and numbering starts at 1, so this id belongs
    // to no form and is reported as no form command.
    EXPECT_EQ(FormControls::onCommand(document, 0x7FF, POINT{}, &sink), kFormCommandNone);
}

TEST_F(FormControlsTest, PickersShowNoneWithoutValueAndRefuseImpossibleDates) {
    load(page("http://example.com/", kWidth, 400,
              {formOf(RECT{0, 0, 230, 100}, {element(kFormDate, RECT{0, 0, 99, 19}, {}, "d", ""),
                                             element(kFormDate, RECT{0, 20, 99, 39}, {}, "bad", "2023-02-30"),
                                             element(kFormDate, RECT{0, 40, 99, 59}, {}, "short", "20")})}));
    paint();
    HWND none = control(elementAt(0));
    ASSERT_NE(none, nullptr);
    SYSTEMTIME value{};
    EXPECT_EQ(sendMessage(none, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&value)), GDT_NONE);
    EXPECT_EQ(control(elementAt(1)), nullptr);
    EXPECT_EQ(control(elementAt(2)), nullptr);  // read within the text only: month and day 0
    // Submission does not need a control: the two dates without one send their text just as it
    // stands in the record, and the empty date still sends its name.
    EXPECT_EQ(submissionUrl(), kAction + "?d=&bad=2023-02-30&short=20");
}

// A dialog group runs from a WS_GROUP control to the next one in window order, so a radio created
// late must be put behind its siblings and not at the end.
TEST_F(FormControlsTest, RadiosOfAGroupFollowEachOtherInTheTabOrder) {
    // The second radio comes into view after the text field's control was made.
    load(page("http://example.com/", kWidth, 800,
              {formOf(RECT{0, 0, 230, 700}, {radioGroup("r", {radio(RECT{0, 300, 15, 315}, "x", true),
                                                              radio(RECT{20, 400, 35, 415}, "y", false),
                                                              radio(RECT{40, 410, 55, 425}, "z", false)}),
                                             textField(RECT{60, 300, 159, 319}, "t", "")})}));
    paint();
    uint8_t* group = elementAt(0);
    HWND first = control(childAt(group, 4, 1));
    HWND text = control(elementAt(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(control(childAt(group, 4, 2)), nullptr);
    // Scrolling by 200 brings the radios at 400 and 410 into the 320 pixel window while the first
    // radio and the text field stay in view, so the handles taken above remain good.
    paint(POINT{0, 200});
    HWND second = control(childAt(group, 4, 2));
    HWND third = control(childAt(group, 4, 3));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(getWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(getWindow(second, GW_HWNDNEXT), third);
    EXPECT_EQ(getWindow(third, GW_HWNDNEXT), text);
    EXPECT_NE(getWindowLong(first, GWL_STYLE) & WS_GROUP, 0);
    EXPECT_EQ(getWindowLong(second, GWL_STYLE) & WS_GROUP, 0);
    EXPECT_EQ(getWindowLong(third, GWL_STYLE) & WS_GROUP, 0);
}

TEST_F(FormControlsTest, ControlIdsAreNotReusedWhileScrollingBackAndForth) {
    load(page("http://example.com/", kWidth, 400,
              {formOf(RECT{0, 0, 230, 100},
                      {textField(RECT{5, 5, 104, 24}, "a", "1"), textField(RECT{5, 30, 104, 49}, "b", "2")})}));
    paint();
    const int steady = idOf(elementAt(0));
    paint();  // no change: the same controls
    EXPECT_EQ(idOf(elementAt(0)), steady);
    // Well past the 11 bits of the counter: ids stay within the form's range and distinct.
    for (int i = 0; i < 1100; ++i) {
        // Each round removes and recreates both controls. 1100 rounds ask for 2200 ids, more than
        // the 2048 that 11 bits can hold, so the counter has to wrap without touching the form
        // number or giving both fields the same id.
        paint(POINT{0, 500});
        paint();
        const int a = idOf(elementAt(0));
        const int b = idOf(elementAt(1));
        ASSERT_NE(a, b);
        ASSERT_EQ(a >> 11, 1);
        ASSERT_EQ(b >> 11, 1);
    }
    // The untouched default must also survive being kept and restored in each of those rounds.
    EXPECT_EQ(textOf(control(elementAt(1))), "2");
}

// --- The form-state record -------------------------------------------------

class FormStateRecordTest : public ::testing::Test {};

TEST_F(FormStateRecordTest, ReadingChecksLengthsOffsetsAndBlocks) {
    const Bytes pageBytes =
        build(page("http://example.com/", kWidth, 400,
                   {formOf(RECT{0, 0, 230, 100},
                           {textField(RECT{0, 0, 9, 9}, "t", "x"), checkBox(RECT{0, 10, 9, 19}, "c", "1", false),
                            list(kFormSingleList, RECT{0, 20, 9, 29}, "l", 0, {option("a", "A")})})}));
    // The cast only satisfies childAt, which takes a mutable pointer; the page bytes are not
    // written. Child 0 of the page is its URL, so the form is child 1.
    const uint8_t* formBytes = childAt(const_cast<uint8_t*>(pageBytes.data()), kPageChildrenOffset, 1);
    const uint8_t* text = childAt(const_cast<uint8_t*>(formBytes), kFormChildrenOffset, 1);
    const uint8_t* check = NextRecord(text);
    const uint8_t* single = NextRecord(check);
    uint32_t key = 0;
    // The key ties saved values to one form of one page. Writer and reader must use the same key,
    // or the reader finds nothing.
    ASSERT_TRUE(FormStateKey(pageBytes.data(), formBytes, 0, &key));

    FormValue textValue, checkValue, listValue;
    ASSERT_TRUE(FormValueSetText(&textValue, text, "hello"));
    FormValueSetState(&checkValue, check, true);
    ASSERT_TRUE(FormValueSetIndices(&listValue, single, {0, 0, -1}));
    FormStateRecordWriter writer;
    // Items belong to the form opened last, so each beginForm needs its addItem calls and then
    // endForm before the next form starts or the record is finished.
    writer.beginForm(key);
    EXPECT_TRUE(writer.addItem(formBytes, textValue));
    EXPECT_TRUE(writer.addItem(formBytes, checkValue));
    EXPECT_TRUE(writer.addItem(formBytes, listValue));
    writer.endForm();
    writer.beginForm(key + 1);  // a form without values writes no entry
    writer.endForm();
    uint32_t length = 0;
    uint8_t* record = writer.finish(7, &length);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(PageContentKind(record), 7u);
    // A copy is taken so that the writer's memory can be released and the cases below can damage
    // their own bytes.
    const Bytes whole(record, record + length);
    memFree(record);
    FormValueFree(&textValue);
    FormValueFree(&listValue);

    // A key of 0 stands for the real key of the form. Each item comes back as "kind:length", which
    // is enough to see which ones were accepted.
    const auto readAll = [&](const Bytes& bytes, uint32_t withKey = 0) {
        std::vector<std::string> seen;
        FormStateRecordReadForm(bytes.data(), bytes.size(), withKey ? withKey : key, formBytes,
                                [&](const FormStateItem& item) {
                                    seen.push_back(std::to_string(item.kind) + ":" + std::to_string(item.length));
                                });
        return seen;
    };
    // "hello" takes 6 bytes with its NUL, a check state takes 1, and the three list numbers take 4
    // bytes each, 12 in all.
    EXPECT_EQ(readAll(whole), (std::vector<std::string>{"128:6", "132:1", "137:12"}));
    EXPECT_TRUE(readAll(whole, key + 1).empty());

    // Cut anywhere: never read past the bytes at hand, and the record's own
    // length must lie within them.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // The copy has exactly the cut size, so reading too far would leave the buffer instead of
        // quietly finding the remaining bytes.
        const Bytes shorter(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_TRUE(readAll(shorter).empty()) << cut;
    }
    // An item offset that names no element of the form ends the list.
    Bytes badOffset = whole;
    // The first item starts at byte 20 with a two-byte offset, followed by a four-byte length at
    // 22 and the value at 26. The cases below damage one of these parts each.
    badOffset[12 + 8] = 3;  // the first item's offset
    EXPECT_TRUE(readAll(badOffset).empty());
    // A text without its NUL is skipped, the rest is read.
    Bytes noNul = whole;
    // The text fills bytes 26 to 30 and its NUL is byte 31. The length is still right, so the
    // reader can step over this item and go on with the next.
    noNul[12 + 8 + 2 + 4 + 5] = 'x';
    EXPECT_EQ(readAll(noNul), (std::vector<std::string>{"132:1", "137:12"}));
    // A value length beyond the list ends it.
    Bytes longValue = whole;
    // With the length wrong there is no telling where the next item starts, so unlike the missing
    // NUL this stops the reading.
    longValue[12 + 8 + 2 + 3] = 0x7F;
    EXPECT_TRUE(readAll(longValue).empty());
}

TEST_F(FormStateRecordTest, LongRecordsUseTheLongHeader) {
    const Bytes pageBytes = build(page("http://example.com/", kWidth, 400,
                                       {formOf(RECT{0, 0, 230, 100}, {textField(RECT{0, 0, 9, 9}, "t", "x")})}));
    const uint8_t* formBytes = childAt(const_cast<uint8_t*>(pageBytes.data()), kPageChildrenOffset, 1);
    const uint8_t* text = childAt(const_cast<uint8_t*>(formBytes), kFormChildrenOffset, 1);
    FormValue big;
    // 70000 characters are more than a 16-bit length can express (65535), which forces the long
    // header.
    ASSERT_TRUE(FormValueSetText(&big, text, std::string(70000, 'a')));
    FormStateRecordWriter writer;
    writer.beginForm(0x12);
    writer.addItem(formBytes, big);
    writer.endForm();
    uint32_t length = 0;
    uint8_t* record = writer.finish(3, &length);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(RecordIsLongForm(record));
    EXPECT_EQ(RecordLength(record), length);
    EXPECT_EQ(PageContentKind(record), 3u);
    // The key 0x12 is arbitrary and only has to match the one given to beginForm. The return value
    // is the number of items read, so the callback can stay empty.
    int items = FormStateRecordReadForm(record, length, 0x12, formBytes, [](const FormStateItem&) {});
    EXPECT_EQ(items, 1);
    memFree(record);
    FormValueFree(&big);
}

}  // namespace
