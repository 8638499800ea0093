/*
 * Stores the state as lines of tab-separated fields, with a tag first and numbers in hex. An
 * update locks the file, parses it, drops rows of ended processes, runs the caller's change, trims
 * the release log and writes the whole text back. Reading takes the same path, so it rewrites the
 * file too. The formatter and the parser must agree on the order and count of fields, since a line
 * with another count is skipped.
 */
#include "platform/connmgr/ConnectionTable.h"

#include <charconv>
#include <sstream>

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/LockedFile.h"
#include "platform/process/ProcessLiveness.h"
#include "platform/text/WideText.h"

namespace plat::connmgr {

namespace {

// The parts are views into `line`, whose text must outlive them. Empty fields are kept, and an
// empty line gives one empty part, so the parser may look at f[0] without a check.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return parts;
        start = tab + 1;
    }
}

// Reads hex up to the first other character. A field with no digits or a value beyond 32 bits
// gives 0, because from_chars then leaves `value` untouched.
uint32_t number(std::string_view field) {
    uint32_t value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value, 16);
    return value;
}

std::string hex(uint32_t value) {
    // A 32-bit value needs at most 8 hex digits, so the conversion cannot run out of room and `ec`
    // needs no check.
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, end);
}

// Text fields are kept as hex of their UTF-8 bytes, so no character of them
// can break a line.
std::string encodeText(const std::u16string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : wideToUtf8(text)) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    // The dash marks empty text. decodeText needs no case for it: a single character never makes a
    // pair, so its loop does not run.
    return out.empty() ? "-" : out;
}

std::u16string decodeText(std::string_view field) {
    std::string bytes;
    for (size_t i = 0; i + 1 < field.size(); i += 2) {
        uint32_t b = 0;
        auto r = std::from_chars(field.data() + i, field.data() + i + 2, b, 16);
        // One bad pair voids the whole text. The pointer test catches a pair such as "4x", where
        // from_chars succeeds after one digit.
        if (r.ec != std::errc() || r.ptr != field.data() + i + 2)
            return {};
        bytes += char(b);
    }
    return utf8ToWide(bytes);
}

std::string encodeStatuses(const std::vector<DWORD>& statuses) {
    std::string out;
    for (DWORD s : statuses) {
        if (!out.empty())
            out += ',';
        out += hex(s);
    }
    return out.empty() ? "-" : out;
}

std::vector<DWORD> decodeStatuses(std::string_view field) {
    std::vector<DWORD> out;
    if (field == "-")
        return out;
    size_t start = 0;
    // `<=` lets a trailing comma end cleanly: for "10," start becomes 3, the size, and the last
    // pass sees an empty item, skips it and stops.
    while (start <= field.size()) {
        size_t comma = field.find(',', start);
        std::string_view item =
            field.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (!item.empty())
            out.push_back(number(item));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return out;
}

std::filesystem::path stateFile() { return DeviceRoot::systemDir() / "connmgr" / "state"; }

}  // namespace

ConnMgrState parseConnMgrState(std::string_view text) {
    // Starts from the defaults, so a setting whose line is absent or skipped keeps its default
    // value; empty text gives a ready service without requests.
    ConnMgrState state;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        std::vector<std::string_view> f = splitTabs(line);
        if (f[0] == "ready" && f.size() == 2) {
            uint32_t r = number(f[1]);
            // Values past the last enumerator are ignored, so `readiness` holds only named states.
            if (r <= 2)
                state.readiness = ApiReadiness(r);
        } else if (f[0] == "establish" && f.size() == 2) {
            state.establishResult = HRESULT(number(f[1]));
        } else if (f[0] == "next" && f.size() == 2) {
            state.nextHandle = number(f[1]);
        } else if (f[0] == "script" && f.size() == 3) {
            state.script.statuses = decodeStatuses(f[1]);
            state.script.terminal = f[2] == "1";
        } else if (f[0] == "conn" && f.size() == 15) {
            ConnectionRow row;
            row.handle = number(f[1]);
            row.ownerPid = number(f[2]);
            // A malformed GUID leaves the destination all zero, but the row is kept so its handle
            // stays known.
            if (auto guid = parseGuid(utf8ToWide(std::string(f[3]))))
                row.destination = *guid;
            row.params = number(f[4]);
            row.flags = number(f[5]);
            row.priority = number(f[6]);
            row.maxLatencyMs = number(f[7]);
            row.statuses = decodeStatuses(f[8]);
            row.terminal = f[9] == "1";
            row.terminalShown = f[10] == "1";
            row.terminalConfirmed = f[11] == "1";
            row.terminalVisibleAtConfirm = f[12] == "1";
            row.terminalInput = decodeText(f[13]);
            row.rasConnection = number(f[14]);
            state.rows.push_back(std::move(row));
        } else if (f[0] == "release" && f.size() == 4) {
            state.releases.push_back({number(f[1]), LONG(number(f[2])), number(f[3])});
        }
    }
    // Handle 0 is never left as the next one; a "next" field that cannot be read also parses to 0
    // and ends up here.
    if (state.nextHandle == 0)
        state.nextHandle = 0x5001;
    return state;
}

std::string formatConnMgrState(const ConnMgrState& state) {
    std::ostringstream out;
    out << "ready\t" << hex(DWORD(state.readiness)) << "\n";
    out << "establish\t" << hex(DWORD(state.establishResult)) << "\n";
    out << "next\t" << hex(state.nextHandle) << "\n";
    out << "script\t" << encodeStatuses(state.script.statuses) << "\t" << (state.script.terminal ? 1 : 0) << "\n";
    for (const ConnectionRow& r : state.rows) {
        out << "conn\t" << hex(r.handle) << "\t" << hex(r.ownerPid) << "\t" << wideToUtf8(guidText(r.destination))
            << "\t" << hex(r.params) << "\t" << hex(r.flags) << "\t" << hex(r.priority) << "\t" << hex(r.maxLatencyMs)
            << "\t" << encodeStatuses(r.statuses) << "\t" << (r.terminal ? 1 : 0) << "\t" << (r.terminalShown ? 1 : 0)
            << "\t" << (r.terminalConfirmed ? 1 : 0) << "\t" << (r.terminalVisibleAtConfirm ? 1 : 0) << "\t"
            << encodeText(r.terminalInput) << "\t" << hex(r.rasConnection) << "\n";
    }
    // The cast writes negative seconds as their 32-bit pattern: -1 becomes ffffffff, which the
    // parser casts back to LONG.
    for (const ReleaseRecord& r : state.releases)
        out << "release\t" << hex(r.handle) << "\t" << hex(DWORD(r.cacheSeconds)) << "\t" << hex(r.pid) << "\n";
    return out.str();
}

bool ConnectionTable::update(const std::function<void(ConnMgrState&)>& change) {
    LockedFile file(stateFile());
    if (!file.ok())
        return false;
    ConnMgrState state = parseConnMgrState(file.read());
    // Done before the change, so the callback never sees or alters a row whose owner had already
    // ended.
    std::erase_if(state.rows, [](const ConnectionRow& r) { return !processIsRunning(r.ownerPid); });
    change(state);
    // Drops from the front, where the oldest records are: with 70 records the first 6 go and the
    // latest 64 stay.
    if (state.releases.size() > kReleaseLogLength)
        state.releases.erase(state.releases.begin(), state.releases.end() - kReleaseLogLength);
    return file.replace(formatConnMgrState(state));
}

ConnMgrState ConnectionTable::read() {
    // Returned with its defaults when the state cannot be used, so callers cannot tell that case
    // from a fresh state.
    ConnMgrState state;
    update([&](ConnMgrState& current) { state = current; });
    return state;
}

}  // namespace plat::connmgr
