#pragma once
// A 32-bit variable shared by every process of the device that names it, as a
// library's shared data section is: a small file under <root>/system/shared/,
// read and written under a file lock. 0 until first written.

#include <string>

#include "platform/Types.h"

namespace plat {

class SharedVariable {
public:
    explicit SharedVariable(std::string name);

    DWORD get() const;
    // False when the device's shared state cannot be written.
    bool set(DWORD value) const;
    // Stores `value` and gives what was stored before, in one locked step.
    DWORD exchange(DWORD value) const;

private:
    std::string name_;
};

}  // namespace plat
