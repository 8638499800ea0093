#pragma once
// Adds a mail account on Pocket PC 2003 by driving the mail client's e-mail
// setup wizard as a user would, behind the cover of CoverWindowThread. Every
// wait is bounded; on a bound the driver gives up, closes the mail client and
// removes the cover.

#include <string>

#include "platform/Types.h"

namespace qvrutil {

struct InboxAccountFields {
    std::u16string account;
    std::u16string incomingServer;
    std::u16string smtpServer;
    std::u16string emailAddress;
    std::u16string userId;
    std::u16string password;
    BOOL savePassword = FALSE;
    std::u16string typeText;  // "POP3" or "IMAP4"
};

// The mail client's program, main window class and wizard commands.
inline constexpr const char16_t* kMailClientProgram = u"\\Windows\\tmail.exe";
inline constexpr const char16_t* kMailClientWindowClass = u"Inbox.MainWnd";
inline constexpr unsigned kNewAccountCommand = 32592;
inline constexpr unsigned kWizardNextCommand = 32902;
inline constexpr unsigned kWizardFinishCommand = 32903;

void RunInboxAccountWizard(const InboxAccountFields& fields);

}  // namespace qvrutil
