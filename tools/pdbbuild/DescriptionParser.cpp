/*
 * Turns a line-based text description into calls on a ConnectionDatabaseBuilder. tokenize splits a
 * line into words and key=value pairs; parseLine then applies a directive or looks up the record
 * kind, for which encodeRecord puts the fields into the order of the kind's specification. The
 * helpers return false with a reason, and buildFromDescription adds the line number and stops.
 * Lines take effect one at a time, so after an error the builder keeps what earlier lines gave it.
 */
#include "tools/pdbbuild/DescriptionParser.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/database/PalmRecordLayout.h"
#include "platform/text/HexDigit.h"
#include "platform/text/WideText.h"

namespace velmora::pdbbuild {

using palm::FieldEncoding;
using palm::FieldSpec;

namespace {

// One piece of a line. A token that starts with a quote is a bare word even when the quoted text
// contains '='.
struct Token {
    std::string key;  // empty for a bare word
    std::string value;
};

// The ranges a number can have: what a field's 32-bit property holds, the
// file's 16-bit version and a record's 32-bit type word.
struct NumberRange {
    // Both ends belong to the range. 64 bits hold the lowest int32_t as well as the highest
    // uint32_t.
    int64_t low;
    int64_t high;
};
constexpr NumberRange kFieldNumber{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
constexpr NumberRange kVersionNumber{0, std::numeric_limits<uint16_t>::max()};
constexpr NumberRange kTypeWord{0, std::numeric_limits<uint32_t>::max()};

// A whole decimal number (an optional '-', then digits) within the range;
// false with the reason otherwise. Numbers never wrap.
bool readNumber(const std::string& text, NumberRange range, int64_t& out, std::string& error) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, code] = std::from_chars(text.data(), end, value);
    // from_chars takes no leading blank or '+'. Comparing stop with end refuses a tail as in
    // "12x", and a number too large for 64 bits comes back as an error code.
    if (text.empty() || code != std::errc() || stop != end || value < range.low || value > range.high) {
        error =
            "'" + text + "' is not a number from " + std::to_string(range.low) + " to " + std::to_string(range.high);
        return false;
    }
    out = value;
    return true;
}

// A field's number as its text, refused when it is not one that fits.
bool checkFieldNumber(const std::string& text, std::string& error) {
    // Only the check counts here. The caller stores the text as written, so "007" keeps its zeros.
    int64_t ignored = 0;
    return readNumber(text, kFieldNumber, ignored, error);
}

// Reads a value at `at`: quoted with escapes, or up to the next blank.
bool readValue(std::string_view line, size_t& at, std::string& out, std::string& error) {
    out.clear();
    if (at >= line.size() || line[at] != '"') {
        // In the unquoted form quotes and backslashes stand for themselves, and the value may be
        // empty, as after "12=" before a blank.
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
            out += line[at++];
        }
        return true;
    }
    ++at;
    while (at < line.size() && line[at] != '"') {
        char c = line[at++];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character ends the loop here and is reported as an unterminated
        // quote.
        if (at >= line.size())
            break;
        char e = line[at++];
        // Takes exactly two hex digits, so \x41 gives the byte 0x41. With fewer, the x falls
        // through to the unknown-escape error.
        if (e == 'x' && at + 1 < line.size() && plat::hexDigitValue(line[at]) >= 0 &&
            plat::hexDigitValue(line[at + 1]) >= 0) {
            out += static_cast<char>(plat::hexDigitValue(line[at]) * 16 + plat::hexDigitValue(line[at + 1]));
            at += 2;
        } else if (e == '"' || e == '\\') {
            out += e;
        } else {
            error = std::string("unknown escape \\") + e;
            return false;
        }
    }
    if (at >= line.size()) {
        error = "unterminated quote";
        return false;
    }
    // Steps over the closing quote. Whatever follows it starts a new token, even without a blank
    // between.
    ++at;
    return true;
}

bool tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
    size_t at = 0;
    while (true) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        // '#' opens a comment only where a token could start; in 1=a#b it belongs to the value. An
        // empty or comment line succeeds with no tokens.
        if (at >= line.size() || line[at] == '#')
            return true;
        Token token;
        if (line[at] != '"') {
            size_t start = at;
            while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '=' && line[at] != '\r')
                ++at;
            std::string word(line.substr(start, at - start));
            if (at < line.size() && line[at] == '=') {
                ++at;
                token.key = word;
                if (!readValue(line, at, token.value, error))
                    return false;
            } else {
                token.value = word;
            }
        } else if (!readValue(line, at, token.value, error)) {
            return false;
        }
        tokens.push_back(std::move(token));
    }
}

// The description's UTF-8 as the file's 8-bit text; escaped bytes stay bytes.
std::string toFileText(const std::string& utf8) {
    // Plain ASCII is returned as it is. The first byte from 0x80 up settles the whole text: the
    // pair C3 A9 is valid UTF-8 and gets converted, while a lone E9 leaves all the bytes
    // unchanged.
    for (unsigned char c : utf8) {
        if (c >= 0x80) {
            std::u16string wide = plat::utf8ToWide(utf8);
            if (wide.find(u'\uFFFD') == std::u16string::npos) {
                return plat::wideToAnsi(wide);
            }
            return utf8;  // not UTF-8: raw bytes given with \x escapes
        }
    }
    return utf8;
}

// What a kind word stands for. The two flags choose the builder method, and type is used only when
// both are false, so mail and override leave it 0. The span does not own the specs it points to.
struct KindInfo {
    std::span<const FieldSpec> specs;
    bool mail = false;
    bool override_ = false;
    uint32_t type = 0;
};

std::optional<KindInfo> kindNamed(const std::string& name) {
    using T = palm::FileRecordType;
    static const std::map<std::string, T> typed = {
        {"phone", T::Phone},       {"country", T::Country}, {"isp", T::Isp},           {"conntype", T::ConnType},
        {"protocol", T::Protocol}, {"roaming", T::Roaming}, {"proxy", T::ProxyServer},
    };
    if (auto it = typed.find(name); it != typed.end()) {
        return KindInfo{palm::fieldsOf(it->second), false, false, static_cast<uint32_t>(it->second)};
    }
    if (name == "mail")
        return KindInfo{palm::fieldsOf(palm::TocRecordKind::MailPreset), true, false, 0};
    if (name == "override")
        return KindInfo{palm::fieldsOf(palm::TocRecordKind::Override), false, true, 0};
    return std::nullopt;
}

bool encodeRecord(const KindInfo& kind, const std::vector<Token>& tokens, const Scrambler& scramble,
                  std::vector<std::string>& texts, std::string& error) {
    // A key given twice on a line keeps its last value.
    std::map<std::string, std::string> values;
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i].key.empty()) {
            error = "expected id=value, got '" + tokens[i].value + "'";
            return false;
        }
        values[tokens[i].key] = toFileText(tokens[i].value);
    }
    std::set<std::string> used;
    auto take = [&](uint16_t id, const char* fallback) -> std::string {
        // Keys are compared as text: property 7 is found under "7" but not under "07", which is
        // then refused as unused.
        std::string key = std::to_string(id);
        if (auto it = values.find(key); it != values.end()) {
            used.insert(key);
            return it->second;
        }
        return fallback;
    };
    // The texts carry no ids in the record, so their position alone tells the fields apart. Each
    // case must therefore add exactly one text, even for a field the line leaves out.
    for (const FieldSpec& spec : kind.specs) {
        switch (spec.encoding) {
        case FieldEncoding::Skipped: texts.emplace_back(); break;
        case FieldEncoding::PlainNumber: {
            std::string n = take(spec.propId, "0");
            if (!checkFieldNumber(n, error))
                return false;
            texts.push_back(n);
            break;
        }
        case FieldEncoding::Text: {
            std::string v = take(spec.propId, "");
            texts.push_back(spec.scrambled ? scramble(v) : v);
            break;
        }
        case FieldEncoding::ScrambledNumber: {
            std::string n = take(spec.propId, "0");
            if (!checkFieldNumber(n, error))
                return false;
            texts.push_back(scramble(n));
            break;
        }
        // One text serves two properties. The text wins, and the number is checked and written
        // only when the text is empty. Both are taken up front so that neither is reported as
        // unused.
        case FieldEncoding::TextAndNumber: {
            std::string v = take(spec.propId, "");
            std::string n = take(spec.second, "");
            if (v.empty() && !n.empty() && !checkFieldNumber(n, error))
                return false;
            texts.push_back(v.empty() ? n : v);
            break;
        }
        // Here the second property wins and propId is the fallback, the reverse of the case above.
        case FieldEncoding::DeviceCode: {
            std::string v = take(spec.second, "");
            std::string w = take(spec.propId, "");
            texts.push_back(scramble(v.empty() ? w : v));
            break;
        }
        // Scrambled in every case, without asking spec.scrambled as Text does.
        case FieldEncoding::UnscrambledText: texts.push_back(scramble(take(spec.propId, ""))); break;
        // This field is given by the word imap instead of a property number. Its value is passed
        // on unchecked and unscrambled, or "0" when absent.
        case FieldEncoding::ImapFlag:
            if (values.count("imap"))
                used.insert("imap");
            texts.push_back(values.count("imap") ? values["imap"] : "0");
            break;
        }
    }
    // A key that no spec took is an error, so a mistyped id cannot silently drop a value.
    for (const auto& [key, value] : values) {
        if (!used.count(key)) {
            error = "field '" + key + "' does not belong to this kind";
            return false;
        }
    }
    return true;
}

bool parseLine(const std::vector<Token>& tokens, const Scrambler& scramble, ConnectionDatabaseBuilder& builder,
               std::string& error) {
    // Needs at least one token; buildFromDescription passes over empty lines for this reason.
    const std::string& word = tokens[0].value;
    if (!tokens[0].key.empty()) {
        error = "a line starts with a kind or a directive";
        return false;
    }
    if (word == "database") {
        // The count is fixed, so a name with blanks has to be quoted to stay one token.
        if (tokens.size() != 4 || tokens[2].value != "version") {
            error = "expected: database NAME version N";
            return false;
        }
        int64_t version = 0;
        if (!readNumber(tokens[3].value, kVersionNumber, version, error))
            return false;
        builder.setName(tokens[1].value);
        builder.setVersion(static_cast<uint16_t>(version));
        return true;
    }
    if (word == "notoc") {
        builder.setWithToc(false);
        return true;
    }
    if (word == "raw") {
        if (tokens.size() < 2) {
            error = "expected: raw TYPE texts...";
            return false;
        }
        int64_t type = 0;
        if (!readNumber(tokens[1].value, kTypeWord, type, error))
            return false;
        std::vector<std::string> texts;
        // These texts skip toFileText and the scrambler, so the description must give them in the
        // form the file carries.
        for (size_t i = 2; i < tokens.size(); ++i)
            texts.push_back(tokens[i].value);
        builder.addRaw(ConnectionDatabaseBuilder::recordBytes(static_cast<uint32_t>(type), texts));
        return true;
    }
    auto kind = kindNamed(word);
    if (!kind) {
        error = "unknown kind '" + word + "'";
        return false;
    }
    std::vector<std::string> texts;
    // The whole record is encoded before the builder is touched, so a faulty line adds no partial
    // record.
    if (!encodeRecord(*kind, tokens, scramble, texts, error)) {
        return false;
    }
    if (kind->mail) {
        builder.addMailPreset(texts);
    } else if (kind->override_) {
        builder.addOverride(texts);
    } else {
        builder.addTyped(kind->type, texts);
    }
    return true;
}

}  // namespace

bool buildFromDescription(std::string_view description, const Scrambler& scramble, ConnectionDatabaseBuilder& builder,
                          std::string& error) {
    size_t lineNumber = 0;
    size_t at = 0;
    // With <=, an empty description or the end after a last newline still counts as one empty
    // line. Then at becomes size + 1 and the loop ends.
    while (at <= description.size()) {
        size_t end = description.find('\n', at);
        if (end == std::string_view::npos)
            end = description.size();
        std::string_view line = description.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        std::vector<Token> tokens;
        std::string why;
        bool ok = tokenize(line, tokens, why);
        if (ok && !tokens.empty()) {
            ok = parseLine(tokens, scramble, builder, why);
        }
        if (!ok) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace velmora::pdbbuild
