#include "platform/ras/RasConnectionTable.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "platform/fs/DeviceRoot.h"
#include "platform/text/WideText.h"

namespace plat::ras {

namespace {

bool processAlive(uint32_t pid)
{
    if (pid == uint32_t(getpid()))
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

std::string escape(const std::u16string& text)
{
    std::string utf8 = wideToUtf8(text);
    std::string out;
    for (char c : utf8)
        out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

std::vector<std::string> splitTabs(const std::string& line)
{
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
    parts.push_back(current);
    return parts;
}

void parse(const std::string& text, std::vector<RasConnectionRow>& rows, HRASCONN& next)
{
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
    if (next == 0)
        next = 0x1001;
}

std::string format(const std::vector<RasConnectionRow>& rows, HRASCONN next)
{
    std::ostringstream out;
    out << "next\t" << next << "\n";
    for (const RasConnectionRow& r : rows) {
        out << "conn\t" << r.handle << "\t" << r.ownerPid << "\t" << r.state << "\t" << r.error << "\t"
            << (r.hangUpRequested ? 1 : 0) << "\t" << escape(r.entryName) << "\t" << escape(r.deviceName) << "\n";
    }
    return out.str();
}

class LockedFile {
public:
    LockedFile()
    {
        std::filesystem::path dir = DeviceRoot::systemDir() / "ras";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        fd_ = ::open((dir / "connections").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LockedFile()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    bool ok() const { return fd_ >= 0; }
    std::string read()
    {
        std::string text;
        char buffer[4096];
        ::lseek(fd_, 0, SEEK_SET);
        ssize_t n;
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(n));
        return text;
    }
    bool write(const std::string& text)
    {
        if (::ftruncate(fd_, 0) != 0)
            return false;
        size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done, off_t(done));
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

private:
    int fd_ = -1;
};

}  // namespace

bool RasConnectionTable::update(const std::function<void(std::vector<RasConnectionRow>&, HRASCONN&)>& change)
{
    LockedFile file;
    if (!file.ok())
        return false;
    std::vector<RasConnectionRow> rows;
    HRASCONN next = 0;
    parse(file.read(), rows, next);
    std::erase_if(rows, [](const RasConnectionRow& r) { return !processAlive(r.ownerPid); });
    change(rows, next);
    return file.write(format(rows, next));
}

std::vector<RasConnectionRow> RasConnectionTable::rows()
{
    std::vector<RasConnectionRow> result;
    update([&](std::vector<RasConnectionRow>& rows, HRASCONN&) { result = rows; });
    return result;
}

std::optional<RasConnectionRow> RasConnectionTable::find(HRASCONN handle)
{
    for (const RasConnectionRow& r : rows()) {
        if (r.handle == handle)
            return r;
    }
    return std::nullopt;
}

HRASCONN RasConnectionTable::add(const std::u16string& entryName, const std::u16string& deviceName)
{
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

void RasConnectionTable::setState(HRASCONN handle, DWORD state, DWORD error)
{
    update([&](std::vector<RasConnectionRow>& rows, HRASCONN&) {
        for (RasConnectionRow& r : rows) {
            if (r.handle == handle) {
                r.state = state;
                r.error = error;
            }
        }
    });
}

void RasConnectionTable::requestHangUp(HRASCONN handle)
{
    update([&](std::vector<RasConnectionRow>& rows, HRASCONN&) {
        for (RasConnectionRow& r : rows) {
            if (r.handle == handle)
                r.hangUpRequested = true;
        }
    });
}

void RasConnectionTable::remove(HRASCONN handle)
{
    update([&](std::vector<RasConnectionRow>& rows, HRASCONN&) {
        std::erase_if(rows, [&](const RasConnectionRow& r) { return r.handle == handle; });
    });
}

}  // namespace plat::ras
