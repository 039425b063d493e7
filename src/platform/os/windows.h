/// Windows, messages, cursors and rectangles. On Linux a window is a frameless bitmap that no screen shows.
#pragma once

#include <functional>
#include <string_view>

#include "platform/os/handles.h"

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM, LPARAM);

inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_USERDATA = -21;

inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr UINT PM_REMOVE = 1;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;

inline constexpr UINT MB_OK = 0;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr int IDOK = 1;

#define IDC_ARROW (::oxar::FromOleHandle<const WCHAR*>(32512))
#define IDC_WAIT (::oxar::FromOleHandle<const WCHAR*>(32514))

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

extern "C" {

/// The one class is "STATIC"; give a window behaviour through GWLP_WNDPROC.
HWND CreateWindowExW(DWORD extended_style, const WCHAR* class_name, const WCHAR* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, void* menu, HINSTANCE instance, void* parameter);
BOOL DestroyWindow(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
HWND GetDesktopWindow();
int GetSystemMetrics(int index);
intptr_t GetWindowLongPtrW(HWND window, int index);
intptr_t SetWindowLongPtrW(HWND window, int index, intptr_t value);

/// A null window stands for the screen.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HWND WindowFromDC(HDC dc);

// A visible window gets WM_PAINT for as long as a part of it is invalid. A null rectangle stands for all of it.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);

/// A null window posts to the calling thread.
BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT removal);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

HCURSOR LoadCursorW(HINSTANCE module, const WCHAR* name);
HCURSOR SetCursor(HCURSOR cursor);

int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT style);

BOOL IsRectEmpty(const RECT* rect);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* result, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* result, const RECT* a, const RECT* b);

}  // extern "C"

namespace oxar {

using UniqueWindow = UniqueHandle<HWND, DestroyWindow>;

using MessageBoxHandler = std::function<void(std::u16string_view text, std::u16string_view caption, UINT style)>;

/// Sends message boxes to `handler` (an empty one: to standard error) and answers the one before. Not on Windows.
MessageBoxHandler ReplaceMessageBoxHandler(MessageBoxHandler handler);

}  // namespace oxar
