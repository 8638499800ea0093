#include "core/connection/tapi/TapiHelp.h"

#include <cstring>
#include <vector>

#include "platform/registry/RegistryKey.h"
#include "platform/telephony/Tapi.h"
#include "platform/text/Format.h"

using plat::tapi::Tapi;

namespace TapiHelp {

namespace {

void ignoreLineEvents(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) {}

LONG negotiate(HLINEAPP app, DWORD deviceId, DWORD* version) {
    plat::tapi::LINEEXTENSIONID ext{};
    return Tapi::negotiateApiVersion(app, deviceId, 0, 0x000FFFFF, version, &ext);
}

// Calls `query` with a growing buffer until the data fit or an error occurs.
template <typename T, typename Query>
LONG growAndCall(QVRVarData<T>& buffer, Query query) {
    LONG rc = buffer.alloc();
    if (rc != 0)
        return rc;
    for (;;) {
        rc = query(buffer.get());
        if (rc != 0 || buffer.fits())
            return rc;
        rc = buffer.grow();
        if (rc != 0)
            return rc;
    }
}

}  // namespace

TapiInstance::~TapiInstance() {
    if (handle_ != 0)
        Tapi::shutdown(handle_);
}

LONG TapiInstance::initialize(plat::tapi::LineCallback callback, DWORD* numDevices) {
    if (handle_ != 0) {
        Tapi::shutdown(handle_);
        handle_ = 0;
    }
    return Tapi::initialize(&handle_, callback, kTapiAppName, numDevices);
}

LONG TapiInstance::initialize(DWORD* numDevices) { return initialize(ignoreLineEvents, numDevices); }

LONG TapiLine::open(HLINEAPP app, DWORD deviceId, DWORD privileges, DWORD mediaModes, const void* callParams) {
    close();
    return TapiLineOpen(app, deviceId, &handle_, privileges, mediaModes, callParams);
}

void TapiLine::close() {
    if (handle_ != 0) {
        Tapi::close(handle_);
        handle_ = 0;
    }
}

LONG TapiLineOpen(HLINEAPP app, DWORD deviceId, HLINE* line, DWORD privileges, DWORD mediaModes,
                  const void* callParams) {
    DWORD version = 0;
    LONG rc = negotiate(app, deviceId, &version);
    if (rc != 0)
        return rc;
    return Tapi::open(app, deviceId, line, version, 0, 0, privileges, mediaModes, callParams);
}

LONG TapiLineGetDevCaps(HLINEAPP app, DWORD deviceId, QVRVarData<LINEDEVCAPS>& caps) {
    DWORD version = 0;
    LONG rc = negotiate(app, deviceId, &version);
    if (rc != 0)
        return rc;
    return growAndCall(caps, [&](LINEDEVCAPS* p) { return Tapi::getDevCaps(app, deviceId, version, 0, p); });
}

LONG TapiLineGetDevConfig(DWORD deviceId, QVRVarData<VARSTRING>& config, std::u16string_view deviceClass) {
    return growAndCall(config, [&](VARSTRING* p) { return Tapi::getDevConfig(deviceId, p, deviceClass); });
}

LONG TapiLineGetTranslateCaps(HLINEAPP app, QVRVarData<LINETRANSLATECAPS>& caps) {
    return growAndCall(caps, [&](LINETRANSLATECAPS* p) { return Tapi::getTranslateCaps(app, 0x3001, p); });
}

LONG TapiLineGetID(HLINE line, DWORD addressId, HCALL call, DWORD select, QVRVarData<VARSTRING>& id,
                   std::u16string_view deviceClass) {
    LONG rc = id.alloc();
    if (rc != 0)
        return rc;
    rc = Tapi::getId(line, addressId, call, select, id.get(), deviceClass);
    if (rc != 0 || id.fits())
        return rc;
    rc = id.grow();
    if (rc != 0)
        return rc;
    return Tapi::getId(line, addressId, call, select, id.get(), deviceClass);
}

const void* varStringGet(const VARSTRING* buffer) {
    if (!buffer || buffer->dwStringSize == 0 || buffer->dwStringOffset == 0)
        return nullptr;
    return reinterpret_cast<const uint8_t*>(buffer) + buffer->dwStringOffset;
}

std::u16string varText(const void* record, DWORD offset, DWORD size) {
    if (!record || offset == 0 || size < 2)
        return {};
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), static_cast<const uint8_t*>(record) + offset, (size / 2) * 2);
    size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    return text;
}

BOOL SetDialLocation() {
    auto dial = plat::RegistryKey::open(plat::Hive::CurrentUser, u"ControlPanel\\Dial");
    if (!dial)
        return FALSE;
    auto locations = plat::RegistryKey::open(plat::Hive::CurrentUser, u"ControlPanel\\Dial\\Locations");
    if (!locations)
        return FALSE;
    std::u16string id;
    std::u16string name;
    plat::RegValue value;
    for (DWORD i = 0; locations->enumValue(i, &name, &value) == 0; ++i) {
        if (value.data.size() >= 8) {
            std::u16string first(reinterpret_cast<const char16_t*>(value.data.data()), 3);
            const char16_t* d = reinterpret_cast<const char16_t*>(value.data.data());
            if (first == u"QVR" && d[3] == 0) {
                id = name;
                break;
            }
        }
    }
    if (id.empty()) {
        DWORD high = dial->getDword(u"HighLocID").value_or(0);
        id = plat::formatWide(u"%ld", static_cast<long>(high));
        dial->setDword(u"HighLocID", high + 1);
    }
    // "QVR", "g", "g", "g", "***", the closing empty string and one more NUL: 32 bytes.
    static const char16_t kLocation[] = u"QVR\0g\0g\0g\0***\0\0";
    static_assert(sizeof kLocation == 32);
    if (locations->set(id, plat::kRegMultiSz, kLocation, sizeof kLocation) != 0)
        return FALSE;
    DWORD locationId = DWORD(std::strtoul(std::string(id.begin(), id.end()).c_str(), nullptr, 10));
    Tapi::setCurrentLocation(0, locationId);
    return TRUE;
}

}  // namespace TapiHelp
