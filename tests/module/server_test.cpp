/// The component as a client meets it: a library with a few exports.
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <thread>

#include "oxar/carto/map.h"
#include "oxar/carto/map_events.h"
#include "oxar/carto/scale_bar.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/carto/surround.h"
#include "oxar/com/connection_points.h"
#include "oxar/com/ole.h"
#include "oxar/suite/cancel.h"
#include "platform/kernos/settings.h"
#include "platform/kernos/values.h"
#include "platform/os/windows.h"
#include "support/files.h"
#include "support/testing.h"

namespace oxar {
namespace {

// Opens the library for each test. Nothing closes it, and `dlopen` returns the same library again,
// so its count of live objects carries over: a test that leaked an object would make later
// `CanUnload` checks fail.
struct Server : testing::Test {
    // The default signature fits the exports without arguments, so `Export("DllCanUnloadNow")()`
    // needs no type. `dlsym` knows only names; the caller must give the right signature for the
    // others.
    template <class Function = HRESULT()>
    Function* Export(const char* name) const {
        return reinterpret_cast<Function*>(dlsym(library, name));
    }

    ComPtr<IClassFactory> Factory(REFCLSID id) const {
        ComPtr<IClassFactory> factory;
        EXPECT_OK(Export<DllGetClassObjectFunction>("DllGetClassObject")(id, IClassFactory::kIid, factory.PutVoid()));
        return factory;
    }

    std::vector<ClassDescription> Classes() const {
        std::vector<ClassDescription> classes;
        // The number of classes gathered so far is the next index, so the walk goes on until the
        // library first answers something other than S_OK.
        for (ClassDescription next;
             Export<DescribeClassFunction>("oxarDescribeClass")(classes.size(), &next) == S_OK;) {
            classes.push_back(next);
        }
        return classes;
    }

    // S_OK when nothing holds the library, S_FALSE while an object or a lock does.
    HRESULT CanUnload() const { return Export("DllCanUnloadNow")(); }

    // Must stay declared before `library`, whose initialiser reads it. The registration test also
    // expects this path in the registry.
    std::filesystem::path path = test::BuiltFile("lib/liboxarCarto.so");
    // RTLD_NOW resolves every function at once, so an unresolved one shows up here and not in the
    // middle of a test.
    void* library = dlopen(path.c_str(), RTLD_NOW);
};

/// "<none>" for a key or value that is missing.
String Registered(const String& path, const WCHAR* name = nullptr) {
    CRegKey key;
    String value = u"<none>";
    // The result needs no check: if the key does not open, the query fails as well and `value`
    // keeps its text.
    key.Open(HKEY_CLASSES_ROOT, path.c_str());
    key.QueryValue(name, value);
    return value;
}

constexpr const WCHAR* kProgrammable = u"{40FC6ED5-2438-11CF-A3DB-080036F12502}";
constexpr const WCHAR* kScaleBars = u"{34DC96D1-186D-11D3-B8A3-00600802E603}";

/// The categories that a class is registered as implementing, sorted.
std::vector<String> Categories(REFCLSID id) {
    const String path = u"CLSID\\" + Guid(id).ToString() + u"\\Implemented Categories";
    HKEY key = nullptr;
    std::vector<String> names;
    // A class without this key has no categories, so the list is empty and no error is raised.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    const UniqueKey owner(key);
    WCHAR name[MAX_PATH];
    // `length` goes in as the room in `name` and comes out as the length of the name found. It is
    // reset before each call, or a longer name after a short one would not fit.
    for (DWORD length = MAX_PATH; RegEnumKeyExW(key, static_cast<DWORD>(names.size()), name, &length, nullptr, nullptr,
                                                nullptr, nullptr) == ERROR_SUCCESS;
         length = MAX_PATH) {
        names.emplace_back(std::u16string_view(name, length));
    }
    // The registry promises no order, so the names are sorted before they are compared.
    std::ranges::sort(names);
    return names;
}

/// Fits every event: numbers and pointers travel in registers, and a variant on the stack.
using AnyEvent = HRESULT (*)(void*, intptr_t, intptr_t, intptr_t, VARIANT);

/// A listener that is nothing but a table, as a client in another language would build it. It answers every
/// identifier, and each event with that event's position.
struct BareListener {
    // Hands out the same pointer for any identifier and counts nothing, as the listener lives on
    // the test's stack.
    static HRESULT Query(void* self, REFIID, void** object) { return Store(*object, self); }
    static ULONG Count(void*) { return 1; }
    template <int kPosition>
    static HRESULT Hear(void* self, intptr_t first, intptr_t second, intptr_t third, VARIANT) {
        static_cast<BareListener*>(self)->heard = {first, second, third};
        // The position doubles as the HRESULT. As a positive number it is a success code, so it
        // can travel back through a helper as an ordinary answer.
        return kPosition;
    }

    // The order of the members is the layout of a COM table: the three methods of IUnknown take
    // positions 0 to 2, so the first event stands at 3. The eleven events reach position 13, the
    // last one the longest interface below needs.
    struct Table {
        decltype(&Query) query = Query;
        decltype(&Count) add_ref = Count, release = Count;
        AnyEvent events[11] = {Hear<3>, Hear<4>,  Hear<5>,  Hear<6>,  Hear<7>, Hear<8>,
                               Hear<9>, Hear<10>, Hear<11>, Hear<12>, Hear<13>};
    };

    // Must stay the first member and the struct must have no virtual methods, because a COM caller
    // takes the first word of an object for its table.
    const Table* table;
    std::array<intptr_t, 3> heard{};
};

/// Answers whatever its inner object answers.
struct Aggregate final : CountedObject<IUnknown> {
    // Only IUnknown is answered here, which keeps the identity that of the outer object.
    // Everything else goes to the inner one. `inner` has to be set before another interface is
    // asked for.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return iid == IUnknown::kIid ? CountedObject::QueryInterface(iid, object) : inner->QueryInterface(iid, object);
    }
    ComPtr<IUnknown> inner;
};

TEST_F(Server, EveryClassIsCreatedAggregatedAndFreed) {
    EXPECT_EQ(Classes().size(), 39U);
    for (const ClassDescription& description : Classes()) {
        SCOPED_TRACE(ToUtf8(description.name));
        const auto factory = Factory(*description.id);
        ComPtr<IUnknown> object;
        ASSERT_OK(factory->CreateInstance(nullptr, IUnknown::kIid, object.PutVoid()));
        EXPECT_EQ(Get(object.As<IClassID>(), &IClassID::GetClassID), *description.id);
        EXPECT_EQ(Get(object.As<IClassID>(), &IClassID::GetProgID),
                  String::Format(u"oxarCarto.%s.1", description.name));
        // One live object is enough to keep the library loaded.
        EXPECT_RESULT(S_FALSE, CanUnload());
        // The map saves its surrounds and tables as whole objects, and copies surrounds.
        if (Supports<IMapSurround>(object) || Supports<IStandaloneTable>(object)) {
            EXPECT_TRUE(Supports<IPersistStream>(object));
            EXPECT_TRUE(!Supports<IMapSurround>(object) || Supports<IClone>(object));
        }

        const auto outer = Make<CountedObject<IUnknown>>();
        // COM lets an aggregated object be created only through IUnknown, since the outer object
        // needs the inner one's own IUnknown to control it.
        EXPECT_RESULT(CLASS_E_NOAGGREGATION, factory->CreateInstance(outer, IClassID::kIid, object.PutVoid()));
        ASSERT_OK(factory->CreateInstance(outer, IUnknown::kIid, object.PutVoid()));
        if (const auto face = object.As<IPersist>()) {
            // An interface of the inner object must lead back to the outer one when asked for its
            // identity.
            EXPECT_TRUE(SameObject(face, outer));
        }
        object.Reset();
        // `factory` is still held here, so this also shows that factories do not keep the library
        // loaded.
        EXPECT_OK(CanUnload());
    }
}

TEST_F(Server, LocksKeepItLoadedButFactoriesDoNot) {
    const auto factory = Factory(CLSID_TrackCancel);
    EXPECT_OK(CanUnload());
    factory->LockServer(TRUE);
    EXPECT_RESULT(S_FALSE, CanUnload());
    // Each lock needs its own unlock, or the library would count as in use in the tests that
    // follow.
    factory->LockServer(FALSE);

    void* object = nullptr;
    const auto get_class_object = Export<DllGetClassObjectFunction>("DllGetClassObject");
    EXPECT_RESULT(CLASS_E_CLASSNOTAVAILABLE, get_class_object(GUID_NULL, IClassFactory::kIid, &object));
    EXPECT_RESULT(E_NOINTERFACE, get_class_object(CLSID_TrackCancel, IClassID::kIid, &object));
    EXPECT_RESULT(E_POINTER, get_class_object(CLSID_TrackCancel, IClassFactory::kIid, nullptr));
}

TEST_F(Server, TheTrackerAnswersAtItsTablePositions) {
    // Aggregated, so that the table read below belongs to an inner object and not to one standing
    // alone.
    const auto outer = Make<CountedObject<IUnknown>>();
    ComPtr<IUnknown> inner;
    ASSERT_OK(Factory(CLSID_TrackCancel)->CreateInstance(outer, IUnknown::kIid, inner.PutVoid()));
    const auto tracker = inner.As<ITrackCancel>();
    EXPECT_TRUE(SameObject(tracker, outer));

    using Method = HRESULT (*)(void*, VARIANT_BOOL*);
    // The first word of a COM object points to its table. Calling by number checks the layout that
    // binary clients rely on, which a call by name would not.
    const Method* table = *reinterpret_cast<Method**>(tracker.Get());
    VARIANT_BOOL go_on = VARIANT_FALSE;
    for (int position = 3; position <= 18; ++position) {
        const bool implemented = position >= 7 && position <= 9;
        EXPECT_RESULT(implemented ? S_OK : E_NOTIMPL, table[position](tracker, &go_on)) << position;
    }
    // The loop ran 7, which cancels, then 8, which clears that, then 9, which reports whether to
    // go on. `go_on` began as false, so the true value comes from a call, and the methods after 9
    // left it alone.
    EXPECT_EQ(go_on, VARIANT_TRUE);
    // Cancels again, this time without the clearing call, so 9 now answers S_FALSE and writes
    // false.
    table[7](tracker, nullptr);
    EXPECT_RESULT(S_FALSE, table[9](tracker, &go_on));
    EXPECT_EQ(go_on, VARIANT_FALSE);
}

TEST_F(Server, AggregatedEventHelpersForwardEachTablePositionToTheSameOne) {
    const struct {
        CLSID helper;
        IID events;
        std::vector<int> argument_counts;  ///< From position 3 on, without the variants.
    } cases[] = {
        {CLSID_ActiveViewEventsHelper, IActiveViewEvents::kIid, {0, 0, 0, 0, 1, 0, 3, 2, 3, 0, 0}},
        {CLSID_MapEventsHelper, IMapEvents::kIid, {2, 2}},
        {CLSID_MapEvents2Helper, IMapEvents2::kIid, {2, 2}},
        {CLSID_MapEvents3Helper, IMapEvents3::kIid, {1, 1}},
        {CLSID_DynamicMapEventsHelper, IDynamicMapEvents::kIid, {2, 2, 3, 3}},
    };
    const BareListener::Table table;
    BareListener listener{&table};
    for (const auto& [id, events, argument_counts] : cases) {
        SCOPED_TRACE(ToUtf8(Guid(id).ToString()));
        const auto outer = Make<Aggregate>();
        ComPtr<IUnknown> map;
        // A reference to the aggregate's own member, so that creating the helper fills it and the
        // outer object can forward from then on.
        auto& inner = outer->inner;
        ASSERT_OK(Factory(CLSID_Map)->CreateInstance(nullptr, IUnknown::kIid, map.PutVoid()));
        ASSERT_OK(Factory(id)->CreateInstance(outer, IUnknown::kIid, inner.PutVoid()));
        const auto helper = inner.As<IConnectionHelper>();
        ASSERT_OK(helper->AdviseSource(reinterpret_cast<IUnknown*>(&listener), events, map));

        ComPtr<IUnknown> face;
        // Asks the inner object directly, and the interface it returns must still name the outer
        // object as its identity.
        ASSERT_OK(inner->QueryInterface(events, face.PutVoid()));
        EXPECT_TRUE(SameObject(face, outer));
        int position = 3;
        for (const int count : argument_counts) {
            // Calls the helper by position and passes 1, 2 and 3 each time. The answer is the
            // position at which the listener was reached, so a helper that mixed up two events
            // would return the wrong number.
            EXPECT_EQ((*reinterpret_cast<AnyEvent**>(face.Get()))[position](face, 1, 2, 3, VARIANT{}), position);
            // Checks only the arguments the event really has: the seventh count is 3, so position
            // 9 compares all three. The cast keeps the low 16 bits, as a narrow argument such as a
            // VARIANT_BOOL leaves the rest of its register undefined.
            for (int argument = 0; argument < count; ++argument)
                EXPECT_EQ(static_cast<int16_t>(listener.heard[argument]), argument + 1) << position;
            ++position;
        }
        EXPECT_OK(helper->UnadviseSource(map));
    }
    EXPECT_OK(CanUnload());
}

TEST_F(Server, TheTrackerDispatchesMessagesAndOtherThreadsSeeItsCancel) {
    // Static because the window procedure below is a lambda turned into a plain function pointer,
    // which cannot capture anything.
    static ComPtr<ITrackCancel> tracker;
    tracker = Create<ITrackCancel>(CLSID_TrackCancel);
    const UniqueWindow button(
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 9, 9, nullptr, nullptr, nullptr, nullptr));
    const WNDPROC on_message = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        return message == WM_USER ? tracker->SetCancelled() : 0;
    };
    SetWindowLongPtrW(button.get(), GWLP_WNDPROC, reinterpret_cast<intptr_t>(on_message));
    const auto flag = Get(tracker.As<ICancelTrackerSupport>(), &ICancelTrackerSupport::get_CancelTracker);
    EXPECT_TRUE(Supports<IMarshal>(flag));

    // Posted and not sent, so the procedure runs only when somebody dispatches the queue.
    PostMessageW(button.get(), WM_USER, 0, 0);
    // Reading the flag dispatches nothing, so the message is still waiting and the answer is no. A
    // null pointer is allowed, since the result code tells the same.
    EXPECT_RESULT(S_FALSE, flag->QueryCancelled(nullptr));
    // Asking the tracker dispatches the waiting message, whose handler cancels this same tracker.
    EXPECT_TRUE(IsCancelled(tracker));
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    EXPECT_OK(flag->QueryCancelled(&cancelled));
    EXPECT_EQ(cancelled, VARIANT_TRUE);

    tracker->ClearCancelled();
    EXPECT_RESULT(S_FALSE, flag->QueryCancelled(&cancelled));
    EXPECT_EQ(cancelled, VARIANT_FALSE);
    EXPECT_FALSE(IsCancelled(tracker));
    tracker->SetCancelled();
    // The flag must outlive its tracker and keep the last state. It also empties the static
    // pointer, which would otherwise hold the object past the test.
    tracker.Reset();
    std::thread([&] { EXPECT_OK(flag->QueryCancelled(nullptr)); }).join();
}

TEST_F(Server, RegistersInPlaceOfAnOlderRegistrationAndUnregisters) {
    const String id = u"{804AE032-073E-4088-92A5-F24E0D9DE958}";
    const String key = u"CLSID\\" + id;
    // Clears what an earlier run may have left, so that the check for a missing key below means
    // something.
    EXPECT_OK(Export("oxarDllUnregisterServer")());
    // The standard export reports success but registers nothing; only the export with the
    // library's prefix does.
    EXPECT_OK(Export("DllRegisterServer")());
    EXPECT_EQ(Registered(key), u"<none>");

    // Fakes a registration of the same class under another name. The new one must find that name
    // through the ProgID and remove both of its keys, with and without the version.
    for (const String& older : {String(key + u"\\ProgID"), String(u"old.TrackCancel"), String(u"old.TrackCancel.1")}) {
        CRegKey written;
        written.Create(HKEY_CLASSES_ROOT, older.c_str());
        written.SetValue(nullptr, String(u"old.TrackCancel.1"));
    }
    ASSERT_OK(Export("oxarDllRegisterServer")());
    const std::pair<String, String> expected[] = {
        {key, u"oxarCarto.TrackCancel"},
        {key + u"\\InprocServer32", path.u16string()},
        {key + u"\\ProgID", u"oxarCarto.TrackCancel.1"},
        {key + u"\\VersionIndependentProgID", u"oxarCarto.TrackCancel"},
        {key + u"\\TypeLib", u"{45AC68FF-DEFF-4884-B3A9-7D882EDCAEF1}"},
        {u"oxarCarto.TrackCancel\\CLSID", id},
        {u"oxarCarto.TrackCancel\\CurVer", u"oxarCarto.TrackCancel.1"},
        {u"oxarCarto.TrackCancel.1", u"oxarCarto.TrackCancel"},
        {u"oxarCarto.TrackCancel.1\\CLSID", id},
        {u"old.TrackCancel", u"<none>"},
        {u"old.TrackCancel.1", u"<none>"},
    };
    for (const auto& [where, text] : expected) EXPECT_EQ(Registered(where), text) << ToUtf8(where);
    EXPECT_EQ(Registered(key + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(Categories(CLSID_TrackCancel), std::vector<String>{kProgrammable});
    // Sorted as text, so the identifier starting with 34 comes before the one starting with 40.
    EXPECT_EQ(Categories(CLSID_SteppedScaleLine), (std::vector<String>{kScaleBars, kProgrammable}));

    // The system's tool finds nothing to take away.
    EXPECT_OK(Export("DllUnregisterServer")());
    EXPECT_EQ(Registered(key), u"oxarCarto.TrackCancel");

    ASSERT_OK(Export("oxarDllUnregisterServer")());
    for (const auto& [where, text] : expected) EXPECT_EQ(Registered(where), u"<none>") << ToUtf8(where);
    EXPECT_TRUE(Categories(CLSID_SteppedScaleLine).empty());
}

}  // namespace
}  // namespace oxar
