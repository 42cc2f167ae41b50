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

bool StreamContext::supportsQosItem(const QString &key)
{
    StreamContext *context = StreamContextManager::instance()->getStreamContext();
    return context && context->_supportsQosItem(key);
}

QString StreamContext::getStreamQos(const QString &streamId)
{
    StreamContext *context = StreamContextManager::instance()->getStreamContext();
    return context ? context->m_streamQosTexts.value(streamId) : QString();
}

QString StreamContext::getDownStreamQos(const QString &streamId)
{
    StreamContext *context = StreamContextManager::instance()->getStreamContext();
    return context ? context->m_downStreamQosTexts.value(streamId) : QString();
}

bool StreamContext::_supportsQosItem(const QString &key)
{
    return m_qosKeys.contains(key);
}

int StreamContext::_getPublishFps(const QString &)
{
    // A context without capture publishes nothing of its own.
    return 0;
}
