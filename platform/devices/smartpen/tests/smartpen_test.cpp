#include "devices/smartpen/SmartPen.h"
#include "devices/smartpen/TestPad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Received {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<std::thread::id> threads;
};

void collect(const void *data, int length, void *context)
{
    auto *received = static_cast<Received *>(context);
    const auto *bytes = static_cast<const uint8_t *>(data);
    std::lock_guard<std::mutex> lock(received->mutex);
    received->packets.emplace_back(bytes, bytes + length);
    received->threads.push_back(std::this_thread::get_id());
}

} // namespace

TEST(SmartPenLayer, WithoutABackendNoPadIsListedOrOpened)
{
    smartpen::Controller *controller = smartpen::GetInstance();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->deviceCount(), 0);
    smartpen::DeviceRecord record{};
    EXPECT_FALSE(controller->deviceUsable(0, &record));
    EXPECT_NE(controller->open(), 0);
    EXPECT_FALSE(controller->isOpen());
    smartpen::Send(9); // goes nowhere
}

TEST(SmartPenLayer, TestPadListsOpensAndRecordsWhatItIsTold)
{
    smartpen::TestPad pad;
    smartpen::Controller *controller = smartpen::GetInstance();
    ASSERT_EQ(controller, static_cast<smartpen::Controller *>(&pad));
    EXPECT_EQ(controller->deviceCount(), 0);
    EXPECT_NE(controller->open(), 0);

    pad.plugIn(std::string(300, 'n'), 48, 1000, 800);
    EXPECT_EQ(controller->deviceCount(), 1);
    smartpen::DeviceInfo info{};
    controller->deviceInfo(0, &info);
    EXPECT_EQ(std::string(info.name).size(), 259u); // cut to the field, 0-terminated
    EXPECT_EQ(info.deviceType, 48);
    EXPECT_EQ(controller->open(), 0);
    EXPECT_TRUE(controller->isOpen());
    controller->setOrientation(180);
    smartpen::Send(9);
    EXPECT_EQ(pad.orientation(), 180);
    EXPECT_EQ(pad.sentCommands(), std::vector<int>{9});

    pad.unplug();
    EXPECT_FALSE(controller->isOpen());
    smartpen::closeRecog();
    smartpen::DestroyInstance();
    EXPECT_EQ(pad.recogClosed(), 1);
    EXPECT_EQ(pad.destroyed(), 1);
}

TEST(SmartPenLayer, PacketsArriveInOrderOnThePadsOwnThread)
{
    smartpen::TestPad pad;
    Received received;
    pad.setPacketCallback(48, &collect, &received);
    for (uint16_t i = 1; i <= 20; ++i)
        pad.sendPen(smartpen::TestPad::Touch, i, uint16_t(i * 2));
    pad.flush();
    ASSERT_EQ(received.packets.size(), 20u);
    const std::vector<uint8_t> &last = received.packets.back();
    ASSERT_EQ(last.size(), size_t(smartpen::PacketSize));
    EXPECT_EQ(last[0], smartpen::TestPad::PenPacket);
    EXPECT_EQ(last[2], smartpen::TestPad::Touch);
    EXPECT_EQ(last[3] | (last[4] << 8), 20);
    EXPECT_EQ(last[5] | (last[6] << 8), 40);
    EXPECT_NE(received.threads.front(), std::this_thread::get_id());

    // Once unregistered, nothing more is delivered.
    pad.setPacketCallback(48, nullptr, nullptr);
    pad.sendPen(smartpen::TestPad::Touch, 1, 1);
    pad.flush();
    EXPECT_EQ(received.packets.size(), 20u);
    EXPECT_FALSE(pad.hasCallback());
}
