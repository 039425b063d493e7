#pragma once

#include <variant>

#include "surrounds/map_surround.h"

namespace oxar::carto {

/// The scale bar of old documents. It draws nothing, and carries its settings from one stream to the next.
class Scalebar final : public MapSurround {
public:
    OXAR_CLASS(Scalebar, CLSID_LegacyScalebar);

    explicit Scalebar(IUnknown* outer = nullptr) : MapSurround(outer) {}

    HRESULT SetMap(IMap* map) override;
    HRESULT SetName(BSTR name) override;
    HRESULT Draw(IDisplay* display, ITrackCancel*, IEnvelope* bounds) override {
        return display && bounds ? S_OK : E_INVALIDARG;
    }

    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    HRESULT GetSizeMax(uint64_t* size) override { return CopyOut(kSizeMax, size); }

    HRESULT GetDefaultWidth(int32_t* width) override { return CopyOut(kDefaultWidth, width); }
    HRESULT GetDefaultHeight(int32_t* height) override { return CopyOut(kDefaultHeight, height); }

private:
    static constexpr uint64_t kSizeMax = 823;
    static constexpr int32_t kDefaultWidth = 200;
    static constexpr int32_t kDefaultHeight = 60;

    void GetInitialSize(double& width, double& height) override;
    void BuildElements(IDisplay*, IEnvelope*) override {}
    void ResizeToBounds(const WKSEnvelope&, oxarUnits, const WKSEnvelope&, oxarUnits) override {}

    using Setting = std::variant<int16_t, int32_t, uint32_t, double, String, ComPtr<IFont>>;
    static std::vector<Setting> InitialSettings();

    /// In the order of the stream. Nothing gives them a meaning any longer.
    std::vector<Setting> settings_ = InitialSettings();
};

}  // namespace oxar::carto
