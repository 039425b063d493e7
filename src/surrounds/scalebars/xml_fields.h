/// The fields of a scale bar as XML. After the first failure a writer or reader does nothing, and keeps that failure.
#pragma once

#include <span>
#include <string_view>

#include "oxar/carto/scale_bar.h"
#include "oxar/suite/xml.h"
#include "platform/kernos/string.h"

namespace oxar::carto {

// An enumeration's names, in the order of their values. The argument only picks the enumeration.
using XmlNames = std::span<const std::u16string_view>;
XmlNames XmlNamesOf(oxarUnits);
XmlNames XmlNamesOf(oxarUnitLabelPosition);
XmlNames XmlNamesOf(oxarLabelFrequency);
XmlNames XmlNamesOf(oxarVerticalPosition);
XmlNames XmlNamesOf(oxarResizeHint);

template <class Enum>
concept NamedInXml = std::is_enum_v<Enum>;

class XmlWriter {
public:
    XmlWriter(IXMLData& data, std::u16string_view type_name);

    void Field(const WCHAR* key, double value);
    void Field(const WCHAR* key, int16_t value);
    void Field(const WCHAR* key, std::u16string_view value);
    /// A value outside the enumeration gets an empty name.
    void Field(const WCHAR* key, NamedInXml auto value) {
        const XmlNames names = XmlNamesOf(value);
        Field(key, value >= 0 && value < std::ssize(names) ? names[static_cast<size_t>(value)] : u"");
    }

    /// Leaves the key out for an object that has no XML form.
    void Object(const WCHAR* key, IUnknown* object);
    /// Wraps an object that has no XML form, and null too.
    void AnyObject(const WCHAR* key, IUnknown* object);

    [[nodiscard]] HRESULT Result() const { return result_; }

private:
    bool Ok() const { return SUCCEEDED(result_); }

    IXMLData& data_;
    HRESULT result_;
};

/// Each `Field` answers whether the key was there and could be read; otherwise the value stays as it was.
class XmlReader {
public:
    explicit XmlReader(IXMLData& data) : data_(data) {}

    bool Field(const WCHAR* key, double& value);
    bool Field(const WCHAR* key, int16_t& value);
    bool Field(const WCHAR* key, String& value);
    /// A null name stands for unknown units.
    bool Field(const WCHAR* key, oxarUnits& value);
    template <NamedInXml Enum>
    bool Field(const WCHAR* key, Enum& value) {
        BString name;
        int32_t position = 0;
        if (!Text(key, name) || !Lookup(name, XmlNamesOf(value), position)) return false;
        value = static_cast<Enum>(position);
        return true;
    }

    /// Keeps `object` unless what is read has its interface.
    template <class Interface>
    void Object(const WCHAR* key, const WCHAR* type_name, ComPtr<Interface>& object) {
        ComPtr<IUnknown> read;
        if (Read(key, type_name, read) && Supports<Interface>(read)) object = read.As<Interface>();
    }
    /// Reads what `XmlWriter::AnyObject` wrote, which may be null.
    template <class Interface>
    void AnyObject(const WCHAR* key, const WCHAR* type_name, ComPtr<Interface>& object) {
        ComPtr<IUnknown> read;
        if (Read(key, type_name, read)) object = read.As<Interface>();
    }

    [[nodiscard]] HRESULT Result() const { return result_; }
    bool Ok() const { return SUCCEEDED(result_); }

private:
    bool Find(const WCHAR* key, int32_t& index);
    bool Check(HRESULT result);
    bool Text(const WCHAR* key, BString& text);
    bool Lookup(const BString& name, XmlNames names, int32_t& position);
    bool Read(const WCHAR* key, const WCHAR* type_name, ComPtr<IUnknown>& object);

    IXMLData& data_;
    HRESULT result_ = S_OK;
};

}  // namespace oxar::carto
