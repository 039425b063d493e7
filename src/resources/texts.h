/// Every text that the component shows, by its number in the string table.
#pragma once

#include "platform/kernos/string.h"

namespace oxar::carto {

// The values are the resource identifiers that LoadText passes to the string table, so renumbering
// one makes a localized module answer with another text or with none. A new enumerator also needs
// a case in BuiltInText, or it yields an empty text wherever no module supplies it.
enum class TextId : uint32_t {
    AlternatingScaleBar = 5410,
    BlenderErrorTitle = 5411,
    BlenderOutOfMemory = 5412,
    ProjectionUndefined = 5413,
    UpdatingDynamicLegend = 5414,
    TimePrefix = 5415,
    ShowCreditsTip = 5416,
    OutputProblemCaption = 5417,
    OutputBandOutOfMemory = 5418,
    BufferingFeatures = 5420,
    FromBufferDistanceField = 5421,
    BufferDistanceField = 5422,
    ToBufferDistanceField = 5423,
    ClippingBuffers = 5425,
    DefaultGraphicsLayerName = 5427,
    LegendTitle = 5428,
    Dissolving = 5432,
    DissolvingRing = 5433,
    DoubleAlternatingScaleBar = 5434,
    ScaleTextEquals = 5435,
    HollowScaleBar = 5439,
    LiveInsetDescription = 5442,
    BeginGraphicsDrawing = 5443,
    SnapshotInsetDescription = 5444,
    Labeling = 5445,
    Legend = 5446,
    EndGraphicsDrawing = 5447,
    Magnifier = 5448,
    MapTitle = 5449,
    BeginLabeling = 5450,
    Map = 5451,
    EndLabeling = 5452,
    NorthArrow = 5453,
    Overview = 5454,
    LabeledLayersAndBarriers = 5455,
    BeginGroupLayerDraw = 5456,
    PreparingInputShapes = 5457,
    DissolvingBuffers = 5458,
    ProjectingBufferedShapes = 5459,
    ReadingInputFeatures = 5460,
    EndGroupLayerDraw = 5461,
    ScaleLine = 5465,
    ScaleText = 5466,
    SingleDivisionScaleBar = 5467,
    Sorting = 5468,
    DrawingAnnotation = 5469,
    DrawingBackground = 5470,
    Canceled = 5471,
    DrawingLayer = 5472,
    DrawingSelectedFeatures = 5473,
    DrawingGraphicSelection = 5474,
    DrawingGraphics = 5475,
    SteppedScaleLine = 5477,
    StoringBufferedShapes = 5478,
    Labels = 5484,
    BeginLayerDraw = 5485,
    EndLayerDraw = 5486,
    BeginGeographyPhase = 7076,
    EndGeographyPhase = 7077,
    BeginAnnotationPhase = 7078,
    EndAnnotationPhase = 7079,
    BeginSelectionPhase = 7080,
    EndSelectionPhase = 7081,
    BeginGraphicSelectionPhase = 7082,
    EndGraphicSelectionPhase = 7083,
    BeginCustomPhase = 7084,
    EndCustomPhase = 7085,
    AlignScaleBarToZero = 7086,
    GeneratingTilesForLevel = 7088,
    MapCacheCaption = 45604,
};

/// Makes a localized module's string table the first place to look in; null leaves only the built-in one.
void SetLocalizedTexts(HMODULE module);

// Returns the localized text if there is a non-empty one, else the built-in one. Placeholders are
// left as they stand, so a text that has them should be fetched through FormatText.
String LoadText(TextId id);

/// The text with its %s, or its %1 and %2, filled in.
template <class... Arguments>
String FormatText(TextId id, const Arguments&... arguments) {
    // The style is chosen from the loaded pattern, not from the id, so a translation decides for
    // itself whether it uses %s or numbered places. GeneratingTilesForLevel with 3 and 12 contains
    // %1, goes to FormatMessageW and gives "Generating tiles for level 3 of 12". A pattern without
    // %1 goes to String::Format.
    const String pattern = LoadText(id);
    return pattern.find(u"%1") == String::npos ? String::Format(pattern, arguments...)
                                               : String::FormatMessageW(pattern, arguments...);
}

}  // namespace oxar::carto
