/// The built-in label engine and what a map saves of it.
#pragma once

#include "oxar/suite/labeling.h"
#include "suite/layers/plain_object.h"

namespace oxar::suite {

inline constexpr double kDefaultLabelSpacing = 2;

/// Places class after class and, within a class, the biggest features first. Labels without room are left out.
class LabelEngine final : public PlainObject<LabelEngine, ILabelEngine, ITopDownLabelEngine> {
public:
    OXAR_CLASS(LabelEngine, CLSID_LabelEngine);
    using PlainObject::PlainObject;

    HRESULT PlaceLabels(IDisplay* display, ILabelClassCollection* classes, IBarrierCollection* barriers,
                        IUnknown* engine_settings, ITrackCancel* tracker) override;
    HRESULT GetPropertiesClass(IUID** properties_class) override;

    void Describe(auto& fields) { fields(); }
};

/// The properties are their own settings object.
class LabelEngineProperties final
    : public PlainObject<LabelEngineProperties, ILabelEngineProperties, ILabelEngineSettings, ILabelDrawing> {
public:
    OXAR_CLASS(LabelEngineProperties, CLSID_LabelEngineProperties);
    using PlainObject::PlainObject;

    HRESULT GetEngineSettings(IUnknown** settings) override { return CopyOut(AsUnknown(), settings); }
    HRESULT GetLabelSpacing(double* points) override { return CopyOut(spacing_, points); }
    HRESULT SetLabelSpacing(double points) override { return points >= 0 ? Store(spacing_, points) : E_INVALIDARG; }
    HRESULT DrawLabels(IDisplay* display, ILabelEngine* engine, ILabelPassInput* input, IMap* map,
                       ITrackCancel* tracker) override;

    void Describe(auto& fields) { fields(spacing_); }

private:
    double spacing_ = kDefaultLabelSpacing;
};

}  // namespace oxar::suite
