// The life of the view: built with the map, bound to a window between activation and deactivation, and torn down.

#include "map/map.h"
#include "mapview/draw_scopes.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/kernos/settings.h"
#include "platform/os/windows.h"

namespace oxar::carto {

namespace {

constexpr const WCHAR* kDynamicDisplayKey = u"SOFTWARE\\OXAR\\DynamicDisplay";

/// Gives the watched selection its container, or takes it away.
void BindWatchedSelection(SelectionState& selections, IGraphicsContainer* container) {
    const auto binding = selections.watched.As<IElementSelectionBinding>();
    if (!binding) return;
    binding->SetGraphicsContainer(container);
    // Erasing first keeps a binding in the list at most once, even if it is bound twice in a row.
    // With a null container, nothing is put back.
    std::erase(selections.bound, binding);
    if (container) selections.bound.push_back(binding);
}

/// A selection that was replaced while the view was active missed the deactivation, and may outlive the map.
void UnbindSelections(SelectionState& selections, IGraphicsContainer* container) {
    if (auto own = selections.own_elements.As<IElementSelectionBinding>()) selections.bound.push_back(std::move(own));
    // The list is emptied before the walk. The map's own selection may be in it twice, but the
    // second time its container is already null and the test below passes it over.
    for (const auto& binding : std::exchange(selections.bound, {})) {
        // A selection that has since been given another container is left alone.
        if (Get(binding, &IElementSelectionBinding::GetGraphicsContainer) == container)
            binding->SetGraphicsContainer(nullptr);
    }
}

void DropPageFrame(IDisplayTransformation* transformation) {
    if (const auto frame = As<ITransformationFrame>(transformation)) frame->SetFrameInches(nullptr);
}

}  // namespace

void Map::InitializeView() {
    Create(CLSID_ScreenDisplay, display_.screen);
    Create(CLSID_DisplayCancelTracker, display_.own_tracker);
    Create(CLSID_DisplayEventsHelper, display_.display_events_connector);
    // From here on the screen display reports its events to the map, until `TearDownView` ends the
    // connection.
    if (display_.screen && display_.display_events_connector) {
        display_.display_events_connector->AdviseSource(AsInnerUnknown(), IDisplayEvents::kIid, display_.screen);
    }
    Create(CLSID_LogSettings, draw_.log_settings);

    extents_.history = Make<ExtentStack>(AsMap());
    extents_.full = MakeEnvelope();
    map_cache_.extent = MakeEnvelope();

    // Both start as the same object. A host may replace `features`, while `own_features` stays
    // with the map for the teardown.
    selection_.features = selection_.own_features = Make<MapSelection>(AsMap());
    selection_.current_elements = selection_.own_elements = Create<ISelection>(CLSID_ElementSelection);

    dynamic_.show_navigator = ToVariantBool(GetRegInt(kDynamicDisplayKey, u"ShowNavigator", 0) != 0);
    // The present value is passed as the default, so a missing setting leaves the placement at 7.
    dynamic_.navigator_placement = GetRegInt(kDynamicDisplayKey, u"NavigatorPlacement", dynamic_.navigator_placement);
}

void Map::TearDownView() {
    NotifyBlender();
    // This forces a real deactivation however many activations are still open: a count of 3
    // becomes 1, and `DeactivateView` brings it to 0.
    display_.activation_count = 1;
    DeactivateView();

    if (display_.screen && display_.display_events_connector)
        display_.display_events_connector->UnadviseSource(display_.screen);
    if (const auto overlays = display_.screen.As<IScreenDisplayOverlays>()) overlays->SetOverlaysCallback(nullptr);
    if (selection_.watched && selection_.watched_connector)
        selection_.watched_connector->UnadviseSource(selection_.watched);
    // `DeactivateView` has released only the selection being watched, so the others that still
    // point to this map are released here.
    UnbindSelections(selection_, this);
    // The selection and the extent history were built with a pointer to the map. Others may still
    // hold them, so both must drop it before the map goes.
    selection_.own_features->ForgetMap();
    extents_.history->ForgetOwner();
}

HRESULT Map::ActivateView(OLE_HANDLE window) {
    if (!display_.screen) return E_FAIL;
    // Only the first activation binds a window; later ones just raise the count, and the window
    // they pass is ignored. Two activations need two deactivations.
    if (++display_.activation_count > 1) return S_OK;

    const BusyScope busy(display_.screen);
    const bool managed = IsDisplayManaged();
    BindToWindow(window, managed);
    EnsureBlender();
    if (display_.blender) display_.blender->Attach(display_.screen);
    // On a managed display the test stops at its first part, so the wish to restore dynamic mode
    // stays for a later activation in a window.
    if (!managed && std::exchange(dynamic_.restore, false) && !dynamic_.on) SetDynamicMode(VARIANT_TRUE);

    AssignLayerCaches();
    for (const auto& graphics : TopLevelGraphicsLayers()) graphics->Attach(display_.screen);
    ListenToTransformation();
    BindWatchedSelection(selection_, this);

    UpdateStoredExtent(false);
    // This mirrors `DeactivateView`, which saves a view state only for a display that is not
    // managed.
    if (!managed) RestoreViewState();
    display_.view_active = VARIANT_TRUE;
    return S_OK;
}

HRESULT Map::DeactivateView() {
    if (!display_.screen) return E_FAIL;
    if (--display_.activation_count > 0) return S_OK;
    // A surplus call would leave -1 here, and the next activation would then reach only 0 instead
    // of 1.
    display_.activation_count = 0;
    // A view that never became active has nothing to undo. Clearing the flag here also keeps the
    // steps below from running twice.
    if (!std::exchange(display_.view_active, VARIANT_FALSE)) return S_OK;

    if (dynamic_.on) {
        dynamic_.restore = true;
        SetDynamicMode(VARIANT_FALSE);
    }
    if (IsDisplayManaged()) {
        DropPageFrame(Transformation());
    } else {
        // The state is saved while the window, its caches and the transformation's listener are
        // still in place.
        SaveViewState();
    }

    if (const auto& connector = display_.transformation_events_connector) connector->UnadviseSource(Transformation());
    BindWatchedSelection(selection_, nullptr);
    for (const auto& graphics : TopLevelGraphicsLayers()) graphics->Detach();
    RemoveLayerCaches();
    // The list keeps one entry for each top-level layer, so layer indexes stay valid while there
    // are no caches.
    caches_.layer_ids.assign(layers_.size(), kNoCache);
    if (display_.blender) display_.blender->Detach();
    display_.screen->SetWindow(0);
    return S_OK;
}

HRESULT Map::IsActive(VARIANT_BOOL* active) {
    return CopyOut(display_.view_active, active);
}

void Map::BindToWindow(OLE_HANDLE window, bool managed) {
    IScreenDisplay* const screen = display_.screen;
    const auto transformation = Transformation();
    transformation->SetSpatialReference(reference_.current);

    // A display with a window of its own must shed what a page may have left on it, both frame and
    // parent. It then takes the window's client area, which starts at 0, 0, as its device frame.
    if (!managed) {
        DropPageFrame(transformation);
        if (const auto child = transformation.As<ITransformationParent>()) child->SetParent(nullptr);
        RECT client{};
        GetClientRect(FromOleHandle<HWND>(window), &client);
        transformation->SetDeviceFrame(&client);
    }
    // A managed display shares its window, so it shows no scroll bars of its own whatever the
    // map's setting is.
    screen->SetShowScrollBars(managed ? VARIANT_FALSE : display_.show_scroll_bars);
    screen->SetSharesWindow(ToVariantBool(managed));
    if (const auto overlays = As<IScreenDisplayOverlays>(screen); overlays && managed)
        overlays->SetDrawOverlays(VARIANT_FALSE);
    // The window comes last, when the frame, the scroll bars and the sharing are already settled.
    screen->SetWindow(window);
}

void Map::ListenToTransformation() {
    auto& connector = display_.transformation_events_connector;
    if (connector) {
        // A connector from an earlier activation is unhooked first, so that one change is not
        // reported to the map twice.
        connector->UnadviseSource(Transformation());
    } else if (FAILED(Create(CLSID_TransformEventsHelper, connector))) {
        // Without the helper the activation still goes on, but the map does not hear of changes to
        // the transformation through it.
        return;
    }
    connector->AdviseSource(static_cast<ITransformEvents*>(this), ITransformEvents::kIid, Transformation());
}

std::vector<ComPtr<IGraphicsLayer>> Map::TopLevelGraphicsLayers() const {
    std::vector<ComPtr<IGraphicsLayer>> found;
    for (const auto& layer : layers_) {
        if (auto graphics = layer.As<IGraphicsLayer>()) found.push_back(std::move(graphics));
    }
    // The basic graphics layer is not in the layer list, so it is added at the end. Attaching and
    // detaching both use this result and so cover the same kinds of layer.
    if (graphics_.basic) found.push_back(graphics_.basic);
    return found;
}

bool Map::IsDisplayManaged() const {
    return Get(display_.screen, &IScreenDisplay::GetManaged);
}

}  // namespace oxar::carto
