#include "suite/geodatabase/record.h"

#include <cpl_string.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

#include "oxar/suite/spatial_reference.h"
#include "suite/geodatabase/data_error.h"

namespace oxar::suite::data {
namespace {

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

template <class Number>
std::optional<Number> Parse(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(number) : std::nullopt;
}

Value ToNumber(Value value) {
    const auto* text = std::get_if<std::string>(&value);
    if (!text) return value;
    if (const auto whole = Parse<int64_t>(Trim(*text))) return *whole;
    if (const auto real = Parse<double>(Trim(*text))) return *real;
    return {};
}

Value ToWhole(Value number) {
    constexpr double kLimit = 0x1p63;
    const auto* real = std::get_if<double>(&number);
    if (!real) return number;
    return std::abs(*real) < kLimit ? Value(int64_t{std::llround(*real)}) : Value();
}

Value ToReal(Value number) {
    const auto* whole = std::get_if<int64_t>(&number);
    return whole ? Value(static_cast<double>(*whole)) : number;
}

Value ToText(Value value) {
    if (const auto* whole = std::get_if<int64_t>(&value)) return std::to_string(*whole);
    if (const auto* real = std::get_if<double>(&value)) return CPLSPrintf("%.15g", *real);
    return value;
}

std::string DateText(DATE date) {
    using namespace std::chrono;
    constexpr double kMostDays = 2'958'465;  // the end of the year 9999
    if (!(std::abs(date) <= kMostDays)) Fail("the date is out of range", DISP_E_OVERFLOW);
    double whole_days = 0;
    const double fraction = std::abs(std::modf(date, &whole_days));
    const auto time = sys_days(1899y / December / 30) + days(static_cast<int>(whole_days)) +
                      round<seconds>(duration<double, days::period>(fraction));
    const year_month_day day(floor<days>(time));
    const hh_mm_ss clock(time - floor<days>(time));
    return CPLSPrintf("%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                      static_cast<unsigned>(day.day()), static_cast<int>(clock.hours().count()),
                      static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
}

template <class Matches>
int32_t FindColumn(const std::vector<Column>& columns, Matches matches) {
    const auto found = std::find_if(columns.begin(), columns.end(), matches);
    return found == columns.end() ? kNoColumn : static_cast<int32_t>(found - columns.begin());
}

}  // namespace

Variant ToVariant(const Value& value) {
    if (const auto* whole = std::get_if<int64_t>(&value)) {
        return std::in_range<int32_t>(*whole) ? Variant(static_cast<int32_t>(*whole)) : Variant(*whole);
    }
    if (const auto* real = std::get_if<double>(&value)) return Variant(*real);
    if (const auto* text = std::get_if<std::string>(&value)) return Variant(std::u16string_view(ToUtf16(*text)));
    return Variant::Typed(VT_NULL);
}

Value ToValue(const VARIANT& variant) {
    switch (variant.vt) {
        case VT_EMPTY:
        case VT_NULL: return {};
        case VT_BOOL: return int64_t{variant.boolVal != VARIANT_FALSE};
        case VT_UI1: return int64_t{variant.bVal};
        case VT_I2: return int64_t{variant.iVal};
        case VT_I4: return int64_t{variant.lVal};
        case VT_UI4: return int64_t{variant.ulVal};
        case VT_I8: return variant.llVal;
        case VT_R4: return double{variant.fltVal};
        case VT_R8: return variant.dblVal;
        case VT_DATE: return DateText(variant.date);
        case VT_BSTR: return Utf8(variant.bstrVal);
        default: Fail("a field holds numbers, texts or dates", DISP_E_TYPEMISMATCH);
    }
}

Value Convert(Value value, FieldType type) {
    switch (type) {
        case FieldType::SmallInteger:
        case FieldType::Integer:
        case FieldType::ObjectId: return ToWhole(ToNumber(std::move(value)));
        case FieldType::Single:
        case FieldType::Double: return ToReal(ToNumber(std::move(value)));
        case FieldType::String:
        case FieldType::Date: return ToText(std::move(value));
        case FieldType::Geometry: break;
    }
    return {};
}

ComPtr<ISpatialReference> Schema::Reference() const {
    return Get(geometry, &IGeometryDef::GetSpatialReference);
}

int32_t Schema::Find(std::string_view name) const {
    return FindColumn(columns, [&](const Column& column) { return SameName(column.name, name); });
}

int32_t Schema::Resolve(std::string_view name) const {
    int32_t index = Find(name);
    if (index == kNoColumn) {
        index = FindColumn(columns, [&](const Column& column) { return SameName(column.bare_name, name); });
    }
    return index == kNoColumn ? Find(BareName(name)) : index;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || EQUALN(a.data(), b.data(), a.size()));
}

std::string_view BareName(std::string_view name) {
    return name.substr(name.find_last_of(".:") + 1);
}

std::vector<std::string> SplitNames(std::string_view list) {
    std::vector<std::string> names;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (const auto name = Trim(list.substr(start, end - start)); !name.empty()) names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

}  // namespace oxar::suite::data
