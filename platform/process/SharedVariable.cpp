/*
 * Keeps a number as decimal text in a file named after the variable. Each operation opens its own
 * LockedFile for its whole duration, so no value is cached between calls.
 */
#include "platform/process/SharedVariable.h"

#include <charconv>

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/LockedFile.h"

namespace plat {

namespace {

std::filesystem::path fileFor(const std::string& name) { return DeviceRoot::systemDir() / "shared" / name; }

// Empty, non-numeric or out-of-range text gives 0, as from_chars then leaves the value untouched.
DWORD parse(const std::string& text) {
    DWORD value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

SharedVariable::SharedVariable(std::string name) : name_(std::move(name)) {}

DWORD SharedVariable::get() const {
    LockedFile file(fileFor(name_));
    return file.ok() ? parse(file.read()) : 0;
}

bool SharedVariable::set(DWORD value) const {
    LockedFile file(fileFor(name_));
    return file.ok() && file.replace(std::to_string(value));
}

DWORD SharedVariable::exchange(DWORD value) const {
    LockedFile file(fileFor(name_));
    if (!file.ok())
        return 0;
    // Reading and replacing through one LockedFile keeps other users of the lock from writing in
    // between.
    DWORD old = parse(file.read());
    file.replace(std::to_string(value));
    return old;
}

}  // namespace plat
