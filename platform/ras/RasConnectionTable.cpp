/*
 * Keeps the connection rows as tab-separated text: a "next" line with the next free handle, then a
 * "conn" line of eight fields for each row. Every operation goes through update, which locks the
 * file, parses it, drops rows whose process has ended, runs the change and writes the whole table
 * back. Nothing is cached in memory, so each call works on what other processes last wrote. Reads
 * take the same path and so rewrite the file too.
 */
#include "platform/ras/RasConnectionTable.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/LockedFile.h"
#include "platform/process/ProcessLiveness.h"
#include "platform/text/WideText.h"

namespace plat::ras {

namespace {

// Tabs separate fields and line ends separate rows, so a name holding one would upset the field
// count that parse checks. Each becomes a space, so such a name does not read back exactly.
std::string escape(const std::u16string& text) {
    std::string utf8 = wideToUtf8(text);
    std::string out;
    for (char c : utf8)
        out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : line) {
        if (c == '\t') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field has no tab after it. Pushing it even when empty keeps a blank device name as
    // the eighth field, without which parse would skip the row.
    parts.push_back(current);
    return parts;
}

void parse(const std::string& text, std::vector<RasConnectionRow>& rows, HRASCONN& next) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = splitTabs(line);
        if (f.size() == 2 && f[0] == "next") {
            next = HRASCONN(std::strtoul(f[1].c_str(), nullptr, 10));
        } else if (f.size() == 8 && f[0] == "conn") {
            RasConnectionRow row;
            row.handle = HRASCONN(std::strtoul(f[1].c_str(), nullptr, 10));
            row.ownerPid = uint32_t(std::strtoul(f[2].c_str(), nullptr, 10));
            row.state = DWORD(std::strtoul(f[3].c_str(), nullptr, 10));
            row.error = DWORD(std::strtoul(f[4].c_str(), nullptr, 10));
            row.hangUpRequested = f[5] == "1";
            row.entryName = utf8ToWide(f[6]);
            row.deviceName = utf8ToWide(f[7]);
            rows.push_back(std::move(row));
        }
    }
    // Covers an empty file as well as a stored 0: numbering starts at 0x1001, and 0 stays free to
    // mean failure in add.
    if (next == 0)
        next = 0x1001;
}

std::string format(const std::vector<RasConnectionRow>& rows, HRASCONN next) {
    std::ostringstream out;
    out << "next\t" << next << "\n";
    for (const RasConnectionRow& r : rows) {
        out << "conn\t" << r.handle << "\t" << r.ownerPid << "\t" << r.state << "\t" << r.error << "\t"
            << (r.hangUpRequested ? 1 : 0) << "\t" << escape(r.entryName) << "\t" << escape(r.deviceName) << "\n";
    }
    return out.str();
}

}  // namespace

bool RasConnectionTable::update(const std::function<void(std::vector<RasConnectionRow>&, HRASCONN&)>& change) {
    LockedFile file(DeviceRoot::systemDir() / "ras" / "connections");
    if (!file.ok())
        return false;
    std::vector<RasConnectionRow> rows;
    HRASCONN next = 0;
    parse(file.read(), rows, next);
    std::erase_if(rows, [](const RasConnectionRow& r) { return !processIsRunning(r.ownerPid); });
    change(rows, next);
    return file.replace(format(rows, next));
}

std::vector<RasConnectionRow> RasConnectionTable::rows() {
    std::vector<RasConnectionRow> result;
    update([&](std::vector<RasConnectionRow>& rows, HRASCONN&) { result = rows; });
    return result;
}

std::optional<RasConnectionRow> RasConnectionTable::find(HRASCONN handle) {
    for (const RasConnectionRow& r : rows()) {
        if (r.handle == handle)
            return r;
    }
    return std::nullopt;
}

HRASCONN RasConnectionTable::add(const std::u16string& entryName, const std::u16string& deviceName) {
    // Stays 0 when the file cannot be opened for use, because update then returns without running
    // the change.
    HRASCONN handle = 0;
    update([&](std::vector<RasConnectionRow>& rows, HRASCONN& next) {
        handle = next++;
        if (next == 0)
            next = 0x1001;
        RasConnectionRow row;
        row.handle = handle;
        row.ownerPid = uint32_t(getpid());
        row.entryName = entryName;
        row.deviceName = deviceName;
        rows.push_back(std::move(row));
    });
    return handle;
}

void RasConnectionTable::setState(HRASCONN handle, DWORD state, DWORD error) {
    update([&](std::vector<RasConnectionRow>& rows, HRASCONN&) {
        for (RasConnectionRow& r : rows) {
            if (r.handle == handle) {
                r.state = state;
                r.error = error;
            }
        }
    });
}

// Only sets a flag. The process that dialled holds the port, finds the flag in its watch loop and
// does the hang-up itself.
void RasConnectionTable::requestHangUp(HRASCONN handle) {
    update([&](std::vector<RasConnectionRow>& rows, HRASCONN&) {
        for (RasConnectionRow& r : rows) {
            if (r.handle == handle)
                r.hangUpRequested = true;
        }
    });
}

// A handle that is not listed changes nothing. An owner still watching the link takes a missing
// row as a request to hang up.
void RasConnectionTable::remove(HRASCONN handle) {
    update([&](std::vector<RasConnectionRow>& rows, HRASCONN&) {
        std::erase_if(rows, [&](const RasConnectionRow& r) { return r.handle == handle; });
    });
}

}  // namespace plat::ras
