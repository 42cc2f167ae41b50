#pragma once
// Whether a device test is due and what the user has done about it during this run.
#include <QObject>

class DeviceTestManager : public QObject
{
    Q_OBJECT
public:
    static DeviceTestManager *instance();

    // True once the user has clicked to enter a room.
    bool hasClickedEnterRoom() const { return clickedEnterRoom_; }
    void setClickedEnterRoom(bool clicked) { clickedEnterRoom_ = clicked; }
    // A device test is due: none has been done on this machine yet.
    bool needDeviceTest() const { return needDeviceTest_; }
    void setNeedDeviceTest(bool need) { needDeviceTest_ = need; }

    // The client is joining the current class again.
    bool isReJoinCurrent() const { return reJoinCurrent_; }
    void setreJoinCurrent(bool rejoin) { reJoinCurrent_ = rejoin; }

private:
    DeviceTestManager() = default;

    bool clickedEnterRoom_ = false;
    bool needDeviceTest_ = false;
    bool reJoinCurrent_ = false;
};
