/*
 * Keeps the whole arrow in one marker element, whose symbol carries its angle, colour and size.
 * The symbol is read as a copy, so a change takes effect once the copy is set on the element
 * again, which ChangeSymbol does. Draw first lets the base's update cycle bring the element up to
 * date, with BuildElements and ResizeToBounds as its hooks, and then draws the element itself
 * between the two draw events.
 */
#include "surrounds/marker_north_arrow.h"

#include <algorithm>

namespace oxar::carto {
namespace {

constexpr const WCHAR* kArrowFont = u"OXAR North";
constexpr int32_t kArrowCharacter = 46;

constexpr int16_t kVersionWithElement = 2;

}  // namespace

MarkerNorthArrow::MarkerNorthArrow(IUnknown* outer) : Implements(outer) {
    SetDefaultMarker();
}

void MarkerNorthArrow::SetDefaultMarker() {
    const auto symbol = Create<ICharacterMarkerSymbol>(CLSID_CharacterMarkerSymbol);
    const auto element = marker_.As<IElement>();
    if (!symbol || !element) return;

    // SetFont follows the rename so that the new name counts even if GetFont gave out a copy.
    if (const auto font = Get(symbol, &ICharacterMarkerSymbol::GetFont).As<IFont>()) {
        font->SetName(BString(kArrowFont));
        symbol->SetFont(font.As<IFontDisp>());
    }
    symbol->SetCharacterIndex(kArrowCharacter);
    symbol->SetSize(kDefaultSize);
    element->SetGeometry(MakePoint({0, 0}));
    marker_->SetSymbol(symbol);
}

// Reads, changes and writes back, since the setter alone would touch only the copy. It neither
// marks the elements out of date nor fires an event; SetSize does both itself afterwards.
template <class Value>
void MarkerNorthArrow::ChangeSymbol(HRESULT (IMarkerSymbol::*setter)(Value), Value value) {
    const auto symbol = Symbol();
    if (!symbol) return;
    (symbol.Get()->*setter)(value);
    marker_->SetSymbol(symbol);
}

void MarkerNorthArrow::RecomputeAngle() {
    BaseNorthArrow::RecomputeAngle();
    ChangeSymbol(&IMarkerSymbol::SetAngle, angle_);
}

void MarkerNorthArrow::PutColor(IColor* color) {
    ChangeSymbol(&IMarkerSymbol::SetColor, color);
}

HRESULT MarkerNorthArrow::GetSize(double* points) {
    if (!points) return E_POINTER;
    // The symbol's own size wins and refreshes size_, which is the answer by itself when there is
    // no symbol.
    if (const auto symbol = Symbol()) symbol->GetSize(&size_);
    return CopyOut(size_, points);
}

HRESULT MarkerNorthArrow::SetSize(double points) {
    // An unchanged size ends here, without a rebuild or an event.
    if (points == Get(Symbol(), &IMarkerSymbol::GetSize)) return S_OK;
    ChangeSymbol(&IMarkerSymbol::SetSize, points);
    size_ = points;
    SetDirtyAndNotify();
    return S_OK;
}

HRESULT MarkerNorthArrow::SetMarkerSymbol(IMarkerSymbol* symbol) {
    if (!symbol) return E_INVALIDARG;
    if (marker_) marker_->SetSymbol(symbol);
    SetDirtyAndNotify();
    return S_OK;
}

HRESULT MarkerNorthArrow::Applies(IUnknown* property, VARIANT_BOOL* applies) {
    const auto marker = marker_.As<IPropertySupport>();
    return marker ? marker->Applies(property, applies) : CopyOut(false, applies);
}

HRESULT MarkerNorthArrow::GetCurrent(IUnknown* property, IUnknown** current) {
    const auto marker = marker_.As<IPropertySupport>();
    return marker ? marker->GetCurrent(property, current) : CopyOut(nullptr, current);
}

HRESULT MarkerNorthArrow::Apply(IUnknown* property, IUnknown** previous) {
    const auto marker = marker_.As<IPropertySupport>();
    if (!marker) return E_FAIL;
    OXAR_RETURN_IF_FAILED(marker->Apply(property, previous));
    // Runs for its side effects: the element has already taken the property, and this marks the
    // elements out of date and fires the changed event.
    SetMarkerSymbol(Symbol());
    // The new symbol decides the size, whatever the page had asked for.
    requested_bounds_ = WKSEnvelope::Empty();
    return S_OK;
}

void MarkerNorthArrow::GetInitialSize(double& width, double& height) {
    const WKSEnvelope box = GetElementBounds(marker_.As<IElement>(), MakeMeasuringDisplay());
    width = box.IsEmpty() ? 0 : box.Width();
    height = box.IsEmpty() ? 0 : box.Height();
}

void MarkerNorthArrow::BuildElements(IDisplay* display, IEnvelope* bounds) {
    elements_.clear();
    const auto element = marker_.As<IElement>();
    if (!element) return;
    if (const WKSEnvelope box = BoundsOf(bounds); !box.IsEmpty()) element->SetGeometry(MakePoint(box.Center()));
    element->Activate(display);
    // The list shares the element with marker_, so what the base does to the listed element also
    // reaches what Draw draws.
    elements_.push_back(element);
}

void MarkerNorthArrow::ResizeToBounds(const WKSEnvelope& from, oxarUnits from_units, const WKSEnvelope& to,
                                      oxarUnits to_units) {
    const double sx = to.Width() / from.Width();
    const double sy = to.Height() / from.Height();
    // The smaller ratio keeps the proportions and stays inside the box: from 100 by 50 to 200 by
    // 75 the ratios are 2 and 1.5, so the marker grows by 1.5 to 150 by 75.
    const double factor = std::min(sx, sy);
    const auto transform = marker_.As<ITransform2D>();
    if (from_units != to_units || !IsUsableFactor(sx) || !IsUsableFactor(sy) || factor == 1 || !transform) return;

    // Once the centres coincide, scaling about the target's centre leaves the position alone.
    transform->Move(to.Center().X - from.Center().X, to.Center().Y - from.Center().Y);
    transform->Scale(MakePoint(to.Center()), factor, factor);
    size_ = Get(Symbol(), &IMarkerSymbol::GetSize);
    SetDirtyAndNotify();
}

HRESULT MarkerNorthArrow::Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) {
    if (!display || !bounds) return E_INVALIDARG;
    return Guarded([&] {
        UpdateElements(display, bounds);
        FireBeforeDraw(display);
        if (const auto element = marker_.As<IElement>()) element->Draw(display, tracker);
        FireAfterDraw(display);
        return S_OK;
    });
}

HRESULT MarkerNorthArrow::Load(IStream* stream) {
    StreamReader in(stream);
    const int16_t version = ReadAnyVersion(in);
    ReadArrowPart(in);
    if (version >= kVersionWithElement) {
        // A null element in the stream leaves the constructor's marker in place.
        if (auto marker = in.Get<ComPtr<IMarkerElement>>()) marker_ = std::move(marker);
    } else {
        // The value is read to move the stream on to the symbol.
        in.Get<int32_t>();  // No longer used.
        const auto symbol = in.Get<ComPtr<IMarkerSymbol>>();
        if (symbol && marker_) marker_->SetSymbol(symbol);
    }
    return in.Result();
}

HRESULT MarkerNorthArrow::Save(IStream* stream, BOOL clear_dirty) {
    StreamWriter out(stream, clear_dirty);
    WriteSurroundVersion(out, {kVersionWithElement});
    WriteArrowPart(out);
    return out.Write(marker_).Result();
}

}  // namespace oxar::carto
