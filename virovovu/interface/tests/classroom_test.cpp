#include "HostFakes.h"

#include "TestHttpServer.h"
#include "TestSupport.h"
#include "WhiteboardServer.h"
#include "control/PageManager.h"
#include "control/RobotSmartPenAdapter.h"
#include "devices/smartpen/TestPad.h"
#include "control/ResponseManager.h"
#include "data/BrushData.h"
#include "interface/LibrarySettings.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "model/TextureStroke.h"
#include "new_net/Message.h"
#include "user/RoomData.h"
#include "view/UserCursor.h"
#include "view/VirovovuArea.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using qortest::waitUntil;

namespace {

const QString Doc = QStringLiteral("doc-1");

// One member of the class with the host's pieces: callbacks, a frame and one drawing area.
struct Seat {
    hostfake::Notify notify;
    hostfake::Operate operate;
    hostfake::AreaCallBack callback;
    QFrame frame;
    RoomImpl *room = nullptr;
    VirovovuImpl *area = nullptr;

    VirovovuArea *widget() const { return area->view(); }
    QList<BrushDataPtr> records() const
    {
        QList<BrushDataPtr> out;
        if (QSharedPointer<PageRender> page = area->pageManager()->findPage(0)) {
            for (const StrokePtr &stroke : page->strokes())
                out.append(stroke->data());
        }
        return out;
    }
    // No stroke is being drawn on the page.
    bool strokeEnded() const
    {
        const QSharedPointer<PageRender> page = area->pageManager()->findPage(0);
        return page && !page->drawCommand();
    }
    int liveCount() const
    {
        int n = 0;
        for (const BrushDataPtr &r : records())
            n += r->isLive() ? 1 : 0;
        return n;
    }
};

// A teacher and students in one room on the test server, each with its own library objects.
class ClassroomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        hostfake::useTestHome(home.path());
        ASSERT_TRUE(server.start());
        DllInit(L"127.0.0.1", server.port(), L"bucket");
    }
    void TearDown() override
    {
        for (auto it = seats.rbegin(); it != seats.rend(); ++it) {
            Seat &s = **it;
            s.area->uninit();
            s.area->Release();
            s.room->uninit();
            s.room->Release();
        }
    }
    Seat &join(Virovovu::eRole role, int userId)
    {
        seats.push_back(std::make_unique<Seat>());
        Seat &s = *seats.back();
        s.room = new RoomImpl;
        s.room->getMessageService()->connection()->setKeepAliveInterval(40);
        s.room->init(role, &s.notify, &s.operate, false, true, true);
        s.frame.resize(640, 480);
        s.frame.show();
        s.area = new VirovovuImpl;
        s.area->init(&s.callback, Doc, s.room, &s.frame);
        s.area->setPDrawArea(0, 0, 640, 480);
        s.area->showPage(0);
        s.room->enter(userId, QStringLiteral("class-1"), Virovovu::RoomType3, QStringLiteral("user %1").arg(userId));
        EXPECT_TRUE(waitUntil([&] { return !s.operate.enterSuccesses.isEmpty(); }));
        return s;
    }
    // Every sixth pad record counts: a down, nine moves, then the pen lifts where it hovers. The
    // records come at the pace of a hand, or all at once as a busy pad thread hands them over.
    void writeWithSmartPen(bool burst)
    {
        smartpen::TestPad pad;
        pad.plugIn("pad", 48, 1000, 750);
        Seat &teacher = join(Virovovu::RoleTeacher, 1);
        Seat &student = join(Virovovu::RoleStudent, 2);
        teacher.room->setPenType(Virovovu::PenTypePen);
        teacher.area->attachSmartPen();
        RobotSmartPenAdapter *adapter = RobotSmartPenAdapter::instance();
        QMetaObject::invokeMethod(adapter, "onReconnectDevice"); // the poll finds the open pad
        ASSERT_TRUE(adapter->isDevicePresent());

        for (int i = 0; i < 60; ++i) {
            pad.sendPen(smartpen::TestPad::Touch, quint16(100 + i * 10), quint16(100 + i * 5));
            if (!burst && i % 6 == 5) {
                pad.flush();
                QTest::qWait(40); // the hand's pace, simulated; the result is the same at any pace
            }
        }
        for (int i = 0; i < 6; ++i)
            pad.sendPen(smartpen::TestPad::Hover, 800, 500);
        pad.flush();
        ASSERT_TRUE(waitUntil([&] { return teacher.liveCount() == 1 && teacher.strokeEnded(); }));
        EXPECT_TRUE(teacher.widget()->isSmartPenWriting());
        const BrushDataPtr written = teacher.records().first();
        EXPECT_EQ(written->points().size(), 11);
        EXPECT_TRUE(waitUntil([&] { return student.liveCount() == 1
                                           && student.records().first()->points() == written->points(); }));
        EXPECT_EQ(student.records().first()->points(), written->points());
    }
    // A free-hand stroke with the mouse, one move per few pixels, events delivered in between.
    void draw(Seat &s, const QPoint &from, const QPoint &to)
    {
        s.room->setPenType(Virovovu::PenTypePen);
        QWidget *w = s.widget();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 10; ++i) {
            const QPoint p = from + (to - from) * i / 10;
            QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &move);
            QTest::qWait(10); // a hand's pace, simulated; the stroke's points do not depend on it
        }
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
    }
    // Where the points of draw's stroke lie: the press and every move, the release adding none.
    static QList<QPoint> drawnPath(const QPoint &from, const QPoint &to)
    {
        QList<QPoint> out;
        for (int i = 0; i <= 10; ++i)
            out.append(from + (to - from) * i / 10);
        return out;
    }
    static QList<QPoint> positions(const BrushDataPtr &record)
    {
        QList<QPoint> out;
        for (const Point &p : record->points())
            out.append(QPoint(p.x, p.y));
        return out;
    }
    // Every layer's background is white of alpha 1, so a capture's empty parts stay far below this.
    static bool inked(const QPixmap &pixmap, const QPoint &p)
    {
        return qAlpha(pixmap.toImage().pixel(p)) > 16;
    }

    QTemporaryDir home;
    qortest::WhiteboardServer server;
    std::vector<std::unique_ptr<Seat>> seats;
};

} // namespace

TEST_F(ClassroomTest, TheTeachersInkReachesEveryStudentAndStaysInStep)
{
    Seat &teacher = join(Virovovu::RoleTeacher, 1);
    Seat &student = join(Virovovu::RoleStudent, 2);

    draw(teacher, QPoint(40, 40), QPoint(240, 140));
    ASSERT_EQ(teacher.records().size(), 1);
    EXPECT_EQ(positions(teacher.records().first()), drawnPath(QPoint(40, 40), QPoint(240, 140)));
    // The student's copy is the teacher's record point for point, timing included.
    waitUntil([&] { return student.liveCount() == 1
                           && student.records().first()->points() == teacher.records().first()->points(); });
    ASSERT_EQ(student.liveCount(), 1);
    EXPECT_EQ(student.records().first()->points(), teacher.records().first()->points());
    QPixmap capture;
    student.widget()->renderTo(&capture);
    EXPECT_TRUE(inked(capture, QPoint(140, 90)));
    EXPECT_FALSE(inked(capture, QPoint(140, 300)));

    teacher.area->setCmdType(Virovovu::CmdUndo);
    ASSERT_TRUE(waitUntil([&] { return student.liveCount() == 0; }));
    teacher.area->setCmdType(Virovovu::CmdRedo);
    ASSERT_TRUE(waitUntil([&] { return student.liveCount() == 1; }));

    // Select the stroke with a click on it and delete the selection.
    teacher.room->setPenType(Virovovu::PenTypeSelect);
    QTest::mouseClick(teacher.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(140, 90));
    teacher.area->setCmdType(Virovovu::CmdDeleteSelection);
    ASSERT_TRUE(waitUntil([&] { return student.liveCount() == 0; }));
    teacher.area->setCmdType(Virovovu::CmdUndo);
    ASSERT_TRUE(waitUntil([&] { return student.liveCount() == 1; }));

    teacher.area->setCmdType(Virovovu::CmdClearPage);
    ASSERT_TRUE(waitUntil([&] { return student.liveCount() == 0; }));
    EXPECT_EQ(teacher.liveCount(), 0);
}

TEST_F(ClassroomTest, ALateJoinerAndAReconnectedStudentPullThePage)
{
    Seat &teacher = join(Virovovu::RoleTeacher, 1);
    draw(teacher, QPoint(40, 40), QPoint(240, 140));
    draw(teacher, QPoint(300, 40), QPoint(300, 240));
    ASSERT_EQ(teacher.liveCount(), 2);

    Seat &late = join(Virovovu::RoleStudent, 3);
    ASSERT_TRUE(waitUntil([&] { return late.operate.pullEnds >= 1 && late.liveCount() == 2; }));
    EXPECT_EQ(late.records().at(1)->points(), teacher.records().at(1)->points());
    EXPECT_EQ(positions(teacher.records().at(1)), drawnPath(QPoint(300, 40), QPoint(300, 240)));

    // The link drops and comes back: the student pulls its pages again, without doubling them.
    const int pulls = late.operate.pullEnds;
    server.dropConnection(3);
    ASSERT_TRUE(waitUntil([&] { return late.notify.connections >= 1; }, 20000));
    ASSERT_TRUE(waitUntil([&] { return late.operate.pullEnds > pulls; }, 20000));
    EXPECT_EQ(late.liveCount(), 2);
    EXPECT_EQ(late.records().size(), 2);

    draw(teacher, QPoint(400, 300), QPoint(500, 400));
    EXPECT_TRUE(waitUntil([&] { return late.liveCount() == 3; }));
}

TEST_F(ClassroomTest, TheTeachersLaserPenShowsOnTheStudentsWidget)
{
    Seat &teacher = join(Virovovu::RoleTeacher, 1);
    Seat &student = join(Virovovu::RoleStudent, 2);
    teacher.room->setMouseMoveSync(true);
    teacher.room->setPenType(Virovovu::PenTypeLaser);
    const auto moveOnce = [&](const QPoint &p) {
        QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(teacher.widget(), &move);
    };
    int step = 0;
    ASSERT_TRUE(waitUntil([&] {
        moveOnce(QPoint(100 + (++step % 50), 200));
        return student.widget()->userCursor(QStringLiteral("1")) != nullptr;
    }));
    UserCursor *cursor = student.widget()->userCursor(QStringLiteral("1"));
    EXPECT_EQ(cursor->penKind(), UserCursor::PenKindLaser);
    EXPECT_EQ(cursor->name(), QStringLiteral("user 1"));
    EXPECT_TRUE(cursor->isVisible());
}

TEST_F(ClassroomTest, ASmartPenWritesOnTheTeachersPageForEveryone)
{
    writeWithSmartPen(false);
}

TEST_F(ClassroomTest, ASmartPenKeepsEveryPointOfABurst)
{
    writeWithSmartPen(true);
}

namespace {

// The host's upload: answers the library later, with the address the picture store gives.
class UploadingDelegate : public Virovovu::IRoomDelegate
{
public:
    explicit UploadingDelegate(QString url) : m_url(std::move(url)) {}
    bool QueryInterface(int, void **) override { return false; }
    long AddRef() override { return 1; }
    long Release() override { return 2; }
    void uploadImage(const QString &localFile, Virovovu::IRoomUploadImageCallback *callback) override
    {
        uploaded.append(localFile);
        callback->AddRef();
        QTimer::singleShot(20, [this, callback] {
            callback->done(true, QString(), m_url);
            callback->Release();
        });
    }

    QStringList uploaded;

private:
    QString m_url;
};

QByteArray redPng(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Pixels of the widget's picture that are plainly red.
int redPixels(VirovovuArea *widget)
{
    QPixmap capture;
    widget->renderTo(&capture);
    const QImage shown = capture.toImage();
    int n = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            n += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60 ? 1 : 0;
        }
    }
    return n;
}

} // namespace

// A teacher's snapshot goes into the whiteboard as an uploaded picture: once the store gives its
// address, the picture shows on the teacher's page and on the student's.
TEST_F(ClassroomTest, AnUploadedPictureShowsOnTheTeachersAndTheStudentsPage)
{
    qortest::TestHttpServer store;
    ASSERT_TRUE(store.start());
    store.route(QStringLiteral("/bucket/snap.png"), qortest::TestHttpServer::Response::ok(redPng(120, 80), "image/png"));
    Seat &teacher = join(Virovovu::RoleTeacher, 1);
    Seat &student = join(Virovovu::RoleStudent, 2);
    UploadingDelegate delegate(store.url(QStringLiteral("/bucket/snap.png")));
    teacher.room->setDelegate(&delegate);

    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString local = files.filePath(QStringLiteral("snap.png"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(redPng(120, 80));
    file.close();

    teacher.area->insertImage(local, true);
    EXPECT_EQ(delegate.uploaded, QStringList{local});
    for (Seat *seat : {&teacher, &student}) {
        EXPECT_TRUE(waitUntil([&] {
            const QList<BrushDataPtr> records = seat->records();
            return records.size() == 1 && records.first()->imageUrl() == store.url(QStringLiteral("/bucket/snap.png"));
        })) << (seat == &teacher ? "teacher" : "student");
        int red = 0;
        // Drawn over the layers the page cleared first, not cleared with them.
        EXPECT_TRUE(waitUntil([&] { return (red = redPixels(seat->widget())) > 120 * 80 / 2; }))
            << (seat == &teacher ? "teacher" : "student") << " shows " << red << " red pixels";
    }
    teacher.room->setDelegate(nullptr);
}
