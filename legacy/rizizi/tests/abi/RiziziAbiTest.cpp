// The exports, the room and the 26-operation area as a separately built host sees them: this
// program knows only its own copy of the published interface and loads librizizi.so by path.
// Every call goes through the virtual tables, so a slot out of order on either side shows up as
// a wrong result or a callback that should not come.
#include "sdk/RiziziSdk.h"

#include <QBuffer>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Exports
{
    RiziziDllInit init = nullptr;
    RiziziDllCreateInstance create = nullptr;
    RiziziEnableSmartPen enableSmartPen = nullptr;
};

// Loaded once and never unloaded while objects live.
const Exports &exports()
{
    static const Exports loaded = [] {
        static QLibrary library(QStringLiteral(RIZIZI_LIBRARY));
        Exports e;
        if (!library.load())
            return e;
        e.init = reinterpret_cast<RiziziDllInit>(library.resolve("DllInit"));
        e.create = reinterpret_cast<RiziziDllCreateInstance>(library.resolve("DllCreateInstance"));
        e.enableSmartPen = reinterpret_cast<RiziziEnableSmartPen>(library.resolve("EnableSmartPen"));
        return e;
    }();
    return loaded;
}

// Every host callback, recorded by name in the order it came.
class Host : public Virovovu::IRoomNotifyCallBack, public Virovovu::IRoomOperateCallBack,
             public Virovovu::IAreaCallBack, public Virovovu::IRoomDelegate
{
public:
    bool QueryInterface(int, void **) override { return false; }
    long AddRef() override { return ++references; }
    long Release() override { return --references; }
    void onNotifyShowArea(const QString &, int) override { heard << "onNotifyShowArea"; }
    void notifyEnterRoom(int) override { heard << "notifyEnterRoom"; }
    void notifyExitRoom(int) override { heard << "notifyExitRoom"; }
    void notifyAuthorize(Virovovu::Permission) override { heard << "notifyAuthorize"; }
    void notifyDisconnection() override { heard << "notifyDisconnection"; }
    void notifyConnection() override { heard << "notifyConnection"; }
    void reservedNotify1(void *) override { heard << "reservedNotify1"; }
    void onNotifyDestroyArea(const QString &) override { heard << "onNotifyDestroyArea"; }
    void onNotifyCreateArea(const QString &) override { heard << "onNotifyCreateArea"; }
    void onNotifyRoomErrorInfo(const QString &) override { heard << "onNotifyRoomErrorInfo"; }
    void onRecordMessage(const QByteArray &) override { heard << "onRecordMessage"; }
    void onExportStaticStrokes(const QByteArray &) override { heard << "onExportStaticStrokes"; }
    void onReport(QString &) override { heard << "onReport"; }
    void onDestoryRoom(const QString &) override { heard << "onDestoryRoom"; }
    void onDestoryRoomFail(int, const QString &) override { heard << "onDestoryRoomFail"; }
    void onEnterSuccess(Virovovu::Permission permission, const QMap<int, Virovovu::Permission> &users) override
    {
        heard << QStringLiteral("onEnterSuccess %1 %2").arg(int(permission)).arg(users.size());
    }
    void onEnterFailed(int, const QString &) override { heard << "onEnterFailed"; }
    void onLeaveSuccess() override { heard << "onLeaveSuccess"; }
    void onLeaveFailed(int, const QString &) override { heard << "onLeaveFailed"; }
    void onAuthorizeSuccess(int) override { heard << "onAuthorizeSuccess"; }
    void onAuthorizeFailed(int, int, const QString &) override { heard << "onAuthorizeFailed"; }
    void onShowTips(const QString &) override { heard << "onShowTips"; }
    void pullStaticStrokesBegin() override { heard << "pullStaticStrokesBegin"; }
    void pullStaticStrokesEnd() override { heard << "pullStaticStrokesEnd"; }
    void onRedoStateChanged(bool) override { heard << "onRedoStateChanged"; }
    void onUndoStateChanged(bool) override { heard << "onUndoStateChanged"; }
    void onEnterTextEdit() override { heard << "onEnterTextEdit"; }
    void onSmartpenConnect(const QString &) override { heard << "onSmartpenConnect"; }
    void onSmartpenConnectFailed() override { heard << "onSmartpenConnectFailed"; }
    void onSmartpenDisconnect(const QString &) override { heard << "onSmartpenDisconnect"; }
    void onT8SActivateSucceed() override { heard << "onT8SActivateSucceed"; }
    void onT8SActivateFailed() override { heard << "onT8SActivateFailed"; }
    void cannotWriteBeforeT8SActivate() override { heard << "cannotWriteBeforeT8SActivate"; }
    void onImagePasted() override { heard << "onImagePasted"; }
    void uploadImage(const QString &, Virovovu::IRoomUploadImageCallback *) override { heard << "uploadImage"; }

    QStringList heard;
    long references = 0;
};

class RiziziAbi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_NE(exports().init, nullptr) << "librizizi.so did not load";
        ASSERT_NE(exports().create, nullptr);
        ASSERT_NE(exports().enableSmartPen, nullptr);
        ASSERT_TRUE(exports().init(L"127.0.0.1", L"bucket"));
    }

    Virovovu::IRoom *createRoom()
    {
        void *out = nullptr;
        EXPECT_TRUE(exports().create(Virovovu::IID_Room, &out));
        return static_cast<Virovovu::IRoom *>(out);
    }

    QTemporaryDir home;
    Host host;
};

TEST(RiziziExports, OnlyTheThreeFunctionsAreVisible)
{
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty())
        GTEST_SKIP() << "nm is not installed";
    QProcess p;
    p.start(nm, {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(RIZIZI_LIBRARY)});
    ASSERT_TRUE(p.waitForFinished(30000));
    QStringList names;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names << line.section(QLatin1Char(' '), -1);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("DllCreateInstance"), QStringLiteral("DllInit"),
                                  QStringLiteral("EnableSmartPen")}));
}

TEST_F(RiziziAbi, CreateInstanceFollowsItsTableAndEnableSmartPenAnswersTheLowByte)
{
    struct Case
    {
        int iid;
        bool created;
        bool cleared; // false: *out left as it was
    };
    for (const Case &c : {Case{1000, false, true}, Case{1002, false, false}, Case{1004, false, false},
                          Case{1005, false, true}, Case{42, false, false}}) {
        void *out = reinterpret_cast<void *>(0x1);
        EXPECT_EQ(exports().create(c.iid, &out), c.created) << c.iid;
        EXPECT_EQ(out, c.cleared ? nullptr : reinterpret_cast<void *>(0x1)) << c.iid;
    }
    EXPECT_EQ(exports().enableSmartPen(0x1234), char(0x34));
    EXPECT_EQ(exports().enableSmartPen(0), char(0));
}

TEST_F(RiziziAbi, EveryRoomSlotAnswersForItself)
{
    Virovovu::IRoom *room = createRoom();
    ASSERT_NE(room, nullptr);
    void *same = nullptr;
    EXPECT_TRUE(room->QueryInterface(Virovovu::IID_Room, &same));
    EXPECT_EQ(same, room);
    EXPECT_FALSE(room->QueryInterface(Virovovu::IID_Area, &same));
    EXPECT_EQ(room->AddRef(), 2);
    EXPECT_EQ(room->Release(), 1);

    room->init(Virovovu::RoleTeacher, &host, &host, false, false, false);
    room->setDelegate(&host);
    EXPECT_EQ(host.references, 1);
    room->enter(7, QStringLiteral("42"), Virovovu::RoomType1, QString());
    EXPECT_EQ(host.heard, (QStringList{QStringLiteral("onEnterSuccess 3 0"), QStringLiteral("notifyConnection")}));
    host.heard.clear();

    room->setPenWidth(300);
    room->setEraserSize(9);
    room->setPenColor(QColor(10, 20, 30));
    room->setPenType(Virovovu::PenTypeTriangle);
    room->setFontSize(200);
    EXPECT_EQ(room->getPenWidth(), 44);
    EXPECT_EQ(room->getEraserSize(), 9);
    EXPECT_EQ(room->getPenColor(), QColor(10, 20, 30));
    EXPECT_EQ(room->getPenType(), Virovovu::PenTypeTriangle);
    EXPECT_EQ(room->getFontSize(), -56); // the low byte, signed

    room->destory();
    room->destroyArea(QStringLiteral("none"));
    room->enableDraw(true);
    room->setMouseMoveSync(false);
    room->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(room->getLanguage(), QStringLiteral("en"));
    room->setSyncPaused(true);
    EXPECT_TRUE(room->isSyncEnabled()); // no paused sync on the legacy service
    room->setSyncPaused(false);
    EXPECT_TRUE(room->isSyncEnabled());
    room->setRoomFlag(false);
    EXPECT_FALSE(room->getRoomFlag());
    room->replayMessage(QByteArray("x"));
    room->clearAllUserCache();
    EXPECT_TRUE(host.heard.isEmpty()) << qPrintable(host.heard.join(QLatin1Char(',')));

    room->leave();
    EXPECT_EQ(host.heard, QStringList{QStringLiteral("onLeaveSuccess")});
    room->setDelegate(nullptr);
    EXPECT_EQ(host.references, 0);
    room->uninit();
    EXPECT_EQ(room->Release(), 0);
}

TEST_F(RiziziAbi, AStudentsGrantSendsNothingAndCallsNothingBack)
{
    Virovovu::IRoom *room = createRoom();
    room->init(Virovovu::RoleStudent, &host, &host, false, false, false);
    room->authorize(9, Virovovu::PermissionReadWrite);
    EXPECT_TRUE(host.heard.isEmpty());
    room->uninit();
    room->Release();
}

TEST_F(RiziziAbi, EveryAreaSlotAnswersForItself)
{
    Virovovu::IRoom *room = createRoom();
    room->init(Virovovu::RoleTeacher, &host, &host, false, false, false);
    room->enter(7, QStringLiteral("42"), Virovovu::RoomType1, QString());
    host.heard.clear();
    void *out = nullptr;
    ASSERT_TRUE(exports().create(Virovovu::IID_Area, &out));
    auto *area = static_cast<Virovovu::IArea *>(out);
    void *same = nullptr;
    EXPECT_TRUE(area->QueryInterface(Virovovu::IID_Area, &same)); // adds a reference
    EXPECT_EQ(same, area);
    EXPECT_FALSE(area->QueryInterface(Virovovu::IID_Room, &same));
    EXPECT_EQ(area->AddRef(), 2);
    EXPECT_EQ(area->Release(), 1);

    QFrame frame;
    frame.resize(640, 480);
    area->init(&host, QStringLiteral("doc-1"), room, &frame);
    area->setPDrawArea(0, 0, 640, 480);
    area->setAreaSize(800, 600);
    EXPECT_EQ(area->getAreaHeight(), 600);
    area->showArea();
    EXPECT_EQ(area->createPage(), 0);
    area->showPage(2);
    area->hidePage(2);
    area->showPage(1);
    area->setCmdType(Virovovu::CmdUndo);
    EXPECT_EQ(area->reservedQuery(), 0);
    EXPECT_FALSE(area->canDo(Virovovu::CmdUndo));
    EXPECT_FALSE(area->canDo(Virovovu::CmdRedo));
    area->scrollCanvasTo(10);
    QPixmap pixmap(640, 480);
    EXPECT_TRUE(area->capture(&pixmap));
    EXPECT_FALSE(area->capture(nullptr));

    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        area->serializePage(&stream, 1);
    }
    EXPECT_EQ(bytes, QByteArray(4, '\0')); // an empty page: a count of 0
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        area->unSerializePage(&stream, 3, false);
    }
    area->destroyPage(2);
    area->insertImage(home.filePath(QStringLiteral("missing.png")), true);
    area->smartpenReconnect();
    area->attachSmartPen();
    area->setSmartPenEnabled(false);
    area->destroyAllPages();
    area->uninit();
    // Only what these calls report: the missing picture's tip, the undo state.
    for (const QString &heard : qAsConst(host.heard))
        EXPECT_TRUE(heard == QLatin1String("onShowTips") || heard.startsWith(QLatin1String("on")) && heard.endsWith(QLatin1String("StateChanged")))
            << qPrintable(heard);
    EXPECT_EQ(area->Release(), 0);
    EXPECT_EQ(area->Release(), -1);
    room->uninit();
    room->Release();
}

} // namespace
