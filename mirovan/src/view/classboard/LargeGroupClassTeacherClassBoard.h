#pragma once
// The teacher's board of a large group class: files every joining user into his group in the
// group registry, plays only the streams of the group on stage while recording every stream,
// exchanges the players when the stage moves on (">>", the group pages, or a stage group without
// streams), shows the stage group's name on a plate over the content, and refuses to start the
// class more than 60 minutes before its start time. Main thread only.
#include "view/classboard/TeacherClassBoard.h"

#include <QPointer>

class LargeGroupClassGroupNameButton;

class LargeGroupClassTeacherClassBoard : public TeacherClassBoard
{
    Q_OBJECT
public:
    explicit LargeGroupClassTeacherClassBoard(QWidget *parent);

    LargeGroupClassGroupNameButton *groupNamePlate() const;

public slots:
    void joinClassRoom(QString roomId) override;
    void exitClassRoom(eLeaveFrom leaveMode = eLeaveFrom(0)) override;
    void classStatusUpdated(const ClassEntry *classEntry) override;
    void classEnd(const ClassEntry *classEntry) override;
    void classStarted(const ClassEntry *classEntry) override;
    User *userJoined(QString info) override;
    QString userLeft(QString info) override;
    User *userJoinedAck(QString info) override;
    void streamAdded(QString streamInfo) override;
    void streamRemoved(QString streamInfo) override;
    void streamChanged(QString streamInfo) override;
    void startClass() override;
    void onNextGroup();
    void onUpdateSeat(const QString &groupId, bool up);
    // Takes the stage group's players down, moves the stage (to groupId when up, else to the next
    // group) and plays the new stage group's streams.
    void doNextGroup(bool up = false, const QString &groupId = QString());

protected:
    QFrame *createContentFrame() override;
    void contentFrameResized() override;

    // Files the user of a join message into the group it names; not after the class ended.
    User *fileIntoGroup(User *user, const QString &info);
    // The plate follows the class: shown in status 1 and 2.
    void showPlateForStatus();

private:
    QPointer<LargeGroupClassGroupNameButton> m_groupNamePlate;
};
