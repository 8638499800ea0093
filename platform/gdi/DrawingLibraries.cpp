#include "platform/gdi/DrawingLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace plat {

namespace {

constexpr const char* kLibraries[] = {"libcairo.so.2", "libfreetype.so.6"};

[[noreturn]] void missing(const char* what) {
    std::fprintf(stderr, "cannot load the drawing library: %s\n", what);
    std::abort();
}

template <class Function>
void resolve(void* const* libraries, const char* name, Function& function) {
    for (size_t i = 0; i < std::size(kLibraries); ++i) {
        if (void* found = dlsym(libraries[i], name)) {
            function = reinterpret_cast<Function>(found);
            return;
        }
    }
    missing(name);
}

}  // namespace

const DrawingLibraries& drawingLibraries() {
    static const DrawingLibraries* loaded = [] {
        void* libraries[std::size(kLibraries)] = {};
        for (size_t i = 0; i < std::size(kLibraries); ++i) {
            // Bound lazily, as a program linked with them is: binding every
            // function of the libraries and of theirs (X, fonts, images) at
            // once would hold up the program's first frame by milliseconds.
            // The functions used are looked up below, so a missing one is
            // still found here.
            libraries[i] = dlopen(kLibraries[i], RTLD_LAZY | RTLD_LOCAL);
            if (!libraries[i]) {
                missing(kLibraries[i]);
            }
        }
        auto* table = new DrawingLibraries;
#define VELMORA_DRAWING_RESOLVE(name) resolve(libraries, #name, table->name);
        VELMORA_DRAWING_FUNCTIONS(VELMORA_DRAWING_RESOLVE)
#undef VELMORA_DRAWING_RESOLVE
        return table;
    }();
    return *loaded;
}

}  // namespace plat
