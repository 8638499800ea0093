/*
 * Turns a mail link into a program path and an argument list and starts the program. The query is
 * split at '&' and '=' first and decoded afterwards, so an encoded separator stays part of its
 * value. Decoded pieces are checked before the start, which comes last, so a refused link has no
 * effect beyond a log entry.
 */
#include "core/services/MailLauncher.h"

#include <string>
#include <vector>

#include "core/services/DeviceType.h"
#include "core/services/Log.h"
#include "core/services/UrlCodec.h"
#include "platform/process/ProcessLauncher.h"

namespace {

// A quote would let a link end an argument early on the mail program's
// command line; control characters have no place in an address or header.
bool isSafeArgument(std::u16string_view text) {
    for (char16_t c : text) {
        if (c == u'"' || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

void removeAll(std::u16string& text, std::u16string_view what) {
    // The search goes on where the erased text began, since the rest of the text has moved up to
    // that place.
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at)) {
        text.erase(at, what.size());
    }
}

}  // namespace

BOOL brLaunchMail(const WCHAR* url) {
    if (!url) {
        return FALSE;
    }
    DWORD type = QVRGetPPCType();
    const char16_t* program =
        (type == kPPC2002 || type == kPPC2003) ? u"\\windows\\tmail.exe" : u"\\windows\\pmail.exe";
    std::u16string link(url);
    removeAll(link, u"mailto:");
    size_t query = link.find(u'?');
    // Without a '?' the position is npos, and substr(0, npos) takes the whole link.
    std::u16string recipient = link.substr(0, query);
    std::vector<std::u16string> arguments{u"-to", recipient};
    bool safe = isSafeArgument(recipient);
    if (query != std::u16string::npos) {
        std::u16string rest = link.substr(query + 1);
        size_t start = 0;
        // Ends after the last part or at the first piece that is refused; a refused recipient
        // skips the query altogether.
        while (safe) {
            size_t end = rest.find(u'&', start);
            std::u16string part = rest.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
            size_t equals = part.find(u'=');
            std::u16string name = part.substr(0, equals);
            // Decoding after the split keeps "subject=a%26b" together: it gives "-subject" and
            // "a&b", not two parts.
            decodeURL(name);
            arguments.push_back(u"-" + name);
            // The check has to follow the decoding: "%22" is three harmless characters before it
            // and a double quote after it.
            safe = isSafeArgument(name);
            if (equals != std::u16string::npos) {
                std::u16string value = part.substr(equals + 1);
                decodeURL(value);
                safe = safe && isSafeArgument(value);
                arguments.push_back(value);
            }
            if (end == std::u16string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    if (!safe) {
        GetLog()->LogPrintf(u"brLaunchMail: refused a link with quotes or control characters");
        return FALSE;
    }
    plat::ProcessLauncher::start(program, arguments);
    return TRUE;
}
