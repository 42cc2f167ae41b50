#pragma once
// A drawing area of 800 x 600 in a room entered on a local whiteboard server, as user 5, with
// every stroke and command message the room sends recorded in order. Page 1 is shown.
#include "TestSupport.h"
#include "WhiteboardServer.h"
#include "control/PageManager.h"
#include "data/CmdData.h"
#include "interface/LibrarySettings.h"
#include "interface/PageData.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "interface/tests/HostFakes.h"
#include "model/TextureStroke.h"
#include "new_net/MessageSender.h"
#include "new_net/VirovovuMouseMsg.h"
#include "user/RoomData.h"
#include "view/VirovovuArea.h"

#include <QDataStream>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// One stroke message the room sent: a record (command type 0) or a command.
struct SentStroke
{
    int cmdType = 0;
    std::shared_ptr<BrushData> brush;
    std::shared_ptr<CmdData> cmd;
};

struct AreaFixture
{
    static constexpr int LocalUser = 5;

    explicit AreaFixture(Virovovu::eRole role = Virovovu::RoleTeacher, bool online = true)
    {
        hostfake::useTestHome(home.path());
        room = new RoomImpl;
        if (online) {
            EXPECT_TRUE(server.start());
            DllInit(L"127.0.0.1", server.port(), L"b");
        }
        room->init(role, nullptr, &operate, false, false, online);
        QObject::connect(room->getMessageService()->messageSender(), &net::MessageSender::signal_messageSend,
            [this](qint32 cmdId, const QByteArray &bytes) { record(cmdId, bytes); });
        if (online) {
            room->enter(LocalUser, QStringLiteral("room-1"), Virovovu::RoomType1, QStringLiteral("me"));
            EXPECT_TRUE(qortest::waitUntil([&] { return operate.enterSuccesses.size() == 1; }, 20000));
        } else {
            room->getRoomData()->setUserId(LocalUser);
        }
        frame.resize(800, 600);
        area.init(nullptr, QStringLiteral("doc"), room, &frame);
        area.setPDrawArea(0, 0, 800, 600);
        frame.show();
        area.showPage(1);
        setPen(PenPen);
        sent.clear();
    }

    ~AreaFixture()
    {
        area.uninit();
        if (room) { // a test may have released it already
            room->uninit();
            room->Release();
        }
    }

    void record(qint32 cmdId, const QByteArray &bytes)
    {
        if (cmdId != net::cmd::VirovovuMouse)
            return;
        net::VirovovuMouseMsg msg;
        QDataStream in(bytes);
        if (!msg.read(in))
            return;
        SentStroke s;
        s.cmdType = msg.cmdType();
        if (msg.brush())
            s.brush = std::make_shared<BrushData>(*msg.brush());
        if (msg.cmd())
            s.cmd = std::make_shared<CmdData>(*msg.cmd());
        sent.append(s);
    }

    void setPen(int type, uchar size = 4, uchar eraserSize = 3)
    {
        Pen pen;
        pen.type = type;
        pen.size = size;
        pen.eraserSize = eraserSize;
        pen.color = 0xFF0000FF;
        roomData()->setPen(pen);
    }

    RoomData *roomData() const { return room->getRoomData(); }
    PageManager *pages() const { return area.pageManager(); }
    QSharedPointer<PageRender> page() const { return pages()->getPage(pages()->currentPageId(), false); }
    VirovovuArea *widget() const { return area.view(); }
    QUndoStack *undoStack() const { return page()->undoStack(); }

    // Input through the widget, as the user gives it.
    void press(QPoint p) { QTest::mousePress(widget(), Qt::LeftButton, Qt::NoModifier, p); }
    void move(QPoint p) { QTest::mouseMove(widget(), p); }
    void release(QPoint p) { QTest::mouseRelease(widget(), Qt::LeftButton, Qt::NoModifier, p); }
    // Press, moves in steps of a few pixels at a hand's pace, release. The stroke's points do not
    // depend on the pace (every move to another point counts, however soon it comes); a test
    // whose subject is the time between moves gives its own pause.
    void drag(QPoint from, QPoint to, int steps = 6, int pauseMs = 2)
    {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            QTest::qWait(pauseMs);
            const QPoint p = from + (to - from) * i / steps;
            QMouseEvent ev(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &ev);
        }
        QTest::qWait(2);
        release(to);
    }
    void click(QPoint p)
    {
        press(p);
        release(p);
    }

    // Painted (alpha above 1) on the base layer at the point.
    bool inkAt(QPoint p) const { return qAlpha(widget()->baseLayer().toImage().pixel(p)) > 1; }
    bool inkOnTopAt(QPoint p) const { return qAlpha(widget()->topLayer().toImage().pixel(p)) > 1; }
    // Painted anywhere inside the rectangle of the base layer.
    bool inkIn(const QRect &r) const
    {
        const QImage image = widget()->baseLayer().toImage();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qAlpha(image.pixel(x, y)) > 1)
                    return true;
        return false;
    }
    QList<SentStroke> sentOfType(int cmdType) const
    {
        QList<SentStroke> out;
        for (const SentStroke &s : sent)
            if (s.cmdType == cmdType)
                out.append(s);
        return out;
    }

    QTemporaryDir home;
    qortest::WhiteboardServer server;
    hostfake::Operate operate;
    RoomImpl *room = nullptr;
    QFrame frame;
    VirovovuImpl area;
    QList<SentStroke> sent;
};
