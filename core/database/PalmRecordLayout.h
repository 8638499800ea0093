#pragma once
// How the records of a Palm-format connection database carry their fields:
// after a big-endian 32-bit record type, one NUL-terminated 8-bit text per
// field, in the order and encoding listed here for each kind. The import reads
// records by these tables and the fixture builder writes them by the same ones.

#include <cstdint>
#include <span>

namespace velmora::palm {

// Record types of the file's data records (7 is the proxy server here, not
// the override). Mail presets and overrides are found through the table of
// contents instead of by type.
enum class FileRecordType : uint32_t {
    Phone = 0,
    Country = 1,
    Isp = 2,
    ConnType = 3,
    Protocol = 5,
    Roaming = 6,
    ProxyServer = 7,
};

enum class TocRecordKind { MailPreset, Override };

enum class FieldEncoding {
    Skipped,          // a text the import ignores
    PlainNumber,      // decimal text -> integer
    Text,             // 8-bit text -> wide text, stored as it comes
    ScrambledNumber,  // scrambled decimal text -> integer
    TextAndNumber,    // one text into a text field and, as a number, into `second`
    DeviceCode,       // scrambled text; its first four bytes big-endian into the field and `second`
    UnscrambledText,  // scrambled text, stored plain
    ImapFlag,         // "1...": the incoming server moves from the POP to the IMAP field
};

struct FieldSpec {
    uint16_t propId;  // the record field filled (0 for Skipped / ImapFlag)
    FieldEncoding encoding;
    uint16_t second = 0;     // second field of TextAndNumber / DeviceCode
    bool scrambled = false;  // Text: the file carries the scrambled form
};

// Property ids of the IMAP move: the text put into `kPopServer` moves to `kImapServer`.
inline constexpr uint16_t kPopServer = 502;
inline constexpr uint16_t kImapServer = 503;

std::span<const FieldSpec> fieldsOf(FileRecordType type);
std::span<const FieldSpec> fieldsOf(TocRecordKind kind);
// True for the types the import reads.
bool isKnownRecordType(uint32_t type);

}  // namespace velmora::palm
