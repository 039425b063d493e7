/// What device contexts say about themselves.
#pragma once

#include "platform/os/handles.h"

namespace oxar {

/// Dots per inch. For a window they follow the monitor's true size when the user has registered it.
int32_t GetDeviceDpiX(HDC dc);
int32_t GetDeviceDpiY(HDC dc);

/// Borrows the device context of a window, or of the whole screen.
class ScreenDcHolder {
public:
    explicit ScreenDcHolder(HWND window = nullptr);
    ScreenDcHolder(const ScreenDcHolder&) = delete;
    ScreenDcHolder& operator=(const ScreenDcHolder&) = delete;
    ~ScreenDcHolder();

    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

inline int32_t GetScreenDpi() {
    return GetDeviceDpiX(ScreenDcHolder().Get());
}

}  // namespace oxar
