#pragma once
// Status codes of the connection API, handed back through an out-parameter
// and turned into localised messages by the assistant and the browser.

#include "platform/Types.h"

enum CONN_STATUS : DWORD {
    QVR_STATUS_NONE = 5000,
    QVR_STATUS_NO_ENTRY = 5002,     // the entry QVRConnection does not exist
    QVR_STATUS_DIAL = 5003,         // the entry exists, the connection is not up
    QVR_STATUS_UP = 5004,           // a connection is up
    QVR_STATUS_CONNECTED = 5006,    // the connection was established
    QVR_STATUS_DIAL_FAILED = 5010,  // dialling failed or the line dropped while dialling
    QVR_STATUS_BAD_HANDLE = 5011,   // disconnect: the handle is invalid
    QVR_STATUS_DISCONNECTED = 5012,
    QVR_STATUS_FAILURE = 5014,       // any other failure
    QVR_STATUS_DIALLING = 5015,      // dialling has started and is in progress
    QVR_STATUS_CANCELLED = 5016,     // the user cancelled while dialling
    QVR_STATUS_NO_UTIL = 5024,       // the adapter library cannot be bound
    QVR_STATUS_USER_CANCEL = 5025,   // the user cancelled a dialog while the entry was built
    QVR_STATUS_PHONE_BLOCKS = 5027,  // the device maker's phone program blocks the port
    QVR_STATUS_SHOWN = 5028,         // a failure whose message was already shown
};

// Status codes of the dial-up entry builder.
enum ENTRY_STATUS : DWORD {
    QVR_ENTRY_OK = 0,
    QVR_ENTRY_NO_NUMBER = 4002,
    QVR_ENTRY_NO_SELECTION = 4003,
    QVR_ENTRY_FAILED = 4004,
    QVR_ENTRY_NO_ISP = 4005,
    QVR_ENTRY_NO_PHONE = 4006,
    QVR_ENTRY_NO_CONN_TYPE = 4007,
    QVR_ENTRY_NO_COUNTRY = 4008,
    QVR_ENTRY_NO_MODEM = 4010,
    QVR_ENTRY_BAD_ARGUMENT = 87,
};

// The dedicated dial-up entry and the VPN entry.
inline constexpr char16_t kQVRConnectionEntry[] = u"QVRConnection";
inline constexpr char16_t kQVRVPNEntry[] = u"QVRVPN";
