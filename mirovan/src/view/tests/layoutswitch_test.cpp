// The switchable small-class seats drive the layout button of the class board's floating tool
// bar: shown only while nobody is up on the platform, and always naming the layout a click
// switches to.
#include "MainWindowFixture.h"

#include "model/UserManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/classboard/ClassBoard.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/previewcontainer/ActorsSmallClassPreviewFrameFlexible.h"
#include "view/previewframe/SmallclassChangeLayoutBtn.h"
#include "view/previewframe/VideoHolder.h"
#include "view/previewframe/tests/SeatFixture.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace mainwindowtest;

namespace {

using LayoutSwitchTest = MainWindowFixture;

// Builds the expected two-line button text from the same UI settings strings, so the test does not
// depend on their wording.
QString label(const char *first, const char *second)
{
    UISettings *ui = UISettings::instance();
    return ui->getString(QString::fromLatin1(first)) + QLatin1Char('\n') + ui->getString(QString::fromLatin1(second));
}

// Goes through addOrUpdateUser(), so asking for "7" a second time, for the preview, refers to the
// user already seated.
User *student(const QString &id)
{
    return UserManager::instance()->addOrUpdateUser(id, QStringLiteral("User ") + id, QStringLiteral("student"),
                                                    QString(), QString());
}

} // namespace

// Follows the button through its states: hidden at first, shown by the seats, hidden while a
// student is up, shown again afterwards. The label is then checked across two layout changes.
TEST_F(LayoutSwitchTest, TheSeatsShowTheToolBarsLayoutButtonAndSetItsLabel)
{
    startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", QStringLiteral("teacher"));
    QJsonObject entry = classJson();
    entry.insert("category", "smallClass");
    enterClass(entry);
    window()->setupClassRoomPage();
    ASSERT_EQ(context()->getClassMode(), 4);
    ClassBoard *board = window()->classRoomPage()->classBoard();
    ASSERT_NE(board, nullptr);
    // The plain tool bar, which carries the layout button, in the board's place.
    auto *bar = new FloatExploreFrame(board->contentWidget());
    bar->setup();
    // The bar must be attached before the seats are laid out, because they reach the button
    // through the board. The null argument leaves the board without an explore column.
    board->attacheExploreFrame(nullptr, bar);
    SmallclassChangeLayoutBtn *button = bar->layoutSwitchButton();
    ASSERT_NE(button, nullptr);
    auto *face = button->findChild<QPushButton *>();
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(button->isHidden()) << "hidden until the seats ask for it";
    const QString six = label("smallclassLayout6_1", "smallclassLayout6_2");
    const QString sixteen = label("smallclassLayout16_1", "smallclassLayout16_2");
    // If both labels were equal, the text checks below could not tell one layout from the other.
    ASSERT_NE(six, sixteen);

    // Declared before the seats, so it is destroyed after them and outlives the preview that uses
    // it.
    seattest::ScriptedPlayer player(QStringLiteral("stream-7"));
    ActorsSmallClassPreviewFrameFlexible seats;
    seats.initLayout();
    seats.setStudents({student("7"), student("9")});
    ASSERT_TRUE(seats.isSixSeatLayout());
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(face->text().toStdString(), sixteen.toStdString()) << "the single row offers the sixteen-seat grid";

    PreviewVideoHolder *holder = seats.addActorPreview(student("7"), &player, VideoSourceRemotePlayer,
                                                       StreamTypeVideoAudio);
    ASSERT_NE(holder, nullptr);
    seats.seatUpToPlatform(holder);
    EXPECT_TRUE(button->isHidden()) << "no switch while a student is up";
    // Student 7 is the only one up, so this empties the platform and must bring the button back.
    seats.seatDownFromPlatform(holder);
    EXPECT_FALSE(button->isHidden()) << "back with the last one down";

    seats.changeSeatlayout(true);
    ASSERT_FALSE(seats.isSixSeatLayout());
    EXPECT_EQ(face->text().toStdString(), six.toStdString()) << "the grid offers the six-seat row";
    // The same call with the same argument switches back, so it toggles the layout rather than
    // selecting one.
    seats.changeSeatlayout(true);
    EXPECT_EQ(face->text().toStdString(), sixteen.toStdString());
    seats.reset();
}
