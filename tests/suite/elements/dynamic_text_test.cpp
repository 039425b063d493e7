#include "oxar/suite/dynamic_text.h"

#include "element_makers.h"
#include "oxar/carto/active_view.h"
#include "oxar/carto/map.h"
#include "oxar/suite/graphics.h"
#include "oxar/suite/time.h"

namespace oxar::test {
namespace {

TEST(DynamicText, FollowsTheMap) {
    const auto map = Create<IMap>(CLSID_Map);
    ASSERT_NE(map, nullptr);
    map->SetName(BString(u"Rivers"));
    const auto formatter = Create<IDynamicTextFormatter>(CLSID_DynamicTextFormatter);
    formatter->SetGraphicsContainer(map.As<IGraphicsContainer>());
    const auto format = [&](const WCHAR* text) {
        return Get(formatter, &IDynamicTextFormatter::Format, BString(text));
    };
    const WCHAR* const title =
        uR"(<dyn type="dataFrame" property="name"/>: <dyn type="dataFrame" property="time" emptyStr="now"/>.)";
    EXPECT_EQ(format(title), BString(u"Rivers: now."));
    EXPECT_EQ(format(u"1 < 2 <dyn cut"), BString(u"1 < 2 <dyn cut"));

    // Day 36526 is 1 January 2000.
    const auto time = Create<ITimeExtent>(CLSID_TimeExtent);
    time->SetTimes(36526, 36585.75);
    Get(map.As<IActiveView>(), &IActiveView::GetScreenDisplay).As<IDisplayTime>()->SetTimeValue(time);
    const WCHAR* const shown = u"Rivers: 2000-01-01 \u2013 2000-02-29 18:00:00.";
    EXPECT_EQ(format(title), BString(shown));

    const Sheet sheet;
    const auto element = Text(CLSID_TextElement, MakePoint({0, 0}), title);
    element.As<IDynamicTextParserProperty>()->SetParser(formatter);
    EXPECT_EQ(BoundsOn(element, sheet), BoundsOn(Text(CLSID_TextElement, MakePoint({0, 0}), shown), sheet));
}

}  // namespace
}  // namespace oxar::test
