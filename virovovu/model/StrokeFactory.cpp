/*
 * Chooses the stroke class by the record's pen type and hands it the record and the page data.
 */
#include "model/StrokeFactory.h"

#include "interface/LibrarySettings.h"
#include "interface/VirovovuLog.h"
#include "model/BrushStroke.h"
#include "model/EllipseStroke.h"
#include "model/LineArrowStroke.h"
#include "model/LineStroke.h"
#include "model/RectStroke.h"
#include "model/TextStroke.h"
#include "model/TextureStroke.h"
#include "model/TriangleStroke.h"

StrokePtr StrokeFactory::CreateStroke(BrushDataPtr record, PageData *pageData) const
{
    // Checked first, as the switch reads the pen through the record.
    if (!record)
        return StrokePtr();
    switch (record->pen().type) {
    // Both pen types share the free-hand class; the record still tells them apart by its pen type.
    case PenPen:
    case PenLaser: return StrokePtr(new BrushStroke(record, pageData));
    case PenLine: return StrokePtr(new LineStroke(record, pageData));
    case PenLineArrow: return StrokePtr(new LineArrowStroke(record, pageData));
    case PenTriangle: return StrokePtr(new TriangleStroke(record, pageData));
    case PenRect: return StrokePtr(new RectStroke(record, pageData));
    case PenEllipse: return StrokePtr(new EllipseStroke(record, pageData));
    case PenImage: return StrokePtr(new TextureStroke(record, pageData));
    case PenText: return StrokePtr(new TextStroke(record, pageData));
    default:
        // The setting silences the log line only; the result is null either way, so callers must
        // test it.
        if (!LibrarySettings::instance()->variant.quietUnknownStrokes)
            VLOG("No stroke type from user %d", record->userId());
        return StrokePtr();
    }
}
