#pragma once
// The one relay through which the recorder adapters announce what their recorder does; the
// recording manager and the class boards listen to it. It outlives every adapter.
#include "adapter/recorderadapter/RecordMode.h"

#include <QObject>
#include <QString>

class RecordAdapterSignal : public QObject
{
    Q_OBJECT
signals:
    // Codes: 1, 2, 7, 8 the OBS recorder's own failures; 4 every push server failed; 5 the
    // microphone restarts are used up; 6 the recorder failed or never came up; 9 camera; 10 an
    // undefined event code.
    void signal_recordException(int code, QString text);
    void signal_recordStarted(RecordMode mode);
    void signal_recordStopped(RecordMode mode);
    void signal_recordSeverChanged(QString url);
};
