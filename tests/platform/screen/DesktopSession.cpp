/*
 * Drives a private X server for tests by running shell commands and reading their results back
 * from files in a scratch directory. start() checks the tools, picks a display number and waits
 * until the server answers. After that, run() puts the display in front of a command, and window
 * search, input events and screenshots are built on it. The scratch file names are fixed, so one
 * session must not be used from several threads at once.
 */
#include "tests/platform/screen/DesktopSession.h"
#include "tests/support/Patience.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/process/Process.h"

namespace velmora::test {

namespace {

namespace fs = std::filesystem;

// Makes one shell word. A single quote cannot be escaped inside single quotes, so it closes the
// string, adds an escaped quote and reopens: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The caller must ensure that offset + 4 is within data. The unsigned cast stops bytes from 0x80
// up being sign-extended over the higher ones: 00 00 02 80 gives 640.
uint32_t bigEndian(const std::string& data, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(data[offset + i]);
    }
    return value;
}

}  // namespace

bool hostHasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::unique_ptr<DesktopSession> DesktopSession::start(std::string* why) {
    for (const char* program : {"Xvfb", "xdotool", "xwd"}) {
        if (!hostHasProgram(program)) {
            *why = std::string(program) + " is not installed (scripts/setup-machine.sh installs it)";
            return nullptr;
        }
    }
    std::unique_ptr<DesktopSession> session(new DesktopSession());
    session->scratch_ = fs::temp_directory_path() / ("velmora-desktop-" + std::to_string(plat::processId()));
    fs::create_directories(session->scratch_);
    // The process id spreads parallel test runs over different numbers: id 1234 starts at 134 and
    // goes on to 141 if 134 has a lock file. Only locked numbers are skipped; a server that fails
    // to answer ends the search.
    for (int number = 100 + static_cast<int>(plat::processId() % 400); number < 1000; number += 7) {
        if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
            continue;
        }
        session->display_ = ":" + std::to_string(number);
        session->server_ = session->spawn("Xvfb " + session->display_ + " -screen 0 640x720x24 -nolisten tcp");
        // The server starts in the background, so a client command that succeeds is the sign that
        // it accepts connections.
        if (velmora::test::eventually([&] { return session->run("xdotool getdisplaygeometry >/dev/null 2>&1") == 0; },
                                      std::chrono::milliseconds(50))) {
            return session;
        }
        session->run("kill " + std::to_string(session->server_) + " 2>/dev/null");
        // Cleared so that the destructor does not signal this id again.
        session->server_ = 0;
        break;
    }
    *why = "the virtual display did not come up";
    return nullptr;
}

DesktopSession::~DesktopSession() {
    // Zero means no server; "kill 0" would signal the test's own process group.
    if (server_) {
        run("kill " + std::to_string(server_) + " 2>/dev/null");
    }
    std::error_code ec;
    fs::remove_all(scratch_, ec);
}

// The assignment reaches only the first simple command of a pipeline or list. The result is the
// raw status of std::system, where exit code 1 reads as 256 on Linux, so compare it with 0 only.
int DesktopSession::run(const std::string& command) const {
    return std::system(("DISPLAY=" + display_ + " " + command).c_str());
}

int64_t DesktopSession::spawn(const std::string& command, const fs::path& log) const {
    fs::path pidFile = scratch_ / "spawned.pid";
    std::error_code ec;
    // Without this, a failed start could return the id left by an earlier spawn.
    fs::remove(pidFile, ec);
    std::string output = log.empty() ? std::string("/dev/null") : quoted(log.string());
    // exec replaces the inner shell, so $! is the id of the program itself and killing it leaves
    // no child behind. The outer shell returns only after the echo, so the file can be read at
    // once.
    run("sh -c " + quoted("exec " + command) + " >" + output + " 2>&1 & echo $! > " + quoted(pidFile.string()));
    std::ifstream in(pidFile);
    int64_t pid = 0;
    in >> pid;
    return pid;
}

uint64_t DesktopSession::findWindow(const std::string& title, int64_t pid) const {
    fs::path out = scratch_ / "found.txt";
    // xdotool accepts a window matching either condition unless --all is given.
    const std::string ofProcess = pid ? "--all --pid " + std::to_string(pid) + " " : std::string();
    // The title is used as a regular expression, anchored so that longer titles do not match.
    run("xdotool search " + ofProcess + "--name " + quoted("^" + title + "$") + " > " + quoted(out.string()) +
        " 2>/dev/null");
    std::ifstream in(out);
    uint64_t window = 0;
    in >> window;
    return window;
}

bool DesktopSession::click(uint64_t window, int x, int y) const {
    return run("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
               std::to_string(y) + " click 1") == 0;
}

// The button stays down after xdotool exits, so pair this with release() even when a check in
// between fails.
bool DesktopSession::press(uint64_t window, int x, int y) const {
    return run("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
               std::to_string(y) + " mousedown 1") == 0;
}

bool DesktopSession::release() const { return run("xdotool mouseup 1") == 0; }

bool DesktopSession::type(const std::string& text) const { return run("xdotool type --delay 40 " + quoted(text)) == 0; }

bool DesktopSession::closeWindow(uint64_t window) const {
    // The virtual display runs no window manager, and xdotool only destroys a
    // window; so the message a window manager sends is sent here by a few
    // lines of Python calling libX11.
    static const char* const kSendDelete = R"(
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("rest", ctypes.c_long * 24)]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
event = ClientMessage()
event.type = 33
event.window = int(sys.argv[1])
event.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.format = 32
event.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
sent = x.XSendEvent(display, event.window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
sys.exit(0 if sent else 1)
)";
    // The window id becomes sys.argv[1] of the script. True means that the message was sent, not
    // that the window has closed.
    return run("python3 -c " + quoted(kSendDelete) + " " + std::to_string(window)) == 0;
}

std::shared_ptr<plat::gdi::Surface> DesktopSession::screenshot(uint64_t window) const {
    fs::path dump = scratch_ / "window.xwd";
    // The shell creates the file even when xwd fails, so the status decides, not the file's
    // presence.
    if (run("xwd -silent -id " + std::to_string(window) + " > " + quoted(dump.string())) != 0) {
        return nullptr;
    }
    return readWindowDump(dump);
}

std::shared_ptr<plat::gdi::Surface> readWindowDump(const fs::path& file) {
    const std::string data = readFile(file);
    constexpr size_t kHeaderFields = 25;
    if (data.size() < kHeaderFields * 4) {
        return nullptr;
    }
    std::vector<uint32_t> header(kHeaderFields);
    for (size_t i = 0; i < kHeaderFields; ++i) {
        header[i] = bigEndian(data, i * 4);
    }
    // Fields of the dump's header, in file order.
    const uint32_t headerSize = header[0], format = header[2], width = header[4], height = header[5],
                   byteOrder = header[7], bitsPerPixel = header[11], bytesPerLine = header[12], colours = header[19];
    constexpr uint32_t kZPixmap = 2;
    // The colour table, 12 bytes an entry, lies between header and pixels: a header of 107 bytes
    // with 256 colours puts the pixels at 3179.
    const size_t pixels = headerSize + static_cast<size_t>(colours) * 12;
    // The size_t cast keeps the product from wrapping at 32 bits; a dump cut short gives nullptr.
    if (format != kZPixmap || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 || width > 4096 ||
        height > 4096 || pixels + static_cast<size_t>(bytesPerLine) * height > data.size()) {
        return nullptr;
    }
    auto image = plat::gdi::Surface::create(static_cast<int>(width), static_cast<int>(height));
    const size_t step = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Rows may be padded, so they advance by bytesPerLine: with 24-bit pixels and 16-byte
            // rows, x 1, y 2 lies 35 bytes in.
            size_t at = pixels + static_cast<size_t>(y) * bytesPerLine + x * step;
            // With the most significant byte first, the colours are the pixel's last three bytes:
            // red is byte 1 of a 4-byte pixel, byte 0 of a 3-byte one.
            auto byte = [&](size_t i) { return static_cast<unsigned char>(data[at + i]); };
            // Least significant byte first: blue, green, red.
            uint8_t r = byteOrder == 0 ? byte(2) : byte(step - 3);
            uint8_t g = byteOrder == 0 ? byte(1) : byte(step - 2);
            uint8_t b = byteOrder == 0 ? byte(0) : byte(step - 1);
            image->setPixel(static_cast<int>(x), static_cast<int>(y), RGB(r, g, b));
        }
    }
    return image;
}

}  // namespace velmora::test
