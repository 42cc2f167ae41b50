#include "adapter/imsession/DefaultResponderSession.h"

#include <QDebug>

namespace {
DefaultResponderSession *session = nullptr;
}

void DefaultResponderSession::createInstance()
{
    if (session)
        return;
    qDebug() << "DefaultResponderSession::createInstance";
    session = new DefaultResponderSession();
}

DefaultResponderSession *DefaultResponderSession::instance()
{
    return session;
}
