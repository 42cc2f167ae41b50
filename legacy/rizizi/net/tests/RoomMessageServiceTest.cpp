// The room's door to the network layer: initialised again, it keeps the controller it made, so
// the managers go on holding the same sinks in the same places.
#include "net/RoomMessageService.h"
#include "parlo/CClassMgr.h"
#include "parlo/CConnectMgr.h"
#include "parlo/CTransactBase.h"
#include "parlo/CTransactMgr.h"
#include "parlo/CVirovovuMgr.h"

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
