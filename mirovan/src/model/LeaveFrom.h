#pragma once
// The reason for leaving a class room, passed from the class board through the class page to
// the main window, and by the hub's leave signals.
#include <QMetaType>

enum eLeaveFrom {
    // The user's exit: back to the start page or out of the program.
    LeaveFromNormal = 0,
    // Forced logout: the account signed in elsewhere (the teacher board's reset ends the same way).
    LeaveFromForceExit = 1,
    // A failed join, or leaving for another class.
    LeaveFromJoinFailed = 2,
    // The signalling service closed the room; handled as the user's exit.
    LeaveFromRoomExpired = 4,
    LeaveFromUserDeleted = 6,
    // The window was closed or the program exits.
    LeaveFromExit = 8,
    // Leaves that enter the same class again: media service changed, refresh, usable display,
    // teacher changed.
    LeaveFromStreamServiceChanged = 9,
    LeaveFromRefresh = 10,
    // The session was unlocked or the machine resumed from sleep during a class.
    LeaveFromSessionResume = 11,
    LeaveFromDisplayChanged = 12,
    LeaveFromDisplayTooSmall = 13,
    // Every experience lesson that is left for good.
    LeaveFromExperienceLesson = 15,
    LeaveFromTeacherChanged = 16,
    // The board's mark while no leave is in progress.
    LeaveFromNone = 32767,
};

// The reasons after which the same class is entered again.
inline bool isRejoinReason(int reason)
{
    return reason == LeaveFromStreamServiceChanged || reason == LeaveFromRefresh ||
           reason == LeaveFromDisplayChanged || reason == LeaveFromTeacherChanged;
}

Q_DECLARE_METATYPE(eLeaveFrom)
