// The room's door to the network layer: initialised again, it keeps the controller it made, so
// the managers go on holding the same sinks in the same places; with no layer an enter fails at
// once as a failed login does.
#include "net/RoomMessageService.h"
#include "interface/tests/HostFakes.h"
#include "parlo/CClassMgr.h"
#include "parlo/CConnectMgr.h"
#include "parlo/CTransactBase.h"
#include "parlo/CTransactMgr.h"
#include "parlo/CVirovovuMgr.h"
#include "user/RoomData.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

TEST(RoomMessageService, ASecondInitKeepsTheControllerAndItsSinks)
{
    net::RoomMessageService service;
    ASSERT_TRUE(service.init(nullptr));
    struct Manager
    {
        const char *name;
        parlo::CTransactBase *manager;
    };
    const Manager managers[] = {
        {"connect", dynamic_cast<parlo::CTransactBase *>(parlo::TransactConnectMgr())},
        {"class", dynamic_cast<parlo::CTransactBase *>(parlo::TransactClassMgr())},
        {"virovovu", dynamic_cast<parlo::CTransactBase *>(parlo::TransactVirovovuMgr())},
    };
    std::vector<std::vector<void *>> before;
    for (const Manager &m : managers) {
        ASSERT_NE(m.manager, nullptr) << m.name;
        before.push_back(m.manager->sinkPlaces());
        EXPECT_EQ(before.back().size(), 1u) << m.name;
    }
    ASSERT_TRUE(service.init(nullptr));
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(managers[i].manager->sinkPlaces(), before[i]) << managers[i].name;
}

// A failed login reports the room, user and permission the room state holds; an enter that finds
// no network layer fails the same way.
TEST(RoomMessageService, AnEnterWithNoNetworkLayerFailsAsAFailedLogin)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    hostfake::useTestHome(home.path());
    RoomData *data = RoomData::instance();
    data->setRole(Virovovu::RoleStudent);
    data->setPermi(Virovovu::PermissionRead);
    data->setUserId(31);
    data->setRoomId(QStringLiteral("77"));

    net::RoomMessageService service;
    QSignalSpy completed(&service, &net::RoomMessageService::onEnterRoomCompleted);
    EXPECT_TRUE(service.enterRoom(QString(), 6000, QStringLiteral("78"), 2, 0, 32));
    ASSERT_EQ(completed.size(), 1);
    const QList<QVariant> args = completed.first();
    EXPECT_EQ(args.at(0).toString(), QStringLiteral("77"));
    EXPECT_EQ(args.at(1).toInt(), 31);
    EXPECT_EQ(args.at(2).toInt(), int(Virovovu::PermissionRead));
    EXPECT_EQ(args.at(3).toInt(), -1);
    EXPECT_EQ(args.at(4).toString(), QStringLiteral("login failed"));
    RoomData::destroyInstance();
}
