/*
 * Implements the members of geometry definitions, fields and field collections that check an
 * argument or do more than copy a value, and converts between field objects and plain `FieldState`
 * values. `Describe` reads through the interfaces alone, so it also takes fields of foreign
 * classes, and `MakeFields` goes the opposite way. Positions are checked with `HasIndex` before
 * use. Both name lookups share one search, which is told how to simplify the names before it
 * compares them.
 */
#include "suite/geodatabase/fields.h"

#include <algorithm>

#include "oxar/suite/workspaces.h"
#include "suite/geodatabase/record.h"

namespace oxar::suite::data {
namespace {

template <class Items>
bool HasIndex(const Items& items, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < items.size();
}

}  // namespace

HRESULT GeometryDef::SetGridCount(int32_t count) {
    // Growing adds grids of size 0 and shrinking drops the last ones. A negative count must be
    // refused first, because `resize` would take it for a huge unsigned one.
    return count < 0 ? E_INVALIDARG : Reported([&] { state_.grids.resize(count); });
}

HRESULT GeometryDef::GetGridSize(int32_t index, double* size) {
    return HasIndex(state_.grids, index) ? CopyOut(state_.grids[index], size) : E_INVALIDARG;
}

HRESULT GeometryDef::SetGridSize(int32_t index, double size) {
    return HasIndex(state_.grids, index) ? Store(state_.grids[index], size) : E_INVALIDARG;
}

HRESULT GeometryDef::GetSpatialReference(ISpatialReference** reference) {
    // A missing reference is created on the first request and kept, so from then on it is part of
    // what gets cloned and compared.
    if (!state_.reference) state_.reference = Create<ISpatialReference>(CLSID_UnknownSystem);
    return state_.reference.CopyTo(reference);
}

FieldState Describe(IField* field) {
    if (!field) Fail("a field is missing", E_POINTER);
    const BString name = Get(field, &IField::GetName);
    const BString alias = Get(field, &IField::GetAliasName);
    // An alias equal to the name is left empty, which `Field` reads as "same as the name". When a
    // join renames ID to Roads.ID, the alias then follows.
    return {name.Text(),
            Get(field, &IField::GetType),
            alias == name ? std::u16string() : alias.Text(),
            Get(field, &IField::GetPrecision),
            Get(field, &IField::GetScale),
            Get(field, &IField::GetNullable) != VARIANT_FALSE,
            Get(field, &IField::GetGeometryDef)};
}

std::vector<FieldState> Describe(IFields* fields) {
    if (!fields) Fail("the fields are missing", E_POINTER);
    std::vector<FieldState> described(Get(fields, &IFields::GetFieldCount));
    // A missing field fails the whole call instead of being skipped, so positions in the result
    // match those in the collection.
    for (int32_t i = 0; HasIndex(described, i); ++i) described[i] = Describe(Get(fields, &IFields::GetField, i));
    return described;
}

HRESULT Field::SetType(FieldType type) {
    return type < FieldType::SmallInteger || type > FieldType::Geometry ? E_INVALIDARG : Store(state_.type, type);
}

HRESULT Field::GetNullable(VARIANT_BOOL* nullable) {
    // An object ID never reports itself as nullable. The stored flag is untouched and counts again
    // if the type changes.
    return CopyOut(state_.nullable && state_.type != FieldType::ObjectId, nullable);
}

FieldsState FieldsState::DeepCopy() const {
    FieldsState copy;
    for (const auto& field : fields) copy.fields.push_back(field.DeepCopy());
    return copy;
}

HRESULT Fields::SetFieldCount(int32_t count) {
    // New slots are null until `SetField` fills them, which is why `IndexOf` tests each field
    // before asking its name.
    return count < 0 ? E_INVALIDARG : Reported([&] { state_.fields.resize(count); });
}

HRESULT Fields::GetField(int32_t index, IField** field) {
    OXAR_CLEAR_OUT(field);
    return HasIndex(state_.fields, index) ? state_.fields[index].CopyTo(field) : E_INVALIDARG;
}

HRESULT Fields::SetField(int32_t index, IField* field) {
    if (!field) return E_POINTER;
    return HasIndex(state_.fields, index) ? Store(state_.fields[index], field) : E_INVALIDARG;
}

template <class Simplify>
int32_t Fields::IndexOf(BSTR name, Simplify simplify) const {
    const std::string wanted = simplify(name);
    for (int32_t i = 0; HasIndex(state_.fields, i); ++i) {
        IField* field = state_.fields[i];
        if (field && SameName(simplify(Get(field, &IField::GetName)), wanted)) return i;
    }
    return kNoColumn;
}

HRESULT Fields::FindField(BSTR name, int32_t* index) {
    return HandOut(index, [&] { return IndexOf(name, Utf8); });
}

HRESULT Fields::FindFieldIgnoringQualifier(BSTR name, ISQLSyntax* syntax, int32_t* index) {
    const auto bare = [&](BSTR qualified) {
        return syntax ? Utf8(Get(syntax, &ISQLSyntax::ParseColumnName, qualified, nullptr, nullptr, nullptr))
                      : std::string(BareName(Utf8(qualified)));
    };
    return HandOut(index, [&] {
        // The full name goes first: with A.ID and B.ID, a search for B.ID must give 1, while bare
        // names alone would stop at 0.
        const int32_t exact = IndexOf(name, Utf8);
        return exact == kNoColumn ? IndexOf(name, bare) : exact;
    });
}

HRESULT Fields::AddField(IField* field) {
    return field ? Reported([&] { state_.fields.emplace_back(field); }) : E_POINTER;
}

HRESULT Fields::DeleteField(IField* field) {
    if (!field) return E_POINTER;
    auto& fields = state_.fields;
    // Looks for the object itself, not for equal contents, so a clone of a field in the collection
    // is not found.
    const auto found = std::find_if(fields.begin(), fields.end(), [&](IField* own) { return SameObject(own, field); });
    if (found == fields.end()) return E_INVALIDARG;
    fields.erase(found);
    return S_OK;
}

ComPtr<IFields> MakeFields(const std::vector<FieldState>& fields) {
    FieldsState state;
    // The new field gets its own copy of the state, but shares the geometry definition with it.
    for (const FieldState& field : fields) state.fields.emplace_back(Make<Field>(field).Get());
    return Make<Fields>(std::move(state));
}

}  // namespace oxar::suite::data
