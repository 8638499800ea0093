#pragma once
// Scripted stand-ins for the system windows that QVRUtil drives: the mail
// client ("Inbox.MainWnd") with its five-page e-mail setup wizard, and a
// thread that owns windows made by a test and pumps their messages.

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/WindowTypes.h"

namespace velmora::test {

// What the wizard saw when it was finished.
struct WizardResult {
    bool finished = false;
    std::u16string emailAddress, accountName, userId, password, typeText, typeName, incoming, smtp;
    bool savePassword = false;
    int typeSelection = -1;
    bool mainHidden =
        false;  // the main window was hidden when the wizard was opened  // the combo box's selection at the end (1 = POP3 as shown first)
};

class ScriptedMailClient {
public:
    // Registers the mail client program under `devicePath`; `labels` picks the
    // wizard's language (0 German, 1 English, 2 Spanish, 3 French, 4 Italian).
    explicit ScriptedMailClient(std::u16string devicePath, int language = 1);
    ~ScriptedMailClient();

    WizardResult result() const;
    int starts() const;
    // Commands the main window received.
    std::vector<unsigned> commands() const;

private:
    int run();
    std::u16string devicePath_;
    int language_;
    mutable std::mutex mutex_;
    WizardResult result_;
    int starts_ = 0;
    std::vector<unsigned> commands_;
    friend struct MailClientWindows;
};

// A thread that runs `build` (which makes windows) and then pumps messages
// until stop().
class WindowThread {
public:
    explicit WindowThread(std::function<void()> build);
    ~WindowThread();
    void stop();

private:
    std::thread thread_;
    std::mutex mutex_;
    std::thread::id id_;
    bool stopping_ = false;
};

}  // namespace velmora::test
