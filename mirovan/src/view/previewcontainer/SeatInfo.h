#pragma once
// One student place of the small-class containers.
#include <QDateTime>
#include <QString>

class PreviewFrame;

struct SeatInfo
{
    PreviewFrame *widget = nullptr;
    int seatNo = -1;
    // 1 empty, 2 seated, 3 up the platform.
    int state = 0;
    bool shown = false;
    QString actorId;
    int order = 0;
    int userIndex = -1;
    bool mutedBeforeUp = true;
    QDateTime upTime;
    bool occupied = false;
};
