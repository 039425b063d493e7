#include "suite/display/svg_text.h"

#include <array>
#include <charconv>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

namespace oxar::suite {
namespace {

/// A placeholder is a stroke whose miter limit is this number plus its index. No real stroke has such a limit.
constexpr size_t kFirstPlaceholder = 700'000'000;

/// The text elements of a surface, in the order of their placeholders.
struct TextElements {
    pugi::xml_document document;
    std::vector<pugi::xml_node> nodes;
};

const cairo_user_data_key_t kTextElementsKey{};

TextElements* ElementsOf(cairo_surface_t* surface) {
    return static_cast<TextElements*>(cairo_surface_get_user_data(surface, &kTextElementsKey));
}

/// With a point, whatever the locale.
std::string Number(double value) {
    constexpr int kDigits = 7;
    std::array<char, 32> text{};
    return {text.data(), std::to_chars(text.begin(), text.end(), value, std::chars_format::general, kDigits).ptr};
}

std::string ColorText(COLORREF color) {
    const auto channel = [color](int shift) { return std::to_string((color >> shift) & 0xFF); };
    return "rgb(" + channel(0) + "," + channel(8) + "," + channel(16) + ")";
}

/// XML has no way to write control characters, nor U+FFFE and U+FFFF; each becomes a space.
std::string Printable(std::string_view text) {
    constexpr std::string_view kLastTwo[] = {"\xEF\xBF\xBE", "\xEF\xBF\xBF"};
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const size_t length = text.starts_with(kLastTwo[0]) || text.starts_with(kLastTwo[1]) ? kLastTwo[0].size() : 1;
        result += length == 1 && static_cast<unsigned char>(text.front()) >= ' ' ? text.front() : ' ';
        text.remove_prefix(length);
    }
    return result;
}

/// The index that a path stands for; beyond all indexes for a real path. Cairo's versions write the limit either
/// into the style or as an attribute.
size_t PlaceholderIndex(pugi::xml_node path) {
    constexpr std::string_view kProperty = "stroke-miterlimit:";
    std::string_view limit = path.attribute("stroke-miterlimit").value();
    const std::string_view style = path.attribute("style").value();
    if (const size_t at = style.find(kProperty); at != std::string_view::npos)
        limit = style.substr(at + kProperty.size());
    size_t number = 0;
    std::from_chars(limit.data(), limit.data() + limit.size(), number);
    return number - kFirstPlaceholder;
}

}  // namespace

void AcceptSvgText(cairo_surface_t* surface) {
    const auto destroy = [](void* elements) { delete static_cast<TextElements*>(elements); };
    auto* const elements = new TextElements;
    if (cairo_surface_set_user_data(surface, &kTextElementsKey, elements, destroy) != CAIRO_STATUS_SUCCESS)
        destroy(elements);
}

bool AcceptsSvgText(cairo_t* cairo) {
    return ElementsOf(cairo_get_target(cairo)) != nullptr;
}

void WriteSvgText(cairo_t* cairo, const WrittenLine& line) {
    TextElements* const elements = ElementsOf(cairo_get_target(cairo));
    if (!elements || line.text.empty()) return;

    pugi::xml_node text = elements->document.append_child("text");
    const auto set = [&text](const char* name, const std::string& value) {
        text.append_attribute(name) = value.c_str();
    };
    set("x", Number(line.x));
    set("y", Number(line.y));
    set("textLength", Number(line.width));
    set("font-family", Printable(line.family));
    set("font-size", Number(line.size));
    if (line.bold) set("font-weight", "bold");
    if (line.italic) set("font-style", "italic");
    std::string decoration = line.underlined ? "underline" : "";
    if (line.struck_out) decoration += decoration.empty() ? "line-through" : " line-through";
    if (!decoration.empty()) set("text-decoration", decoration);
    set("fill", ColorText(line.color));
    set("xml:space", "preserve");
    text.text() = Printable(line.text).c_str();

    // As large as the text, so that it is clipped away only when the text would be.
    cairo_save(cairo);
    cairo_new_path(cairo);
    cairo_rectangle(cairo, line.x, line.y - line.size / 2, line.width, line.size / 2);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_set_line_width(cairo, line.size);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_miter_limit(cairo, static_cast<double>(kFirstPlaceholder + elements->nodes.size()));
    cairo_stroke(cairo);
    cairo_restore(cairo);
    elements->nodes.push_back(text);
}

std::string ResolveSvgText(cairo_surface_t* surface, std::string_view document) {
    const TextElements* const elements = ElementsOf(surface);
    pugi::xml_document svg;
    if (!elements || elements->nodes.empty() || !svg.load_buffer(document.data(), document.size()))
        return std::string(document);

    for (const pugi::xpath_node& found : svg.select_nodes("//path")) {
        const pugi::xml_node path = found.node();
        const size_t index = PlaceholderIndex(path);
        if (index >= elements->nodes.size()) continue;
        pugi::xml_node text = path.parent().insert_copy_after(elements->nodes[index], path);
        if (const pugi::xml_attribute transform = path.attribute("transform")) text.append_copy(transform);
        path.parent().remove_child(path);
    }
    std::ostringstream out;
    svg.save(out, "");
    return out.str();
}

}  // namespace oxar::suite
