/// Interfaces speak UTF-16; files, terminals and most libraries speak UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oxar {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// A lone surrogate becomes the replacement character.
inline std::string ToUtf8(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if ((code & 0xFC00) == 0xD800 && i + 1 < text.size() && (text[i + 1] & 0xFC00) == 0xDC00) {
            code = 0x10000 + ((code & 0x3FF) << 10) + (text[++i] & 0x3FF);
        } else if ((code & 0xF800) == 0xD800) {
            code = kReplacementCharacter;
        }
        constexpr char32_t kLeadBits[] = {0x00, 0xC0, 0xE0, 0xF0};
        int trailing = (code >= 0x80) + (code >= 0x800) + (code >= 0x10000);
        result += static_cast<char>(kLeadBits[trailing] | (code >> (6 * trailing)));
        while (trailing-- > 0) result += static_cast<char>(0x80 | ((code >> (6 * trailing)) & 0x3F));
    }
    return result;
}

/// A malformed sequence becomes the replacement character.
inline std::u16string ToUtf16(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t code = static_cast<unsigned char>(text[i++]);
        if (code >= 0x80) {
            constexpr char32_t kSmallest[] = {0x110000, 0x80, 0x800, 0x10000};
            const int trailing = code >= 0xF8 ? 0 : (code >= 0xC0) + (code >= 0xE0) + (code >= 0xF0);
            code &= 0x3FU >> trailing;
            int missing = trailing;
            for (; missing > 0 && i < text.size() && (text[i] & 0xC0) == 0x80; --missing) {
                code = (code << 6) | static_cast<char32_t>(text[i++] & 0x3F);
            }
            const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
            if (missing > 0 || code < kSmallest[trailing] || code > 0x10FFFF || surrogate) code = kReplacementCharacter;
        }
        if (code < 0x10000) {
            result += static_cast<char16_t>(code);
        } else {
            result += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            result += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
    }
    return result;
}

/// The parts of `text` that stand between the pieces of `pattern`, which holds "{}" for each; nothing when the text
/// does not have the pattern's form. Each part ends where the piece after it is first found.
inline std::optional<std::vector<std::string>> MatchPattern(std::string_view text, std::string_view pattern) {
    std::vector<std::string> parts;
    for (size_t hole; (hole = pattern.find("{}")) != std::string_view::npos;) {
        if (!text.starts_with(pattern.substr(0, hole))) return std::nullopt;
        text.remove_prefix(hole);
        pattern.remove_prefix(hole + 2);
        const std::string_view next = pattern.substr(0, pattern.find("{}"));
        const size_t end = next.empty() ? text.size() : text.find(next);
        if (end == std::string_view::npos) return std::nullopt;
        parts.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    if (text != pattern) return std::nullopt;
    return parts;
}

}  // namespace oxar
