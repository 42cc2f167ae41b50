#pragma once
// The red packet's tool session: the red-packet service's "redEnvelope" messages (start, award,
// stop) become signals carrying the command's "args" as compact JSON. A message whose sender is
// a student of the class is dropped: students never run the game.
#include "adapter/imsession/ImSessionToolBase.h"

class RedPacketImSession : public ImSessionToolBase
{
    Q_OBJECT
public:
    RedPacketImSession();

    QString apiName() const override;
    void dealRecvMessage(const QString &message, const QString &senderId) override;

signals:
    void signal_redPacketStart(QString message);
    void signal_redPacketAward(QString message);
    void signal_redPacketStop(QString message);
};
