/*
 * Checks registry path mapping, object map registration and device resolution against the live
 * registry and window system. The registration tests share the Lamp and Bulb classes, their ids
 * and the Registered reader, which looks in HKEY_CLASSES_ROOT for what a walk over an object map
 * left behind. To make a walk fail midway, a factory registered with COM replaces the system's
 * categories manager and hands out one that refuses a single category. Each registration test ends
 * by unregistering its classes, since their keys would otherwise outlast it.
 */
#include "platform/kernos/settings.h"
#include "framework/device.h"
#include "framework/registration.h"
#include "framework/registry_keys.h"
#include "oxar/com/ole.h"
#include "platform/kernos/values.h"
#include "platform/os/gdi.h"
#include "platform/os/windows.h"
#include "support/testing.h"

namespace oxar {
namespace {

// Joins product and version with no separator. The expected paths are built from it, so the tests
// hold for whichever installation runs them.
String InstallationKey() {
    OXARSxS::Installation installation;
    OXARSxS::GetCurrentInstallation(installation);
    return installation.product + installation.version;
}

// The suite's prefix is matched without regard to case, and the caller's spelling is kept. If the
// installation key were P1, software\Oxar\Pelorin would become software\Oxar\P1\Pelorin, while a
// path already holding P1 stays as it is. P10 is a different component, so P1 is still inserted
// before it.
TEST(RegistryKeys, OnlyTheSuitesPathsAreMappedAndOnlyOnce) {
    const String mine = u"SOFTWARE\\OXAR\\" + InstallationKey();
    const struct {
        String path;
        String mapped;  ///< Empty when the path stays as it is.
    } cases[] = {
        {u"software\\Oxar\\Pelorin", u"software\\Oxar\\" + InstallationKey() + u"\\Pelorin"},
        {u"\\SOFTWARE\\OXAR", u"\\" + mine},
        {mine + u"\\Pelorin", {}},
        {u"CLSID\\x", {}},
        // Neighbours of the suite's key, and of the installation's, are no part of them.
        {u"SOFTWARE\\OXARIAN\\x", {}},
        {mine + u"0\\x", u"SOFTWARE\\OXAR\\" + InstallationKey() + u"\\" + InstallationKey() + u"0\\x"},
    };
    // An unmapped path must return false and still be copied to the output, so callers can use the
    // output either way.
    for (const auto& [path, expected] : cases) {
        String mapped;
        EXPECT_EQ(MapRegistryPath(path, mapped), !expected.empty()) << ToUtf8(path);
        EXPECT_EQ(mapped, expected.empty() ? path : expected);
    }
}

// The key exists only under the user's hive, at the mapped path. Opening the unmapped path under
// the machine's hive must therefore fall back to the user.
TEST(RegistryKeys, AMappedPathOfTheMachineIsTriedAgainForTheUser) {
    const String user_path = u"SOFTWARE\\OXAR\\" + InstallationKey() + u"\\Pelorin\\Retried\\Deeper";
    ASSERT_EQ(CRegKey().Create(HKEY_CURRENT_USER, user_path.c_str()), ERROR_SUCCESS);
    UniqueKey key;
    EXPECT_EQ(OpenRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\OXAR\\Pelorin\\Retried\\Deeper", key), ERROR_SUCCESS);
    // A path that already names the installation is not mapped, so it gets no second try.
    EXPECT_NE(OpenRegistryKey(HKEY_LOCAL_MACHINE, user_path, key), ERROR_SUCCESS);

    // Deletion takes the same fallback and removes Retried together with its child Deeper. The
    // second call finds nothing left and returns false.
    EXPECT_TRUE(DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\OXAR\\Pelorin\\Retried"));
    EXPECT_NE(CRegKey().Open(HKEY_CURRENT_USER, user_path.c_str()), ERROR_SUCCESS);
    EXPECT_FALSE(DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, u"SOFTWARE\\OXAR\\Pelorin\\Retried"));
}

constexpr CLSID kLampId = ParseGuid("0B6F0F0E-6F55-4C4B-8D65-3C0E2E6B7A20");
constexpr CLSID kBulbId = ParseGuid("0B6F0F0E-6F55-4C4B-8D65-3C0E2E6B7A21");
// Belongs to no class in the maps below, so registration has no program name to write for it.
constexpr CLSID kNamelessService = ParseGuid("0B6F0F0E-6F55-4C4B-8D65-3C0E2E6B7A22");
constexpr CATID kLights = ParseGuid("0B6F0F0E-6F55-4C4B-8D65-3C0E2E6B7A23");

struct Lamp final : Unknown {
    OXAR_CLASS(Lamp, kLampId);
    using Unknown::Unknown;
};

struct Bulb final : Unknown {
    OXAR_CLASS(Bulb, kBulbId);
    using Unknown::Unknown;
};

/// The text that a key or value holds; "<none>" when it is missing.
String Registered(const String& path, const WCHAR* name = nullptr) {
    CRegKey key;
    String value = u"<none>";
    // Both results are ignored: a failed open or query is expected to leave the initial text in
    // place.
    key.Open(HKEY_CLASSES_ROOT, path.c_str());
    key.QueryValue(name, value);
    return value;
}

TEST(Registration, CategoriesAndErrorServicesOfTheMapAreWrittenAndRemoved) {
    ObjectMapEntry category;
    category.is_category = true;
    // Longer than a CATEGORYINFO description, which holds 128 characters with its terminator, so
    // 127 of the 200 survive.
    const std::u16string description(200, u'x');
    category.name = description.c_str();
    category.categories[0] = &kLights;
    auto lamp = Entry<Lamp>(kLights);
    lamp.extended_errors = &kNamelessService;
    auto bulb = Entry<Bulb>();
    // Names a class of the same map, so the entry's text is that class's versioned program name
    // instead of the general one.
    bulb.extended_errors = &kLampId;
    const ObjectMap map(u"test", {category, lamp, bulb});
    const String lights = u"Component Categories\\" + Guid(kLights).ToString();
    const String lamp_key = u"CLSID\\" + Guid(kLampId).ToString();
    const String bulb_key = u"CLSID\\" + Guid(kBulbId).ToString();

    ASSERT_OK(RegisterObjectMap(map, GUID_NULL));
    EXPECT_EQ(Registered(lights, u"409"), description.substr(0, 127));
    EXPECT_EQ(Registered(lamp_key + u"\\ExtendedErrors\\" + Guid(kNamelessService).ToString()),
              u"Error Lookup Service");
    EXPECT_EQ(Registered(bulb_key + u"\\ExtendedErrors\\" + Guid(kLampId).ToString()), u"test.Lamp.1");
    const String membership = lamp_key + u"\\Implemented Categories\\" + Guid(kLights).ToString();
    // Membership is shown by the key's presence, so it is opened rather than read for text.
    EXPECT_EQ(CRegKey().Open(HKEY_CLASSES_ROOT, membership.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(Registered(u"test.Bulb\\CurVer"), u"test.Bulb.1");

    ASSERT_OK(UnregisterObjectMap(map));
    for (const String& key : {lights, lamp_key, bulb_key, String(u"test.Lamp"), String(u"test.Bulb.1")}) {
        EXPECT_EQ(Registered(key), u"<none>") << ToUtf8(key);
    }
    // Unregistering what is already gone must succeed too.
    EXPECT_OK(UnregisterObjectMap(map));
}

// A height of 254 mm is 10 inches, so the vertical resolution is the pixel rows divided by 10 and
// rounded: 1080 rows give 1085 / 10 = 108. No width is written, so the horizontal value stays the
// system's, as do both for a memory context.
TEST(Device, TheMonitorsTrueSizeCountsOnlyForWindows) {
    ASSERT_TRUE(WriteRegInt(u"Software\\OXAR\\Pentar\\Settings\\Monitor", u"Height", 254));
    const UniqueWindow window(
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    // Declared after the window so that it is released before the window is destroyed.
    const ScreenDcHolder dc(window.get());
    const UniqueDc memory(CreateCompatibleDC(dc.Get()));

    EXPECT_EQ(GetDeviceDpiY(dc.Get()), (GetDeviceCaps(dc.Get(), VERTRES) + 5) / 10);
    EXPECT_EQ(GetDeviceDpiX(dc.Get()), GetDeviceCaps(dc.Get(), LOGPIXELSX));
    EXPECT_EQ(GetDeviceDpiY(memory.get()), GetDeviceCaps(memory.get(), LOGPIXELSY));
    EXPECT_EQ(GetDeviceDpiY(nullptr), 300);
}

/// The system's categories manager, except that the lights category can be neither registered nor unregistered.
struct FailingCategories final : CountedObject<ICatRegister> {
    HRESULT RegisterCategories(ULONG count, const CATEGORYINFO* categories) override {
        // Only the first element is examined, so the array must not be empty and the refused
        // category must lead it.
        return categories->catid == kLights ? E_ACCESSDENIED : real->RegisterCategories(count, categories);
    }
    HRESULT UnRegisterCategories(ULONG count, const CATID* categories) override {
        return real->UnRegisterCategories(count, categories);
    }
    HRESULT RegisterClassImplCategories(REFCLSID id, ULONG count, const CATID* categories) override {
        return *categories == kLights ? E_ACCESSDENIED : real->RegisterClassImplCategories(id, count, categories);
    }
    HRESULT UnRegisterClassImplCategories(REFCLSID id, ULONG count, const CATID* categories) override {
        return *categories == kLights ? E_ACCESSDENIED : real->UnRegisterClassImplCategories(id, count, categories);
    }

    // Must be set before any method is called; the factory does so right after making the object.
    ComPtr<ICatRegister> real;
};

struct FailingCategoriesFactory final : CountedObject<IClassFactory> {
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override {
        const auto manager = Make<FailingCategories>();
        manager->real = real;
        // Gives the caller a reference of its own, which keeps the manager alive after the local
        // one is dropped.
        return manager->QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

    /// Made before this factory stands in for the system's.
    ComPtr<ICatRegister> real = Create<ICatRegister>(CLSID_StdComponentCategoriesMgr);
};

TEST(Registration, ACategoryThatCannotBeWrittenStopsTheWalk) {
    ObjectMapEntry category;
    category.is_category = true;
    category.name = u"Lights";
    category.categories[0] = &kLights;
    // Lamp comes first and carries the refused category, so a missing Bulb proves that the walk
    // stopped there.
    const ObjectMap classes(u"test", {Entry<Lamp>(kLights), Entry<Bulb>()});
    const ObjectMap categories(u"test", {category});
    const String lamp_key = u"CLSID\\" + Guid(kLampId).ToString();
    const String bulb_key = u"CLSID\\" + Guid(kBulbId).ToString();
    DWORD cookie = 0;
    // The factory is constructed as an argument, before the call registers it, so it still obtains
    // the system's manager and not itself.
    ASSERT_OK(CoRegisterClassObject(CLSID_StdComponentCategoriesMgr, Make<FailingCategoriesFactory>(),
                                    CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));

    // The refusal surfaces as E_FAIL, not as the manager's E_ACCESSDENIED. Lamp's class key was
    // written before its category and is not rolled back.
    EXPECT_RESULT(E_FAIL, RegisterObjectMap(classes, GUID_NULL));
    EXPECT_EQ(Registered(lamp_key), u"test.Lamp");
    EXPECT_EQ(Registered(bulb_key), u"<none>");
    EXPECT_TRUE(FAILED(RegisterObjectMap(categories, GUID_NULL)));
    EXPECT_EQ(Registered(u"Component Categories\\" + Guid(kLights).ToString()), u"<none>");
    // Removal meets the same refusal before it reaches the class key, so Lamp stays registered.
    EXPECT_RESULT(E_FAIL, UnregisterObjectMap(classes));
    EXPECT_EQ(Registered(lamp_key), u"test.Lamp");

    // Revoking brings the system's manager back, and only then can unregistering clear what the
    // failed walks left.
    ASSERT_OK(CoRevokeClassObject(cookie));
    EXPECT_OK(UnregisterObjectMap(classes));
    EXPECT_EQ(Registered(lamp_key), u"<none>");
}

}  // namespace
}  // namespace oxar
