#include "suite/geometry/value_object.h"

namespace oxar::suite {

HRESULT ValueObject::Clone(IClone** copy) {
    OXAR_CLEAR_OUT(copy);
    return Guarded([&] {
        const ComPtr<IClone> blank = MakeBlank();
        OXAR_RETURN_IF_FAILED(blank->Assign(this));
        return blank.CopyTo(copy);
    });
}

HRESULT ValueObject::Assign(IClone* source) {
    if (!source) return E_POINTER;
    return Guarded([&] { return CopyFrom(source) ? S_OK : E_FAIL; });
}

HRESULT ValueObject::IsEqual(IClone* other, VARIANT_BOOL* equal) {
    return CopyOut(other && Equals(other), equal);
}

}  // namespace oxar::suite
