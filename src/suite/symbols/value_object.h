/// Objects whose whole state is one copyable record.
///
/// The record lists its fields once, in `void Describe(auto& field)`: `field(key, member)`, or `field(key, member,
/// last)` for an enumeration. That list gives the stream form and the XML form; copying is the record's own.
#pragma once

#include <cmath>

#include "framework/kx_clone.h"
#include "suite/symbols/stream_fields.h"
#include "suite/symbols/xml_fields.h"

namespace oxar::suite {

// The bodies of setters that refuse what could not be drawn or stored.

template <class Enum>
HRESULT StoreChoice(Enum& member, Enum value, Enum last) {
    return value >= Enum{} && value <= last ? Store(member, value) : E_INVALIDARG;
}

inline HRESULT StoreFinite(double& member, double value) {
    return std::isfinite(value) ? Store(member, value) : E_INVALIDARG;
}

inline HRESULT StoreSize(double& member, double value) {
    return value >= 0 ? StoreFinite(member, value) : E_INVALIDARG;
}

/// How a value object recognises another of its class.
struct IValueSource : IUnknown {
    OXAR_INTERFACE_ID("EB107519-B83D-4EF7-8060-7FB78EB49F28");

    /// The object's record; null when the object is of another class.
    virtual const void* RecordOf(REFCLSID id) const = 0;  // 3
};

/// `Base`, which is KXClone or derives from it, with the record `state_`. Cloning does not go through a stream.
template <class Class, class Record, class Base = KXClone>
class ValueObject : public Implements<Base, IValueSource> {
public:
    explicit ValueObject(IUnknown* outer = nullptr, Record state = {})
        : ValueObject::Implements(outer), state_(std::move(state)) {}

    HRESULT Clone(IClone** copy) final {
        OXAR_CLEAR_OUT(copy);
        return Guarded([&] {
            const auto twin = Make<Class>(nullptr, state_);
            return twin.CopyTo(copy);
        });
    }

    HRESULT Assign(IClone* source) final {
        if (!source) return E_POINTER;
        const auto values = As<IValueSource>(source);
        const auto* record = static_cast<const Record*>(values ? values->RecordOf(Class::kClassId) : nullptr);
        if (!record) return E_FAIL;
        return Guarded([&] { return Store(state_, Record(*record)); });
    }

    /// A failed load leaves the object as it was.
    HRESULT Load(IStream* stream) final {
        if (!stream) return E_POINTER;
        return Guarded([&] {
            Record loaded = state_;
            OXAR_RETURN_IF_FAILED(FieldReader::Load(stream, loaded));
            return Store(state_, std::move(loaded));
        });
    }

    HRESULT Save(IStream* stream, BOOL) final { return stream ? FieldWriter::Save(stream, state_) : E_POINTER; }
    HRESULT GetSizeMax(uint64_t* size) final { return MeasureSavedSize(this, size); }

    const void* RecordOf(REFCLSID id) const final { return id == Class::kClassId ? &state_ : nullptr; }

protected:
    Record state_;
};

/// A value object with an XML form, under its class name. Absent keys keep the values that the object has.
template <class Class, class Record, class Base = KXClone>
class XmlValueObject : public Implements<ValueObject<Class, Record, Base>, IXMLSerialize> {
public:
    using XmlValueObject::Implements::Implements;

    HRESULT WriteXml(IXMLData* data) final {
        if (!data) return E_POINTER;
        return Guarded([&] { return XmlFieldWriter::Write(data, Class::kClassName, this->state_); });
    }

    HRESULT ReadXml(IXMLData* data) final {
        if (!data) return E_POINTER;
        return Guarded([&] {
            Record read = this->state_;
            OXAR_RETURN_IF_FAILED(XmlFieldReader::Read(data, read));
            return Store(this->state_, std::move(read));
        });
    }
};

}  // namespace oxar::suite
