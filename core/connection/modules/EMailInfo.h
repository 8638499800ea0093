#pragma once
// The mail-account record shared by the mail-account view of the assistant and
// QVRUtil's mail functions. The caller makes it; GetEMailInfo fills it.

#include <string>

struct EMailInfo {
    int type = 0;             // 1 POP3, 0 IMAP4
    std::u16string reserved;  // neither filled nor read
    std::u16string incomingServer;
    std::u16string userId;
    std::u16string password;
    int savePassword = 0;    // filled on Pocket PC 2003 only
    int defaultAccount = 0;  // filled on Pocket PC 2002 only
    std::u16string smtpServer;
    std::u16string emailAddress;
};
