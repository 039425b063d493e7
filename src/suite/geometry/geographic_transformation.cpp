/*
 * Wraps datum shifts as objects that can be streamed, copied and compared, and walks lists of
 * them. Objects reach one another's shift through ShiftOf, which gives null for an object that
 * does not implement the private interface. A blank transformation has no shift until Load or
 * CopyFrom provides one, and Prepare and Save fail before that.
 */
#include "suite/geometry/geographic_transformation.h"

#include "platform/kernos/streams.h"
#include "suite/geometry/spatial_reference.h"

namespace oxar::suite {
namespace {

constexpr int16_t kStreamVersion = 1;

}  // namespace

const DatumShift* ShiftOf(IUnknown* transformation) {
    const DatumShift* shift = nullptr;
    // The holder's reference ends with this statement, so the pointer relies on the caller's own
    // reference to the transformation.
    if (const auto holder = As<IDatumShiftHolder>(transformation)) holder->GetShift(&shift);
    return shift;
}

HRESULT GeographicTransformation::GetShift(const DatumShift** shift) {
    *shift = shift_ ? &*shift_ : nullptr;
    return S_OK;
}

HRESULT GeographicTransformation::Prepare() {
    if (!shift_) return E_UNEXPECTED;
    return Guarded([&] {
        // Asking for the operation now reports a missing one by name before any coordinates depend
        // on it.
        return shift_->Operation() ? S_OK
                                   : ReportError(E_FAIL, "The transformation from " + shift_->from->name + " to " +
                                                             shift_->to->name + " is not installed");
    });
}

HRESULT GeographicTransformation::Load(IStream* stream) {
    return Attempt([&] {
        StreamReader in(stream);
        in.ReadVersion(kStreamVersion);
        // Braces evaluate their items from left to right, so the two systems and the code are read
        // in the order that Save writes them. Ordinary call arguments would not promise that.
        DatumShift shift{ReadSystem(in), ReadSystem(in), in.Get<int32_t>()};
        // Checked before the systems are looked at, and the shift is stored last, so a failed load
        // keeps the earlier one.
        OXAR_RETURN_IF_FAILED(in.Result());
        if (shift.from->kind != SystemKind::Geographic || shift.to->kind != SystemKind::Geographic) return E_FAIL;
        return Store(shift_, std::move(shift));
    });
}

HRESULT GeographicTransformation::Save(IStream* stream, BOOL clear_dirty) {
    if (!shift_) return E_UNEXPECTED;
    return Attempt([&] {
        StreamWriter out(stream, clear_dirty);
        out.WriteVersion({kStreamVersion});
        WriteSystem(out, *shift_->from);
        WriteSystem(out, *shift_->to);
        return out.Write(shift_->code).Result();
    });
}

bool GeographicTransformation::CopyFrom(IClone* source) {
    const DatumShift* shift = ShiftOf(source);
    if (shift) shift_ = *shift;
    return shift != nullptr;
}

bool GeographicTransformation::Equals(IClone* other) const {
    const DatumShift* that = ShiftOf(other);
    // Direction counts: A to B does not equal B to A. Two blank transformations are not equal
    // either.
    return shift_ && that && shift_->code == that->code && shift_->from->datum == that->from->datum &&
           shift_->to->datum == that->to->datum;
}

HRESULT GeographicTransformationSet::Add(TransformDirection direction, IGeographicTransformation* transformation) {
    if (!transformation) return E_POINTER;
    const DatumShift* shift = ShiftOf(transformation);
    if (!shift) return E_INVALIDARG;
    return Guarded([&] {
        // The list takes a copy, so the transformation may be released or reloaded afterwards
        // without affecting it.
        list_->Add({direction, *shift});
        return S_OK;
    });
}

HRESULT GeographicTransformationSet::Next(TransformDirection* direction, IGeographicTransformation** transformation) {
    OXAR_CLEAR_OUT(direction);
    OXAR_CLEAR_OUT(transformation);
    const auto entry = list_->At(position_);
    // At the end both outputs are already cleared and the position stays put, so an entry added
    // later is still found.
    if (!entry) return S_FALSE;
    ++position_;
    *direction = entry->direction;
    return Guarded([&] { return Make<GeographicTransformation>(entry->shift).CopyTo(transformation); });
}

HRESULT GeographicTransformationSet::RemoveAll() {
    // Empties the list for every set that shares it, but resets only this set's position.
    list_->Clear();
    return Reset();
}

}  // namespace oxar::suite
