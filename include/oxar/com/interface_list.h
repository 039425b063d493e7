/// Interface lookup as a list of types.
#pragma once

#include <atomic>

#include "oxar/com/com_ptr.h"

namespace oxar {

/// List entry for an interface that the class has through another entry: the base of a listed interface, or a
/// face of a `Mixin`. `Via` picks the road where there are several.
template <class Interface, class Via = Interface>
struct Inherited {};

/// List entry for a base class that brings method bodies but no `IUnknown` of its own. It answers no identifier
/// by itself; list its faces as `Inherited`.
template <class Base>
struct Mixin {};

namespace detail {

template <class Entry>
struct ListEntry {
    using Base = Entry;
    template <class Object>
    static void* Find(Object* object, REFIID iid) {
        return iid == Entry::kIid ? static_cast<Entry*>(object) : nullptr;
    }
};

template <class Interface, class Via>
struct ListEntry<Inherited<Interface, Via>> {
    using Base = Inherited<Interface, Via>;
    template <class Object>
    static void* Find(Object* object, REFIID iid) {
        return iid == Interface::kIid ? static_cast<Interface*>(static_cast<Via*>(object)) : nullptr;
    }
};

template <class MixedIn>
struct ListEntry<Mixin<MixedIn>> {
    using Base = MixedIn;
    static void* Find(const void*, REFIID) { return nullptr; }
};

}  // namespace detail

/// Derives from the listed interfaces and finds them by identifier, in the order of the list.
template <class... Entries>
class InterfaceList : public detail::ListEntry<Entries>::Base... {
protected:
    /// The face for `iid`, without a reference; null when the list has none.
    void* FindInterface([[maybe_unused]] REFIID iid) {
        void* face = nullptr;
        (void)((face = detail::ListEntry<Entries>::Find(this, iid)) || ...);
        return face;
    }
};

/// The least that makes a COM object: a count that starts at 1 and a lookup. For the platform's own objects and
/// for clients' sinks; the servers' classes use the framework, which adds aggregation and the live-object count.
template <class First, class... Others>
class CountedObject : public InterfaceList<First, Others...> {
public:
    CountedObject() = default;
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = iid == IUnknown::kIid ? AsUnknown() : this->FindInterface(iid);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        const ULONG count = --count_;
        if (count == 0) delete this;
        return count;
    }

    /// The object's identity, without a reference.
    IUnknown* AsUnknown() { return static_cast<First*>(this); }

protected:
    virtual ~CountedObject() = default;

private:
    std::atomic<ULONG> count_ = 1;
};

}  // namespace oxar
