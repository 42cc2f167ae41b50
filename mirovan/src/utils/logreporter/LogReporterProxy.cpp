#include "utils/logreporter/LogReporterProxy.h"

#include <QDebug>

LogReporterProxy *LogReporterProxy::instance()
{
    static LogReporterProxy *proxy = new LogReporterProxy();
    return proxy;
}

void LogReporterProxy::sendEvent(int event)
{
    qDebug() << "LogReporterProxy::sendEvent:" << event;
}

void LogReporterProxy::stop()
{
    qDebug() << "LogReporterProxy::stop";
}

void LogReporterProxy::slot_onUpdateReportFilePara()
{
    qDebug() << "LogReporterProxy::slot_onUpdateReportFilePara";
}
