/*
 * Holds the tables by which the record parser assigns a record's texts to property ids. fieldsOf
 * picks the table for a record type or a list kind, and the n-th entry describes the n-th text.
 * The texts carry no ids, so moving, adding or dropping an entry shifts the later texts into wrong
 * fields.
 */
#include "core/database/PalmRecordLayout.h"

#include <array>

namespace velmora::palm {

namespace {

using E = FieldEncoding;

constexpr FieldSpec text(uint16_t id, bool scrambled) { return {id, E::Text, 0, scrambled}; }
constexpr FieldSpec plain(uint16_t id) { return {id, E::PlainNumber}; }
constexpr FieldSpec scrambledNumber(uint16_t id) { return {id, E::ScrambledNumber}; }

// The file order differs from the id order: 103 comes before 101 and 102.
constexpr std::array kPhone{
    plain(103),           text(101, false),     text(102, true),      scrambledNumber(104), scrambledNumber(105),
    scrambledNumber(106), scrambledNumber(107), scrambledNumber(108), scrambledNumber(109), scrambledNumber(110),
    scrambledNumber(111), scrambledNumber(112), scrambledNumber(113), scrambledNumber(114), text(115, true),
    text(116, true),      text(117, true),
};

// Seven texts fill seven fields, 201 to 207: the first text is ignored and the third goes into
// both 202 and 203.
constexpr std::array kCountry{
    FieldSpec{0, E::Skipped}, text(201, false), FieldSpec{202, E::TextAndNumber, 203}, text(204, true), text(205, true),
    text(206, true),          text(207, true),
};

constexpr std::array kIsp{
    plain(311),           plain(312),           text(301, false),     text(302, true),      text(304, true),
    text(306, true),      text(303, true),      text(305, true),      text(307, true),      text(308, true),
    text(309, true),      text(310, true),      text(313, true),      text(314, true),      text(315, true),
    text(316, true),      text(317, true),      text(318, true),      scrambledNumber(319), text(320, true),
    text(321, true),      plain(322),           scrambledNumber(323), plain(324),           scrambledNumber(325),
    scrambledNumber(326), scrambledNumber(327), scrambledNumber(328),
};

// The third text fills both 402 and 403 with the same packed number.
constexpr std::array kConnType{
    FieldSpec{0, E::Skipped}, text(401, false), FieldSpec{402, E::DeviceCode, 403},
    scrambledNumber(404),     text(405, true),  text(406, true),
};

constexpr std::array kProtocol{plain(601), text(602, false)};

constexpr std::array kRoaming{
    plain(701),      scrambledNumber(702), scrambledNumber(703), scrambledNumber(704),
    text(705, true), scrambledNumber(706), scrambledNumber(707), scrambledNumber(708),
};

constexpr std::array kProxyServer{plain(901), text(902, true)};

// The flag must stay behind 502: the parser moves the text already put there to 503, which has no
// entry of its own.
constexpr std::array kMailPreset{
    FieldSpec{501, E::UnscrambledText}, text(502, true),  text(504, true),  text(505, true),
    FieldSpec{0, E::ImapFlag},          text(506, false), text(507, false),
};

constexpr std::array kOverride{
    text(803, true), text(804, true), text(802, true), plain(801), plain(811), plain(812),
};

}  // namespace

// The spans point at constants, so they stay valid; a value outside the enum gives an empty one.
std::span<const FieldSpec> fieldsOf(FileRecordType type) {
    switch (type) {
    case FileRecordType::Phone: return kPhone;
    case FileRecordType::Country: return kCountry;
    case FileRecordType::Isp: return kIsp;
    case FileRecordType::ConnType: return kConnType;
    case FileRecordType::Protocol: return kProtocol;
    case FileRecordType::Roaming: return kRoaming;
    case FileRecordType::ProxyServer: return kProxyServer;
    }
    return {};
}

std::span<const FieldSpec> fieldsOf(TocRecordKind kind) {
    return kind == TocRecordKind::MailPreset ? std::span<const FieldSpec>(kMailPreset)
                                             : std::span<const FieldSpec>(kOverride);
}

// Must match the cases of fieldsOf, because callers cast the number to FileRecordType after this
// test.
bool isKnownRecordType(uint32_t type) { return type <= 7 && type != 4; }

}  // namespace velmora::palm
