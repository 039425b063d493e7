#pragma once

#include <string>

#include "framework/unknown.h"
#include "oxar/suite/dynamic_text.h"

namespace oxar::suite {

/// Knows the type "dataFrame" with the properties "time" and "name". Any other tag, and one whose value is empty,
/// gives the text of its attribute "emptyStr".
class DynamicTextFormatter final : public Implements<Unknown, IDynamicTextFormatter> {
public:
    OXAR_CLASS(DynamicTextFormatter, CLSID_DynamicTextFormatter);
    using Implements::Implements;

    HRESULT SetGraphicsContainer(IGraphicsContainer* container) override { return Store(container_, container); }
    HRESULT Format(BSTR text, BSTR* formatted) override;

private:
    std::u16string ValueOf(std::u16string_view tag) const;

    IGraphicsContainer* container_ = nullptr;
};

}  // namespace oxar::suite
