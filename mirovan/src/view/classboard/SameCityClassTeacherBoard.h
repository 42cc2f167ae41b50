#pragma once
// The teacher's board of a same-city class: a large group class whose teacher can show the
// class's mixed main stream in the core video instead of the slides. A button on the right edge
// switches it; each switch goes to the room as "streamctrl", and the state is repeated as
// "streamsync" to users who join and to everybody when the class starts or ends. Ending the class
// before its end time is refused. Main thread only.
#include "view/classboard/LargeGroupClassTeacherClassBoard.h"

#include <QPointer>

class QPushButton;

class SameCityClassTeacherBoard : public LargeGroupClassTeacherClassBoard
{
    Q_OBJECT
public:
    // Result of a refused early end, sent with NotificationCenter::signal_toggleClassResult.
    static constexpr int ToggleBeforeEnd = 7;

    explicit SameCityClassTeacherBoard(QWidget *parent);

    void setup() override;
    void reset() override;
    void showFullScreen() override;

    QPushButton *switchButton() const { return m_switchButton; }
    bool isMainStreamOpen() const { return m_isMainStreamOpen; }

    // "streamsync" with the current state to one user.
    void syncClassStatusToUser(User *user);
    // "streamsync" with status true to everybody while the main stream is shown in a running class.
    void syncClassStatus();
    // "streamctrl" with the new state to everybody.
    void sendSwtichStreamMsgByTeacher(bool open);

public slots:
    void joinClassRoom(QString roomId) override;
    void exitClassRoom(eLeaveFrom leaveMode = eLeaveFrom(0)) override;
    void doubleClickedPreview(const PreviewFrame *frame) override;
    void startClass() override;
    void classEnd(const ClassEntry *classEntry) override;
    void classStarted(const ClassEntry *classEntry) override;
    void restoreChildWindow() override;
    User *userJoined(QString info) override;
    User *userJoinedAck(QString info) override;
    void onSwitchStream();

protected:
    void enteredStreamRoom(QString roomId) override;
    void switchMainstreamToCoreVideo(bool open) override;

private:
    QPointer<QPushButton> m_switchButton;
    bool m_isMainStreamOpen = false;
};
