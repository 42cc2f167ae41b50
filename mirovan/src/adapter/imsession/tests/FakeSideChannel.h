#pragma once
// A media context whose side channel delivers every text into StreamContextSignal's
// signal_recv_message, as the media engine does for the clients that play the sender's
// stream, with an optional delay, drop or duplicate per text.
#include "adapter/streamcontext/StreamContextSignal.h"
#include "mirovan/StubStreamContext.h"

#include <QTimer>
#include <functional>

namespace sessiontest {

struct SideDelivery
{
    int delayMs = 0;
    bool drop = false;
    bool duplicate = false;
};

class FakeSideChannel : public StubStreamContext
{
public:
    FakeSideChannel() { makeCurrent(); }

    // Decides per sent text (counted from 0) how it travels.
    std::function<SideDelivery(int index)> plan;
    int sentCount = 0;
    // Copies on their way.
    int pending = 0;

protected:
    bool _sendMessage(const QString &message) override
    {
        const SideDelivery delivery = plan ? plan(sentCount) : SideDelivery {};
        ++sentCount;
        if (delivery.drop)
            return true;
        for (int i = 0; i < (delivery.duplicate ? 2 : 1); ++i) {
            ++pending;
            QTimer::singleShot(delivery.delayMs, this, [this, message] {
                --pending;
                emit StreamContextSignal::instance()->signal_recv_message(message);
            });
        }
        return true;
    }
    bool _supportsSideChannel() override { return true; }
};

} // namespace sessiontest
