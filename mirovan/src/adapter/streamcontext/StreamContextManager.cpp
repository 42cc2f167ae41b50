/*
 * Holds and frees the one media context. The constructor, destructor and setter are defined here
 * because unique_ptr needs the full StreamContext type to delete it, and the header only declares
 * that type.
 */
#include "adapter/streamcontext/StreamContextManager.h"

#include "adapter/streamcontext/StreamContext.h"

#include <QDebug>

StreamContextManager::StreamContextManager() = default;

StreamContextManager::~StreamContextManager() = default;

void StreamContextManager::setStreamContext(std::unique_ptr<StreamContext> context)
{
    m_context = std::move(context);
}

void StreamContextManager::initializeStreamContext()
{
    qDebug() << "StreamContextManager::initializeStreamContext";
}

void StreamContextManager::uninitializeStreamContext()
{
    m_context.reset();
    m_serviceName.clear();
    qDebug() << "StreamContextManager::uninitializeStreamContext";
}
