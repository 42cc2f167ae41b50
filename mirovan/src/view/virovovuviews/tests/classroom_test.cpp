// A teacher and a student on the whiteboard server, set up as the class boards do: the teacher
// works the tool bar and its panels with the mouse and draws on the area in the panel, and the
// student's panel shows it.
#include "WhiteboardClassFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace whiteboardtest;

namespace {

const QString Doc = QStringLiteral("doc-1");
// Opaque, with red 0, green 175 and blue 233. The fixture's near() accepts a pixel whose channels
// each differ by less than 40, so a softened stroke edge may still count as this colour.
const QRgb Blue = 0xFF00AFE9;

class ClassroomTest : public WhiteboardClassFixture
{
};

// Signs this client in as the student, while the whiteboard rooms still get their own numbers from
// join().
class StudentSideTest : public WhiteboardClassFixture
{
protected:
    // Google Test builds the fixture before it calls SetUp(), and SetUp() signs in with these two
    // values. Setting them in a test body would come too late.
    StudentSideTest()
    {
        localType = QStringLiteral("student");
        localId = QStringLiteral("s1");
    }
};

} // namespace

// Follows one stroke from end to end: the tool bar sets the shape, colour and width on the
// teacher's room, the mouse draws on the teacher's area, and the server carries the stroke to the
// student's separate room, where it is read back as a pixel.
TEST_F(ClassroomTest, TheTeachersPenAndColourChosenOnTheBarDrawOnTheStudentsPanel)
{
    join(teacher, 1, "1001");
    join(student, 2, "2002");
    // The teacher's bar waits for the document restore; its end restores the red pen.
    EXPECT_FALSE(teacher.bar->isEnabled());
    // Stands in for the end of the document restore. The pen is then polled for rather than read
    // at once, so the bar may finish its restore from the event loop.
    emit NotificationCenter::instance()->signal_enable_user_operate(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return teacher.room->getPenType() == Virovovu::PenTypePen; }));
    EXPECT_TRUE(teacher.bar->isEnabled());
    EXPECT_EQ(teacher.room->getPenColor().rgba(), 0xFFD20000u);

    // The click opens the pen panel, whose buttons the following steps press. It has to come after
    // the restore, since a disabled bar takes no mouse clicks.
    click(teacher.button("penButton"));
    VirovovuPopFrame *pens = teacher.bar->popFrame(VirovovuPopFrame::PenPanel);
    ASSERT_NE(pens, nullptr);
    EXPECT_TRUE(pens->isVisible());
    click(pens->findChild<QPushButton *>("popRectButton"));
    EXPECT_EQ(teacher.room->getPenType(), Virovovu::PenTypeRect);
    // The bar's pen button wears the picture of the chosen shape, so it changes with the rectangle
    // and goes back with the free-hand pen.
    EXPECT_EQ(teacher.button("penButton")->normalImagePath(),
              ":/icon/images/virovovu/icon_virovovu_rect_pressed.png");
    // The free-hand pen has to be back before the drag below: the sampled point lies halfway along
    // the stroke, but would be the centre of a rectangle between the same corners, away from its
    // edges.
    click(pens->findChild<QPushButton *>("popPenButton"));
    EXPECT_EQ(teacher.room->getPenType(), Virovovu::PenTypePen);
    EXPECT_EQ(teacher.button("penButton")->normalImagePath(), ":/icon/images/icon_virovovu_pen.png");
    click(pens->findChild<QPushButton *>("popBlueButton"));
    EXPECT_EQ(teacher.room->getPenColor().rgba(), Blue);
    click(pens->findChild<QPushButton *>("popRudeButton_4"));
    EXPECT_EQ(teacher.room->getPenWidth(), 12);

    // Nothing is drawn yet, so there is nothing to undo. This gives the later wait for an enabled
    // button its meaning.
    EXPECT_FALSE(teacher.button("undoButton")->isEnabled());
    QWidget *area = teacher.drawingWidget(Doc);
    ASSERT_NE(area, nullptr);
    // drag() moves in ten steps. The fifth is at (40 + 200 / 2, 40 + 100 / 2) = (140, 90), which
    // is the point sampled next.
    drag(area, QPoint(40, 40), QPoint(240, 140));
    const QPoint onStroke(140, 90);
    // The stroke arrives through the server, so the student's widget is painted afresh and sampled
    // on each poll, for up to 10 seconds. While that widget does not exist pixel() gives 0, which
    // near() rejects for its zero alpha.
    ASSERT_TRUE(qortest::waitUntil([&] { return near(pixel(student, Doc, onStroke), Blue); }, 10000));
    // A control point 210 pixels below the stroke: it shows that the match above comes from the
    // line and not from an area that is blue all over.
    EXPECT_FALSE(near(pixel(student, Doc, QPoint(140, 300)), Blue));

    // Undo and redo follow the area's state.
    ASSERT_TRUE(qortest::waitUntil([&] { return teacher.button("undoButton")->isEnabled(); }));
    EXPECT_FALSE(teacher.button("redoButton")->isEnabled());
    // The whole drag is one undo step, so a single undo empties the history and leaves one step to
    // redo. The buttons are read straight after the click, with no wait, so they have to change
    // within it.
    click(teacher.button("undoButton"));
    EXPECT_TRUE(teacher.button("redoButton")->isEnabled());
    EXPECT_FALSE(teacher.button("undoButton")->isEnabled());
    click(teacher.button("redoButton"));
    EXPECT_TRUE(teacher.button("undoButton")->isEnabled());
}

// No restore signal is sent here, unlike in the teacher's tests: the student's bar has to find its
// pen by itself.
TEST_F(StudentSideTest, TheStudentsBarRestoresItsPenOnTheFirstShowAndTheTeachersColourLater)
{
    join(teacher, 1, "1001");
    join(student, 2, "2002");
    // A student's bar recovers 1 ms after its show, on its own room.
    ASSERT_TRUE(qortest::waitUntil([&] { return student.room->getPenType() == Virovovu::PenTypePen; }));
    EXPECT_TRUE(student.button("penButton")->isChecked());
    // The teacher's room knows the student by the whiteboard number 2002, not by the sign-in id
    // s1. The colour it holds for that number is handed to the student's bar, which passes it to
    // its room and marks the matching colour button.
    student.bar->setVirovovuColor(teacher.room->userColor("2002"));
    EXPECT_EQ(student.room->getPenColor().rgba(), 0xFFD20000u);
    EXPECT_EQ(student.bar->penColorName(), "popRedButton");

    // Mirroring the teacher's document mode on the student's bar, after the event loop runs.
    student.bar->setDocChecked(true);
    // Still unchecked right after the call: the change is deferred to the event loop, which the
    // wait below runs. Checking the document button then releases the pen button.
    EXPECT_FALSE(student.button("docButton")->isChecked());
    ASSERT_TRUE(qortest::waitUntil([&] { return student.button("docButton")->isChecked(); }));
    EXPECT_FALSE(student.button("penButton")->isChecked());
}

TEST_F(ClassroomTest, ADocumentChangeHidesTheOldAreaAndRebindsTheBar)
{
    join(teacher, 1, "1001");
    // Kept to look at the old area after the change: it is hidden but stays in the room until it
    // is removed by its id at the end, after which this pointer is not used.
    VirovovuContext *first = teacher.context(Doc);
    teacher.panel->setCurrentDoc("doc-2", 1);
    EXPECT_EQ(teacher.panel->currentDocId(), "doc-2");
    EXPECT_FALSE(first->hostFrame()->isVisible());
    ASSERT_NE(teacher.context("doc-2"), nullptr);
    // The bar learns of the new document through the panel's signal for a changed document id,
    // which join() connects to it.
    EXPECT_EQ(teacher.bar->currentContext(), teacher.context("doc-2"));
    // Another document's page is not shown; the current one's is.
    teacher.panel->showPage(Doc, 4);
    // Still the page that came with doc-2, so page 4 of the other document was dropped.
    EXPECT_EQ(teacher.panel->currentPage(), 1);
    teacher.panel->showPage("doc-2", 3);
    EXPECT_EQ(teacher.panel->currentPage(), 3);
    teacher.panel->removeVirovovuWithDocId(Doc);
    EXPECT_EQ(teacher.context(Doc), nullptr);
}

TEST_F(ClassroomTest, ADocumentAskedForBeforeTheRoomEnteredIsShownOnceItHas)
{
    // Set up by hand, because join() returns after the room has entered and this test needs the
    // time before that.
    ASSERT_TRUE(teacher.room->initialize());
    teacher.panel = std::make_unique<WhiteBoardPanel>(nullptr);
    teacher.panel->resize(640, 480, QRect(0, 0, 640, 480));
    teacher.panel->setVirovovuRoom(teacher.room);
    teacher.panel->setCurrentDoc("a", 3);
    // The request is held as pending, and no drawing context is made for it until the room has
    // entered.
    EXPECT_EQ(teacher.panel->pendingDocId(), "a");
    EXPECT_EQ(teacher.room->contextByDocId("a"), nullptr);
    teacher.panel->showWhiteBoard();
    // The spy has to exist before EnterRoom(), or a result that came early would be missed.
    QSignalSpy entered(teacher.room.data(), &VirovovuRoom::EnterRoomResult);
    teacher.room->EnterRoom(1, "c1", "1001", 2);
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }, 10000));
    // No second request is made: the held id and its page 3 are both taken up once the room has
    // entered.
    EXPECT_EQ(teacher.panel->currentDocId(), "a");
    EXPECT_EQ(teacher.panel->currentPage(), 3);
    ASSERT_NE(teacher.room->contextByDocId("a"), nullptr);
    EXPECT_TRUE(teacher.room->contextByDocId("a")->isInitialized());
}

// A document that the room or the class's messages ask for before the class has started
// waits; the panel shows it when it is switched on in the started class.
TEST_F(ClassroomTest, ADocumentAskedForBeforeTheClassStartedIsShownOnceItHas)
{
    join(teacher, 1, "1001");
    // The two ways a document can be asked for from outside the panel: the room's own signal and a
    // message of the class. Both have to wait alike.
    const std::function<void(const QString &, int)> askers[] = {
        [this](const QString &doc, int page) { emit teacher.room->NotifyShowDoc(doc, page); },
        [this](const QString &doc, int page) { teacher.panel->setCurrentDocOnRecvMsg(doc, page); },
    };
    int round = 0;
    for (const auto &ask : askers) {
        // A fresh id per round, asked-1 and then asked-2, so the second round cannot pass on the
        // context that the first one left.
        const QString doc = QStringLiteral("asked-%1").arg(++round);
        // Status 1 is a class not yet started, 2 a started one. SetUp() entered the class with 2,
        // so each round first sets it back.
        context()->getCurrentClass()->setStatus(1);
        ask(doc, 2);
        EXPECT_NE(teacher.panel->currentDocId(), doc) << round;
        EXPECT_EQ(teacher.context(doc), nullptr) << round;
        // Switching the whiteboard on too early must neither show the document nor lose the
        // request, which the second call below still needs.
        teacher.panel->showWhiteBoard();
        EXPECT_NE(teacher.panel->currentDocId(), doc) << round;

        context()->getCurrentClass()->setStatus(2);
        teacher.panel->showWhiteBoard();
        EXPECT_EQ(teacher.panel->currentDocId(), doc) << round;
        EXPECT_EQ(teacher.panel->currentPage(), 2) << round;
        ASSERT_NE(teacher.context(doc), nullptr) << round;
        // The context alone is not enough: its host frame has to sit inside the panel to be seen
        // there.
        EXPECT_EQ(teacher.context(doc)->hostFrame()->parentWidget(), teacher.panel.get()) << round;
    }
}

// A student draws only while authorised and not blocked (a stroke pull or a lost connection);
// an authorisation without a chosen tool starts with the pen.
TEST_F(ClassroomTest, AStudentDrawsWhileAuthorisedAndNotBlocked)
{
    // join() is not used, as it calls enableDraw() on the room itself. Here the panel alone is to
    // decide about drawing.
    ASSERT_TRUE(student.room->initialize());
    student.panel = std::make_unique<SlaveWhiteboardPanel>(nullptr);
    student.panel->setVirovovuRoom(student.room);
    QSignalSpy entered(student.room.data(), &VirovovuRoom::EnterRoomResult);
    student.room->EnterRoom(2, "c1", "2001", 2);
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }, 10000));
    // The starting point for the last check: with no tool chosen yet, a pen found at the end must
    // come from the authorisation.
    ASSERT_EQ(student.room->getPenType(), Virovovu::PenTypeNone);

    // A change to the panel and whether the student may draw after it. The steps share one panel,
    // so each builds on the state left by those before it.
    struct Step
    {
        std::function<void(WhiteBoardPanel &)> change;
        bool drawing;
    };
    // Drawing needs authorised and not blocked. Unblocking in the third step gives drawing back
    // because the authorisation was kept, while the same call in the fifth does not, as the
    // authorisation was withdrawn in the fourth.
    const Step steps[] = {
        {[](WhiteBoardPanel &p) { p.setDrawAuthorized(true); }, true},
        {[](WhiteBoardPanel &p) { p.setDrawBlocked(true); }, false},
        {[](WhiteBoardPanel &p) { p.setDrawBlocked(false); }, true},
        {[](WhiteBoardPanel &p) { p.setDrawAuthorized(false); }, false},
        {[](WhiteBoardPanel &p) { p.setDrawBlocked(false); }, false},
    };
    int index = 0;
    for (const Step &step : steps) {
        // A new capture for each step, so the last enableDraw line found belongs to this step. A
        // step that changes nothing, such as the fifth, still has to call the room, or the list is
        // empty.
        qortest::LogCapture log;
        step.change(*student.panel);
        const QStringList enabled = log.messagesWith("RoomImpl::enableDraw");
        ASSERT_FALSE(enabled.isEmpty()) << index;
        EXPECT_TRUE(enabled.last().endsWith(step.drawing ? "enable:1," : "enable:0,"))
            << index << " " << enabled.last().toStdString();
        // Refusing to draw must not make the panel transparent to the mouse: it goes on taking
        // mouse events in all five steps.
        EXPECT_FALSE(student.panel->testAttribute(Qt::WA_TransparentForMouseEvents)) << index;
        ++index;
    }
    EXPECT_EQ(student.room->getPenType(), Virovovu::PenTypePen);
}

TEST_F(ClassroomTest, AScreenShareSwapsInItsLayerAndGivesTheDocumentAndPenBack)
{
    join(teacher, 1, "1001");
    emit NotificationCenter::instance()->signal_enable_user_operate(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return teacher.room->getPenType() == Virovovu::PenTypePen; }));
    // Settings unlike the restored red pen, so finding them on the share's bar proves that they
    // were carried over.
    teacher.bar->setPen("popBlueButton", "popRectButton", "popRudeButton_2");

    QFrame shareFrame;
    shareFrame.resize(800, 600);
    // A second bar on the same room. It and the share frame are locals that die before TearDown()
    // uninitialises the room, so the share has to end first and hand the room back to the
    // teacher's bar.
    VirovovuFrame shareBar(nullptr);
    shareBar.setVirovovuRoom(teacher.room.data());
    shareBar.setImageButtonAllowed(false);
    shareBar.setFloating(true);
    shareBar.initLayout();
    teacher.panel->startScreenshare(&shareFrame, &shareBar);
    EXPECT_EQ(teacher.room->virovovuFrame(), &shareBar);
    EXPECT_EQ(teacher.panel->currentDocId(), WhiteBoardPanel::kScreenshareDoc);
    VirovovuContext *layer = teacher.context(WhiteBoardPanel::kScreenshareDoc);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->hostFrame()->parentWidget(), &shareFrame);
    // The layer takes the size of the share frame, not the panel's 640 by 480.
    EXPECT_EQ(layer->hostFrame()->size(), QSize(800, 600));
    EXPECT_FALSE(teacher.context(Doc)->hostFrame()->isVisible());
    EXPECT_EQ(shareBar.penShapeName(), "popRectButton");
    EXPECT_EQ(shareBar.penColorName(), "popBlueButton");

    // A document opened during the share waits for its end; the layer stays and resizes are ignored.
    teacher.panel->setCurrentDoc("doc-2", 2);
    teacher.panel->resize(100, 100, QRect(0, 0, 100, 100));
    EXPECT_EQ(teacher.panel->currentDocId(), WhiteBoardPanel::kScreenshareDoc);
    EXPECT_EQ(teacher.context("doc-2"), nullptr);
    EXPECT_NE(teacher.context(WhiteBoardPanel::kScreenshareDoc), nullptr);

    // Changed during the share, so the settings have to travel back as well. The laser is clicked
    // last, which makes it the button name that stopScreenshare() is given to choose on the
    // teacher's bar.
    shareBar.setPen("popGreenButton", "popLineButton", "popRudeButton_1");
    shareBar.clickButtonByName("laserButton");
    teacher.panel->stopScreenshare(shareBar.lastButtonName());
    EXPECT_EQ(teacher.context(WhiteBoardPanel::kScreenshareDoc), nullptr);
    EXPECT_EQ(teacher.room->virovovuFrame(), teacher.bar.get());
    EXPECT_EQ(teacher.panel->currentDocId(), "doc-2");
    EXPECT_EQ(teacher.panel->currentPage(), 2);
    ASSERT_NE(teacher.context("doc-2"), nullptr);
    EXPECT_EQ(teacher.context("doc-2")->hostFrame()->parentWidget(), teacher.panel.get());
    EXPECT_NE(teacher.context(Doc), nullptr); // the document of before keeps its area
    // Shape and colour are kept apart from the active tool: the line and the green come back
    // although the laser is what is chosen.
    EXPECT_EQ(teacher.bar->penShapeName(), "popLineButton");
    EXPECT_EQ(teacher.bar->penColorName(), "popGreenButton");
    EXPECT_TRUE(teacher.button("laserButton")->isChecked());
    EXPECT_EQ(teacher.room->getPenType(), Virovovu::PenTypeLaser);
    EXPECT_FALSE(teacher.panel->isSharing());
}

// The share's layer keeps the panel's sizes out; the document given back covers the whole panel
// until the board sizes it again or shows it anew.
TEST_F(ClassroomTest, AfterAShareTheDocumentCoversThePanelUntilItIsSizedAgain)
{
    join(teacher, 1, "1001");
    // Smaller than the panel and off its corner, so it cannot be mistaken for the full 640 by 480
    // area.
    const QRect page(20, 10, 400, 300);
    teacher.panel->resize(640, 480, page);
    ASSERT_NE(teacher.drawingWidget(Doc), nullptr);
    EXPECT_EQ(teacher.drawingWidget(Doc)->geometry(), page);

    QFrame shareFrame;
    shareFrame.resize(800, 600);
    VirovovuFrame shareBar(nullptr);
    shareBar.setVirovovuRoom(teacher.room.data());
    shareBar.initLayout();
    teacher.panel->startScreenshare(&shareFrame, &shareBar);
    ASSERT_NE(teacher.drawingWidget(WhiteBoardPanel::kScreenshareDoc), nullptr);
    EXPECT_EQ(teacher.drawingWidget(WhiteBoardPanel::kScreenshareDoc)->geometry(), QRect(0, 0, 800, 600));
    teacher.panel->resize(640, 480, QRect(5, 5, 100, 100));
    // The size sent during the share is not even stored, so the rectangle from before is still
    // there to be used once the share is over.
    EXPECT_EQ(teacher.panel->drawArea(), page);

    teacher.panel->stopScreenshare(QStringLiteral("penButton"));
    EXPECT_EQ(teacher.drawingWidget(Doc)->geometry(), QRect(0, 0, 640, 480));
    // Shown anew under its own id: the same area, not hidden, at the stored rectangle.
    VirovovuContext *area = teacher.context(Doc);
    teacher.panel->setCurrentDoc(Doc, 1);
    // The same pointer shows that the context was reused and not made anew, which would have lost
    // its strokes.
    EXPECT_EQ(teacher.context(Doc), area);
    EXPECT_FALSE(area->hostFrame()->isHidden());
    EXPECT_EQ(teacher.panel->currentPage(), 1);
    EXPECT_EQ(teacher.drawingWidget(Doc)->geometry(), page);
}

// A share begun and ended while the room is still entering has no document to give back; the
// panel leaves the share all the same, so its sizes and later documents are taken again.
TEST_F(ClassroomTest, AShareEndedWithNoDocumentToGiveBackStillEndsTheShare)
{
    // The room is initialised but not entered, so join(), which waits for entry, does not fit. The
    // bar is still needed, as the end of the share has to give it back to the room.
    ASSERT_TRUE(teacher.room->initialize());
    teacher.panel = std::make_unique<WhiteBoardPanel>(nullptr);
    teacher.panel->setGeometry(0, 0, 640, 480);
    teacher.bar = std::make_unique<VirovovuFrame>(nullptr);
    teacher.bar->setVirovovuRoom(teacher.room.data());
    teacher.bar->initLayout();
    teacher.room->setVirovovuFrame(teacher.bar.get());
    teacher.panel->setVirovovuRoom(teacher.room);

    QFrame shareFrame;
    shareFrame.resize(800, 600);
    VirovovuFrame shareBar(nullptr);
    shareBar.setVirovovuRoom(teacher.room.data());
    shareBar.initLayout();
    teacher.panel->startScreenshare(&shareFrame, &shareBar);
    ASSERT_TRUE(teacher.panel->isSharing());
    teacher.panel->stopScreenshare(QStringLiteral("penButton"));
    EXPECT_EQ(teacher.room->virovovuFrame(), teacher.bar.get());
    EXPECT_FALSE(teacher.panel->isSharing());
    const QRect page(20, 10, 400, 300);
    teacher.panel->resize(640, 480, page);
    EXPECT_EQ(teacher.panel->drawArea(), page);

    QSignalSpy entered(teacher.room.data(), &VirovovuRoom::EnterRoomResult);
    teacher.room->EnterRoom(1, "c1", "1001", 2);
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }, 10000));
    ASSERT_EQ(entered[0][0].toInt(), 0);
    teacher.panel->setCurrentDoc(Doc, 1);
    EXPECT_EQ(teacher.panel->currentDocId(), Doc);
    ASSERT_NE(teacher.drawingWidget(Doc), nullptr);
    EXPECT_EQ(teacher.context(Doc)->hostFrame()->parentWidget(), teacher.panel.get());
    // The rectangle stored before the room had entered is applied to the area created afterwards.
    EXPECT_EQ(teacher.drawingWidget(Doc)->geometry(), page);
}

// The library selects a pasted picture: the bar the room answers to shows the select tool.
TEST_F(ClassroomTest, APastedPictureChoosesTheSelectToolOnTheRoomsBar)
{
    join(teacher, 1, "1001");
    emit NotificationCenter::instance()->signal_enable_user_operate(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return teacher.room->getPenType() == Virovovu::PenTypePen; }));
    // The select button must be off beforehand, or the wait below would succeed without the paste
    // having done anything.
    ASSERT_FALSE(teacher.button("selectButton")->isChecked());
    // Calls the context's paste hook directly, so no clipboard or real picture is needed.
    teacher.context(Doc)->onImagePasted();
    EXPECT_TRUE(qortest::waitUntil([&] { return teacher.button("selectButton")->isChecked(); }));
}

TEST_F(ClassroomTest, APictureFromTheFileDialogIsUploadedToTheBusinessServer)
{
    useRealBusinessService();
    join(teacher, 1, "1001");
    join(student, 2, "2002");
    emit NotificationCenter::instance()->signal_enable_user_operate(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return teacher.room->getPenType() == Virovovu::PenTypePen; }));
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    const QString path = temp->filePath("pictures/card.png");
    // QImage::save() does not create missing folders, so the folder is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(picture.save(path));

    click(teacher.button("imageButton"));
    VirovovuPopFrame *insert = teacher.bar->popFrame(VirovovuPopFrame::InsertPanel);
    ASSERT_NE(insert, nullptr);
    // The dialog is modal: it is answered from the event loop it runs, once it is shown.
    QStringList filters;
    QTimer answer;
    // Runs every 50 ms inside the dialog's own event loop. Ticks that come before the dialog is
    // visible find nothing and leave the timer running for the next try.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            answer.stop();
            // Copied out while the dialog is open, to be compared after the click has returned.
            filters = dialog->nameFilters();
            // Typed into the name field, as a user would.
            if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
                name->setText(path);
            // done() is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
            return;
        }
    });
    // Started before the click, because the click does not return until the modal dialog has been
    // answered.
    answer.start(50);
    click(insert->findChild<QPushButton *>("virovovulocalinsertButton"));
    EXPECT_EQ(filters, QStringList{"Images (*.png *.jpg)"});
    EXPECT_EQ(context()->getRuntimeValue("lastImageDirectory"), QFileInfo(path).absolutePath());
    ASSERT_TRUE(qortest::waitUntil([&] { return !business.requests("/file/upload").isEmpty(); }, 10000));

    const auto request = business.requests("/file/upload").first();
    // The upload may hold several parts. One of them has to be a .png whose bytes equal the file
    // on disk, which shows that the picture was sent unchanged.
    bool sent = false;
    for (const auto &part : request.parts)
        sent = sent || (part.fileName.endsWith(".png") && part.body == [&] {
                   QFile file(path);
                   return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
               }());
    EXPECT_TRUE(sent);
}

// A picture address from the upload server is logged on one line, whatever it holds.
TEST_F(ClassroomTest, ARemotePictureAddressIsLoggedOnOneLine)
{
    join(teacher, 1, "1001");
    // Opened after join(), so the log lines of entering the room are not among those checked.
    qortest::LogCapture log;
    // Holds a real line feed. The log has to show it as a backslash and an n, or the rest would
    // begin a line of its own that reads like an entry of the bar.
    const QString address = business.url() + QStringLiteral("/pictures/a.png\nVirovovuFrame::forged");
    emit NotificationCenter::instance()->signal_virovovuInsertRemoteImage(address);
    qortest::expectOneLineEach(log, {QStringLiteral("VirovovuFrame::onInsertImageWithRemoteSource:")},
                               business.url() + QStringLiteral("/pictures/a.png\\nVirovovuFrame::forged"));
}
