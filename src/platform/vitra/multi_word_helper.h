/// Texts with formatting tags.
#pragma once

#include <string>
#include <string_view>

namespace oxar::MultiWordHelper {

/// The text without its formatting tags. A tag is `<NAME ...>` with a matching `</NAME>` after it, or `<NAME .../>`;
/// any other angle bracket is part of the text, as in "a < b" or "<none>".
void GetTaglessText(std::u16string_view text, std::u16string& tagless);

}  // namespace oxar::MultiWordHelper
