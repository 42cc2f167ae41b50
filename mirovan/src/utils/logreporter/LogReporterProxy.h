#pragma once
// Hands logs and dumps to the crash and log uploader at the client's upload events
// (0 start-up, 2 exit). The uploader hand-over itself arrives with the uploader.
#include <QObject>

class LogReporterProxy : public QObject
{
    Q_OBJECT
public:
    static LogReporterProxy *instance();
    void sendEvent(int event);
    void stop();

public slots:
    void slot_onUpdateReportFilePara();

private:
    LogReporterProxy() = default;
};
