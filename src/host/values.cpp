#include "host/values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "host/failure.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/os/gdi.h"

namespace oxar::host {
namespace {

[[noreturn]] void Refuse(const std::string& option, const std::string& text, const std::string& form) {
    throw UsageError(option + " takes " + form + ", not '" + text + "'");
}

/// Exactly `kCount` finite numbers with a separator between them.
template <class Number, size_t kCount>
std::optional<std::array<Number, kCount>> ParseNumbers(std::string_view text, char separator) {
    std::array<Number, kCount> numbers{};
    const char* next = text.data();
    const char* const end = next + text.size();
    for (size_t i = 0; i < kCount; ++i) {
        if (i > 0 && (next == end || *next++ != separator)) return std::nullopt;
        const auto [stop, error] = std::from_chars(next, end, numbers[i]);
        if (error != std::errc() || !std::isfinite(numbers[i])) return std::nullopt;
        next = stop;
    }
    return next == end ? std::optional(numbers) : std::nullopt;
}

/// As it would be typed: "3", "-0.5", "1e+20".
std::string Plain(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", number);
    return text;
}

}  // namespace

WKSEnvelope ParseBox(const std::string& option, const std::string& text) {
    const auto numbers = ParseNumbers<double, 4>(text, ',');
    if (!numbers) Refuse(option, text, "XMIN,YMIN,XMAX,YMAX");
    const auto [xmin, ymin, xmax, ymax] = *numbers;
    for (const auto& [axis, least, most] : {std::tuple("X", xmin, xmax), std::tuple("Y", ymin, ymax)}) {
        const std::string low = std::string(axis) + "MIN", high = std::string(axis) + "MAX";
        std::string fault = option + ": ";
        if (least > most) {
            fault.append(low).append(" ").append(Plain(least)).append(" lies above ");
            throw UsageError(fault.append(high).append(" ").append(Plain(most)));
        }
        if (least == most)
            throw UsageError(fault.append(low).append(" and ").append(high).append(" are both ").append(Plain(least)));
    }
    return {xmin, ymin, xmax, ymax};
}

WKSPoint ParsePoint(const std::string& option, const std::string& text) {
    const auto numbers = ParseNumbers<double, 2>(text, ',');
    if (!numbers) Refuse(option, text, "X,Y");
    return {numbers->front(), numbers->back()};
}

SIZE ParseSize(const std::string& option, const std::string& text) {
    const auto [width, height] = ParseNumbers<LONG, 2>(text, 'x').value_or(std::array<LONG, 2>{});
    if (std::min(width, height) < 1 || std::max(width, height) > kLongestSide) {
        Refuse(option, text, "WxH, each from 1 to " + std::to_string(kLongestSide));
    }
    return {width, height};
}

std::vector<int32_t> ParseLevels(const std::string& option, const std::string& text) {
    constexpr int32_t kDeepestLevel = 30;
    const char* const end = text.data() + text.size();
    int32_t first = -1;
    auto read = std::from_chars(text.data(), end, first);
    int32_t last = first;
    if (read.ptr != end && *read.ptr == '-') read = std::from_chars(read.ptr + 1, end, last);
    if (read.ec != std::errc() || read.ptr != end || first < 0 || last < first || last > kDeepestLevel) {
        throw UsageError(option + " takes A-B, from 0 to " + std::to_string(kDeepestLevel) + ", not '" + text + "'");
    }
    std::vector<int32_t> levels;
    for (int32_t level = first; level <= last; ++level) levels.push_back(level);
    return levels;
}

std::optional<OLE_COLOR> ParseColor(const std::string& option, const std::string& text) {
    if (text == "none") return std::nullopt;
    uint32_t rgb = 0;
    const char* const end = text.data() + text.size();
    if (text.size() != 7 || text[0] != '#' || std::from_chars(&text[1], end, rgb, 16).ptr != end) {
        Refuse(option, text, "#rrggbb or none");
    }
    return MakeRgb(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

std::string ExtensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace oxar::host
