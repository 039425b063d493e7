/// A geoprocessor with somewhere to write, and stand-ins that make its data fail.
#pragma once

#include "oxar/carto/geoprocessor.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/relationships.h"
#include "support/layer_fixtures.h"
#include "support/map_fixture.h"
#include "support/stopping_tracker.h"

namespace oxar::test {

enum class Fault { None, Search, NoCursor, SecondRead, FirstInsert, Flush };
inline constexpr HRESULT kInjected = STG_E_MEDIUMFULL;

/// Stands before a real table or layer, or a name that opens one, and passes everything on but the fault and, when
/// they are given, the fields that it shows.
ComPtr<ITable> WithFault(ITable* table, Fault fault, IFields* fields = nullptr);
ComPtr<IDatasetName> NameOfFaulty(ITable* table, Fault fault, IFields* fields = nullptr);
ComPtr<ICursor> WithFault(ICursor* cursor, Fault fault);

inline ComPtr<ITable> Layer(IFeatureClass* features) {
    return LayerOver(features).As<ITable>();
}

inline void Select(ITable* layer, std::u16string_view where) {
    EXPECT_OK(As<ITableSelection>(layer)->SelectRows(MakeQueryFilter(where), SelectionMethod::New, VARIANT_FALSE));
}

/// Joins `table` to a layer or standalone table over `own`, by a key that both have.
inline void Join(IUnknown* owner, IUnknown* own, IUnknown* table, std::u16string_view key) {
    const auto link = Get(Create<IRelationshipClassFactory>(CLSID_RelationshipClassFactory),
                          &IRelationshipClassFactory::Create, BString(u"link"), As<IObjectClass>(own), BString(key),
                          As<IObjectClass>(table), BString(key), nullptr, nullptr, RelationshipKind::OneToOne);
    EXPECT_OK(As<IDisplayRelationshipClass>(owner)->DisplayRelationshipClass(link, 0));
}

/// One text of each field, such as its name, separated by blanks.
std::string FieldTexts(IUnknown* table, HRESULT (IField::*text)(BSTR*) = &IField::GetName);
std::vector<ComPtr<IGeometry>> ShapesOf(IUnknown* table);
/// Rounded to millionths; -1 for a feature without a shape.
std::vector<double> AreasOf(IUnknown* table);

class ToolTest : public testing::Test {
protected:
    ComPtr<IDatasetName> TableName(std::u16string_view name = u"out") const {
        return MakeDatasetName(CLSID_TableName, workspace_.Path(), name);
    }
    ComPtr<IDatasetName> ClassName(std::u16string_view name = u"out") const {
        return MakeDatasetName(CLSID_FeatureClassName, workspace_.Path(), name);
    }
    /// Null when there is none.
    ComPtr<ITable> Stored(std::u16string_view name = u"out") const {
        return Get(TableName(name).As<IName>(), &IName::Open).As<ITable>();
    }
    ComPtr<ITable> NewLayer(std::u16string_view name, const std::vector<FieldSpec>& fields, const Rows& rows,
                            int32_t system = kWebMercator) const {
        return Layer(MakeFeatureClass(workspace_, name, system, fields, rows));
    }
    ComPtr<StoppingTracker> Watch(int checks_to_pass = INT32_MAX) const {
        auto watcher = Make<StoppingTracker>(checks_to_pass);
        tool_->SetCancelTracker(watcher);
        return watcher;
    }

    ScratchWorkspace workspace_;
    ComPtr<IBasicGeoprocessor> tool_ = Create<IBasicGeoprocessor>(CLSID_BasicGeoprocessor);
};

}  // namespace oxar::test
