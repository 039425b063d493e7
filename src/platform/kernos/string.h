/// The suite's string class, and formatting.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "oxar/com/automation.h"
#include "oxar/com/persistence.h"
#include "platform/os/handles.h"

namespace oxar {

/// Negative when `a` sorts before `b`, 0 when they differ at most in case, else positive.
int CompareNoCase(std::u16string_view a, std::u16string_view b);

inline bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

/// A number or a text to be formatted. It does not own a text.
struct FormatArgument {
    template <std::integral Integer>
    FormatArgument(Integer number) : value(static_cast<int64_t>(number)) {}
    FormatArgument(double number) : value(number) {}
    FormatArgument(std::u16string_view text) : value(text) {}
    FormatArgument(const std::u16string& text) : value(std::u16string_view(text)) {}
    FormatArgument(const WCHAR* text) : value(std::u16string_view(text ? text : u"")) {}
    FormatArgument(const BString& text) : value(text.View()) {}

    std::variant<int64_t, double, std::u16string_view> value;
};

class String : public std::u16string {
public:
    String() = default;
    String(const std::u16string& text) : std::u16string(text) {}
    String(std::u16string&& text) : std::u16string(std::move(text)) {}
    String(std::u16string_view text) : std::u16string(text) {}
    /// Null, which is a valid BSTR, gives the empty text.
    String(const WCHAR* text) : std::u16string(text ? text : u"") {}
    String(const BString& text) : std::u16string(text.View()) {}

    /// An entry of a module's string table; empty when there is none.
    static String LoadStringW(HMODULE module, UINT number);

    /// Fills a pattern in the manner of printf: %s, %d, %u, %x, %X, %f, %e and %g, with the flags 0 and -, a width
    /// and a precision; %% is a percent sign. The arguments' types decide, so length letters (%ld) are passed over,
    /// and a wrong or missing argument does no harm. The locale plays no part.
    template <class... Arguments>
    static String Format(std::u16string_view pattern, const Arguments&... arguments) {
        return FormatList(pattern, {FormatArgument(arguments)...});
    }

    /// Fills a pattern whose %1 to %9 stand for the arguments, in any order.
    template <class... Arguments>
    static String FormatMessageW(std::u16string_view pattern, const Arguments&... arguments) {
        return FormatMessageList(pattern, {FormatArgument(arguments)...});
    }

    int CompareNoCase(std::u16string_view other) const { return oxar::CompareNoCase(*this, other); }
    String ToUpper() const;
    /// Without the blanks, tabs and line ends at both ends.
    String Trimmed() const;

    // The stream form: a 32-bit count of characters, then the characters.
    HRESULT Read(IStream* stream);
    HRESULT Write(IStream* stream) const;

private:
    static String FormatList(std::u16string_view pattern, std::initializer_list<FormatArgument> arguments);
    static String FormatMessageList(std::u16string_view pattern, std::initializer_list<FormatArgument> arguments);
};

using StringArray = std::vector<String>;

/// The items of a text, split at a delimiter. With `trim`, items lose their outer blanks and empty ones are dropped.
class DelimitedList : public StringArray {
public:
    DelimitedList(std::u16string_view text, WCHAR delimiter, bool trim);
};

}  // namespace oxar
