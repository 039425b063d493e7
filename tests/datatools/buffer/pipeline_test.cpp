/// A run as a whole: its results, progress, cancelling and failures.
#include "buffer_fixture.h"
#include "datatools/creation_watcher.h"
#include "oxar/com/errors.h"
#include "support/files.h"
#include "support/stopping_tracker.h"

namespace oxar::test {
namespace {

using BufferPipeline = BufferTest;

// The tests compare results exactly, so this code has to come through the run unchanged. It
// differs from the E_FAIL, E_ABORT and E_POINTER that the tool returns by itself.
constexpr HRESULT kInjected = E_UNEXPECTED;

/// Notes the messages, and cancels its tracker at one of them.
class Messages final : public CountedObject<IProgressor> {
public:
    explicit Messages(ITrackCancel* tracker) : tracker_(tracker) {}

    // The message is noted before it is compared, so the one that cancels is the last entry in
    // `shown` unless the run shows more after it. The whole text has to match.
    HRESULT SetMessage(BSTR message) override {
        shown.push_back(ToUtf8(View(message)));
        return shown.back() == cancel_at ? tracker_->SetCancelled() : S_OK;
    }

    // Grows from run to run until a test clears it.
    std::vector<std::string> shown;
    // While this is empty, no message with text in it cancels.
    std::string cancel_at;

private:
    // Held without a reference, so the test has to keep the tracker alive for as long as messages
    // may arrive.
    ITrackCancel* tracker_;
};

/// A real feature buffer that refuses each shape so many times, as a store refuses a shape that is not simple enough.
class RefusingBuffer final : public CountedObject<IFeatureBuffer, Inherited<IRow>> {
public:
    RefusingBuffer(IFeatureBuffer* real, HRESULT refusal, int refusals)
        : real_(real), refusal_(refusal), refusals_(refusals) {}

    // Shapes are told apart by address alone, and a new address starts the count again. With
    // `refusals_` at 1, the first call for a shape returns `refusal_` (0 < 1) and the second
    // reaches the real buffer (1 < 1 is false). A repaired shape therefore has to come back as the
    // same object, or it is refused afresh.
    HRESULT SetShape(IGeometry* shape) override {
        if (shape != last_shape_) refused_ = 0;
        last_shape_ = shape;
        return refused_++ < refusals_ ? refusal_ : real_->SetShape(shape);
    }

    HRESULT GetValue(int32_t index, VARIANT* value) override { return real_->GetValue(index, value); }
    HRESULT SetValue(int32_t index, VARIANT value) override { return real_->SetValue(index, value); }
    HRESULT GetFields(IFields** fields) override { return real_->GetFields(fields); }
    HRESULT GetObjectId(int32_t* id) override { return real_->GetObjectId(id); }
    HRESULT GetTable(ITable** table) override { return real_->GetTable(table); }

    // FailingCursor::InsertFeature uses this to give the real cursor the real buffer instead of
    // the wrapper.
    IFeatureBuffer* Real() const { return real_; }

private:
    ComPtr<IFeatureBuffer> real_;
    HRESULT refusal_;
    int refusals_;
    // Only compared, never followed, so it needs no reference.
    IGeometry* last_shape_ = nullptr;
    int refused_ = 0;
};

/// A real cursor that fails where it should end, and when it is flushed.
class FailingCursor final : public CountedObject<IFeatureCursor, Inherited<ICursor>> {
public:
    // Passing S_OK leaves flushing to the real cursor, for tests in which only the buffers
    // misbehave.
    explicit FailingCursor(IFeatureCursor* real, HRESULT flushed = kInjected) : real_(real), flushed_(flushed) {}

    // Anything but S_OK becomes kInjected, the normal end of the rows included. Over a single
    // point, the first call gives the point and the second fails.
    HRESULT NextFeature(IFeature** feature) override { return real_->NextFeature(feature) == S_OK ? S_OK : kInjected; }
    HRESULT Flush() override { return SUCCEEDED(flushed_) ? real_->Flush() : flushed_; }

    HRESULT GetFields(IFields** fields) override { return real_->GetFields(fields); }
    // The cast yields null for a buffer that is not a RefusingBuffer, and such a buffer goes on as
    // it is.
    HRESULT InsertFeature(IFeatureBuffer* buffer, VARIANT* id) override {
        const auto* refusing = dynamic_cast<RefusingBuffer*>(buffer);
        return real_->InsertFeature(refusing ? refusing->Real() : buffer, id);
    }
    // If the run came to call one of these, it would get E_NOTIMPL rather than a made-up answer.
    HRESULT FindField(BSTR, int32_t*) override { return E_NOTIMPL; }
    HRESULT NextRow(IRow**) override { return E_NOTIMPL; }
    HRESULT InsertRow(IRow*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT UpdateRow(IRow*) override { return E_NOTIMPL; }
    HRESULT DeleteRow() override { return E_NOTIMPL; }

private:
    ComPtr<IFeatureCursor> real_;
    HRESULT flushed_;
};

/// A real cursor whose fields are those of a table without shapes.
class ShapelessCursor final : public CountedObject<IFeatureCursor, Inherited<ICursor>> {
public:
    ShapelessCursor(IFeatureCursor* real, IFields* fields) : real_(real), fields_(fields) {}

    // Features still come from the real cursor, shapes included; only the field list says that
    // there are none.
    HRESULT NextFeature(IFeature** feature) override { return real_->NextFeature(feature); }
    HRESULT GetFields(IFields** fields) override { return fields_.CopyTo(fields); }

    HRESULT Flush() override { return E_NOTIMPL; }
    HRESULT InsertFeature(IFeatureBuffer*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT FindField(BSTR, int32_t*) override { return E_NOTIMPL; }
    HRESULT NextRow(IRow**) override { return E_NOTIMPL; }
    HRESULT InsertRow(IRow*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT UpdateRow(IRow*) override { return E_NOTIMPL; }
    HRESULT DeleteRow() override { return E_NOTIMPL; }

private:
    ComPtr<IFeatureCursor> real_;
    ComPtr<IFields> fields_;
};

/// A real class, under a name of its own, whose insert cursors fail to flush, or whose feature buffers refuse shapes.
class FaultyClass final : public CountedObject<IFeatureClass, Inherited<IClass>, IName> {
public:
    // The defaults give a class that fails only when it is flushed: with no refusals, 0 < 0 is
    // false and each shape goes straight to the real buffer.
    explicit FaultyClass(IFeatureClass* real, HRESULT flushed = kInjected, HRESULT refusal = S_OK, int refusals = 0)
        : real_(real), flushed_(flushed), refusal_(refusal), refusals_(refusals) {}

    // Opened as a name, the object yields itself. A test can so pass it where the output's name
    // goes and have the run write through the wrappers below.
    HRESULT Open(IUnknown** object) override { return CopyOut(AsUnknown(), object); }
    // The rows go into the real class, so a test can look there afterwards for what a faulty run
    // has left.
    HRESULT InsertFeatures(VARIANT_BOOL buffered, IFeatureCursor** cursor) override {
        return Make<FailingCursor>(Get(real_, &IFeatureClass::InsertFeatures, buffered), flushed_).CopyTo(cursor);
    }
    // Buffers are wrapped even when they refuse nothing, which is why the cursor has to unwrap
    // them.
    HRESULT CreateFeatureBuffer(IFeatureBuffer** buffer) override {
        return Make<RefusingBuffer>(Get(real_, &IFeatureClass::CreateFeatureBuffer), refusal_, refusals_)
            .CopyTo(buffer);
    }

    // The run gets the real class's field indexes, which also hold for the wrapped buffers, as
    // these pass them on unchanged.
    HRESULT FindField(BSTR name, int32_t* index) override { return real_->FindField(name, index); }
    HRESULT GetFields(IFields** fields) override { return real_->GetFields(fields); }
    HRESULT HasObjectIds(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetObjectIdFieldName(BSTR*) override { return E_NOTIMPL; }
    HRESULT AddField(IField*) override { return E_NOTIMPL; }
    HRESULT DeleteField(IField*) override { return E_NOTIMPL; }
    HRESULT AddIndex(IIndex*) override { return E_NOTIMPL; }
    HRESULT GetFeatureCount(IQueryFilter*, int32_t*) override { return E_NOTIMPL; }
    HRESULT SearchFeatures(IQueryFilter*, VARIANT_BOOL, IFeatureCursor**) override { return E_NOTIMPL; }
    HRESULT GetClassExtension(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetFeatures(VARIANT, VARIANT_BOOL, IFeatureCursor**) override { return E_NOTIMPL; }
    HRESULT Select(IQueryFilter*, SelectionType, SelectionOption, IWorkspace*, ISelectionSet**) override {
        return E_NOTIMPL;
    }
    HRESULT GetShapeType(GeometryType*) override { return E_NOTIMPL; }
    HRESULT GetShapeFieldName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetFeature(int32_t, IFeature**) override { return E_NOTIMPL; }

private:
    ComPtr<IFeatureClass> real_;
    HRESULT flushed_, refusal_;
    int refusals_;
};

// Given as the output, the name of an existing class makes the run append to it instead of
// creating one.
ComPtr<IName> NameOf(IUnknown* dataset) {
    return Get(As<IDataset>(dataset), &IDataset::GetFullName);
}

TEST_F(BufferPipeline, RefusesWhatIsMissing) {
    // With neither output nor input, the missing output decides and gives E_POINTER. Once there is
    // an output, the missing input gives E_FAIL.
    EXPECT_RESULT(E_POINTER, tool_->Buffer(nullptr));
    EXPECT_RESULT(E_FAIL, tool_->Buffer(NewOutput()));
    // A null reference is refused for the input but accepted for the output, as S_FALSE is a
    // success code.
    EXPECT_RESULT(E_FAIL, tool_->PutInputSpatialReference(nullptr));
    EXPECT_RESULT(S_FALSE, tool_->PutOutputSpatialReference(nullptr));
    EXPECT_RESULT(E_FAIL, tool_->SetRings(0, 10));
    EXPECT_RESULT(E_NOINTERFACE, tool_.As<IFeatureCursorBuffer>()->PutInputGraphics(tool_, VARIANT_FALSE));

    // The only row has no shape, so there is nothing to buffer: the run ends with E_ABORT and no
    // output class is found afterwards.
    UseInput({{nullptr, 1}});
    tool_->SetBufferDistance(10);
    EXPECT_RESULT(E_ABORT, tool_->Buffer(NewOutput()));
    EXPECT_RESULT(E_ABORT, Buffer());
    EXPECT_FALSE(Output());

    UseShapes({kSquare});
    const auto table = MakeTable(workspace_, u"no_shapes", {{u"a"}}, {});
    // The input is fine here; it is the existing output that has no shape field to take the
    // buffers.
    EXPECT_RESULT(E_FAIL, Buffer(NameOf(table)));
    // A new class takes the input's shape field, which must be there.
    tool_->PutInputCursor(Make<ShapelessCursor>(InputCursor(), Get(table, &IClass::GetFields)));
    EXPECT_RESULT(E_FAIL, tool_->Buffer(NewOutput()));
    EXPECT_FALSE(Output());
    // The input has no field of this name, and the error text has to say which one was looked for.
    tool_->SetDistanceField(BString(u"width"));
    EXPECT_EQ(Buffer(), E_FAIL);
    EXPECT_THAT(ToUtf8(ErrorText()), testing::HasSubstr("width"));
}

/// Asks the tool for its result whenever a message is shown.
class ResultWatcher final : public CountedObject<IProgressor> {
public:
    explicit ResultWatcher(IFeatureCursorBuffer2* tool) : tool_(tool) {}

    // `result` starts as a known pointer that is not null, so an answer that leaves it alone can
    // be told from one that sets it to null. The order in which the arguments are evaluated does
    // not matter: `result` is passed by reference and read only when the tuple is built, after
    // GetResult has returned.
    HRESULT SetMessage(BSTR message) override {
        IUnknown* result = tool_;
        answers.emplace_back(ToUtf8(View(message)), tool_->GetResult(&result), result);
        return S_OK;
    }

    // For each message, its text, what GetResult returned and the pointer it left behind.
    std::vector<std::tuple<std::string, HRESULT, IUnknown*>> answers;

private:
    IFeatureCursorBuffer2* tool_;
};

TEST_F(BufferPipeline, SettersAndGettersAnswerAsTheyShould) {
    const auto symbology = tool_.As<IBufferProcessingSymbology>();
    IUnknown* result = tool_;
    // The argument is valid here; E_POINTER says that no run has made buffers yet.
    EXPECT_RESULT(E_POINTER, tool_->GetResult(&result));
    EXPECT_RESULT(E_POINTER, tool_->GetResult(nullptr));
    EXPECT_RESULT(E_FAIL, tool_->PutSourceSpatialReference(nullptr));
    EXPECT_RESULT(S_FALSE, tool_->PutDomainSpatialReference(nullptr));
    EXPECT_RESULT(E_POINTER, options_->PutSourceFeatureClass(nullptr));
    EXPECT_RESULT(E_POINTER, options_->GetDensifyBuffers(nullptr));
    EXPECT_RESULT(E_POINTER, options_->GetClipRings(nullptr));
    EXPECT_RESULT(E_INVALIDARG, symbology->PutColorRamp(nullptr));
    EXPECT_RESULT(E_INVALIDARG, symbology->GetColorRamp(nullptr));
    EXPECT_OK(options_->PutProjectionParameter(7));
    // VARIANT_TRUE is -1, and a plain 1 does not count as true here.
    options_->PutDensifyBuffers(1);
    EXPECT_FALSE(Get(options_, &IBufferProcessingParameter::GetDensifyBuffers));
    options_->PutDensifyBuffers(VARIANT_TRUE);
    EXPECT_EQ(Get(options_, &IBufferProcessingParameter::GetDensifyBuffers), VARIANT_TRUE);

    // Only while there are buffers does the tool answer, and even then it hands out nothing.
    UseShapes({"POINT (0 0)"});
    EXPECT_OK(options_->PutSourceFeatureClass(input_));
    tool_->PutSourceSpatialReference(Get(input_.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference));
    tool_->SetBufferDistance(10);
    const auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    const auto watcher = Make<ResultWatcher>(tool_);
    tracker->SetProgressor(watcher);
    tool_->PutCancelTracker(tracker);
    ASSERT_OK(Buffer());
    // While storing, GetResult succeeds with S_FALSE and sets the pointer to null. While reading
    // there are no buffers yet, so it fails and leaves the pointer at the tool.
    EXPECT_THAT(watcher->answers, testing::Contains(std::tuple("Storing the buffered shapes ...", S_FALSE, nullptr)));
    EXPECT_THAT(watcher->answers, testing::Contains(std::tuple("Reading input features ...", E_POINTER, tool_.Get())));
    EXPECT_THAT(Areas(), AreNear({Disc(10)}));
}

TEST_F(BufferPipeline, AppendsToAnExistingClass) {
    const auto existing = MakeFeatureClass(workspace_, u"zones", kUtm, {{u"name"}}, {{kSquare, "old"}});
    UseShapes({"POINT (0 0)"});
    // Both runs write to the same class, so the second has to cope with the `BufferDist` field
    // that the first one added. The old row stays null there, and the new rows are null in `name`.
    for (const double distance : {1.0, 2.0}) {
        tool_->SetBufferDistance(distance);
        ASSERT_OK(Buffer(NameOf(existing)));
    }
    EXPECT_EQ(Dump(existing, u"name,BufferDist"), "old,null; null,1; null,2");
}

TEST_F(BufferPipeline, AnOutputInsideAFeatureDatasetIsCreatedThereWithoutAnIndexGrid) {
    UseShapes({"POINT (0 0)"});
    tool_->SetBufferDistance(10);
    // Called to set `output_`, which the watcher then wraps; the returned name is not needed.
    NewOutput();
    const auto inside = Make<CreationWatcher>(output_.As<IDatasetName>());
    ASSERT_OK(Buffer(inside.As<IName>()));
    ASSERT_TRUE(inside->definition) << "created by the feature dataset";
    EXPECT_EQ(Get(inside->definition, &IGeometryDef::GetGridCount), 0);
    EXPECT_EQ(Get(inside->definition, &IGeometryDef::GetGeometryType), GeometryType::Polygon);
    EXPECT_THAT(Areas(), AreNear({Disc(10)}));
}

TEST_F(BufferPipeline, BuffersAreFlatButLieAtHeightZeroInAClassWithHeights) {
    const TempFolder folder;
    const std::string file = (folder / "zones.gpkg").string();
    // Each layer starts as a CSV file with a WKT column, which ogr2ogr converts. The first call
    // creates the GeoPackage, and the next one finds the file and adds its layer with -update. The
    // lambda returns nothing because ASSERT_EQ only works in a function without a result.
    const auto make_layer = [&](const std::string& name, const std::string& type, const std::string& rows) {
        WriteBytes(folder / (name + ".csv"), "WKT,name\n" + rows);
        const std::string update = std::filesystem::exists(file) ? "-update " : "";
        ASSERT_EQ(RunCommand("ogr2ogr " + update + file + " " + (folder / (name + ".csv")).string() + " -nln " + name +
                             " -nlt " + type + " -a_srs EPSG:32633 -lco GEOMETRY_NAME=geom")
                      .exit_code,
                  0);
    };
    // The old polygon lies at height 5 and the points at 5 and 7, so a height of 0 in a buffer
    // cannot have been copied from them.
    make_layer("zones", "POLYGONZ", "\"POLYGON Z ((0 0 5, 0 1 5, 1 1 5, 0 0 5))\",old\n");
    make_layer("points", "POINTZM", "\"POINT ZM (0 0 5 3)\",a\n\"POINT ZM (100 0 7 3)\",b\n");
    ComPtr<IFeatureClass> points;
    ASSERT_OK(OpenFeatureClass(ToUtf16(file), u"points", points));
    input_ = points;
    tool_->PutInputSpatialReference(Get(points.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference));
    tool_->SetBufferDistance(10);
    // "zones" exists and is appended to; "flat" does not, so the run creates it.
    for (const char* const name : {"zones", "flat"}) {
        ASSERT_OK(Buffer(MakeDatasetName(CLSID_FeatureClassName, ToUtf16(file), ToUtf16(name)).As<IName>()));
    }
    // /vsistdout/ sends the CSV to standard output, where RunCommand picks it up. The statement
    // stands in single quotes for the shell, so it must not contain any itself.
    const auto query = [&](const std::string& sql) {
        return RunCommand("ogr2ogr -f CSV -lco STRING_QUOTING=IF_NEEDED /vsistdout/ " + file + " -sql '" + sql + "'")
            .output;
    };
    EXPECT_EQ(query("SELECT name, BufferDist, ST_Is3D(geom) AS z, ST_MinZ(geom) AS low, ST_MaxZ(geom) AS high "
                    "FROM zones"),
              "name,BufferDist,z,low,high\nold,,1,5,5\n,10,1,0,0\n,10,1,0,0\n");
    // The input points have both heights and measures, but a class that the run creates takes over
    // neither.
    EXPECT_EQ(query("SELECT BufferDist, ST_Is3D(geom) AS z, ST_IsMeasured(geom) AS m FROM flat"),
              "BufferDist,z,m\n10,0,0\n10,0,0\n");
}

TEST_F(BufferPipeline, AFailedReadWriteOrFlushFailsTheRun) {
    UseShapes({"POINT (0 0)"});
    tool_->SetBufferDistance(10);
    // The one point is read, and the next read fails where the end should be. The run must not
    // take that for the end of the input.
    tool_->PutInputCursor(Make<FailingCursor>(InputCursor()));
    EXPECT_RESULT(kInjected, tool_->Buffer(NewOutput()));

    const auto points = MakeFeatureClass(workspace_, u"points", kUtm, {}, {{"POINT (0 0)"}});
    // Polygons do not fit into a class of points, so this run fails too.
    EXPECT_RESULT(E_INVALIDARG, Buffer(NameOf(points)));

    ASSERT_OK(Buffer());
    // The plain run before this makes a real class. Wrapped with the defaults, it takes the rows
    // and fails only at the flush.
    EXPECT_RESULT(kInjected, Buffer(Make<FaultyClass>(Output())));
}

TEST_F(BufferPipeline, AShapeThatTheStoreRefusesAsNotSimpleIsRepairedOnce) {
    constexpr auto kNotSimple = static_cast<HRESULT>(0x80040238);
    UseShapes({"POINT (0 0)", "POINT (100 0)"});
    tool_->SetBufferDistance(10);
    ASSERT_OK(Buffer());
    const auto output = Output();
    // Each of the two shapes is refused once and taken at the second try, so this run adds two
    // rows.
    EXPECT_OK(Buffer(Make<FaultyClass>(output, S_OK, kNotSimple, 1)));
    // The second try is refused as well; there is no third, and the store's code comes back.
    EXPECT_RESULT(kNotSimple, Buffer(Make<FaultyClass>(output, S_OK, kNotSimple, 2)));
    // Any other code is an ordinary failure. A second try would have succeeded, so the error shows
    // that there was none.
    EXPECT_RESULT(kNotSimple + 1, Buffer(Make<FaultyClass>(output, S_OK, kNotSimple + 1, 1)));
    // Two discs come from the plain run and two from the repaired one; the failed runs added none.
    EXPECT_THAT(Areas(), AreNear(std::vector(4, Disc(10))));
}

TEST_F(BufferPipeline, UsesFineBuffersAndPutsTheSettingBack) {
    // The tool is never given this object, so the test relies on the setting being shared beyond
    // it.
    const auto environment = Create<IGeometrySettings>(CLSID_GeometryEnvironment);
    environment->SetFineBuffers(VARIANT_FALSE);
    UseShapes({"POINT (0 0)"});
    tool_->SetBufferDistance(10);
    EXPECT_OK(Buffer());
    EXPECT_THAT(Areas(), AreNear({Disc(10)}));
    EXPECT_FALSE(Get(environment, &IGeometrySettings::GetFineBuffers));
    // Tests that run later in the same process would otherwise inherit the false set above.
    environment->SetFineBuffers(VARIANT_TRUE);
}

TEST_F(BufferPipeline, ShowsEachStepAndACancelledRunLeavesNothingBehind) {
    const auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    const auto messages = Make<Messages>(tracker);
    tracker->SetProgressor(messages);
    tool_->PutCancelTracker(tracker);
    UseShapes({"POINT (0 0)", "POINT (15 0)"});
    tool_->PutDissolve(VARIANT_TRUE);
    options_->PutClipRings(VARIANT_TRUE);

    // Cancels at each step that has a count, then runs once to the end. `steps` must list the
    // messages completely and in order, as the last comparison is exact.
    const auto check_run = [&](const std::vector<std::string>& steps, const std::string& distances,
                               const WCHAR* field) {
        for (const std::string& step : steps) {
            if (step.find('(') == std::string::npos) continue;
            messages->cancel_at = step;
            EXPECT_RESULT(E_ABORT, Buffer()) << step;
            EXPECT_EQ(messages->shown.back(), step);
            EXPECT_EQ(Dump(Output(), field), "");
        }
        // Both have to be reset: a leftover `cancel_at` would stop the full run as well, and
        // `shown` still holds the messages of the cancelled runs.
        messages->cancel_at.clear();
        messages->shown.clear();
        ASSERT_OK(Buffer());
        EXPECT_EQ(messages->shown, steps);
        EXPECT_EQ(Dump(Output(), field), distances);
    };
    tool_->SetRings(2, 10);
    // Uniting two shapes takes one union, so each dissolving count ends at 1/2.
    check_run({"Reading input features ...", "Buffering features ...", "Buffering features (1/2) ...",
               "Buffering features (2/2) ...", "Clipping buffers (1/2) ...", "Clipping buffers (2/2) ...",
               "Dissolving ring 1 ...", "Dissolving ring 1 (1/2) ...", "Dissolving ring 2 ...",
               "Dissolving ring 2 (1/2) ...", "Storing the buffered shapes ..."},
              "20; 10", u"ToBufDist");
    tool_->SetBufferDistance(1);
    // Clipping is still switched on but has no rings to work on, so its messages are gone. Discs
    // of radius 1 that are 15 apart do not touch, and the dissolve leaves two rows.
    check_run({"Reading input features ...", "Buffering features ...", "Buffering features (1/2) ...",
               "Buffering features (2/2) ...", "Dissolving buffers ...", "Dissolving buffers (1/2) ...",
               "Storing the buffered shapes ..."},
              "1; 1", u"BufferDist");
}

TEST_F(BufferPipeline, StepsOfMergedShapesAreCountedButCannotStopTheRun) {
    // Two squares merge into one before their ring is made: one question to merge, one for the ring, and one for the
    // shape that the merge took away, whose answer does not count.
    UseShapes({kSquare, "POLYGON ((50 50, 50 150, 150 150, 150 50, 50 50))"});
    options_->PutApplySideOptionToRings(VARIANT_TRUE);
    tool_->PutDissolve(VARIANT_TRUE);
    tool_->PutSideOption(BufferSide::Grown);
    tool_->SetRings(1, 10);
    for (const auto& [questions, expected] : {std::pair{0, E_ABORT}, {1, E_ABORT}, {2, S_OK}}) {
        const auto tracker = Make<StoppingTracker>(questions);
        // A position other than 0 shows whether the run copies it to the expected total: a
        // finished run does, an aborted one leaves 0.
        tracker->SetPosition(42);
        tool_->PutCancelTracker(tracker);
        EXPECT_RESULT(expected, Buffer()) << questions;
        // At the end, what has been done is all there is.
        EXPECT_EQ(tracker->expected, expected == S_OK ? 42 : 0);
    }
    EXPECT_EQ(Shapes().size(), 1U);
}

TEST_F(BufferPipeline, EveryUnionOfALargeDissolveCanBeCancelled) {
    const auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    const auto messages = Make<Messages>(tracker);
    tracker->SetProgressor(messages);
    tool_->PutCancelTracker(tracker);
    // One chain of buffers, united in batches and then half by half.
    constexpr int kCount = 100;
    Rows rows;
    // Neighbours are 15 apart and the radius is 10, so each disc overlaps the next and the chain
    // becomes one shape.
    for (int i = 0; i < kCount; ++i) rows.push_back({"POINT (" + std::to_string(15 * i) + " 0)", 0});
    UseInput(rows);
    tool_->SetBufferDistance(10);
    tool_->PutDissolve(VARIANT_TRUE);

    std::vector<std::string> counted;
    // Uniting 100 shapes into one takes 99 unions, so the counts never reach 100/100.
    for (int i = 1; i < kCount; ++i) counted.push_back("Dissolving buffers (" + std::to_string(i) + "/100) ...");
    ASSERT_OK(Buffer());
    EXPECT_THAT(messages->shown, testing::IsSupersetOf(counted));
    EXPECT_EQ(Dump(Output(), u"BufferDist"), "10");
    // The last count comes just before the union of the two halves.
    messages->cancel_at = counted.back();
    EXPECT_RESULT(E_ABORT, Buffer());
    EXPECT_EQ(Dump(Output(), u"BufferDist"), "");
}

}  // namespace
}  // namespace oxar::test
