/*
 * Joins the parts of a split URL into one text again, putting back the separators that splitting
 * dropped. A writer gathers the output: in the server form it keeps a byte of a part only when the
 * byte's class is within the part's limit, and in the display form it copies the part unchanged.
 * Separators and the tail bypass that filter. No state is kept between calls, and the class table
 * is built at compile time.
 */
#include "engine/browser/requests/UrlComposer.h"

#include <array>
#include <string_view>

#include "core/services/UrlCodec.h"
#include "engine/browser/requests/NavRequest.h"

namespace qvr {

namespace {

// Above each limit below, as class 6 is too, so bytes of both classes are encoded in every part.
constexpr int kAlwaysEncoded = 7;

constexpr std::array<uint8_t, 256> makeClassTable() {
    std::array<uint8_t, 256> table{};
    for (auto& c : table) {
        c = kAlwaysEncoded;
    }
    for (int c = '0'; c <= '9'; ++c) {
        table[c] = 0;
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        table[c] = 1;
        table[c - 'A' + 'a'] = 1;
    }
    // "%" is in class 3, so a path holding "%20" keeps it instead of becoming "%2520"; in a host,
    // with limit 1, "%" is written as "%25".
    constexpr std::pair<std::string_view, uint8_t> kGroups[] = {
        {"-.", 1}, {"+", 2}, {"!$%&'()*,:;=_~", 3}, {"/@", 4}, {"?", 5}, {" \"#<>[\\]^`{|}", 6},
    };
    for (const auto& [characters, cls] : kGroups) {
        for (char c : characters) {
            table[static_cast<unsigned char>(c)] = cls;
        }
    }
    return table;
}

constexpr std::array<uint8_t, 256> kClassTable = makeClassTable();

constexpr int kSchemeLimit = 2;
constexpr int kUserLimit = 3;
constexpr int kHostLimit = 1;
constexpr int kPortLimit = 0;
constexpr int kPathLimit = 4;
constexpr int kQueryLimit = 5;

std::string_view schemeName(int32_t schemeId) {
    switch (schemeId) {
    case kSchemeHttp: return "http";
    case kSchemeHttps: return "https";
    case kSchemeFtp: return "ftp";
    default: return {};
    }
}

// Appends one part, encoded with its class limit in the server form.
class UrlWriter {
public:
    explicit UrlWriter(UrlForm form) : form_(form) {}

    void text(std::string_view literal) { out_ += literal; }

    void part(const UrlPart& part, int limit) {
        if (form_ == UrlForm::Display) {
            out_ += part.view();
        } else {
            percentEncode(out_, part.view(), [limit](unsigned char byte) { return kClassTable[byte] <= limit; });
        }
    }

    std::string take() { return std::move(out_); }

private:
    UrlForm form_;
    std::string out_;
};

void writeHostAndPort(UrlWriter& writer, const UrlParts& parts) {
    writer.part(parts.host, kHostLimit);
    if (parts.port.present()) {
        writer.text(":");
        writer.part(parts.port, kPortLimit);
    }
}

}  // namespace

int urlCharacterClass(unsigned char byte) { return kClassTable[byte]; }

std::string composeUrl(const UrlParts& parts, UrlForm form) {
    UrlWriter writer(form);
    // A URL that begins "HTTP" keeps those capitals in the server form, while the display form
    // writes "http" from the id.
    if (form == UrlForm::Server && parts.scheme.present()) {
        writer.part(parts.scheme, kSchemeLimit);
    } else {
        writer.text(schemeName(parts.schemeId));
    }
    writer.text("://");
    if (parts.user.present() || parts.password.present()) {
        writer.part(parts.user, kUserLimit);
        if (parts.password.present()) {
            writer.text(":");
            writer.part(parts.password, kUserLimit);
        }
        writer.text("@");
    }
    writeHostAndPort(writer, parts);
    writer.part(parts.path, kPathLimit);
    if (parts.query.present()) {
        writer.text("?");
        writer.part(parts.query, kQueryLimit);
    }
    if (parts.fragment.present()) {
        writer.text("#");
        writer.part(parts.fragment, kQueryLimit);
    }
    if (form == UrlForm::Server) {
        // The tail brings its own leading 0x01, so it needs no separator; encoding would turn that
        // byte into "%01".
        writer.text(parts.tail.view());
    }
    return writer.take();
}

std::string composeHint(const UrlParts& parts) {
    UrlWriter writer(UrlForm::Server);
    writeHostAndPort(writer, parts);
    return writer.take();
}

}  // namespace qvr
