/*
 * Opens the drawing library and the text library at run time and fills a table of function
 * pointers for each. Graphics() and Text() open their library on the first call and return the
 * same table from then on. A table is handed out only when each listed function was found, so
 * callers need no check for null. The functions at the end wrap the release calls, because a
 * pointer that is known only at run time cannot be a template argument.
 */
#include "platform/os/graphics/graphics_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace oxar::os {
namespace {

/// Cairo alone, for drawing; Pango's Cairo binding, with Pango and GObject, for text.
constexpr const char* kGraphicsLibrary = "libcairo.so.2";
constexpr const char* kTextLibrary = "libpangocairo-1.0.so.0";

// Must directly follow the failed dlopen or dlsym, as dlerror describes only the latest failure.
[[noreturn]] void Stop() {
    std::fprintf(stderr, "%s\n", dlerror());
    std::abort();
}

template <class Functions>
Functions Open(const char* name, void (*find_all)(void* library, Functions& functions)) {
    void* const library = dlopen(name, RTLD_NOW | RTLD_LOCAL);  // stays open, as a linked library would
    if (!library) Stop();
    Functions functions;
    find_all(library, functions);
    return functions;
}

// Relies on parameters named `library` and `functions` where it is expanded.
#define OXAR_GRAPHICS_FIND(name)                                                        \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name)); \
    if (!functions.name) Stop();

void FindGraphics(void* library, GraphicsFunctions& functions) {
    OXAR_GRAPHICS_FUNCTIONS(OXAR_GRAPHICS_FIND)
}

void FindText(void* library, TextFunctions& functions) {
    OXAR_TEXT_FUNCTIONS(OXAR_GRAPHICS_FIND)
}
#undef OXAR_GRAPHICS_FIND

}  // namespace

const GraphicsFunctions& Graphics() {
    static const GraphicsFunctions functions = Open(kGraphicsLibrary, FindGraphics);
    return functions;
}

const TextFunctions& Text() {
    static const TextFunctions functions = Open(kTextLibrary, FindText);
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
    Text().g_object_unref(object);
}

void FreeFontDescription(PangoFontDescription* description) {
    Text().pango_font_description_free(description);
}

void ReleaseAttributes(PangoAttrList* attributes) {
    Text().pango_attr_list_unref(attributes);
}

void FreeLayoutIter(PangoLayoutIter* lines) {
    Text().pango_layout_iter_free(lines);
}

}  // namespace oxar::os
