#pragma once
// What tells the two recorder programs apart: a few names and the adapter their window makes.
#include <QString>

#include <functional>

class QObject;

namespace recorder {

class RecordAdapter;

struct RecorderProgram
{
    QString guardKey;   // the single-instance segment
    QString windowName; // object name and title of the window
    QString logFolder;  // appended to the data path
    QString logPrefix;  // of the log file name
    std::function<RecordAdapter *(QObject *parent)> createAdapter;
};

} // namespace recorder
