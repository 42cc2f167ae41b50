#pragma once
// The legacy whiteboard library's interface: the room side shared with the whiteboard library,
// the earlier 26-operation drawing area and the three C exports. The declaration order of the
// virtual functions is the binary contract with a host: never reorder, insert or remove one.
// This area has no haveStoke and no setAreaFlag, so the two smart-pen operations sit one place
// higher than in the whiteboard library's area.
#include "interface/VirovovuRoomInterface.h"

class QDataStream;
class QFrame;
class QPixmap;

namespace Virovovu {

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

// The exports, loaded by name from librizizi.so. DllInit comes first.
VIROVOVU_EXPORT bool DllInit(const wchar_t *serverHost, const wchar_t *bucketName);
// 1001 a new area (count 0), 1003 a new room (count 1); any other id: false.
VIROVOVU_EXPORT bool DllCreateInstance(int iid, void **out);
VIROVOVU_EXPORT char EnableSmartPen(int enable);
