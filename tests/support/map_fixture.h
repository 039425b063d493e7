/// Maps with a little real data, and a listener that writes down what they announce.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "oxar/carto/active_view.h"
#include "oxar/carto/map.h"
#include "oxar/carto/map_events.h"
#include "oxar/com/connection_points.h"
#include "oxar/com/persistence.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/spatial_reference.h"
#include "oxar/suite/workspaces.h"
#include "support/data_fixtures.h"
#include "support/testing.h"

namespace oxar::test {

inline constexpr int32_t kLongitudeLatitude = 4326;
inline constexpr int32_t kWebMercator = 3857;

using Texts = std::vector<std::string>;

ComPtr<ILayer> MakeFeatureLayer(const std::string& name, IFeatureClass* features);
/// A layer over a new class of that name, which holds one rectangle. A `system` of 0 is an unknown one.
ComPtr<ILayer> MakeBoxLayer(IWorkspace* workspace, const std::string& name, const WKSEnvelope& box = {0, 0, 1000, 1000},
                            int32_t system = kWebMercator);
/// A layer of any class; a group takes `members`, top first.
ComPtr<ILayer> MakeLayer(REFCLSID id, const std::string& name, const std::vector<ComPtr<ILayer>>& members = {});

/// The name of a layer, standalone table or dataset.
std::string NameOf(IUnknown* item);
/// The map's layers from the top, with each group's members in brackets: "roads land(parks lakes)".
std::string LayerTree(IMap* map);

/// The object's own stream, as a document of that version holds it.
std::string SaveBytes(IUnknown* object, int32_t document_version = kNewestDocumentVersion);
HRESULT LoadBytes(IUnknown* object, std::string_view bytes);

/// Listens to a map's view events for as long as it lives. Changes read "contents", "cleared", "selection",
/// "reference", "added NAME", "deleted NAME" and "moved NAME INDEX". Drawing is kept apart, as "refreshed PHASES",
/// "drew PHASE" and "drew layer INDEX PHASE".
class EventRecorder {
public:
    /// `on_change` is called inside each event that reports a change.
    explicit EventRecorder(IUnknown* map, std::function<void(const std::string&)> on_change = {});
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;
    ~EventRecorder();

    // Each gives what was heard since it was last called.
    Texts Take() { return std::exchange(changes_, {}); }
    Texts TakeDrawing() { return std::exchange(drawing_, {}); }

private:
    class Sink;

    std::function<void(const std::string&)> on_change_;
    Texts changes_;
    Texts drawing_;
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

/// Compares to within a millionth of a unit: `EXPECT_TRUE(SameBounds(extent, {0, 0, 10, 5}))`.
testing::AssertionResult SameBounds(IGeometry* geometry, const WKSEnvelope& expected, double tolerance = 1e-6);

/// A new map and somewhere to put its data.
class MapTest : public testing::Test {
protected:
    template <class Interface>
    ComPtr<Interface> Face() const {
        return map_.As<Interface>();
    }

    ComPtr<ILayer> Box(const std::string& name, const WKSEnvelope& box = {0, 0, 1000, 1000},
                       int32_t system = kWebMercator) {
        return MakeBoxLayer(workspace_, name, box, system);
    }
    /// Also puts the layer on top of the map.
    ComPtr<ILayer> AddBox(const std::string& name, const WKSEnvelope& box = {0, 0, 1000, 1000},
                          int32_t system = kWebMercator);
    /// Gives the map a frame of pixels, and so a scale, without a window.
    void SetFrame(int32_t width, int32_t height);

    ScratchWorkspace workspace_;
    ComPtr<IMap> map_ = Create<IMap>(CLSID_Map);
    ComPtr<IActiveView> view_ = map_.As<IActiveView>();
};

}  // namespace oxar::test
