/*
 * Answers requests about the SIM, the registered network and the data-call settings, each as an
 * operation of its own. Work on the radio's line follows one path: start a line application, find
 * and open the cellular line, then make the request on it. Decoding and message pumping are left
 * to the helpers of namespace zol, while the functions here put the calls in order, log failures
 * and copy results into the caller's buffers.
 */
#include "adapters/phone/PhoneModule.h"

#include <algorithm>
#include <cstring>

#include "adapters/phone/CellularDeviceConfig.h"
#include "adapters/phone/CellularLine.h"
#include "adapters/phone/ImsiFile.h"
#include "adapters/phone/OperatorRecord.h"
#include "core/services/Log.h"
#include "platform/Error.h"
#include "platform/sim/SimManager.h"
#include "platform/telephony/Tapi.h"
#include "platform/text/Format.h"

using plat::sim::SimManager;
using plat::tapi::Tapi;

namespace {

// The count includes the terminator, so copyText keeps at most 254 characters.
constexpr size_t kLongNameChars = 255;

// Cuts the text to the room in `out` and terminates it. The capacity must be at least 1, because
// capacity - 1 would wrap round to a huge size for 0.
void copyText(char16_t* out, size_t capacity, const std::u16string& text) {
    size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    out[n] = u'\0';
}

// Starts the module's line application; 0 or the logged error.
LONG startTapi(TapiHelp::TapiInstance& tapi, DWORD* devices) {
    LONG rc = tapi.initialize(zol::LineCallback, devices);
    if (rc != 0)
        GetLog()->LogPrintf(u"tapi init failed:%08lx", rc);
    return rc;
}

// Starts the line application and opens the cellular line on it.
LONG startCellular(TapiHelp::TapiInstance& tapi, TapiHelp::TapiLine& line) {
    DWORD devices = 0;
    LONG rc = startTapi(tapi, &devices);
    // The device count filled in by startTapi bounds the search for the line, so the application
    // has to be started first.
    return rc != 0 ? rc : zol::openCellular(line, tapi, devices);
}

// Makes an asynchronous request of the radio and waits for its reply: 0, or
// the refusal or the reply's error, logged with `failure`.
template <typename Request>
LONG requestAndWait(Request request, const char16_t* failure) {
    zol::expectReply();
    // A negative value is a refusal on the spot, after which no reply is to be expected, and
    // waiting would just run into the timeout. Otherwise the request is under way, and the value
    // returned here is replaced by the outcome that LineCallback stored.
    LONG rc = request();
    if (rc < 0)
        zol::cancelReply();
    else
        rc = zol::PumpUntilReply();
    // `failure` is used as a format string and needs exactly one place for the error value.
    if (rc != 0)
        GetLog()->LogPrintf(failure, rc);
    return rc;
}

}  // namespace

QVRZOL_EXPORT LONG getSIM(char16_t* sim) {
    LogScope trace(u"getSIM");
    if (!sim)
        return E_INVALIDARG;
    // Emptied before anything can fail, so the later error returns leave a valid, empty text.
    sim[0] = u'\0';
    plat::sim::HSIM handle = 0;
    LONG rc = SimManager::initialize(0, &handle);
    if (rc != 0) {
        GetLog()->LogPrintf(u"init: %08lx", rc);
        return rc;
    }
    BYTE imsi[zol::kImsiFileSize] = {};
    DWORD read = 0;
    rc = SimManager::readRecord(handle, plat::sim::kEfImsi, plat::sim::SIM_RECORDTYPE_TRANSPARENT, 0, imsi, sizeof imsi,
                                &read);
    if (rc != 0) {
        GetLog()->LogPrintf(u"SimReadRecord: %08lx", rc);
        SimManager::deinitialize(handle);
        return rc;
    }
    // Decoding needs just the bytes already read, so the handle is given back first and the
    // returns below need no cleanup.
    SimManager::deinitialize(handle);
    // The count really read is passed on, not the buffer size, so a short read is refused instead
    // of being decoded from the buffer's initial zeros.
    std::optional<long> network = zol::homeNetworkFromImsiFile(imsi, read);
    if (!network) {
        GetLog()->LogPrintf(u"no MNC/MCC");
        return -1;
    }
    // Five decimal digits make at most 99999, so the text and its terminator fit the six
    // characters.
    plat::formatWideInto(sim, zol::kNetworkCodeChars, u"%ld", static_cast<LONG>(*network));
    return 0;
}

QVRZOL_EXPORT LONG getNet(char16_t* numericCode, char16_t* longName) {
    LogScope trace(u"getNet");
    if (!numericCode || !longName)
        return E_INVALIDARG;
    numericCode[0] = u'\0';
    // The instance is declared before the line, so on each return the line is destroyed first,
    // while its application still exists.
    TapiHelp::TapiInstance tapi;
    TapiHelp::TapiLine line;
    LONG rc = startCellular(tapi, line);
    if (rc != 0)
        return rc;
    plat::tapi::LINEOPERATOR op;
    std::memset(&op, 0, sizeof op);
    op.dwIndex = plat::tapi::LINEOPERATOR_CURRENT;
    rc = Tapi::getCurrentOperator(line, &op);
    if (rc != 0) {
        GetLog()->LogPrintf(u"getCurrentOperator failed:%08lx", rc);
        return rc;
    }
    // These three texts serve the log alone. They are taken before the validity check, so the log
    // also shows what the radio delivered when the record is then rejected.
    std::u16string longText = zol::operatorName(op.lpszLongName, plat::tapi::kOperatorLongNameChars);
    std::u16string shortText = zol::operatorName(op.lpszShortName, plat::tapi::kOperatorShortNameChars);
    std::u16string numText = zol::operatorName(op.lpszNumName, plat::tapi::kOperatorNumNameChars);
    GetLog()->LogPrintf(u"valid %ld status %ld", op.dwValidFields, op.dwStatus);
    GetLog()->LogPrintf(u"name: %s sname %s num: %s", longText.c_str(), shortText.c_str(), numText.c_str());
    std::optional<zol::NetworkNames> network = zol::networkFromOperator(op);
    if (!network) {
        GetLog()->LogPrintf(u"missing numname");
        return E_FAIL;
    }
    // Both outputs are filled after the record was accepted; until then `longName` has not been
    // touched.
    copyText(longName, kLongNameChars, network->longName);
    copyText(numericCode, zol::kNetworkCodeChars, network->numericCode);
    return 0;
}

QVRZOL_EXPORT LONG setNet(const char16_t* numericCode) {
    LogScope trace(u"setNet");
    if (!numericCode || numericCode[0] == u'\0')
        return E_INVALIDARG;
    TapiHelp::TapiInstance tapi;
    TapiHelp::TapiLine line;
    LONG rc = startCellular(tapi, line);
    if (rc != 0)
        return rc;
    // The registration below is requested once the reply to this request has reported success; a
    // refusal, an error or a timeout ends the call here.
    rc = requestAndWait([&] { return Tapi::unregisterFromNetwork(line); }, u"cannot unregister: %08lx");
    if (rc != 0)
        return rc;
    // This request gets a full waiting time of its own, so the two waits together can last about
    // two minutes.
    return requestAndWait(
        [&] {
            return Tapi::registerOnNetwork(line, plat::tapi::LINEREGMODE_MANUAL, plat::tapi::LINEOPFORMAT_NUMERIC,
                                           numericCode);
        },
        u"cannot register: %08lx");
}

QVRZOL_EXPORT LONG setDeviceConfig(DWORD, const char16_t* apn, BYTE* block) {
    LogScope trace(u"setDeviceConfig");
    if (apn)
        GetLog()->LogPrintf(u"GPRS APN:%s", apn);
    else
        GetLog()->LogPrintf(u"GSM");
    HRESULT rc = zol::fillCellularDeviceConfig(block, apn);
    if (rc != S_OK)
        GetLog()->LogPrintf(u"bad device configuration arguments: %08lx", rc);
    return rc;
}

QVRZOL_EXPORT LONG getDevConfig() {
    TapiHelp::TapiInstance tapi;
    DWORD devices = 0;
    LONG rc = startTapi(tapi, &devices);
    if (rc != 0)
        return rc;
    // The configuration is read by device index, so the line is looked up but not opened.
    LONG device = zol::FindLineByName(tapi, devices, zol::kCellularLineName);
    if (device < 0) {
        GetLog()->LogPrintf(u"cannot find cellular line");
        return E_FAIL;
    }
    TapiHelp::QVRVarData<TapiHelp::VARSTRING> config;
    rc = TapiHelp::TapiLineGetDevConfig(static_cast<DWORD>(device), config, u"comm/datamodem");
    // In a VARSTRING the offset counts bytes from the start of the structure.
    if (rc == 0)
        GetLog()->LogPrintf(u"offset= %ld", config->dwStringOffset);
    return rc;
}
