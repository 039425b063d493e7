/// What a print or export changes about a view for its duration.
#pragma once

#include <vector>

#include "oxar/carto/active_view.h"
#include "oxar/com/com_ptr.h"
#include "oxar/suite/transformation.h"
#include "platform/os/windows.h"

namespace oxar::carto {

/// Binds a view that has no window to a hidden one. A map of a page layout that is active in the host's window
/// gives way meanwhile.
class HiddenWindowBinding {
public:
    explicit HiddenWindowBinding(IActiveView* view);
    HiddenWindowBinding(const HiddenWindowBinding&) = delete;
    HiddenWindowBinding& operator=(const HiddenWindowBinding&) = delete;
    ~HiddenWindowBinding();

private:
    void DisplaceActiveMap();

    IActiveView* view_;
    UniqueWindow window_;
    ComPtr<IActiveView> displaced_map_;
    OLE_HANDLE displaced_window_ = 0;
    int32_t displaced_count_ = 0;
};

/// Gives a view and the maps in its frames one band reduction, and each its own back afterwards.
class ScopedBandReduction {
public:
    /// A `factor` of 0 changes nothing.
    ScopedBandReduction(IActiveView* view, int32_t factor);
    ScopedBandReduction(const ScopedBandReduction&) = delete;
    ScopedBandReduction& operator=(const ScopedBandReduction&) = delete;
    ~ScopedBandReduction();

private:
    std::vector<std::pair<ComPtr<IBandReduction>, int32_t>> former_;
};

/// Null when the view has no display.
ComPtr<IDisplayTransformation> ViewTransformation(IActiveView* view);

}  // namespace oxar::carto
