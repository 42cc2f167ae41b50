#include "report/ReportContext.h"

#include "ClientContext.h"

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

bool ReportContext::isLargeClass() const
{
    constexpr int kLargeClassMode = 3;
    ClientContext *client = ClientContext::instance();
    return client && client->getClassMode() == kLargeClassMode;
}
