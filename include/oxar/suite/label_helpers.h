/// What a label class asks of the data of its layer. The label engine and the checks of a map before it is drawn
/// share these, so that a check refuses only what the engine could not label.
#pragma once

#include "oxar/com/properties.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/layers.h"

namespace oxar {

/// Whether the class has labels to place; one that places none may still keep other labels off its features.
inline bool PlacesLabels(ILabelClass* label_class) {
    const auto placement = Get(As<ILabelClassPlacement>(label_class), &ILabelClassPlacement::GetPlacement);
    return Get(placement.As<ILabelPlacement>(), &ILabelPlacement::GetPlaceLabels) &&
           Get(label_class, &ILabelClass::GetShowLabels);
}

/// The field whose values label the features of `layer`: the class's own, else the layer's display field.
inline BString LabelFieldOf(ILabelClass* label_class, IFeatureLayer* layer) {
    BString field = Get(label_class, &ILabelClass::GetExpression);
    return field.View().empty() ? Get(layer, &IFeatureLayer::GetDisplayField) : field;
}

}  // namespace oxar
