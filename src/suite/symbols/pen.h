/// Colours and strokes on a Cairo context.
#pragma once

#include <cairo.h>

#include <numbers>

#include "suite/symbols/looks.h"

namespace oxar::suite {

constexpr double ToRadians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

inline void SetSourceColor(cairo_t* cairo, Color color) {
    const auto channel = [&](int shift) { return ((color.rgb >> shift) & 0xFF) / 255.0; };
    cairo_set_source_rgb(cairo, channel(0), channel(8), channel(16));
}

/// Puts the context's state back at the end of the scope. The current path is not part of that state.
class SavedCairoState {
public:
    explicit SavedCairoState(cairo_t* cairo) : cairo_(cairo) { cairo_save(cairo_); }
    SavedCairoState(const SavedCairoState&) = delete;
    SavedCairoState& operator=(const SavedCairoState&) = delete;
    ~SavedCairoState() { cairo_restore(cairo_); }

private:
    cairo_t* cairo_;
};

}  // namespace oxar::suite
