/// Streams of every version, put together field by field, without the map's writer.

#include <chrono>

#include "arrangements.h"
#include "oxar/carto/bookmarks.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_cache.h"
#include "oxar/carto/map_contents.h"
#include "oxar/carto/map_time.h"
#include "oxar/carto/view_options.h"
#include "oxar/suite/display.h"
#include "oxar/suite/labeling.h"
#include "platform/kernos/streams.h"
#include "platform/lamina/layer_masking.h"
#include "stand_ins.h"

namespace oxar::test {
namespace {

// The type matters: it is an interface pointer, so the writer puts down a null object. A plain 0
// would go out as a four-byte number.
constexpr IUnknown* kNull = nullptr;
// Switches are two bytes wide and hold -1 for true, as VARIANT_BOOL does. Written as an int, one
// would take four bytes and shift every field after it.
constexpr int16_t kOn = -1;
constexpr int16_t kOff = 0;

// Describes a stream by the few fields that the tests vary, with defaults that load. The version
// has to stay the first member, because `OldStream{v}` sets it by position.
struct OldStream {
    int16_t version = 0;
    // Only the count is written, and no surrounds follow it, so with anything but 0 the fields
    // after it no longer line up.
    int32_t surround_count = 0;
    // Reaches the stream in versions 20 to 27 only. The reader is expected to refuse 1 there.
    int32_t mask_count = 0;
    // The tag in front of the list's first entry, which is a null object, from version 23 on.
    // Ordinary layers are tagged 2 and graphics layers 1, and 4 is expected to be refused.
    int16_t layer_kind = 2;
    IUnknown* table = nullptr;  ///< A table's name below version 11, a standalone table from then on.
    // Written from version 7 on. The default lies between 0 and 10, so the map is expected to turn
    // it into 200.
    double stored_value = 5.0;
    int32_t plain_count = 1;  ///< How often the plain layer stands in the list.

    // Puts the fields down in the order in which the stream holds them, each behind the versions
    // that have it. That order is not the order of versions: the number that came with version 13
    // stands after the list that changed in version 14.
    ComPtr<IMemoryStream> Write(ILayer* plain) const {
        ComPtr<IMemoryStream> stream;
        CreateMemoryStream({}, stream.Put());
        StreamWriter out(stream);
        // The first argument is a version and the rest are values, so `from(8, 8, 1)` writes 8 and
        // 1 from version 8 on. The arguments are evaluated for older versions too, so a call that
        // itself writes to the stream cannot be passed here.
        const auto from = [&](int first, const auto&... values) {
            if (version >= first) out.Write(values...);
        };
        // Both ends are included: `only(19, 22, x)` writes x for 19, 20, 21 and 22.
        const auto only = [&](int first, int last, const auto&... values) {
            if (version <= last) from(first, values...);
        };
        const auto notes = Graphics("notes");
        const auto one_day = Create<ITimeExtent>(CLSID_TimeExtent);
        one_day->SetTimes(1, 2);
        const auto shift = Get(Create<ISpatialReferenceFactory>(CLSID_SpatialReferenceFactory),
                               &ISpatialReferenceFactory::CreateGeographicTransformation, 1133);

        out.Write(version, String(u"Old"), String(u"An old map"), MakeSpatialReference(kWebMercator));
        // Up to version 22 there are two lists: two ordinary layers, the first of them null, then
        // one graphics layer. The closing 0 is the active layer's place in the second list alone.
        only(1, 22, 2, kNull, plain, 1, notes, 0);
        // From version 23 on one list holds both sorts, each entry behind its tag. The null entry
        // counts as well, hence `plain_count + 2`.
        from(23, plain_count + 2, layer_kind, kNull);
        for (int32_t i = 0; i < plain_count; ++i) from(23, int16_t{2}, plain);
        // The active layer is now counted through the whole list, null entry included. With one
        // plain layer the list is null, plain, notes, and notes has index 2.
        from(23, int16_t{1}, notes, plain_count + 1);
        // The mask count stands before the basic graphics layer in versions 20 and 21, and after
        // it in versions 22 to 27.
        only(20, 21, mask_count);
        only(21, 21, kOn);
        out.Write(MakeLayer(CLSID_BasicGraphicsLayer, "basic"));
        only(22, 27, mask_count, kOn);
        only(25, 27, 0);
        // The test expects some of these back: 10 as the distance unit, kilometres, and 5000 as
        // the reference scale. The 0 after the null object is an empty list of bookmarks.
        out.Write(surround_count, WKSEnvelope{10, 20, 30, 40}, 9, 10, kNull, 0, kOn, kOn, 5000.0, kOn);
        table ? out.Write(1, table) : out.Write(0);
        // Below version 4 the display settings are loose values, and the 4.0 is expected back as
        // the settings' value. Later versions hold an object in their place.
        only(1, 3, WKSPointZ{1, 2, 3}, 4.0);
        from(4, Create<IUnknown>(CLSID_DisplaySettings));
        from(2, kOff, kOff, 512);
        from(3, kOn);
        from(5, kOff);
        from(6, MakeRectangle({0, 0, 5, 5}), kNull);
        from(7, int16_t{3}, kNull, kOff, kNull, kOn, kOn, stored_value);
        from(8, 8, 1);
        from(9, kOn);
        from(10, 30.0);
        // Versions 12 and 13 list the bare transformations. From version 14 on a number precedes
        // each one, so the first 1 below is the count and the second belongs to the entry.
        only(12, 13, 1, shift);
        from(14, 1, 1, shift);
        from(13, 0.0);
        from(15, kOff);
        from(16, kNull);
        only(19, 22, Create<IUnknown>(CLSID_LabelEngineProperties));
        from(23, Create<IUnknown>(CLSID_LabelEngine));
        from(24, kOff, 7000.0, kOn);
        from(26, kNull, kNull, 0.0, kNull, kNull, 0.0);
        from(27, RECT{}, RECT{});
        // The masking writes itself to the stream, so it needs an `if` of its own instead of going
        // through `from`.
        if (version >= 28) LayerMasking::SaveLayerMasking(Create<ILayerMasking>(CLSID_GroupLayer), stream, FALSE);
        from(28, 0);
        from(29, kOn);
        from(30, String(u"second"));
        from(31, kOn);
        // A bool, not one of the two-byte switches around it.
        from(32, false);
        from(33, 1, plain, 1, kNull);
        from(34, 0, 0.0, kNull, kNull, 1.5, 9, kNull, kOff);
        from(36, 2, 100.0, 200.0);
        from(37, 1);
        from(38, 2.0, 5, 3.0, one_day, kNull, kNull);
        from(39, kNull, -1, String(u"date"), kOff, 4, 1);
        only(39, 44, kOn);
        from(41, 3, plain);
        // Version 42 alone has two switches here. They differ, so that a reader which takes the
        // first for the time extent switch fails the test, where that switch is expected to be on.
        only(42, 42, kOff, kOn);
        from(43, kOn, String(u"clock"));
        from(44, kNull);
        from(45, kOn);
        from(47, kOn);
        from(48, 2);
        only(49, 49, 1, Create<IUnknown>(CLSID_TextElement), kOn);
        from(51, kOn, kNull);
        EXPECT_OK(out.Result());
        // Load reads from the stream's current position, which is the end after writing.
        stream->Seek(0, STREAM_SEEK_SET, nullptr);
        return stream;
    }
};

using OldStreams = MapTest;

TEST_F(OldStreams, EachVersionIsReadToItsEndAndMissingFieldsGetTheirDefaults) {
    const auto plain = Box("plain");
    // The counter is an int16_t because the braces of `OldStream{v}` do not allow an int to be
    // narrowed.
    for (int16_t v = 1; v <= 51; ++v) {
        // Version 17 is not readable; the last test of the suite expects it to be refused.
        if (v == 17) continue;
        SCOPED_TRACE(v);
        const auto stream = OldStream{v}.Write(plain);
        // A new map for each version, so that a field the stream lacks shows the map's default and
        // not what the previous version left behind.
        map_ = Create<IMap>(CLSID_Map);
        ASSERT_OK(Face<IPersistStream>()->Load(stream));
        BYTE beyond = 0;
        // Nothing may be left over. A reader that overlooks a field would still succeed, but leave
        // bytes behind for this read.
        EXPECT_TRUE(FAILED(KxStreamRead(stream, &beyond, 1)));

        // The null entry in the list leaves no trace in the map, and the active layer is still
        // found by its index.
        EXPECT_EQ(LayerTree(map_), "plain notes");
        EXPECT_EQ(ActiveLayerName(map_), "notes");
        EXPECT_EQ(NameOf(Get(map_, &IMap::GetBasicGraphicsLayer)), "basic");
        EXPECT_EQ(Get(map_, &IMap::GetDescription), u"An old map");
        EXPECT_EQ(Get(map_, &IMap::GetDistanceUnits), oxarKilometers);
        EXPECT_EQ(Get(map_, &IMap::GetReferenceScale), 5000);
        EXPECT_TRUE(Get(Face<IMapState>(), &IMapState::GetStateSwitch));
        // Holds below version 19 too, where the stream has nothing about labels: the map then has
        // to bring an engine of its own.
        EXPECT_NE(Get(Face<IMapOverposter>(), &IMapOverposter::GetLabelEngine), nullptr);

        const auto manager = Face<IViewManager>();
        const auto screen = Get(Face<IActiveView>(), &IActiveView::GetScreenDisplay);
        const auto transformation = Get(screen, &IDisplay::GetTransformation);
        const auto shifts =
            Get(Face<IMapGeographicTransformations>(), &IMapGeographicTransformations::GetGeographicTransformations);
        // The stream says off from version 2 on, yet caching is expected to be on for versions 2
        // to 34. Only from version 35 on does the stored value count, and version 1 has no such
        // field.
        EXPECT_EQ(Get(manager, &IViewManager::GetLayerCaching) != 0, v >= 2 && v <= 34);
        // The stored values are mostly chosen to differ from the defaults, so that a check can
        // tell a field that was read from one that was not: here 512 against 2048.
        EXPECT_EQ(Get(manager, &IViewManager::GetOutputBandSize), v >= 2 ? 512 : 2048);
        EXPECT_EQ(Get(manager, &IViewManager::GetHostViewSwitch) != 0, v >= 3);
        EXPECT_EQ(Get(Get(screen, &IDisplay::GetSettings), &IDisplaySettings::GetValue) == 4, v < 4);
        EXPECT_EQ(Get(map_, &IMap::GetHostSwitch) != 0, v < 5);
        EXPECT_EQ(Get(Face<IMapClipOptions>(), &IMapClipOptions::GetClipType) == ClipType::Custom, v >= 6);
        if (v >= 7) {
            EXPECT_EQ(Get(transformation.As<ITransformationSettings>(), &ITransformationSettings::GetStoredValue), 200);
        }
        EXPECT_EQ(Get(transformation, &IDisplayTransformation::GetRotation), v >= 10 ? 30 : 0);
        EXPECT_EQ(Get(shifts, &IGeographicTransformationSet::GetCount), v >= 12 ? 1 : 0);
        EXPECT_EQ(Get(map_, &IMap::GetOutputSwitch) != 0, v >= 29);
        EXPECT_EQ(Get(Face<IMapAutoExtentOptions>(), &IMapAutoExtentOptions::GetAutoExtentMarginUnits),
                  v >= 34 ? oxarMeters : oxarUnknownUnits);
        EXPECT_EQ(Get(transformation.As<IScaleList>(), &IScaleList::GetScaleCount) == 2, v >= 36);

        const auto time = Face<IMapTimeDisplay2>();
        EXPECT_EQ(Get(time, &IMapTimeDisplay::GetTimeStep) == 2, v >= 38);
        EXPECT_EQ(Get(time, &IMapTimeDisplay::GetStoredTimeExtent) != nullptr, v >= 39);
        EXPECT_EQ(Get(time, &IMapTimeDisplay::GetPlaybackSpeed), v >= 39 ? 4 : 10);
        EXPECT_EQ(Get(time, &IMapTimeDisplay::GetTimeExtentMode) == TimeExtentMode::OneLayer, v >= 41);
        EXPECT_EQ(Get(time, &IMapTimeDisplay::GetTimeExtentSwitch) != 0, v >= 42);
        EXPECT_EQ(Get(time, &IMapTimeDisplay::GetClockText), v >= 43 ? u"clock" : u"");
        // Versions 39 to 44 also hold a switch that is on, in an earlier place. It must not be
        // taken for this one, which stays off until version 45.
        EXPECT_EQ(Get(time, &IMapTimeDisplay::GetTimeDisplaySwitch) != 0, v >= 45);
        EXPECT_EQ(Get(time, &IMapTimeDisplay2::GetLiveTimeSwitch) != 0, v >= 47);
        EXPECT_EQ(Get(time, &IMapTimeDisplay2::GetTimeRelation) == oxarTimeExcludesEnd, v >= 48);
        EXPECT_EQ(Get(time, &IMapTimeDisplay2::GetShowTimeText) != 0, v >= 51);
    }
}

TEST_F(OldStreams, TablesWereOnceNamesThatTheMapOpensAndWraps) {
    const auto plain = Box("plain");
    const auto owners = MakeTable(workspace_, u"owners", {{u"name"}}, {{"a"}});
    const auto gone = MakeTable(workspace_, u"gone", {{u"name"}}, {});
    const auto owners_name = Get(owners.As<IDataset>(), &IDataset::GetFullName);
    const auto gone_name = Get(gone.As<IDataset>(), &IDataset::GetFullName);
    // The stream is written while the table still exists and loaded after its deletion, so the
    // name in it leads nowhere.
    const auto gone_stream = OldStream{.version = 10, .table = gone_name}.Write(plain);
    ASSERT_OK(gone.As<IDataset>()->Delete());
    // Its name differs from that of its data, so the check below can tell the stored table from a
    // new wrapper, which would be called "owners".
    const auto standalone = NamedTable(u"standalone", owners);

    const auto tables = Face<IStandaloneTableCollection>();
    // The same map is loaded again and again, so a count of 1 also shows that the former load's
    // table has gone.
    const auto only_table = [&] {
        EXPECT_EQ(Get(tables, &IStandaloneTableCollection::GetStandaloneTableCount), 1);
        return Get(tables, &IStandaloneTableCollection::GetStandaloneTable, 0);
    };
    ASSERT_OK(Face<IPersistStream>()->Load(OldStream{.version = 10, .table = owners_name}.Write(plain)));
    const auto wrapped = only_table();
    EXPECT_EQ(Get(Get(wrapped, &IStandaloneTable::GetTable).As<IDataset>(), &IDataset::GetName), u"owners");
    EXPECT_EQ(Get(wrapped, &IStandaloneTable::GetName), u"owners");

    ASSERT_OK(Face<IPersistStream>()->Load(OldStream{.version = 11, .table = standalone}.Write(plain)));
    EXPECT_EQ(Get(only_table(), &IStandaloneTable::GetName), u"standalone");

    // A table that cannot be opened any more is left out, and the rest of the map is read.
    ASSERT_OK(Face<IPersistStream>()->Load(gone_stream));
    EXPECT_EQ(Get(tables, &IStandaloneTableCollection::GetStandaloneTableCount), 0);
    EXPECT_EQ(LayerTree(map_), "plain notes");
}

// The bounds themselves are left alone: 9.99 becomes 200, while 0, 10 and -1 come back as stored.
TEST_F(OldStreams, OnlyAStoredValueBetweenZeroAndTenIsRepaired) {
    const auto plain = Box("plain");
    for (const auto& [stored, loaded] :
         {std::pair(0.0, 0.0), {5.0, 200.0}, {9.99, 200.0}, {10.0, 10.0}, {-1.0, -1.0}}) {
        ASSERT_OK(Face<IPersistStream>()->Load(OldStream{.version = 51, .stored_value = stored}.Write(plain)));
        const auto transformation =
            Get(Get(Face<IActiveView>(), &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation);
        EXPECT_EQ(Get(transformation.As<ITransformationSettings>(), &ITransformationSettings::GetStoredValue), loaded)
            << stored;
    }
}

TEST_F(OldStreams, ALongListOfLayersThatAskForCachesLoadsQuickly) {
    const auto plain = Box("plain");
    plain->SetCached(VARIANT_TRUE);
    // The list names one layer 3000 times, and each entry asks for a cache of its own.
    const auto stream = OldStream{.version = 51, .plain_count = 3000}.Write(plain);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_OK(Face<IPersistStream>()->Load(stream));
    // Choosing the caches anew for each layer took minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // 3000 entries for the plain layer and one for the notes; the null entry does not count.
    EXPECT_EQ(Get(map_, &IMap::GetLayerCount), 3001);
    const auto screen = Get(Face<IActiveView>(), &IActiveView::GetScreenDisplay);
    EXPECT_GE(Get(screen, &IScreenDisplay::GetCacheCount), 3000);
}

/// Reads what the map's writer wrote for a document version, field by field as the stream's description has them,
/// and checks the values that the map was given.
TEST_F(OldStreams, TheWriterPutsEachFieldWhereTheReadersOfEachVersionLookForIt) {
    const auto roads = Box("roads");
    map_->AddLayers(Sequence({roads, Graphics("notes")}), VARIANT_FALSE);
    map_->SetActiveGraphicsLayer(FindLayer(map_, "notes"));
    map_->SetName(BString(u"Atlas"));
    map_->SetDescription(BString(u"All of it"));
    map_->SetDistanceUnits(oxarMiles);
    map_->SetReferenceScale(25000);
    const auto bookmark = Create<IAOIBookmark>(CLSID_AOIBookmark);
    bookmark->SetAreaOfInterest(MakeEnvelope({1, 2, 3, 4}));
    Face<IMapBookmarks>()->AddBookmark(bookmark);
    Face<IStandaloneTableCollection>()->AddStandaloneTable(NamedTable(u"table", nullptr));
    const auto manager = Face<IViewManager>();
    manager->SetPerLayerNotices(VARIANT_TRUE);
    manager->SetLayerCaching(VARIANT_FALSE);
    manager->SetOutputBandSize(1024);
    manager->SetHostViewSwitch(VARIANT_TRUE);
    manager->SetPresetRasterLayer(3);
    map_->SetHostSwitch(VARIANT_FALSE);
    map_->SetClipGeometry(MakeRectangle({100, 100, 900, 800}));
    Face<IMapCache>()->SetCacheMaxScale(7000);
    Face<IMapCache>()->SetCacheScaleLimit(VARIANT_TRUE);
    Face<IBasicMap2>()->SetSecondText(BString(u"second"));
    Face<IMapAdmin4>()->SetMapSwitch(VARIANT_FALSE);
    const auto time = Face<IMapTimeDisplay2>();
    time->SetTimeStep(3);
    time->SetTimeExtentLayer(roads);
    time->SetPlaybackSpeed(7);
    time->SetClockText(BString(u"clock"));
    time->SetLiveTimeSwitch(VARIANT_TRUE);
    time->SetShowTimeText(VARIANT_TRUE);

    // One map is saved for all six documents, so a save that changed the map would show in the
    // next round.
    for (const int32_t document : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(document);
        const std::string bytes = SaveBytes(map_, document);
        ComPtr<IMemoryStream> stream;
        CreateMemoryStream({reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()}, stream.Put());
        StreamReader in(stream);
        // These helpers fix the width of each read. Fields without a check must still be read,
        // with the right width, or all later ones are taken from the wrong place.
        const auto i16 = [&] { return in.Get<int16_t>(); };
        const auto i32 = [&] { return in.Get<int32_t>(); };
        const auto f64 = [&] { return in.Get<double>(); };
        const auto text = [&] { return in.Get<std::u16string>(); };
        const auto object = [&] { return in.Get<ComPtr<IUnknown>>(); };
        // Reads a count and that many objects. The loop stops at the first error, so a wrong count
        // cannot keep it running, and the result is the count as stored.
        const auto objects = [&] {
            const int32_t count = i32();
            for (int32_t i = 0; i < count && in.Ok(); ++i) object();
            return count;
        };

        const int16_t v = i16();
        EXPECT_EQ(v, (std::array{22, 29, 30, 31, 45, 51}[document]));
        EXPECT_EQ(text(), u"Atlas");
        EXPECT_EQ(text(), u"All of it");
        object();
        // One list from version 23 on: roads with tag 2, notes with tag 1, and 1 as the active
        // index. Document 0 has version 22, with one layer in each of two lists and notes at 0 in
        // the second.
        if (v >= 23) {
            EXPECT_EQ(i32(), 2);
            EXPECT_EQ(i16(), 2);
            EXPECT_TRUE(Supports<IFeatureLayer>(object()));
            EXPECT_EQ(i16(), 1);
            EXPECT_TRUE(Supports<IGraphicsLayer>(object()));
            EXPECT_EQ(i32(), 1);
        } else {
            EXPECT_EQ(objects(), 1);
            EXPECT_EQ(objects(), 1);
            EXPECT_EQ(i32(), 0);
        }
        EXPECT_TRUE(Supports<IBasicGraphicsLayer>(object()));
        if (v < 28) {
            EXPECT_EQ(i32(), 0);
            EXPECT_EQ(i16(), 0);
        }
        EXPECT_EQ(objects(), 0);
        in.Get<WKSEnvelope>();
        i32();
        EXPECT_EQ(i32(), oxarMiles);
        object();
        EXPECT_EQ(objects(), 1);
        EXPECT_EQ(i16(), -1);
        EXPECT_EQ(i16(), VARIANT_TRUE);
        EXPECT_EQ(f64(), 25000);
        i16();
        EXPECT_EQ(objects(), 1);
        object();
        EXPECT_EQ(i16(), VARIANT_FALSE);
        EXPECT_EQ(i16(), 0);
        EXPECT_EQ(i32(), 1024);
        EXPECT_EQ(i16(), VARIANT_TRUE);
        EXPECT_EQ(i16(), VARIANT_FALSE);
        EXPECT_TRUE(Supports<IGeometry>(object()));
        object();
        // The comma operator works from left to right, so the reads keep the stream's order. As
        // arguments of one call they could run in any order.
        i16(), object(), i16(), object(), i16(), i16();
        f64();
        i32();
        EXPECT_EQ(i32(), 3);
        i16();
        f64();
        const int32_t shifts = i32();
        for (int32_t i = 0; i < shifts && in.Ok(); ++i) i32(), object();
        f64();
        i16();
        object();
        if (v == 22) {
            EXPECT_TRUE(Supports<ILabelEngineProperties>(object()));
        } else {
            EXPECT_TRUE(Supports<ILabelEngine>(object()));
            i16();
            EXPECT_EQ(f64(), 7000);
            EXPECT_EQ(i16(), VARIANT_TRUE);
            for (int record = 0; record < 2; ++record) object(), object(), f64();
            in.Get<RECT>(), in.Get<RECT>();
            // The masking is read straight from the stream, between reads through `in`, so both
            // must share one position. A failure ends the test, since the position would then be
            // lost.
            ASSERT_OK(LayerMasking::LoadLayerMasking(Create<ILayerMasking>(CLSID_GroupLayer), stream));
            const int32_t owners = i32();
            for (int32_t i = 0; i < owners && in.Ok(); ++i) {
                // Hands the masking's result to the reader, so that a failure here ends the loop
                // and shows in `in.Result()` at the end.
                in.Check(LayerMasking::LoadLayerMasking(object().As<ILayerMasking>(), stream));
            }
            i16();
        }
        if (v >= 30) {
            EXPECT_EQ(text(), u"second");
        }
        if (v >= 31) {
            EXPECT_EQ(i16(), VARIANT_FALSE);
        }
        // Documents 4 and 5 only. The version goes from 31 to 45 between documents 3 and 4, so the
        // fields of versions 32 to 45 arrive together.
        if (v >= 45) {
            in.Get<bool>();
            objects(), i32(), object();
            i32(), f64(), object(), object(), f64(), i32(), object(), i16();
            const int32_t scales = i32();
            for (int32_t i = 0; i < scales && in.Ok(); ++i) f64();
            i32();
            EXPECT_EQ(f64(), 3);
            i32(), f64(), object(), object(), object();
            object(), i32(), text(), i16();
            EXPECT_EQ(i32(), 7);
            i32();
            i32();
            EXPECT_TRUE(Supports<IFeatureLayer>(object()));
            i16();
            EXPECT_EQ(text(), u"clock");
            object();
            i16();
        }
        if (v >= 51) {
            EXPECT_EQ(i16(), VARIANT_TRUE);
            i32();
            EXPECT_EQ(i16(), VARIANT_TRUE);
            EXPECT_NE(object(), nullptr);
        }
        EXPECT_OK(in.Result());
        BYTE beyond = 0;
        EXPECT_TRUE(FAILED(KxStreamRead(stream, &beyond, 1)));
    }
}

TEST_F(OldStreams, WhatCannotBeUnderstoodIsRefused) {
    const auto plain = Box("plain");
    // One flaw for each stream: a version that is not readable, a negative count, masks in both
    // places where their count can stand, and an unknown layer tag.
    for (const OldStream& stream : {OldStream{.version = 17},
                                    {.version = 51, .surround_count = -1},
                                    {.version = 20, .mask_count = 1},
                                    {.version = 27, .mask_count = 1},
                                    {.version = 51, .layer_kind = 4}}) {
        EXPECT_RESULT(E_FAIL, Face<IPersistStream>()->Load(stream.Write(plain))) << stream.version;
    }
    // Only failure is asked for here, not a certain code. The count is positive and so cannot be
    // refused for its sign, but the stream holds no surrounds to match it.
    EXPECT_TRUE(
        FAILED(Face<IPersistStream>()->Load(OldStream{.version = 51, .surround_count = INT32_MAX}.Write(plain))));
}

}  // namespace
}  // namespace oxar::test
