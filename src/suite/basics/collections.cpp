/// Identifier objects and the general-purpose collections.
#include "framework/base_array.h"
#include "framework/kx_clone.h"
#include "oxar/suite/basics.h"
#include "platform/kernos/streams.h"
#include "platform/kernos/values.h"
#include "suite/basics/classes.h"

namespace oxar::suite {
namespace {

// A GUID held as an object, readable and settable as text or in binary form, and saved to a stream
// in the binary form.
class UID final : public Implements<KXClone, IUID, IRawIdentifier> {
public:
    OXAR_CLASS(UID, CLSID_UID);
    using Implements::Implements;

    HRESULT GetValue(VARIANT* text) override { return CopyOut(Variant(Guid(guid_).ToString()), text); }
    HRESULT SetValue(VARIANT text) override {
        // Only a non-null BSTR is accepted. Other variant types are refused, not converted.
        if (text.vt != VT_BSTR || !text.bstrVal) return E_INVALIDARG;
        // Parsed into a local first, so a malformed text leaves the present identifier as it was.
        GUID parsed{};
        OXAR_RETURN_IF_FAILED(CLSIDFromString(text.bstrVal, &parsed));
        return Store(guid_, parsed);
    }

    HRESULT SetGuid(REFGUID guid) override { return Store(guid_, guid); }
    HRESULT GetGuid(GUID* guid) override { return CopyOut(guid_, guid); }

    HRESULT Load(IStream* stream) override { return StreamReader(stream).Read(guid_).Result(); }
    HRESULT Save(IStream* stream, BOOL) override { return StreamWriter(stream).Write(guid_).Result(); }
    HRESULT GetSizeMax(uint64_t* size) override { return CopyOut(sizeof guid_, size); }

private:
    GUID guid_{};
};

// A set of objects in the order they were added, with one built-in cursor that Reset and Next
// move. Since the cursor belongs to the set, two loops over the same set at once would disturb
// each other.
class ObjectSet final : public Implements<Unknown, ISet> {
public:
    OXAR_CLASS(ObjectSet, CLSID_ObjectSet);
    using Implements::Implements;

    HRESULT Add(IUnknown* object) override {
        if (!object) return E_POINTER;
        // Adding an object again changes nothing and returns S_FALSE, which is still a success
        // code.
        if (IndexOf(object) >= 0) return S_FALSE;
        return identities_.Add(As<IUnknown>(object)) ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT Remove(IUnknown* object) override {
        const int32_t index = IndexOf(object);
        if (index < 0) return S_FALSE;
        // Keeps the cursor on the same object when an earlier one goes. With A, B, C, D and
        // position 2, removing A moves C to index 1 and the position to 1, so Next still returns
        // C. Removing the object at the cursor needs no change, as its successor slides into
        // place.
        if (index < position_) --position_;
        identities_.RemoveAt(1, index);
        return S_OK;
    }

    HRESULT Contains(IUnknown* object, VARIANT_BOOL* found) override { return CopyOut(IndexOf(object) >= 0, found); }

    HRESULT Next(IUnknown** object) override {
        OXAR_CLEAR_OUT(object);
        // At the end it returns S_FALSE with a null object and leaves the cursor there, so an
        // object added later is still returned by the next call.
        return identities_.HasIndex(position_) ? identities_[position_++].CopyTo(object) : S_FALSE;
    }

    HRESULT Reset() override { return Store(position_, 0); }
    HRESULT GetCount(int32_t* count) override { return CopyOut(identities_.Count(), count); }

private:
    int32_t IndexOf(IUnknown* object) const {
        // COM promises one fixed IUnknown pointer per object, so both sides are compared in that
        // form; Add stores it for this reason. Two different interface pointers to one object
        // therefore match. Null is never stored, so looking for it finds nothing.
        return identities_.FindIndex([wanted = As<IUnknown>(object)](IUnknown* held) { return held == wanted; });
    }

    BaseArray<ComPtr<IUnknown>> identities_;
    int32_t position_ = 0;
};

// An ordered list reached by index. Unlike ObjectSet it accepts duplicates and null entries.
class ObjectArray final : public Implements<Unknown, IObjectArray> {
public:
    OXAR_CLASS(ObjectArray, CLSID_ObjectArray);
    using Implements::Implements;

    HRESULT GetCount(int32_t* count) override { return CopyOut(objects_.Count(), count); }

    HRESULT GetItem(int32_t index, IUnknown** object) override {
        OXAR_CLEAR_OUT(object);
        return objects_.HasIndex(index) ? objects_[index].CopyTo(object) : E_INVALIDARG;
    }

    HRESULT Add(IUnknown* object) override { return Insert(objects_.Count(), object); }

    HRESULT Insert(int32_t index, IUnknown* object) override {
        // An index equal to the count is allowed and appends, which is how Add uses this method.
        if (index < 0 || index > objects_.Count()) return E_INVALIDARG;
        return objects_.InsertAt(object, index) ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT Remove(int32_t index) override {
        if (!objects_.HasIndex(index)) return E_INVALIDARG;
        objects_.RemoveAt(1, index);
        return S_OK;
    }

private:
    BaseArray<ComPtr<IUnknown>> objects_;
};

class VariantList final : public Implements<Unknown, IVariantList> {
public:
    OXAR_CLASS(VariantList, CLSID_VariantList);
    using Implements::Implements;

    HRESULT GetCount(int32_t* count) override { return CopyOut(values_.Count(), count); }

    HRESULT GetItem(int32_t index, VARIANT* value) override {
        OXAR_CLEAR_OUT(value);
        return values_.HasIndex(index) ? CopyOut(values_[index], value) : E_INVALIDARG;
    }

    // The value is wrapped in a Variant of the list's own, so the list does not depend on the
    // caller's VARIANT afterwards.
    HRESULT Add(VARIANT value) override { return values_.Add(Variant(value)) ? S_OK : E_OUTOFMEMORY; }

private:
    BaseArray<Variant> values_;
};

// Named values, kept in the order in which their names were first set. Names are compared without
// regard to case.
class PropertySet final : public Implements<KXClone, IPropertySet> {
public:
    OXAR_CLASS(PropertySet, CLSID_PropertySet);
    using Implements::Implements;

    HRESULT GetCount(int32_t* count) override { return CopyOut(properties_.Count(), count); }

    HRESULT GetProperty(BSTR name, VARIANT* value) override {
        OXAR_CLEAR_OUT(value);
        const int32_t index = IndexOf(View(name));
        // An unknown name is an error, with the value already cleared, so a caller can tell it
        // from a property that holds an empty value.
        return index < 0 ? E_INVALIDARG : CopyOut(properties_[index].value, value);
    }

    HRESULT SetProperty(BSTR name, VARIANT value) override {
        const int32_t index = IndexOf(View(name));
        // An existing property keeps its place and its first spelling: after setting "Server" and
        // then "SERVER" there is one property, still named "Server", with the second value.
        if (index >= 0) return Store(properties_[index].value, Variant(value));
        return properties_.Add({View(name), Variant(value)}) ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT GetPropertyName(int32_t index, BSTR* name) override {
        OXAR_CLEAR_OUT(name);
        return properties_.HasIndex(index) ? CopyOut(properties_[index].name, name) : E_INVALIDARG;
    }

    HRESULT Clone(IClone** copy) override {
        // The clone gets an array of its own, so properties added to or replaced in one set do not
        // show in the other.
        const auto clone = Make<PropertySet>();
        clone->properties_ = properties_;
        return clone.CopyTo(copy);
    }

    HRESULT Load(IStream* stream) override {
        StreamReader in(stream);
        // The pairs are collected apart and moved in only when the whole stream has been read, so
        // a failed load leaves the present properties untouched.
        BaseArray<Property> read;
        // Testing Ok at each step ends the loop at the first read error, so a damaged, huge count
        // does not keep it running.
        for (int32_t left = in.ReadCount(); left > 0 && in.Ok(); --left) {
            // Braces evaluate their items from left to right, so the name is read before the
            // value, in the order Save writes them.
            read.Add({in.Get<String>(), in.Get<Variant>()});
        }
        if (in.Ok()) properties_ = std::move(read);
        return in.Result();
    }

    HRESULT Save(IStream* stream, BOOL clear_dirty) override {
        StreamWriter out(stream, clear_dirty);
        out.Write(properties_.Count());
        // An empty value is written in place of a property named PASSWORD, in any case. The name
        // is still written, so the count stays right and a loaded set has the property with an
        // empty value. The set in memory keeps the real one.
        const Variant withheld;
        for (const auto& [name, value] : properties_)
            out.Write(name, EqualNoCase(name, u"PASSWORD") ? withheld : value);
        return out.Result();
    }

    // The size is not offered, so callers cannot reserve space in advance and must let the stream
    // grow.
    HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

private:
    struct Property {
        String name;
        Variant value;
    };

    int32_t IndexOf(std::u16string_view name) const {
        return properties_.FindIndex([&](const Property& property) { return EqualNoCase(property.name, name); });
    }

    BaseArray<Property> properties_;
};

}  // namespace

ObjectMapEntries CollectionClasses() {
    return {Entry<UID>(), Entry<ObjectSet>(), Entry<ObjectArray>(), Entry<VariantList>(), Entry<PropertySet>()};
}

}  // namespace oxar::suite
