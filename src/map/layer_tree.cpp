/*
 * Answers whether a layer is drawn at a given scale, where it sits in a group and where it belongs
 * in an ordered list, keeping no state between calls. Visibility rests on one test of the scale
 * limits, to which the layer's own switch is added. The questions about labels and dirty caches go
 * down through the members and stop at the first that says yes; the search in a group goes down in
 * the same way but answers with a position. Some of the functions look through a wrapper to the
 * layer inside it.
 */
#include "map/layer_tree.h"

#include <algorithm>
#include <cmath>

#include "oxar/com/properties.h"
#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/layer_options.h"

namespace oxar::carto {

// Adds half of the last kept digit, away from zero, and cuts off the rest. 1234.567 becomes
// 1234567, with 5 added 1234572, a tenth of that is cut to 123457, and the result is 1234.57.
double RoundScaleForTest(double scale) {
    return std::trunc((scale * 1000 + (scale < 0 ? -5 : 5)) / 10) / 100;
}

// A limit of 0 means no limit, and a scale equal to a limit lies inside. With limits of 1000 and
// 5000, a scale of 5000.004 is rounded to 5000 and passes, while 999.99 misses the lower limit by
// far more than the relative tolerance.
bool IsLayerVisibleAtScale(ILayer* layer, double scale) {
    constexpr double kTolerance = 1e-12;
    if (!layer) return false;
    // Scales up to 1 are left unrounded, since two decimals would turn 0.004 into 0, which counts
    // as visible everywhere.
    if (scale > 1) scale = RoundScaleForTest(scale);
    if (scale == 0) return true;

    const double lower = Get(layer, &ILayer::GetLowerScaleLimit);
    if (lower != 0 && (lower - scale) / scale > kTolerance) return false;
    const double upper = Get(layer, &ILayer::GetUpperScaleLimit);
    return upper == 0 || !((scale - upper) / scale > kTolerance);
}

bool IsLayerShownAtScale(ILayer* layer, double scale) {
    return Get(layer, &ILayer::GetVisible) && IsLayerVisibleAtScale(layer, scale);
}

// The answer is the place of the direct member, however deep the layer lies. In a group of a and a
// subgroup of x and y, a search for y gives 1.
int32_t FindLayerInGroup(ILayer* layer, IUnknown* group, bool look_through) {
    if (!layer) return -1;
    int32_t position = 0;
    for (const auto& member : MembersOf(group)) {
        if (SameObject(member, layer)) return position;
        if (look_through && SameObject(Get(member.As<ILayerWrapper>(), &ILayerWrapper::GetInnerLayer), layer)) {
            return position;
        }
        if (FindLayerInGroup(layer, member, look_through) >= 0) return position;
        ++position;
    }
    return -1;
}

// Takes the place of the first entry whose key is not smaller and pushes that entry down: among
// the keys 10, 20 and 30 a new 20 goes to index 1, above the old one. Entries without a key are
// passed over. When no key is large enough, the answer is the end of the list.
int32_t FindAutoArrangeIndex(ILayer* layer, const LayerList& list) {
    const auto own = As<ILayerArrangeKey>(layer);
    if (!own) return 0;
    const double key = Get(own, &ILayerArrangeKey::GetArrangeKey);
    const auto below = std::find_if(list.begin(), list.end(), [key](ILayer* entry) {
        const auto other = UnwrapLayer(entry).As<ILayerArrangeKey>();
        return other && Get(other, &ILayerArrangeKey::GetArrangeKey) >= key;
    });
    return static_cast<int32_t>(below - list.begin());
}

bool HasAnnotatedLayer(ILayer* layer) {
    if (Get(As<ILabelledLayer>(layer), &ILabelledLayer::GetShowLabels)) return true;
    const LayerList members = MembersOf(layer);
    return std::any_of(members.begin(), members.end(), HasAnnotatedLayer);
}

// A layer that is hidden at this scale answers false, whatever it contains. The members go through
// the same test, so a hidden member does not count either.
bool IsLayerCacheAlwaysDirty(ILayer* layer, double scale) {
    const auto inner = UnwrapLayer(layer);
    if (!IsLayerShownAtScale(inner, scale)) return false;
    if (Supports<IAlwaysDirtyLayer>(inner)) return true;

    const auto admin = inner.As<IDisplayAdmin>();
    const auto admin2 = inner.As<IDisplayAdmin2>();
    // A layer that offers neither interface is judged by its members.
    if (!admin && !admin2) {
        const LayerList members = MembersOf(inner);
        return std::any_of(members.begin(), members.end(),
                           [scale](ILayer* member) { return IsLayerCacheAlwaysDirty(member, scale); });
    }
    // A filter settles the answer; IDisplayAdmin2 is asked when there is none.
    const VARIANT_BOOL uses_filter = Get(admin, &IDisplayAdmin::GetUsesFilter);
    return (uses_filter ? uses_filter : Get(admin2, &IDisplayAdmin2::GetCacheAlwaysDirty)) == VARIANT_TRUE;
}

}  // namespace oxar::carto
