#pragma once
// The run's log file: every message of the run, each record flushed at once, and at the end the
// upload of the zipped log and the trimming of the log folder to the ten newest logs.
#include <QString>
#include <QtGlobal>

// Reads LocalServerName from "tovrin.ini", opens "tovrin_<pid>_<seconds>.log" in the data
// folder and installs the handler. Right after the application object is made.
void initUpdaterLog();

// Writes one record: level word, quoted message, empty source context, local time, CR LF LF.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Closes the log, removes the handler, uploads the log and trims the folder. Last of all.
void finishUpdaterLog();

// The run's log file path; empty before initUpdaterLog.
QString updaterLogPath();
