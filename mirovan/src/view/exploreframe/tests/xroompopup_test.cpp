#include "view/previewframe/tests/SeatFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "view/exploreframe/XRoomPopUp.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace seattest;

namespace {

class XRoomPopUpTest : public SeatFixture
{
protected:
    std::unique_ptr<XRoomPopUp> popup;
    void open()
    {
        popup = std::make_unique<XRoomPopUp>(mainWindow.get());
        popup->setPopupWidth(200);
        popup->setPopupHeight(292);
        popup->initPopupStyle();
    }
    void TearDown() override
    {
        popup.reset();
        SeatFixture::TearDown();
    }
};

TEST_F(XRoomPopUpTest, TheStageRoomOpensForTheClassInTheClientsLanguage)
{
    enterAs("teacher", "smallClass");
    setConfig("xSpaceList", R"({"stage_space":"https://rooms.example/stage?room=7","podium_space":"https://rooms.example/podium?lang=ch"})");
    struct Case
    {
        const char *language;
        int room;
        const char *address;
    };
    const QList<Case> cases{{"en", 0, "https://rooms.example/stage?room=7&lang=en"},
                            {"ch", 0, "https://rooms.example/stage?room=7"},
                            {"en", 1, "https://rooms.example/podium?lang=ch"}};
    for (const Case &c : cases) {
        setLanguage(c.language);
        open();
        QSignalSpy docs(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineDoc);
        popup->findChild<QPushButton *>(c.room == 0 ? "stageRoom" : "rostrumRoom")->click();
        ASSERT_EQ(docs.count(), 1) << c.language << c.room;
        EXPECT_EQ(docs.at(0).at(0).toString(), c.address);
        EXPECT_EQ(docs.at(0).at(1).toString(), UISettings::instance()->getString(c.room == 0 ? "stageRoom" : "rostrumRoom"));
        EXPECT_TRUE(popup->isHidden());
    }
}

TEST_F(XRoomPopUpTest, ABrokenOrIncompleteSpaceListOpensNothingAndIsLogged)
{
    enterAs("teacher", "smallClass");
    for (const char *value : {"", "not json", "[1,2]", R"({"stage_space":"https://rooms.example/stage"})"}) {
        setConfig("xSpaceList", value);
        open();
        qortest::LogCapture log;
        QSignalSpy docs(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineDoc);
        popup->openRoom(XRoomPopUp::RostrumRoom);
        EXPECT_EQ(docs.count(), 0) << value;
        const QString line = "XRoomPopUp::openRoom:docPath:,docName:" + UISettings::instance()->getString("rostrumRoom")
                             + ",roomType:1";
        EXPECT_TRUE(log.contains(line)) << value << log.text().toStdString();
        if (QString(value) == "not json")
            EXPECT_TRUE(log.contains("xSpaceList is not a JSON object"));
    }
}

TEST_F(XRoomPopUpTest, AStudentOpensNoRoom)
{
    enterAs("student", "smallClass");
    setConfig("xSpaceList", R"({"stage_space":"https://rooms.example/stage"})");
    open();
    QSignalSpy docs(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineDoc);
    popup->openRoom(XRoomPopUp::StageRoom);
    popup->openRoom(7);
    EXPECT_EQ(docs.count(), 0);
}

TEST_F(XRoomPopUpTest, ARoomTileLightsItsNameUnderThePointer)
{
    XRoomButton tile(":/icon/images/stageRoomIcon.png", "Stage Room", nullptr);
    EXPECT_EQ(tile.size(), QSize(154, 115));
    EXPECT_EQ(tile.textLabel()->size(), QSize(154, 29));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&tile, &enter);
    EXPECT_TRUE(tile.textLabel()->styleSheet().contains("#ffffff"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tile, &leave);
    EXPECT_TRUE(tile.textLabel()->styleSheet().contains("#E0E1EC"));
}

} // namespace
