/*
 * Checks the control bars laid over a preview seat and the frames that lend a full bar to the seat
 * under the pointer. seatOf() builds a seat from a widget, a holder fed by a scripted player and a
 * reduced bar on the widget's foreground. The tests then change the user, the device status or the
 * seat's size and read the labels, fonts and positions. Attaching a frame to a holder moves the
 * frame onto that seat and links its bar with the seat's own; attaching it elsewhere, or disabling
 * it, undoes the link.
 */
#include "SeatFixture.h"

#include "adapter/imsession/DefaultImSession.h"
#include "model/UserState.h"
#include "modules/reward/ClassReward.h"
#include "view/previewframe/RyPreviewControlBar.h"
#include "view/previewframe/RyPreviewControlFrame.h"
#include "view/previewframe/SimplePreviewControlBar.h"
#include "view/previewframe/SmallClassPreviewControlBar.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QRegularExpression>
#include <memory>

using namespace seattest;

namespace {

// A seat's parts. Members are destroyed in reverse order, so the holder goes before the widget it
// was built on. The bar is a plain pointer because the foreground frame is its parent.
struct Seat
{
    std::unique_ptr<MainWindowPreviewFrame> widget;
    std::unique_ptr<PreviewVideoHolder> holder;
    SimplePreviewControlBar *bar = nullptr;
};

class ControlFrameTest : public SeatFixture
{
protected:
    ScriptedPlayer player;
    // A std::list, because tests keep references to earlier seats while adding more, and a vector
    // could move them.
    std::list<Seat> seats;

    // The flag picks the kind of bar and nothing else; the class category comes from enterAs(), so
    // a test can combine the two freely.
    Seat &seatOf(User *user, bool smallClass = false)
    {
        seats.emplace_back();
        Seat &seat = seats.back();
        seat.widget.reset(makeSeat(mainWindow.get()));
        seat.holder = std::make_unique<PreviewVideoHolder>(user, VideoSourceRemotePlayer, &player, seat.widget.get(),
                                                           StreamTypeVideoAudio, true);
        seat.bar = smallClass ? new SmallClassPreviewControlBar(seat.widget->foregroundFrame(), seat.holder.get())
                              : new SimplePreviewControlBar(seat.widget->foregroundFrame(), seat.holder.get());
        seat.bar->setupUi();
        seat.bar->setObjectName("simplePreviewControlBar");
        seat.bar->resize(240, 50);
        seat.widget->show();
        // Rendering comes last, when the bar is set up and bound to the holder, so the first
        // render finds it ready.
        seat.holder->render();
        return seat;
    }
    void TearDown() override
    {
        // The seats were made for the main window, so they are released while the base fixture
        // still has it.
        seats.clear();
        SeatFixture::TearDown();
    }
};

TEST_F(ControlFrameTest, TheRewardCountShowsUpToNinetyNine)
{
    enterAs("teacher");
    Seat &seat = seatOf(student);
    struct Case
    {
        int count;
        const char *text; // null: hidden
    };
    // Zero and negative counts hide both the number and its icon. The pair 99 and 100 marks the
    // edge: 99 is written out, 100 becomes "99+".
    for (const Case &c : QList<Case>{{0, nullptr}, {-3, nullptr}, {1, "1"}, {99, "99"}, {100, "99+"}, {2500, "99+"}}) {
        seat.bar->setRewardCount(c.count);
        EXPECT_EQ(seat.bar->rewardCountLabel()->isHidden(), c.text == nullptr) << c.count;
        EXPECT_EQ(seat.bar->rewardIconLabel()->isHidden(), c.text == nullptr) << c.count;
        if (c.text)
            EXPECT_EQ(seat.bar->rewardCountLabel()->text(), c.text);
    }
}

TEST_F(ControlFrameTest, ARewardMessageCountsForItsStudentAndTheClassTotal)
{
    enterAs("teacher");
    Seat &seat = seatOf(student);
    // The arguments are the user, the class total and that user's own count. This message brings
    // the total to 12 but belongs to t1, so the label of s1 stays hidden; the next one gives s1
    // its 6.
    emit DefaultImSession::instance()->signal_rewardCountChanged("t1", 12, 5);
    EXPECT_TRUE(seat.bar->rewardCountLabel()->isHidden());
    EXPECT_EQ(context()->getClassReward()->totalCount(), 12);
    emit DefaultImSession::instance()->signal_rewardCountChanged("s1", 13, 6);
    EXPECT_EQ(seat.bar->rewardCountLabel()->text(), "6");
    EXPECT_EQ(UserManager::instance()->getOrCreateUserState("s1")->getStarCount(), 6);
}

TEST_F(ControlFrameTest, TheNameLeavesWhileTheCameraIsOffAndComesBack)
{
    enterAs("teacher");
    Seat &seat = seatOf(student);
    auto *name = seat.bar->findChild<QLabel *>("actorNameLabel");
    // The full name is kept in the status tip, since the visible text may be shortened or emptied.
    EXPECT_EQ(name->statusTip(), "Sam Student");
    devices()->setRemoteDeviceStatus("s1", StreamTypeVideo, StreamDeviceStatusMuted);
    EXPECT_TRUE(name->text().isEmpty());
    devices()->setRemoteDeviceStatus("s1", StreamTypeVideo, StreamDeviceStatusNormal);
    EXPECT_FALSE(name->text().isEmpty());

    // In the small class an offline user keeps the name with the camera off.
    Seat &small = seatOf(student, true);
    auto *smallName = small.bar->findChild<QLabel *>("actorNameLabel");
    devices()->setRemoteDeviceStatus("s1", StreamTypeVideo, StreamDeviceStatusMuted);
    small.holder->render();
    EXPECT_FALSE(smallName->text().isEmpty());
    // The camera is still off here. Going online is the one thing that changes, and the render
    // that follows makes the label take it up.
    UserManager::instance()->getOrCreateUserState("s1")->setOnline(true);
    small.holder->render();
    EXPECT_TRUE(smallName->text().isEmpty());
}

TEST_F(ControlFrameTest, TheSmallClassFontFollowsTheEnlargedSeat)
{
    enterAs("teacher", "smallClass");
    Seat &seat = seatOf(student, true);
    auto *name = seat.bar->findChild<QLabel *>("actorNameLabel");
    seat.widget->setEnlarged(false);
    EXPECT_TRUE(name->styleSheet().contains("font: 12px"));
    EXPECT_TRUE(seat.bar->rewardCountLabel()->styleSheet().contains("font: 10px"));
    seat.widget->setEnlarged(true);
    EXPECT_TRUE(name->styleSheet().contains("font: 14px"));
    EXPECT_TRUE(seat.bar->rewardCountLabel()->styleSheet().contains("font: 12px"));
    EXPECT_TRUE(seat.widget->isEnlarged());
}

TEST_F(ControlFrameTest, TheSmallClassNameIsElidedAgainForTheNewFontAndARepeatChangesNothing)
{
    enterAs("teacher", "smallClass");
    // Long enough to be cut even in the larger font, which the check for the ellipsis character
    // (U+2026) confirms before the two sizes are compared.
    const QString full = "Samantha Wilhelmina Studentsdottir-Longname of the Northern Valley";
    Seat &seat = seatOf(UserManager::instance()->addOrUpdateUser("s1", full, "student", QString(), QString()), true);
    auto *name = seat.bar->findChild<QLabel *>("actorNameLabel");
    seat.widget->setEnlarged(true);
    const QString large = name->text();
    ASSERT_TRUE(large.endsWith(QChar(0x2026)));
    seat.widget->setEnlarged(false);
    EXPECT_EQ(name->font().pixelSize(), 12);
    // Computed from the label's present font and width, so text still cut for the 14 pixel font
    // would not match.
    EXPECT_EQ(name->text(), QFontMetrics(name->font()).elidedText(full, Qt::ElideRight, name->width()));
    EXPECT_GT(name->text().size(), large.size()) << "more of the name fits in the smaller font";
    const QString small = name->text();
    const QString countStyle = seat.bar->rewardCountLabel()->styleSheet();
    seat.widget->setEnlarged(false);
    EXPECT_EQ(name->text(), small);
    EXPECT_EQ(seat.bar->rewardCountLabel()->styleSheet(), countStyle);
    EXPECT_EQ(seat.bar->rewardCountLabel()->font().pixelSize(), 10);
}

TEST_F(ControlFrameTest, TheFrameLendsItsBarToTheSeatUnderThePointerAndTheGrantTravels)
{
    enterAs("teacher", "1vs1");
    Seat &a = seatOf(student);
    Seat &b = seatOf(UserManager::instance()->addOrUpdateUser("s2", "Sue", "student", QString(), QString()));
    RyPreviewControlFrame frame(mainWindow.get());
    frame.setupUi();
    // Hidden first, so that the later check proves it was attach() that showed the frame.
    frame.hide();
    frame.attach(a.holder.get());
    EXPECT_EQ(a.bar->attachedBar(), frame.controlBar());
    EXPECT_EQ(frame.controlBar()->previewHolder(), a.holder.get());
    EXPECT_EQ(frame.parentWidget(), a.widget->foregroundFrame());
    EXPECT_FALSE(frame.isHidden());
    // In class mode 1: 6 pixels from the right edge, 4 below the top.
    EXPECT_EQ(frame.pos(), QPoint(240 - frame.controlBar()->width() - 6, 4));
    // A student seat in class with the reward button: 4 buttons of 30.
    EXPECT_EQ(frame.controlBar()->width(), 140);
    EXPECT_FALSE(frame.controlBar()->findChild<QPushButton *>("rewardButton")->isHidden());

    // The grant is made on the borrowed bar. When the frame moves on, the flag must stay behind on
    // the first seat's own bar and must not show up for s2.
    frame.controlBar()->updateAuthorizeState("s1", 0, true);
    // No detach is called in between: attaching to another holder has to release the first seat by
    // itself.
    frame.attach(b.holder.get());
    EXPECT_EQ(a.bar->attachedBar(), nullptr);
    EXPECT_TRUE(a.bar->isAuthorizedFlag());
    EXPECT_FALSE(frame.controlBar()->isAuthorizedFlag());
    EXPECT_EQ(b.bar->attachedBar(), frame.controlBar());

    // Disabling hides the frame and gives the bar back at once, and the attach that follows is
    // ignored.
    frame.setAttachEnabled(false);
    EXPECT_TRUE(frame.isHidden());
    EXPECT_EQ(b.bar->attachedBar(), nullptr);
    frame.attach(a.holder.get());
    EXPECT_EQ(frame.attachedHolder(), nullptr);
}

// The reduced bar drives the bar it borrows; a lent bar must not start following the seat's
// holder itself, or it would show itself again on the seat's next render after going back.
TEST_F(ControlFrameTest, ABarGivenBackStaysHiddenWhenItsFormerSeatRendersAgain)
{
    enterAs("teacher");
    Seat &seat = seatOf(student);
    // Built without a holder; the seat's reduced bar has to hand over its own when it borrows this
    // one.
    PreviewControlBar full(mainWindow.get(), nullptr);
    full.setupUi();
    full.hide();
    seat.bar->attachControlBar(&full);
    EXPECT_EQ(full.previewHolder(), seat.holder.get());
    EXPECT_FALSE(full.isHidden());
    seat.bar->detachControlBar();
    EXPECT_TRUE(full.isHidden());
    seat.holder->render();
    EXPECT_TRUE(full.isHidden());
}

TEST_F(ControlFrameTest, ATeachersSeatBarIsNarrowAndAStudentNeverGetsTheFrame)
{
    enterAs("teacher", "1vs1");
    Seat &own = seatOf(teacher);
    RyPreviewControlFrame frame(mainWindow.get());
    frame.setupUi();
    frame.attach(own.holder.get());
    EXPECT_EQ(frame.controlBar()->width(), 72);

    enterAs("student", "1vs1");
    Seat &seat = seatOf(student);
    // A new frame is built after the role change, because the set of buttons depends on the role
    // when the bar is set up.
    RyPreviewControlFrame studentFrame(mainWindow.get());
    studentFrame.setupUi();
    studentFrame.hide();
    studentFrame.attach(seat.holder.get());
    EXPECT_EQ(studentFrame.attachedHolder(), nullptr);
    EXPECT_TRUE(studentFrame.isHidden());
    QStringList names;
    for (QPushButton *button : studentFrame.controlBar()->findChildren<QPushButton *>())
        names << button->objectName();
    // Comparing lists fixes the order of the children as well as their number, so an extra button
    // for students would fail here.
    EXPECT_EQ(names, (QStringList{"controlCameraButton", "controlMicButton"}));
}

// The edition frame sits at the seat's top right corner, its offsets set by the class mode.
TEST_F(ControlFrameTest, TheFrameSitsAtTheTopRightCornerByClassMode)
{
    struct Case
    {
        // The gap is measured from the seat's right edge to the frame's right edge. A negative y
        // lets the frame reach above the seat's top.
        const char *category;
        int fromRight;
        int y;
    };
    for (const Case &c : {Case{"1vs1", 6, 4}, Case{"largeClass", 1, -2}, Case{"1vsN", 2, -5}}) {
        enterAs("teacher", c.category);
        Seat &seat = seatOf(student);
        RyPreviewControlFrame frame(mainWindow.get());
        frame.setupUi();
        frame.attach(seat.holder.get());
        EXPECT_EQ(frame.pos(), QPoint(seat.widget->width() - frame.controlBar()->width() - c.fromRight, c.y))
            << c.category;
    }
}

TEST_F(ControlFrameTest, TheWideFrameCoversTheSeatsBottomEdgeAndFollowsItsWidth)
{
    enterAs("teacher");
    Seat &seat = seatOf(student);
    PreviewControlFrameEx frame(mainWindow.get());
    frame.setupUi();
    // Starts narrower than the seat, so the width of 240 below must come from attach().
    frame.resize(210, 34);
    frame.attach(seat.holder.get());
    EXPECT_EQ(frame.width(), 240);
    EXPECT_EQ(frame.pos(), QPoint(0, 180 - frame.height()));
    // The seat is resized without a second attach; the frame has to notice the new size itself and
    // stay on the bottom edge.
    seat.widget->resize(320, 240);
    EXPECT_EQ(frame.width(), 320);
    EXPECT_EQ(frame.pos(), QPoint(0, 240 - frame.height()));
    EXPECT_NE(frame.controlBar()->findChild<QPushButton *>("authorizeCoursewareButton"), nullptr);
}

TEST_F(ControlFrameTest, TheWideBarsButtonsKeepTheirOwnPicturesAfterARender)
{
    enterAs("teacher");
    Seat &seat = seatOf(student);
    RyPreviewControlBarEx bar(mainWindow.get(), nullptr);
    bar.setupUi();
    bar.setPreviewHolder(seat.holder.get());
    // Called directly, because the render handler is the step that could replace the pictures set
    // up by this kind of bar.
    bar.previewRendered();
    // The 2 before the extension is the point of the pattern: a picture named the same but without
    // it does not match.
    const QRegularExpression ownPicture(R"(:/icon/images/preview/bar_(camera|mic|authorize)_(open|close)2\.png)");
    for (const char *name : {"controlCameraButton", "controlMicButton", "authorizeButton"}) {
        QPushButton *button = bar.findChild<QPushButton *>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(ownPicture.match(button->styleSheet()).hasMatch()) << name << " " << button->styleSheet().toStdString();
    }
}

} // namespace
