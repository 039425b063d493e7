/// Datum transformations, and sets of them.
#pragma once

#include "suite/geometry/datum_shift.h"
#include "suite/geometry/value_object.h"

namespace oxar::suite {

/// How the suite knows its own transformations.
struct IDatumShiftHolder : IUnknown {
    OXAR_INTERFACE_ID("04952343-4468-43F3-898B-5D3467F02A67");

    /// Null until the transformation is loaded.
    virtual HRESULT GetShift(const DatumShift** shift) = 0;  // 3
};

/// Valid while the transformation lives; null for any other object.
const DatumShift* ShiftOf(IUnknown* transformation);

class GeographicTransformation final
    : public Implements<ValueObject, IGeographicTransformation, ILoadedTransformation, IDatumShiftHolder> {
public:
    OXAR_CLASS(GeographicTransformation, CLSID_GeographicTransformation);
    using Implements::Implements;
    explicit GeographicTransformation(DatumShift shift) : shift_(std::move(shift)) {}

    HRESULT Prepare() override;
    HRESULT GetShift(const DatumShift** shift) override;

    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;

private:
    ComPtr<IClone> MakeBlank() const override { return Make<GeographicTransformation>(nullptr); }
    bool CopyFrom(IClone* source) override;
    bool Equals(IClone* other) const override;

    std::optional<DatumShift> shift_;
};

/// A view of a list of shifts with a position of its own, so that threads can share the list.
class GeographicTransformationSet final : public Implements<Unknown, IGeographicTransformationSet> {
public:
    OXAR_CLASS(GeographicTransformationSet, CLSID_GeographicTransformationSet);
    explicit GeographicTransformationSet(IUnknown* outer,
                                         std::shared_ptr<ShiftList> list = std::make_shared<ShiftList>())
        : Implements(outer), list_(std::move(list)) {}

    HRESULT Add(TransformDirection direction, IGeographicTransformation* transformation) override;
    HRESULT Next(TransformDirection* direction, IGeographicTransformation** transformation) override;
    HRESULT Reset() override { return Store(position_, 0U); }
    HRESULT RemoveAll() override;
    HRESULT GetCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(list_->Count()), count); }

private:
    std::shared_ptr<ShiftList> list_;
    size_t position_ = 0;
};

}  // namespace oxar::suite
