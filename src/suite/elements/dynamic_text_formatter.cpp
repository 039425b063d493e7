/*
 * Replaces tags inside a text by values read from a map. Format walks the text from left to right,
 * copies what lies between tags and hands each tag to ValueOf, which reads its attributes and asks
 * the container for the name or the time. The container has to be set before Format for those
 * values to be found.
 */
#include "suite/elements/dynamic_text_formatter.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "oxar/carto/active_view.h"
#include "oxar/carto/map.h"
#include "oxar/com/text.h"
#include "oxar/suite/display.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/time.h"

namespace oxar::suite {
namespace {

// The space keeps longer words that begin alike from matching, and it is also the space that
// Attribute expects before the first attribute.
constexpr std::u16string_view kTagStart = u"<dyn ";
constexpr std::u16string_view kTagEnd = u"/>";
constexpr size_t kNowhere = std::u16string_view::npos;

std::u16string_view Attribute(std::u16string_view tag, std::u16string_view name) {
    // The leading space and the quote make it match a whole name, so "type" is not found inside
    // "subtype".
    const std::u16string opening = u" " + std::u16string(name) + u"=\"";
    const size_t start = tag.find(opening);
    if (start == kNowhere) return {};
    tag.remove_prefix(start + opening.size());
    return tag.substr(0, tag.find(u'"'));
}

/// "2024-03-01" or, when it is not midnight, "2024-03-01 12:30:00"; empty for what is no date.
std::u16string FormatMoment(DATE moment) {
    using namespace std::chrono;
    constexpr sys_days kDayZero = 1899y / December / 30;
    constexpr double kMostDays = 3e6;
    // Keeps the year within what the calendar types can hold; as a negation it also rejects NaN.
    if (!(std::abs(moment) < kMostDays)) return {};

    // Rounded before the split into date and clock, so 45352.999999 becomes the next midnight and
    // shows as a date alone. 45352.5 gives "2024-03-01 12:00:00".
    const auto time = kDayZero + round<seconds>(duration<double, days::period>(moment));
    const year_month_day date(floor<days>(time));
    const hh_mm_ss clock(time - floor<days>(time));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", int{date.year()}, unsigned{date.month()},
                  unsigned{date.day()}, static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    const std::string_view whole = text;
    return ToUtf16(time == floor<days>(time) ? whole.substr(0, whole.find(' ')) : whole);
}

std::u16string ShownTime(IGraphicsContainer* map) {
    const auto display = Get(As<IActiveView>(map), &IActiveView::GetScreenDisplay);
    const auto time = Get(display.As<IDisplayTime>(), &IDisplayTime::GetTimeValue);
    if (!time || Get(time.As<ITimeExtent>(), &ITimeExtent::GetEmpty)) return {};
    const std::u16string start = FormatMoment(Get(time, &ITimeValue::GetStartTime));
    const std::u16string end = FormatMoment(Get(time, &ITimeValue::GetEndTime));
    // Compares the texts, not the times, so two ends within the same rounded second show once.
    return start == end ? start : start + u" \u2013 " + end;
}

}  // namespace

std::u16string DynamicTextFormatter::ValueOf(std::u16string_view tag) const {
    std::u16string value;
    if (Attribute(tag, u"type") == u"dataFrame") {
        const auto property = Attribute(tag, u"property");
        if (property == u"time") value = ShownTime(container_);
        if (property == u"name") value = Get(As<IMap>(container_), &IMap::GetName).Text();
    }
    return value.empty() ? std::u16string(Attribute(tag, u"emptyStr")) : value;
}

HRESULT DynamicTextFormatter::Format(BSTR text, BSTR* formatted) {
    OXAR_CLEAR_OUT(formatted);
    return Guarded([&] {
        std::u16string result;
        std::u16string_view rest = View(text);
        for (;;) {
            const size_t start = rest.find(kTagStart);
            // Searching from `kNowhere` finds nothing, so the one test below covers both no
            // further tag and a tag that is never closed; the remainder is then copied as it
            // stands.
            const size_t end = rest.find(kTagEnd, start);
            if (end == kNowhere) return CopyOut(result.append(rest), formatted);
            result.append(rest.substr(0, start)).append(ValueOf(rest.substr(start, end - start)));
            // Continues behind the tag in the source text, so a value that itself looks like a tag
            // is not expanded.
            rest.remove_prefix(end + kTagEnd.size());
        }
    });
}

}  // namespace oxar::suite
