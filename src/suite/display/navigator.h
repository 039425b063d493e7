/// The navigator of dynamic mode.
#pragma once

#include "framework/unknown.h"
#include "oxar/suite/dynamic_display.h"

namespace oxar::suite {

/// Holds the settings by which a host shows its navigation control; it draws nothing itself.
class Navigator final : public Implements<Unknown, INavigator, INavigatorSettings> {
public:
    OXAR_CLASS(Navigator, CLSID_Navigator);
    using Implements::Implements;

    // INavigator
    HRESULT Bind(IActiveView* view, int32_t, int32_t, int32_t) override { return Store(bound_, view != nullptr); }
    // Succeeds only after Bind was given a view. Binding a null view undoes that, and the next
    // Update returns E_UNEXPECTED.
    HRESULT Update() override { return bound_ ? S_OK : E_UNEXPECTED; }
    // The navigator is its own settings object, so a change made through the settings holds for
    // the navigator at once and a settings pointer refers to the same object.
    HRESULT GetSettings(INavigatorSettings** settings) override { return CopyOut<INavigatorSettings>(this, settings); }
    HRESULT GetPlacement(int32_t* placement) override { return CopyOut(placement_, placement); }
    // Stored without a range check.
    HRESULT SetPlacement(int32_t placement) override { return Store(placement_, placement); }

    // INavigatorSettings
    HRESULT GetActive(VARIANT_BOOL* active) override { return CopyOut(active_, active); }
    HRESULT SetActive(VARIANT_BOOL active) override { return Store(active_, active); }
    HRESULT GetVisible(VARIANT_BOOL* visible) override { return CopyOut(visible_, visible); }
    HRESULT SetVisible(VARIANT_BOOL visible) override { return Store(visible_, visible); }

private:
    // Bind keeps only whether there was a view, not the view itself, so the navigator does not
    // prolong its life.
    bool bound_ = false;
    int32_t placement_ = 0;
    // A new navigator is inactive and hidden until its host turns these on.
    VARIANT_BOOL active_ = VARIANT_FALSE;
    VARIANT_BOOL visible_ = VARIANT_FALSE;
};

}  // namespace oxar::suite
