#pragma once
// The upload events of the crash and log uploader hand-over (an integer; no caller uses 3).
enum eLogReportTime : int {
    LogReportStart = 0,           // start-up, once
    LogReportLeaveRoom = 1,       // leaving a class room after more than 600000 ms
    LogReportExit = 2,            // application exit
    LogReportReporterCrash = 4,   // restart of the uploader after failed sends
    LogReportHelp = 5,            // the call-help dialog
    LogReportClassChanged = 6,    // the current class was set
};
