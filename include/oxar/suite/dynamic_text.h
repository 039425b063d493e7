/// Text with tags such as <dyn type="dataFrame" property="time" emptyStr=""/> that follow a map.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IGraphicsContainer;

/// Replaces the tags of a text by their present values.
struct IDynamicTextFormatter : IUnknown {
    OXAR_INTERFACE_ID("B857DEE6-4A3B-4D18-9823-229B741175AC");

    /// The map that the tags speak of; it is not counted, so it must outlive the binding.
    virtual HRESULT SetGraphicsContainer(IGraphicsContainer* container) = 0;  // 3
    virtual HRESULT Format(BSTR text, BSTR* formatted) = 0;                   // 4
};

/// A text element or surround that passes its text through a formatter before drawing it.
struct IDynamicTextParserProperty : IUnknown {
    OXAR_INTERFACE_ID("FA244F63-7E94-415A-A863-B84C94A9C098");

    virtual HRESULT GetParser(IDynamicTextFormatter** parser) = 0;  // 3
    virtual HRESULT SetParser(IDynamicTextFormatter* parser) = 0;   // 4
};

inline constexpr CLSID CLSID_DynamicTextFormatter = ParseGuid("C395FD7B-E551-4EAF-A9F3-DF88AFBEE0E9");

}  // namespace oxar
