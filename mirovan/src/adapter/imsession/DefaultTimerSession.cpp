#include "adapter/imsession/DefaultTimerSession.h"

#include <QDebug>

namespace {
DefaultTimerSession *session = nullptr;
}

void DefaultTimerSession::createInstance()
{
    if (session)
        return;
    qDebug() << "DefaultTimerSession::createInstance";
    session = new DefaultTimerSession();
}

DefaultTimerSession *DefaultTimerSession::instance()
{
    return session;
}
