#pragma once

#include <deque>

#include "framework/unknown.h"
#include "oxar/carto/active_view.h"
#include "oxar/suite/geometry.h"

namespace oxar::carto {

/// A map's history of visible extents. Like a browser's, it forgets what lay ahead when a new extent is recorded.
class ExtentStack final : public Implements<Unknown, IExtentStack> {
public:
    OXAR_CLASS_NAME(ExtentStack);

    /// The owner is not counted.
    explicit ExtentStack(IMap* owner) : owner_(owner) {}

    /// For the owner's teardown: a host may hold the history longer. Recording and stepping then fail.
    void ForgetOwner() { owner_ = nullptr; }

    HRESULT GetCount(int32_t* count) override;
    HRESULT GetItem(int32_t index, IEnvelope** extent) override;
    HRESULT Reset() override;
    HRESULT PushExtent(IEnvelope* extent) override;
    HRESULT GoBack() override;
    HRESULT GoForward() override;
    HRESULT CanGoBack(VARIANT_BOOL* can) override;
    HRESULT CanGoForward(VARIANT_BOOL* can) override;

private:
    struct Entry {
        ComPtr<IEnvelope> extent;
        double scale = 0;
        int32_t frame_width = 0;  ///< The scale goes with the extent only in a window of this width.
    };

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    bool HasIndex(int32_t index) const { return index >= 0 && index < Count(); }
    int32_t FrameWidth() const;
    HRESULT GoTo(int32_t index);

    IMap* owner_;
    int32_t current_ = -1;
    std::deque<Entry> entries_;  ///< Oldest first.
};

}  // namespace oxar::carto
