#include "interface/RoomImpl.h"

#include "control/NotifyManager.h"
#include "control/PageManager.h"
#include "control/PageRender.h"
#include "control/ResponseManager.h"
#include "data/BrushPacket.h"
#include "data/CmdSend.h"
#include "interface/LegacyVariant.h"
#include "interface/VirovovuImpl.h"
#include "interface/VirovovuLog.h"
#include "user/RoomData.h"

RoomImpl::RoomImpl()
    : m_responseManager(std::make_unique<ResponseManager>(this)), m_notifyManager(std::make_unique<NotifyManager>(this))
{
    useLegacyVariant();
}

RoomImpl::~RoomImpl() = default;

RoomImpl *RoomImpl::behind(Virovovu::IRoom *room)
{
    return dynamic_cast<RoomImpl *>(room);
}

void RoomImpl::addArea(const QString &areaId, VirovovuImpl *area)
{
    m_areas.insert(areaId, area);
}

void RoomImpl::eraseArea(const QString &areaId)
{
    m_areas.remove(areaId);
}

VirovovuImpl *RoomImpl::findArea(const QString &areaId) const
{
    return m_areas.value(areaId);
}

bool RoomImpl::getDelegate(Virovovu::IRoomDelegate **)
{
    // The host's delegate arrives with the host's room interface.
    return false;
}

void RoomImpl::showTips(const QString &text)
{
    VLOG("tips: %s", qUtf8Printable(text));
}

void RoomImpl::requestStaticStrokes(const QString &, int)
{
    // The service stores strokes per page: the current page is pulled unless it just was.
    m_responseManager->requestPatchedMouseMsgIfChanged();
}

void RoomImpl::resendStaticDataOnNetReconnecting(const QString &, int)
{
    // The service keeps the strokes itself; nobody needs them pushed again.
}

void RoomImpl::pageShown(const QString &, int pageId, bool empty)
{
    // The shown page becomes the current one; the current area changes only with showArea and
    // init.
    RoomData::instance()->setCurrentPageId(pageId);
    if (empty)
        m_responseManager->requestPatchedMouseMsgIfChanged();
}

void RoomImpl::sendStroke(const BrushData &record)
{
    legacy::sendMessage(record);
}

void RoomImpl::sendStrokeUpdate(const BrushData &record)
{
    legacy::sendUpdateMessage(record);
}

void RoomImpl::sendCommand(const CmdData &command)
{
    legacy::sendCommand(command, storeIndexesOf(command));
}

QList<int> RoomImpl::storeIndexesOf(const CmdData &command) const
{
    QList<int> indexes;
    VirovovuImpl *area = findArea(command.docId());
    PageManager *pages = area ? area->pageManager() : nullptr;
    const QSharedPointer<PageRender> page = pages ? pages->findPage(command.pageId()) : nullptr;
    for (int id : command.strokeIds()) {
        int index = -1;
        if (page) {
            for (const StrokePtr &stroke : page->strokes()) {
                if (stroke->data() && stroke->data()->strokeId() == id) {
                    index = stroke->data()->redisId();
                    if (stroke->data()->userId() == command.userId())
                        break;
                }
            }
        }
        indexes.append(index);
    }
    return indexes;
}

void RoomImpl::sendCursor(const QString &, const MouseMoveData &data)
{
    // The legacy cursor names the page the room state holds as current.
    legacy::sendCursor(data);
}

void RoomImpl::sendReport(const QString &text)
{
    // The legacy service takes no reports.
    VLOG("%s", qUtf8Printable(text));
}

int RoomImpl::strokeByteLimit() const
{
    return legacy::MaxMessageBytes;
}

int RoomImpl::strokeWireBytes(const BrushData &record) const
{
    return legacy::strokeMessageBytes(record);
}

int RoomImpl::pointWireBytes(const Point &point) const
{
    return legacy::pointMessageBytes(point);
}
