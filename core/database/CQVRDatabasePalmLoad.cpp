// CQVRDatabase's Load family: one record of a Palm-format connection
// database file into its record structure.

#include <span>
#include <string>

#include "core/database/CQVRDatabase.h"
#include "core/database/DatabaseNotices.h"
#include "core/database/PalmConnectionFile.h"
#include "core/database/RecordAccess.h"

using namespace velmora::palm;

namespace {

// Shared body of the Load methods below: parseFields turns the bytes into field values by the
// specs, and recordFromFields fills the record from them. Specs, kind and Record type arrive
// separately and nothing here checks that they belong together, so each caller must pair them, as
// LoadPhone does with FileRecordType::Phone, ELEM_PHONE and PHONE.
template <class Record>
BOOL loadRecord(DatabaseNotices& notices, const char16_t* member, std::span<const FieldSpec> specs, CONN_ELEM kind,
                Record* record, const BYTE* start, DWORD length) {
    // Only a null start is told to the person, and member serves just that text. A null record, a
    // failed parse or a failed conversion gives FALSE without a notice from here.
    if (!start) {
        notices.tell(std::u16string(u"start is NULL in ") + member);
        return FALSE;
    }
    auto fields = PalmConnectionFile::parseFields(specs, kind, start, length);
    // The tests run left to right, so fields is dereferenced only when it holds a value, and
    // recordFromFields is not reached with a null record.
    return record && fields && recordFromFields(kind, *fields, record) ? TRUE : FALSE;
}

}  // namespace

BOOL CQVRDatabase::LoadPhone(PHONE* record, const BYTE* start, DWORD length) {
    return loadRecord(*m_notices, u"LoadPhone", fieldsOf(FileRecordType::Phone), ELEM_PHONE, record, start, length);
}
BOOL CQVRDatabase::LoadCountry(COUNTRY* record, const BYTE* start, DWORD length) {
    return loadRecord(*m_notices, u"LoadCountry", fieldsOf(FileRecordType::Country), ELEM_COUNTRY, record, start,
                      length);
}
BOOL CQVRDatabase::LoadISP(ISP* record, const BYTE* start, DWORD length) {
    return loadRecord(*m_notices, u"LoadISP", fieldsOf(FileRecordType::Isp), ELEM_ISP, record, start, length);
}
BOOL CQVRDatabase::LoadConnection(CONN_TYPE* record, const BYTE* start, DWORD length) {
    return loadRecord(*m_notices, u"LoadConnection", fieldsOf(FileRecordType::ConnType), ELEM_CONN_TYPE, record, start,
                      length);
}
BOOL CQVRDatabase::LoadProtocol(PROTOCOL* record, const BYTE* start, DWORD length) {
    return loadRecord(*m_notices, u"LoadProtocol", fieldsOf(FileRecordType::Protocol), ELEM_PROTOCOL, record, start,
                      length);
}
BOOL CQVRDatabase::LoadRoaming(ROAMING* record, const BYTE* start, DWORD length) {
    return loadRecord(*m_notices, u"LoadRoaming", fieldsOf(FileRecordType::Roaming), ELEM_ROAMING, record, start,
                      length);
}
BOOL CQVRDatabase::LoadProxyServer(PROXY_SERVER* record, const BYTE* start, DWORD length) {
    return loadRecord(*m_notices, u"LoadProxyServer", fieldsOf(FileRecordType::ProxyServer), ELEM_PROXY_SERVER, record,
                      start, length);
}
BOOL CQVRDatabase::LoadOverride(OVERRIDE* record, const BYTE* start, DWORD length) {
    // This loader and LoadEMail find their specs by TocRecordKind, the others by FileRecordType.
    return loadRecord(*m_notices, u"LoadOverride", fieldsOf(TocRecordKind::Override), ELEM_OVERRIDE, record, start,
                      length);
}
BOOL CQVRDatabase::LoadEMail(EMAIL* record, const BYTE* start, DWORD length) {
    return loadRecord(*m_notices, u"LoadEMail", fieldsOf(TocRecordKind::MailPreset), ELEM_EMAIL, record, start, length);
}
