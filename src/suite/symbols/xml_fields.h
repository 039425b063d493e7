/// The XML form of a record that describes its fields. The keys of a nested record are prefixed with its own.
#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "oxar/com/properties.h"
#include "oxar/com/scope.h"
#include "oxar/suite/xml.h"
#include "platform/kernos/xml.h"

namespace oxar::suite {

// Walks a record through its own Describe and writes one XML value for each simple member. The
// first failure is kept in result_ and stops later writes, because Describe itself returns
// nothing.
class XmlFieldWriter {
public:
    template <class Record>
    static HRESULT Write(IXMLData* data, const WCHAR* type_name, Record& record) {
        OXAR_RETURN_IF_FAILED(data->SetTypeName(BString(type_name)));
        OXAR_RETURN_IF_FAILED(data->SetNamespace(BString(kXmlNamespace)));
        XmlFieldWriter writer(data);
        record.Describe(writer);
        return writer.result_;
    }

    // A nested record calls back here with its parent's key still in key_, so a member X of a
    // record under the key Origin is written as OriginX. ScopedValue puts the former prefix back
    // on return.
    template <class T>
    void operator()(const WCHAR* key, T& value) {
        if (FAILED(result_)) return;
        const ScopedValue nested(key_, key_ + key);
        // This case has to come before the arithmetic one, because bool is an arithmetic type too
        // and would otherwise be written as a number.
        if constexpr (std::is_same_v<T, bool>) {
            result_ = data_->WriteString(BString(key_), BString(value ? u"true" : u"false"));
        } else if constexpr (std::is_arithmetic_v<T>) {
            result_ = data_->WriteDouble(BString(key_), value);
        } else if constexpr (std::is_same_v<T, std::u16string>) {
            result_ = data_->WriteString(BString(key_), BString(value));
        } else {
            value.Describe(*this);
        }
    }

    template <class T>
    void operator()(const WCHAR* key, std::optional<T>& value) {
        // Presence gets a key of its own, such as HasWidth for Width, and the value follows only
        // when there is one.
        bool present = value.has_value();
        (*this)((std::u16string(u"Has") + key).c_str(), present);
        if (present) (*this)(key, *value);
    }

    template <class Enum>
    void operator()(const WCHAR* key, Enum& value, Enum) {
        // Enumerations are stored as their number; the last value matters only to the reader.
        auto number = static_cast<int32_t>(value);
        (*this)(key, number);
    }

private:
    explicit XmlFieldWriter(IXMLData* data) : data_(data) {}

    IXMLData* data_;
    std::u16string key_;
    HRESULT result_ = S_OK;
};

// Fills a record in place by the same Describe walk. It may leave the record half changed on
// failure, so the caller should pass a copy and keep it only on success.
class XmlFieldReader {
public:
    template <class Record>
    static HRESULT Read(IXMLData* data, Record& record) {
        XmlFieldReader reader(data);
        record.Describe(reader);
        return reader.result_;
    }

    template <class T>
    void operator()(const WCHAR* key, T& value) {
        if (FAILED(result_)) return;
        const ScopedValue nested(key_, key_ + key);
        if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::u16string>) {
            int32_t index = 0;
            // A key that is not found is no error: the member keeps the value it came with.
            if (data_->Find(BString(key_), &index) == S_OK) result_ = ReadValue(index, value);
        } else {
            value.Describe(*this);
        }
    }

    template <class T>
    void operator()(const WCHAR* key, std::optional<T>& value) {
        // Starting from the present state means that a missing Has key neither creates nor drops
        // the value.
        bool present = value.has_value();
        (*this)((std::u16string(u"Has") + key).c_str(), present);
        if (!present) return value.reset();
        // An existing value is kept as the starting point, so keys missing inside it keep their
        // members.
        if (!value) value = T{};
        (*this)(key, *value);
    }

    template <class Enum>
    void operator()(const WCHAR* key, Enum& value, Enum last) {
        // The number starts as the current value, so a missing key passes the range test
        // unchanged.
        auto number = static_cast<int32_t>(value);
        (*this)(key, number);
        // The last value is itself allowed: with last equal to 2, 0 to 2 pass and 3 fails the
        // whole read.
        if (number < 0 || number > static_cast<int32_t>(last)) result_ = E_INVALIDARG;
        value = static_cast<Enum>(number);
    }

private:
    explicit XmlFieldReader(IXMLData* data) : data_(data) {}

    HRESULT ReadValue(int32_t index, std::u16string& value) {
        BString text;
        OXAR_RETURN_IF_FAILED(data_->ReadString(index, text.Put()));
        return Store(value, text.Text());
    }

    HRESULT ReadValue(int32_t index, bool& value) {
        std::u16string text;
        OXAR_RETURN_IF_FAILED(ReadValue(index, text));
        // Just the two exact lower-case words that the writer produces are accepted.
        return text == u"true" || text == u"false" ? Store(value, text == u"true") : DISP_E_TYPEMISMATCH;
    }

    HRESULT ReadValue(int32_t index, double& value) { return data_->ReadDouble(index, &value); }

    template <std::integral Integer>
    HRESULT ReadValue(int32_t index, Integer& value) {
        using Limits = std::numeric_limits<Integer>;
        double number = 0;
        OXAR_RETURN_IF_FAILED(data_->ReadDouble(index, &number));
        // Written as a negated conjunction so that NaN, which fails both comparisons, is refused
        // before the cast. A fraction within range is truncated: 3.7 is stored as 3.
        if (!(number >= Limits::min() && number <= Limits::max())) return DISP_E_OVERFLOW;
        return Store(value, static_cast<Integer>(number));
    }

    IXMLData* data_;
    std::u16string key_;
    HRESULT result_ = S_OK;
};

}  // namespace oxar::suite
