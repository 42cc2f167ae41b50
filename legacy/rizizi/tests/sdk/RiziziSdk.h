#pragma once
// The legacy whiteboard library as a host built elsewhere sees it: this program's own copy of the
// published interface (ids, enums, the reference-counted base, the host's callbacks, the room and
// the earlier 26-operation drawing area) and the three exports, which it loads by name. It is
// never compiled together with the library's own headers, so a slot moved on either side shows.
#include <QDataStream>
#include <QFrame>
#include <QPixmap>
#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>

namespace Virovovu {

// Interface ids of QueryInterface and DllCreateInstance.
enum InterfaceId {
    IID_Area = 1001,
    IID_AreaCallBack = 1002,
    IID_Room = 1003,
    IID_RoomDelegate = 1006,
    IID_RoomUploadImageCallback = 1007,
};

enum Permission {
    PermissionRead = 1,
    PermissionWrite = 2,
    PermissionReadWrite = 3,
};

// The local user's role; the host's seat role carries the same numbers.
enum eRole {
    RoleTeacher = 1,
    RoleStudent = 2,
};

// Sent to the server unchanged. With type 3 the laser pointer follows the mouse; with any type
// but 1 remote cursors show their users' names (the host sets both through IRoom).
enum roomType {
    RoomType1 = 1,
    RoomType3 = 3,
};

// The host's tool numbering; the room maps it to the library's pen kinds.
enum PenType {
    PenTypeNone = 0,
    PenTypeSelect = 1,
    PenTypePen = 2,
    PenTypeLaser = 3,
    PenTypeLine = 4,
    PenTypeLineArrow = 5,
    PenTypeRect = 6,
    PenTypeTriangle = 7,
    PenTypeEllipse = 8,
    PenTypeImage = 9,
    PenTypeText = 10,
    PenTypeEraser = 11,
    PenTypeDoc = 12,
};

// Area commands of IArea::setCmdType and IArea::canDo.
enum CmdType {
    CmdInsertImage = 1,
    CmdDeleteSelection = 2,
    CmdClearPage = 3,
    CmdRedo = 4,
    CmdUndo = 5,
};

// The same commands as carried by the room state's command signal.
enum eCmdType {
    ClickInsertImage = CmdInsertImage,
    ClickDeleteSelection = CmdDeleteSelection,
    ClickClearPage = CmdClearPage,
    ClickRedo = CmdRedo,
    ClickUndo = CmdUndo,
};

// Base of every whiteboard interface. It declares no destructor.
class IVirovovuUnknown
{
public:
    // Stores this object's interface pointer when iid is its own id.
    virtual bool QueryInterface(int iid, void **out) = 0;
    virtual long AddRef() = 0;
    virtual long Release() = 0;
};

class IAreaCallBack;
class IRoomNotifyCallBack;
class IRoomOperateCallBack;
class IRoomDelegate;
class IRoom;

// The result of one picture upload, implemented by the library. The host adds a reference
// while it uploads, calls done on the Qt main thread, then releases it.
class IRoomUploadImageCallback : public IVirovovuUnknown
{
public:
    virtual ~IRoomUploadImageCallback() {}
    virtual void done(bool ok, const QString &errorMsg, const QString &url) = 0;
};

// Implemented by the host: uploads pictures for the library.
class IRoomDelegate : public IVirovovuUnknown
{
public:
    virtual ~IRoomDelegate() {}
    virtual void uploadImage(const QString &filePath, IRoomUploadImageCallback *callback) = 0;
};

// Implemented by the host: events that the server or the connection causes. Called on the Qt main
// thread; the object must stay valid from IRoom::init until the room is released.
// onNotifyCreateArea must create and init the area before it returns.
class IRoomNotifyCallBack : public IVirovovuUnknown
{
public:
    virtual void onNotifyShowArea(const QString &areaId, int pageIndex) = 0;
    virtual void notifyEnterRoom(int userId) = 0;
    virtual void notifyExitRoom(int userId) = 0;
    virtual void notifyAuthorize(Permission permission) = 0;
    virtual void notifyDisconnection() = 0;
    virtual void notifyConnection() = 0;
    virtual void reservedNotify1(void *reserved) = 0;
    virtual void onNotifyDestroyArea(const QString &areaId) = 0;
    virtual void onNotifyCreateArea(const QString &areaId) = 0;
    virtual void onNotifyRoomErrorInfo(const QString &info) = 0;
    virtual void onRecordMessage(const QByteArray &data) = 0;
    virtual void onExportStaticStrokes(const QByteArray &message) = 0;
    virtual void onReport(QString &text) = 0;
};

// Implemented by the host: results of its own requests. Valid from IRoom::init to IRoom::uninit.
class IRoomOperateCallBack : public IVirovovuUnknown
{
public:
    virtual ~IRoomOperateCallBack() {}
    virtual void onDestoryRoom(const QString &roomId) = 0;
    virtual void onDestoryRoomFail(int code, const QString &message) = 0;
    virtual void onEnterSuccess(Permission permission, const QMap<int, Permission> &users) = 0;
    virtual void onEnterFailed(int code, const QString &message) = 0;
    virtual void onLeaveSuccess() = 0;
    virtual void onLeaveFailed(int reason, const QString &message) = 0;
    virtual void onAuthorizeSuccess(int userId) = 0;
    virtual void onAuthorizeFailed(int userId, int code, const QString &message) = 0;
    virtual void onShowTips(const QString &text) = 0;
    virtual void pullStaticStrokesBegin() = 0;
    virtual void pullStaticStrokesEnd() = 0;
};

// Implemented by the host: events of one drawing area. Valid from IArea::init to IArea::uninit.
class IAreaCallBack : public IVirovovuUnknown
{
public:
    virtual void onRedoStateChanged(bool canRedo) = 0;
    virtual void onUndoStateChanged(bool canUndo) = 0;
    virtual void onEnterTextEdit() = 0;
    virtual void onSmartpenConnect(const QString &devName) = 0;
    virtual void onSmartpenConnectFailed() = 0;
    virtual void onSmartpenDisconnect(const QString &devName) = 0;
    virtual void onT8SActivateSucceed() = 0;
    virtual void onT8SActivateFailed() = 0;
    virtual void cannotWriteBeforeT8SActivate() = 0;
    virtual void onImagePasted() = 0;
};

// One whiteboard room: one class's shared whiteboard on one server connection. Its count starts
// at 1; the last Release deletes it.
class IRoom : public IVirovovuUnknown
{
public:
    virtual ~IRoom() {}
    virtual void init(eRole role, IRoomNotifyCallBack *notify, IRoomOperateCallBack *operate,
                      bool reservedFlag, bool pageSync, bool online) = 0;
    virtual void uninit() = 0;
    virtual void setDelegate(IRoomDelegate *delegate) = 0;
    virtual void enter(int userId, const QString &roomId, roomType type, const QString &userName) = 0;
    virtual void setPenWidth(int width) = 0;
    virtual int getPenWidth() = 0;
    virtual void setEraserSize(int size) = 0;
    virtual int getEraserSize() = 0;
    virtual void setPenColor(const QColor &color) = 0;
    virtual const QColor getPenColor() = 0;
    virtual void setPenType(PenType type) = 0;
    virtual PenType getPenType() = 0;
    virtual void setFontSize(int size) = 0;
    virtual int getFontSize() = 0;
    virtual void leave() = 0;
    virtual void destory() = 0;
    virtual void authorize(int userId, Permission permission) = 0;
    virtual void destroyArea(const QString &areaId) = 0;
    virtual void enableDraw(bool enable) = 0;
    virtual void setMouseMoveSync(bool enable) = 0;
    virtual void setLanguage(const QString &language) = 0;
    virtual QString getLanguage() = 0;
    virtual void setSyncPaused(bool paused) = 0;
    virtual bool isSyncEnabled() = 0;
    virtual bool getRoomFlag() = 0;
    virtual void setRoomFlag(bool flag) = 0;
    virtual void replayMessage(const QByteArray &data) = 0;
    virtual void clearAllUserCache() = 0;
};

// One drawing area inside a host frame. Its count starts at 0; Release below 0 deletes it.
class IArea : public IVirovovuUnknown
{
public:
    virtual ~IArea() {}
    virtual void init(IAreaCallBack *callback, const QString &areaId, IRoom *room, QFrame *parent) = 0;
    virtual void uninit() = 0;
    virtual void showArea() = 0;
    virtual void setPDrawArea(int x, int y, int w, int h) = 0;
    virtual void setAreaSize(int w, int h) = 0;
    virtual int createPage() = 0;
    virtual void showPage(int pageId) = 0;
    virtual void destroyPage(int pageId) = 0;
    virtual void hidePage(int pageId) = 0;
    virtual void serializePage(QDataStream *stream, int pageId) = 0;
    virtual void unSerializePage(QDataStream *stream, int pageId, bool show) = 0;
    virtual void destroyAllPages() = 0;
    virtual void setCmdType(CmdType type) = 0;
    virtual int reservedQuery() = 0;
    virtual bool canDo(CmdType type) = 0;
    virtual void insertImage(const QString &url, bool flag) = 0;
    virtual void smartpenReconnect() = 0;
    virtual void scrollCanvasTo(int offset) = 0;
    virtual int getAreaHeight() = 0;
    virtual bool capture(QPixmap *out) const = 0;
    virtual void attachSmartPen() = 0;
    virtual void setSmartPenEnabled(bool enabled) = 0;
};

} // namespace Virovovu

// The exports of librizizi.so ("rizizi.dll"), C linkage.
using RiziziDllInit = bool (*)(const wchar_t *serverHost, const wchar_t *bucketName);
using RiziziDllCreateInstance = bool (*)(int iid, void **out);
using RiziziEnableSmartPen = char (*)(int enable);
