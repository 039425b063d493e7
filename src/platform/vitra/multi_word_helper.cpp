#include "platform/vitra/multi_word_helper.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/kernos/string.h"

namespace oxar::MultiWordHelper {
namespace {

struct Tag {
    enum class Kind { Opening, Closing, Lone };

    size_t start = 0;
    size_t end = 0;
    std::u16string_view name;
    Kind kind = Kind::Opening;
    bool formats = false;
};

bool IsLetter(char16_t character) {
    return (character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z') || character == u'_';
}

/// What looks like a tag at an opening angle bracket.
std::optional<Tag> ReadTag(std::u16string_view text, size_t start) {
    const size_t close = text.find_first_of(u"<>", start + 1);
    if (close == std::u16string_view::npos || text[close] != u'>') return std::nullopt;
    std::u16string_view inside = text.substr(start + 1, close - start - 1);
    const Tag::Kind kind = inside.starts_with(u'/') ? Tag::Kind::Closing
                           : inside.ends_with(u'/') ? Tag::Kind::Lone
                                                    : Tag::Kind::Opening;
    if (kind == Tag::Kind::Closing) inside.remove_prefix(1);
    if (inside.empty() || !IsLetter(inside.front())) return std::nullopt;
    return Tag{start, close + 1, inside.substr(0, inside.find_first_of(u" \t\r\n/")), kind, kind == Tag::Kind::Lone};
}

std::vector<Tag> FindTags(std::u16string_view text) {
    std::vector<Tag> tags;
    for (size_t start = text.find(u'<'); start != std::u16string_view::npos; start = text.find(u'<', start + 1)) {
        auto tag = ReadTag(text, start);
        if (!tag) continue;
        if (tag->kind == Tag::Kind::Closing) {
            const auto opening = std::find_if(tags.rbegin(), tags.rend(), [&](const Tag& earlier) {
                return earlier.kind == Tag::Kind::Opening && !earlier.formats && EqualNoCase(earlier.name, tag->name);
            });
            if (opening != tags.rend()) opening->formats = tag->formats = true;
        }
        tags.push_back(*tag);
    }
    return tags;
}

}  // namespace

void GetTaglessText(std::u16string_view text, std::u16string& tagless) {
    std::u16string result;
    size_t done = 0;
    for (const Tag& tag : FindTags(text)) {
        if (!tag.formats) continue;
        result += text.substr(done, tag.start - done);
        done = tag.end;
    }
    result += text.substr(done);
    tagless = std::move(result);
}

}  // namespace oxar::MultiWordHelper
