#pragma once
// The stream session of the RTC mode: the QorMedia session with the "rtc_" publish messages.
#include "adapter/qormediaadapter/QorStreamSession.h"

class RtcStreamSession : public QorStreamSession
{
    Q_OBJECT
public:
    RtcStreamSession();
};
