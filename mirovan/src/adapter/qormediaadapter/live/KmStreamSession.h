#pragma once
// The stream session of the live mode: the QorMedia session with the "km_" publish messages.
#include "adapter/qormediaadapter/QorStreamSession.h"

class KmStreamSession : public QorStreamSession
{
    Q_OBJECT
public:
    KmStreamSession();
};
