/// Joins the shared scale bar, a body and the marks into one object, so that a style only has to draw.
#pragma once

#include "platform/kernos/xml.h"
#include "surrounds/scalebars/bar_parts.h"

namespace oxar::carto {

struct StyleDescription {
    TextId name;
    ImageId icon;
    /// The style's own share of `GetSizeMax`.
    uint32_t size;
};

template <class Body>
class ScaleBarStyle : public Implements<ScaleBar, Mixin<Body>, Inherited<typename Body::Face>, Mixin<ScaleMarks>,
                                        Inherited<IScaleMarks>> {
public:
    ScaleBarStyle(IUnknown* outer, const StyleDescription& style)
        : ScaleBarStyle::Implements(outer, style.name, style.icon), own_size_(style.size) {}

    HRESULT Load(IStream* stream) final {
        return Guarded([&] {
            StreamReader in(stream);
            ReadVersionUpTo(in, kVersion);
            this->ReadScaleBarPart(in);
            this->ReadBody(in);
            this->ReadMarks(in);
            ReadOwnFields(in);
            return in.Result();
        });
    }

    HRESULT Save(IStream* stream, BOOL clear_dirty) final {
        return Guarded([&] {
            StreamWriter out(stream, clear_dirty);
            out.WriteVersion({kVersion});
            this->WriteScaleBarPart(out);
            this->WriteBody(out);
            this->WriteMarks(out);
            WriteOwnFields(out);
            return out.Result();
        });
    }

    HRESULT GetSizeMax(uint64_t* size) final {
        return CopyOut(own_size_ + this->ScaleBarPartSize() + this->BodySize() + this->MarksSize(), size);
    }

protected:
    /// Makes the bar look like its style, without a notice. Runs on a new bar and after copying from another style.
    virtual void ApplyStyleDefaults() = 0;
    virtual void ReadOwnFields(StreamReader&) {}
    virtual void WriteOwnFields(StreamWriter&) const {}

    MapSurround& Owner() final { return *this; }

    ComPtr<IColor> BarColor() const final {
        ComPtr<IColor> color;
        if (auto* symbol = this->BodySymbol()) symbol->GetColor(color.Put());
        return color;
    }
    void PutBarColor(IColor* color) final {
        if (auto* symbol = this->BodySymbol()) symbol->SetColor(color);
    }
    double BarHeight() const final { return this->height_; }
    void PutBarHeight(double points) override { this->height_ = points; }

    void ScaleSizesBy(double factor, bool scale_text) final {
        ScaleBar::ScaleSizesBy(factor, scale_text);
        this->ScaleMarksBy(factor);
    }

    void CopyFrom(IMapSurround* source) final {
        ScaleBar::CopyFrom(source);
        this->CopyBody(source);
        this->CopyMarks(source);
        ApplyStyleDefaults();
        this->Invalidate();
    }

private:
    static constexpr int16_t kVersion = 1;

    uint32_t own_size_;
};

/// A style that also has an XML form. It carries `IXMLVersionSupport` without answering for it.
template <class Body>
class XmlScaleBarStyle : public Implements<ScaleBarStyle<Body>, IXMLSerialize, Mixin<IXMLVersionSupport>> {
public:
    XmlScaleBarStyle(IUnknown* outer, const StyleDescription& style, std::u16string_view xml_type)
        : XmlScaleBarStyle::Implements(outer, style), xml_type_(xml_type) {}

    HRESULT WriteXml(IXMLData* data) final {
        if (!data) return E_POINTER;
        return Guarded([&] {
            XmlWriter out(*data, xml_type_);
            this->WriteScaleBarXml(out);
            this->WriteBodyXml(out);
            this->WriteMarksXml(out);
            return out.Result();
        });
    }

    /// Absent keys give the defaults of the parts, not those of the style.
    HRESULT ReadXml(IXMLData* data) final {
        if (!data) return E_POINTER;
        return Guarded([&] {
            XmlReader in(*data);
            this->ApplyStyleDefaults();
            this->ReadScaleBarXml(in);
            if (in.Ok()) this->ReadBodyXml(in);
            if (in.Ok()) this->ReadMarksXml(in);
            return in.Result();
        });
    }

    HRESULT GetXmlNamespace(BSTR* uri) final { return CopyOut(kXmlNamespace, uri); }

private:
    std::u16string_view xml_type_;
};

}  // namespace oxar::carto
