#include "platform/os/graphics/graphics_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace oxar::os {
namespace {

/// Pango's Cairo binding; Pango, Cairo and GObject come with it.
constexpr const char* kLibrary = "libpangocairo-1.0.so.0";

[[noreturn]] void Stop() {
    std::fprintf(stderr, "%s\n", dlerror());
    std::abort();
}

GraphicsFunctions Open() {
    void* const library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);  // stays open, as a linked library would
    if (!library) Stop();
    GraphicsFunctions functions;
#define OXAR_GRAPHICS_FIND(name)                                                        \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name)); \
    if (!functions.name) Stop();
    OXAR_GRAPHICS_FUNCTIONS(OXAR_GRAPHICS_FIND)
#undef OXAR_GRAPHICS_FIND
    return functions;
}

}  // namespace

const GraphicsFunctions& Graphics() {
    static const GraphicsFunctions functions = Open();
    return functions;
}

void DestroyContext(cairo_t* cairo) {
    Graphics().cairo_destroy(cairo);
}

void DestroySurface(cairo_surface_t* surface) {
    Graphics().cairo_surface_destroy(surface);
}

void DestroyRectangles(cairo_rectangle_list_t* rectangles) {
    Graphics().cairo_rectangle_list_destroy(rectangles);
}

void ReleaseObject(gpointer object) {
    Graphics().g_object_unref(object);
}

void FreeFontDescription(PangoFontDescription* description) {
    Graphics().pango_font_description_free(description);
}

void ReleaseAttributes(PangoAttrList* attributes) {
    Graphics().pango_attr_list_unref(attributes);
}

}  // namespace oxar::os
