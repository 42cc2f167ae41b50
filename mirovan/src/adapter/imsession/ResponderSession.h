#pragma once
// The responder's "responder" commands: the teacher opens a question, the students answer,
// the first answer wins and the teacher announces the winner. Received commands reach the
// controllers through ImSession::signal_onRecievedResponderCmd.
#include <QObject>
#include <QString>

class ResponderSession : public QObject
{
    Q_OBJECT
public:
    virtual int nextResponderId() = 0;
    // The command's "timeout" is the answer time plus 5 seconds.
    virtual void startResponder(int id, int answerSeconds, const QString &target) = 0;
    virtual void closeResponder(int id, const QString &target) = 0;
    virtual void sendResponderResult(int id, const QString &winnerId, const QString &winnerName, const QString &useTime,
                                     const QString &target) = 0;
    virtual void answerResponder(int id, const QString &target) = 0;
    virtual bool isEnabled() const { return true; }
};
