/// The comments that an output carries.
#pragma once

#include "framework/unknown.h"
#include "oxar/suite/output.h"

namespace oxar::suite {

/// A map makes its own options object and shows it to nobody, so a host sets the values through another one.
class OutputOptions final : public Implements<Unknown, IOutputOptions, IOutputOptions2> {
public:
    OXAR_CLASS(OutputOptions, CLSID_OutputOptions);
    using Implements::Implements;

    HRESULT GetLayerComments(VARIANT_BOOL* on) override { return CopyOut(layer_comments_, on); }
    HRESULT SetLayerComments(VARIANT_BOOL on) override { return Store(layer_comments_, on != VARIANT_FALSE); }
    HRESULT GetMapComments(VARIANT_BOOL* on) override { return CopyOut(map_comments_, on); }
    HRESULT SetMapComments(VARIANT_BOOL on) override { return Store(map_comments_, on != VARIANT_FALSE); }

private:
    static inline thread_local bool layer_comments_ = false;
    static inline thread_local bool map_comments_ = false;
};

/// Writes the comments "BeginMap NAME" and "EndMap", in UTF-8.
class MapFrameWriter final : public Implements<Unknown, IMapFrameWriter> {
public:
    OXAR_CLASS(MapFrameWriter, CLSID_MapFrameWriter);
    using Implements::Implements;

    HRESULT BeginMap(IDisplay* display, OLE_HANDLE dc, IMap* map) override;
    HRESULT EndMap(OLE_HANDLE dc) override;
};

}  // namespace oxar::suite
