#include "suite/labeling/label_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "oxar/carto/map.h"
#include "oxar/carto/map_contents.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/label_helpers.h"
#include "suite/geometry/geometry_access.h"
#include "suite/geometry/measures.h"
#include "suite/labeling/label_placer.h"
#include "suite/layers/feature_walk.h"
#include "suite/layers/renderers.h"
#include "suite/symbols/symbol_painter.h"
#include "suite/symbols/text_block.h"

namespace oxar::suite {
namespace {

constexpr size_t kLabelsPerCancelCheck = 64;
/// A tile cache is built level after level; more would only take memory.
constexpr size_t kKeptPasses = 2;

struct LabelledFeature {
    Shape shape;
    std::u16string text;
    double importance;
};

/// The features of one label class, in device units.
/// How the labels of a class look.
struct ClassLook {
    TextLook look;
    double device_per_point = 1;
};

struct ClassWork {
    ClassLook look;
    double reach = 0;
    std::vector<LabelledFeature> features;
};

Shape OnDevice(IGeometry* geometry, const Viewport& view) {
    Shape shape = ShapeOf(geometry);
    shape.Transform([&](WKSPoint point) { return view.ToDevice(point); });
    return shape;
}

/// The area or the length; points keep the order of their table.
double ImportanceOf(const Shape& shape) {
    if (shape.Kind() != ShapeKind::Lines) return AreaOf(shape);
    double length = 0;
    for (size_t part = 0; part < shape.PartCount(); ++part) {
        const auto points = shape.Part(part);
        for (size_t end = 1; end < points.size(); ++end) {
            length += std::hypot(points[end].X - points[end - 1].X, points[end].Y - points[end - 1].Y);
        }
    }
    return length;
}

/// Where labels are placed: over the whole picture, so that the bands of an output, or the render blocks of a tile
/// cache, all place them alike. A picture drawn in pieces names its whole frame by the frame shape; its labels are
/// then placed on a device frame of the whole picture's own, and each piece paints them moved onto it.
struct LabelRoom {
    Viewport view;         ///< Where the labels are placed.
    WKSEnvelope frame;     ///< Where they may go, on that viewport's device.
    WKSPoint shift{0, 0};  ///< From that device to the display's.

    WKSEnvelope MapFrame() const { return view.ToMap(frame); }
};

double NearlyWhole(double units) {
    constexpr double kNearlyWhole = 1e-6;
    const double rounded = std::round(units);
    return std::abs(units - rounded) < kNearlyWhole ? rounded : units;
}

LabelRoom LabelRoomOf(IDisplay* display) {
    const Viewport view = ViewportOf(display);
    const auto frame = Get(display, &IDisplay::GetTransformation).As<ITransformationFrame>();
    if (!Get(frame, &ITransformationFrame::GetUseFrameShape)) return {view, view.Frame()};
    const auto shape = Get(frame, &ITransformationFrame::GetFrameShape);
    const WKSEnvelope whole = OnDevice(shape, view).Bounds();
    if (whole.IsEmpty()) return {view, view.Frame()};
    // A turned picture has no upright frame of its own; it is placed on the display's device.
    if (view.Rotation() != 0) return {view, whole};
    const WKSEnvelope map = BoundsOf(shape);
    const WKSPoint corner = view.ToDevice(WKSPoint{map.XMin, map.YMax});
    const Viewport over = view.Over(map);
    return {over, over.Frame(), {NearlyWhole(corner.X), NearlyWhole(corner.Y)}};
}

ComPtr<IEnvelope> LabelArea(IDisplay* display, const LabelRoom& room) {
    return MakeEnvelope(room.MapFrame(),
                        Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetSpatialReference));
}

}  // namespace

/// What decides where the labels of a pass go.
struct KeptPassKey {
    WKSEnvelope frame;
    double map_per_device = 0;
    double device_per_point = 0;
    double spacing = 0;
    std::vector<ILabelClass*> classes;

    /// The size of a point follows the scale under a reference scale, and each piece works that out a little apart.
    bool operator==(const KeptPassKey& other) const {
        constexpr double kSameSize = 1e-9;
        return frame == other.frame && map_per_device == other.map_per_device && spacing == other.spacing &&
               classes == other.classes &&
               std::abs(device_per_point - other.device_per_point) <= kSameSize * std::abs(device_per_point);
    }
};

/// The labels of one pass, where they were placed.
struct KeptPass {
    struct Label {
        size_t work;
        PlacedLabel placed;
    };

    KeptPassKey key;
    std::vector<ComPtr<ILabelClass>> holds;  ///< Keeps the classes' addresses from being taken by others.
    std::vector<ClassLook> looks;
    std::vector<Label> labels;
};

namespace {

std::vector<ILabelClass*> ClassesOf(ILabelClassCollection* classes) {
    std::vector<ILabelClass*> found;
    ComPtr<ILabelClass> label_class;
    for (int32_t index = 0; classes->GetItem(index, label_class.Put(), nullptr, nullptr) == S_OK; ++index)
        found.push_back(label_class.Get());
    return found;
}

double SpacingOf(IUnknown* engine_settings) {
    const auto settings = As<ILabelEngineSettings>(engine_settings);
    return settings ? Get(settings, &ILabelEngineSettings::GetLabelSpacing) : kDefaultLabelSpacing;
}

KeptPassKey KeyOf(const LabelRoom& room, ILabelClassCollection* classes, IUnknown* engine_settings) {
    return {room.MapFrame(), room.view.MapPerDevice(), room.view.DevicePerPoint(), SpacingOf(engine_settings),
            ClassesOf(classes)};
}

/// One run of the engine: gather everything, then place.
class LabelPass {
public:
    LabelPass(IDisplay* display, const LabelRoom& room, double spacing, ITrackCancel* tracker)
        : display_(display),
          tracker_(tracker),
          view_(room.view),
          area_(LabelArea(display, room)),
          placer_(room.frame, spacing * view_.DevicePerPoint()) {}

    void AddBarriers(IBarrierCollection* barriers) {
        const int32_t count = Get(barriers, &IBarrierCollection::GetCount);
        for (int32_t index = 0; index < count; ++index) {
            ComPtr<IGeometryCollection> shapes;
            int32_t weight = 0;
            if (FAILED(barriers->GetItem(index, shapes.Put(), &weight)) || weight == 0) continue;
            const int32_t shape_count = Get(shapes, &IGeometryCollection::GetGeometryCount);
            for (int32_t shape = 0; shape < shape_count; ++shape) {
                placer_.AddBarrier(OnDevice(Get(shapes, &IGeometryCollection::GetGeometry, shape), view_), 0);
            }
        }
    }

    HRESULT AddClass(ILabelClass* label_class) {
        const auto layer = Get(label_class, &ILabelClass::GetLayer);
        const auto placement = Get(As<ILabelClassPlacement>(label_class), &ILabelClassPlacement::GetPlacement);
        const bool is_barrier = Get(placement.As<ILabelBarrierSettings>(), &ILabelBarrierSettings::GetIsBarrier);
        const bool has_labels = PlacesLabels(label_class);
        if (!layer || (!is_barrier && !has_labels)) return S_OK;

        FeatureRequest request{.area = area_,
                               .where = Get(label_class, &ILabelClass::GetWhereClause).Text(),
                               .display = display_,
                               .tracker = tracker_};
        if (has_labels) request.field = LabelFieldOf(label_class, layer).Text();

        ClassWork& work = work_.emplace_back(StartWork(label_class, layer));
        return WalkFeatures(layer, request, [&](IGeometry* geometry, const BString& text) {
            Shape shape = OnDevice(geometry, view_);
            // An area that blocked its own inside could never be labelled.
            if (is_barrier && !(has_labels && shape.Kind() == ShapeKind::Areas)) placer_.AddBarrier(shape, work.reach);
            if (shape.Kind() == ShapeKind::Points) placer_.AddMarkers(shape, work.reach);
            if (text.IsEmpty()) return;
            const double importance = ImportanceOf(shape);
            work.features.push_back({std::move(shape), text.Text(), importance});
        });
    }

    /// False when the tracker stopped it; the labels placed so far are in `pass` all the same.
    bool Place(KeptPass& pass) {
        for (size_t index = 0; index < work_.size(); ++index) {
            ClassWork& work = work_[index];
            pass.looks.push_back(work.look);
            std::stable_sort(
                work.features.begin(), work.features.end(),
                [](const LabelledFeature& a, const LabelledFeature& b) { return a.importance > b.importance; });
            const LabelPlacer::Measure measure = [&](std::u16string_view text) {
                const TextMetrics metrics = MeasureText(work.look.look, text);
                return LabelSize{metrics.width * work.look.device_per_point,
                                 metrics.height * work.look.device_per_point};
            };
            for (size_t feature = 0; feature < work.features.size(); ++feature) {
                if (feature % kLabelsPerCancelCheck == 0 && IsCancelled(tracker_)) return false;
                const LabelledFeature& labelled = work.features[feature];
                if (auto label = placer_.Place(labelled.shape, labelled.text, measure, work.reach))
                    pass.labels.push_back({index, std::move(*label)});
            }
            work.features = {};
        }
        return true;
    }

private:
    ClassWork StartWork(ILabelClass* label_class, IFeatureLayer* layer) const {
        const SymbolScaleScope symbol_scale(layer, display_);
        ClassWork work{{TextLookOf(Get(label_class, &ILabelClass::GetSymbol)), view_.DevicePerPoint()}};
        work.look.look.horizontal = HorizontalAlignment::Center;
        work.look.look.vertical = VerticalAlignment::Center;
        work.reach = SymbolReachOf(layer) * work.look.device_per_point;
        return work;
    }

    IDisplay* display_;
    ITrackCancel* tracker_;
    Viewport view_;
    ComPtr<IEnvelope> area_;
    LabelPlacer placer_;
    std::vector<ClassWork> work_;
};

/// Paints the labels that reach the display's frame, moved from where they were placed.
void Paint(Canvas& canvas, const KeptPass& pass, const LabelRoom& room) {
    const WKSEnvelope& frame = canvas.View().Frame();
    const WKSEnvelope shown{frame.XMin - room.shift.X, frame.YMin - room.shift.Y, frame.XMax - room.shift.X,
                            frame.YMax - room.shift.Y};
    // Taken only for a label that shows, since whoever takes it counts as drawing anywhere.
    cairo_t* cairo = nullptr;
    for (const KeptPass::Label& label : pass.labels) {
        const Box& box = label.placed.box;
        WKSEnvelope reach = box.Bounds();
        // A halo reaches beyond the box.
        reach.Expand(box.half_height, box.half_height);
        if (!reach.Intersects(shown)) continue;
        if (!cairo) cairo = canvas.Cairo();
        const ClassLook& look = pass.looks[label.work];
        TextLook turned = look.look;
        turned.angle = std::atan2(-box.axis.Y, box.axis.X) * 180 / std::numbers::pi;
        cairo_save(cairo);
        cairo_translate(cairo, room.shift.X, room.shift.Y);
        TextBlock(std::move(turned), label.placed.text).Paint(cairo, box.center, look.device_per_point);
        cairo_restore(cairo);
    }
}

}  // namespace

LabelEngine::LabelEngine(IUnknown* outer) : PlainObject(outer) {}

LabelEngine::~LabelEngine() = default;

HRESULT LabelEngine::PlaceLabels(IDisplay* display, ILabelClassCollection* classes, IBarrierCollection* barriers,
                                 IUnknown* engine_settings, ITrackCancel* tracker) {
    if (!display || !classes) return E_POINTER;
    Canvas canvas(display);
    if (!canvas) return E_UNEXPECTED;

    return Guarded([&] {
        const LabelRoom room = LabelRoomOf(display);
        KeptPassKey key = KeyOf(room, classes, engine_settings);
        if (const KeptPass* kept = FindKept(key)) {
            Paint(canvas, *kept, room);
            return S_OK;
        }

        auto placed = std::make_unique<KeptPass>();
        LabelPass pass(display, room, key.spacing, tracker);
        pass.AddBarriers(barriers);
        // A class that cannot be read does not cost the others their labels.
        HRESULT result = S_OK;
        for (ILabelClass* const label_class : key.classes) {
            placed->holds.emplace_back(label_class);
            if (const HRESULT added = pass.AddClass(label_class); FAILED(added)) result = added;
        }
        const bool whole = pass.Place(*placed);
        Paint(canvas, *placed, room);
        if (keeps_ && whole && result == S_OK) {
            placed->key = std::move(key);
            kept_.push_front(std::move(placed));
            if (kept_.size() > kKeptPasses) kept_.pop_back();
        }
        return result;
    });
}

const KeptPass* LabelEngine::FindKept(const KeptPassKey& key) const {
    const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const auto& pass) { return pass->key == key; });
    return found == kept_.end() ? nullptr : found->get();
}

HRESULT LabelEngine::SetKeepPlacements(VARIANT_BOOL keep) {
    keeps_ = keep != VARIANT_FALSE;
    if (!keeps_) kept_.clear();
    return S_OK;
}

bool LabelEngine::HasKept(IDisplay* display, ILabelClassCollection* classes, IUnknown* engine_settings) {
    if (kept_.empty() || !display || !classes) return false;
    return FindKept(KeyOf(LabelRoomOf(display), classes, engine_settings)) != nullptr;
}

HRESULT LabelEngine::GetPropertiesClass(IUID** properties_class) {
    return MakeUid(CLSID_LabelEngineProperties).CopyTo(properties_class);
}

HRESULT LabelEngineProperties::DrawLabels(IDisplay* display, ILabelEngine* engine, ILabelPassInput* input, IMap* map,
                                          ITrackCancel* tracker) {
    if (!display || !engine || !input) return E_POINTER;
    const auto classes = Get(input, &ILabelPassInput::GetLabelClasses);
    // Labels that were kept need no barriers: they were placed among them.
    const auto own = As<IOwnLabelEngine>(engine);
    if (own && own->HasKept(display, classes, AsUnknown())) {
        return engine->PlaceLabels(display, classes, nullptr, AsUnknown(), tracker);
    }
    const auto barriers = Get(As<IMapBarriers2>(map), &IMapBarriers2::CollectBarriers,
                              LabelArea(display, LabelRoomOf(display)), ViewportOf(display).Scale(), tracker);
    return engine->PlaceLabels(display, classes, barriers, AsUnknown(), tracker);
}

}  // namespace oxar::suite
