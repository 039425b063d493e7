/*
 * Keeps the lengths, symbols and patches that determine a legend's look, with defaults for a new
 * legend. The title symbol and the patches go in and out as clones, so a caller changes one by
 * getting it, altering it and setting it back. Patch sizes must be positive, while a fixed frame
 * side may also be 0, and a refused value leaves the old one in place. The scaling and the stream
 * format are defined apart from the accessors, and both have to be kept in step with the fields.
 */
#pragma once

#include "framework/kx_clone.h"
#include "oxar/carto/legend.h"
#include "oxar/suite/legend_items.h"
#include "oxar/suite/object_stream.h"
#include "oxar/suite/symbols.h"

namespace oxar::carto {

/// How a legend looks. The legend reads the title's settings and the gaps between items; the items read the rest.
class LegendFormat final
    : public Implements<KXClone, ILegendFormat2, Inherited<ILegendFormat>, ILegendLayout, IDocumentVersionSupport> {
public:
    OXAR_CLASS(LegendFormat, CLSID_LegendFormat);
    // The default lets Make create a format that is not part of an outer object, as the Legend
    // constructor does.
    explicit LegendFormat(IUnknown* outer = nullptr);

    // ILegendFormat
    HRESULT GetShowTitle(VARIANT_BOOL* show) override { return CopyOut(show_title_, show); }
    HRESULT SetShowTitle(VARIANT_BOOL show) override { return Store(show_title_, show); }
    // Changes to the symbol handed out have no effect on the format until it is passed to
    // SetTitleSymbol.
    HRESULT GetTitleSymbol(ITextSymbol** symbol) override { return CloneOf(title_symbol_).CopyTo(symbol); }
    HRESULT SetTitleSymbol(ITextSymbol* symbol) override;
    HRESULT GetTitlePosition(TitlePosition* position) override { return CopyOut(title_position_, position); }
    // The value is not checked; ScaleBy treats any position other than Above and Below as beside
    // the items.
    HRESULT SetTitlePosition(TitlePosition position) override { return Store(title_position_, position); }
    // The legend applies this gap only when there are items under the title.
    HRESULT GetTitleGap(double* gap) override { return CopyOut(gaps_.title, gap); }
    HRESULT SetTitleGap(double gap) override { return Store(gaps_.title, gap); }
    // The legend reads this gap and the horizontal one afresh at each layout, to set up its
    // ColumnStack.
    HRESULT GetVerticalItemGap(double* gap) override { return CopyOut(gaps_.items, gap); }
    HRESULT SetVerticalItemGap(double gap) override { return Store(gaps_.items, gap); }
    HRESULT GetHorizontalItemGap(double* gap) override { return CopyOut(gaps_.columns, gap); }
    HRESULT SetHorizontalItemGap(double gap) override { return Store(gaps_.columns, gap); }
    HRESULT GetGapBelowName(double* gap) override { return CopyOut(gaps_.name, gap); }
    HRESULT SetGapBelowName(double gap) override { return Store(gaps_.name, gap); }
    HRESULT GetGapBelowHeading(double* gap) override { return CopyOut(gaps_.heading, gap); }
    HRESULT SetGapBelowHeading(double gap) override { return Store(gaps_.heading, gap); }
    HRESULT GetGapBetweenGroups(double* gap) override { return CopyOut(gaps_.groups, gap); }
    HRESULT SetGapBetweenGroups(double gap) override { return Store(gaps_.groups, gap); }
    HRESULT GetGapBeforeDescription(double* gap) override { return CopyOut(gaps_.description, gap); }
    HRESULT SetGapBeforeDescription(double gap) override { return Store(gaps_.description, gap); }
    HRESULT GetGapBetweenRows(double* gap) override { return CopyOut(gaps_.rows, gap); }
    HRESULT SetGapBetweenRows(double gap) override { return Store(gaps_.rows, gap); }
    HRESULT GetGapBeforeLabel(double* gap) override { return CopyOut(gaps_.label, gap); }
    HRESULT SetGapBeforeLabel(double gap) override { return Store(gaps_.label, gap); }
    HRESULT GetPatchWidth(double* width) override { return CopyOut(patch_width_, width); }
    // The test is written so that NaN fails it as well as 0 and negative widths.
    HRESULT SetPatchWidth(double width) override { return width > 0 ? Store(patch_width_, width) : E_INVALIDARG; }
    HRESULT GetPatchHeight(double* height) override { return CopyOut(patch_height_, height); }
    HRESULT SetPatchHeight(double height) override { return height > 0 ? Store(patch_height_, height) : E_INVALIDARG; }
    HRESULT GetAreaPatch(IAreaPatch** patch) override { return CloneOf(area_patch_).CopyTo(patch); }
    // Storing a clone keeps the format independent of what the caller does with the patch
    // afterwards.
    HRESULT SetAreaPatch(IAreaPatch* patch) override { return Store(area_patch_, CloneOf(patch)); }
    HRESULT GetLinePatch(ILinePatch** patch) override { return CloneOf(line_patch_).CopyTo(patch); }
    HRESULT SetLinePatch(ILinePatch* patch) override { return Store(line_patch_, CloneOf(patch)); }
    HRESULT ScaleBy(double sx, double sy) override;

    // ILegendFormat2, ILegendLayout
    HRESULT GetFixedFrameWidth(double* width) override { return CopyOut(frame_width_, width); }
    // Unlike a patch size, 0 is allowed here, because it means that the width is not fixed.
    HRESULT SetFixedFrameWidth(double width) override { return width >= 0 ? Store(frame_width_, width) : E_INVALIDARG; }
    HRESULT GetFixedFrameHeight(double* height) override { return CopyOut(frame_height_, height); }
    HRESULT SetFixedFrameHeight(double height) override {
        // The height is independent of the width, so a legend may have just one of its sides
        // fixed.
        return height >= 0 ? Store(frame_height_, height) : E_INVALIDARG;
    }
    HRESULT SetLayoutSwitch(VARIANT_BOOL on) override {
        // Any nonzero value becomes VARIANT_TRUE, so a caller's 1 is stored as -1.
        return Store(layout_switch_, ToVariantBool(on != VARIANT_FALSE));
    }
    HRESULT GetLayoutSwitch(VARIANT_BOOL* on) override { return CopyOut(layout_switch_, on); }

    // IDocumentVersionSupport
    HRESULT IsSupportedAtVersion(int32_t, VARIANT_BOOL* supported) override { return CopyOut(true, supported); }
    // Every version is reported as supported, so there is no substitute to offer and the result is
    // null.
    HRESULT GetSubstituteForVersion(int32_t, IUnknown** substitute) override { return CopyOut(nullptr, substitute); }

    // IPersistStream
    HRESULT IsDirty() override { return S_OK; }
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;

private:
    // A new gap also has to be added to ScaleBy, under the direction in which it runs, and to the
    // stream functions, or it would be neither scaled nor saved.
    struct Gaps {
        double title = 8;
        double items = 5;
        double columns = 5;
        double name = 5;
        double heading = 5;
        double groups = 5;
        double description = 5;
        double rows = 5;
        double label = 5;
    };

    /// Passes the fields that all stream versions have, in their order.
    template <class Visit>
    void VisitFields(Visit visit);

    VARIANT_BOOL show_title_ = VARIANT_TRUE;
    // Null if the symbol could not be created, which is why ScaleBy checks it before use.
    ComPtr<ITextSymbol> title_symbol_;
    TitlePosition title_position_ = TitlePosition::Above;
    Gaps gaps_;
    double patch_width_ = 24;
    double patch_height_ = 12;
    // The two frame sides are not among the fields of VisitFields, because streams before version
    // 2 lack them; Save and Load handle them separately.
    double frame_width_ = 0;
    double frame_height_ = 0;
    ComPtr<IAreaPatch> area_patch_;
    ComPtr<ILinePatch> line_patch_;
    // Part of VisitFields, so it is in streams of all versions, unlike the frame sides.
    VARIANT_BOOL layout_switch_ = VARIANT_TRUE;
};

}  // namespace oxar::carto
