#pragma once
// What the phone link asks of the person while it talks to the phone: the
// messages it shows and the questions (SIM PIN, PUK, connection type, phone,
// provider, roaming provider, protocol, a network the database lacks). The
// link never opens a window itself; the layer above implements this interface
// with its dialogs (dialogs/LinkDialogs.h) and hands it down, and tests hand
// down a scripted one. Every call comes on the thread that runs the link and
// returns when the person has answered.

#include <memory>
#include <string>
#include <vector>

#include "core/connection/link/RoamingChoice.h"
#include "platform/Types.h"

// A wait shown while the phone is asked; it ends when destroyed.
class LinkWait {
public:
    virtual ~LinkWait() = default;
    // Lets the person's window messages through once (the wait's first).
    virtual void pump() = 0;
};

class LinkPrompts {
public:
    virtual ~LinkPrompts() = default;

    // The error message of the current language's string, with details.
    virtual void error(UINT stringId, const std::u16string& details) = 0;
    // A message box with the current language's string; the button chosen
    // (IDOK, IDYES, IDNO, ...).
    virtual int message(UINT stringId, UINT flags) = 0;
    // A message box with a text of its own.
    virtual void notice(const std::u16string& text) = 0;

    // The questions: true when the person answered with OK, false when they
    // cancelled (the out values are then unchanged).
    // Another connection type after the link failed; in: the current one.
    virtual bool connectionType(LONG* connTypeId) = 0;
    // The SIM PIN; `message` above the field, empty on the first ask.
    virtual bool simPin(const std::u16string& message, std::u16string* pin) = 0;
    // A PIN again after the phone refused the stored one.
    virtual bool wrongPin(std::u16string* pin) = 0;
    virtual bool puk(std::u16string* puk, std::u16string* newPin) = 0;
    // The phone among the records at `indexes` (every phone when empty);
    // *phoneId -1 when the list was empty.
    virtual bool phone(const std::vector<WORD>& indexes, LONG* phoneId) = 0;
    // The SIM's provider among several with its code; *ispId -1 when none.
    virtual bool provider(const std::vector<DWORD>& ispIds, LONG* ispId) = 0;
    // The provider to roam with; *position indexes `choices`.
    virtual bool roamingProvider(const std::vector<RoamingChoice>& choices, const std::u16string& simProvider,
                                 int* position) = 0;
    // The protocol among those that network and phone share; 0 when none.
    virtual bool protocol(const std::u16string& networkName, const std::u16string& phoneName,
                          const std::vector<DWORD>& protocols, DWORD* protocolId) = 0;
    // Offers to add the network with that operator code and name to the
    // connection database; true when the person saved it.
    virtual bool addNetwork(const std::u16string& code, const std::u16string& name) = 0;

    // The wait cursor while the phone names itself.
    virtual std::unique_ptr<LinkWait> waitCursor() = 0;
    // The "Getting Network Details..." wait while the network is asked.
    virtual std::unique_ptr<LinkWait> networkWait() = 0;
};
