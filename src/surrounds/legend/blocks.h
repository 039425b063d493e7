/// Between a legend's elements and the boxes that its column arithmetic moves.
#pragma once

#include "surrounds/element_helpers.h"
#include "surrounds/legend/columns.h"

namespace oxar::carto {

inline Block BlockOf(IElement* element, IDisplay* display) {
    return {GetElementBounds(element, display), Supports<ITextElement>(element)};
}

/// Moves each element as far as its block has been moved.
inline void MoveWithBlocks(const ElementList& elements, std::span<const Block> from, std::span<const Block> to) {
    for (size_t i = 0; i < elements.size(); ++i)
        MoveElement(elements[i], to[i].box.XMin - from[i].box.XMin, to[i].box.YMin - from[i].box.YMin);
}

/// Measures the elements, lets `arrange` move their blocks, and moves the elements after them.
template <class Arrange>
void Rearrange(const ElementList& elements, IDisplay* display, Arrange arrange) {
    std::vector<Block> measured;
    for (IElement* element : elements) measured.push_back(BlockOf(element, display));
    std::vector<Block> arranged = measured;
    arrange(std::span(arranged));
    MoveWithBlocks(elements, measured, arranged);
}

}  // namespace oxar::carto
