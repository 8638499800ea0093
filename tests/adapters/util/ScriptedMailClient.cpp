/*
 * Plays the mail client for tests: a fake program whose run() opens an "Inbox.MainWnd" window and
 * pumps its messages. Command 32592 to that window opens the setup wizard, 32902 stores the
 * current page and shows the next, and 32903 stores the page, writes an account record and
 * publishes the result. The window procedures are static and reach the state of their run through
 * a thread-local pointer that run() sets and clears. Results are shared with the test's thread
 * under the client's mutex. WindowThread separately builds a test's own windows on a new thread
 * and pumps them until stopped.
 */
#include "tests/adapters/util/ScriptedMailClient.h"

#include <condition_variable>

#include "platform/objectstore/PropertyDatabase.h"
#include "platform/process/ProcessLauncher.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

using namespace plat::ui;

namespace velmora::test {

namespace {

// The label tables are indexed directly by the client's language number, without a range check, so
// each needs its five texts in the same order: German, English, Spanish, French, Italian.
const char16_t* const kAddressLabel[] = {u"Geben Sie Ihre E-Mail-Adresse ein:", u"Enter e-mail address:",
                                         u"Escriba la direc. de correo electrónico:", u"Entrer l'adresse électronique:",
                                         u"Immettere l'indirizzo e-mail:"};
const char16_t* const kSetupLabel[] = {u"E-Mail-Setup (2/5)", u"E-mail Setup (2/5)",
                                       u"Config. de correo electrónico (2/5)", u"Configuration de la messagerrie (2/5)",
                                       u"Impostazione e-mail (2/5)"};
const char16_t* const kNameLabel[] = {u"Ihr Name:", u"Your name:", u"Su nombre:", u"Votre nom:", u"Nome:"};
const char16_t* const kIncomingLabel[] = {u"Eingehende Mail:", u"Incoming mail:", u"Correo entrante:",
                                          u"Courrier entrant:", u"Posta in arrivo:"};

HWND child(HWND parent, const char16_t* className, const char16_t* text, DWORD style = 0) {
    // The counter runs on across pages and clients, so a control's id differs from one run to the
    // next and code driving the wizard cannot rely on it.
    static int nextId = 100;
    return createWindow(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 100, 20, parent,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(nextId++)), nullptr, nullptr);
}

}  // namespace

// The windows of one run of the mail client, on its thread.
struct MailClientWindows {
    ScriptedMailClient* client = nullptr;
    HWND main = nullptr;
    HWND wizard = nullptr;
    int page = 0;
    // Control handles of the page on show. Slots are left as they are when a page is cleared, so a
    // slot belonging to another page may hold the handle of a destroyed window.
    HWND fields[8] = {};
    WizardResult seen;

    static MailClientWindows*& current() {
        // One pointer per thread keeps a restarted client from seeing the windows of an earlier
        // run that is still ending on another thread.
        thread_local MailClientWindows* windows = nullptr;
        return windows;
    }

    void clearPage() {
        for (HWND c : childWindows(wizard))
            destroyWindow(c);
    }

    // Destroys the old controls before making the new ones, so their texts must have been taken by
    // then. A number outside 1 to 5 leaves the wizard empty: moving on from page 5 stores it and
    // shows an empty page 6.
    void showPage(int number) {
        clearPage();
        page = number;
        const int lang = client->language_;
        switch (number) {
        case 1:
            child(wizard, WC_STATIC, kAddressLabel[lang]);
            fields[0] = child(wizard, WC_EDIT, u"");
            break;
        case 2: child(wizard, WC_STATIC, kSetupLabel[lang]); break;
        case 3:
            child(wizard, WC_STATIC, kNameLabel[lang]);
            fields[1] = child(wizard, WC_EDIT, u"");
            child(wizard, WC_STATIC, u"User name:");
            fields[2] = child(wizard, WC_EDIT, u"");
            child(wizard, WC_STATIC, u"Password:");
            fields[3] = child(wizard, WC_EDIT, u"", ES_PASSWORD);
            fields[4] = child(wizard, WC_BUTTON, u"Save password", BS_AUTOCHECKBOX);
            break;
        case 4:
            fields[5] = child(wizard, WC_COMBOBOX, u"", CBS_DROPDOWN);
            sendMessage(fields[5], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"IMAP4"));
            sendMessage(fields[5], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"POP3"));
            // Without CBS_SORT the entries keep the order they were added in, so index 1 is POP3.
            // A driver that leaves the box alone therefore ends with POP3.
            sendMessage(fields[5], CB_SETCURSEL, 1, 0);
            child(wizard, WC_STATIC, u"Name:");
            fields[6] = child(wizard, WC_EDIT, u"");
            break;
        case 5:
            child(wizard, WC_STATIC, kIncomingLabel[lang]);
            fields[7] = child(wizard, WC_EDIT, u"");
            child(wizard, WC_STATIC, u"Outgoing mail:");
            // Slot 0 held the address field of page 1, whose text was taken when that page was
            // left.
            fields[0] = child(wizard, WC_EDIT, u"");
            break;
        }
    }

    // Takes what was typed on the page being left.
    void takePage() {
        // Page 2 has no input and so no case here. The handles are valid only while their page is
        // on show.
        switch (page) {
        case 1: seen.emailAddress = windowText(fields[0]); break;
        case 3:
            seen.accountName = windowText(fields[1]);
            seen.userId = windowText(fields[2]);
            seen.password = windowText(fields[3]);
            seen.savePassword = sendMessage(fields[4], BM_GETCHECK, 0, 0) == BST_CHECKED;
            break;
        case 4:
            seen.typeText = windowText(fields[5]);
            // Kept beside the text because the two can differ: text typed into the box need not
            // select an entry, and the selection is then -1.
            seen.typeSelection = static_cast<int>(sendMessage(fields[5], CB_GETCURSEL, 0, 0));
            seen.typeName = windowText(fields[6]);
            break;
        case 5:
            seen.incoming = windowText(fields[7]);
            seen.smtp = windowText(fields[0]);
            break;
        }
    }

    // Stores the current page, writes the account record, publishes the result and closes the
    // wizard, in that order, so a test that sees `finished` can already look for the record. If
    // the database cannot be opened the record is skipped, but the result is still published.
    void finish() {
        takePage();
        seen.finished = true;
        plat::PropertyDatabase::create(u"pmailFolders", 0, {});
        if (auto db = plat::PropertyDatabase::open(u"pmailFolders")) {
            db->write(0, {plat::Property::ofText(0x3001, seen.typeName),
                          plat::Property::ofText(0x3003, seen.typeName + u" <" + seen.emailAddress + u">"),
                          plat::Property::ofText(0x3A00, seen.userId),
                          plat::Property::ofText(0x8302, seen.typeText == u"IMAP4" ? u"IMAP4" : u"POP3"),
                          plat::Property::ofText(0x830C, seen.incoming), plat::Property::ofText(0x830D, seen.smtp)});
        }
        {
            std::lock_guard lock(client->mutex_);
            client->result_ = seen;
        }
        destroyWindow(wizard);
        // A null handle lets mainProc open a new wizard in the same run; `seen` keeps its values
        // from the first one.
        wizard = nullptr;
    }

    static BOOL wizardProc(HWND, UINT message, WPARAM wParam, LPARAM) {
        MailClientWindows* self = current();
        if (message != WM_COMMAND || !self)
            return FALSE;
        if (wParam == 32902) {
            // The texts must be read first, because showPage() destroys the controls that hold
            // them.
            self->takePage();
            self->showPage(self->page + 1);
            return TRUE;
        }
        if (wParam == 32903) {
            self->finish();
            return TRUE;
        }
        return FALSE;
    }

    static LRESULT mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        MailClientWindows* self = current();
        if (message == WM_COMMAND && self) {
            {
                // Each command is recorded before it is looked at, including those that do nothing
                // here. The lock ends before the wizard is made, so window creation does not run
                // under it.
                std::lock_guard lock(self->client->mutex_);
                self->client->commands_.push_back(static_cast<unsigned>(wParam));
            }
            if (wParam == 32592 && !self->wizard) {
                // Sampled before the wizard exists, to record whether the driver had hidden the
                // main window by then.
                self->seen.mainHidden = !isWindowVisible(window);
                DialogTemplate wizardTemplate;
                wizardTemplate.caption = u"E-mail Setup";
                self->wizard = createDialogIndirectParam(nullptr, wizardTemplate, nullptr, wizardProc, 0);
                self->showPage(1);
            }
            return 0;
        }
        return defWindowProc(window, message, wParam, lParam);
    }
};

// The registered program captures `this`, so the client must outlive each run started from it.
ScriptedMailClient::ScriptedMailClient(std::u16string devicePath, int language)
    : devicePath_(std::move(devicePath)), language_(language) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = &MailClientWindows::mainProc;
    windowClass.lpszClassName = u"Inbox.MainWnd";
    registerClass(windowClass);
    plat::ProcessLauncher::registerFake(devicePath_, [this](const std::vector<std::u16string>&) { return run(); });
}

ScriptedMailClient::~ScriptedMailClient() { plat::ProcessLauncher::clearFakes(); }

int ScriptedMailClient::run() {
    {
        std::lock_guard lock(mutex_);
        ++starts_;
    }
    MailClientWindows windows;
    windows.client = this;
    // Set before the main window is created, so that mainProc finds its state for the first
    // command that arrives.
    MailClientWindows::current() = &windows;
    windows.main =
        createWindow(0, u"Inbox.MainWnd", u"Inbox", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    child(windows.main, TOOLBARCLASSNAME, u"");
    MSG msg;
    while (getMessage(&msg, nullptr, 0, 0) > 0) {
        translateMessage(&msg);
        dispatchMessage(&msg);
    }
    // The windows go while the pointer still leads to `windows`, since destroying them can call
    // the procedures again. It is cleared afterwards because `windows` ends with this function.
    destroyAllWindowsOfThread();
    MailClientWindows::current() = nullptr;
    return 0;
}

WizardResult ScriptedMailClient::result() const {
    std::lock_guard lock(mutex_);
    return result_;
}

int ScriptedMailClient::starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

std::vector<unsigned> ScriptedMailClient::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

// Returns once `build` has finished, so the caller can look for the windows at once. The thread
// starts in the body, not in the initializer list, because it uses members declared after
// `thread_`.
WindowThread::WindowThread(std::function<void()> build) {
    std::mutex ready;
    std::condition_variable built;
    bool done = false;
    thread_ = std::thread([&, build] {
        build();
        {
            std::lock_guard lock(ready);
            done = true;
            // Notified under the lock: the constructor cannot return and destroy these locals
            // before the thread is done with the condition variable.
            built.notify_one();
        }
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    break;
            }
            MSG msg;
            // Peeking does not block, so the flag is checked again about every millisecond even
            // when no message comes.
            while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                translateMessage(&msg);
                dispatchMessage(&msg);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A window can be destroyed only by the thread that created it, so this cannot be left to
        // stop().
        destroyAllWindowsOfThread();
    });
    std::unique_lock lock(ready);
    built.wait(lock, [&] { return done; });
}

WindowThread::~WindowThread() { stop(); }

// May be called repeatedly, as by a test and then the destructor: after the first join the thread
// is no longer joinable. The lock is released before joining, or the thread could not read the
// flag and end.
void WindowThread::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable())
        thread_.join();
}

}  // namespace velmora::test
