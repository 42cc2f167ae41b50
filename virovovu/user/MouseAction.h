#pragma once
// One input event as the drawing widget hands it to a page: press, move, release or double click
// at a point in canvas coordinates, with the mouse buttons.
#include "data/DrawTypes.h"

struct MouseAction
{
    // The record type every producer of input uses.
    static constexpr int InputType = 2;

    int type = InputType;
    int action = 0; // eMouseAction; 0 before the first input
    Point point;    // canvas coordinates: the scroll offset is added to y
    int button = 0; // Qt::MouseButton; 0 for smart-pen input
    int buttons = 0;
};
