/*
 * Shows a small picture of one layer of the map and marks on it the part that the map's own view
 * displays. The work is split in two: RenderPicture draws the layer and its labels off screen into
 * picture_, and Draw paints that stored picture and puts the box or marker on top. Both go by
 * GetOverviewExtent, which keeps the mark in step with the picture. The setters fire the changed
 * event but do not render, so a new layer, label symbol or background shows after the next
 * RenderPicture.
 */
#include "surrounds/overview.h"

#include "framework/device.h"
#include "oxar/carto/active_view.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/lamina/expression_helper.h"
#include "platform/vitra/kx_bitmap.h"
#include "platform/vitra/painting.h"
#include "resources/texts.h"
#include "surrounds/followed_transformation.h"

namespace oxar::carto {
namespace {

constexpr OLE_COLOR kBoxColor = MakeRgb(84, 141, 212);
constexpr OLE_COLOR kOutlineColor = MakeRgb(255, 141, 84);
constexpr int16_t kBoxOpacity = 38;
/// In points; a view that would be smaller shows as the marker.
constexpr double kMarkerSize = 4;

constexpr int16_t kVersionWithBackground = 2;

ComPtr<ISymbol> MakeViewMarker() {
    constexpr double kHairline = -1;
    const auto marker = MakeMarkerSymbol(kOutlineColor, kMarkerSize, kWhite, kHairline);
    if (marker) marker->SetStyle(MarkerStyle::Square);
    return marker.As<ISymbol>();
}

/// The lowest layer that shows data and not graphics.
ComPtr<ILayer> ChooseLayer(IMap* map) {
    // Counts down from the last index, so the first match is the lowest layer; a map without
    // layers starts at -1 and gives null.
    for (int32_t index = Get(map, &IMap::GetLayerCount) - 1; index >= 0; --index) {
        auto layer = Get(map, &IMap::GetLayer, index);
        if (!Supports<IGraphicsLayer>(layer) && !Supports<IGraphicsPhaseLayer>(layer)) return layer;
    }
    return nullptr;
}

/// The symbol itself, or the only layer of a stack; null when it is no simple fill.
ComPtr<ISimpleFillSymbol> SimpleFillOf(IFillSymbol* symbol) {
    const auto stack = As<IMultiLayerFillSymbol>(symbol);
    if (!stack) return As<ISimpleFillSymbol>(symbol);
    // A stack of two or more has no single style to judge, so PutFillSymbol treats it as a fill to
    // be drawn without the filter.
    if (Get(stack, &IMultiLayerFillSymbol::GetLayerCount) != 1) return nullptr;
    return Get(stack, &IMultiLayerFillSymbol::GetLayer, 0).As<ISimpleFillSymbol>();
}

void DrawWith(IDisplay* display, IUnknown* symbol, IGeometry* shape) {
    const auto drawable = As<ISymbol>(symbol);
    if (!drawable) return;
    display->SetSymbol(drawable);
    display->DrawShape(shape);
}

}  // namespace

// The outline is read from fill_, and members are initialised in the order of their declaration,
// so fill_ has to be declared ahead of outline_.
Overview::Overview(IUnknown* outer)
    : SurroundWith(outer),
      fill_(MakeFillSymbol(kBoxColor, kOutlineColor)),
      outline_(Get(fill_, &IFillSymbol::GetOutline)),
      marker_(MakeViewMarker()),
      background_(MakeColor(kWhite)) {}

HRESULT Overview::SetMap(IMap* map) {
    return Guarded([&] {
        // Only an empty name is filled in, so a name that was set or loaded survives a change of
        // map.
        if (map && name_.empty())
            name_ = String::Format(u"%s %s", Get(map, &IMap::GetName), LoadText(TextId::Overview));
        SurroundWith::SetMap(map);
        // A layer already chosen is kept when another map arrives. Unbinding with null drops it,
        // and the next map then gets a fresh choice.
        if (!map || !layer_) layer_ = ChooseLayer(map);
        return S_OK;
    });
}

HRESULT Overview::PutFillSymbol(IFillSymbol* symbol) {
    fill_ = symbol;
    const auto simple = SimpleFillOf(symbol);
    // Only a solid simple fill goes through the filter. The outline is picked out because
    // DrawExtentBox draws it separately in that case; otherwise outline_ keeps its old value,
    // which is then not used.
    fill_is_filtered_ = simple && Get(simple, &ISimpleFillSymbol::GetStyle) == FillStyle::Solid;
    if (fill_is_filtered_) outline_ = Get(simple, &IFillSymbol::GetOutline);
    FireSurroundChanged();
    return S_OK;
}

HRESULT Overview::SetOverviewLayer(ILayer* layer) {
    layer_ = layer;
    FireSurroundChanged();
    return S_OK;
}

HRESULT Overview::SetLabelSymbol(ITextSymbol* symbol) {
    label_symbol_ = symbol;
    FireSurroundChanged();
    return S_OK;
}

HRESULT Overview::SetBackgroundColor(IColor* color) {
    background_ = color;
    FireSurroundChanged();
    return S_OK;
}

void Overview::GetInitialSize(double& width, double& height) {
    width = height = 3 * kPointsPerInch;
}

ComPtr<IEnvelope> Overview::GetOverviewExtent() const {
    auto extent = Get(As<IActiveView>(BoundMap()), &IActiveView::GetFullExtent);
    const auto layer_extent = Get(layer_.As<IGeoDataset>(), &IGeoDataset::GetExtent);
    if (extent && layer_extent) {
        // The layer's extent is brought into the map's spatial reference first, since an
        // intersection of coordinates from two references would mean nothing. Without a layer
        // extent the map's full extent stands.
        layer_extent->Project(Get(BoundMap(), &IMap::GetSpatialReference));
        extent->Intersect(layer_extent);
    }
    return extent;
}

HRESULT Overview::Draw(IDisplay* display, ITrackCancel*, IEnvelope* bounds) {
    if (!display || !bounds) return E_INVALIDARG;
    // The surround holds its map weakly; this reference keeps it alive while event sinks run in
    // the middle of drawing.
    const ComPtr<IMap> map = BoundMap();
    if (!map) return E_FAIL;

    return Guarded([&] {
        FireBeforeDraw(display);
        const RECT rect = DeviceRectOf(display, bounds);
        // The box is given in map coordinates, so the transformation needs the overview's extent
        // before DrawExtentBox. The picture goes by the device rectangle, taken before this
        // change.
        if (const auto transformation = Get(display, &IDisplay::GetTransformation))
            transformation->SetBounds(GetOverviewExtent());
        DrawPicture(display, rect);
        if (const auto view = Get(ScreenTransformationOf(map), &IDisplayTransformation::GetVisibleBounds))
            DrawExtentBox(display, view);
        FireAfterDraw(display);
        return S_OK;
    });
}

void Overview::DrawPicture(IDisplay* display, const RECT& rect) const {
    if (!picture_) return;
    const auto dc = FromOleHandle<HDC>(Get(display, &IDisplay::GetDeviceContext));
    // OLE pictures count their height upwards from the bottom, so the target starts at the bottom
    // edge and has a negative height: with top 10 and bottom 110 it starts at 110 and runs -100.
    picture_->Render(dc, rect.left, rect.bottom, rect.right - rect.left, rect.top - rect.bottom, 0, 0,
                     Get(picture_, &IPicture::GetWidth), Get(picture_, &IPicture::GetHeight), nullptr);
}

void Overview::DrawExtentBox(IDisplay* display, IEnvelope* view) {
    const WKSEnvelope box = BoundsOf(view);
    const double least =
        Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::FromPoints, kMarkerSize);
    // One short side is enough: if 4 points cover 400 map units, a view of 300 by 900 shows as the
    // marker at its centre.
    if (box.Width() < least || box.Height() < least) {
        DrawWith(display, marker_, MakePoint(box.Center()));
    } else if (fill_is_filtered_) {
        DrawFilteredFill(display, view);
        // Drawn after the filter is gone, so the outline keeps its full strength over the
        // see-through fill.
        DrawWith(display, outline_, view);
    } else {
        DrawWith(display, fill_, view);
    }
}

void Overview::DrawFilteredFill(IDisplay* display, IEnvelope* box) {
    // The filter is made at the first use and kept for later draws.
    if (!filter_ && SUCCEEDED(Create(CLSID_SeeThroughFilter, filter_))) filter_->SetOpacity(kBoxOpacity);
    const auto previous = Get(display, &IDisplay::GetFilter);
    display->SetFilter(filter_);
    DrawWith(display, fill_, box);
    // The display belongs to the caller, whose further drawing would otherwise pass through this
    // filter too.
    display->SetFilter(previous);
}

HRESULT Overview::RenderPicture(int32_t width, int32_t height) {
    return Guarded([&] { return MakePicture(width, height); });
}

HRESULT Overview::MakePicture(int32_t width, int32_t height) {
    constexpr int32_t kDefaultPixels = 200;
    constexpr int32_t kBitsPerPixel = 32;
    // Each side falls back by itself: a request for 0 by 150 gives 200 by 150.
    const RECT frame{0, 0, width < 1 ? kDefaultPixels : width, height < 1 ? kDefaultPixels : height};
    KxBitmap bitmap;
    HDC dc = bitmap.Create(frame.right, frame.bottom, kBitsPerPixel) ? bitmap.CreateDCW() : nullptr;
    if (!dc) return E_FAIL;

    // White also serves when there is no background colour, as after loading a version 1 stream.
    Clear(dc, frame, RgbOf(background_).value_or(kWhite));
    if (layer_) OXAR_RETURN_IF_FAILED(DrawLayer(dc, frame));
    bitmap.ReleaseDC();

    PICTDESC description;
    description.hbitmap = bitmap.GetHandle();
    ComPtr<IPicture> picture;
    if (FAILED(OleCreatePictureIndirect(&description, IPicture::kIid, /*owns_handle=*/TRUE, picture.PutVoid())))
        return E_FAIL;
    // The picture now owns the bitmap and will delete it, so the local object has to let go. On
    // the failure path above it still owns the handle and frees it.
    std::ignore = bitmap.Detach();
    return Store(picture_, picture);
}

HRESULT Overview::DrawLayer(HDC dc, const RECT& frame) const {
    const auto extent = GetOverviewExtent();
    const auto display = Create<IDisplay>(CLSID_PlainDisplay);
    const auto transformation = Get(display, &IDisplay::GetTransformation);
    if (!extent || !transformation) return E_FAIL;

    transformation->SetUnits(Get(ScreenTransformationOf(BoundMap()), &IDisplayTransformation::GetUnits));
    transformation->SetBounds(extent);
    // Full and visible bounds are the same, so the whole overview is fitted into the frame.
    transformation->SetVisibleBounds(extent);
    transformation->SetDeviceFrame(&frame);
    transformation->SetResolution(GetDeviceDpiX(dc));

    const auto tracker = Create<ITrackCancel>(CLSID_DisplayCancelTracker);
    const VARIANT_BOOL visible = Get(layer_, &ILayer::GetVisible);
    display->StartDrawing(ToOleHandle(dc), kNoCache);
    // A layer that is switched off in the map must still appear here. The flag sits on the layer
    // object itself, so the old value is put back straight after drawing, whatever Draw returned.
    layer_->SetVisible(VARIANT_TRUE);
    layer_->Draw(LayerPhase::Geography, display, tracker);
    layer_->SetVisible(visible);
    if (label_symbol_) LabelFeatures(display, tracker);
    display->FinishDrawing();
    return S_OK;
}

void Overview::LabelFeatures(IDisplay* display, ITrackCancel* tracker) const {
    const auto layer = layer_.As<IFeatureLayer>();
    const auto filter = Create<IQueryFilter>(CLSID_QueryFilter);
    const auto place = Create<IPoint>(CLSID_Point);
    if (!layer || !filter || !place) return;

    const BString shape_field = Get(Get(layer, &IFeatureLayer::GetFeatureClass), &IFeatureClass::GetShapeFieldName);
    const BString display_field = ExpressionHelper::GetDisplayField(layer);
    // Fetches just the two fields that labelling needs; SetSubFields starts the list and AddField
    // extends it.
    filter->SetSubFields(shape_field);
    filter->AddField(display_field);
    // Shapes arrive in the map's spatial reference, the one that the display's extent is in, so
    // label points need no projection.
    filter->SetOutputSpatialReference(shape_field, Get(BoundMap(), &IMap::GetSpatialReference));

    // A recycling cursor may reuse one row object, so a feature must not be kept beyond its turn
    // in the loop.
    const auto cursor = Get(layer, &IFeatureLayer::Search, filter, /*recycling=*/VARIANT_TRUE);
    int32_t column = -1;
    if (!cursor || FAILED(cursor->FindField(display_field, &column)) || column < 0) return;

    display->SetSymbol(label_symbol_.As<ISymbol>());
    while (const auto feature = Get(cursor, &IFeatureCursor::NextFeature)) {
        const Variant value = Get(feature, &IRow::GetValue, column);
        if (value.vt == VT_NULL) continue;
        // Shapes without IArea, such as points and lines, get no label.
        const auto area = Get(feature, &IFeature::GetShape).As<IArea>();
        if (area && SUCCEEDED(area->QueryLabelPoint(place))) display->DrawText(place, BString(value.ToText()));

        VARIANT_BOOL go_on = VARIANT_TRUE;
        if (tracker && tracker->CheckContinue(&go_on) != S_OK) break;
    }
}

HRESULT Overview::ZoomMapToFeature(int32_t id) {
    if (!layer_) return E_FAIL;
    const auto layer = layer_.As<IFeatureLayer>();
    // S_FALSE tells a layer without features apart from a real failure.
    if (!layer) return S_FALSE;
    const auto features = Get(layer, &IFeatureLayer::GetFeatureClass);
    if (!features) return E_FAIL;

    ComPtr<IFeature> feature;
    OXAR_RETURN_IF_FAILED(features->GetFeature(id, feature.Put()));
    if (!feature) return E_INVALIDARG;

    const auto extent = Get(Get(feature, &IFeature::GetShape), &IGeometry::GetEnvelope);
    const auto view = As<IActiveView>(BoundMap());
    if (!extent || !view) return E_FAIL;
    // The envelope comes in the feature's own reference and must match the map's before the view
    // takes it.
    extent->Project(Get(BoundMap(), &IMap::GetSpatialReference));
    view->SetExtent(extent);
    return S_OK;
}

HRESULT Overview::Load(IStream* stream) {
    StreamReader in(stream);
    const int16_t version = ReadVersionUpTo(in, kVersionWithBackground);
    ReadSurroundPart(in);
    // PutFillSymbol, not a plain assignment, because outline_ and the filter flag are not in the
    // stream and have to be worked out from the symbol.
    if (const auto fill = in.Get<ComPtr<IFillSymbol>>(); in.Ok()) PutFillSymbol(fill);
    OXAR_RETURN_IF_FAILED(in.Read(layer_, label_symbol_, picture_).Result());

    background_.Reset();
    if (version >= kVersionWithBackground) OXAR_RETURN_IF_FAILED(in.Read(background_).Result());
    // The cast picks one of the two IMapSurround bases, since a plain conversion of this would be
    // ambiguous.
    if (BoundMap()) BoundMap()->AddMapSurround(static_cast<IOverview*>(this));
    return S_OK;
}

HRESULT Overview::Save(IStream* stream, BOOL clear_dirty) {
    StreamWriter out(stream, clear_dirty);
    const int16_t version = WriteSurroundVersion(out, {1, 2});
    WriteSurroundPart(out);
    out.Write(fill_, layer_, label_symbol_, picture_);
    // A stream written as version 1 has no place for the background, and Load skips it by the same
    // test.
    if (version >= kVersionWithBackground) out.Write(background_);
    return out.Result();
}

}  // namespace oxar::carto
