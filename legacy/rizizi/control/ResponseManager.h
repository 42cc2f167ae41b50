#pragma once
// The pulls of a page's stored strokes from the legacy service: one request per page, repeats
// for the same page within 10 seconds dropped, each request numbered from one process-wide
// counter so that only the answer to the latest one counts.
#include "data/BrushData.h"
#include "parlo/CVirovovuMgr.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

class RoomImpl;

class ResponseManager
{
public:
    explicit ResponseManager(RoomImpl *room);

    // Pulls the current page of the process-wide room state unless the same page was pulled
    // less than 10 seconds ago. Only while the room is online.
    void requestPatchedMouseMsgIfChanged();
    // The next request pulls whatever page it names.
    void forgetLastRequest();

    // A pull answer: strokes of the running pull are collected across follow-ups and handed to
    // the pulled page at completion. The host hears one Begin and exactly one End per pull.
    void onResponseVirovovuMsg(const parlo::ReqVirovovuMsg_S2C &response);
    // The service's answer to one of the local user's strokes: the stroke learns its store
    // index. An answer matching no stroke of the page means the page is out of date: it is
    // pulled again at once.
    void onResponseVirovovuMouseMsg(const parlo::VirovovuMouseMsg_S2C &response);

    // After a relogin: the next completed pull of that page sends again the local user's
    // strokes that the service never stored and the pull did not bring back.
    void resendUnstoredAfterPull(const QString &areaId, int pageId);
    // Whether that page still waits for the pull after a relogin (it keeps such strokes only).
    bool awaitsPullAfterRelogin(const QString &areaId, int pageId) const;

    // The number of the latest request.
    static std::int32_t currentSeq();

    static constexpr int RetryMs = 40000;
    static constexpr int MaxRetries = 5;
    // For tests: the wait before an unanswered pull is asked again.
    void setRetryInterval(int ms) { m_retry.setInterval(ms); }

private:
    void internalrequestPatchedMouseMsg();
    void send(parlo::ReqVirovovuMsg_C2S request);
    void OnRequestStaticStrokeTimeout();
    // No slot follows the room's signal_syncChanged: the room never emits it, and every pull
    // asks isSyncEnabled itself.
    // Ends the running pull for the host, once. False when the host let the room, and with it
    // this manager, go inside its callback: the caller then touches nothing more.
    bool endPull();
    // Joins a piece of a split stroke to the stroke collected before it; false when appended.
    bool mergeStroke(const BrushDataPtr &stroke, int &count);

    RoomImpl *m_room;
    quint32 m_lastRequestTime = 0;
    QString m_lastRequestKey;
    QList<BrushDataPtr> m_pendingStrokes;
    parlo::ReqVirovovuMsg_C2S m_lastSent;
    QTimer m_retry;
    int m_retries = 0;
    bool m_pulling = false;
    bool m_begun = false;
    QSet<QString> m_resendPages; // page keys
    // Gone with this manager: tells a caller of a host callback whether it is still there.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
