#pragma once
// Class controller of a signed-in teacher: publishes, may record, and switches mute-all and
// authorise-all for the whole class.
#include "controller/classcontroller/ClassController.h"

class TeacherClassController : public ClassController
{
    Q_OBJECT
public:
    void onEnterRoom() override;
    void onLeaveRoom() override;
    void onUserJoin(QString type, const QString &userId, const QString &userName) override;
    void onUserJoinAck(QString type, const QString &userId, const QString &userName) override;
    void onSyncState(const QString &userId) override;
    bool isLargeClassTeacher() const override;
    bool isTeacherController() const override { return true; }
    bool needPublishLocalStream() const override { return true; }
    bool isServerRecordEnabled() const override;
    bool isClientRecordEnabled() const override;
    int getRecordMode() const override;
    bool isMuteAll() const override { return m_muteAll; }
    void setClassEntry(ClassEntry *entry) override;
    QString getLargeClassStreamId() const override { return m_largeClassStreamId; }
    QString getSecondStreamId() const override { return m_secondStreamId; }
    void setLargeClassStreamId(const QString &streamId) override { m_largeClassStreamId = streamId; }
    void setSecondStreamId(const QString &streamId) override { m_secondStreamId = streamId; }
    void reset() override;

    void toggleMuteAllAudio();
    void toggleAuthorizeAllUsers();
    bool isAllAuthorized() const { return m_authorizeAll; }
    // Sets mute-all without a toast or a report.
    void setMuteAllAudio(bool on);
    // Ends with authorise-all equal to on, with the toast and the report of a toggle.
    void setAuthorizeAllUsers(bool on);
    // Withdraws every authorisation without a toast or a report.
    void resetAuthorizeAll();

private:
    void applyAuthorizeAll();
    void saveMuteAllState();

    bool m_muteAll = false;
    bool m_authorizeAll = false;
    QString m_largeClassStreamId;
    QString m_secondStreamId;
};
