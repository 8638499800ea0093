/*
 * Fills connection-database records for tests from a few arguments. The make functions each start
 * from a zeroed record, so a field not set here reads as 0 or an empty text. Plain texts are
 * copied as they are, while those given to setScrambled pass through DecString and are widened
 * before they reach the field.
 */
#include "tests/core/database/RecordBuilders.h"

#include "core/services/DecString.h"

namespace velmora::test {

std::u16string scrambledForm(const char* plain) {
    Decrypt::DecString s(plain);
    return plat::ansiToWide(s.getEString());
}

void setScrambledText(WCHAR* field, size_t width, const char* plain) {
    // The temporary string lives until copyToField returns, so the field is filled from valid
    // text.
    plat::copyToField(field, width, scrambledForm(plain));
}

ISP makeIsp(DWORD id, std::u16string_view name, const char* mccMnc, DWORD countryId) {
    auto r = zeroed<ISP>();
    r.id = id;
    r.countryId = countryId;
    setText(r.name, name);
    setScrambled(r.mccMnc, mccMnc);
    setScrambled(r.apn, "internet.example");
    setScrambled(r.gprsPassword, "secret");
    r.protocols = kProtocolBitGprs | kProtocolBitGsm;
    return r;
}

PHONE makePhone(DWORD id, std::u16string_view name) {
    auto r = zeroed<PHONE>();
    r.id = id;
    setText(r.name, name);
    setScrambled(r.gsmInit, "AT+CBST=7,0,1");
    r.protocols = kProtocolBitGsm;
    r.reportsImsi = 1;
    return r;
}

COUNTRY makeCountry(DWORD id, std::u16string_view name, const char* mcc) {
    auto r = zeroed<COUNTRY>();
    r.id = id;
    setText(r.name, name);
    setScrambled(r.mcc, mcc);
    return r;
}

OVERRIDE makeOverride(DWORD ispId, DWORD connKind, const char* apn) {
    auto r = zeroed<OVERRIDE>();
    r.ispId = ispId;
    r.connKind = connKind;
    setScrambled(r.apn, apn);
    r.active = 1;
    return r;
}

EMAIL makeEmail(std::u16string_view name, const char* pop) {
    auto r = zeroed<EMAIL>();
    setText(r.name, name);
    setScrambled(r.popServer, pop);
    // hasServers is a text field, so it takes the character 1 and not the number.
    setText(r.hasServers, u"1");
    return r;
}

APP makeApp(DWORD id, std::u16string_view title) {
    auto r = zeroed<APP>();
    r.id = id;
    setText(r.title, title);
    return r;
}

ACCESS makeAccess(DWORD id, std::u16string_view name, DWORD levels) {
    auto r = zeroed<ACCESS>();
    r.id = id;
    r.userLevels = levels;
    setText(r.name, name);
    return r;
}

DISABLE makeDisable(DWORD id, DWORD level) {
    auto r = zeroed<DISABLE>();
    r.id = id;
    r.userLevel = level;
    // Without these three assignments the zeroed record would name id 0 as its country, ISP and
    // protocol instead of kAnyId.
    r.countryId = kAnyId;
    r.ispId = kAnyId;
    r.protocolId = kAnyId;
    return r;
}

}  // namespace velmora::test
