/*
 * Names the base QorMedia session "rtc"; nothing else is set here.
 */
#include "adapter/qormediaadapter/rtc/RtcStreamSession.h"

RtcStreamSession::RtcStreamSession() : QorStreamSession(QStringLiteral("rtc")) {}
