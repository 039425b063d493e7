#pragma once

#include "map/map.h"
#include "map/stream_format.h"
#include "platform/kernos/streams.h"

namespace oxar::carto {

/// One run of `Map::Load`, for any stream version. A failed read ends it: what was read before stays in the map.
class MapReader {
public:
    MapReader(Map& map, IStream* stream) : map_(map), in_(stream) {}

    HRESULT Load();

private:
    bool Has(int16_t version) const { return version_ >= version; }

    /// Reads a count and calls `read_item` that often, or until a read fails.
    template <class ReadItem>
    void ReadEach(ReadItem read_item) {
        for (int32_t left = in_.ReadCount(); left > 0 && in_.Ok(); --left) read_item();
    }

    /// Reads a value and, unless that fails, hands it to a setter of `object`, which may be null.
    template <class Pointer, class Interface, class Value>
    void ReadInto(const Pointer& object, HRESULT (Interface::*setter)(Value)) {
        using Holder = std::conditional_t<std::is_pointer_v<Value>, ComPtr<std::remove_pointer_t<Value>>, Value>;
        const auto value = in_.Get<Holder>();
        if (Interface* const face = object; face && in_.Ok()) (face->*setter)(value);
    }

    // map_reader_contents.cpp
    void ReadIdentity();
    void LoadMapLayers();
    void LoadMapLayersLegacy();
    ComPtr<ILayer> ReadLayer(bool skippable);
    void AppendLayer(ILayer* layer, SavedLayerKind kind);
    void ReadActiveLayer(const LayerList& saved);
    void ReadBasicGraphicsLayer();
    void LoadMapMaskingFlags();
    void LoadMapLayerMasking();
    void ReadSurrounds();
    void ReadBookmarks();
    void ReadTables();
    void ReadLabelEngine();

    // map_reader.cpp
    void ReadExtents();
    void ReadDrawingSettings();
    void ReadDisplaySettings();
    void ReadHostSettings();
    void ReadClip();
    void ReadTransformation();
    void ReadDatumTransformations();
    void ReadViewStates();
    void ReadSwitches();
    void ReadClipOptions();
    void ReadAutoExtent();
    void DropSelfReference(ComPtr<IMap>& other) const;
    void ReadScaleList();
    void ReadTimeStep();
    void ReadTimePlayback();
    void ReadTimeExtentSettings();
    void ReadTimeText();
    void Finish();

    Map& map_;
    const ComPtr<IScreenDisplay> screen_ = map_.display_.screen;
    const ComPtr<IDisplayTransformation> transformation_ = map_.Transformation();
    StreamReader in_;
    int16_t version_ = 0;
};

}  // namespace oxar::carto
