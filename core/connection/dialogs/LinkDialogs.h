#pragma once
// The phone link's questions and messages asked in QVR_DLL's dialogs: the
// LinkPrompts that the connection code hands down to the link, and the
// exported forms of phone detection and the roaming check that ask through it.

#include <memory>
#include <string>
#include <vector>

#include "core/connection/link/LinkPrompts.h"
#include "core/settings/ConnectionSettings.h"
#include "platform/Types.h"

// Opens the connection-time dialogs on the calling thread, one per call.
class DialogLinkPrompts final : public LinkPrompts {
public:
    void error(UINT stringId, const std::u16string& details) override;
    int message(UINT stringId, UINT flags) override;
    void notice(const std::u16string& text) override;
    bool connectionType(LONG* connTypeId) override;
    bool simPin(const std::u16string& message, std::u16string* pin) override;
    bool wrongPin(std::u16string* pin) override;
    bool puk(std::u16string* puk, std::u16string* newPin) override;
    bool phone(const std::vector<WORD>& indexes, LONG* phoneId) override;
    bool provider(const std::vector<DWORD>& ispIds, LONG* ispId) override;
    bool roamingProvider(const std::vector<RoamingChoice>& choices, const std::u16string& simProvider,
                         int* position) override;
    bool protocol(const std::u16string& networkName, const std::u16string& phoneName,
                  const std::vector<DWORD>& protocols, DWORD* protocolId) override;
    bool addNetwork(const std::u16string& code, const std::u16string& name) override;
    std::unique_ptr<LinkWait> waitCursor() override;
    std::unique_ptr<LinkWait> networkWait() override;
};

// Phone detection with its dialogs (see link/PhoneDetection.h); `reserved`
// is not read.
BOOL DetectPhone(CURRENT_SELECTION* selection, DWORD* status, DWORD reserved, BOOL* newNetwork);
// The roaming check of a selection made by hand, with its dialogs (see
// link/RoamingDecision.h).
LONG RoamSettings(CURRENT_SELECTION* selection);
