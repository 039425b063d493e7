/*
 * Turns a double into text by rounding its decimal digits. The magnitude is first spelt with
 * fifteen significant digits, those digits are rounded as text, and the result is written out
 * without an exponent; sign and padding come last.
 */
#include "suite/symbols/numeric_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "oxar/com/text.h"

namespace oxar::suite {
namespace {

constexpr int kGoodDigits = 15;
constexpr int kMostDigits = 400;
constexpr int kWidestField = 255;
constexpr int kGroupSize = 3;

/// The number 0.DIGITS times ten to the power `point`. Zero has no digits.
struct Decimal {
    std::string digits;
    int point = 0;

    explicit Decimal(double magnitude) {
        char buffer[32];
        const char* const end =
            std::to_chars(buffer, std::end(buffer), magnitude, std::chars_format::scientific, kGoodDigits - 1).ptr;
        const std::string text(static_cast<const char*>(buffer), end);  // d.ddde+XX
        // 1234.5 becomes the digits 123450000000000 with point 4, since 0.12345e4 is the same
        // number.
        digits = text.substr(0, 1) + text.substr(2, kGoodDigits - 1);
        point = std::stoi(text.substr(text.find('e') + 1)) + 1;
    }

    void RoundTo(int count) {
        const auto kept = static_cast<size_t>(std::clamp(count, 0, kGoodDigits));
        // A negative count lies left of the first digit's place and can never round up: 0.0004 to
        // two decimals has point -3 and count -1.
        const bool up = count >= 0 && kept < digits.size() && digits[kept] >= '5';
        digits.resize(kept);
        // Rounding up drops trailing nines so that the carry falls on the digit before them: 9.996
        // to two decimals leaves nothing, becomes 1 with point 2, and reads 10.
        digits.resize(digits.find_last_not_of(up ? '9' : '0') + 1);
        if (up && digits.empty()) {
            digits = "1";
            ++point;
        } else if (up) {
            ++digits.back();
        }
    }

    char DigitAt(int position) const {
        return position >= 0 && position < std::ssize(digits) ? digits[static_cast<size_t>(position)] : '0';
    }
};

std::string Spell(const Decimal& number, bool group_thousands) {
    if (number.digits.empty()) return "0";
    std::string text = number.point > 0 ? "" : "0";
    for (int i = 0; i < number.point; ++i) {
        if (group_thousands && i > 0 && (number.point - i) % kGroupSize == 0) text += ',';
        text += number.DigitAt(i);
    }
    if (number.point < std::ssize(number.digits)) text += '.';
    // Positions before the first digit read as 0, so 0.05, with digit 5 and point -1, gets its
    // zero after the decimal point.
    for (int i = number.point; i < std::ssize(number.digits); ++i) text += number.DigitAt(i);
    return text;
}

}  // namespace

std::string FormatNumber(double value, const Notation& notation) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

    Decimal number(std::abs(value));
    // Capped before number.point is added, so the sum cannot overflow.
    const int digits = std::clamp(notation.digits, 0, kMostDigits);
    number.RoundTo(notation.rounding == NumberRounding::Decimals ? number.point + digits : std::max(digits, 1));
    // -0.001 to two decimals has no digits left and shows as 0, without a minus.
    std::string text = (value < 0 && !number.digits.empty() ? "-" : "") + Spell(number, notation.group_thousands);

    const auto width = static_cast<size_t>(std::clamp(notation.field_width, 0, kWidestField));
    if (notation.alignment == NumberAlignment::Right && text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

HRESULT NumericFormat::ValueToString(double value, BSTR* text) {
    return Guarded([&] { return CopyOut(ToUtf16(FormatNumber(value, state_)), text); });
}

}  // namespace oxar::suite
