#pragma once
// A teacher and a student of one started class, each with the whiteboard room, panel and tool
// bar that a class board sets up, on the whiteboard test server. One process plays both.
#include "tests/ContextFixture.h"

#include "TestSupport.h"
#include "BusinessServer.h"
#include "WhiteboardServer.h"
#include "adapter/business/DefaultBusinessService.h"
#include "adapter/business/HostUrlCenter.h"
#include "model/serialization/serializationCenter.h"
#include "view/virovovuviews/VirovovuButton.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "view/virovovuviews/VirovovuPopFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace whiteboardtest {

// The tool bar's profile: every button, in the bar's own order, on a vertical bar; one-to-one
// classes start on the document.
inline const char kProfile[] = R"({"default": {"ui": {"virovovu": {"layout": "vertical",
    "buttons": ["doc", "select", "laser", "pen", "image", "text", "smartEraser", "undo", "redo"]}}},
    "1vs1": {"ui": {"virovovu": {"defaultMode": "document"}}}})";

struct Member
{
    QSharedPointer<VirovovuRoom> room = QSharedPointer<VirovovuRoom>::create();
    std::unique_ptr<WhiteBoardPanel> panel;
    std::unique_ptr<VirovovuFrame> bar;

    VirovovuContext *context(const QString &doc) const { return room->contextByDocId(doc); }
    // The library's drawing widget of a document inside its host frame.
    QWidget *drawingWidget(const QString &doc) const
    {
        VirovovuContext *c = context(doc);
        return c && c->hostFrame() ? c->hostFrame()->findChild<QWidget *>() : nullptr;
    }
    VirovovuButton *button(const QString &name) const { return bar->button(name); }
};

class WhiteboardClassFixture : public contexttest::ContextFixture
{
protected:
    qortest::WhiteboardServer server;
    qortest::BusinessServer business;
    Member teacher;
    Member student;
    // Who this client is on the business server: the teacher, or a student in student-side tests.
    // Whiteboard numbers are given to each room apart.
    QString localType = QStringLiteral("teacher");
    QString localId = QStringLiteral("t1");

    void SetUp() override
    {
        ContextFixture::SetUp();
        writeAppFile("profile.ini", kProfile);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(business.start());
        start(R"({"appId":"app1","streamService":"rtc","businessServerUrl":")" + business.url().toUtf8() + "\"}");
        service->userConfig = {{QStringLiteral("businessServerUrl"), business.url()}};
        context()->setConfigValue("virovovuServerUrl", "127.0.0.1");
        context()->setConfigValue("virovovuport", QString::number(server.port()));
        signIn(localType, localId, business.tokenOf(localId));
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"status", 2}});
    }

    // Pictures go to the business test server from here on.
    void useRealBusinessService() { context()->replaceBusinessService(std::make_unique<DefaultBusinessService>()); }

    void TearDown() override
    {
        for (Member *m : {&student, &teacher}) {
            m->bar.reset();
            m->panel.reset();
            m->room->uninitialize();
        }
        ContextFixture::TearDown();
        HostUrlCenter::instance()->changeLineManually(QStringLiteral("businessServerUrl"), false);
    }

    // What a class board does: initialise, enter, hand the room to the panel, show the document.
    void join(Member &m, int role, const QString &userId, const QString &doc = QStringLiteral("doc-1"))
    {
        ASSERT_TRUE(m.room->initialize());
        m.panel = role == 1 ? std::make_unique<WhiteBoardPanel>(nullptr) : std::make_unique<SlaveWhiteboardPanel>(nullptr);
        m.panel->setGeometry(role == 1 ? 0 : 700, 0, 640, 480);
        m.bar = std::make_unique<VirovovuFrame>(nullptr);
        m.bar->setVirovovuRoom(m.room.data());
        m.bar->initLayout();
        m.room->setVirovovuFrame(m.bar.get());
        QObject::connect(m.panel.get(), &WhiteBoardPanel::onVirovovuCurrentDocIdChanged, m.bar.get(),
                         &VirovovuFrame::virovovuContextIdChanged);
        QSignalSpy entered(m.room.data(), &VirovovuRoom::EnterRoomResult);
        m.room->EnterRoom(role, "c1", userId, 2);
        m.panel->setVirovovuRoom(m.room);
        m.panel->resize(640, 480, QRect(0, 0, 640, 480));
        m.panel->setCurrentDoc(doc, 0);
        m.panel->showWhiteBoard();
        ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }, 10000));
        ASSERT_EQ(entered[0][0].toInt(), 0);
        ASSERT_NE(m.context(doc), nullptr);
        m.room->enableDraw(role == 1);
        m.bar->show();
    }

    // A free-hand stroke with the mouse on the drawing widget, events delivered in between.
    static void drag(QWidget *w, const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 10; ++i) {
            const QPoint p = from + (to - from) * i / 10;
            QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &move);
            QTest::qWait(10);
        }
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
    }

    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

    // The colour at a point of a document's drawing widget as it paints now.
    static QRgb pixel(const Member &m, const QString &doc, const QPoint &p)
    {
        QWidget *w = m.drawingWidget(doc);
        return w ? w->grab().toImage().pixel(p) : 0;
    }
    static bool near(QRgb a, QRgb b)
    {
        return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40
               && qAlpha(a) > 128;
    }
};

} // namespace whiteboardtest
