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
