/*
 * Carries out commands on the elements selected in a graphics container and draws handles around
 * them. The selection is read from the container whenever it is needed, so no copy has to be kept
 * in step. The commands share one path: Run takes a snapshot, lets the command act on the
 * container, takes a second snapshot and fires the selection event if the two differ. Without a
 * container that supports selection they return E_UNEXPECTED.
 */
#include "suite/elements/element_selection.h"

#include "oxar/suite/units.h"
#include "suite/elements/element.h"

namespace oxar::suite {
namespace {

constexpr OLE_COLOR kHandleFill = MakeRgb(255, 255, 255);
constexpr OLE_COLOR kHandleLine = MakeRgb(0, 120, 215);
constexpr double kLineWidth = 0.75;

/// A thin box with a square on each corner. They keep their size under a reference scale.
void DrawHandles(Canvas& canvas, const WKSEnvelope& bounds) {
    cairo_t* const cairo = canvas.Cairo();
    const double point = canvas.View().Resolution() / kPointsPerInch;
    const double side = kHandleSize * point;
    cairo_set_line_width(cairo, kLineWidth * point);
    canvas.SetColor(kHandleLine);
    if (canvas.AddBox(bounds, side)) cairo_stroke(cairo);

    for (const double x : {bounds.XMin, bounds.XMax}) {
        for (const double y : {bounds.YMin, bounds.YMax}) {
            if (!canvas.IsVisible({x, y, x, y}, side)) continue;
            const WKSPoint corner = canvas.View().ToDevice(WKSPoint{x, y});
            cairo_rectangle(cairo, corner.X - side / 2, corner.Y - side / 2, side, side);
            canvas.SetColor(kHandleFill);
            // The fill keeps the path so that the stroke can outline the same square; the stroke
            // then clears it for the next corner.
            cairo_fill_preserve(cairo);
            canvas.SetColor(kHandleLine);
            cairo_stroke(cairo);
        }
    }
}

}  // namespace

std::vector<ComPtr<IElement>> ElementSelection::Selected() const {
    std::vector<ComPtr<IElement>> selected;
    const auto elements = Get(Selector(), &IGraphicsContainerSelect::GetSelectedElements);
    while (auto element = NextItem(elements)) selected.push_back(std::move(element));
    return selected;
}

// The event depends on the snapshots and not on the result, so a command that fails half-way still
// announces what it changed. The first snapshot holds references, which keeps deleted elements
// alive until the comparison is done.
template <class Command>
HRESULT ElementSelection::Run(Command command) {
    const auto selector = Selector();
    if (!selector) return E_UNEXPECTED;
    return Guarded([&] {
        const auto before = Selected();
        const HRESULT result = command(*selector, before);
        if (Selected() != before) FireEvent(this, &ISelectionEvents::OnSelectionChanged);
        return result;
    });
}

HRESULT ElementSelection::Clear() {
    return Run([](IGraphicsContainerSelect& selector, const auto&) { return selector.UnselectAllElements(); });
}

HRESULT ElementSelection::SelectAll() {
    return Run([](IGraphicsContainerSelect& selector, const auto&) { return selector.SelectAllElements(); });
}

HRESULT ElementSelection::Invert() {
    return Run([](IGraphicsContainerSelect& selector, const auto&) {
        // Has to be fetched before everything is selected. With B selected out of A, B and C,
        // selecting all and then unselecting B leaves A and C.
        const auto former = Get(&selector, &IGraphicsContainerSelect::GetSelectedElements);
        OXAR_RETURN_IF_FAILED(selector.SelectAllElements());
        return selector.UnselectElements(former);
    });
}

HRESULT ElementSelection::Delete() {
    return Run([this](IGraphicsContainerSelect&, const auto& selected) {
        // Walks the snapshot, so deleting cannot disturb the loop. The first failure ends it, and
        // elements already deleted stay deleted.
        for (const auto& element : selected) OXAR_RETURN_IF_FAILED(container_->DeleteElement(element));
        return S_OK;
    });
}

HRESULT ElementSelection::Duplicate() {
    return Run([this](IGraphicsContainerSelect&, const auto& selected) {
        for (const auto& element : selected)
            OXAR_RETURN_IF_FAILED(container_->AddElement(CloneOf(element), kOnTopOfElements));
        return S_OK;
    });
}

HRESULT ElementSelection::Draw(IDisplay* display, ITrackCancel*) {
    if (!display) return E_POINTER;
    return Guarded([&] {
        for (const auto& element : Selected()) {
            const WKSEnvelope bounds = BoundsOn(element, display);
            Canvas canvas(display);
            if (!canvas) return E_UNEXPECTED;
            if (!bounds.IsEmpty()) DrawHandles(canvas, bounds);
        }
        return S_OK;
    });
}

}  // namespace oxar::suite
