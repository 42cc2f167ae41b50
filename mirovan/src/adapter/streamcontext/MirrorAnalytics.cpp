#include "adapter/streamcontext/MirrorAnalytics.h"

#include "ClientContext.h"
#include "report/SensorsReportManager.h"

void trackMirrorSettings()
{
    const int mode = ClientContext::configInt(QStringLiteral("videomirrormode"));
    const int status = ClientContext::configInt(QStringLiteral("mirroring_status"));
    const QString mirror = (status == 0 || status == 1) && mode != 0 ? QStringLiteral("mirror")
                                                                      : QStringLiteral("unmirror");
    const QString student = (status == 1 || status == 2) && mode != 0 ? QStringLiteral("student_mirror")
                                                                        : QStringLiteral("student_unmirror");
    SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Mirror_Click"),
                                                          {{QStringLiteral("mirror"), mirror}});
    SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_StuMirror_Click"),
                                                          {{QStringLiteral("student_mirror"), student}});
}
