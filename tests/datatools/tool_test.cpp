#include "tool_test.h"

#include <cmath>

namespace oxar::test {
namespace {

class FaultyCursor final : public CountedObject<IFeatureCursor, Inherited<ICursor>> {
public:
    FaultyCursor(ICursor* real, Fault fault) : real_(real), fault_(fault) {}

    HRESULT NextRow(IRow** row) override {
        // The fault is tested first, so reads are counted only when this fault is chosen. The
        // second read then fails without advancing the real cursor or writing to the row, and a
        // third would go through again.
        return fault_ == Fault::SecondRead && ++calls_ == 2 ? kInjected : real_->NextRow(row);
    }
    HRESULT InsertRow(IRow* row, VARIANT* id) override {
        return fault_ == Fault::FirstInsert && ++calls_ == 1 ? kInjected : real_->InsertRow(row, id);
    }
    HRESULT Flush() override { return fault_ == Fault::Flush ? kInjected : real_->Flush(); }
    // Goes through InsertRow, as NextFeature goes through NextRow, so the count covers both ways
    // of calling and the fault cannot be missed by using the other interface.
    HRESULT InsertFeature(IFeatureBuffer* buffer, VARIANT* id) override { return InsertRow(buffer, id); }
    HRESULT NextFeature(IFeature** feature) override {
        ComPtr<IRow> row;
        // The result is kept and returned as it is, so the end of the rows looks the same here as
        // through NextRow.
        const HRESULT result = NextRow(row.Put());
        row.As<IFeature>().CopyTo(feature);
        return result;
    }

    HRESULT GetFields(IFields** fields) override { return real_->GetFields(fields); }
    HRESULT FindField(BSTR name, int32_t* index) override { return real_->FindField(name, index); }
    HRESULT UpdateRow(IRow* row) override { return real_->UpdateRow(row); }
    HRESULT DeleteRow() override { return real_->DeleteRow(); }

private:
    ComPtr<ICursor> real_;
    Fault fault_;
    int calls_ = 0;
};

class FaultyTable final : public CountedObject<ITable, IFeatureClass> {
public:
    // The feature class view stays null for a plain table; QueryInterface then does not offer this
    // object as IFeatureClass, which keeps callers away from the methods that use it.
    FaultyTable(ITable* real, Fault fault, IFields* fields)
        : real_(real), features_(As<IFeatureClass>(real)), fault_(fault), fields_(fields) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        const bool own = iid == IUnknown::kIid || iid == ITable::kIid || (features_ && iid == IFeatureClass::kIid);
        return own ? CountedObject::QueryInterface(iid, object) : real_->QueryInterface(iid, object);
    }

    HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override {
        if (fault_ == Fault::Search) return kInjected;
        // Reports success without a cursor, for callers that look at the result code alone.
        if (fault_ == Fault::NoCursor) {
            OXAR_CLEAR_OUT(cursor);
            return S_OK;
        }
        return Wrap(Get(real_, &ITable::Search, filter, recycling), cursor);
    }
    HRESULT Insert(VARIANT_BOOL buffered, ICursor** cursor) override {
        return Wrap(Get(real_, &ITable::Insert, buffered), cursor);
    }
    // Uses the same real insert cursor as Insert, since the wrapper serves as both a row cursor
    // and a feature cursor.
    HRESULT InsertFeatures(VARIANT_BOOL buffered, IFeatureCursor** cursor) override {
        return Wrap(Get(real_, &ITable::Insert, buffered), cursor);
    }

    HRESULT FindField(BSTR name, int32_t* index) override { return real_->FindField(name, index); }
    // Fields given by the test replace the real ones here only; FindField still answers from the
    // real table.
    HRESULT GetFields(IFields** fields) override { return fields_ ? fields_.CopyTo(fields) : real_->GetFields(fields); }
    HRESULT HasObjectIds(VARIANT_BOOL* has) override { return real_->HasObjectIds(has); }
    HRESULT GetObjectIdFieldName(BSTR* name) override { return real_->GetObjectIdFieldName(name); }
    HRESULT AddIndex(IIndex* index) override { return real_->AddIndex(index); }
    HRESULT CreateRowBuffer(IRow** buffer) override { return real_->CreateRowBuffer(buffer); }
    HRESULT GetRowCount(IQueryFilter* filter, int32_t* count) override { return real_->GetRowCount(filter, count); }
    HRESULT CreateFeatureBuffer(IFeatureBuffer** buffer) override { return features_->CreateFeatureBuffer(buffer); }
    HRESULT GetShapeType(GeometryType* type) override { return features_->GetShapeType(type); }
    HRESULT GetShapeFieldName(BSTR* name) override { return features_->GetShapeFieldName(name); }

    // The methods from here on are not passed to the real table, so a tool that begins to use one
    // gets an error instead of slipping past the fault.
    HRESULT AddField(IField*) override { return E_NOTIMPL; }
    HRESULT DeleteField(IField*) override { return E_NOTIMPL; }
    HRESULT GetRow(int32_t, IRow**) override { return E_NOTIMPL; }
    HRESULT UpdateSearchedRows(IQueryFilter*, IRow*) override { return E_NOTIMPL; }
    HRESULT DeleteSearchedRows(IQueryFilter*) override { return E_NOTIMPL; }
    HRESULT Update(IQueryFilter*, VARIANT_BOOL, ICursor**) override { return E_NOTIMPL; }
    HRESULT Select(IQueryFilter*, SelectionType, SelectionOption, IWorkspace*, ISelectionSet**) override {
        return E_NOTIMPL;
    }
    HRESULT GetFeatureCount(IQueryFilter*, int32_t*) override { return E_NOTIMPL; }
    HRESULT SearchFeatures(IQueryFilter*, VARIANT_BOOL, IFeatureCursor**) override { return E_NOTIMPL; }
    HRESULT GetClassExtension(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetFeatures(VARIANT, VARIANT_BOOL, IFeatureCursor**) override { return E_NOTIMPL; }
    HRESULT GetFeature(int32_t, IFeature**) override { return E_NOTIMPL; }

private:
    template <class Cursor>
    HRESULT Wrap(ICursor* real, Cursor** cursor) const {
        // Each cursor gets its own count, so the fault strikes anew in every cursor that the table
        // hands out.
        return Make<FaultyCursor>(real, fault_).CopyTo(cursor);
    }

    ComPtr<ITable> real_;
    ComPtr<IFeatureClass> features_;
    Fault fault_;
    ComPtr<IFields> fields_;
};

class NameOfTable final : public CountedObject<IDatasetName, IName, IFeatureClassName> {
public:
    // The faulty table does not implement IDataset itself, so this request reaches the real table
    // and yields its real name.
    explicit NameOfTable(ITable* table)
        : table_(table), real_(Get(As<IDataset>(table), &IDataset::GetFullName).As<IDatasetName>()) {}

    // Hands out the table it holds instead of looking one up by name, which is how the fault
    // reaches a tool that opens its target itself.
    HRESULT Open(IUnknown** object) override { return table_.CopyTo(object); }
    HRESULT GetFeatureDatasetName(IDatasetName** name) override { return CopyOut(nullptr, name); }
    HRESULT GetName(BSTR* name) override { return real_->GetName(name); }
    HRESULT SetName(BSTR name) override { return real_->SetName(name); }
    HRESULT GetType(DatasetType* type) override { return real_->GetType(type); }
    HRESULT GetWorkspaceName(IWorkspaceName** name) override { return real_->GetWorkspaceName(name); }
    HRESULT SetWorkspaceName(IWorkspaceName* name) override { return real_->SetWorkspaceName(name); }

private:
    ComPtr<ITable> table_;
    ComPtr<IDatasetName> real_;
};

}  // namespace

ComPtr<ITable> WithFault(ITable* table, Fault fault, IFields* fields) {
    return Make<FaultyTable>(table, fault, fields);
}

ComPtr<IDatasetName> NameOfFaulty(ITable* table, Fault fault, IFields* fields) {
    return Make<NameOfTable>(WithFault(table, fault, fields));
}

// Only SecondRead, FirstInsert and Flush have an effect here; Search and NoCursor act in the
// table, before there is a cursor.
ComPtr<ICursor> WithFault(ICursor* cursor, Fault fault) {
    return Make<FaultyCursor>(cursor, fault);
}

// The member pointer picks the getter that is asked of each field. The blank goes before each text
// except the first, so none is left over at the ends.
std::string FieldTexts(IUnknown* table, HRESULT (IField::*text)(BSTR*)) {
    std::string texts;
    for (const auto& field : ListFields(Get(As<ITable>(table), &IClass::GetFields))) {
        texts += (texts.empty() ? "" : " ") + ToUtf8(Get(field, text).View());
    }
    return texts;
}

std::vector<ComPtr<IGeometry>> ShapesOf(IUnknown* table) {
    std::vector<ComPtr<IGeometry>> shapes;
    // Recycling is off because the shapes are kept after the cursor moves on, and a reused row
    // could change them.
    const auto cursor = Get(As<ITable>(table), &ITable::Search, nullptr, VARIANT_FALSE);
    while (const auto row = Get(cursor, &ICursor::NextRow))
        shapes.push_back(Get(row.As<IFeature>(), &IFeature::GetShape));
    return shapes;
}

std::vector<double> AreasOf(IUnknown* table) {
    std::vector<double> areas;
    for (const auto& shape : ShapesOf(table)) {
        // Rounding removes the small errors of the geometry arithmetic, so 12.9999999996 becomes
        // 13 and tests can compare whole lists for equality.
        areas.push_back(shape ? std::round(Get(shape.As<IArea>(), &IArea::GetArea) * 1e6) / 1e6 : -1);
    }
    return areas;
}

}  // namespace oxar::test
