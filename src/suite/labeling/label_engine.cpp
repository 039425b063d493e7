#include "suite/labeling/label_engine.h"

#include <cmath>
#include <numbers>

#include "oxar/carto/map.h"
#include "oxar/carto/map_contents.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/geometry_helpers.h"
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

struct LabelledFeature {
    Shape shape;
    std::u16string text;
    double importance;
};

/// The features of one label class, in device units.
struct ClassWork {
    TextLook look;
    double device_per_point = 1;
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

/// Where labels may go: the whole picture, so that the bands of an output all place them alike.
WKSEnvelope LabelFrame(IDisplay* display) {
    const Viewport view = ViewportOf(display);
    const auto frame = Get(display, &IDisplay::GetTransformation).As<ITransformationFrame>();
    if (!Get(frame, &ITransformationFrame::GetUseFrameShape)) return view.Frame();
    const WKSEnvelope whole = OnDevice(Get(frame, &ITransformationFrame::GetFrameShape), view).Bounds();
    return whole.IsEmpty() ? view.Frame() : whole;
}

ComPtr<IEnvelope> LabelArea(IDisplay* display) {
    return MakeEnvelope(ViewportOf(display).ToMap(LabelFrame(display)),
                        Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetSpatialReference));
}

/// One run of the engine: gather everything, then place and paint.
class LabelPass {
public:
    LabelPass(IDisplay* display, double spacing, ITrackCancel* tracker)
        : display_(display),
          tracker_(tracker),
          view_(ViewportOf(display)),
          area_(LabelArea(display)),
          placer_(LabelFrame(display), spacing * view_.DevicePerPoint()) {}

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
        const bool has_labels = Get(placement.As<ILabelPlacement>(), &ILabelPlacement::GetPlaceLabels) &&
                                Get(label_class, &ILabelClass::GetShowLabels);
        if (!layer || (!is_barrier && !has_labels)) return S_OK;

        FeatureRequest request{.area = area_,
                               .where = Get(label_class, &ILabelClass::GetWhereClause).Text(),
                               .display = display_,
                               .tracker = tracker_};
        if (has_labels) request.field = Get(label_class, &ILabelClass::GetExpression).Text();
        if (has_labels && request.field.empty()) request.field = Get(layer, &IFeatureLayer::GetDisplayField).Text();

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

    void PlaceAndPaint(Canvas& canvas) {
        for (ClassWork& work : work_) {
            std::stable_sort(
                work.features.begin(), work.features.end(),
                [](const LabelledFeature& a, const LabelledFeature& b) { return a.importance > b.importance; });
            const LabelPlacer::Measure measure = [&](std::u16string_view text) {
                const TextMetrics metrics = MeasureText(work.look, text);
                return LabelSize{metrics.width * work.device_per_point, metrics.height * work.device_per_point};
            };
            for (size_t index = 0; index < work.features.size(); ++index) {
                if (index % kLabelsPerCancelCheck == 0 && IsCancelled(tracker_)) return;
                const LabelledFeature& feature = work.features[index];
                if (const auto label = placer_.Place(feature.shape, feature.text, measure, work.reach))
                    Paint(canvas, work, *label);
            }
        }
    }

private:
    ClassWork StartWork(ILabelClass* label_class, IFeatureLayer* layer) const {
        const SymbolScaleScope symbol_scale(layer, display_);
        ClassWork work{TextLookOf(Get(label_class, &ILabelClass::GetSymbol)), ViewportOf(display_).DevicePerPoint()};
        work.look.horizontal = HorizontalAlignment::Center;
        work.look.vertical = VerticalAlignment::Center;
        work.reach = SymbolReachOf(layer) * work.device_per_point;
        return work;
    }

    static void Paint(Canvas& canvas, const ClassWork& work, const PlacedLabel& label) {
        TextLook look = work.look;
        look.angle = std::atan2(-label.box.axis.Y, label.box.axis.X) * 180 / std::numbers::pi;
        TextBlock(std::move(look), label.text).Paint(canvas.Cairo(), label.box.center, work.device_per_point);
    }

    IDisplay* display_;
    ITrackCancel* tracker_;
    Viewport view_;
    ComPtr<IEnvelope> area_;
    LabelPlacer placer_;
    std::vector<ClassWork> work_;
};

}  // namespace

HRESULT LabelEngine::PlaceLabels(IDisplay* display, ILabelClassCollection* classes, IBarrierCollection* barriers,
                                 IUnknown* engine_settings, ITrackCancel* tracker) {
    if (!display || !classes) return E_POINTER;
    Canvas canvas(display);
    if (!canvas) return E_UNEXPECTED;
    const auto settings = As<ILabelEngineSettings>(engine_settings);

    return Guarded([&] {
        LabelPass pass(display, settings ? Get(settings, &ILabelEngineSettings::GetLabelSpacing) : kDefaultLabelSpacing,
                       tracker);
        pass.AddBarriers(barriers);
        // A class that cannot be read does not cost the others their labels.
        HRESULT result = S_OK;
        ComPtr<ILabelClass> label_class;
        for (int32_t index = 0; classes->GetItem(index, label_class.Put(), nullptr, nullptr) == S_OK; ++index) {
            if (const HRESULT added = pass.AddClass(label_class); FAILED(added)) result = added;
        }
        pass.PlaceAndPaint(canvas);
        return result;
    });
}

HRESULT LabelEngine::GetPropertiesClass(IUID** properties_class) {
    return MakeUid(CLSID_LabelEngineProperties).CopyTo(properties_class);
}

HRESULT LabelEngineProperties::DrawLabels(IDisplay* display, ILabelEngine* engine, ILabelPassInput* input, IMap* map,
                                          ITrackCancel* tracker) {
    if (!display || !engine || !input) return E_POINTER;
    const auto barriers = Get(As<IMapBarriers2>(map), &IMapBarriers2::CollectBarriers, LabelArea(display),
                              ViewportOf(display).Scale(), tracker);
    return engine->PlaceLabels(display, Get(input, &ILabelPassInput::GetLabelClasses), barriers, AsUnknown(), tracker);
}

}  // namespace oxar::suite
