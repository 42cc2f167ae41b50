#include "AppExitListener.h"

#include "streamcontextmanager/StreamContextManager.h"
#include "report/reportmanager/ReportManager.h"
#include "utils/log/LogBridge.h"
#include "utils/log/LogRecorder.h"
#include "utils/log/ReportFileWriter.h"
#include "utils/logreporter/LogReporterProxy.h"

#include <QDebug>

void AppExitListener::onAppExit()
{
    LogBridge::instance()->stop();
    // The report manager's own stop is its uninit: it stops the report thread.
    ReportManager::instance()->uninit();
    qDebug().nospace() << "FUN:" << "AppExitListener::onAppExit" << " LINE:" << 19;
    StreamContextManager::instance()->uninitializeStreamContext();
    qDebug().nospace() << "FUN:" << "AppExitListener::onAppExit" << " LINE:" << 21;
    LogRecorder::stop();
    ReportFileWriter::instance()->close();
    LogReporterProxy::instance()->sendEvent(2);
    LogReporterProxy::instance()->stop();
}
