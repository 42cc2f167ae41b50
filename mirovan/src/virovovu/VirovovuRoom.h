#pragma once
// The client's host side of one shared whiteboard room: loads the whiteboard library from the
// program's folder, configures it with the class's whiteboard server, and creates, enters, leaves
// and destroys the library's room, turning its callbacks into Qt signals. Each class board holds
// one and makes a fresh one after uninitialize. Main thread only; the library calls back there.
#include "VirovovuInterface.h"

#include <QMap>
#include <QObject>
#include <QString>

class QLibrary;
class VirovovuFrame;
class VirovovuNotifyBack;
class VirovovuRoomCallBack;

class VirovovuRoom : public QObject
{
    Q_OBJECT
public:
    VirovovuRoom();
    ~VirovovuRoom() override;

    // Loads and configures the library once; false when it cannot be loaded.
    bool initialize();
    bool uninitialize();
    bool isInitialized() const { return initialized_; }

    void EnterRoom(int role, const QString &roomId, const QString &userId, int type);
    void LeaveRoom();
    void destroyRoom();
    bool isEntered() const { return entered_; }
    bool isTeacher() const { return role_ == Virovovu::RoleTeacher; }
    bool hasRoom() const { return room_ != nullptr; }
    QString roomId() const { return roomId_; }
    int getRoomType() const { return type_ >= 1 && type_ <= 3 ? type_ : 0; }

    // The whiteboard number of a user id: the id as a number, else its last 9 characters, else 0.
    static int translateId(const QString &userId);
    QString userIdOf(int number) const;

    void enableDraw(bool enable);
    void setSyncPaused(bool paused);
    bool isSyncEnabled();

    void setVirovovuFrame(VirovovuFrame *frame) { frame_ = frame; }
    VirovovuFrame *virovovuFrame() const { return frame_; }

    // Entry points of the callback objects.
    void onEnterSuccess(Virovovu::Permission permission, const QMap<int, Virovovu::Permission> &users);
    void onEnterFailed(int code, const QString &message);
    void onLeaveSuccess();
    void onLeaveFailed(int code, const QString &message);
    void onNotifyShowArea(const QString &docId, int pageIndex);
    void onNotifyRoomErrorInfo(const QString &text);
    void onConnectionChanged(bool connected);
    void onPullStaticStrokes(bool begin);

    // The port the library is configured with: the setting as a number, 9311 when missing or 0.
    static int portFromSetting(const QString &setting);

public slots:
    void setLanguage(QString language);

signals:
    void EnterRoomResult(int code);
    void LeaveRoomResult(int code);
    void NotifyShowDoc(QString docid, int pageid);
    void RedoStateChanged(bool);
    void UndoStateChanged(bool);
    void signal_pullStaticStrokesBegin();
    void signal_pullStaticStrokesEnd();
    void signal_virovovuDisconnect();
    void signal_virovovuReconnect();

private:
    bool initLibrary(const QString &serverAddress, const QString &bucketName);
    void releaseRoom();

    bool initialized_ = false;
    QString roomId_;
    int role_ = 0;
    int type_ = 1;
    QString userId_;
    bool entered_ = false;
    Virovovu::IRoom *room_ = nullptr;
    VirovovuRoomCallBack *operate_ = nullptr;
    VirovovuNotifyBack *notify_ = nullptr;
    QMap<int, QString> numericIds_;
    QMap<QString, int> roomErrors_;
    VirovovuFrame *frame_ = nullptr;
    QLibrary *library_ = nullptr;
};
