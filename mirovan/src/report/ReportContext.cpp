#include "report/ReportContext.h"

#include <QMutexLocker>

ReportContext *ReportContext::instance()
{
    static ReportContext context;
    return &context;
}

void ReportContext::setStreamService(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_streamService = name;
}

QString ReportContext::streamService() const
{
    QMutexLocker lock(&m_mutex);
    return m_streamService;
}
