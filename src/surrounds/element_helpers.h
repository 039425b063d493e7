/// Measuring, moving and scaling the graphic elements that surrounds are made of. Null elements are passed over.
#pragma once

#include <vector>

#include "oxar/com/ole.h"
#include "oxar/suite/display.h"
#include "oxar/suite/elements.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/number_formats.h"
#include "platform/os/handles.h"

namespace oxar::carto {

using ElementList = std::vector<ComPtr<IElement>>;

/// Unknown without a display or a transformation.
oxarUnits GetDisplayUnits(IDisplay* display);

/// A length in points as a length on the display's page.
double PointsToPageUnits(double points, IDisplay* display);

/// Makes a private display show a square page of `side` points at the resolution of `dc`.
void SetUpMeasuringPage(IDisplay* display, HDC dc, double side);

/// A new display that shows a page in points at the screen's resolution; null when it cannot be created.
ComPtr<IDisplay> MakeMeasuringDisplay();

/// The box that `bounds` takes on the display's device.
RECT DeviceRectOf(IDisplay* display, IEnvelope* bounds);

/// True when both are empty, or when no side differs by more than `tolerance`.
bool EnvelopesEqualWithin(const WKSEnvelope& a, const WKSEnvelope& b, double tolerance);

/// Whether sizes can be multiplied by `factor` without being ruined: it is finite and above 0.
bool IsUsableFactor(double factor);

/// What the element covers on the display, its symbol included; empty for null.
WKSEnvelope GetElementBounds(IElement* element, IDisplay* display);

/// The union of the elements' bounds from `start` on; all zero when there is no such element.
WKSEnvelope GetElementListBounds(const ElementList& elements, IDisplay* display, size_t start = 0);

/// The box around the element's outline, or around its geometry where that gives its size.
WKSEnvelope GetElementOutlineEnvelope(IElement* element, IDisplay* display);

/// Makes `target` a copy of `source`, when both can be cloned.
void CopyElementProperties(IUnknown* source, IUnknown* target);

void MoveElement(IElement* element, double dx, double dy);

/// Brings the point `from` to `to` and stretches the element's geometry about it; its symbols keep their sizes.
void TransformElement(IElement* element, WKSPoint from, double sx, double sy, WKSPoint to);

/// Multiplies the size of a text element's symbol, or of all the texts in a group.
void ScaleTextSizes(IElement* element, double factor);

/// Resets the font's ratio to 1:1 before it reads the size.
double FontSizeInPoints(IFont* font);

/// Up to two decimals, with the thousands grouped.
ComPtr<INumberFormat> MakeDefaultNumberFormat();

}  // namespace oxar::carto
