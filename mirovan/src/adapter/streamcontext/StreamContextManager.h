#pragma once
// Process-wide owner of the media stream context; the context itself is created later by the
// main window's join flow.
#include "utils/SafeSingleton.h"

#include <QObject>
#include <QString>
#include <memory>

class StreamContext;

class StreamContextManager : public QObject, public SafeSingleton<StreamContextManager>
{
    Q_OBJECT
public:
    void initializeStreamContext();
    void uninitializeStreamContext();
    QString currentServiceName() const { return m_serviceName; }
    // The current context, owned here; the join flow puts it in place.
    StreamContext *getStreamContext() const { return m_context.get(); }
    void setStreamContext(std::unique_ptr<StreamContext> context);

private:
    friend class SafeSingleton<StreamContextManager>;
    StreamContextManager();
    ~StreamContextManager() override;

    QString m_serviceName;
    std::unique_ptr<StreamContext> m_context;
};
