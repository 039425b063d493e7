#include "suite/overlay/overlay.h"

#include <deque>

#include "oxar/com/persistence.h"
#include "oxar/com/runtime.h"
#include "oxar/com/text.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/relationships.h"
#include "suite/geodatabase/data_error.h"
#include "suite/geometry/geometry_access.h"
#include "suite/overlay/figures.h"
#include "suite/overlay/fragment_writer.h"

namespace oxar::suite {
namespace {

using data::Check;
using data::Fail;

ShapeKind KindOfClass(IFeatureClass* features) {
    return KindOf(Get(features, &IFeatureClass::GetShapeType));
}

const char* KindName(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Points: return "points";
        case ShapeKind::Lines: return "a line";
        default: return "a polygon";
    }
}

const char* ClassKindName(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::Points: return "points";
        case ShapeKind::Lines: return "lines";
        default: return "polygons";
    }
}

/// The class's kind is the one that it declares, or for a file that declares none, that of its first shape.
std::string OfAnotherKind(IRow* row, IFeatureClass* features, ShapeKind kind) {
    const std::string name = data::Utf8(Get(As<IDataset>(features), &IDataset::GetName));
    std::string text = "feature " + ToUtf8(RowIdText(row));
    text += " of " + name;
    text += " holds ";
    text += KindName(kind);
    text += ", but " + name;
    text += " is a class of ";
    text += ClassKindName(KindOfClass(features));
    return text;
}

/// The kinds that a class mixes, fewest dimensions first; or the one kind of a class that does not mix them.
std::vector<ShapeKind> KindsOfClass(IFeatureClass* features) {
    if (const auto mixed = As<IShapeKinds>(features)) {
        const int32_t held = Get(mixed, &IShapeKinds::GetShapeKinds);
        std::vector<ShapeKind> kinds;
        for (const ShapeKind kind : {ShapeKind::Points, ShapeKind::Lines, ShapeKind::Areas}) {
            if (held & static_cast<int32_t>(kind)) kinds.push_back(kind);
        }
        if (kinds.size() > 1) return kinds;
    }
    return {KindOfClass(features)};
}

/// The kinds of the overlay's shapes that take part: those of the input's kind in a union, else those of as many
/// dimensions as the input's or more. A class that mixes kinds is read kind by kind.
std::vector<ShapeKind> OverlayKinds(const OverlayRequest& request) {
    const ShapeKind input = KindOfClass(request.input.features);
    std::vector<ShapeKind> taken;
    for (const ShapeKind kind : KindsOfClass(request.overlay.features)) {
        if (request.kind == OverlayKind::Union ? kind == input : kind >= input) taken.push_back(kind);
    }
    return taken;
}

void CheckKinds(const OverlayRequest& request) {
    if (!request.input.features || !request.overlay.features || !request.output) {
        Fail("an overlay needs two classes of features and an output", E_INVALIDARG);
    }
    if (KindOfClass(request.input.features) != KindOfClass(request.output))
        Fail("the output holds another kind of shape than the input", E_INVALIDARG);
    if (!OverlayKinds(request).empty()) return;
    if (request.kind == OverlayKind::Union) Fail("a union needs two inputs of one kind of shape", E_INVALIDARG);
    Fail("polygons can be overlaid only with polygons, and lines not with points", E_INVALIDARG);
}

/// A joined layer keeps its selection on the table beneath the join.
ComPtr<ISelectionSet> SelectionOn(const OverlaySide& side) {
    const auto join = As<IJoinedTable>(side.features);
    if (!join || !side.selection || Supports<IJoinedSelectionSet>(side.selection)) return side.selection;
    ComPtr<ISelectionTranslator> translator;
    Check(Create(CLSID_SelectionTranslator, translator));
    Check(translator->Initialize(join, side.selection));
    return translator.As<ISelectionSet>();
}

/// With a kind, of a class that mixes them, only the parts of that kind.
ComPtr<ICursor> Search(const OverlaySide& side, ISpatialReference* reference, ShapeKind kind) {
    const auto filter = side.filter ? CloneOf(side.filter) : Create<IQueryFilter>(CLSID_QueryFilter);
    Check(filter ? filter->SetOutputSpatialReference(Get(side.features, &IFeatureClass::GetShapeFieldName), reference)
                 : E_FAIL);
    if (kind != ShapeKind::None) Check(filter.As<IFilterShapeKind>()->SetShapeKind(kind));
    if (const auto selection = SelectionOn(side)) {
        ComPtr<ICursor> rows;
        Check(selection->Search(filter, VARIANT_FALSE, rows.Put()));
        return rows;
    }
    ComPtr<IFeatureCursor> features;
    Check(side.features->SearchFeatures(filter, VARIANT_FALSE, features.Put()));
    return features;
}

class Overlay {
public:
    explicit Overlay(const OverlayRequest& request)
        : request_(request),
          progressor_(Get(request.tracker, &ITrackCancel::GetProgressor).As<IStepProgressor>()),
          cutter_(KindOfClass(request.output), request.tolerance),
          writer_(request) {}

    void Run() {
        if (progressor_) progressor_->SetExpectedCount(request_.steps);
        std::vector<const Figure*> figures;
        const std::vector<ShapeKind> kinds = OverlayKinds(request_);
        for (const ShapeKind kind : kinds) {
            ForEachFeature(request_.overlay, kinds.size() > 1 ? kind : ShapeKind::None, [&](IRow* row, Figure figure) {
                figures.push_back(&overlay_.emplace_back(OverlayFeature{row, std::move(figure), {}}).figure);
            });
        }
        const FigureTree tree(figures);
        Step();

        ForEachFeature(request_.input, ShapeKind::None, [&](IRow* row, Figure figure) {
            const std::vector<size_t> near = tree.Near(figure);
            if (request_.kind == OverlayKind::Clip) {
                Clip(row, figure, near);
            } else if (request_.kind == OverlayKind::Intersect) {
                Intersect(row, figure, near);
            } else {
                Unite(row, united_inputs_.emplace_back(std::move(figure)), near);
            }
        });
        if (request_.kind == OverlayKind::Union) WriteRestOfOverlay();
        writer_.Flush();
        Step();
    }

private:
    struct OverlayFeature {
        ComPtr<IRow> row;
        Figure figure;
        /// Of a union: the input's figures that have a piece in common with this one.
        std::vector<const Figure*> cut_by;
    };

    void CheckContinue() const {
        if (IsCancelled(request_.tracker)) Check(E_ABORT);
    }

    void Step() {
        if (progressor_) progressor_->SetPosition(++position_);
        CheckContinue();
    }

    /// Without a kind, the class's own; with one, the parts of that kind of a class that mixes kinds.
    template <class Visit>
    void ForEachFeature(const OverlaySide& side, ShapeKind only, const Visit& visit) {
        const auto cursor =
            Search(side, Get(As<IGeoDataset>(request_.output), &IGeoDataset::GetSpatialReference), only);
        const ShapeKind kind = only != ShapeKind::None ? only : KindOfClass(side.features);
        for (ComPtr<IRow> row; Check(cursor->NextRow(row.Put())), row; Step()) {
            ComPtr<IGeometry> shape;
            if (const auto feature = row.As<IFeature>()) Check(feature->GetShape(shape.Put()));
            if (ShapeOf(shape).IsEmpty()) continue;
            // The pieces are cut as shapes of the class's kind, so a shape of another would give none.
            if (ShapeOf(shape).Kind() != kind)
                Fail(OfAnotherKind(row, side.features, ShapeOf(shape).Kind()), E_INVALIDARG);
            try {
                visit(row, Figure(ShapeOf(shape)));
            } catch (const GeosError& error) {
                Fail("cannot overlay feature " + ToUtf8(RowIdText(row)) + " of " +
                     data::Utf8(Get(As<IDataset>(side.features), &IDataset::GetName)) + ": " + error.what());
            }
        }
    }

    void Clip(IRow* row, Figure& figure, const std::vector<size_t>& near) {
        std::vector<Shape> pieces;
        for (const size_t position : near) {
            Shape piece = cutter_.CommonPart(figure, overlay_[position].figure);
            if (!piece.IsEmpty()) pieces.push_back(std::move(piece));
        }
        writer_.Write(cutter_.Joined(std::move(pieces)), row, nullptr);
    }

    /// Returns the overlay's features that gave a piece.
    std::vector<OverlayFeature*> Intersect(IRow* row, Figure& figure, const std::vector<size_t>& near) {
        std::vector<OverlayFeature*> partners;
        for (const size_t position : near) {
            OverlayFeature& other = overlay_[position];
            Shape piece = cutter_.CommonPart(figure, other.figure);
            if (piece.IsEmpty()) continue;
            writer_.Write(std::move(piece), row, other.row);
            partners.push_back(&other);
        }
        return partners;
    }

    void Unite(IRow* row, Figure& figure, const std::vector<size_t>& near) {
        std::vector<const Figure*> cut_by;
        for (OverlayFeature* partner : Intersect(row, figure, near)) {
            partner->cut_by.push_back(&figure);
            cut_by.push_back(&partner->figure);
        }
        writer_.Write(cutter_.Remainder(figure, cut_by), row, nullptr);
    }

    void WriteRestOfOverlay() {
        for (const OverlayFeature& feature : overlay_) {
            writer_.Write(cutter_.Remainder(feature.figure, feature.cut_by), nullptr, feature.row);
            CheckContinue();
        }
    }

    const OverlayRequest& request_;
    ComPtr<IStepProgressor> progressor_;
    int32_t position_ = 0;
    Cutter cutter_;
    FragmentWriter writer_;
    // Their members keep their addresses as they grow.
    std::deque<OverlayFeature> overlay_;
    std::deque<Figure> united_inputs_;
};

}  // namespace

HRESULT RunOverlay(const OverlayRequest& request) noexcept {
    return data::Reported([&] {
        CheckKinds(request);
        try {
            Overlay(request).Run();
        } catch (const GeosError& error) {
            Fail(std::string("cannot overlay the features: ") + error.what());
        }
    });
}

}  // namespace oxar::suite
