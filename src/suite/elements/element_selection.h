/// The selected elements of a view, as one object that can draw itself.
#pragma once

#include <vector>

#include "framework/connection_helper.h"
#include "framework/connection_points.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/selection.h"

namespace oxar::suite {

/// The container keeps the selection; this object gives it commands, and announces their effect.
class ElementSelection final
    : public Implements<ConnectionPointContainer, ISelection, IElementSelection, IElementSelectionBinding> {
public:
    OXAR_CLASS(ElementSelection, CLSID_ElementSelection);
    // Listeners can connect only to events registered here, and Run fires this one.
    explicit ElementSelection(IUnknown* outer) : Implements(outer) { AddConnectionPoint(ISelectionEvents::kIid); }

    HRESULT CanClear(VARIANT_BOOL* can) override { return HasSelection(can); }
    HRESULT HasSelection(VARIANT_BOOL* has) override { return CopyOut(!Selected().empty(), has); }
    // Asks only whether the container supports selection, so an empty container also answers yes.
    HRESULT CanSelectAll(VARIANT_BOOL* can) override { return CopyOut(Selector() != nullptr, can); }
    HRESULT CanInvert(VARIANT_BOOL* can) override { return CanSelectAll(can); }
    HRESULT CanDelete(VARIANT_BOOL* can) override { return HasSelection(can); }
    HRESULT Clear() override;
    HRESULT SelectAll() override;
    HRESULT Invert() override;
    HRESULT Delete() override;
    HRESULT Duplicate() override;
    HRESULT Draw(IDisplay* display, ITrackCancel* tracker) override;

    HRESULT GetGraphicsContainer(IGraphicsContainer** container) override { return CopyOut(container_, container); }
    // Fires no event, even if the new container has a different selection.
    HRESULT SetGraphicsContainer(IGraphicsContainer* container) override { return Store(container_, container); }

private:
    // Null when no container is bound or it cannot select; Run checks this before a command
    // touches the container.
    ComPtr<IGraphicsContainerSelect> Selector() const { return As<IGraphicsContainerSelect>(container_); }
    std::vector<ComPtr<IElement>> Selected() const;

    // Defined in the source file, so only code there can instantiate it.
    template <class Command>
    HRESULT Run(Command command);

    // A plain pointer, which keeps nothing alive by itself: the container has to outlive this
    // binding, or be replaced by null before it goes.
    IGraphicsContainer* container_ = nullptr;
};

// Receives the selection event as a listener and hands it on through ForwardEvent.
class SelectionEventsConnector final : public ConnectionHelper<ISelectionEvents> {
public:
    OXAR_CLASS(SelectionEventsConnector, CLSID_SelectionEventsConnector);
    using ConnectionHelper::ConnectionHelper;

    HRESULT OnSelectionChanged() override { return ForwardEvent(&ISelectionEvents::OnSelectionChanged); }
};

}  // namespace oxar::suite
