#pragma once

#include <string_view>

namespace oxar {

/// The namespace of the types that the suite's classes write as XML.
inline constexpr std::u16string_view kXmlNamespace = u"urn:oxar:schemas:1.0";

}  // namespace oxar
