/// The legend's properties and its list of items.

#include "surrounds/legend/legend.h"

#include <algorithm>

#include "platform/kernos/activation.h"
#include "platform/kernos/settings.h"
#include "platform/lamina/legends.h"
#include "resources/images.h"
#include "resources/texts.h"
#include "surrounds/legend/legend_format.h"

namespace oxar::carto {
namespace {

/// The layer's own item, else the default one, else the first of the category that accepts the layer.
ComPtr<ILegendItem> FindItemFor(ILayer* layer) {
    if (auto own = Get(As<ILegendInfo>(layer), &ILegendInfo::GetLegendItem)) return own;
    if (auto item = Create<ILegendItem>(CLSID_DefaultLegendItem); Get(item, &ILegendItem::AcceptsLayer, layer))
        return item;
    // Each step creates an item just to ask it about the layer, so the category is walked only
    // after the other two sources have failed.
    CategoryMgr category(CATID_LegendItems);
    while (auto item = category.CreateNext<ILegendItem>()) {
        if (Get(item, &ILegendItem::AcceptsLayer, layer)) return item;
    }
    return nullptr;
}

/// Whether the layer has several classes under a heading, which would not say whose they are.
bool NeedsItsName(ILayer* layer) {
    const auto groups = LegendGroupsOf(layer);
    return std::any_of(groups.begin(), groups.end(), [&](ILegendGroup* group) {
        // Two groups count as several even with one class each. A single group with a heading
        // needs the name if it has 3 classes, but not if it has 1.
        const bool several = groups.size() > 1 || Get(group, &ILegendGroup::GetClassCount) > 1;
        const bool titled = Get(As<ILegendGroupTitle>(group), &ILegendGroupTitle::GetHasTitle) ||
                            !Get(group, &ILegendGroup::GetHeading).View().empty();
        return several && titled;
    });
}

/// Shows the layer's name at a size halfway between the legend's title and the headings.
void ShowLayerName(ILegendItem* item, ITextSymbol* title) {
    item->SetShowsName(VARIANT_TRUE);
    const auto name = Get(item, &ILegendItem::GetNameSymbol);
    const auto heading = Get(item, &ILegendItem::GetHeadingSymbol);
    // The name stays switched on even if a symbol is missing; only its size is then left as it
    // was.
    if (!name || !heading || !title) return;
    // A title of 14 and a heading of 10 give a name of 12.
    name->SetSize((Get(title, &ITextSymbol::GetSize) + Get(heading, &ITextSymbol::GetSize)) / 2);
    // Set back explicitly, since the getter may have handed out a copy, and the new size would
    // then be lost.
    item->SetNameSymbol(name);
}

}  // namespace

Legend::Legend(IUnknown* outer)
    : SurroundWith(outer),
      format_(Make<LegendFormat>()),
      title_(LoadText(TextId::LegendTitle)),
      right_to_left_(ToVariantBool(OXARLocale::IsRightToLeft())),
      icon_(LoadImageBitmap(ImageId::Legend)),
      measure_display_(Create<IDisplay>(CLSID_PlainDisplay)) {
    name_ = LoadText(TextId::Legend);
}

Legend::~Legend() {
    // A base destructor could no longer reach this override, so the legend disconnects here, while
    // its own members still exist. The qualified name states which version runs, as virtual calls
    // in a destructor go no further down.
    Legend::DisconnectFromMap();
}

// The argument is evaluated before the call, so in Changed(Store(...)) the new value is already in
// place when listeners are told.
HRESULT Legend::Changed(HRESULT result) {
    SetDirtyAndNotify();
    return result;
}

HRESULT Legend::SetFormat(ILegendFormat* format) {
    // Turning null away here is what keeps format_ set for the rest of the class.
    if (!format) return E_INVALIDARG;
    return SameObject(format, format_) ? S_OK : Changed(Store(format_, format));
}

// One fixed side is enough, and 0 means not fixed: 0 by 50 gives true, 0 by 0 gives false.
bool Legend::FormatHasFixedFrame() const {
    const auto format = format_.As<ILegendFormat2>();
    return Get(format, &ILegendFormat2::GetFixedFrameWidth) != 0 ||
           Get(format, &ILegendFormat2::GetFixedFrameHeight) != 0;
}

HRESULT Legend::SetUsesReferenceScale(VARIANT_BOOL uses) {
    return uses == following_.reference_scale ? S_OK : Changed(Store(following_.reference_scale, uses));
}

HRESULT Legend::SetFitsFrame(VARIANT_BOOL fits) {
    // The flag becomes the opposite of the setting. GetBoundsFlag consults it only while fitting
    // is on and answers VARIANT_TRUE otherwise, so switching fitting on starts it at false.
    bounds_flag_ = ToVariantBool(!fits);
    return Changed(Store(fitting_.on, fits));
}

HRESULT Legend::GetReflowsColumns(VARIANT_BOOL* reflows) {
    if (!reflows) return E_POINTER;
    // This getter also writes: once a rigid item is in the list, the stored setting turns false,
    // and it stays so after the item is removed until SetReflowsColumns is called.
    if (!CanReflow()) fitting_.reflow = VARIANT_FALSE;
    return CopyOut(fitting_.reflow, reflows);
}

// A single rigid item rules out reflowing for the whole legend; an empty legend can reflow.
bool Legend::CanReflow() const {
    return std::none_of(items_.begin(), items_.end(), [](const LegendItemEntry& entry) {
        return Supports<IRigidLegendItem>(entry.item) || Supports<IRigidLegendItem2>(entry.item);
    });
}

HRESULT Legend::SetRightToLeft(VARIANT_BOOL right_to_left) {
    if (right_to_left == right_to_left_) return S_OK;
    // Stored first, so that the new direction is in place when ApplyReadingDirection runs and when
    // the change is announced.
    right_to_left_ = right_to_left;
    ApplyReadingDirection();
    return Changed();
}

HRESULT Legend::GetItem(int32_t index, ILegendItem** item) {
    OXAR_CLEAR_OUT(item);
    if (index < 0 || index >= std::ssize(items_)) return E_INVALIDARG;
    return items_[static_cast<size_t>(index)].item.CopyTo(item);
}

HRESULT Legend::InsertItem(int32_t index, ILegendItem* item) {
    return Changed(Guarded([&] {
        if (!item) return E_POINTER;
        InsertItemAt(index, item);
        return S_OK;
    }));
}

void Legend::InsertItemAt(int32_t index, ILegendItem* item) {
    LegendItemEntry entry{item, GetClassCount(item)};
    // Any index outside the list appends, which is how kAtEnd works. With 3 items, 1 inserts
    // before the second, while 3 and -1 both append.
    items_.insert(index >= 0 && index < std::ssize(items_) ? items_.begin() + index : items_.end(), std::move(entry));
}

// An index outside the list removes nothing and is not an error.
HRESULT Legend::RemoveItem(int32_t index) {
    if (index >= 0 && index < std::ssize(items_)) items_.erase(items_.begin() + index);
    return Changed();
}

HRESULT Legend::ClearItems() {
    items_.clear();
    return Changed();
}

// Each pointer holds its own reference, so an item stays alive during a walk even if it is removed
// from the legend meanwhile.
std::vector<ComPtr<ILegendItem>> Legend::Items() const {
    std::vector<ComPtr<ILegendItem>> items;
    for (const LegendItemEntry& entry : items_) items.push_back(entry.item);
    return items;
}

HRESULT Legend::CreateItem(ILayer* layer, ILegendItem** item) {
    OXAR_CLEAR_OUT(item);
    if (!layer) return E_INVALIDARG;
    return Guarded([&] { return MakeItemFor(layer).CopyTo(item); });
}

// Null when there is no layer or no item accepts it. The new item is not put in the list; that is
// left to the caller.
ComPtr<ILegendItem> Legend::MakeItemFor(ILayer* layer) {
    auto item = layer ? FindItemFor(layer) : nullptr;
    if (!item) return nullptr;
    // A new item takes on the look of the first one. The copying precedes ShowLayerName, whose
    // settings it might otherwise replace.
    if (Supports<ILegendInfo>(layer) && !items_.empty()) CopyGeneralProperties(items_.front().item, item);
    if (NeedsItsName(layer)) ShowLayerName(item, Get(format_, &ILegendFormat::GetTitleSymbol));
    item->SetLayer(layer);
    return item;
}

}  // namespace oxar::carto
