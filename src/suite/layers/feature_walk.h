/// The one loop over a layer's features that drawing, counting and labelling share.
#pragma once

#include <functional>
#include <string>

#include "oxar/suite/cancel.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/layers.h"
#include "oxar/suite/transformation.h"

namespace oxar::suite {

struct FeatureRequest {
    /// Shapes are handed out in its spatial reference. Null means everywhere, as stored.
    IGeometry* area = nullptr;
    /// Tests the shapes themselves against the area, and not only their bounding boxes.
    bool exact = false;
    /// The one attribute that is wanted, if any.
    std::u16string field;
    std::u16string where;
    /// Whose time the features must meet, when the layer uses time.
    IDisplay* display = nullptr;
    /// Only the features of this set.
    ISelectionSet* selection = nullptr;
    ITrackCancel* tracker = nullptr;
};

/// The shape is never null. The value is the requested field's, as text.
using FeatureVisitor = std::function<void(IGeometry* shape, const BString& value)>;

/// Visits the features that pass the request and the layer's definition query. S_FALSE when the tracker stopped it.
HRESULT WalkFeatures(IFeatureLayer* layer, const FeatureRequest& request, const FeatureVisitor& visit);

/// Narrows the filter's where clause by another, which may be empty.
void AddWhereClause(IQueryFilter* filter, std::u16string_view where);

/// Symbols keep their nominal size while this lives, unless the layer scales them with the reference scale.
class SymbolScaleScope {
public:
    SymbolScaleScope(IFeatureLayer* layer, IDisplay* display);
    SymbolScaleScope(const SymbolScaleScope&) = delete;
    SymbolScaleScope& operator=(const SymbolScaleScope&) = delete;
    ~SymbolScaleScope();

private:
    ComPtr<IDisplayTransformation> transformation_;
    double reference_scale_ = 0;
};

}  // namespace oxar::suite
