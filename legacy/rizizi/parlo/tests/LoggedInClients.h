#pragma once
// Two clients logged in to the test server, for the class and whiteboard tests: A through the
// process's transaction manager, B through a second one in the same process.
#include "LegacyWhiteboardProtocol.h"
#include "LegacyWhiteboardServer.h"
#include "parlo/CConnectMgr.h"
#include "parlo/CTransactMgr.h"
#include "parlo/ParloSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <string>

inline bool processUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Waits on events rather than on time, through the process's connection manager: its request
// for the online number is answered on the same connection, so it reaches the test server after
// every frame the client sent before it, and its answer is handled after every frame the server
// sent before. Scoped: it leaves the manager's sinks when it goes.
class RoundTrip : public parlo::IConnectSink
{
public:
    explicit RoundTrip(qortest::LegacyWhiteboardServer &server)
        : m_server(server)
        , m_connect(parlo::TransactConnectMgr())
    {
        if (m_connect)
            m_connect->AddSink(this);
    }
    ~RoundTrip() override
    {
        if (m_connect)
            m_connect->RemoveSink(this);
    }
    RoundTrip(const RoundTrip &) = delete;
    RoundTrip &operator=(const RoundTrip &) = delete;

    int OnOnlineNum(parlo::GetOnlineUserNum_S2C *) override { return ++m_answers; }

    // One request and its answer.
    bool once()
    {
        const int asked = m_server.received(OnlineNum).size();
        const int answered = m_answers;
        if (!m_connect || m_connect->GetOnlineNum(nullptr) != 0)
            return false;
        return processUntil([&] { return m_server.received(OnlineNum).size() > asked && m_answers > answered; }, 5000);
    }

    // Round trips until one passes in which no other frame reached the server: what the client
    // sent, the server's answers and whatever the client sent upon them have all come through.
    bool untilQuiet()
    {
        for (int i = 0; i < 100; ++i) {
            const int before = otherFrames();
            if (!once())
                return false;
            if (otherFrames() == before)
                return true;
        }
        return false;
    }

private:
    static constexpr quint32 OnlineNum = 0x60016;

    int otherFrames() const { return m_server.received().size() - m_server.received(OnlineNum).size(); }

    qortest::LegacyWhiteboardServer &m_server;
    parlo::IConnectMgr *m_connect;
    int m_answers = 0;
};

class LoggedInClients : public ::testing::Test
{
protected:
    struct LoginSink : parlo::IConnectSink
    {
        int logins = 0;
        int OnLogin(parlo::CLoginInfoEx *) override { return ++logins; }
    };

    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        static QTemporaryDir runtime;
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(runtime.path() + QStringLiteral("/run")));
        ASSERT_TRUE(lbs.start());
        ASSERT_TRUE(acc.start());
        parlo::ParloSettings::instance().setLbs("127.0.0.1", {lbs.port()});
        lbsProtocol.setLbsServers({{0x7F000001, {acc.port()}}});
        accProtocol.setAccount(QStringLiteral("1"), 101);
        accProtocol.setAccount(QStringLiteral("2"), 202);
        ASSERT_EQ(other.Init(), 0);
        logIn(parlo::TransactConnectMgr(), loginA, u"1");
        logIn(other.GetConnectMgr(), loginB, u"2");
        ASSERT_TRUE(processUntil([&] { return loginA.logins == 1 && loginB.logins == 1; }, 5000));
    }

    void TearDown() override
    {
        other.Uninit();
        parlo::ReleaseTransactMgr();
        parlo::ParloSettings::instance().setLbs(std::string(), {6000, 80});
    }

    static void logIn(parlo::IConnectMgr *connect, LoginSink &sink, const std::u16string &account)
    {
        connect->AddSink(&sink);
        parlo::CLoginInfo params;
        params.account = account;
        connect->Login(&params);
    }

    qortest::LegacyWhiteboardServer lbs;
    qortest::LegacyWhiteboardServer acc;
    qortest::LegacyWhiteboardProtocol lbsProtocol{lbs};
    qortest::LegacyWhiteboardProtocol accProtocol{acc};
    parlo::CTransactMgr other; // client B's
    LoginSink loginA;
    LoginSink loginB;
};
