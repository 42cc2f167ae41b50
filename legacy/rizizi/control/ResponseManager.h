#pragma once
// The pulls of a page's stored strokes from the legacy service: one request per page, repeats
// for the same page within 10 seconds dropped, each request numbered from one process-wide
// counter so that only the answer to the latest one counts.
#include <QString>

#include <cstdint>

class RoomImpl;

class ResponseManager
{
public:
    explicit ResponseManager(RoomImpl *room) : m_room(room) {}

    // Pulls the current page of the process-wide room state unless the same page was pulled
    // less than 10 seconds ago. Only while the room is online.
    void requestPatchedMouseMsgIfChanged();
    // The next request pulls whatever page it names.
    void forgetLastRequest();

    // The number of the latest request.
    static std::int32_t currentSeq();

private:
    void internalrequestPatchedMouseMsg();

    RoomImpl *m_room;
    quint32 m_lastRequestTime = 0;
    QString m_lastRequestKey;
};
