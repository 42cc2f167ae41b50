/*
 * Checks the popup that opens one of two online rooms for a class. The xSpaceList setting is a
 * JSON object with an address for each room; openRoom() takes the one for the given room type and,
 * for a teacher, announces it with the room's title through signal_openOnlineDoc. Every test sets
 * the role, and where needed the setting and the language, before it builds the popup with open().
 * Opening a room also writes a log line and sends two reports, and these are captured separately.
 */
#include "view/previewframe/tests/SeatFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "mirovan/ReportBeacons.h"
#include "report/SensorsReportManager.h"
#include "view/exploreframe/XRoomPopUp.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace seattest;

namespace {

class XRoomPopUpTest : public SeatFixture
{
protected:
    std::unique_ptr<XRoomPopUp> popup;
    // Replaces the popup with a new one, which lets a loop start each case with a popup that has
    // not been hidden by the room opened before.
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
    // English adds lang=en, joined with & because the address already has a query: stage?room=7
    // becomes stage?room=7&lang=en. With ch nothing is added. An address that brings its own lang
    // keeps it, so the third case stays at lang=ch although the client is in English.
    const QList<Case> cases{{"en", 0, "https://rooms.example/stage?room=7&lang=en"},
                            {"ch", 0, "https://rooms.example/stage?room=7"},
                            {"en", 1, "https://rooms.example/podium?lang=ch"}};
    for (const Case &c : cases) {
        setLanguage(c.language);
        open();
        // A new spy in each round starts from zero, so a count of one belongs to this click alone.
        QSignalSpy docs(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineDoc);
        popup->findChild<QPushButton *>(c.room == 0 ? "stageRoom" : "rostrumRoom")->click();
        ASSERT_EQ(docs.count(), 1) << c.language << c.room;
        EXPECT_EQ(docs.at(0).at(0).toString(), c.address);
        // The button's object name is also the key of the room's title, and the title is read in
        // the language set for this case.
        EXPECT_EQ(docs.at(0).at(1).toString(), UISettings::instance()->getString(c.room == 0 ? "stageRoom" : "rostrumRoom"));
        EXPECT_TRUE(popup->isHidden());
    }
}

TEST_F(XRoomPopUpTest, ABrokenOrIncompleteSpaceListOpensNothingAndIsLogged)
{
    enterAs("teacher", "smallClass");
    // The array is valid JSON but not an object. The last value is a proper object that lacks
    // podium_space, so the rostrum room asked for below has no address even though the stage room
    // does.
    for (const char *value : {"", "not json", "[1,2]", R"({"stage_space":"https://rooms.example/stage"})"}) {
        setConfig("xSpaceList", value);
        open();
        qortest::LogCapture log;
        QSignalSpy docs(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineDoc);
        popup->openRoom(XRoomPopUp::RostrumRoom);
        EXPECT_EQ(docs.count(), 0) << value;
        // The line is written even when nothing opens; the missing address shows as nothing
        // between docPath: and the comma.
        const QString line = "XRoomPopUp::openRoom:docPath:,docName:" + UISettings::instance()->getString("rostrumRoom")
                             + ",roomType:1";
        EXPECT_TRUE(log.contains(line)) << value << log.text().toStdString();
        // Text that does not parse leaves a second line that names the setting.
        if (QString(value) == "not json")
            EXPECT_TRUE(log.contains("xSpaceList is not a JSON object"));
    }
}

// The address comes with the server's configuration: its log line is cut and escaped, so a long
// or multi-line address cannot forge or flood lines.
TEST_F(XRoomPopUpTest, TheLoggedAddressIsCutAndEscaped)
{
    // A student will do here: the address is logged although no room opens for that role.
    enterAs("student", "smallClass");
    // The first address holds a line break followed by text shaped like the log's own line, the
    // second has more than 20000 characters.
    const QStringList addresses{"https://rooms.example/stage?x=1\nXRoomPopUp::openRoom:docPath:forged",
                                "https://rooms.example/stage?x=" + QString(20000, 'a')};
    for (const QString &address : addresses) {
        // QJsonDocument escapes the line break while writing, so the setting stays valid JSON and
        // parsing it gives the original address back.
        setConfig("xSpaceList", QString(QJsonDocument(QJsonObject{{"stage_space", address}}).toJson(QJsonDocument::Compact)));
        open();
        qortest::LogCapture log;
        popup->openRoom(XRoomPopUp::StageRoom);
        const QString line = "XRoomPopUp::openRoom:docPath:" + loggedMessage(address) + ",docName:"
                             + UISettings::instance()->getString("stageRoom") + ",roomType:0";
        // The failure text is limited to 300 characters, since the log may hold a very long
        // address.
        EXPECT_TRUE(log.contains(line)) << log.text().left(300).toStdString();
        EXPECT_FALSE(log.contains(address));
    }
}

// Each room the teacher opens is reported once as a key event and once to analytics, under its own key.
TEST_F(XRoomPopUpTest, ATeachersRoomIsReportedUnderItsKey)
{
    enterAs("teacher", "smallClass");
    setConfig("xSpaceList", R"({"stage_space":"https://rooms.example/stage","podium_space":"https://rooms.example/podium"})");
    struct Case
    {
        int room;
        const char *code, *event, *analytics;
    };
    const QList<Case> cases{{0, "64", "xroom_Stage", "xroom_type_stage"}, {1, "65", "xroom_Rostrum", "xroom_type_rostrum"}};
    for (const Case &c : cases) {
        open();
        ReportBeacons beacons;
        QList<QPair<QString, QVariantMap>> tracked;
        // The receiver ties the connection to this round. It is declared after the list and so
        // destroyed before it, which disconnects the lambda while the list it refers to still
        // exists. The direct connection runs the lambda inside the emit, so no event loop is
        // needed to fill the list.
        QObject receiver;
        QObject::connect(SensorsReportManager::instance(), &SensorsReportManager::signal_report, &receiver,
                         [&tracked](const QString &event, const QVariantMap &properties) {
                             tracked.append({event, properties});
                         },
                         Qt::DirectConnection);
        popup->openRoom(c.room);
        ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("code", c.code).isEmpty(); })) << c.code;
        EXPECT_EQ(beacons.with("code", c.code).first().value("subopt").toStdString(), c.event);
        ASSERT_EQ(tracked.size(), 1) << c.code;
        // Both rooms use the same analytics event name; the xroom_type property, the only one
        // sent, tells them apart.
        EXPECT_EQ(tracked.at(0).first, "PC_Xroom_Stage_Click");
        EXPECT_EQ(tracked.at(0).second.keys(), QStringList{"xroom_type"});
        EXPECT_EQ(tracked.at(0).second.value("xroom_type").toString().toStdString(), c.analytics);
    }
}

TEST_F(XRoomPopUpTest, AStudentOpensNoRoom)
{
    enterAs("student", "smallClass");
    setConfig("xSpaceList", R"({"stage_space":"https://rooms.example/stage"})");
    open();
    QSignalSpy docs(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineDoc);
    popup->openRoom(XRoomPopUp::StageRoom);
    // Seven is neither of the two room types, 0 and 1, and the call must return without announcing
    // anything.
    popup->openRoom(7);
    EXPECT_EQ(docs.count(), 0);
}

TEST_F(XRoomPopUpTest, ARoomTileLightsItsNameUnderThePointer)
{
    XRoomButton tile(":/icon/images/stageRoomIcon.png", "Stage Room", nullptr);
    EXPECT_EQ(tile.size(), QSize(154, 115));
    EXPECT_EQ(tile.textLabel()->size(), QSize(154, 29));
    // sendEvent() delivers at once and does not take ownership, so the events can live on the
    // stack and the label's style can be read on the next line.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&tile, &enter);
    EXPECT_TRUE(tile.textLabel()->styleSheet().contains("#ffffff"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tile, &leave);
    EXPECT_TRUE(tile.textLabel()->styleSheet().contains("#E0E1EC"));
}

} // namespace
