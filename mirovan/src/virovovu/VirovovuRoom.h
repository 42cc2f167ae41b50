#pragma once
// The client's host side of one shared whiteboard room: loads the whiteboard library from the
// program's folder, configures it with the class's whiteboard server, creates, enters, leaves and
// destroys the library's room, keeps one drawing area (VirovovuContext) per document, caches the
// pen chosen on the tool bars, gives every user a whiteboard colour and turns the library's
// callbacks into Qt signals and reports. Each class board holds one and makes a fresh one after
// uninitialize. Main thread only; the library calls back there.
#include "VirovovuInterface.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <memory>
#include <vector>

class QLibrary;
class VirovovuContext;
class VirovovuNotifyBack;
class VirovovuRoomCallBack;
class VirovovuRoomDelegate;
class VirovovuToolBar;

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

    // The folder the library is loaded from: the program's own, or another one for tests. The
    // library is only ever loaded by absolute path, never searched for.
    static void setLibraryFolder(const QString &folder);

    void EnterRoom(int role, const QString &roomId, const QString &userId, int type);
    void LeaveRoom();
    void destroyRoom();
    bool isEntered() const { return entered_; }
    bool isTeacher() const { return role_ == Virovovu::RoleTeacher; }
    bool hasRoom() const { return room_ != nullptr; }
    Virovovu::IRoom *room() const { return room_; }
    QString roomId() const { return roomId_; }
    int getRoomType() const { return type_ >= 1 && type_ <= 3 ? type_ : 0; }

    // The whiteboard number of a user id: the id as a number, else its last 9 characters, else 0.
    static int translateId(const QString &userId);
    QString userIdOf(int number) const;
    // The port the library is configured with: the setting as a number, 9311 when missing or 0.
    static int portFromSetting(const QString &setting);

    // One drawing area per document id.
    VirovovuContext *createOrGetContextByDocId(const QString &docId);
    VirovovuContext *contextByDocId(const QString &docId) const;
    bool closeContextByDocId(const QString &docId);
    // Closes every document's area and forgets it; the room stays entered.
    void closeAllContexts();

    // The pen, cached and passed on to the library room when there is one.
    void setPenColor(const QColor &color);
    QColor getPenColor();
    void setPenWidth(int width);
    int getPenWidth();
    void setPenOption(int size);
    int getPenOption();
    void setPenType(int type);
    int getPenType();
    void setFontSize(int size);
    int getFontSize();
    void enableDraw(bool enable);
    void setSyncPaused(bool paused);
    bool isSyncEnabled();

    // A fixed colour per user, in the order users are first asked for.
    QRgb userColor(const QString &userId);
    void sendUserColor(const QString &userId);

    // The tool bar the room's drawing areas answer to now: a class board's, or the screen share's
    // while it runs. The views set and read it; a bar that is gone reads as none.
    void setVirovovuFrame(VirovovuToolBar *frame);
    VirovovuToolBar *virovovuFrame() const;

    // Entry points of the callback objects.
    void onEnterSuccess(Virovovu::Permission permission, const QMap<int, Virovovu::Permission> &users);
    void onEnterFailed(int code, const QString &message);
    void onLeaveSuccess();
    void onLeaveFailed(int code, const QString &message);
    void onAuthorizeSuccess(int userId);
    void onAuthorizeFailed(int userId, int code, const QString &message);
    void notifyAuthorize(Virovovu::Permission permission);
    void onDestoryRoom(const QString &roomId);
    void onDestoryRoomFail(int code, const QString &message);
    void onNotifyShowArea(const QString &docId, int pageIndex);
    void notifyEnterRoom(int userId);
    void notifyExitRoom(int userId);
    void onNotifyCreateArea(const QString &docId);
    void onNotifyRoomErrorInfo(const QString &text);
    void showTips(const QString &text);
    void emitPullStaticStrokesBegin() { emit signal_pullStaticStrokesBegin(); }
    void emitPullStaticStrokesEnd() { emit signal_pullStaticStrokesEnd(); }
    void emitDisconnect() { emit signal_virovovuDisconnect(); }
    void emitReconnect() { emit signal_virovovuReconnect(); }

public slots:
    void setLanguage(QString lan);
    void replayVirovovu(QByteArray data);

signals:
    void EnterRoomResult(int code);
    void LeaveRoomResult(int code);
    void NotifyShowDoc(QString docid, int pageid);
    // The library's room never reports these (its areas do, through their contexts); they stay
    // for the tool bar's connections.
    void RedoStateChanged(bool);
    void UndoStateChanged(bool);
    void signal_pullStaticStrokesBegin();
    void signal_pullStaticStrokesEnd();
    void signal_virovovuDisconnect();
    void signal_virovovuReconnect();

private slots:
    void popTipsDialog(QString tipsmessage);

private:
    bool _initOldVirovovuLibrary(const QString &serverAddress, const QString &bucketName);
    void releaseRoom();
    void retireHostObjects();
    Virovovu::IArea *createArea();
    // A new area under a new context for the document, stored; null when no area can be made.
    VirovovuContext *createContext(const QString &docId);

    bool initialized_ = false;
    QString roomId_;
    int role_ = 0;
    int type_ = 1;
    QString userId_;
    bool entered_ = false;
    Virovovu::IRoom *room_ = nullptr;
    std::unique_ptr<VirovovuRoomCallBack> operate_;
    std::unique_ptr<VirovovuNotifyBack> notify_;
    std::unique_ptr<VirovovuRoomDelegate> delegate_;
    int penWidth_ = 3;
    int fontSize_ = 24;
    int penOption_ = 3;
    int penType_ = 0;
    QColor penColor_;
    QMap<int, QString> numericIds_;
    QMap<QString, QSharedPointer<VirovovuContext>> contexts_;
    QMap<QString, QRgb> userColors_;
    unsigned colorCounter_ = 0;
    QMap<QString, int> roomErrors_;
    VirovovuToolBar *frame_ = nullptr;
    QPointer<QObject> frameObject_; // the bar as an object, to notice its end
    QLibrary *library_ = nullptr;
    // Callback sets of earlier rooms: a library room may call them until it is released, so they
    // are freed with the host.
    std::vector<std::unique_ptr<VirovovuRoomCallBack>> retiredOperate_;
    std::vector<std::unique_ptr<VirovovuNotifyBack>> retiredNotify_;
    std::vector<std::unique_ptr<VirovovuRoomDelegate>> retiredDelegates_;
};
