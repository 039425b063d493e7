/*
 * Keeps windows as plain objects behind handles: a size, a bitmap of pixels, one invalid box and
 * two settable longs. Calls reach a window through `WithWindow`, which holds the lock of its
 * queue, so an action run there must not call another function that takes that lock again.
 * Invalidating grows the box and validating clears it; both then let `UpdatePaintRequest` bring
 * the queue's list of windows to paint in line. Drawing goes through `GetDC`, which lends out the
 * window's own bitmap.
 */
#include "platform/os/graphics/window.h"

#include <algorithm>

#include "platform/os/graphics/device_context.h"
#include "platform/os/kernel/posix.h"

using namespace oxar;
using namespace oxar::os;

namespace {

RECT ClientRect(const Window& window) {
    return {0, 0, window.size.cx, window.size.cy};
}

std::shared_ptr<Bitmap> PixelsOf(Window& window) {
    if (!window.pixels) {
        // At least 1 by 1, so a window of no width or height still gets a bitmap to draw on.
        window.pixels = Bitmap::Create({std::max(window.size.cx, 1), std::max(window.size.cy, 1)});
        if (!window.pixels) return nullptr;
        const RowLayout& layout = window.pixels->Layout();
        std::fill_n(RowOf(window.pixels->Image(), 0), layout.Size() / sizeof(Pixel), kWhite);
    }
    return window.pixels;
}

/// Null for an index that windows do not have.
intptr_t* WindowLong(Window& window, int index) {
    return index == GWLP_WNDPROC ? &window.procedure : index == GWLP_USERDATA ? &window.user_data : nullptr;
}

}  // namespace

void Window::UpdatePaintRequest() {
    if (visible && redraws && !IsRectEmpty(&invalid)) {
        queue->to_paint.insert(static_cast<HWND>(handle));
        // Taking a window out leaves the flag up, since posted messages or other windows may still
        // wait.
        queue->may_have_messages = true;
    } else {
        queue->to_paint.erase(static_cast<HWND>(handle));
    }
}

HWND CreateWindowExW(DWORD /*extended_style*/, const WCHAR* class_name, const WCHAR* /*title*/, DWORD style, int /*x*/,
                     int /*y*/, int width, int height, HWND /*parent*/, void* /*menu*/, HINSTANCE /*instance*/,
                     void* /*parameter*/) {
    if (!class_name || UpperCase(class_name) != u"STATIC") return nullptr;
    const auto window = std::make_shared<Window>();
    window->size = {std::max(width, 0), std::max(height, 0)};
    window->visible = (style & WS_VISIBLE) != 0;
    const auto handle = static_cast<HWND>(OpenHandle(window));
    // Needs the handle, and takes the lock itself. A visible window starts out wholly invalid.
    if (window->visible) InvalidateRect(handle, nullptr, TRUE);
    return handle;
}

BOOL DestroyWindow(HWND window) {
    // Validating everything also tests the handle and takes the window off the list to paint, so
    // that no request outlives it.
    if (window == GetDesktopWindow() || !ValidateRect(window, nullptr)) return FALSE;
    WithWindow(window, [&](Window& w) {
        return std::erase_if(w.queue->posted, [&](const MSG& m) { return m.hwnd == window; });
    });
    DropHandle(window);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    return rect && WithWindow(window, [&](const Window& w) {
               *rect = ClientRect(w);
               return TRUE;
           });
}

HWND GetDesktopWindow() {
    // Made once, by the first caller, whose thread's queue it keeps. Without `WS_VISIBLE` it never
    // asks to be painted.
    static const HWND desktop = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, kScreenSize.cx, kScreenSize.cy,
                                                nullptr, nullptr, nullptr, nullptr);
    return desktop;
}

int GetSystemMetrics(int index) {
    if (index == SM_CXSCREEN || index == SM_CXVIRTUALSCREEN) return kScreenSize.cx;
    return index == SM_CYSCREEN || index == SM_CYVIRTUALSCREEN ? kScreenSize.cy : 0;
}

intptr_t GetWindowLongPtrW(HWND window, int index) {
    return WithWindow(window, [&](Window& w) { return WindowLong(w, index) ? *WindowLong(w, index) : 0; });
}

intptr_t SetWindowLongPtrW(HWND window, int index, intptr_t value) {
    return WithWindow(
        window, [&](Window& w) { return WindowLong(w, index) ? std::exchange(*WindowLong(w, index), value) : 0; });
}

HDC GetDC(HWND window) {
    const auto context = std::make_shared<DeviceContext>(DeviceContext::Screen(DeviceKind::Display));
    context->window = window ? window : GetDesktopWindow();
    // The screen is mostly asked for its measures, from any thread, so what is drawn on it is not kept.
    if (context->window != GetDesktopWindow()) {
        // Null for a bad handle as well as for a failed bitmap.
        context->state.bitmap = WithWindow(window, PixelsOf);
        if (!context->state.bitmap) return nullptr;
    }
    return static_cast<HDC>(OpenHandle(context));
}

int ReleaseDC(HWND /*window*/, HDC dc) {
    // A handle without a window gives 0 and is not deleted.
    return WindowFromDC(dc) && DeleteDC(dc);
}

HWND WindowFromDC(HDC dc) {
    const auto context = Find<DeviceContext>(dc);
    return context ? context->window : nullptr;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL /*erase*/) {
    return WithWindow(window, [&](Window& w) {
        RECT added = ClientRect(w);
        if (rect) IntersectRect(&added, &added, rect);
        // The box only grows: in a 200 by 100 window, {0, 0, 10, 10} and then {150, 50, 300, 80},
        // clipped to {150, 50, 200, 80}, give {0, 0, 200, 80}.
        if (w.redraws) UnionRect(&w.invalid, &w.invalid, &added);
        w.UpdatePaintRequest();
        return TRUE;
    });
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    return WithWindow(window, [&](Window& w) {
        // Only the box around the invalid parts is known, so it is validated as a whole or not at all.
        RECT covered = w.invalid;
        if (rect) IntersectRect(&covered, &covered, rect);
        // With {10, 10, 50, 50} invalid, {0, 0, 30, 60} covers only {10, 10, 30, 50} and changes
        // nothing, while {0, 0, 60, 60} clears it all.
        if (covered == w.invalid) w.invalid = {};
        w.UpdatePaintRequest();
        return TRUE;
    });
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL /*erase*/) {
    const RECT invalid = WithWindow(window, [](const Window& w) { return w.invalid; });
    if (rect) *rect = invalid;
    return !IsRectEmpty(&invalid);
}
