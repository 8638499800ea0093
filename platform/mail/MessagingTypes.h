#pragma once
// Types and codes of the device's messaging API: store entry identifiers,
// property tags of the stores table and the error codes its calls return.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Types.h"

namespace plat::mail {

// A store's (or folder's) entry identifier: 16 bytes.
using EntryId = std::array<uint8_t, 16>;

inline constexpr DWORD PR_DISPLAY_NAME = 0x3001001F;  // Unicode text
inline constexpr DWORD PR_ENTRYID = 0x0FFF0102;       // binary

// Flags of MessagingSession::openStore.
inline constexpr DWORD MDB_NO_DIALOG = 0x1;
inline constexpr DWORD MDB_WRITE = 0x10;

inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT MAPI_E_CALL_FAILED = E_FAIL;
inline constexpr HRESULT MAPI_E_NOT_FOUND = static_cast<HRESULT>(0x8004010F);
inline constexpr HRESULT MAPI_E_LOGON_FAILED = static_cast<HRESULT>(0x80040111);
inline constexpr HRESULT MAPI_E_COLLISION = static_cast<HRESULT>(0x80040604);
inline constexpr HRESULT MAPI_E_NOT_INITIALIZED = static_cast<HRESULT>(0x80040605);
inline constexpr HRESULT MAPI_E_INVALID_PARAMETER = E_INVALIDARG;
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);

// One row of the stores table.
struct StoreRow {
    std::u16string displayName;
    EntryId entryId{};
};

// One property read from a store: text for PT_UNICODE tags, bytes for binary ones.
struct StoreProperty {
    DWORD tag = 0;
    std::u16string text;
    std::vector<uint8_t> bytes;
};

}  // namespace plat::mail
