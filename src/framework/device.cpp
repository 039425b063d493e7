/*
 * Works out the resolution of a device context and borrows window contexts for as long as a holder
 * lives. A registered monitor size, read once per process for each side, takes precedence over the
 * system's figure, but only for contexts that belong to a window.
 */
#include "framework/device.h"

#include <cmath>

#include "platform/kernos/settings.h"
#include "platform/kernos/units.h"
#include "platform/os/gdi.h"
#include "platform/os/windows.h"

namespace oxar {
namespace {

constexpr int32_t kFallbackDpi = 300;

/// 0 when the user has not registered it.
double MonitorInches(const WCHAR* side) {
    return ConvertUnits(GetRegInt(u"Software\\OXAR\\Pentar\\Settings\\Monitor", side, 0), oxarMillimeters, oxarInches);
}

int32_t DeviceDpi(HDC dc, double monitor_inches, int pixels_index, int dpi_index) {
    // Memory contexts fail the OBJ_DC test, and printer contexts have no window, so both use the
    // driver's own figure.
    const bool on_monitor = monitor_inches != 0 && GetObjectType(dc) == OBJ_DC && WindowFromDC(dc);
    // A registered width of 480 mm is about 18.9 inches; 1920 pixels across it give 101.6, rounded
    // to 102.
    const int32_t dpi = on_monitor ? static_cast<int32_t>(std::lround(GetDeviceCaps(dc, pixels_index) / monitor_inches))
                                   : GetDeviceCaps(dc, dpi_index);
    return dpi != 0 ? dpi : kFallbackDpi;
}

}  // namespace

int32_t GetDeviceDpiX(HDC dc) {
    static const double width = MonitorInches(u"Width");
    return DeviceDpi(dc, width, HORZRES, LOGPIXELSX);
}

int32_t GetDeviceDpiY(HDC dc) {
    static const double height = MonitorInches(u"Height");
    return DeviceDpi(dc, height, VERTRES, LOGPIXELSY);
}

ScreenDcHolder::ScreenDcHolder(HWND window) : window_(window), dc_(GetDC(window)) {}

ScreenDcHolder::~ScreenDcHolder() {
    if (dc_) ReleaseDC(window_, dc_);
}

}  // namespace oxar
