/*
 * Records the extents a map has shown and moves the map back and forth among them. Recording cuts
 * off what lies beyond the current entry, then appends a clone of the extent with the map's scale
 * and frame width. Stepping applies an entry to the owner's view with recording suppressed, so
 * that the step is not itself recorded. The current index is -1 exactly when the history is empty.
 */
#include "mapview/extent_stack.h"

#include "oxar/carto/map.h"
#include "oxar/carto/map_admin.h"
#include "oxar/com/persistence.h"
#include "oxar/suite/transformation.h"
#include "platform/quire/map_queries.h"

namespace oxar::carto {

namespace {

constexpr int32_t kMaxEntries = 102;

bool IsEmptyMap(IMap* map) {
    return Get(map, &IMap::GetLayerCount) == 0 && !Get(As<IMapPrivate>(map), &IMapPrivate::QueryHasGraphicsToDraw);
}

}  // namespace

HRESULT ExtentStack::GetCount(int32_t* count) {
    return CopyOut(Count(), count);
}

HRESULT ExtentStack::GetItem(int32_t index, IEnvelope** extent) {
    OXAR_CLEAR_OUT(extent);
    if (!HasIndex(index)) return E_INVALIDARG;
    return CloneOf(entries_[index].extent).CopyTo(extent);
}

HRESULT ExtentStack::Reset() {
    entries_.clear();
    current_ = -1;
    return S_OK;
}

HRESULT ExtentStack::PushExtent(IEnvelope* extent) {
    if (!extent) return E_POINTER;
    if (!owner_) return E_FAIL;
    if (IsEmptyMap(owner_)) return Reset();
    // Pushing the current extent again changes nothing, so the entries ahead survive a mere
    // refresh.
    if (HasIndex(current_) && EqualObjects(entries_[current_].extent, extent)) return S_OK;

    // With four entries and the current index at 1, entries 2 and 3 are dropped and the new one
    // becomes entry 2.
    entries_.resize(current_ + 1);
    entries_.push_back({CloneOf(extent), Get(owner_, &IMap::GetMapScale), FrameWidth()});
    // The 103rd entry pushes out the oldest, which leaves 101 as the current index.
    if (Count() > kMaxEntries) entries_.pop_front();
    current_ = Count() - 1;
    return S_OK;
}

HRESULT ExtentStack::GoBack() {
    return GoTo(current_ - 1);
}

HRESULT ExtentStack::GoForward() {
    return GoTo(current_ + 1);
}

HRESULT ExtentStack::CanGoBack(VARIANT_BOOL* can) {
    return CopyOut(HasIndex(current_ - 1), can);
}

HRESULT ExtentStack::CanGoForward(VARIANT_BOOL* can) {
    return CopyOut(HasIndex(current_ + 1), can);
}

int32_t ExtentStack::FrameWidth() const {
    const RECT frame = Get(GetTransform(owner_), &IDisplayTransformation::GetDeviceFrame);
    return frame.right - frame.left;
}

HRESULT ExtentStack::GoTo(int32_t index) {
    if (!owner_ || !HasIndex(index)) return E_FAIL;
    const auto switches = As<IMapPrivate>(owner_);
    const auto view = As<IActiveView>(owner_);

    switches->SetExtentRecordingSuppressed(VARIANT_TRUE);
    const ScopeExit resume_recording([&] { switches->SetExtentRecordingSuppressed(VARIANT_FALSE); });

    current_ = index;
    const Entry entry = entries_[index];  // a copy, since the view's listeners may reset the history
    view->SetExtent(entry.extent);
    // An entry recorded in a frame 800 pixels wide restores its scale only at that width;
    // otherwise the extent alone decides. A recorded width of 0 rules nothing out.
    if (entry.frame_width == 0 || entry.frame_width == FrameWidth()) owner_->SetMapScale(entry.scale);
    view->RefreshAll();
    return S_OK;
}

}  // namespace oxar::carto
