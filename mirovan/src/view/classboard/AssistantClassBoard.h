#pragma once
// The assistant's class board: sees the class as a student does, without a seat or a capture of
// its own, and asks the teacher's client to move the class to another media service (the request
// stays pending for 20 seconds) or a student to let it check his devices remotely.
#include "view/classboard/StudentClassBoard.h"
#include "view/dialog/ConfirmDialog.h"

#include <QPointer>

class AssistantClassBoard : public StudentClassBoard
{
    Q_OBJECT
public:
    static constexpr int kServiceRequestMs = 20000;
    static constexpr int kRemoteCheckTickMs = 1000;

    explicit AssistantClassBoard(QWidget *parent);

    void setup() override;
    void reset() override;

    // Asks the teacher's client to move the class to the service; the force flag is the teacher's.
    void requestChangeStreamSdk(const QString &serviceName, bool force = false);
    // The service asked for while a request is pending, else empty; the assistant's class
    // controller holds it.
    QString requestedStreamService() const;
    int remoteCheckCountdown() const { return requestCountdown_; }
    ConfirmDialog *remoteCheckDialog() const { return requestDialog_; }

private slots:
    void onNotifyChangeStreamServiceAck(QString serviceName, QString fromActorId);
    void onRemoteCheckDevices(QString userId);
    void onRemoteDeviceCheckAccept(QString userId);
    void onRemoteDeviceCheckRejected(QString userId);
    void showRemoteDeviceTest();

protected slots:
    User *userJoined(QString info) override;
    User *userJoinedAck(QString info) override;
    QString userLeft(QString info) override;
    void streamContextInitialized() override;
    bool changeCaptureByStream(QString streamUrl, StreamPlayMode playMode) override;
    void streamAdded(QString info) override;
    void postStreamAdded(PlayerEntry *entry) override;
    void postStreamRemoved(PlayerEntry *entry) override;
    void postStreamChanged(PlayerEntry *entry) override;

protected:
    void timerEvent(QTimerEvent *event) override;
    // Every seat asks the teacher where it goes, on stage or not.
    bool followsSeatGeometry(const QString &) const override { return true; }

private:
    void resetStreamServiceRequest();
    void stopRemoteCheckRequest();
    QString remoteCheckButtonText() const;
    void noteTeacherStreamService(const QString &info);
    bool isClassTeacher(const User *user) const;

    bool assistantSetupDone_ = false;
    QString teacherStreamService_;
    void setRequestedStreamService(const QString &service);
    int serviceTimerId_ = 0;
    int requestTimerId_ = 0;
    int requestCountdown_ = 0;
    QPointer<ConfirmDialog> requestDialog_;
    QPointer<ConfirmDialog> servicePrompt_;
};
