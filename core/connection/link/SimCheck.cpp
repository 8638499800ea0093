/*
 * Opens the phone's port and brings its SIM to the ready state with AT commands, asking the person
 * through LinkPrompts for what is not at hand. initSerial finds a port whose phone answers OK and,
 * when asked, repeats query and unlock until the SIM is ready. validatePin opens its port through
 * initSerial without that check, then tries the stored PIN before asking. Both judge the SIM with
 * getSimState and share sendPin and pukLoop. One mutex guards the process-wide state: the last
 * entered PIN and the cached card modem answer.
 */
#include "core/connection/link/SimCheck.h"

#include <mutex>

#include "core/connection/link/AtReply.h"
#include "core/connection/link/StoredPin.h"
#include "core/connection/tapi/DeviceConfig.h"
#include "core/connection/tapi/TapiModems.h"
#include "core/services/Language.h"
#include "core/services/Log.h"
#include "core/services/LogMasking.h"
#include "platform/text/Format.h"

namespace {

constexpr UINT IDS_LINK_INIT_FAILED = 42;
constexpr UINT IDS_LINK_WRITE_FAILED = 43;
constexpr UINT IDS_PORT_ERROR = 53;
constexpr UINT IDS_WRONG_PIN = 83;

struct PhoneLinkState {
    std::mutex mutex;
    std::u16string lastPin;
    // rtmAsked tells whether isRtm and simLocked hold a result; until it is set, their false means
    // nothing.
    bool rtmAsked = false;
    bool isRtm = false;
    bool simLocked = false;
};

PhoneLinkState& linkState() {
    static PhoneLinkState s;
    return s;
}

// Sends AT+CPIN="<pin>" (or with the PUK and a new PIN) after checking that
// only digits go into the command.
LONG sendPin(PortHandle port, const std::u16string& pin) {
    // A malformed PIN gives -1 without reaching the phone, so it costs none of the SIM's limited
    // tries.
    if (!IsValidPin(pin))
        return -1;
    std::u16string reply;
    return sendAT(port, (u"AT+CPIN=\"" + pin + u"\"\r").c_str(), reply, TRUE);
}

LONG sendPuk(PortHandle port, const std::u16string& puk, const std::u16string& newPin) {
    if (!IsValidPuk(puk) || !IsValidPin(newPin))
        return -1;
    GetLog()->LogPrintf(u"sending puk");
    std::u16string reply;
    // The PUK goes first and the new PIN second, each in quotes: AT+CPIN="12345678","1234".
    return sendAT(port, (u"AT+CPIN=\"" + puk + u"\",\"" + newPin + u"\"\r").c_str(), reply, TRUE);
}

}  // namespace

void SetLastEnteredPin(const std::u16string& pin) {
    std::lock_guard<std::mutex> lock(linkState().mutex);
    linkState().lastPin = pin;
}

std::u16string TakeLastEnteredPin() {
    std::lock_guard<std::mutex> lock(linkState().mutex);
    std::u16string pin;
    // The swap leaves the shared text empty, so a second call returns an empty PIN until another
    // one is entered.
    pin.swap(linkState().lastPin);
    return pin;
}

void ResetPhoneLinkState() {
    std::lock_guard<std::mutex> lock(linkState().mutex);
    linkState().lastPin.clear();
    // Makes the next isRTMModem call probe the device again instead of answering from the cache.
    linkState().rtmAsked = false;
    linkState().isRtm = false;
    linkState().simLocked = false;
}

void ShowLinkError(DWORD code, const std::u16string& details, LinkPrompts& prompts) {
    prompts.error(code == 1 ? IDS_LINK_INIT_FAILED : IDS_LINK_WRITE_FAILED, details);
}

DWORD getSimState(PortHandle port) {
    LogScope scope(u"getSimState");
    GetLog()->LogPrintf(u"checking if locked");
    std::u16string reply;
    // Stays unknown when the command fails or the reply holds none of the texts below.
    DWORD state = kSimUnknown;
    if (sendAT(port, u"AT+CPIN?\r", reply, TRUE) == 0) {
        GetLog()->LogPrintf(u"CPIN: %s", reply.c_str());
        if (reply.find(u"SIM PIN") != std::u16string::npos)
            state = kSimPinNeeded;
        else if (reply.find(u"READY") != std::u16string::npos)
            state = kSimReady;
        else if (reply.find(u"SIM PUK") != std::u16string::npos)
            state = kSimPukNeeded;
        else if (reply.find(u"BLOCKED") != std::u16string::npos)
            state = kSimReady;
    }
    GetLog()->LogPrintf(u"SimLock: %d", int(state));
    return state;
}

namespace {

// Asks for the PUK and a new PIN until the phone takes them; TRUE when it did.
BOOL pukLoop(PortHandle port, std::u16string* newPin, LinkPrompts& prompts) {
    for (;;) {
        GetLog()->LogPrintf(u"ask for PUK");
        std::u16string puk, pin;
        if (!prompts.puk(&puk, &pin))
            return FALSE;
        if (sendPuk(port, puk, pin) == 0) {
            SetLastEnteredPin(pin);
            // The result is not checked: the phone has already accepted this PIN together with the
            // PUK.
            sendPin(port, pin);
            *newPin = pin;
            return TRUE;
        }
        // A refused PUK is asked for again only while the SIM still wants one; any other state,
        // unknown included, ends the loop with FALSE.
        if (getSimState(port) != kSimPukNeeded)
            return FALSE;
    }
}

}  // namespace

// Works in two phases: find a port that answers, then unlock the SIM if checkSim is set. On 0 the
// port stays open and the caller must close it; before returning 2, 3 or 4 it is closed here.
// *connTypeId is both input and output, as it takes over the type the person switches to.
DWORD initSerial(PortHandle* port, DWORD* connTypeId, BOOL checkSim, LinkPrompts& prompts, BOOL* simUnlocked) {
    LogScope scope(u"initSerial");
    if (simUnlocked)
        *simUnlocked = FALSE;
    DWORD error = 0;
    for (;;) {
        GetLog()->LogPrintf(u"calling GetPort");
        std::u16string name = GetPort(*connTypeId, nullptr);
        std::u16string details;
        if (name.empty()) {
            GetLog()->LogPrintf(u"empty port");
            // An empty port name shows no error message; the person goes straight to the choice of
            // connection type.
            error = 1;
        } else {
            DWORD rc = PortInitialize(name, port);
            if (rc != 0) {
                GetLog()->LogPrintf(u"can't init port");
                error = 1;
                details = plat::formatWide(LoadLocalString(IDS_PORT_ERROR).c_str(), 1ul);
            } else {
                DWORD wrc = PortWrite(*port, u"AT\r");
                if (wrc != 0) {
                    error = 2;
                    details =
                        plat::formatWide(LoadLocalString(IDS_PORT_ERROR).c_str(), static_cast<unsigned long>(wrc));
                    GetLog()->LogPrintf(u"Error: %d:%s", int(wrc), details.c_str());
                } else {
                    std::u16string reply;
                    PortRead(*port, reply);
                    GetLog()->LogPrintf(u"atresp:%s", reply.c_str());
                    if (ReplyHasOK(reply)) {
                        // Clears the code of an earlier round: if the first port failed with 1 and
                        // the second answers OK, the returns below must give 0.
                        error = 0;
                        break;
                    }
                    error = 3;
                    details = reply;
                }
                // Closed before the prompts, so that the next round can open a port afresh.
                PortClose(port);
            }
            ShowLinkError(error, details, prompts);
        }
        LONG chosen = LONG(*connTypeId);
        // Cancelling returns the error of the last attempt; a choice starts another round with the
        // new type.
        if (!prompts.connectionType(&chosen))
            return error;
        *connTypeId = DWORD(chosen);
    }
    if (!checkSim)
        return error;
    // The card modem and external phones alike get the SIM PIN dialog when
    // their SIM asks for its PIN. A phone that does not report its SIM state
    // is left to the detection as it is; only the card modem must report it.
    bool cardModem = isRTMModem(nullptr) != FALSE;
    bool secondPass = false;
    // Set once a PIN was sent or a PUK was taken, so *simUnlocked tells a SIM unlocked here from
    // one that was ready at the first query.
    bool unlocking = false;
    for (;;) {
        // The state is read anew each round and decides alone what happens next; the result of
        // sendPin below is not used. A wrong PIN shows up as the SIM still asking for its PIN, or
        // for its PUK once the tries are used up.
        DWORD state = getSimState(*port);
        if (state == kSimReady) {
            if (simUnlocked)
                *simUnlocked = unlocking ? TRUE : FALSE;
            return error;
        }
        // Returns 0 with the port open; *simUnlocked stays FALSE even if a PIN was sent in an
        // earlier round.
        if (state == kSimUnknown && !cardModem)
            return error;
        if (state == kSimUnknown) {
            GetLog()->LogPrintf(u"UNKNOWN SIMSTATE");
            PortClose(port);
            return 4;
        }
        if (state == kSimPukNeeded) {
            std::u16string newPin;
            if (!pukLoop(*port, &newPin, prompts)) {
                PortClose(port);
                return 4;
            }
            unlocking = true;
            // pukLoop has already sent the new PIN, so the next query normally finds the SIM
            // ready.
            continue;
        }
        GetLog()->LogPrintf(u"displaying simpin dlg");
        // The first dialog has no message. If PIN 1111 is refused, the next round comes back here
        // and shows the wrong-PIN text.
        std::u16string message = secondPass ? LoadLocalString(IDS_WRONG_PIN) : std::u16string();
        secondPass = true;
        std::u16string pin;
        if (!prompts.simPin(message, &pin)) {
            GetLog()->LogPrintf(u"CANCELLED");
            PortClose(port);
            return 4;
        }
        // Remembered before the phone has judged it; a further entry replaces it.
        SetLastEnteredPin(pin);
        sendPin(*port, pin);
        unlocking = true;
    }
}

BOOL validatePin(const std::u16string& pinCommand, BOOL* changed, std::u16string* newPin, LinkPrompts& prompts) {
    LogScope scope(u"validatePin");
    GetLog()->LogPrintf(u"pinCommand: %s", maskPinDigits(pinCommand).c_str());
    *changed = FALSE;
    newPin->clear();
    PortHandle port = kPortClosed;
    DWORD connType = 0;
    // No SIM check here, because initSerial would ask the person at once, while the stored PIN has
    // to be tried first.
    DWORD rc = initSerial(&port, &connType, FALSE, prompts);
    if (rc != 0) {
        GetLog()->LogPrintf(u"initSerialToc returned: %08lx", static_cast<unsigned long>(rc));
        return FALSE;
    }
    // Closes the port on every return from here on, whichever way the unlocking ends.
    struct Closer {
        PortHandle* port;
        ~Closer() { PortClose(port); }
    } closer{&port};

    DWORD state = getSimState(port);
    if (state == kSimReady) {
        GetLog()->LogPrintf(u"not locked");
        return TRUE;
    }
    if (state == kSimPukNeeded) {
        for (;;) {
            std::u16string puk, pin;
            if (!prompts.puk(&puk, &pin))
                return FALSE;
            sendPuk(port, puk, pin);
            // The SIM's state decides, not the reply to the PUK. A malformed PUK is not sent, so
            // the state stays the same and the person is asked again.
            DWORD after = getSimState(port);
            if (after == kSimReady) {
                *changed = TRUE;
                *newPin = pin;
                SetLastEnteredPin(pin);
                return TRUE;
            }
            // The SIM now wants a PIN or gives no clear state, so the PIN steps below take over.
            if (after != kSimPukNeeded)
                break;
        }
    }
    // Only a well-formed stored command goes to the phone; without one the
    // user is asked for the PIN.
    std::u16string pin = PinFromFragment(pinCommand);
    // A stored PIN that the phone accepts leaves *changed FALSE and *newPin empty; only an entered
    // one is reported.
    if (pin.empty()) {
        if (!prompts.simPin(u"", &pin))
            return FALSE;
        *changed = TRUE;
        *newPin = pin;
        SetLastEnteredPin(pin);
    }
    // A malformed entry counts as refused and leads to the wrong-PIN prompt.
    LONG sent = IsValidPin(pin) ? sendPin(port, pin) : -1;
    GetLog()->LogPrintf(u"sendAT returned: %08lx", static_cast<unsigned long>(sent));
    if (sent == 0) {
        GetLog()->LogPrintf(u"send is ok");
        return TRUE;
    }
    // Refused: ask again until the phone takes a PIN or the user gives up.
    for (;;) {
        std::u16string again;
        if (!prompts.wrongPin(&again))
            return FALSE;
        GetLog()->LogPrintf(u"trying new pin: %s", maskAllDigits(again).c_str());
        if (IsValidPin(again) && sendPin(port, again) == 0) {
            *changed = TRUE;
            *newPin = again;
            SetLastEnteredPin(again);
            // In this function only a PIN accepted after a refusal is written to the registry; the
            // others reach the caller through *newPin.
            SavePin(again);
            return TRUE;
        }
        // Repeated wrong PINs make a SIM demand its PUK, and from then on no PIN can succeed, so
        // this is checked after each refusal.
        if (getSimState(port) == kSimPukNeeded) {
            std::u16string fromPuk;
            if (!pukLoop(port, &fromPuk, prompts))
                return FALSE;
            *changed = TRUE;
            *newPin = fromPuk;
            return TRUE;
        }
    }
}

BOOL isRTMModem(DWORD* simLocked) {
    PhoneLinkState& s = linkState();
    {
        // The lock covers only the cache lookup and is released before the probe, so slow modem
        // traffic does not hold up the PIN functions.
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.rtmAsked) {
            if (simLocked)
                *simLocked = s.simLocked;
            return s.isRtm;
        }
    }
    LogScope scope(u"isRTMModem");
    bool isRtm = false;
    bool locked = false;
    std::u16string name, port;
    DWORD id = 0;
    if (TapiHelp::Modems::hasPnP(&name, &id, &port)) {
        GetLog()->LogPrintf(u"a pnp modem at port: %s", port.c_str());
        PortHandle handle = kPortClosed;
        DWORD rc = PortInitialize(port, &handle);
        if (rc != 0) {
            GetLog()->LogPrintf(u"port init failed: %08lx", static_cast<unsigned long>(rc));
        } else {
            std::u16string reply;
            sendAT(handle, u"AT\r", reply, TRUE);
            sendAT(handle, u"AT+CGMM\r", reply, TRUE);
            GetLog()->LogPrintf(u"atcgmmresp:%s", reply.c_str());
            std::u16string model = StripEcho(reply, u"CGMM:", TRUE);
            isRtm = model.find(u"EDS-000") != std::u16string::npos;
            GetLog()->LogPrintf(u"RTM modem: %d", int(isRtm));
            if (isRtm) {
                sendAT(handle, u"AT+CPIN?\r", reply, TRUE);
                // True only for a SIM asking for its PIN; one asking for its PUK counts as not
                // locked here.
                locked = reply.find(u"SIM PIN") != std::u16string::npos;
                GetLog()->LogPrintf(u"SimLock: %d", int(locked));
            }
            PortClose(&handle);
        }
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    // A failed probe is cached too: with no modem found or its port not opening, the answer stays
    // FALSE until ResetPhoneLinkState.
    s.rtmAsked = true;
    s.isRtm = isRtm;
    s.simLocked = locked;
    if (simLocked)
        *simLocked = locked;
    return isRtm;
}

DWORD RTMModemSimLocked() {
    DWORD locked = 0;
    // The lock state dates from the first probe, so a SIM unlocked since then is still reported as
    // locked.
    if (!isRTMModem(&locked))
        return 0;
    return locked;
}
