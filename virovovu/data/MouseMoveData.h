#pragma once
// One user's cursor as the others see it.
#include <QString>
#include <QtGlobal>

struct MouseMoveData
{
    qint32 x = 0;
    qint32 y = 0;
    // The sender's drawing area size, against which the position scales.
    qint32 width = 0;
    qint32 height = 0;
    QString userId; // decimal text
    QString userName;
    bool isTeacher = false;
    qint32 strokeType = 0; // the sender's current pen type
    bool shown = true;
};
