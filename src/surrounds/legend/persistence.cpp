/// The legend's stream.

#include "surrounds/legend/legend.h"
#include "surrounds/legend/legend_format.h"

namespace oxar::carto {
namespace {

/// The only version with two numbers, now without meaning, after the title.
constexpr int16_t kFirstVersion = 1;
// From this version on the stream holds the reading direction, and a loaded legend is not given
// one again at its next refresh.
constexpr int16_t kVersionWithDirection = 3;
constexpr int16_t kVersionWithReferenceScale = 4;
constexpr int16_t kVersionWithFitting = 5;

// Keeps the place of a flag in the stream; loading reads it into a local and drops it.
constexpr VARIANT_BOOL kReserved = VARIANT_TRUE;
constexpr size_t kOwnStreamSize = 728;

}  // namespace

HRESULT Legend::Save(IStream* stream, BOOL clear_dirty) {
    return Guarded([&] {
        StreamWriter out(stream, clear_dirty);
        // The version answered decides the tail of the stream: 3 ends after the direction, 4 adds
        // the reference scale and 5 the four fitting fields as well. `ReadFields` must read in
        // this same order.
        const int16_t version = WriteSurroundVersion(out, {3, 4, 4, 4, 4, 5});
        WriteSurroundPart(out);
        out.Write(format_, title_, following_.new_layers, following_.order, following_.visibility, kReserved);
        out.Write(Items(), right_to_left_);
        if (version >= kVersionWithReferenceScale) out.Write(following_.reference_scale);
        if (version >= kVersionWithFitting)
            out.Write(fitting_.on, fitting_.reflow, fitting_.shrink, fitting_.least_font_size);
        return out.Result();
    });
}

HRESULT Legend::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    // Sinks hear of the load once, when it is over, and may let go of the legend then.
    const ComPtr<IUnknown> keep_alive = AsUnknown();
    // Declared after `keep_alive` and so destroyed before it: the held events go out while the
    // legend is still referenced. The earlier delay state is captured before the next line changes
    // it, so a caller's own delay outlasts the load.
    const ScopeExit deliver([this, delayed = EventsDelayed()] { DelayEvents(delayed); });
    DelayEvents(VARIANT_TRUE);

    return Guarded([&] {
        StreamReader in(stream);
        ReadFields(in);
        if (in.Ok()) RebindItemsAfterLoad();
        return in.Result();
    });
}

void Legend::ReadFields(StreamReader& in) {
    const int16_t version = ReadVersionUpTo(in, kVersionWithFitting);
    ReadSurroundPart(in);
    if (!in.Ok()) return;

    auto format = in.Get<ComPtr<ILegendFormat>>();
    if (!format) format = Make<LegendFormat>();
    format_ = format;
    in.Read(title_);
    if (version == kFirstVersion) in.Get<WKSPoint>();
    VARIANT_BOOL reserved = kReserved;
    in.Read(following_.new_layers, following_.order, following_.visibility, reserved);
    if (!in.Ok()) return;

    // The old items go once the fields before them have been read; a stream that fails earlier
    // leaves them in place.
    items_.clear();
    for (int32_t left = in.ReadCount(); left > 0 && in.Ok(); --left) {
        // An empty entry uses up one of the count but adds no item.
        if (const auto item = in.Get<ComPtr<ILegendItem>>()) InsertItemAt(kAtEnd, item);
    }

    // The stored title symbol and items already carry the stored direction.
    if (version >= kVersionWithDirection && in.Read(right_to_left_).Ok()) reading_direction_applied_ = true;
    if (version >= kVersionWithReferenceScale) in.Read(following_.reference_scale);
    if (version >= kVersionWithFitting) {
        in.Read(fitting_.on, fitting_.reflow, fitting_.shrink, fitting_.least_font_size);
    } else if (in.Ok()) {
        // Older streams say nothing of fitting, so the defaults replace what this legend had
        // before the load.
        fitting_ = {};
    }
}

HRESULT Legend::GetSizeMax(uint64_t* size) {
    // The title counts by its characters: with two-byte characters, a title of 6 adds 12 bytes to
    // the fixed parts.
    uint64_t total = kSurroundPartSize + SizeMaxOf(format_) + kOwnStreamSize + title_.size() * sizeof(WCHAR);
    for (const LegendItemEntry& entry : items_) total += SizeMaxOf(entry.item);
    return CopyOut(static_cast<uint32_t>(total), size);
}

}  // namespace oxar::carto
