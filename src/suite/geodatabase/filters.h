/*
 * Holds the settings of a query, such as the wanted fields, the where clause and an area to
 * search, without running anything. One state struct serves plain and spatial filters alike, so
 * the copying and comparing that `Cloneable` provides needs no code in the single classes.
 * `Filter` opens the shared settings to callers, `GeometryFilter` adds the spatial ones, and the
 * final classes contribute their class IDs. Values are mostly stored as given; the shape kind is
 * the one that is checked.
 */
#pragma once

#include "oxar/suite/filters.h"
#include "oxar/suite/geometry.h"
#include "suite/geodatabase/fields.h"

namespace oxar::suite::data {

// A plain query filter carries the spatial members too, but has no setters for them, so they keep
// these defaults.
struct FilterState {
    std::u16string sub_fields = u"*";
    std::u16string where_clause;
    // A plain pointer and not a `Part`: copies of the filter share the object, and so it is with
    // the time below.
    ComPtr<ISpatialReference> output_reference;
    ComPtr<IUnknown> time;
    double pixel_length = 0;
    Part<IGeometry> geometry;
    std::u16string geometry_field;
    SpatialRelation relation = SpatialRelation::Intersects;
    bool coarse = false;
    ShapeKind kind = ShapeKind::None;

    FilterState DeepCopy() const {
        // Copies all members and then replaces the one that must not be shared. A new member is
        // carried along without a change here, unless it is a `Part`, which needs a line of its
        // own.
        FilterState copy = *this;
        copy.geometry = geometry.DeepCopy();
        return copy;
    }
    friend bool operator==(const FilterState&, const FilterState&) = default;
};

/// What all filters share. `Entries` add faces that extend `IQueryFilter`.
template <class Derived, class... Entries>
class Filter : public Cloneable<Derived, FilterState, IFilterResolution, Inherited<IQueryFilter, IFilterResolution>,
                                IFilterTime, IFilterShapeKind, Entries...> {
protected:
    using Filter::Cloneable::state_;

public:
    using Filter::Cloneable::Cloneable;

    HRESULT GetSubFields(BSTR* fields) override { return CopyOut(state_.sub_fields, fields); }
    HRESULT SetSubFields(BSTR fields) override { return Store(state_.sub_fields, fields); }
    HRESULT AddField(BSTR field) override {
        std::u16string& list = state_.sub_fields;
        // The first field takes the place of the star: from "*", adding A gives "A", and adding B
        // then gives "A,B". An empty name leaves the star as it is.
        if (list.empty() || list == u"*") return View(field).empty() ? S_OK : Store(list, field);
        return Reported([&] { list.append(u",").append(View(field)); });
    }
    HRESULT GetWhereClause(BSTR* clause) override { return CopyOut(state_.where_clause, clause); }
    HRESULT SetWhereClause(BSTR clause) override { return Store(state_.where_clause, clause); }
    // The field name is ignored here and in the setter, as a filter has one output reference for
    // all fields.
    HRESULT GetOutputSpatialReference(BSTR, ISpatialReference** reference) override {
        return state_.output_reference.CopyTo(reference);
    }
    HRESULT SetOutputSpatialReference(BSTR, ISpatialReference* reference) override {
        return Store(state_.output_reference, reference);
    }
    HRESULT GetPixelLength(double* length) override { return CopyOut(state_.pixel_length, length); }
    HRESULT SetPixelLength(double length) override { return Store(state_.pixel_length, length); }
    HRESULT GetTimeValue(IUnknown** time) override { return state_.time.CopyTo(time); }
    HRESULT SetTimeValue(IUnknown* time) override { return Store(state_.time, time); }
    HRESULT GetShapeKind(ShapeKind* kind) override { return CopyOut(state_.kind, kind); }
    HRESULT SetShapeKind(ShapeKind kind) override {
        // An enum that arrives through COM can hold any integer, so the legal values are listed
        // one by one, without relying on their being consecutive.
        switch (kind) {
            case ShapeKind::None:
            case ShapeKind::Points:
            case ShapeKind::Lines:
            case ShapeKind::Areas: return Store(state_.kind, kind);
            default: return E_INVALIDARG;
        }
    }
};

// `Derived` is passed down to `Cloneable`, so that cloning a filter makes an object of the same
// final class.
template <class Derived>
class GeometryFilter : public Filter<Derived, ISpatialFilter> {
    using Filter<Derived, ISpatialFilter>::state_;

public:
    using Filter<Derived, ISpatialFilter>::Filter;

    HRESULT GetSpatialRelation(SpatialRelation* relation) override { return CopyOut(state_.relation, relation); }
    HRESULT SetSpatialRelation(SpatialRelation relation) override { return Store(state_.relation, relation); }
    HRESULT GetGeometry(IGeometry** geometry) override { return state_.geometry.CopyTo(geometry); }
    HRESULT SetGeometry(IGeometry* geometry) override { return Store(state_.geometry, geometry); }
    HRESULT GetGeometryField(BSTR* field) override { return CopyOut(state_.geometry_field, field); }
    HRESULT SetGeometryField(BSTR field) override { return Store(state_.geometry_field, field); }
    HRESULT GetCoarse(VARIANT_BOOL* coarse) override { return CopyOut(state_.coarse, coarse); }
    HRESULT SetCoarse(VARIANT_BOOL coarse) override { return Store(state_.coarse, coarse != VARIANT_FALSE); }
};

class QueryFilter final : public Filter<QueryFilter> {
public:
    OXAR_CLASS(QueryFilter, CLSID_QueryFilter);
    using Filter::Filter;
};

class SpatialFilter final : public GeometryFilter<SpatialFilter> {
public:
    OXAR_CLASS(SpatialFilter, CLSID_SpatialFilter);
    using GeometryFilter::GeometryFilter;
};

// Has the same members as `SpatialFilter`, yet its own class ID. The two are therefore never
// equal, and neither can be assigned to the other.
class TimeSpatialFilter final : public GeometryFilter<TimeSpatialFilter> {
public:
    OXAR_CLASS(TimeSpatialFilter, CLSID_TimeSpatialFilter);
    using GeometryFilter::GeometryFilter;
};

}  // namespace oxar::suite::data
