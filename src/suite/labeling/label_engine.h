/// The built-in label engine and what a map saves of it.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "oxar/suite/labeling.h"
#include "suite/layers/plain_object.h"

namespace oxar::suite {

inline constexpr double kDefaultLabelSpacing = 2;

struct KeptPass;
struct KeptPassKey;

/// How the properties recognise the engine of this server.
struct IOwnLabelEngine : IUnknown {
    OXAR_INTERFACE_ID("0B6E7D7A-4F43-4C55-9A32-6E0C3C1AE5B1");

    /// Whether a pass on the display would only paint labels that were kept.
    virtual bool HasKept(IDisplay* display, ILabelClassCollection* classes, IUnknown* engine_settings) = 0;
};

/// Places class after class and, within a class, the biggest features first. Labels without room are left out.
class LabelEngine final
    : public PlainObject<LabelEngine, ILabelEngine, ITopDownLabelEngine, ILabelPlacementKeeping, IOwnLabelEngine> {
public:
    OXAR_CLASS(LabelEngine, CLSID_LabelEngine);
    explicit LabelEngine(IUnknown* outer = nullptr);
    ~LabelEngine() override;

    HRESULT PlaceLabels(IDisplay* display, ILabelClassCollection* classes, IBarrierCollection* barriers,
                        IUnknown* engine_settings, ITrackCancel* tracker) override;
    HRESULT GetPropertiesClass(IUID** properties_class) override;

    HRESULT SetKeepPlacements(VARIANT_BOOL keep) override;
    HRESULT GetKeepPlacements(VARIANT_BOOL* keep) override { return CopyOut(keeps_, keep); }

    bool HasKept(IDisplay* display, ILabelClassCollection* classes, IUnknown* engine_settings) override;

    void Describe(auto& fields) { fields(); }

private:
    const KeptPass* FindKept(const KeptPassKey& key) const;

    bool keeps_ = false;
    /// The latest first.
    std::deque<std::unique_ptr<KeptPass>> kept_;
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
