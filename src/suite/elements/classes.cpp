/*
 * Gathers the element classes, with the borders, backgrounds, selection and text formatter that go
 * with them, into one table of object map entries. Each Entry names its type, so a new class needs
 * its header included here and a line in the list.
 */
#include "suite/module/classes.h"

#include "suite/elements/dynamic_text_formatter.h"
#include "suite/elements/element_selection.h"
#include "suite/elements/group_element.h"
#include "suite/elements/picture_element.h"
#include "suite/elements/shape_elements.h"
#include "suite/elements/text_elements.h"

namespace oxar::suite {

ObjectMapEntries ElementClasses() {
    return {
        Entry<MarkerElement>(),        Entry<LineElement>(),      Entry<PolygonElement>(),
        Entry<RectangleElement>(),     Entry<TextElement>(),      Entry<ParagraphTextElement>(),
        Entry<PictureElement>(),       Entry<GroupElement>(),     Entry<SymbolBorder>(),
        Entry<SymbolBackground>(),     Entry<ElementSelection>(), Entry<SelectionEventsConnector>(),
        Entry<DynamicTextFormatter>(),
    };
}

}  // namespace oxar::suite
