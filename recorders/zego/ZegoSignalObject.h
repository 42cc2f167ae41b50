#pragma once
// Carries the ZEGO SDK's reports from its threads to the adapter: it lives on the GUI thread, so
// its signals reach the adapter queued, with copied arguments.
#include <QObject>
#include <QString>

namespace recorder {

class ZegoSignalObject : public QObject
{
    Q_OBJECT
signals:
    void signal_sdkInited(int nError);
    void signal_publishStateUpdated(int state);
    void signal_deviceError(QString deviceName, int errorCode);
    void signal_updatePublishTargetState(int state, QString streamID, int seq);
};

} // namespace recorder
