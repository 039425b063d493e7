/// oxarCarto.dll under the system's own COM, registry and GDI, with no sibling class to be had.
#include <thread>

#include "oxar/carto/active_view.h"
#include "oxar/carto/bookmarks.h"
#include "oxar/carto/map.h"
#include "oxar/carto/map_events.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/com/connection_points.h"
#include "oxar/com/ole.h"
#include "oxar/suite/cancel.h"
#include "platform/kernos/streams.h"
#include "platform/os/modules.h"
#include "support/testing.h"

namespace oxar {
namespace {

// Registers the classes before each test and unregisters them after it. A test's own pointers are
// gone by TearDown, so DllCanUnloadNow is asked when no object should be left alive.
class Dll : public testing::Test {
protected:
    // Nothing checks the cast, so Function has to match the export's real signature. The default
    // fits those that take no arguments and return an HRESULT.
    template <class Function = HRESULT()>
    Function* Export(const char* name) const {
        return reinterpret_cast<Function*>(GetProcAddress(library_, name));
    }

    void SetUp() override {
        ASSERT_TRUE(library_);
        ASSERT_OK(Export("oxarDllRegisterServer")());
    }

    void TearDown() override {
        EXPECT_OK(Export("DllCanUnloadNow")());
        EXPECT_OK(Export("oxarDllUnregisterServer")());
        CLSID id{};
        EXPECT_RESULT(CO_E_CLASSSTRING, CLSIDFromProgID(u"oxarCarto.Map", &id));
    }

    HMODULE library_ = LoadLibraryW(u"oxarCarto.dll");
};

TEST_F(Dll, EveryClassIsCreatedByItsProgIdAggregatedAndFreed) {
    uint32_t count = 0;
    // The count doubles as the index of the class to describe. The loop ends at whatever is not
    // S_OK, so the total checked below also catches a walk that broke off early.
    for (ClassDescription description; Export<DescribeClassFunction>("oxarDescribeClass")(count, &description) == S_OK;
         ++count) {
        SCOPED_TRACE(ToUtf8(description.name));
        const String prog_id = String::Format(u"oxarCarto.%s", description.name);
        CLSID id{};
        ASSERT_OK(CLSIDFromProgID(prog_id.c_str(), &id));
        ComPtr<IClassID> object;
        ASSERT_OK(Create(id, object));
        // The name without a version finds the class, which answers with the versioned one:
        // "oxarCarto.Map" gives "oxarCarto.Map.1".
        EXPECT_EQ(Get(object, &IClassID::GetProgID), prog_id + u".1");

        // Declared before inner, so it outlives the object aggregated in it. COM lets an
        // aggregated object be created only by asking for IUnknown.
        const auto outer = Make<CountedObject<IUnknown>>();
        ComPtr<IUnknown> inner;
        EXPECT_OK(CoCreateInstance(id, outer, CLSCTX_INPROC_SERVER, IUnknown::kIid, inner.PutVoid()));
    }
    EXPECT_EQ(count, 39U);
}

TEST_F(Dll, AMapKeepsBookmarksAndTellsItsSinks) {
    struct Sink final : CountedObject<IMapEvents> {
        HRESULT OnVersionChanged(IUnknown*, IUnknown*) override { return Store(heard, true); }
        HRESULT OnFeatureClassChanged(IUnknown*, IUnknown*) override { return S_OK; }
        bool heard = false;
    };
    const auto map = Create<IMap>(CLSID_Map);
    const auto sink = Make<Sink>();
    const auto helper = Create<IConnectionHelper>(CLSID_MapEventsHelper);
    ASSERT_OK(helper->AdviseSource(sink, IMapEvents::kIid, map));
    EXPECT_OK(map.As<IMapEventSource>()->FireMapAdminEvent(nullptr, nullptr));
    EXPECT_TRUE(sink->heard);
    // An advised source holds a reference to its sink until it is unadvised.
    EXPECT_OK(helper->UnadviseSource(map));

    const auto bookmark = Create<ISpatialBookmark>(CLSID_AOIBookmark);
    bookmark->SetName(BString(u"Zürich"));
    EXPECT_OK(map.As<IMapBookmarks>()->AddBookmark(bookmark));
    EXPECT_EQ(Get(NextItem(Get(map.As<IMapBookmarks>(), &IMapBookmarks::GetBookmarks)), &ISpatialBookmark::GetName),
              u"Zürich");
}

TEST_F(Dll, AnUnboundTableIsSavedAndLoaded) {
    const auto table = Create<IStandaloneTable>(CLSID_StandaloneTable);
    table->SetName(BString(u"owners"));
    ComPtr<IMemoryStream> stream;
    ASSERT_OK(CreateMemoryStream({}, stream.Put()));
    ASSERT_OK(SaveObject(table, stream, FALSE));
    // Saving leaves the position behind the last byte, where a load would find nothing.
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    ComPtr<IStandaloneTable> loaded;
    ASSERT_OK(LoadObject(loaded.PutVoid(), IStandaloneTable::kIid, stream));
    EXPECT_EQ(Get(loaded, &IStandaloneTable::GetName), u"owners");
}

TEST_F(Dll, TheTrackersFlagCrossesToAnotherApartmentWithoutAProxy) {
    const auto tracker = Create<ITrackCancel>(CLSID_TrackCancel);
    const auto flag = Get(tracker.As<ICancelTrackerSupport>(), &ICancelTrackerSupport::get_CancelTracker);
    ComPtr<IStream> stream;
    ASSERT_OK(CoMarshalInterThreadInterfaceInStream(ICancelTracker::kIid, flag, stream.Put()));
    // The join blocks this thread without handling messages, so a call through a proxy back into
    // its single-threaded apartment would never return. The flag has to arrive as a direct
    // pointer.
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ComPtr<ICancelTracker> theirs;
        EXPECT_OK(CoUnmarshalInterface(stream, ICancelTracker::kIid, theirs.PutVoid()));
        if (theirs) theirs->SetCancelled();
        // The pointer must be released while the thread's apartment still exists, hence before
        // CoUninitialize.
        theirs.Reset();
        CoUninitialize();
    }).join();
    EXPECT_TRUE(IsCancelled(tracker));
}

}  // namespace
}  // namespace oxar
