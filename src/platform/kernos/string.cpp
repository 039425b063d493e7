/*
 * Fills printf-like and numbered patterns, and gives `String` its case, trimming, splitting and
 * stream operations. Both pattern styles run through `FillPattern`, which copies plain text and
 * hands the rest of the pattern by reference to a callback. The callback must consume its own part
 * of it, and `FormatOne` then makes the padded text. An argument's type picks the integer, real or
 * text path, and the conversion letter only refines the result.
 */
#include "platform/kernos/string.h"

#include <algorithm>
#include <charconv>

#include "platform/kernos/streams.h"
#include "platform/os/modules.h"

namespace oxar {
namespace {

WCHAR UpperCase(WCHAR c) {
    // No character below 'a' has another upper-case form, so the system call is spared for these.
    if (c >= u'a') CharUpperBuffW(&c, 1);
    return c;
}

/// One "%..." of a pattern.
struct Conversion {
    bool align_left = false;
    bool pad_with_zeros = false;
    int width = 0;
    // -1 means that none was given: reals then take 6, and texts are not cut.
    int precision = -1;
    WCHAR letter = u's';
};

bool Take(std::u16string_view& pattern, WCHAR c) {
    const bool found = pattern.starts_with(c);
    if (found) pattern.remove_prefix(1);
    return found;
}

// Stops growing at `kLargest` but still consumes all the digits: "99999" gives 9, 99, then 300 to
// the end. The limit prevents overflow and bounds what `FormatReal` must hold. Without a digit the
// answer is 0, so "%.f" asks for precision 0.
int TakeNumber(std::u16string_view& pattern) {
    constexpr int kLargest = 300;
    int number = 0;
    for (; !pattern.empty() && pattern[0] >= u'0' && pattern[0] <= u'9'; pattern.remove_prefix(1)) {
        number = std::min(number * 10 + (pattern[0] - u'0'), kLargest);
    }
    return number;
}

/// Consumes what follows the percent sign.
Conversion TakeConversion(std::u16string_view& pattern) {
    Conversion conversion;
    conversion.align_left = Take(pattern, u'-');
    // Must come before the width, which would otherwise swallow the zero as a leading digit.
    // "%05d" gives zero padding and width 5.
    conversion.pad_with_zeros = Take(pattern, u'0');
    conversion.width = TakeNumber(pattern);
    if (Take(pattern, u'.')) conversion.precision = TakeNumber(pattern);
    while (Take(pattern, u'l') || Take(pattern, u'h')) {
    }
    // A pattern that ends early, as "%5" does, keeps the letter s.
    if (!pattern.empty()) {
        conversion.letter = pattern[0];
        pattern.remove_prefix(1);
    }
    return conversion;
}

std::u16string FormatReal(double number, const Conversion& conversion) {
    constexpr int kDefaultPrecision = 6;
    auto format = std::chars_format::general;
    if (conversion.letter == u'f') format = std::chars_format::fixed;
    if (conversion.letter == u'e') format = std::chars_format::scientific;
    // At most a sign, 309 digits, a point and 300 decimals, 611 characters in all.
    char text[640];  // Room for the largest double at the largest precision.
    const int precision = conversion.precision < 0 ? kDefaultPrecision : conversion.precision;
    return {text, std::to_chars(text, std::end(text), number, format, precision).ptr};
}

std::u16string FormatInteger(int64_t number, const Conversion& conversion) {
    const WCHAR letter = conversion.letter;
    // Keeps whole numbers usable with real conversions: 3 under %f becomes "3.000000".
    if (letter == u'f' || letter == u'e' || letter == u'g') return FormatReal(static_cast<double>(number), conversion);
    const bool hexadecimal = letter == u'x' || letter == u'X';
    // A negative result code is shown as its 32 bits.
    if ((hexadecimal || letter == u'u') && number < 0 && number >= INT32_MIN) number = static_cast<uint32_t>(number);
    // The longest result is the smallest 64-bit number in decimal, 20 characters with its sign.
    char text[24];
    const String digits(std::u16string(text, std::to_chars(text, std::end(text), number, hexadecimal ? 16 : 10).ptr));
    // `std::to_chars` writes small hexadecimal letters, so X needs this step: -1 became 4294967295
    // above, then "ffffffff", and ends as "FFFFFFFF".
    return letter == u'X' ? digits.ToUpper() : digits;
}

std::u16string FormatOne(const FormatArgument& argument, const Conversion& conversion) {
    std::u16string text;
    if (const auto* integer = std::get_if<int64_t>(&argument.value)) {
        text = FormatInteger(*integer, conversion);
    } else if (const auto* real = std::get_if<double>(&argument.value)) {
        text = FormatReal(*real, conversion);
    } else {
        // A precision of -1 turns into the largest `size_t`, which keeps the whole text; "%.3s"
        // cuts "abcdef" to "abc".
        text = std::get<std::u16string_view>(argument.value).substr(0, static_cast<size_t>(conversion.precision));
    }
    // Taking the maximum first keeps the unsigned subtraction from wrapping when the text is wider
    // than the field.
    const size_t padding = std::max(text.size(), static_cast<size_t>(conversion.width)) - text.size();
    if (conversion.align_left) return text.append(padding, u' ');
    // Zeros go behind a minus sign: -5 under "%04d" becomes "-005".
    if (conversion.pad_with_zeros) return text.insert(text.starts_with(u'-') ? 1 : 0, padding, u'0');
    return text.insert(0, padding, u' ');
}

/// Copies a pattern, letting `fill` consume what follows each single percent sign and answer what stands for it.
template <class Fill>
String FillPattern(std::u16string_view pattern, Fill fill) {
    String result;
    while (!pattern.empty()) {
        const WCHAR c = pattern[0];
        pattern.remove_prefix(1);
        // A percent sign that ends the pattern stands for itself. So `fill` gets at least one
        // character, which `FormatMessageList` relies on when it looks at `rest[0]`.
        if (c != u'%' || pattern.empty() || Take(pattern, u'%')) {
            result += c;
        } else {
            result += fill(pattern);
        }
    }
    return result;
}

}  // namespace

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        // Compares code units, not a language's sorting order.
        if (const int difference = UpperCase(a[i]) - UpperCase(b[i]); difference != 0) return difference;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

String String::LoadStringW(HMODULE module, UINT number) {
    constexpr int kLongestEntry = 4096;
    WCHAR text[kLongestEntry];
    // The count is 0 for a missing entry, so nothing of the uninitialized buffer is read.
    return std::u16string_view(text, static_cast<size_t>(::LoadStringW(module, number, text, kLongestEntry)));
}

String String::FormatList(std::u16string_view pattern, std::initializer_list<FormatArgument> arguments) {
    const FormatArgument* next = arguments.begin();
    return FillPattern(pattern, [&](std::u16string_view& rest) {
        const Conversion conversion = TakeConversion(rest);
        // The conversion is consumed even when the arguments have run out, so its letters do not
        // show up in the result.
        return next == arguments.end() ? std::u16string() : FormatOne(*next++, conversion);
    });
}

String String::FormatMessageList(std::u16string_view pattern, std::initializer_list<FormatArgument> arguments) {
    return FillPattern(pattern, [&](std::u16string_view& rest) {
        const auto index = static_cast<size_t>(rest[0] - u'1');
        // A character below '1' wraps to a huge index, so one comparison catches both sides. Only
        // the percent sign is answered and the character stays in the pattern: "50% off" comes out
        // unchanged.
        if (index >= arguments.size()) return std::u16string(u"%");
        rest.remove_prefix(1);
        return FormatOne(arguments.begin()[index], {});
    });
}

String String::ToUpper() const {
    String upper = *this;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    return upper;
}

String String::Trimmed() const {
    constexpr std::u16string_view kBlanks = u" \t\r\n";
    const size_t first = find_first_not_of(kBlanks);
    // Once `first` is found, the search from the end must succeed too.
    return first == npos ? String() : String(substr(first, find_last_not_of(kBlanks) + 1 - first));
}

HRESULT String::Read(IStream* stream) {
    return StreamReader(stream).Read(*this).Result();
}

HRESULT String::Write(IStream* stream) const {
    return StreamWriter(stream).Write(*this).Result();
}

DelimitedList::DelimitedList(std::u16string_view text, WCHAR delimiter, bool trim) {
    // `start` may equal the size, so that a closing delimiter yields a last empty item: "a," gives
    // "a" and "" without `trim`. An empty text gives no items.
    for (size_t start = 0; !text.empty() && start <= text.size();) {
        const size_t end = std::min(text.find(delimiter, start), text.size());
        String item = text.substr(start, end - start);
        if (trim) item = item.Trimmed();
        if (!trim || !item.empty()) push_back(std::move(item));
        start = end + 1;
    }
}

}  // namespace oxar
