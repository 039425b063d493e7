// Drawing one layer in one of its phases, and what every phase needs around that.

#include <algorithm>

#include "map/map.h"
#include "mapview/draw_log.h"
#include "mapview/draw_scopes.h"
#include "mapview/layer_traits.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/geometry_operators.h"
#include "oxar/suite/process_environment.h"
#include "platform/vitra/geometry_helpers.h"

namespace oxar::carto {

namespace {

constexpr int32_t kLayerFailureReportCode = 10003;

/// Has the layer draw itself. A failure goes, under the layer's name, to the log and the thread's error information.
bool DrawAndCollectErrors(ILayer* layer, const BString& name, LayerPhase phase, const DrawPass& pass,
                          const ServerLogger& logger) {
    const String prefix = String::Format(u"%s: ", name);
    ErrorCollectionHelper errors(prefix);
    if (SUCCEEDED(layer->Draw(phase, pass.display, pass.tracker))) return true;

    if (logger.WillLog(kErrorLogLevel)) {
        String message = prefix;
        AppendErrorInfoText(message, false);
        logger.LogMessage(kErrorLogLevel, kDrawLogSource, kLayerFailedCode, message);
    }
    errors.SetErrorInfo();
    return false;
}

/// Only a server process has someone to report to.
void ReportLayerFailure(const BString& name) {
    const auto extension = Get(Create<IProcessEnvironment>(CLSID_ProcessEnvironment),
                               &IProcessEnvironment::FindExtension, MakeUid(IServerExtension::kIid));
    const auto reporter = Get(extension.As<IServerExtension>(), &IServerExtension::GetReporter);
    if (!reporter) return;
    String message = String::Format(u"Failed to draw layer %s", name);
    AppendErrorInfoText(message, true);
    reporter->Report(kErrorLogLevel, kLayerFailureReportCode, BString(message));
}

ComPtr<IGeometry> ClipAreaOf(IDisplay* display) {
    return Get(As<IDisplayClipArea>(display), &IDisplayClipArea::GetClipArea);
}

}  // namespace

void Map::ForEachLayer(LayerRange range, const DrawPass& pass, const LayerVisitor& visit) const {
    const int32_t top = std::max(range.top, 0);
    for (int32_t index = std::min(range.bottom, LayerCount() - 1); index >= top && pass.go; --index) {
        if (index >= LayerCount()) continue;
        const ComPtr<ILayer> layer = layers_[index];
        visit(index, layer);
    }
}

void Map::DrawLayer(int32_t index, ILayer* layer, LayerPhase phase, DrawPass& pass) {
    const bool geography = phase == LayerPhase::Geography;
    const BString name = Get(layer, &ILayer::GetName);
    const auto log = LogDrawStep(Supports<IGroupLayer>(layer) ? kGroupLayerStep : kLayerStep, name.View(), geography);
    DrawingProgressText(pass.tracker, phase, layer);
    if (!SupportsPhase(layer, phase)) return;

    layer->SetSpatialReference(reference_.current);
    {
        const GdiCommentScope comment(phase != LayerPhase::Selection && WantsGdiComments(pass.display), pass.display,
                                      layer);
        const bool drawn = (geography && IsDrawnByCachedMap(layer, pass)) ||
                           DrawAndCollectErrors(layer, name, phase, pass, draw_.logger);
        if (!drawn && StopsOnLayerFailure()) {
            ReportLayerFailure(name);
            throw DrawFailure();
        }
    }
    if (display_.per_layer_notices) {
        FireEvent(this, &IActiveViewEvents::OnAfterItemDraw, static_cast<int16_t>(index), pass.display, phase);
    }
}

LayerList Map::LayersWantingDrawNotices() {
    LayerList layers;
    const auto found =
        Get(this, &IBasemapLayerContainer::GetBasemapLayers, MakeUid(IDrawNotices::kIid), VARIANT_TRUE, VARIANT_TRUE);
    while (auto layer = NextItem(found)) layers.push_back(std::move(layer));
    return layers;
}

bool Map::ApplyDisplayClip(IDisplay* display) {
    ComPtr<IGeometry> clip = clip_.geometry ? clip_.geometry : frame_.admin_geometry;
    if (clip_.geometry && frame_.admin_geometry) SafeIntersect(frame_.admin_geometry, clip_.geometry, clip.Put());
    if (!clip) {
        display->SetClipGeometry(nullptr);
        return true;
    }

    if (Get(clip.As<IRelationalOperator>(), &IRelationalOperator::Disjoint, ClipAreaOf(display))) return false;
    display->SetClipGeometry(clip);
    return !Get(ClipAreaOf(display), &IGeometry::IsEmpty);
}

SavedClip Map::LiftClipForExemptLayer(IDisplay* display, ILayer* layer) {
    if (!clip_.geometry || !IsClipLayer(layer)) return {};
    auto clip = Get(display, &IDisplay::GetClipGeometry);
    display->SetClipGeometry(frame_.admin_geometry);
    return {display, std::move(clip)};
}

DrawLogScope Map::LogDrawStep(const DrawStep& step, std::u16string_view layer_name, bool enabled) {
    const bool logged = enabled && draw_.logger.WillLog(kDetailLogLevel);
    const auto text = [&](TextId id) { return logged ? FormatText(id, layer_name) : String(); };
    return {&draw_.logger, draw_.log_settings,  step.begin_code, text(step.begin_text),
            step.end_code, text(step.end_text), enabled};
}

void Map::FireAfterDraw(IDisplay* display, ViewPhase phase) {
    FireEvent(this, &IActiveViewEvents::OnAfterDraw, display, phase);
}

}  // namespace oxar::carto
