#pragma once
// The whiteboard library's one interface header, shared by the library, its host and the legacy
// whiteboard library: the three C exports and the reference-counted interfaces in namespace
// Virovovu. The declaration order of the virtual functions is the binary contract between
// separately built programs (under g++ a virtual destructor takes two slots): never reorder,
// insert or remove an operation.
//
// Settled between host and library:
// - IArea::unSerializePage takes a third argument `send`: true sends the page's re-send request
//   to the server, false only loads the page.
// - The library takes no reference on the IAreaCallBack given to IArea::init (nor on the room's
//   notify and operate callbacks); the host keeps them alive as each interface states.
// - IRoomNotifyCallBack ends with onReport (reservedNotify1 keeps its slot, never called);
//   IRoomOperateCallBack ends with pullStaticStrokesEnd; IAreaCallBack ends with onImagePasted.
//   A host implements every one of them.
#include "VirovovuRoomInterface.h"

class QDataStream;
class QFrame;
class QPixmap;

namespace Virovovu {

// One drawing area: one document's whiteboard inside a host frame. Its count starts at 0; it is
// deleted when Release takes the count below 0. The host calls uninit before its last Release.
class IArea : public IVirovovuUnknown
{
public:
    virtual ~IArea() {}
    virtual void init(IAreaCallBack *callback, const QString &areaId, IRoom *room, QFrame *parent) = 0;
    virtual void uninit() = 0;
    virtual void showArea() = 0;
    virtual void setPDrawArea(int x, int y, int width, int height) = 0;
    virtual void setAreaSize(int width, int height) = 0;
    virtual int createPage() = 0;
    virtual void showPage(int pageId) = 0;
    virtual void destroyPage(int pageId) = 0;
    virtual void hidePage(int pageId) = 0;
    virtual void serializePage(QDataStream *stream, int pageId) = 0;
    virtual void unSerializePage(QDataStream *stream, int pageId, bool send) = 0;
    virtual void destroyAllPages() = 0;
    virtual void setCmdType(CmdType type) = 0;
    virtual int reserved() = 0;
    virtual bool canDo(CmdType type) = 0;
    virtual void insertImage(const QString &path, bool flag) = 0;
    virtual void smartpenReconnect() = 0;
    virtual bool scrollTo(int y) = 0;
    virtual int getAreaHeight() = 0;
    virtual bool capture(QPixmap *out) const = 0;
    virtual bool haveStoke() const = 0;
    virtual void attachSmartPen() = 0;
    virtual void setSmartPenEnabled(bool enabled) = 0;
    virtual void setAreaFlag(bool enabled) = 0;
};

} // namespace Virovovu

// The exports, loaded by name from libvirovovu.so. DllInit comes first, before any room enters.
VIROVOVU_EXPORT bool DllInit(const wchar_t *serverHost, int port, const wchar_t *bucketName);
// 1001 a new area (count 0), 1003 a new room (count 1); any other id: false and a null *out.
VIROVOVU_EXPORT bool DllCreateInstance(int iid, void **out);
VIROVOVU_EXPORT void EnableSmartPen(bool enable);

// Function types for a host that resolves the exports at run time.
using DllInitFunc = bool (*)(const wchar_t *, int, const wchar_t *);
using DllCreateInstanceFunc = bool (*)(int, void **);
using EnableSmartPenFunc = void (*)(bool);
