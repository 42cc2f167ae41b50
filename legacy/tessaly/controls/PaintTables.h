#pragma once
// The annotation tables the surfaces, the tab window and the notation records share: pen widths
// and the text sizes (the colour palette is the notation store's kPaintPalette).
#include "docs/PaintObject.h"

#include <cstdint>

namespace tessaly {

extern const int kPenWidths[5];
// Text sizes by index: the skin font drawn unscaled, the point size scaled.
extern const int kTextSkinFonts[3];
extern const int kTextPointSizes[3];

// The tools of the surfaces.
enum PaintTool : std::uint8_t { ToolMouse = 1, ToolPen = 2, ToolEraser = 3, ToolText = 4, ToolShape = 5 };

// A stroke reduced to the points that change its direction, made relative to offset's top left
// when offset is not empty.
PaintStroke simplifyStroke(const PaintStroke &stroke, const RECT &offset);

// The corner points of a shape kind (2 rectangle, 3 ellipse, 4 triangle, 5 diamond) spanned by an
// anchor and the current point; other kinds leave corners unchanged. Returns how many are used.
int shapeCorners(int kind, POINT anchor, POINT current, POINT corners[5]);

// A stored coordinate shown in a zone of another size: x / zoneSize x size + 0.5, truncated.
int scaleCoordinate(int value, int zoneSize, int size);

// Whether a received object is fit to be copied and drawn: a known kind with its data, a stroke
// whose point count its kind can use, a note whose text is bounded. Logs what it refuses.
bool isUsablePaintObject(const PaintObject &object);

} // namespace tessaly
