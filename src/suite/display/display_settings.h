/// The small objects that are put on a display.
#pragma once

#include "framework/kx_clone.h"
#include "oxar/suite/display.h"
#include "platform/kernos/streams.h"

namespace oxar::suite {

// Save writes the version, the position and the value, and Load takes them back in that order, so
// a change to one needs the same change in the other.
class DisplaySettings final : public Implements<KXClone, IDisplaySettings> {
public:
    OXAR_CLASS(DisplaySettings, CLSID_DisplaySettings);
    using Implements::Implements;

    HRESULT GetPosition(WKSPointZ* position) override { return CopyOut(position_, position); }
    // The pointer is tested before it is dereferenced, so null gives E_POINTER and leaves the old
    // position.
    HRESULT SetPosition(const WKSPointZ* position) override {
        return position ? Store(position_, *position) : E_POINTER;
    }
    HRESULT GetValue(double* value) override { return CopyOut(value_, value); }
    HRESULT SetValue(double value) override { return Store(value_, value); }

    HRESULT Load(IStream* stream) override {
        StreamReader in(stream);
        in.ReadVersion(kVersion);
        return in.Read(position_, value_).Result();
    }
    HRESULT Save(IStream* stream, BOOL) override {
        return StreamWriter(stream).Write(kVersion, position_, value_).Result();
    }
    HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

private:
    static constexpr int16_t kVersion = 1;

    WKSPointZ position_;
    double value_ = 0;
};

class SeeThroughFilter final : public Implements<Unknown, ISeeThroughFilter, Inherited<IDisplayFilter>> {
public:
    OXAR_CLASS(SeeThroughFilter, CLSID_SeeThroughFilter);
    using Implements::Implements;

    HRESULT GetOpacity(int16_t* opacity) override { return CopyOut(opacity_, opacity); }
    // Takes 0 to 255, both ends included; -1 or 256 gives E_INVALIDARG and the opacity stays as it
    // was.
    HRESULT SetOpacity(int16_t opacity) override {
        return opacity < 0 || opacity > kSolid ? E_INVALIDARG : Store(opacity_, opacity);
    }

private:
    static constexpr int16_t kSolid = 255;

    // A new filter is solid until an opacity is set.
    int16_t opacity_ = kSolid;
};

}  // namespace oxar::suite
