#pragma once
// What the protocol tests share: the scripted classroom peer, a recording main window per
// client, linking a client as a given user, frames built byte by byte, and the log after a mark.
#include "protocol/CProtocolMgr.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"

#include "../../http/tests/PostedMessages.h"
#include "LegacyClassroomServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tessalytest {

// One data folder for the whole program: the client's logger opens its file once.
inline void useProgramDataFolder()
{
    static QTemporaryDir folder;
    static const bool set = qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    (void)set;
}

// A client with its own main window; the window frees what it was posted, as the real one does.
struct Client
{
    Recorder window;
    tessaly::CProtocolMgr protocol;
    std::uint32_t userId = 0;

    ~Client()
    {
        protocol.stop();
        // The window goes with the client: later tests must not post to or own windows by it.
        tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
        if (context->mainWindow() == window.window.hwnd())
            context->setMainWindow(0);
        QCoreApplication::processEvents();
        for (const MSG &m : window.messages)
            tessaly::releaseProtocolMessage(m.message, m.wParam, m.lParam);
    }
    // The newest message of the id, or null.
    const MSG *last(UINT id) const
    {
        for (auto it = window.messages.rbegin(); it != window.messages.rend(); ++it)
            if (it->message == id)
                return &*it;
        return nullptr;
    }
    template <typename T>
    const T *lastRecord(UINT id) const
    {
        const MSG *m = last(id);
        return m ? reinterpret_cast<const T *>(m->lParam) : nullptr;
    }
    bool waitCount(UINT id, int count, int ms = 15000)
    {
        return waitFor([&] { return window.count(id) >= count; }, ms);
    }
};

inline tessaly::CProtocolMgr::Timings shortTimings()
{
    tessaly::CProtocolMgr::Timings t;
    t.receiveWaitMs = 200;
    t.gateWaitMs = 100;
    t.gateWaits = 10;
    t.connectTimeoutMs = 3000;
    return t;
}

// Makes the context describe this user in that room and runs the link sequence.
inline void linkClient(Client &client, std::uint32_t userId, int gatePort, const wchar_t *version = L"3.2.1.7",
                       std::uint32_t roomId = 5001)
{
    tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
    context->setMainWindow(client.window.window.hwnd());
    tessaly::UserInfo &user = context->userInfo();
    user.userId = userId;
    user.userName = CString(QStringLiteral("user%1").arg(userId));
    user.screenName = CString(QStringLiteral("学生%1").arg(userId));
    user.role = 1;
    user.flags = 0x01;
    tessaly::RoomInfo &room = context->roomInfo();
    room.roomId = roomId;
    room.classId = 6001;
    room.proxyCourseId = 7001;
    room.proxyId = 8001;
    room.maxAudience = 500;
    room.startTime = L"19700101090000";
    room.duration = L"45";
    client.userId = userId;
    client.protocol.setTimings(shortTimings());
    client.protocol.init(version, L"127.0.0.1", std::uint16_t(gatePort), 0, 0, 1);
}

struct FrameFields
{
    std::uint16_t type = 0;
    std::int16_t result = 0;
    std::uint16_t argument = 0xFFFF;
    std::uint32_t sender = 42;
    std::uint16_t sequence = 0;
    std::uint8_t fragment = 1;
    std::uint8_t fragments = 1;
    int length = -1; // -1: the payload's size
};

inline QByteArray frame(const FrameFields &f, const QByteArray &payload = QByteArray())
{
    tessaly::FrameHeader h;
    h.type = f.type;
    h.result = f.result;
    h.argument = f.argument;
    h.sender = f.sender;
    h.sequence = f.sequence;
    h.fragment = f.fragment;
    h.fragments = f.fragments;
    h.length = std::uint16_t(f.length < 0 ? payload.size() : f.length);
    return QByteArray(reinterpret_cast<const char *>(&h), int(sizeof h)) + payload;
}

template <typename T>
QByteArray le(T value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), int(sizeof value));
}

inline QByteArray protoString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return le(std::uint16_t(utf8.size())) + utf8;
}

// The log written since the mark was taken.
class LogMark
{
public:
    LogMark() : m_size(QFile(path()).size()) {}
    QString text() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        file.seek(m_size);
        return QString::fromUtf8(file.readAll());
    }
    int count(const QString &line) const { return text().count(line); }

private:
    static QString path() { return QString::fromStdWString(tessaly::CLogger::instance().logPath()); }
    qint64 m_size;
};

// The forwarded records one user's client sent, read from the classroom peer's event log as hex
// payloads by message type. A mark (a record of kind 0x7F, which no real record has) closes what a
// case looks at: the link keeps order, so once the mark is in nothing sent before it is on its way.
class SentRecords
{
public:
    static constexpr std::uint8_t kMark = 0x7F;

    SentRecords(qortest::LegacyClassroomServer &server, std::uint32_t user) : m_server(server), m_user(user) {}

    // The payloads of one type, in order, leaving out the marks (or only the marks).
    QStringList payloads(int type, bool marks = false) const
    {
        QStringList out;
        for (const QJsonValue &v : m_server.state().value("events").toArray()) {
            const QJsonObject e = v.toObject();
            if (e.value("user").toInt() != int(m_user) || e.value("type").toInt() != type)
                continue;
            const QString payload = e.value("payload").toString();
            if (payload.startsWith(QLatin1String("7f")) == marks)
                out.append(payload);
        }
        return out;
    }
    // The payloads of one type once at least `atLeast` are in (or what came within 10 s).
    QStringList sent(int type, int atLeast) const
    {
        QStringList out;
        waitFor(
            [&] {
                out = payloads(type);
                return out.size() >= atLeast;
            },
            10000);
        return out;
    }
    // The 818 records the client forwarded so far, closed by a mark it sends after them.
    QStringList forwardedSoFar(Client &client) const
    {
        const int marks = payloads(818, true).size();
        client.protocol.sendForwardMsg19(0, kMark, 0, 0, 0);
        EXPECT_TRUE(waitFor([&] { return payloads(818, true).size() > marks; }, 10000)) << "the mark never came";
        return payloads(818);
    }

private:
    qortest::LegacyClassroomServer &m_server;
    std::uint32_t m_user;
};

} // namespace tessalytest
