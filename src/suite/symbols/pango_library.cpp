#include "suite/symbols/pango_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace oxar::suite {
namespace {

/// Pango's Cairo binding; Pango and GObject come with it.
constexpr const char* kLibrary = "libpangocairo-1.0.so.0";

[[noreturn]] void Stop() {
    std::fprintf(stderr, "%s\n", dlerror());
    std::abort();
}

PangoFunctions Open() {
    void* const library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);  // stays open, as a linked library would
    if (!library) Stop();
    PangoFunctions functions;
#define OXAR_PANGO_FIND(name)                                                           \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name)); \
    if (!functions.name) Stop();
    OXAR_PANGO_FUNCTIONS(OXAR_PANGO_FIND)
#undef OXAR_PANGO_FIND
    return functions;
}

}  // namespace

const PangoFunctions& Pango() {
    static const PangoFunctions functions = Open();
    return functions;
}

}  // namespace oxar::suite
