#pragma once
// The automation facility: runs a UiScript against the windows of the
// calling thread. Steps run whenever a message loop of that thread has
// nothing to do (the main loop or a modal loop of a dialog), so a step that
// opens a dialog sees the following steps run inside it. Message boxes,
// dialogs and popup menus that appear are matched against the script: one
// that the script does not expect fails the run, naming its text.
//
// One automation runs per process at a time, on the thread that made it.
// Programs take it as --ui-script FILE (see runFromCommandLine); tests make
// one in-process and check succeeded() / failure().

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/WindowTypes.h"

namespace plat::ui {

class Automation {
public:
    // What the run met, in order: message boxes and dialogs with their texts.
    struct Event {
        enum class Kind { MessageBox, Dialog, PopupMenu, FileDialog };
        Kind kind;
        std::u16string text;     // message text; dialog caption
        std::u16string caption;  // message box caption
        UINT flags = 0;
        int templateId = 0;
        int answer = 0;
    };

    explicit Automation(UiScript script);
    ~Automation();
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    // The running automation (nullptr when none).
    static Automation* active();

    // In a program: when the script ends, the main loop is asked to quit
    // (exit code 0); a failure prints "ui-script: ..." to stderr and ends the
    // process with exit code 3.
    void setProgramMode(bool on) { programMode_ = on; }

    // A program whose work goes on outside its message loop (a page fetched
    // on another thread) holds the next step while `hold` answers true; the
    // program wakes its loop (posts a message) when the work is done.
    void setHold(std::function<bool()> hold) { hold_ = std::move(hold); }

    // Runs the remaining steps from the caller (tests without a main loop):
    // dispatches what is ready between steps. Returns succeeded().
    bool run();
    // Runs one step now; false when none is left or the run failed.
    bool step();

    bool finished() const { return next_ >= script_.steps().size(); }
    bool failed() const { return !failure_.empty(); }
    bool succeeded() const { return finished() && !failed(); }
    const std::string& failure() const { return failure_; }
    const std::vector<Event>& events() const { return events_; }
    // Lines a test can add to what a failure reports.
    void fail(const std::string& why);

    // Hooks of the window system.
    static std::optional<int> answerMessageBox(HWND owner, const MessageBoxRequest& request);
    static void dialogShown(HWND dialog);
    static std::optional<UINT> choosePopupCommand(HMENU menu);
    // The answer to a file dialog: nullopt when no automation runs; an empty
    // text for Cancel.
    static std::optional<std::u16string> chooseFile(const std::u16string& title);

private:
    const UiScriptStep* peek() const;
    bool onIdle(bool modal);
    // Runs a step that no message box, dialog or menu took: one function a
    // kind of step, chosen from the table in execute().
    void execute(const UiScriptStep& step);
    using StepRunner = void (Automation::*)(const UiScriptStep& step);
    void runExpectMessageBox(const UiScriptStep& step);
    void runExpectDialog(const UiScriptStep& step);
    void runExpectFile(const UiScriptStep& step);
    void runClick(const UiScriptStep& step);
    void runType(const UiScriptStep& step);
    void runSelect(const UiScriptStep& step);
    void runTap(const UiScriptStep& step);
    void runHold(const UiScriptStep& step);
    void runDoubleTap(const UiScriptStep& step);
    void runDrag(const UiScriptStep& step);
    void runMenu(const UiScriptStep& step);
    void runKey(const UiScriptStep& step);
    void runAssertText(const UiScriptStep& step);
    void runAssertCaption(const UiScriptStep& step);
    void runAssertChecked(const UiScriptStep& step);
    void runAssertEnabled(const UiScriptStep& step);
    void runAssertVisible(const UiScriptStep& step);
    void runAssertItems(const UiScriptStep& step);
    void runAssertPixel(const UiScriptStep& step);
    void runScreenshot(const UiScriptStep& step);
    void runDumpDraw(const UiScriptStep& step);
    void runIdle(const UiScriptStep& step);
    void runAdvance(const UiScriptStep& step);
    void runWaitWindow(const UiScriptStep& step);
    void runWaitGone(const UiScriptStep& step);
    // wait-window and wait-gone: until a window so captioned shows / is gone.
    void waitForCaption(const UiScriptStep& step, bool shown);
    HWND activeWindow() const;
    HWND control(const UiScriptStep& step);
    void failStep(const UiScriptStep& step, const std::string& why);

    UiScript script_;
    size_t next_ = 0;
    std::string failure_;
    std::vector<Event> events_;
    bool programMode_ = false;
    bool quitPosted_ = false;
    std::function<bool()> hold_;
};

// For programs: looks for "--ui-script FILE" in the arguments, removes it
// from them and starts the automation in program mode. A script that cannot
// be read or parsed ends the process with exit code 2. nullptr when the
// option is absent.
std::unique_ptr<Automation> startAutomationFromCommandLine(std::vector<std::string>& arguments);

}  // namespace plat::ui
