#pragma once
// The load balancer and account peers of the legacy test server on 127.0.0.1, users 101 and 202
// known to it, and the library initialised against it in a private test home.
#include "LegacyWhiteboardProtocol.h"
#include "LegacyWhiteboardServer.h"
#include "interface/RiziziInterface.h"
#include "interface/RoomImpl.h"
#include "interface/tests/HostFakes.h"
#include "parlo/ParloSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class RoomServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        hostfake::useTestHome(home.path());
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(home.path() + QStringLiteral("/run")));
        ASSERT_TRUE(lbs.start());
        ASSERT_TRUE(acc.start());
        parlo::ParloSettings::instance().setLbs("127.0.0.1", {lbs.port()});
        lbsProtocol.setLbsServers({{0x7F000001, {acc.port()}}});
        accProtocol.setAccount(QStringLiteral("101"), 101);
        accProtocol.setAccount(QStringLiteral("202"), 202);
        DllInit(L"127.0.0.1", L"bucket");
    }

    void TearDown() override
    {
        parlo::ParloSettings::instance().setLbs(std::string(), {6000, 80});
        EXPECT_EQ(RoomImpl::liveRooms(), 0);
    }

    QTemporaryDir home;
    qortest::LegacyWhiteboardServer lbs;
    qortest::LegacyWhiteboardServer acc;
    qortest::LegacyWhiteboardProtocol lbsProtocol{lbs};
    qortest::LegacyWhiteboardProtocol accProtocol{acc};
};
