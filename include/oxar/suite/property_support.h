/// Changing one aspect of a symbol, element or surround by handing it an object that stands for it.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IColor;

/// Takes colours, fonts, symbols and the property objects below.
struct IPropertySupport : IUnknown {
    OXAR_INTERFACE_ID("8A11AD55-2F4F-11D3-9FA0-00C04F6BC6A5");

    /// Whether objects of this kind mean anything here.
    virtual HRESULT Applies(IUnknown* property, VARIANT_BOOL* applies) = 0;  // 3
    /// Whether this object can be applied now.
    virtual HRESULT CanApply(IUnknown* property, VARIANT_BOOL* can_apply) = 0;  // 4
    /// The present value, as an object of the same kind as `property`.
    virtual HRESULT GetCurrent(IUnknown* property, IUnknown** current) = 0;  // 5
    /// `previous` may be null.
    virtual HRESULT Apply(IUnknown* property, IUnknown** previous) = 0;  // 6
};

/// The size of a text.
struct ITextSizeProperty : IUnknown {
    OXAR_INTERFACE_ID("6E7CB970-0A4D-11D3-BCAF-0080C7E04196");

    virtual HRESULT GetValue(double* points) = 0;  // 3
    virtual HRESULT SetValue(double points) = 0;   // 4
};

/// The font family of a text.
struct IFontNameProperty : IUnknown {
    OXAR_INTERFACE_ID("77D415D5-5815-4322-87FF-A6940A790107");

    virtual HRESULT GetValue(BSTR* name) = 0;  // 3
    virtual HRESULT SetValue(BSTR name) = 0;   // 4
};

/// Whether a text is bold.
struct IBoldProperty : IUnknown {
    OXAR_INTERFACE_ID("DF029D39-50D5-40D8-AD2F-BD30EB91418C");

    virtual HRESULT GetValue(VARIANT_BOOL* bold) = 0;  // 3
    virtual HRESULT SetValue(VARIANT_BOOL bold) = 0;   // 4
};

/// Whether a text is italic.
struct IItalicProperty : IUnknown {
    OXAR_INTERFACE_ID("A45F4F70-CAAA-4FE1-A96B-2F483DE67A68");

    virtual HRESULT GetValue(VARIANT_BOOL* italic) = 0;  // 3
    virtual HRESULT SetValue(VARIANT_BOOL italic) = 0;   // 4
};

/// Whether a text is underlined.
struct IUnderlineProperty : IUnknown {
    OXAR_INTERFACE_ID("F9292DE5-7D71-41CB-8224-3685744CF564");

    virtual HRESULT GetValue(VARIANT_BOOL* underlined) = 0;  // 3
    virtual HRESULT SetValue(VARIANT_BOOL underlined) = 0;   // 4
};

/// The colour of a symbol.
struct IColorProperty : IUnknown {
    OXAR_INTERFACE_ID("15D970B2-B06F-4C5C-8552-BCDD24D98423");

    virtual HRESULT GetValue(IColor** color) = 0;  // 3
    virtual HRESULT SetValue(IColor* color) = 0;   // 4
};

inline constexpr CLSID CLSID_TextSizeProperty = ParseGuid("443EA5E1-B529-4B1D-8CA6-A65086275718");
inline constexpr CLSID CLSID_FontNameProperty = ParseGuid("C1022578-2A59-43CC-B235-4053BFEAD937");
inline constexpr CLSID CLSID_BoldProperty = ParseGuid("4664299A-F98A-44F5-82F8-52838E5ABFFC");
inline constexpr CLSID CLSID_ItalicProperty = ParseGuid("24196323-871E-4D15-B101-5BED7481D422");
inline constexpr CLSID CLSID_UnderlineProperty = ParseGuid("04C50293-F9AB-4B64-B7E9-37C5371945BE");
inline constexpr CLSID CLSID_ColorProperty = ParseGuid("4BAC61F6-900F-44B3-9E08-DF6476486BDE");

}  // namespace oxar
