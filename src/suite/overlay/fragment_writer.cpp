/*
 * Works out once, on construction, which field of which input goes to which field of the output,
 * then writes each piece through one reused feature buffer and an insert cursor. The sources are
 * listed in a fixed order, the input's fields before the overlay's, and paired by position with
 * the caller's field map, or by name if there is none. `Flush` must follow the last `Write`.
 */
#include "suite/overlay/fragment_writer.h"

#include <algorithm>

#include "oxar/suite/data_helpers.h"
#include "oxar/suite/overlay_engine.h"
#include "oxar/suite/relationships.h"
#include "platform/kernos/string.h"
#include "suite/geodatabase/data_error.h"
#include "suite/geometry/geometry_access.h"

namespace oxar::suite {
namespace {

using data::Check;

struct SourceField {
    bool from_overlay;
    int32_t index;
    FieldType type;
    /// Without the qualifier of a join.
    String name;
};

using SourceFields = std::vector<SourceField>;

// Cuts off the table's name and the dot after it: with the table `roads`, `roads.NAME` loses 5 + 1
// characters and leaves `NAME`. Without a table, or if nothing would be left, the name stays
// whole.
String PlainName(IFeatureClass* features, const BString& name) {
    const auto table = Get(As<IJoinedFieldSource>(features), &IJoinedFieldSource::GetFieldTable, name);
    const size_t qualifier = table ? Get(table.As<IDataset>(), &IDataset::GetName).View().size() + 1 : 0;
    return qualifier < name.View().size() ? name.View().substr(qualifier) : name.View();
}

SourceFields FieldsOf(IFeatureClass* features, bool from_overlay) {
    SourceFields fields;
    for (int32_t index = 0; const auto& field : ListFields(Get(features, &IClass::GetFields))) {
        fields.push_back(
            {from_overlay, index++, Get(field, &IField::GetType), PlainName(features, Get(field, &IField::GetName))});
    }
    return fields;
}

/// The fields that a field map speaks of, in its order.
SourceFields MappedFields(const OverlayRequest& request) {
    SourceFields fields = FieldsOf(request.input.features, false);
    // A clip writes no values of the overlay, so its field map covers the input alone.
    if (request.kind != OverlayKind::Clip) {
        SourceFields attributes = FieldsOf(request.overlay.features, true);
        for (const FieldType type : {FieldType::ObjectId, FieldType::Geometry}) {
            // Searches from the back, so of the types ID, geometry, text, ID it is the fourth
            // field that goes and the first that stays. `base()` points one past the field found,
            // hence the `std::prev`.
            const auto last = std::find_if(attributes.rbegin(), attributes.rend(),
                                           [&](const SourceField& field) { return field.type == type; });
            if (last != attributes.rend()) attributes.erase(std::prev(last.base()));
        }
        fields.insert(fields.end(), attributes.begin(), attributes.end());
    }
    // A map shorter than the list may have been made without the fields derived from the shape, so
    // these are dropped before the counts are compared. A map that already fits keeps them.
    if (request.field_map && std::ssize(fields) > request.field_map_count) {
        const String shape =
            PlainName(request.input.features, Get(request.input.features, &IFeatureClass::GetShapeFieldName));
        for (const std::u16string_view suffix : kDerivedFieldSuffixes) {
            std::erase_if(fields,
                          [&](const SourceField& field) { return EqualNoCase(field.name, shape + String(suffix)); });
        }
    }
    return fields;
}

/// A name that comes again goes to NAME_1, NAME_2 and so on, as it does when an output is created.
std::vector<int32_t> MatchByName(const SourceFields& fields, IFeatureClass* output) {
    std::vector<int32_t> targets;
    for (const SourceField& field : fields) {
        int32_t target = IndexOfField(output, field.name);
        // If both inputs have `NAME`, the first takes the output's `NAME` and the second finds
        // that taken and tries `NAME_1`. The search ends at a free field or at a negative index,
        // which means that the field is not written.
        for (int number = 1; target >= 0 && std::count(targets.begin(), targets.end(), target) > 0; ++number) {
            target = IndexOfField(output, String::Format(u"%s_%d", field.name, number));
        }
        targets.push_back(target);
    }
    return targets;
}

}  // namespace

FragmentWriter::FragmentWriter(const OverlayRequest& request)
    : reference_(Get(As<IGeoDataset>(request.output), &IGeoDataset::GetSpatialReference)) {
    const SourceFields fields = MappedFields(request);
    // Map and fields are paired by position alone, so a different count would put values in the
    // wrong fields or read past the end of the map.
    if (request.field_map && std::ssize(fields) != request.field_map_count) {
        data::Fail("the field map does not fit the inputs", E_INVALIDARG);
    }
    const auto targets = request.field_map ? std::vector(request.field_map, request.field_map + request.field_map_count)
                                           : MatchByName(fields, request.output);
    for (size_t i = 0; i < fields.size(); ++i) {
        // A negative target leaves the field out. The geometry is never copied as a value, since
        // `Write` sets the piece itself as the shape.
        if (targets[i] < 0 || fields[i].type == FieldType::Geometry) continue;
        moves_.push_back({fields[i].from_overlay, fields[i].index, targets[i]});
    }
    Check(request.output->CreateFeatureBuffer(buffer_.Put()));
    Check(request.output->InsertFeatures(VARIANT_TRUE, cursor_.Put()));
}

void FragmentWriter::Write(Shape piece, IRow* input_row, IRow* overlay_row) {
    // Empty pieces are usual: a feature wholly covered by the others leaves an empty remainder.
    if (piece.IsEmpty()) return;
    Check(buffer_->SetShape(MakeGeometry(std::move(piece), reference_)));
    for (const FieldMove& move : moves_) {
        // The buffer still holds the values of the previous piece, so a missing row must overwrite
        // its fields with null. Otherwise the rest of an overlay feature in a union would carry
        // the values of some earlier input feature.
        Variant value = Variant::Typed(VT_NULL);
        if (IRow* row = move.from_overlay ? overlay_row : input_row) Check(row->GetValue(move.from, value.Put()));
        Check(buffer_->SetValue(move.to, value));
    }
    Check(cursor_->InsertFeature(buffer_, nullptr));
}

// A failure to store rows that the cursor still holds is thrown here, so the overlay is not done
// until this returns.
void FragmentWriter::Flush() {
    Check(cursor_->Flush());
}

}  // namespace oxar::suite
