#pragma once
// The small TAPI wrappers the connection code, the assistant and the adapter
// libraries share: application instance, line, the buffer-growing calls and
// the dialling location.

#include <string_view>

#include "core/connection/tapi/QVRVarData.h"
#include "platform/telephony/TapiTypes.h"

namespace TapiHelp {

using plat::tapi::HCALL;
using plat::tapi::HLINE;
using plat::tapi::HLINEAPP;
using plat::tapi::LINEDEVCAPS;
using plat::tapi::LINETRANSLATECAPS;
using plat::tapi::VARSTRING;

template <>
struct QVRVarDefaultSize<VARSTRING> {
    static constexpr DWORD value = 24;
};
// A deliverable that carries its own copy of these helpers may set its own
// application name and first LINEDEVCAPS size at compile time.
#ifndef TAPIHELP_APP_NAME
#define TAPIHELP_APP_NAME u"QVRTapi"
#endif
#ifndef TAPIHELP_DEVCAPS_SIZE
#define TAPIHELP_DEVCAPS_SIZE 236
#endif

template <>
struct QVRVarDefaultSize<LINEDEVCAPS> {
    static constexpr DWORD value = TAPIHELP_DEVCAPS_SIZE;
};
template <>
struct QVRVarDefaultSize<LINETRANSLATECAPS> {
    static constexpr DWORD value = 44;
};

// The fixed application name this library gives the telephony service.
inline constexpr char16_t kTapiAppName[] = TAPIHELP_APP_NAME;

// One telephony application handle, shut down when dropped.
class TapiInstance {
public:
    TapiInstance() = default;
    explicit TapiInstance(HLINEAPP handle) : handle_(handle) {}
    ~TapiInstance();
    TapiInstance& operator=(const TapiInstance& other) {
        handle_ = other.handle_;
        return *this;
    }
    TapiInstance(const TapiInstance&) = delete;
    operator HLINEAPP() const { return handle_; }

    LONG initialize(plat::tapi::LineCallback callback, DWORD* numDevices);
    LONG initialize(DWORD* numDevices);

private:
    HLINEAPP handle_ = 0;
};

// One open line, closed when dropped.
class TapiLine {
public:
    TapiLine() = default;
    explicit TapiLine(HLINE handle) : handle_(handle) {}
    ~TapiLine() { close(); }
    TapiLine& operator=(const TapiLine& other) {
        handle_ = other.handle_;
        return *this;
    }
    TapiLine(const TapiLine&) = delete;
    operator HLINE() const { return handle_; }
    HLINE* operator&() { return &handle_; }

    LONG open(HLINEAPP app, DWORD deviceId, DWORD privileges, DWORD mediaModes, const void* callParams);
    void close();

private:
    HLINE handle_ = 0;
};

LONG TapiLineOpen(HLINEAPP app, DWORD deviceId, HLINE* line, DWORD privileges, DWORD mediaModes,
                  const void* callParams);
LONG TapiLineGetDevCaps(HLINEAPP app, DWORD deviceId, QVRVarData<LINEDEVCAPS>& caps);
LONG TapiLineGetDevConfig(DWORD deviceId, QVRVarData<VARSTRING>& config, std::u16string_view deviceClass);
LONG TapiLineGetTranslateCaps(HLINEAPP app, QVRVarData<LINETRANSLATECAPS>& caps);
LONG TapiLineGetID(HLINE line, DWORD addressId, HCALL call, DWORD select, QVRVarData<VARSTRING>& id,
                   std::u16string_view deviceClass);
// The string part of a VARSTRING; null when there is none.
const void* varStringGet(const VARSTRING* buffer);
// A wide text stored in a record at (offset, size), as the service places texts.
std::u16string varText(const void* record, DWORD offset, DWORD size);

// Selects the dialling location "QVR", creating it when missing.
BOOL SetDialLocation();

}  // namespace TapiHelp
