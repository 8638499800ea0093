/*
 * Creates a mail account by starting the mail client hidden, posting its new-account command and
 * filling each wizard page through window messages. Pages are recognised by a label text in one of
 * five languages, and fields are reached by counting siblings from that label. Each step waits for
 * the controls it needs before it writes and posts the next command, so the order of pages in
 * fillWizard must match the wizard's. A mutex lets one run at a time work on the mail client and
 * the process-wide cover.
 */
#include "adapters/util/InboxAccountWizard.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "adapters/util/CoverWindowThread.h"
#include "adapters/util/SystemWindowSearch.h"
#include "core/connection/modules/MailAccountExports.h"
#include "core/services/Log.h"
#include "platform/clock/DeviceClock.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace qvrutil {

namespace {

constexpr uint32_t kPollMs = 50;
constexpr uint64_t kMailClientCloseMs = 10000;
constexpr uint64_t kMailClientStartMs = 10000;
constexpr uint64_t kCommandBarMs = 10000;
constexpr uint64_t kPageMs = 15000;
constexpr int kMaxStarts = 9;

// Labels of the wizard's pages, one per language (German, English, Spanish, French, Italian).
const std::initializer_list<std::u16string_view> kAddressLabels = {
    u"Geben Sie Ihre E-Mail-Adresse ein:", u"Enter e-mail address:", u"Escriba la direc. de correo electrónico:",
    u"Entrer l'adresse électronique:", u"Immettere l'indirizzo e-mail:"};
const std::initializer_list<std::u16string_view> kAutoSetupLabels = {
    u"E-Mail-Setup (2/5)", u"E-mail Setup (2/5)", u"Config. de correo electrónico (2/5)",
    u"Configuration de la messagerrie (2/5)", u"Impostazione e-mail (2/5)"};
const std::initializer_list<std::u16string_view> kUserLabels = {u"Ihr Name:", u"Your name:", u"Su nombre:",
                                                                u"Votre nom:", u"Nome:"};
const std::initializer_list<std::u16string_view> kServerLabels = {
    u"Eingehende Mail:", u"Incoming mail:", u"Correo entrante:", u"Courrier entrant:", u"Posta in arrivo:"};

// Polls `found` until it gives a window or `boundMs` of device time have passed.
HWND waitForWindow(const std::function<HWND()>& found, uint64_t boundMs) {
    // The search comes before the clock check, so it runs at least once even with a bound of 0,
    // and once more after the last sleep.
    const uint64_t start = plat::DeviceClock::nowMs();
    for (;;) {
        if (HWND window = found())
            return window;
        if (plat::DeviceClock::nowMs() - start >= boundMs)
            return nullptr;
        plat::DeviceClock::sleepMs(kPollMs);
    }
}

// Reuses the window wait for a plain condition: the handle value 1 only marks success and is never
// passed to a window function.
bool waitUntil(const std::function<bool()>& done, uint64_t boundMs) {
    static const HWND kDone = reinterpret_cast<HWND>(1);
    return waitForWindow([&] { return done() ? kDone : nullptr; }, boundMs) != nullptr;
}

HWND mailClientWindow() { return findWindow(kMailClientWindowClass, nullptr); }

void closeMailClient() {
    if (HWND window = mailClientWindow()) {
        // WM_QUIT ends the message loop that takes it from the queue. The wait then watches for
        // the main window to vanish; if it does not, that is logged and the caller goes on.
        postMessage(window, WM_QUIT, 1, 0);
        if (!waitUntil([] { return mailClientWindow() == nullptr; }, kMailClientCloseMs))
            GetLog()->LogPrintf(u"mail client did not close");
    }
}

// The n-th window after `window` among its siblings, or nullptr.
HWND siblingAfter(HWND window, int n) {
    // Stops at the end of the chain, so a null start or too few siblings gives nullptr; n = 0
    // gives the window itself.
    for (int i = 0; i < n && window; ++i)
        window = getWindow(window, GW_HWNDNEXT);
    return window;
}

void setText(HWND window, std::u16string_view text) {
    if (window)
        setWindowText(window, text);
}

// Posting returns at once, so the driver can go on to wait for the page that the command brings
// up.
void postCommand(HWND dialog, unsigned command) { postMessage(dialog, WM_COMMAND, command, 0); }

HWND waitForLabel(std::initializer_list<std::u16string_view> labels) {
    return waitForWindow([&] { return FindDialogChild(u"static", labels); }, kPageMs);
}

// The mail client makes a page's controls one after another, so the first
// control can be seen before the rest exist: waits for the n-th sibling after
// `anchor`, or nullptr when it does not come in time.
HWND waitForSiblingAfter(HWND anchor, int n) {
    // The anchor is checked on each poll because its page can close during the wait; the siblings
    // of a dead handle are not asked for.
    return waitForWindow([&] { return isWindow(anchor) ? siblingAfter(anchor, n) : nullptr; }, kPageMs);
}

// Looks for a toolbar among the child windows, which the run takes as the sign that the main
// window is ready for commands.
bool hasCommandBar(HWND mailClient) {
    for (HWND child : childWindows(mailClient))
        if (HasWindowClass(child, u"ToolbarWindow32"))
            return true;
    return false;
}

// Selects the first entry, then reads the box up to three times, a second apart, until it shows
// IMAP4. The buffer of six holds those five characters and the terminating zero. The text is set
// at the end in either case, so the box shows IMAP4 even if the selection did not.
void chooseImap(HWND combo) {
    sendMessage(combo, CB_SETCURSEL, 0, 0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            plat::DeviceClock::sleepMs(1000);
        char16_t text[6] = {};
        getWindowText(combo, text, 6);
        if (std::u16string_view(text) == u"IMAP4")
            break;
    }
    setWindowText(combo, u"IMAP4");
}

// Fills the wizard's pages; false when a page did not appear in time.
bool fillWizard(const InboxAccountFields& fields) {
    HWND label = waitForLabel(kAddressLabels);
    HWND addressField = label ? waitForSiblingAfter(label, 1) : nullptr;
    if (!addressField)
        return false;
    setText(addressField, fields.emailAddress);
    // The label's parent is the page's dialog, which is where the command has to go.
    postCommand(getParent(label), kWizardNextCommand);

    if (!(label = waitForLabel(kAutoSetupLabels)))
        return false;
    postCommand(getParent(label), kWizardNextCommand);

    if (!(label = waitForLabel(kUserLabels)))
        return false;
    // Name, user and password fields, each after its label.
    HWND passwordField = waitForSiblingAfter(label, 5);
    if (!passwordField)
        return false;
    // The password field is the fifth sibling, so once it exists the earlier ones do too and need
    // no wait: the name is sibling 1 and the user is sibling 1 + 2 = 3.
    HWND nameField = siblingAfter(label, 1);
    HWND userField = siblingAfter(nameField, 2);
    setText(nameField, fields.account);
    setText(userField, fields.userId);
    setText(passwordField, fields.password);
    if (fields.savePassword == 1) {
        // The checkbox follows the password field and is clicked with a press and a release. If it
        // does not appear in time, the wizard still goes on.
        if (HWND checkbox = waitForSiblingAfter(passwordField, 1)) {
            sendMessage(checkbox, WM_LBUTTONDOWN, 0, 0);
            sendMessage(checkbox, WM_LBUTTONUP, 0, 0);
        }
    }
    postCommand(getParent(label), kWizardNextCommand);

    HWND combo = waitForWindow([] { return FindDialogChild(u"combobox", {}); }, kPageMs);
    // The name field comes last on the type page: once it is there the type
    // box has its entries and its preset choice.
    HWND typeNameField = combo ? waitForSiblingAfter(combo, 2) : nullptr;
    if (!typeNameField)
        return false;
    // Taken now, while the combo box exists, because the finish command at the end may need this
    // dialog again.
    HWND typePage = getParent(combo);
    // For any other type the box keeps its preset choice.
    if (fields.typeText == u"IMAP4")
        chooseImap(combo);
    setText(typeNameField, fields.account);
    postCommand(typePage, kWizardNextCommand);

    if (!(label = waitForLabel(kServerLabels)))
        return false;
    // Waits for the furthest field needed, sibling 3, so that sibling 1, the incoming server, can
    // then be taken without a wait.
    HWND smtpField = waitForSiblingAfter(label, 3);
    if (!smtpField)
        return false;
    setText(siblingAfter(label, 1), fields.incomingServer);
    setText(smtpField, fields.smtpServer);
    // The type page's dialog gets the finish command if it still exists, otherwise the dialog that
    // holds the server label.
    postCommand(isWindow(typePage) ? typePage : getParent(label), kWizardFinishCommand);
    return true;
}

std::mutex& wizardRunMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

void RunInboxAccountWizard(const InboxAccountFields& fields) {
    // Declared before the cover, so it is released after the cover's destructor has stopped the
    // thread, even if an exception ends the run early.
    std::lock_guard oneRunAtATime(wizardRunMutex());
    CoverWindowThread cover;
    cover.start();
    closeMailClient();
    // Clears away an account of the same name before the wizard adds it again. The result is
    // ignored because there may be none.
    DeleteMsgStoreEx(fields.account.c_str());

    // Started programs are kept until the run ends.
    std::vector<std::unique_ptr<plat::ChildProcess>> started;
    // Ends as soon as the main window exists or the program cannot be started. With nine starts of
    // up to ten seconds each, it can wait about 90 seconds.
    for (int attempt = 0; attempt < kMaxStarts && !mailClientWindow(); ++attempt) {
        auto child = plat::ProcessLauncher::start(kMailClientProgram, {});
        if (!child)
            break;
        started.push_back(std::move(child));
        waitUntil([] { return mailClientWindow() != nullptr; }, kMailClientStartMs);
    }

    if (HWND mailClient = mailClientWindow()) {
        // The cover thread hides just one window and may have found the one that was closed above,
        // so the new window is hidden here as well.
        showWindow(mailClient, SW_HIDE);
        if (!waitUntil([&] { return hasCommandBar(mailClient); }, kCommandBarMs))
            GetLog()->LogPrintf(u"mail client has no command bar");
        postCommand(mailClient, kNewAccountCommand);
    }
    // If the mail client never came up, this fails when the wait for the first page runs out, and
    // the run ends through the same cleanup.
    if (!fillWizard(fields))
        GetLog()->LogPrintf(u"mail wizard page not found");
    closeMailClient();
    // Last, so that the mail client closes behind the cover.
    cover.stop();
}

}  // namespace qvrutil
