/*
 * Looks texts up by number in two stages. The string table of a localized module is asked first,
 * if SetLocalizedTexts has set one, and the English texts compiled in here answer whatever that
 * table lacks. The module handle is the one piece of shared state; it is atomic, so it can be
 * changed while other threads load texts, and a change affects only lookups that start after it.
 * Texts with placeholders are returned unfilled, and FormatText fills them in.
 */
#include "resources/texts.h"

#include <atomic>

namespace oxar::carto {
namespace {

// Null means that no localized module is set. The handle is only borrowed: nothing here loads or
// frees the module, so it must stay loaded for as long as texts are read through it.
std::atomic<HMODULE> localized_texts = nullptr;

// The result points to a string literal, so it needs no freeing and LoadText can turn it into a
// String at any time.
const WCHAR* BuiltInText(TextId id) {
    using enum TextId;
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new TextId that has no text yet.
    switch (id) {
        case AlternatingScaleBar: return u"Alternating Scale Bar";
        case BlenderErrorTitle: return u"Blender Error.";
        case BlenderOutOfMemory:
            return u"Not enough memory to draw the map. Release memory by ungrouping base map layers or decelerating "
                   u"raster basemap layers.";
        case ProjectionUndefined:
            return u"One of the layers you have specified does not have a projection defined.  Please use Dunvey to "
                   u"define a projection for that data and try the job again.";
        case UpdatingDynamicLegend: return u"Updating dynamic legend...";
        // The blank at the end belongs to the text, so that a value appended to it stands apart.
        case TimePrefix: return u"Time: ";
        case ShowCreditsTip: return u"Show credits for service layers";
        case OutputProblemCaption: return u"Problem while generating output...";
        case OutputBandOutOfMemory:
            return u"Not enough memory to create output memory band.  Try reducing Output Band Size.";
        case BufferingFeatures: return u"Buffering features";
        case FromBufferDistanceField: return u"FromBufDst";
        case BufferDistanceField: return u"BufferDist";
        case ToBufferDistanceField: return u"ToBufDist";
        case ClippingBuffers: return u"Clipping buffers";
        case DefaultGraphicsLayerName: return u"<Default>";
        // Shares its English wording with Legend further down, but has a number of its own, so a
        // translation can word the two differently.
        case LegendTitle: return u"Legend";
        case Dissolving: return u"Dissolving...";
        case DissolvingRing: return u"Dissolving ring ";
        case DoubleAlternatingScaleBar: return u"Double Alternating Scale Bar";
        case ScaleTextEquals: return u"=";
        case HollowScaleBar: return u"Hollow Scale Bar";
        case LiveInsetDescription: return u"Magnifier";
        case BeginGraphicsDrawing: return u"Beginning of the graphics drawing.";
        case SnapshotInsetDescription: return u"Viewer";
        case Labeling: return u"Labeling...";
        case Legend: return u"Legend";
        case EndGraphicsDrawing: return u"End of the graphics drawing.";
        case Magnifier: return u"Magnifier";
        case MapTitle: return u"Map Title";
        case BeginLabeling: return u"Beginning of the labeling.";
        case Map: return u"Map";
        case EndLabeling: return u"End of the labeling.";
        case NorthArrow: return u"North Arrow";
        case Overview: return u"Overview";
        // The %1 in this text makes FormatText use FormatMessageW, where a translation may put %2
        // before %1. The texts with %s go through String::Format instead.
        case LabeledLayersAndBarriers: return u"Layers being labeled: %1. Barriers in labeling: %2.";
        case BeginGroupLayerDraw: return u"Beginning of group layer draw: %s";
        case PreparingInputShapes: return u"Preparing input shapes";
        case DissolvingBuffers: return u"Dissolving buffers";
        case ProjectingBufferedShapes: return u"Projecting the buffered shapes";
        case ReadingInputFeatures: return u"Reading input features";
        case EndGroupLayerDraw: return u"End of group layer draw: %s";
        case ScaleLine: return u"Scale Line";
        case ScaleText: return u"Scale Text";
        case SingleDivisionScaleBar: return u"Single Division Scale Bar";
        case Sorting: return u"Sorting...";
        case DrawingAnnotation: return u"Drawing annotation in %s...";
        case DrawingBackground: return u"Drawing background...";
        case Canceled: return u"Canceled";
        case DrawingLayer: return u"Drawing %s...";
        case DrawingSelectedFeatures: return u"Drawing selected features in %s...";
        case DrawingGraphicSelection: return u"Drawing graphic selection...";
        case DrawingGraphics: return u"Drawing graphics...";
        case SteppedScaleLine: return u"Stepped Scale Line";
        case StoringBufferedShapes: return u"Storing the buffered shapes";
        case Labels: return u"Labels";
        case BeginLayerDraw: return u"Beginning of layer draw: %s";
        case EndLayerDraw: return u"End of layer draw: %s ";
        case BeginGeographyPhase: return u"Beginning of geography phase.";
        case EndGeographyPhase: return u"End of geography phase.";
        case BeginAnnotationPhase: return u"Beginning of annotation phase.";
        case EndAnnotationPhase: return u"End of annotation phase.";
        case BeginSelectionPhase: return u"Beginning of the selection draw phase.";
        case EndSelectionPhase: return u"End of the selection draw phase.";
        case BeginGraphicSelectionPhase: return u"Beginning of graphics selection draw phase.";
        case EndGraphicSelectionPhase: return u"End of graphics selection draw phase.";
        case BeginCustomPhase: return u"Beginning of the custom draw phase of the map.";
        case EndCustomPhase: return u"End of the custom draw phase of the map.";
        case AlignScaleBarToZero: return u"Align scale bar to zero division";
        case GeneratingTilesForLevel: return u"Generating tiles for level %1 of %2";
        case MapCacheCaption: return u"Map Cache";
    }
    // Reached only by a number cast to TextId that has no case above. The caller gets an empty
    // text, not an error.
    return u"";
}

}  // namespace

void SetLocalizedTexts(HMODULE module) {
    localized_texts = module;
}

String LoadText(TextId id) {
    // The handle is read once into a local, so a SetLocalizedTexts on another thread cannot turn
    // it null between the test and the use.
    if (const HMODULE module = localized_texts) {
        String text = String::LoadStringW(module, static_cast<UINT>(id));
        // An empty result counts as a missing entry. If the module has no string 5446,
        // LoadText(TextId::Legend) goes on to the built-in "Legend", so a partly translated module
        // still gives a text for each number.
        if (!text.empty()) return text;
    }
    return BuiltInText(id);
}

}  // namespace oxar::carto
