/*
 * Builds layers and their data for map tests, and turns layer trees, saved objects and events into
 * text or bytes that a test can compare. EventRecorder hands a Sink to the map's connection point;
 * the map then calls the Sink, which writes the event as a string into one of the recorder's two
 * lists. A call checked with EXPECT_OK reports its failure but does not stop the helper, which
 * still goes on to its end.
 */
#include "support/map_fixture.h"

#include <cmath>

#include "oxar/carto/standalone_table.h"
#include "oxar/suite/display.h"
#include "platform/kernos/streams.h"
#include "platform/quire/layer_search.h"

namespace oxar::test {
namespace {

BString Wide(const std::string& text) {
    return BString(ToUtf16(text));
}

// Calls itself for a layer that has members, so nested groups give nested brackets, and a group
// with an empty member list gives "land()".
std::string Describe(const LayerList& layers) {
    std::string text;
    for (ILayer* layer : layers) {
        text += (text.empty() ? "" : " ") + NameOf(layer);
        if (Supports<ILayerMembers>(layer)) text += "(" + Describe(MembersOf(layer)) + ")";
    }
    return text;
}

// Also takes the plain 16-bit and 32-bit indexes of the events, whose values the cast leaves as
// they are.
template <class Enumeration>
std::string Number(Enumeration value) {
    return std::to_string(static_cast<int32_t>(value));
}

}  // namespace

ComPtr<ILayer> MakeBoxLayer(IWorkspace* workspace, const std::string& name, const WKSEnvelope& box, int32_t system) {
    // Writes six decimals, so 1000 becomes "1000.000000" and anything finer than a millionth is
    // rounded away.
    const auto at = [](double x, double y) { return std::to_string(x) + " " + std::to_string(y); };
    // The ring runs up from the lower left corner, across, down and back; WKT needs the first
    // point repeated to close it.
    const std::string shape = "POLYGON ((" + at(box.XMin, box.YMin) + "," + at(box.XMin, box.YMax) + "," +
                              at(box.XMax, box.YMax) + "," + at(box.XMax, box.YMin) + "," + at(box.XMin, box.YMin) +
                              "))";
    // One name serves as the class's name, the layer's name and the row's value in the field
    // "name", so boxes in one workspace need different names.
    return MakeFeatureLayer(name, MakeFeatureClass(workspace, ToUtf16(name), system, {{u"name"}}, {{shape, name}}));
}

ComPtr<ILayer> MakeFeatureLayer(const std::string& name, IFeatureClass* features) {
    const auto layer = Create<IFeatureLayer>(CLSID_FeatureLayer);
    EXPECT_OK(layer->SetFeatureClass(features));
    layer->SetName(Wide(name));
    return layer;
}

ComPtr<ILayer> MakeLayer(REFCLSID id, const std::string& name, const std::vector<ComPtr<ILayer>>& members) {
    auto layer = Create<ILayer>(id);
    layer->SetName(Wide(name));
    // The group interface is asked for only when there are members, so `id` may be a class that is
    // not a group if the list is empty.
    for (ILayer* member : members) EXPECT_OK(layer.As<IGroupLayer>()->AddMember(member));
    return layer;
}

// An object with more than one of these interfaces is named through the first that matches: layer,
// then table, then dataset.
std::string NameOf(IUnknown* item) {
    if (const auto layer = As<ILayer>(item)) return ToUtf8(Get(layer, &ILayer::GetName).View());
    if (const auto table = As<IStandaloneTable>(item)) return ToUtf8(Get(table, &IStandaloneTable::GetName).View());
    return ToUtf8(Get(As<IDataset>(item), &IDataset::GetName).View());
}

std::string LayerTree(IMap* map) {
    LayerList layers;
    for (int32_t index = 0; index < Get(map, &IMap::GetLayerCount); ++index)
        layers.push_back(Get(map, &IMap::GetLayer, index));
    return Describe(layers);
}

// The object writes to the document stream, which carries the version, and the bytes land in the
// memory stream beneath it. TRUE asks the object to clear its dirty flag.
std::string SaveBytes(IUnknown* object, int32_t document_version) {
    ComPtr<IMemoryStream> memory;
    ComPtr<IObjectStream> document;
    CreateMemoryStream({}, memory.Put());
    CreateDocumentStream(memory, document_version, {}, document.Put());
    EXPECT_OK(As<IPersistStream>(object)->Save(document, TRUE));
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    memory->GetBytes(&bytes, &size);
    // Copies the bytes, because the stream that owns them is released on return.
    return std::string(bytes, bytes + size);
}

// Hands back the result of Load unchecked, so that a test can also expect a failure from damaged
// bytes. The object must exist already, as Load only fills it.
HRESULT LoadBytes(IUnknown* object, std::string_view bytes) {
    ComPtr<IMemoryStream> memory;
    CreateMemoryStream({reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()}, memory.Put());
    return As<IPersistStream>(object)->Load(memory);
}

// Refers to the recorder without keeping it alive, so it must be disconnected before the recorder
// goes.
class EventRecorder::Sink final : public CountedObject<IActiveViewEvents> {
public:
    explicit Sink(EventRecorder& recorder) : recorder_(recorder) {}

    HRESULT OnContentsChanged() override { return Change("contents"); }
    HRESULT OnContentsCleared() override { return Change("cleared"); }
    // Reads the object pointer straight from the variant, which must therefore hold one.
    HRESULT OnItemAdded(VARIANT item) override { return Change("added " + NameOf(item.punkVal)); }
    HRESULT OnItemDeleted(VARIANT item) override { return Change("deleted " + NameOf(item.punkVal)); }
    HRESULT OnItemReordered(VARIANT item, int32_t index) override {
        return Change("moved " + NameOf(item.punkVal) + " " + Number(index));
    }
    HRESULT OnSelectionChanged() override { return Change("selection"); }
    HRESULT OnCurrentMapChanged() override { return Change("current map"); }
    HRESULT OnSpatialReferenceChanged() override { return Change("reference"); }

    HRESULT OnViewRefreshed(IActiveView*, ViewPhase phases, VARIANT, IEnvelope*) override {
        return Drawing("refreshed " + Number(phases));
    }
    HRESULT OnAfterDraw(IDisplay*, ViewPhase phase) override { return Drawing("drew " + Number(phase)); }
    HRESULT OnAfterItemDraw(int16_t index, IDisplay*, LayerPhase phase) override {
        return Drawing("drew layer " + Number(index) + " " + Number(phase));
    }

private:
    // The text is listed before the callback runs, so a callback that calls Take also receives the
    // event it is being told of.
    HRESULT Change(const std::string& text) {
        recorder_.changes_.push_back(text);
        if (recorder_.on_change_) recorder_.on_change_(text);
        return S_OK;
    }

    HRESULT Drawing(const std::string& text) {
        recorder_.drawing_.push_back(text);
        return S_OK;
    }

    EventRecorder& recorder_;
};

// The callback is in place before Advise, so even the first event finds it. The connection point's
// own reference keeps the Sink alive after this constructor ends.
EventRecorder::EventRecorder(IUnknown* map, std::function<void(const std::string&)> on_change)
    : on_change_(std::move(on_change)) {
    EXPECT_OK(As<IConnectionPointContainer>(map)->FindConnectionPoint(IActiveViewEvents::kIid, point_.Put()));
    EXPECT_OK(point_->Advise(Make<Sink>(*this), &cookie_));
}

// Runs before the lists are destroyed, so no later event reaches them through the Sink.
EventRecorder::~EventRecorder() {
    point_->Unadvise(cookie_);
}

testing::AssertionResult SameBounds(IGeometry* geometry, const WKSEnvelope& expected, double tolerance) {
    const WKSEnvelope actual = BoundsOf(geometry);
    // Takes the side as a pointer to member. With a tolerance of 1e-6, 10.0000005 matches 10 but
    // 10.000002 does not, and NaN matches nothing.
    const auto near = [&](double WKSEnvelope::*side) { return std::abs(actual.*side - expected.*side) <= tolerance; };
    if (near(&WKSEnvelope::XMin) && near(&WKSEnvelope::YMin) && near(&WKSEnvelope::XMax) && near(&WKSEnvelope::YMax)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the bounds are " << actual.XMin << ", " << actual.YMin << ", " << actual.XMax
                                       << ", " << actual.YMax;
}

ComPtr<ILayer> MapTest::AddBox(const std::string& name, const WKSEnvelope& box, int32_t system) {
    auto layer = Box(name, box, system);
    EXPECT_OK(map_->AddLayer(layer));
    return layer;
}

void MapTest::SetFrame(int32_t width, int32_t height) {
    // A RECT's right and bottom lie just outside it, so from (0, 0) they equal the width and
    // height in pixels.
    const RECT frame{0, 0, width, height};
    EXPECT_OK(Get(Get(view_, &IActiveView::GetScreenDisplay), &IDisplay::GetTransformation)->SetDeviceFrame(&frame));
}

}  // namespace oxar::test
