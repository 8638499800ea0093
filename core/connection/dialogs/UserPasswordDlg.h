#pragma once
// The user name / password dialog (1136), opened while the dial-up entry is
// built when the provider's user name is only a hint. The caller gives the
// hint texts, which show under the two fields; the fields start with the
// user name and password entered last time (UData1, UData2). OK gives both
// texts (at most 99 characters each) and stores them for next time, the
// password protected; Cancel changes nothing.

#include <string>

#include "platform/Types.h"

class CUserPasswordDlg {
public:
    static constexpr size_t kMaxChars = 99;

    std::u16string m_userHint;
    std::u16string m_passwordHint;
    std::u16string m_user;
    std::u16string m_password;
    int DoModal();
};
