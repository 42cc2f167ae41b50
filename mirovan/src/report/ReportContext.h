#pragma once
// Holds the current media-service name that media reports are compared with.
#include <QMutex>
#include <QString>

class ReportContext
{
public:
    static ReportContext *instance();
    void setStreamService(const QString &name);
    QString streamService() const;
    // The current class is a large class (class mode 3); main thread.
    bool isLargeClass() const;

private:
    mutable QMutex m_mutex;
    QString m_streamService;
};
