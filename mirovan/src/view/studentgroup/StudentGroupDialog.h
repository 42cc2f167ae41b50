#pragma once
// The small class's student group window: the grouping page in an off-screen browser view
// beside the dock bar. The page calls the client through "groupWebAdapter" (devices, rewards,
// authorisation, stage, saving a grouping) and is told about students and groups through
// "window.groupList". Device, reward, authorisation and stage actions go to the class's own
// machinery, which acts only on a teacher's or assistant's client. Main thread only.
#include "view/common/CefWebViewFrame.h"

#include <QJsonObject>
#include <QStringList>

class UserState;

class StudentGroupDialog : public CefWebViewFrame
{
    Q_OBJECT
public:
    // A group reward is refused for this long after the last one.
    static constexpr int kGroupRewardCooldownMs = 2000;

    explicit StudentGroupDialog(QWidget *parent);
    ~StudentGroupDialog() override;

    // The page's full list: the class, the time and every student and group.
    QJsonObject studentList() const;
    static QJsonObject studentObject(const QString &userId, bool *known = nullptr);
    static QJsonObject groupObject(const QString &groupId);
    void pushStudentInfo(const QStringList &ids);
    void pushGroupInfo(const QStringList &groupIds);
    bool isRewardCoolingDown() const { return rewardTimerId != 0; }

    bool mic(const QString &userId, bool open);
    bool camera(const QString &userId, bool open);
    bool reward(const QString &userIds, int count, bool isGroup);

signals:
    void signal_notifyUpdateUI(const UserState *state);

protected slots:
    void getStudentList();
    void changeMic(QString targetId, bool flag);
    void changeMicForGroup(QString groupId, bool flag);
    void changeCamera(QString targetId, bool flag);
    void rewardToStudent(QString targetId, int number);
    void rewardToGroup(QString groupId, int number);
    void authorize(QString targetId, bool flag);
    void authorizeCoursware(QString targetId, bool flag);
    void seatUp(QString targetId, bool flag);
    void seatUpForGroup(QString groupId, bool flag);
    void saveGroup(QString groupInfoJson);
    void resize(int width, int height);
    void updateGroupInfo();
    void updateStudentsinfo();
    void slot_close();

private slots:
    void slot_studentDeviceStatusUpdated(QString studentId);
    void slot_userStatesUpdated(const UserState *us);
    void slot_rewardUpdate(QString studentId);
    void slot_userLeftRoom(QString jsonStr);
    void slot_userJoinRoom(QString jsonStr);
    void slot_studentSeatUpStatusChanged(QString id);

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void setup() override;
    void initViewResetWebadapter() override;

private:
    void runPageFunction(const QString &function, const QJsonObject &argument);
    void refreshStudent(const QString &id);
    void bringToFront();

    bool closing = false;
    int rewardTimerId = 0;
    QList<QMetaObject::Connection> m_connections;
};
