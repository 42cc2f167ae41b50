#pragma once
// The channel manager's own signals: received classroom messages, login and loss of the
// carrier, and award pushes. Only the manager emits them.
#include <QObject>
#include <QString>

class ChannelSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // senderId: the sender the signalling service names, empty when it names none; it travels
    // with the text because any member can write any body, so receivers judge the sender by it.
    void streamComming(QString message, QString senderId);
    void streamLogInSuccess();
    void streamDisconnect();
    void membersChanged(int num);
    // type 2: an award push.
    void controlMessageReceived(int type, QString message);
};
