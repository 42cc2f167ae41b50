#pragma once
// What the report functions share: the main-thread rule, the encoding, the filter and the
// hand-over to ReportManager. Only the report functions' own files include it.
#include "report/ReportContext.h"
#include "report/ReportFunctions.h"
#include "report/ReportQuery.h"
#include "report/ReportThread.h"
#include "report/reportmanager/ReportManager.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include <memory>

// A report function reached off the main thread runs again there, as a whole.
#define REPORT_ON_MAIN_THREAD(call)                                                                                    \
    if (queuedToMainThread([=] { call; }))                                                                             \
    return

namespace reportsupport {

inline const QString kCritical = QStringLiteral("critical.gif");
inline const QString kCommon = QStringLiteral("common.gif");

inline QString enc(const QString &text)
{
    return ReportQuery::encode(text);
}

inline QString streamService()
{
    return ReportContext::instance()->streamService();
}

inline bool passes(const QString &key)
{
    return FrequencyFilter::instance()->isPassCheck(key);
}

template <typename Msg>
std::unique_ptr<Msg> keyEvent()
{
    auto msg = std::make_unique<Msg>();
    prepareKeyEvent(msg.get());
    return msg;
}

inline void send(std::unique_ptr<ReportMsgBase> msg)
{
    if (ReportManager *manager = ReportManager::instance())
        manager->reportMessage(msg.release(), true);
}

} // namespace reportsupport
