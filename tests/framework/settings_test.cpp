#include "platform/kernos/settings.h"
#include "framework/device.h"
#include "framework/registry_keys.h"
#include "platform/os/gdi.h"
#include "platform/os/windows.h"
#include "support/testing.h"

namespace oxar {
namespace {

TEST(RegistryKeys, OnlyTheSuitesPathsAreMappedAndOnlyOnce) {
    OXARSxS::Installation installation;
    OXARSxS::GetCurrentInstallation(installation);
    const String expected = u"software\\Oxar\\" + installation.product + installation.version + u"\\Pelorin";

    String mapped;
    EXPECT_TRUE(MapRegistryPath(u"software\\Oxar\\Pelorin", mapped));
    EXPECT_EQ(mapped, expected);
    for (const String& path : {expected, String(u"CLSID\\x")}) {
        EXPECT_FALSE(MapRegistryPath(path, mapped));
        EXPECT_EQ(mapped, path);
    }
}

TEST(Device, TheMonitorsTrueSizeCountsOnlyForWindows) {
    ASSERT_TRUE(WriteRegInt(u"Software\\OXAR\\Pentar\\Settings\\Monitor", u"Height", 254));
    const UniqueWindow window(
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    const ScreenDcHolder dc(window.get());
    const UniqueDc memory(CreateCompatibleDC(dc.Get()));

    EXPECT_EQ(GetDeviceDpiY(dc.Get()), (GetDeviceCaps(dc.Get(), VERTRES) + 5) / 10);
    EXPECT_EQ(GetDeviceDpiX(dc.Get()), GetDeviceCaps(dc.Get(), LOGPIXELSX));
    EXPECT_EQ(GetDeviceDpiY(memory.get()), GetDeviceCaps(memory.get(), LOGPIXELSY));
    EXPECT_EQ(GetDeviceDpiY(nullptr), 300);
}

}  // namespace
}  // namespace oxar
