// The screenshot window over a fake screen (offscreen grabs are blank): the whole logical
// screen is grabbed, a selection is sent to the chat or the whiteboard, saved to the desktop,
// or cancelled.
#include "view/headview/tests/HeaderFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "utils/standardpath/StandardPath.h"
#include "view/snapshootview/SnapMaskFrame.h"
#include "view/snapshootview/SnapshotPicture.h"
#include "view/snapshootview/TakeSnapshootView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Fixture that replaces the screen and its pixels with two lambdas, so sizes and colours are the
// same on every machine. The screen is 1280 x 720 logical at ratio 1.5, which makes 1920 x 1080
// device pixels.
class TakeSnapshotTest : public headertest::HeaderFixture
{
protected:
    std::unique_ptr<TakeSnapshootView> view;
    // The rectangle of the latest grab request; it stays a null QRect until the view asks for one.
    QRect asked;

    void SetUp() override
    {
        HeaderFixture::SetUp();
        // The desktop of this test, in its own tree.
        const QString config = temp->filePath("config");
        QDir().mkpath(config);
        QDir().mkpath(desktop());
        // On Linux Qt looks up the desktop folder in user-dirs.dirs below XDG_CONFIG_HOME. Without
        // this file and the variable set next, a saved snapshot would not land in the folder the
        // tests inspect.
        qortest::writeFile(config + "/user-dirs.dirs", QStringLiteral("XDG_DESKTOP_DIR=\"%1\"\n").arg(desktop()).toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        enter("student", "1vsN", 2);
        view = std::make_unique<TakeSnapshootView>();
        view->setScreenSource([] { return TakeSnapshootView::ScreenFacts{QSize(1280, 720), 1.5}; });
        view->setGrabSource([this](int x, int y, int w, int h) {
            asked = QRect(x, y, w, h);
            // The device's pixels: the logical size times the ratio.
            QPixmap picture(int(w * 1.5), int(h * 1.5));
            // With the ratio set before the painter starts, painting is in logical units: for w =
            // 1280 the yellow covers x 0 to 639, which is 960 device pixels, and the rest stays
            // dark green.
            picture.setDevicePixelRatio(1.5);
            picture.fill(Qt::darkGreen);
            QPainter painter(&picture);
            painter.fillRect(0, 0, w / 2, h, Qt::yellow);
            return picture;
        });
    }
    void TearDown() override
    {
        // The view goes first, because its grab source holds a pointer to this fixture.
        view.reset();
        qunsetenv("XDG_CONFIG_HOME");
        HeaderFixture::TearDown();
    }
    QString desktop() const { return temp->filePath("Desktop"); }
    // Calls the slot by name through the meta-object, as a finished drag from start to end would.
    // A wrong slot name or argument type makes invokeMethod return false. View and test share a
    // thread, so the slot has run when this returns.
    void finish(const char *slot, QPoint start, QPoint end)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), slot, Q_ARG(QPoint, start), Q_ARG(QPoint, end)));
    }
};

TEST_F(TakeSnapshotTest, TheWholeLogicalScreenIsGrabbedAndStretchedToIt)
{
    view->setProvider("im");
    EXPECT_EQ(asked, QRect(0, 0, 1280, 720)) << "not 853 x 480: the screen's size is logical already";
    EXPECT_EQ(view->frozenScreen().size(), QSize(1280, 720));
    EXPECT_EQ(view->frozenScreen().devicePixelRatio(), 1.0) << "shown over the whole window, not at two thirds";
    // The yellow ends at logical x 640, so x 1000 has to be green once the picture is back at 1280
    // pixels wide.
    EXPECT_EQ(view->frozenScreen().toImage().pixelColor(1000, 360), QColor(Qt::darkGreen))
        << "the right half of the screen is in the picture";
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->mask()->isVisible());
}

TEST_F(TakeSnapshotTest, ASentSelectionGoesToTheChatOrTheWhiteboard)
{
    QSignalSpy chat(NotificationCenter::instance(), &NotificationCenter::signal_insertImageToImFromScreenShot);
    QSignalSpy board(NotificationCenter::instance(), &NotificationCenter::signal_insertImageToVirovovuFromScreenShot);
    view->setProvider("im");
    // The size is the difference of the two points, 800 - 700 by 150 - 100, so 100 x 50. A QRect
    // built from both corners would count the end pixels too and give 101 x 51.
    finish("selectSnapResult", {700, 100}, {800, 150});
    ASSERT_EQ(chat.count(), 1);
    EXPECT_FALSE(view->isVisible());
    // The chat signal carries file name, width, height and full path, in that order.
    EXPECT_EQ(chat.first().at(1).toInt(), 100);
    EXPECT_EQ(chat.first().at(2).toInt(), 50);
    const QString path = chat.first().at(3).toString();
    EXPECT_TRUE(path.endsWith(chat.first().at(0).toString()));
    EXPECT_TRUE(chat.first().at(0).toString().startsWith("student_"));
    // Reads the size from the written file, which shows that it exists and holds logical pixels,
    // not 150 x 75 device pixels.
    EXPECT_EQ(QImageReader(path).size(), QSize(100, 50));
    EXPECT_EQ(board.count(), 0);

    // The same view is used again: setProvider takes a fresh grab and sets where the next
    // selection goes.
    view->setProvider("dablo");
    finish("selectSnapResult", {10, 10}, {30, 40});
    ASSERT_EQ(board.count(), 1);
    EXPECT_EQ(chat.count(), 1) << "a whiteboard snapshot never goes to the chat";
    EXPECT_EQ(QImageReader(board.first().first().toString()).size(), QSize(20, 30));
}

TEST_F(TakeSnapshotTest, ATemporaryPictureStaysInTheCacheFolderWhateverTheSignedInId)
{
    // The id becomes the start of the file name, so its slashes must not turn into folders.
    context()->getCurrentUser()->setId(QStringLiteral("../../elsewhere/u1"));
    QString name;
    const QString path = makeTempPicturePath(name);
    QString folder;
    ASSERT_TRUE(StandardPath::getCachedPicturePath(folder));
    EXPECT_FALSE(name.contains('/')) << name.toStdString();
    // The folder and name are joined without a separator, so this and the next check hold together
    // only if the folder string ends with one.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder + name).absolutePath());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath()) << path.toStdString();
}

TEST_F(TakeSnapshotTest, ACancelOrAnEmptySelectionSendsNothing)
{
    QSignalSpy chat(NotificationCenter::instance(), &NotificationCenter::signal_insertImageToImFromScreenShot);
    qortest::LogCapture log;
    view->setProvider("im");
    finish("selectSnapResult", {0, 0}, {0, 0});
    view->setProvider("im");
    // A width of 0 is enough to count as a cancel, even with a height of 40.
    finish("selectSnapResult", {50, 50}, {50, 90});
    EXPECT_EQ(chat.count(), 0);
    EXPECT_EQ(log.messages().filter("Snap:selectSnapResult:user cancel").size(), 2);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(TakeSnapshotTest, ASavedSelectionLandsOnTheDesktop)
{
    view->setProvider("im");
    qortest::LogCapture log;
    // The dialog that follows the save is rejected, and the picture must be on the desktop all the
    // same.
    answering([](ConfirmDialog *dialog) { dialog->reject(); }, [&] { finish("snapsavetoLocal", {0, 0}, {100, 50}); });
    EXPECT_TRUE(log.contains("popTipDialogWithKey scrrentshotsuccess"));
    const QStringList saved = QDir(desktop()).entryList({"snapshot_*.jpg"});
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QImageReader(desktop() + "/" + saved.first()).size(), QSize(100, 50));
}

TEST_F(TakeSnapshotTest, ANewSelectionNeedsAMoveOfMoreThanFourPixels)
{
    view->setProvider("im");
    SnapMaskFrame *mask = view->mask();
    // QTest's moves of a widget only place the cursor: the events are sent here.
    auto move = [mask](QPoint point, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, point, mask->mapToGlobal(point), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(mask, &event);
    };
    move({10, 10}, Qt::NoButton);
    QTest::mousePress(mask, Qt::LeftButton, Qt::NoModifier, {10, 10});
    // The move is 4 pixels across and 20 down. The long way down does not make up for the short
    // way across, so the selection end must stay unset.
    move({14, 30}, Qt::LeftButton);
    EXPECT_EQ(mask->selectionEnd(), QPoint(0, 0)) << "4 pixels across are not enough";
    // Now 100 across and 50 down from the press point, which passes the threshold on both axes.
    move({110, 60}, Qt::LeftButton);
    QTest::mouseRelease(mask, Qt::LeftButton, Qt::NoModifier, {110, 60});
    EXPECT_EQ(mask->selectionStart(), QPoint(10, 10));
    EXPECT_EQ(mask->selectionEnd(), QPoint(110, 60));

    QSignalSpy chat(NotificationCenter::instance(), &NotificationCenter::signal_insertImageToImFromScreenShot);
    auto *send = mask->findChild<QToolButton *>("snapsendbtn");
    ASSERT_NE(send, nullptr);
    send->click();
    ASSERT_EQ(chat.count(), 1);
    // 110 - 10: the button sends the selection that was dragged on the mask.
    EXPECT_EQ(chat.first().at(1).toInt(), 100);
}

} // namespace

namespace {

// The button's pixels of that colour, near enough.
int pixelsOf(const QImage &picture, const QRect &area, const QColor &colour)
{
    int count = 0;
    // QRect's bottom() and right() are the last pixels inside, hence the <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // Each channel may be off by up to 39. For the blue (95, 162, 238) red may run from 56
            // to 134, so a white pixel with red 255 is never counted as blue.
            const QColor c = picture.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40)
                ++count;
        }
    return count;
}

} // namespace

TEST_F(TakeSnapshotTest, TheToolBarShowsItsThreePicturesAndTheirPressedForms)
{
    QFile sheet(":/qss/scripts/main.qss");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    // The style sheet belongs to the whole application, so the old one is kept and put back at the
    // end for the tests that follow.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    view->setProvider("im");
    auto *bar = view->findChild<QFrame *>("tstbtnframe");
    ASSERT_NE(bar, nullptr);
    // No selection is made here, so the bar is shown directly.
    bar->show();
    const QColor white(255, 255, 255), blue(95, 162, 238);
    for (const char *name : {"snapsavebtn", "snapcancelbtn", "snapsendbtn"}) {
        SCOPED_TRACE(name);
        auto *button = bar->findChild<QToolButton *>(name);
        ASSERT_NE(button, nullptr);
        // geometry() is in the parent's coordinates. They fit the grabbed picture as long as the
        // bar is the button's direct parent and the grab has ratio 1.
        const QRect area = button->geometry();
        QImage shown = bar->grab().toImage();
        EXPECT_GT(pixelsOf(shown, area, white), 20);
        EXPECT_EQ(pixelsOf(shown, area, blue), 0);
        qortest::saveArtefact(shown, QStringLiteral("snapshot-toolbar"));
        // setDown only changes the look and emits no clicked signal, so no snapshot is sent, saved
        // or cancelled while the pictures are compared.
        button->setDown(true);
        QImage pressed = bar->grab().toImage();
        EXPECT_GT(pixelsOf(pressed, area, blue), 20);
        button->setDown(false);
        qortest::saveArtefact(pressed, QStringLiteral("snapshot-toolbar-%1-pressed").arg(name));
    }
    qApp->setStyleSheet(before);
}
