// The standard font object: a description only, which costs nothing until text is drawn with it.

#include "oxar/com/interface_list.h"
#include "oxar/com/ole.h"
#include "oxar/com/properties.h"
#include "platform/os/com/servers.h"
#include "platform/os/com/stream_bytes.h"
#include "platform/os/gdi.h"

namespace oxar::os {
namespace {

constexpr int16_t kStreamVersion = 1;
// Bold is not stored by itself but read from the weight: 550 counts as not bold, 551 as bold.
constexpr int kLightestBoldWeight = 551;
// SetName and Load both hold to this limit, which keeps the length within the uint16_t that Save
// casts it to.
constexpr size_t kLongestName = 255;

/// Everything but the name, as it is stored.
struct FontStyle {
    // The raw integer of a CY, which counts ten-thousandths, so a size of 8.25 is held as 82500.
    int64_t size = ToFontSize(8).int64;
    int16_t weight = FW_NORMAL;
    int16_t italic = 0;
    int16_t underline = 0;
    int16_t strikethrough = 0;

    friend bool operator==(const FontStyle&, const FontStyle&) = default;
};
// Save and Load move the bytes of this struct as they lie in memory, so padding would put stray
// bytes into the stream. Now 8 + 4 * 2 = 16 bytes fill it exactly; one more int16_t field would
// break this and change the stored form too.
static_assert(std::has_unique_object_representations_v<FontStyle>);

// `name_length` counts UTF-16 units, not bytes. The style comes next in the stream, then the name
// without a terminator.
struct FontHeader {
    int16_t version;
    uint16_t name_length;
};

// Reads through the interface, so IsEqual can compare with a font of another implementation. Flags
// become 0 or 1, because such a font may report true as any nonzero value while the comparison is
// by exact value.
FontStyle StyleOf(IFont* font) {
    const auto flag = [&](auto getter) { return static_cast<int16_t>(Get(font, getter) != FALSE); };
    return {Get(font, &IFont::GetSize).int64, Get(font, &IFont::GetWeight), flag(&IFont::GetItalic),
            flag(&IFont::GetUnderline), flag(&IFont::GetStrikethrough)};
}

class Font final : public CountedObject<IFont, IFontDisp, IPersistStream, Inherited<IPersist>> {
public:
    Font(std::u16string name, FontStyle style) : name_(std::move(name)), style_(style) {}

    HRESULT GetName(BSTR* name) override { return CopyOut(name_, name); }
    HRESULT SetName(BSTR name) override {
        // Callers pass plain terminated texts here as well.
        if (!name || std::u16string_view(name).size() > kLongestName) return E_INVALIDARG;
        // The check and the assignment both read up to the first null, so anything after a null
        // inside a BSTR is dropped.
        return Change(name_, name);
    }
    HRESULT GetSize(CY* size) override { return CopyOut(CY{style_.size}, size); }
    HRESULT SetSize(CY size) override { return size.int64 < 0 ? E_INVALIDARG : Change(style_.size, size.int64); }
    HRESULT GetBold(BOOL* bold) override { return CopyOut(BOOL{style_.weight >= kLightestBoldWeight}, bold); }
    // Replaces whatever weight was set: after SetWeight(900), SetBold(TRUE) leaves FW_BOLD.
    HRESULT SetBold(BOOL bold) override { return SetWeight(bold ? FW_BOLD : FW_NORMAL); }
    HRESULT GetItalic(BOOL* italic) override { return CopyOut(BOOL{style_.italic}, italic); }
    HRESULT SetItalic(BOOL italic) override { return Change(style_.italic, italic != FALSE); }
    HRESULT GetUnderline(BOOL* underline) override { return CopyOut(BOOL{style_.underline}, underline); }
    HRESULT SetUnderline(BOOL underline) override { return Change(style_.underline, underline != FALSE); }
    HRESULT GetStrikethrough(BOOL* struck) override { return CopyOut(BOOL{style_.strikethrough}, struck); }
    HRESULT SetStrikethrough(BOOL struck) override { return Change(style_.strikethrough, struck != FALSE); }
    HRESULT GetWeight(int16_t* weight) override { return CopyOut(style_.weight, weight); }
    HRESULT SetWeight(int16_t weight) override { return Change(style_.weight, weight); }

    // The copy starts out not dirty, even when this font has unsaved changes.
    HRESULT Clone(IFont** copy) override { return Make<Font>(name_, style_).CopyTo(copy); }

    // S_FALSE for different fonts is a success code, so callers have to compare with S_OK. Names
    // must match exactly, including case.
    HRESULT IsEqual(IFont* other) override {
        if (!other) return E_POINTER;
        BString other_name;
        OXAR_RETURN_IF_FAILED(other->GetName(other_name.Put()));
        return other_name.View() == name_ && StyleOf(other) == style_ ? S_OK : S_FALSE;
    }

    // The ratio only matters for a font handle, which this object does not hand out.
    HRESULT SetRatio(LONG logical, LONG himetric) override { return logical == 0 || himetric == 0 ? E_FAIL : S_OK; }

    HRESULT GetClassID(CLSID* id) override { return CopyOut(CLSID_StdFont, id); }
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }

    // Reads into locals and assigns the members last, so a failed load leaves the font as it was,
    // though the stream has moved on. The order of header, style and name must match Save.
    HRESULT Load(IStream* stream) override {
        FontHeader header{};
        OXAR_RETURN_IF_FAILED(ReadExactly(stream, &header, sizeof header));
        // Checked before the name is allocated, as the length comes from the stream.
        if (header.version != kStreamVersion || header.name_length > kLongestName) return E_FAIL;
        FontStyle style;
        std::u16string name(header.name_length, 0);
        OXAR_RETURN_IF_FAILED(ReadExactly(stream, &style, sizeof style));
        OXAR_RETURN_IF_FAILED(ReadExactly(stream, name.data(), name.size() * sizeof(WCHAR)));
        if (style.size < 0) return E_FAIL;
        name_ = std::move(name);
        style_ = style;
        dirty_ = false;
        return S_OK;
    }

    HRESULT Save(IStream* stream, BOOL clear_dirty) override {
        const FontHeader header{kStreamVersion, static_cast<uint16_t>(name_.size())};
        OXAR_RETURN_IF_FAILED(WriteExactly(stream, &header, sizeof header));
        OXAR_RETURN_IF_FAILED(WriteExactly(stream, &style_, sizeof style_));
        OXAR_RETURN_IF_FAILED(WriteExactly(stream, name_.data(), name_.size() * sizeof(WCHAR)));
        // Reached only after all three writes succeeded, so a failed save leaves the font dirty.
        if (clear_dirty) dirty_ = false;
        return S_OK;
    }

    // The exact size, not just a bound: for "Sans" it is 4 + 16 + 4 * 2 = 28 bytes.
    HRESULT GetSizeMax(uint64_t* size) override {
        return CopyOut(uint64_t{sizeof(FontHeader) + sizeof style_ + name_.size() * sizeof(WCHAR)}, size);
    }

private:
    // Marks the font dirty even when the new value equals the old one. Setters go through here so
    // that IsDirty notices them.
    template <class Member, class Value>
    HRESULT Change(Member& member, Value value) {
        member = value;
        dirty_ = true;
        return S_OK;
    }

    std::u16string name_;
    FontStyle style_;
    bool dirty_ = false;
};

}  // namespace

ComPtr<IUnknown> CreateFont() {
    return Make<Font>(u"Sans", FontStyle())->AsUnknown();
}

}  // namespace oxar::os
