#pragma once
// The reason for leaving a class room, passed from the class board through the class page to
// the main window, and by the hub's leave signals.
#include <QMetaType>

enum eLeaveFrom {
    LeaveFromNormal = 0,
    // The signalling service told the client to leave (another login, a forced exit).
    LeaveFromForceExit = 1,
    // The signalling service closed the room.
    LeaveFromRoomExpired = 4,
    // The session was unlocked or the machine resumed from sleep during a class.
    LeaveFromSessionResume = 11,
};

Q_DECLARE_METATYPE(eLeaveFrom)
