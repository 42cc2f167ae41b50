#pragma once
// Chooses the media vendor from the settings, builds its configuration text, creates its engine
// context through the vendor's static initialize, re-creates it when the vendor or its account
// changes, and tears it down. Main thread only.
#include "utils/SafeSingleton.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class StreamContextManager : public QObject, public SafeSingleton<StreamContextManager>
{
    Q_OBJECT
public:
    // A vendor's static initialize (configuration text; empty for the live-mode engine).
    using EngineInitializer = std::function<void(const QString &configJson)>;

    void initializeStreamContext(const QString &service);
    QString getStreamService() const { return m_currentService; }

    QString makeAgoraConfigJson();
    QString makeZegoConfigJson();
    QString makeRtcConfigJson();
    QString makeTRtcConfigJson();

    // The engine entry point of "agora", "zego", "rtc", "trtc" or "km"; tests put fakes here.
    // A missing entry fails the start like an engine that cannot start.
    void setEngineInitializer(const QString &engine, EngineInitializer initializer);

public slots:
    void initializeStreamContext();
    void uninitializeStreamContext();
    QString updateStreamContext(bool rejoin = false);
    void delayInitializeStreamContext();
    void streamContextInitializeFailed();

private:
    friend class SafeSingleton<StreamContextManager>;
    StreamContextManager();
    ~StreamContextManager() override;

    void startEngine(const QString &engine, const QString &configJson);
    void stopAwaitingTeardown();

    QString m_currentService;
    QString m_pendingService;
    // The old engine is still tearing down; the pending service starts at its end.
    bool m_awaitingTeardown = false;
    QHash<QString, EngineInitializer> m_engines;
};
