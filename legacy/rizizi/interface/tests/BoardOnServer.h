#pragma once
// A legacy drawing area of 800 x 600 in a room whose user 101 is logged in to the test server
// through the process's transaction manager; a second client (202) is logged in beside it.
// The area is driven by input on its widget; what the server decodes is read back from it.
#include "control/NotifyManager.h"
#include "control/PageManager.h"
#include "control/PageRender.h"
#include "control/ResponseManager.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "parlo/tests/LoggedInClients.h"
#include "user/RoomData.h"
#include "view/VirovovuArea.h"

#include "client_packet_virovovu.pb.h"

#include <QFontDatabase>
#include <QFrame>
#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>

#include <climits>

namespace pb = ClientPacketVirovovu;

// Hands the whiteboard notices of client A to the room's notify manager and the answers to its
// pulls to the response manager, as the glue will.
struct NoticeRelay : parlo::IVirovovuSink
{
    RoomImpl *room = nullptr;
    int OnReqVirovovuMsg(parlo::ReqVirovovuMsg_S2C *r) override
    {
        room->getResponseManager()->onResponseVirovovuMsg(*r);
        return 0;
    }
    int OnNotifyVirovovuMouseMsg(parlo::NotifyVirovovuMouseMsg_S2C *r) override
    {
        room->getNotifyManager()->onNotifyVirovovuMouseMessage(*r);
        return 0;
    }
    int OnNotifyUpdateVirovovuMsg(parlo::NotifyUpdateVirovovuMsg_S2C *r) override
    {
        room->getNotifyManager()->onNotifyUpdateVirovovuMsg(*r);
        return 0;
    }
};

class BoardOnServer : public LoggedInClients
{
protected:
    static constexpr int LocalUser = 101;

    void SetUp() override { SetUpAs(Virovovu::RoleTeacher, false); }

    void SetUpAs(Virovovu::eRole role, bool pageSync)
    {
        LoggedInClients::SetUp();
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        RoomData *data = RoomData::instance();
        data->setRole(role);
        data->setPermi(Virovovu::PermissionReadWrite);
        data->setUserId(LocalUser);
        data->setUserName(QStringLiteral("me"));
        data->setRoomId(QStringLiteral("123"));
        data->setPageSync(pageSync);
        data->setFont(Font(15, QStringLiteral("DejaVu Sans")));
        relay.room = &room;
        parlo::TransactVirovovuMgr()->AddSink(&relay);
        frame.resize(800, 600);
        area.init(nullptr, QStringLiteral("doc"), &room, &frame);
        area.setPDrawArea(0, 0, 800, 600);
        frame.show();
        area.showPage(1);
        setPen(PenPen);
        settle();
        acc.clearReceived();
    }

    void TearDown() override
    {
        parlo::TransactVirovovuMgr()->RemoveSink(&relay);
        area.uninit();
        RoomData::destroyInstance();
        LoggedInClients::TearDown();
    }

    void setPen(int type)
    {
        Pen pen;
        pen.type = type;
        pen.size = 4;
        pen.color = 0xFF0000FF;
        RoomData::instance()->setPen(pen);
    }

    PageManager *pages() const { return area.pageManager(); }
    QSharedPointer<PageRender> page() const { return pages()->getPage(pages()->currentPageId(), false); }
    VirovovuArea *widget() const { return area.view(); }

    void press(QPoint p) { QTest::mousePress(widget(), Qt::LeftButton, Qt::NoModifier, p); }
    void release(QPoint p) { QTest::mouseRelease(widget(), Qt::LeftButton, Qt::NoModifier, p); }
    void moveTo(QPoint p, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent ev(QEvent::MouseMove, p, Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &ev);
    }
    void drag(QPoint from, QPoint to, int steps = 6)
    {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            QTest::qWait(2);
            moveTo(from + (to - from) * i / steps);
        }
        QTest::qWait(2);
        release(to);
    }
    void click(QPoint p)
    {
        press(p);
        release(p);
    }
    bool inkIn(const QRect &r) const
    {
        const QImage image = widget()->baseLayer().toImage();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.rect().contains(x, y) && qAlpha(image.pixel(x, y)) > 1)
                    return true;
        return false;
    }

    // Returns once everything the area sent, the server's answers and what the area sent upon
    // them have come through: a request that should not have gone out would be there by now.
    void settle()
    {
        RoundTrip trip(acc);
        EXPECT_TRUE(trip.untilQuiet());
    }

    // What the server decoded of one kind, once at least `count` have come (or after a while).
    template <typename M>
    QList<M> received(quint32 cmdId, int count = 1)
    {
        processUntil([&] { return acc.received(cmdId).size() >= count; }, 5000);
        QList<M> out;
        for (const auto &frame : acc.received(cmdId)) {
            M message;
            EXPECT_TRUE(message.ParseFromArray(frame.body.constData(), frame.body.size()));
            out.append(message);
        }
        return out;
    }
    QList<pb::VirovovuMouseMsg_C2S> strokes(int count = 1) { return received<pb::VirovovuMouseMsg_C2S>(0x80001, count); }

    // A point where the stroke answers a click, away from its frame's handles.
    static QPoint hitPointOf(const StrokePtr &stroke)
    {
        const QRect r = stroke->boundingRect();
        QPoint best;
        int bestDistance = INT_MAX;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QPoint p(x, y);
                const bool nearCorner = (p - r.topLeft()).manhattanLength() < 16 || (p - r.bottomRight()).manhattanLength() < 16
                    || (p - r.topRight()).manhattanLength() < 16 || (p - r.bottomLeft()).manhattanLength() < 16
                    || std::abs(p.x() - r.center().x()) < 8 || std::abs(p.y() - r.center().y()) < 8;
                const int distance = (p - r.center()).manhattanLength();
                if (!nearCorner && distance < bestDistance && stroke->hitTest(Point(x, y))) {
                    best = p;
                    bestDistance = distance;
                }
            }
        return best;
    }

    RoomImpl room;
    NoticeRelay relay;
    QFrame frame;
    VirovovuImpl area;
};
