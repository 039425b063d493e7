/// What the geoprocessor asks of an input, which may be a table, a feature class or a layer.
#pragma once

#include "oxar/suite/data_helpers.h"
#include "oxar/suite/relationships.h"
#include "platform/kernos/string.h"

namespace oxar::carto {

/// The input itself or, of a layer, its class.
ComPtr<IFeatureClass> ResolveInputFeatureClass(IUnknown* input);
/// Null unless the input is a layer that has a class.
ComPtr<IFeatureClass> LayerClassOf(IUnknown* input);

/// False, with a message box, when just one of the two has a projection; and when either has no place on the earth.
bool CheckProjections(IUnknown* first, IUnknown* second);

/// The join that the input is or shows; null when there is none.
ComPtr<IJoinedTable> JoinedSourceOf(IUnknown* input);
/// Without the name of the table that the field of a join, which may be null, comes from.
String UnqualifyFieldName(IJoinedTable* join, std::u16string_view name);
/// A copy with plain names when the input is joined, else `fields` itself.
ComPtr<IFields> UnqualifyFieldNames(IUnknown* input, IFields* fields);

}  // namespace oxar::carto
