#pragma once

#include <gmock/gmock.h>

#include "oxar/com/persistence.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/geometry_helpers.h"
#include "support/data_fixtures.h"
#include "support/files.h"
#include "support/testing.h"

namespace oxar::test {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

/// The error text of a call that must fail.
inline std::string FailureOf(HRESULT result) {
    return FAILED(result) ? ToUtf8(ErrorText()) : "(no failure)";
}

inline std::string FieldNames(IFields* fields) {
    std::string names;
    for (int32_t i = 0; i < Get(fields, &IFields::GetFieldCount); ++i) {
        names += (i > 0 ? "," : "") + ToUtf8(Get(Get(fields, &IFields::GetField, i), &IField::GetName).View());
    }
    return names;
}

inline ComPtr<ISpatialFilter> FilterBy(IGeometry* geometry, bool coarse = false) {
    auto filter = Create<ISpatialFilter>(CLSID_SpatialFilter);
    filter->SetGeometry(geometry);
    filter->SetCoarse(ToVariantBool(coarse));
    return filter;
}

inline ComPtr<ISelectionSet> SelectWhere(ITable* table, std::u16string_view clause) {
    return Get(table, &ITable::Select, MakeQueryFilter(clause), SelectionType::Automatic, SelectionOption::All,
               nullptr);
}

inline ComPtr<ITable> MakeTowns(IWorkspace* workspace) {
    return MakeFeatureClass(workspace, u"towns", 4326, {{u"name"}, {u"region"}, {u"people", FieldType::Integer}},
                            {{"POINT (10.7 59.9)", "Oslo", "E", 700},
                             {"POINT (5.3 60.4)", "Bergen", "W", 290},
                             {"POINT (19 69.6)", "Tromsø", "N", nullptr},
                             {nullptr, "Atlantis", nullptr, 0},
                             {"POINT (5.7 59)", "Stavanger", "W", 150}})
        .As<ITable>();
}

/// A tracker that has been told to stop.
inline ComPtr<ITrackCancel> CancelledTracker() {
    auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    tracker->SetCancelled();
    return tracker;
}

}  // namespace oxar::test
