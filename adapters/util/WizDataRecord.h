#pragma once
// The mail client's account-wizard data: one binary registry value per
// account holding a fixed 84-byte header with the offsets of nine UTF-16
// texts, the text area scrambled with the mail client's key. Pure building and
// parsing; no registry access.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvrutil {

struct WizDataFields {
    std::u16string emailAddress;
    std::u16string typeText;  // "POP3", "IMAP4" or "IMAP"
    std::u16string incomingServer;
    std::u16string smtpServer;
    std::u16string userId;
    std::u16string password;
    std::u16string accountName;
};

inline constexpr size_t kWizDataHeaderSize = 84;
// The longest text read back from a record.
inline constexpr size_t kWizDataMaxTextChars = 99;

class WizDataRecord {
public:
    // The record, text area scrambled.
    static std::vector<uint8_t> build(const WizDataFields& fields);
    // The fields read back from a scrambled record (each text at most 99
    // characters; high bytes of the characters are lost in the scrambling);
    // nullopt when the header or an offset does not fit the record (texts
    // start on whole UTF-16 units). The
    // account name is not read.
    static std::optional<WizDataFields> parse(const std::vector<uint8_t>& record);

    // The mail client's scrambling of the text area from offset 84 on.
    static void scramble(std::vector<uint8_t>& record);
    static void unscramble(std::vector<uint8_t>& record);
};

}  // namespace qvrutil
