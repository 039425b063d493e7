#include "suite/geodatabase/table.h"

#include <algorithm>

#include "suite/geodatabase/cursors.h"
#include "suite/geodatabase/row.h"

namespace oxar::suite::data {
namespace {

Ids IdsIn(const VARIANT& list) {
    if (list.vt == VT_EMPTY) return {};
    if (list.vt != (VT_ARRAY | VT_I4) || !list.parray)
        Fail("ids must come as an array of 32-bit numbers", E_INVALIDARG);
    const auto* first = static_cast<const int32_t*>(list.parray->pvData);
    Ids ids(first, first + list.parray->rgsabound[0].cElements);
    Normalize(ids);
    return ids;
}

/// Stops at the first failure, but leaves no transaction open.
template <class Write>
HRESULT WriteAndFlush(RecordWriter& writer, const Ids& ids, Write write) {
    const HRESULT result = Reported([&] { std::for_each(ids.begin(), ids.end(), write); });
    writer.Flush();
    return result;
}

}  // namespace

HRESULT Table::InternalQueryInterface(REFIID iid, void** object) {
    if ((iid == IFeatureClass::kIid || iid == IGeoDataset::kIid) && !HasShapes()) {
        return Unknown::InternalQueryInterface(iid, object);
    }
    return Implements::InternalQueryInterface(iid, object);
}

ComPtr<IFeatureCursor> Table::OpenCursor(Query query, bool recycling) {
    return Make<SearchCursor>(*this, std::move(query), recycling);
}

Ids Table::FindIds(Query query, size_t limit) {
    query.FetchIdsOnly(*CurrentSchema());
    const auto reader = Read(std::move(query));
    Ids ids;
    for (Record record; ids.size() < limit && reader->Next(record);) {
        if (record.id != kNoId) ids.push_back(record.id);
    }
    Normalize(ids);
    return ids;
}

int64_t Table::Count(Query query) {
    query.FetchIdsOnly(*CurrentSchema());
    const auto reader = Read(std::move(query));
    int64_t count = 0;
    for (Record record; reader->Next(record);) ++count;
    return count;
}

ComPtr<IFeature> Table::FetchRow(int32_t id) {
    Query query;
    query.ids = Ids{id};
    const auto row = Make<Row>(*this, CurrentSchema());
    if (!row->ReadFrom(*Read(std::move(query))))
        Fail(Quoted(Name()) + " has no row " + std::to_string(id), E_INVALIDARG);
    return row;
}

HRESULT Table::FindField(BSTR name, int32_t* index) {
    return HandOut(index, [&] { return CurrentSchema()->Find(Utf8(name)); });
}

HRESULT Table::GetFields(IFields** fields) {
    return HandOut(fields, [&] { return CurrentSchema()->fields; });
}

HRESULT Table::GetObjectIdFieldName(BSTR* name) {
    return HandOut(name, [&] { return ToUtf16(CurrentSchema()->columns[kIdColumn].name); });
}

HRESULT Table::CreateRowBuffer(IRow** buffer) {
    return HandOut(buffer, [&] { return Make<Row>(*this, CurrentSchema()); });
}

HRESULT Table::GetRow(int32_t id, IRow** row) {
    return HandOut(row, [&] { return FetchRow(id); });
}

HRESULT Table::UpdateSearchedRows(IQueryFilter* filter, IRow* buffer) {
    if (!buffer) return E_POINTER;
    return Reported([&] {
        RecordWriter& writer = Writer();
        const Query query = Parse(filter);
        return WriteAndFlush(writer, FindIds(query), [&](int32_t id) { writer.UpdateRecord(id, buffer, query); });
    });
}

HRESULT Table::DeleteSearchedRows(IQueryFilter* filter) {
    return Reported([&] {
        RecordWriter& writer = Writer();
        return WriteAndFlush(writer, FindIds(Parse(filter)), [&](int32_t id) { writer.DeleteRecord(id); });
    });
}

HRESULT Table::GetRowCount(IQueryFilter* filter, int32_t* count) {
    return HandOut(count, [&] { return static_cast<int32_t>(std::min<int64_t>(Count(Parse(filter)), INT32_MAX)); });
}

HRESULT Table::Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
    return HandOut(cursor, [&] { return OpenCursor(Parse(filter), recycling); });
}

HRESULT Table::Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
    return HandOut(cursor, [&] { return Make<UpdateCursor>(*this, Writer(), Parse(filter), recycling); });
}

HRESULT Table::Insert(VARIANT_BOOL buffered, ICursor** cursor) {
    return HandOut(cursor, [&] { return Make<InsertCursor>(*this, buffered); });
}

HRESULT Table::Select(IQueryFilter* filter, SelectionType, SelectionOption option, IWorkspace*,
                      ISelectionSet** selection) {
    return HandOut(selection, [&] {
        if (option == SelectionOption::Empty) return MakeSelection({});
        return MakeSelection(FindIds(Parse(filter), option == SelectionOption::OnlyOne ? 1 : SIZE_MAX));
    });
}

HRESULT Table::CreateFeatureBuffer(IFeatureBuffer** buffer) {
    return HandOut(buffer, [&] { return Make<Row>(*this, CurrentSchema()); });
}

HRESULT Table::SearchFeatures(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) {
    return HandOut(cursor, [&] { return OpenCursor(Parse(filter), recycling); });
}

HRESULT Table::InsertFeatures(VARIANT_BOOL buffered, IFeatureCursor** cursor) {
    return HandOut(cursor, [&] { return Make<InsertCursor>(*this, buffered); });
}

HRESULT Table::GetFeatures(VARIANT ids, VARIANT_BOOL recycling, IFeatureCursor** cursor) {
    return HandOut(cursor, [&] {
        Query query;
        query.ids = IdsIn(ids);
        return OpenCursor(std::move(query), recycling);
    });
}

HRESULT Table::GetShapeType(GeometryType* type) {
    return HandOut(type, [&] { return Get(CurrentSchema()->geometry, &IGeometryDef::GetGeometryType); });
}

HRESULT Table::GetShapeFieldName(BSTR* name) {
    return HandOut(name, [&] { return ToUtf16(CurrentSchema()->columns[kShapeColumn].name); });
}

HRESULT Table::GetFeature(int32_t id, IFeature** feature) {
    return HandOut(feature, [&] { return FetchRow(id); });
}

HRESULT Table::GetSpatialReference(ISpatialReference** reference) {
    return HandOut(reference, [&] { return CurrentSchema()->Reference(); });
}

HRESULT Table::GetName(BSTR* name) {
    return HandOut(name, [&] { return ToUtf16(Name()); });
}

}  // namespace oxar::suite::data
