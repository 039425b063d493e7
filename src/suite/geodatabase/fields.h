/// Fields, their collections, geometry definitions and index descriptions.
#pragma once

#include <vector>

#include "framework/unknown.h"
#include "oxar/com/persistence.h"
#include "oxar/suite/fields.h"
#include "oxar/suite/geometry.h"
#include "suite/geodatabase/data_error.h"

namespace oxar::suite::data {

/// `IClone` for a class whose whole state is one comparable value with a `DeepCopy`.
template <class Derived, class State, class... Entries>
class Cloneable : public Implements<Unknown, Entries..., IClone> {
    using Base = Implements<Unknown, Entries..., IClone>;

public:
    using Base::Base;
    // Takes the state as it is. A caller who wants an independent object passes a deep copy, as
    // `Clone` does.
    explicit Cloneable(State state) : state_(std::move(state)) {}

    HRESULT Clone(IClone** copy) override {
        return HandOut(copy, [&] { return Make<Derived>(state_.DeepCopy()); });
    }
    HRESULT Assign(IClone* source) override {
        const auto* sibling = Sibling(source);
        // The copy is complete before it replaces the state, so an object can be assigned to
        // itself, and a clone that fails leaves the old state in place.
        return sibling ? Reported([&] { state_ = sibling->state_.DeepCopy(); }) : E_INVALIDARG;
    }
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override {
        const auto* sibling = Sibling(other);
        // An object of another class is merely unequal, whereas `Assign` refuses it with
        // E_INVALIDARG.
        return CopyOut(sibling && state_ == sibling->state_, equal);
    }
    HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override {
        return CopyOut(SameObject(this->AsUnknown(), other), identical);
    }

protected:
    State state_;

private:
    // The class IDs must match before the cast, because `static_cast` checks nothing at run time.
    // Each class ID must therefore stand for exactly one `Derived`.
    static const Cloneable* Sibling(IClone* other) {
        const bool same_class = Get(As<IClassID>(other), &IClassID::GetClassID) == Derived::kClassId;
        return same_class ? static_cast<const Cloneable*>(other) : nullptr;
    }
};

/// An object within a cloneable state, which compares by its contents.
template <class Interface>
struct Part : ComPtr<Interface> {
    using ComPtr<Interface>::ComPtr;
    // Left implicit so that a plain pointer, such as the clone in `DeepCopy`, turns into a part
    // without a cast.
    Part(ComPtr<Interface> object) : ComPtr<Interface>(std::move(object)) {}

    Part DeepCopy() const { return CloneOf(this->Get()); }
    friend bool operator==(const Part& a, const Part& b) {
        // The pointers are compared first, which makes two nulls equal and spares a shared object
        // the comparison of its contents.
        return a.Get() == b.Get() || EqualObjects(a.Get(), b.Get());
    }
};

// `DeepCopy` lists the members by position. A member added at the end but left out there would
// fall back to its default in each copy, and swapping the two flags would still compile.
struct GeometryDefState {
    GeometryType type = GeometryType::Polygon;
    Part<ISpatialReference> reference{};
    bool heights = false;
    bool measures = false;
    std::vector<double> grids{};

    GeometryDefState DeepCopy() const { return {type, reference.DeepCopy(), heights, measures, grids}; }
    friend bool operator==(const GeometryDefState&, const GeometryDefState&) = default;
};

// The setters do not check the members against each other. Only grid counts and grid positions are
// tested for their range.
class GeometryDef final : public Cloneable<GeometryDef, GeometryDefState, IGeometryDefEdit, Inherited<IGeometryDef>> {
public:
    OXAR_CLASS(GeometryDef, CLSID_GeometryDef);
    using Cloneable::Cloneable;

    HRESULT GetGeometryType(GeometryType* type) override { return CopyOut(state_.type, type); }
    HRESULT SetGeometryType(GeometryType type) override { return Store(state_.type, type); }
    HRESULT GetGridCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(state_.grids.size()), count); }
    HRESULT SetGridCount(int32_t count) override;
    HRESULT GetGridSize(int32_t index, double* size) override;
    HRESULT SetGridSize(int32_t index, double size) override;
    HRESULT GetSpatialReference(ISpatialReference** reference) override;
    HRESULT SetSpatialReference(ISpatialReference* reference) override { return Store(state_.reference, reference); }
    HRESULT GetHasHeights(VARIANT_BOOL* heights) override { return CopyOut(state_.heights, heights); }
    // Any value but VARIANT_FALSE counts as true, so a caller may pass 1 as well as VARIANT_TRUE,
    // which is -1.
    HRESULT SetHasHeights(VARIANT_BOOL heights) override { return Store(state_.heights, heights != VARIANT_FALSE); }
    HRESULT GetHasMeasures(VARIANT_BOOL* measures) override { return CopyOut(state_.measures, measures); }
    HRESULT SetHasMeasures(VARIANT_BOOL measures) override { return Store(state_.measures, measures != VARIANT_FALSE); }
};

// Equality is by what is stored. A field ID with the alias ID differs from one with an empty
// alias, though both report the same alias; `Describe` brings the two to the same form.
struct FieldState {
    std::u16string name{};
    FieldType type = FieldType::String;
    std::u16string alias{};
    int32_t precision = 0;
    int32_t scale = 0;
    // What was set, not always what is reported: `Field::GetNullable` overrules it for object IDs.
    bool nullable = true;
    Part<IGeometryDef> geometry{};

    FieldState DeepCopy() const { return {name, type, alias, precision, scale, nullable, geometry.DeepCopy()}; }
    friend bool operator==(const FieldState&, const FieldState&) = default;
};

/// What any field says about itself.
FieldState Describe(IField* field);
std::vector<FieldState> Describe(IFields* fields);

// Most setters take any value, so precision and scale are not checked against the type. `SetType`
// is the one that can refuse its argument for being out of range.
class Field final : public Cloneable<Field, FieldState, IFieldEdit, Inherited<IField>> {
public:
    OXAR_CLASS(Field, CLSID_Field);
    using Cloneable::Cloneable;

    HRESULT GetName(BSTR* name) override { return CopyOut(state_.name, name); }
    HRESULT SetName(BSTR name) override { return Store(state_.name, name); }
    HRESULT GetAliasName(BSTR* alias) override {
        // Without an alias of its own a field answers with its name, so renaming it from A to B
        // changes the reported alias to B as well.
        return CopyOut(state_.alias.empty() ? state_.name : state_.alias, alias);
    }
    HRESULT SetAliasName(BSTR alias) override { return Store(state_.alias, alias); }
    HRESULT GetType(FieldType* type) override { return CopyOut(state_.type, type); }
    HRESULT SetType(FieldType type) override;
    HRESULT GetPrecision(int32_t* precision) override { return CopyOut(state_.precision, precision); }
    HRESULT SetPrecision(int32_t precision) override { return Store(state_.precision, precision); }
    HRESULT GetScale(int32_t* scale) override { return CopyOut(state_.scale, scale); }
    HRESULT SetScale(int32_t scale) override { return Store(state_.scale, scale); }
    HRESULT GetNullable(VARIANT_BOOL* nullable) override;
    HRESULT SetNullable(VARIANT_BOOL nullable) override { return Store(state_.nullable, nullable != VARIANT_FALSE); }
    // Hands out the field's own definition, not a clone, so editing the result edits this field.
    // It is null when none was set.
    HRESULT GetGeometryDef(IGeometryDef** definition) override { return state_.geometry.CopyTo(definition); }
    HRESULT SetGeometryDef(IGeometryDef* definition) override { return Store(state_.geometry, definition); }
};

// The order counts in a comparison: the same fields in another order make an unequal collection. A
// deep copy clones the fields too, so editing a field of the copy leaves the first collection
// alone.
struct FieldsState {
    std::vector<Part<IField>> fields;

    FieldsState DeepCopy() const;
    friend bool operator==(const FieldsState&, const FieldsState&) = default;
};

// Holds pointers to the fields it is given. A field added to two collections is one object in
// both, and a change to it shows in both until one of them is replaced by a clone.
class Fields final : public Cloneable<Fields, FieldsState, IFieldsEdit, Inherited<IFields>, IQualifiedFields> {
public:
    OXAR_CLASS(Fields, CLSID_Fields);
    using Cloneable::Cloneable;

    HRESULT GetFieldCount(int32_t* count) override {
        return CopyOut(static_cast<int32_t>(state_.fields.size()), count);
    }
    HRESULT SetFieldCount(int32_t count) override;
    HRESULT GetField(int32_t index, IField** field) override;
    HRESULT SetField(int32_t index, IField* field) override;
    HRESULT FindField(BSTR name, int32_t* index) override;
    HRESULT FindFieldIgnoringQualifier(BSTR name, ISQLSyntax* syntax, int32_t* index) override;
    HRESULT AddField(IField* field) override;
    HRESULT DeleteField(IField* field) override;

private:
    /// Compares the names as `simplify` gives them.
    template <class Simplify>
    int32_t IndexOf(BSTR name, Simplify simplify) const;
};

/// A collection of new fields.
ComPtr<IFields> MakeFields(const std::vector<FieldState>& fields);

// Only a description, a name with the fields it covers, and without `IClone`, unlike the classes
// above. Nothing here checks that the fields belong to a table.
class Index final : public Implements<Unknown, IIndexEdit, Inherited<IIndex>> {
public:
    OXAR_CLASS(Index, CLSID_Index);
    using Implements::Implements;

    HRESULT GetName(BSTR* name) override { return CopyOut(name_, name); }
    HRESULT SetName(BSTR name) override { return Store(name_, name); }
    HRESULT GetFields(IFields** fields) override { return fields_.CopyTo(fields); }
    HRESULT SetFields(IFields* fields) override { return Store(fields_, fields); }

private:
    std::u16string name_;
    // Null until `SetFields` is called. The collection is referred to, not copied, so later
    // changes to it show through the index.
    ComPtr<IFields> fields_;
};

}  // namespace oxar::suite::data
