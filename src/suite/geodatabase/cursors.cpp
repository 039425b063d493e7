/*
 * Lets clients walk through a table's rows and change them. The base class refuses each row
 * operation with an error text, and the derived cursors override those they support. Rows come
 * from a RecordReader and changes go to a RecordWriter, whose exceptions Reported turns into
 * results. Updating and deleting apply to the row last read, so NextRow has to come first.
 */
#include "suite/geodatabase/cursors.h"

namespace oxar::suite::data {
namespace {

HRESULT WrongKind(const std::string& action) {
    return Report({E_FAIL, "this cursor cannot " + action + " rows"});
}

}  // namespace

// Without shapes, a request for IFeatureCursor goes past Implements, which would grant it, so
// clients can tell the two kinds of cursor apart.
HRESULT Cursor::InternalQueryInterface(REFIID iid, void** object) {
    return iid == IFeatureCursor::kIid && !has_shapes_ ? Unknown::InternalQueryInterface(iid, object)
                                                       : Implements::InternalQueryInterface(iid, object);
}

HRESULT Cursor::NextRow(IRow** row) {
    OXAR_CLEAR_OUT(row);
    return WrongKind("read");
}

HRESULT Cursor::NextFeature(IFeature** feature) {
    OXAR_CLEAR_OUT(feature);
    ComPtr<IRow> row;
    // NextRow is virtual, so this serves derived cursors too. At the end it passes on S_FALSE with
    // a null feature.
    const HRESULT result = NextRow(row.Put());
    return row ? row->QueryInterface(IFeature::kIid, reinterpret_cast<void**>(feature)) : result;
}

HRESULT Cursor::InsertRow(IRow*, VARIANT*) {
    return WrongKind("insert");
}

HRESULT Cursor::UpdateRow(IRow*) {
    return WrongKind("update");
}

HRESULT Cursor::DeleteRow() {
    return WrongKind("delete");
}

// The output reference is copied before the query is moved into the reader. Members are
// initialised in the order of their declaration, so that order must stay.
SearchCursor::SearchCursor(Table& table, Query query, bool recycling)
    : Cursor(table.CurrentSchema()->fields, table.HasShapes()),
      table_(&table),
      schema_(table.CurrentSchema()),
      output_reference_(query.output_reference),
      reader_(table.Read(std::move(query))),
      recycling_(recycling) {}

HRESULT SearchCursor::NextRow(IRow** row) {
    OXAR_CLEAR_OUT(row);
    return Reported([&] {
        // When recycling, one Row object is refilled, and a row the client still holds changes
        // with it.
        if (!row_ || !recycling_) row_ = Make<Row>(*table_, schema_, output_reference_);
        if (row_->ReadFrom(*reader_)) return row_.CopyTo(row);
        // Forgetting the row makes CurrentId return kNoId, so an update or deletion after the end
        // fails.
        row_.Reset();
        return S_FALSE;
    });
}

int32_t UpdateCursor::RequireCurrentId() const {
    if (CurrentId() == kNoId) Fail("the cursor is not on a row");
    return CurrentId();
}

HRESULT UpdateCursor::UpdateRow(IRow* row) {
    // The row to change is chosen by the cursor's position; the given row supplies the values.
    return row ? Reported([&] { writer_.UpdateRecord(RequireCurrentId(), row, query_); }) : E_POINTER;
}

HRESULT UpdateCursor::DeleteRow() {
    return Reported([&] { writer_.DeleteRecord(RequireCurrentId()); });
}

HRESULT UpdateCursor::Flush() {
    return Reported([&] { writer_.Flush(); });
}

InsertCursor::InsertCursor(Table& table, bool buffered)
    : Cursor(table.CurrentSchema()->fields, table.HasShapes()),
      table_(&table),
      writer_(table.Writer()),
      buffered_(buffered) {}

HRESULT InsertCursor::InsertRow(IRow* buffer, VARIANT* id) {
    if (id) *id = {};
    if (!buffer) return E_POINTER;
    return Reported([&] {
        const int32_t assigned = writer_.InsertRecord(buffer);
        // Unbuffered, each insertion is flushed before its id is handed out, so a failed flush
        // leaves the id empty.
        if (!buffered_) writer_.Flush();
        if (id) *id = Variant(assigned).Detach();
    });
}

HRESULT InsertCursor::Flush() {
    return Reported([&] { writer_.Flush(); });
}

}  // namespace oxar::suite::data
