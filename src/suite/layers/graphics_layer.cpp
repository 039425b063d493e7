/*
 * Draws, activates, saves and loads the elements of a graphics layer, and lets one such layer hold
 * others as members. GraphicsLayer works on the inherited element list and admits every element
 * again when its spatial reference or display is set. BasicGraphicsLayer passes drawing,
 * projection and attaching on to its members after its own elements, and detaches in the opposite
 * order. Members point back to it without a counted reference, so that pointer must be cleared
 * before it lets them go. Loading reads in exactly the order that saving wrote.
 */
#include "suite/layers/graphics_layer.h"

#include <algorithm>

#include "oxar/carto/map.h"
#include "oxar/suite/cancel.h"
#include "platform/kernos/streams.h"
#include "suite/elements/element.h"

namespace oxar::suite {
namespace {

// Goes ahead of the other contents in the stream, and LoadContents hands it to ReadVersion before
// reading them.
constexpr int16_t kVersion = 1;

}  // namespace

HRESULT GraphicsLayer::Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) {
    if (!display) return E_INVALIDARG;
    if (!HasPhase(phase, LayerPhase::Annotation) || elements_.empty()) return S_OK;
    // A layer that follows another is left out, without an error, at scales where the other is not
    // shown.
    if (follows_associated_ && associated_ && !IsShownAt(associated_, ViewportOf(display).Scale())) return S_OK;
    return Guarded([&] {
        Canvas canvas(display);
        if (!canvas) return E_UNEXPECTED;
        const SeeThroughScope see_through(canvas, settings_.effects.Opacity());
        HRESULT first_failure = S_OK;
        // A copy, since asking the tracker may run a message handler that changes the list.
        for (const auto& element : ElementList(elements_)) {
            // Cancelling is not a failure: the call returns S_OK, or the first failure met up to
            // then.
            if (IsCancelled(tracker)) break;
            const HRESULT result = element->Draw(display, tracker);
            // One element that fails does not keep the others from being drawn; only the first
            // failure is reported.
            if (FAILED(result) && SUCCEEDED(first_failure)) first_failure = result;
        }
        return first_failure;
    });
}

// Tries every element even after a failure, so one bad element does not leave the rest in the old
// reference or off the display.
HRESULT GraphicsLayer::AdmitAll() const {
    HRESULT first_failure = S_OK;
    for (const auto& element : elements_) {
        const HRESULT result = Admit(element);
        if (FAILED(result) && SUCCEEDED(first_failure)) first_failure = result;
    }
    return first_failure;
}

HRESULT GraphicsLayer::SetSpatialReference(ISpatialReference* reference) {
    // Set before AdmitAll, because Admit projects to this member.
    draw_reference_ = reference;
    return AdmitAll();
}

HRESULT GraphicsLayer::SetMap(IMap* map) {
    const auto reference = Get(map, &IMap::GetSpatialReference);
    // A map without a spatial reference leaves the layer's own in place.
    return reference ? SetSpatialReference(reference) : S_OK;
}

HRESULT GraphicsLayer::GetExtent(IEnvelope** extent) {
    OXAR_CLEAR_OUT(extent);
    WKSEnvelope bounds = WKSEnvelope::Empty();
    // Measures the stored geometry and not the footprint on a display, so it works while the layer
    // is detached. Without any bounds, `extent` stays null and the call succeeds.
    for (const auto& element : elements_) bounds.Union(BoundsOf(Get(element, &IElement::GetGeometry)));
    return bounds.IsEmpty() ? S_OK : MakeEnvelope(bounds, draw_reference_).CopyTo(extent);
}

HRESULT GraphicsLayer::Attach(IScreenDisplay* display) {
    if (!display) return E_INVALIDARG;
    // Admit activates elements only when this is set, so it has to come first.
    display_ = display;
    return AdmitAll();
}

HRESULT GraphicsLayer::Detach() {
    for (const auto& element : elements_) element->Deactivate();
    return Store(display_, nullptr);
}

HRESULT GraphicsLayer::QueryBarriersTracked(IScreenDisplay* display, IGeometryCollection* shapes, IEnvelope* area,
                                            ITrackCancel* tracker) {
    if (!shapes) return E_INVALIDARG;
    return Guarded([&] {
        for (const auto& element : ElementList(elements_)) {
            if (IsCancelled(tracker)) break;
            const auto shape = FootprintOn(element, display);
            // The area is tested against bounding boxes only, so a shape that merely comes near it
            // may be included. A null area takes every shape that is not empty.
            if (IsEmptyGeometry(shape) || (area && !BoundsOf(shape).Intersects(BoundsOf(area)))) continue;
            OXAR_RETURN_IF_FAILED(shapes->AddGeometry(shape, nullptr, nullptr));
        }
        return S_OK;
    });
}

HRESULT GraphicsLayer::SaveContents(IStream* stream) {
    StreamWriter out(stream);
    out.WriteVersion({kVersion});
    // This sequence is the stored format; a change here needs the same change in LoadContents and
    // a way to tell the old layout.
    return out.Write(draw_reference_, associated_, follows_associated_, barrier_weight_, elements_).Result();
}

HRESULT GraphicsLayer::LoadContents(IStream* stream) {
    return Guarded([&] {
        StreamReader in(stream);
        ElementList loaded;
        in.ReadVersion(kVersion);
        in.ReadOrSkip(draw_reference_).ReadOrSkip(associated_).Read(follows_associated_, barrier_weight_);
        // One element of a class that we do not have does not cost the others.
        for (int32_t left = in.ReadCount(); left > 0 && in.Ok(); --left) {
            ComPtr<IElement> element;
            in.ReadOrSkip(element);
            if (element) loaded.push_back(std::move(element));
        }
        // The present elements are given up only after the new ones have been read without error.
        OXAR_RETURN_IF_FAILED(in.Result());
        OXAR_RETURN_IF_FAILED(DeleteAllElements());
        elements_ = std::move(loaded);
        // The loaded elements went into the list without AddElement, so they are admitted here.
        // Without a display this waits for Attach.
        return display_ ? AdmitAll() : S_OK;
    });
}

// A member may outlive this layer if someone else holds it, and would then announce its selection
// changes to a destroyed parent.
BasicGraphicsLayer::~BasicGraphicsLayer() {
    DropMembers();
}

void BasicGraphicsLayer::DropMembers() {
    for (const auto& member : std::exchange(members_, {})) member->SetParent(nullptr);
}

HRESULT BasicGraphicsLayer::Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) {
    OXAR_RETURN_IF_FAILED(DrawOwnElements(phase, display, tracker));
    const double scale = ViewportOf(display).Scale();
    // Drawing may run handlers that change the members. An index checked against the current size
    // survives that where an iterator would not, and the counted copy keeps the member alive
    // during its own draw.
    for (size_t i = 0; i < members_.size(); ++i) {
        const ComPtr<ILayer> member = members_[i];
        if (IsShownAt(member, scale)) OXAR_RETURN_IF_FAILED(member->Draw(phase, display, tracker));
    }
    return S_OK;
}

HRESULT BasicGraphicsLayer::SetSpatialReference(ISpatialReference* reference) {
    HRESULT result = GraphicsLayer::SetSpatialReference(reference);
    for (const auto& member : members_) {
        // Every member gets the reference even if an earlier one failed; the last failure is the
        // one returned.
        if (const HRESULT own = member->SetSpatialReference(reference); FAILED(own)) result = own;
    }
    return result;
}

HRESULT BasicGraphicsLayer::Attach(IScreenDisplay* display) {
    OXAR_RETURN_IF_FAILED(GraphicsLayer::Attach(display));
    for (const auto& member : members_) OXAR_RETURN_IF_FAILED(member->Attach(display));
    return S_OK;
}

HRESULT BasicGraphicsLayer::Detach() {
    for (const auto& member : members_) member->Detach();
    return GraphicsLayer::Detach();
}

HRESULT BasicGraphicsLayer::AddMember(GraphicsLayer* member) {
    members_.emplace_back(member);
    member->SetParent(this);
    // Null while no screen display is attached; the member then gets its display when Attach
    // passes it on.
    const auto screen = display_.As<IScreenDisplay>();
    return screen ? member->Attach(screen) : S_OK;
}

HRESULT BasicGraphicsLayer::AddGraphicsLayer(BSTR name, ILayer* associated, IGraphicsLayer** layer) {
    if (layer) *layer = nullptr;
    return Guarded([&] {
        const auto member = Make<GraphicsLayer>(nullptr);
        OXAR_RETURN_IF_FAILED(member->SetAssociatedLayer(associated));
        // Without an associated layer there is nothing to follow, and the new layer shows at any
        // scale its parent allows.
        member->SetFollowsAssociatedLayer(ToVariantBool(associated != nullptr));
        member->SetName(name);
        // Set before AddMember, so the member already has its parent's reference when it is
        // attached.
        member->SetSpatialReference(draw_reference_);
        OXAR_RETURN_IF_FAILED(AddMember(member));
        return layer ? member.CopyTo(layer) : S_OK;
    });
}

HRESULT BasicGraphicsLayer::GetMember(int32_t index, ILayer** layer) {
    OXAR_CLEAR_OUT(layer);
    return index >= 0 && index < std::ssize(members_) ? members_[static_cast<size_t>(index)].CopyTo(layer)
                                                      : E_INVALIDARG;
}

HRESULT BasicGraphicsLayer::SaveContents(IStream* stream) {
    StreamWriter out(stream);
    out.Check(GraphicsLayer::SaveContents(stream));
    // The count and the members follow the layer's own contents, and LoadContents relies on that
    // order.
    out.Write(static_cast<int32_t>(members_.size()));
    for (const auto& member : members_) out.Write(member->AsUnknown());
    return out.Result();
}

HRESULT BasicGraphicsLayer::LoadContents(IStream* stream) {
    return Guarded([&] {
        StreamReader in(stream);
        in.Check(GraphicsLayer::LoadContents(stream));
        DropMembers();
        for (int32_t left = in.ReadCount(); left > 0 && in.Ok(); --left) {
            const auto member = Make<GraphicsLayer>(nullptr);
            // Loads into a layer made here, because AddMember needs a GraphicsLayer and not just
            // some stored object.
            in.Check(LoadObjectInto(member, stream));
            // A member that was read only in part is not added, and the error ends the loop.
            // Members added before it remain.
            if (in.Ok()) in.Check(AddMember(member));
        }
        return in.Result();
    });
}

}  // namespace oxar::suite
