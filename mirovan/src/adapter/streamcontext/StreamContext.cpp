#include "adapter/streamcontext/StreamContext.h"

#include "adapter/streamcontext/StreamContextManager.h"

QString StreamContext::makeStreamId(const QString &name, int kind)
{
    StreamContext *context = StreamContextManager::instance()->getStreamContext();
    return context ? context->_makeStreamId(name, kind) : QString();
}

int StreamContext::getPublishFps(const QString &streamUrl)
{
    StreamContext *context = StreamContextManager::instance()->getStreamContext();
    return context ? context->_getPublishFps(streamUrl) : 0;
}

int StreamContext::_getPublishFps(const QString &)
{
    // A context without capture publishes nothing of its own.
    return 0;
}
