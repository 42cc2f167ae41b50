#pragma once
// Makes the stroke object of a record's pen type: for a record just started, received from the
// room or read from a saved page or a static-stroke package. Keeps no state.
#include "model/Stroke.h"

class StrokeFactory
{
public:
    // Null (and a debug line naming the author) for a pen type that makes no stroke.
    StrokePtr CreateStroke(BrushDataPtr record, PageData *pageData) const;
};
