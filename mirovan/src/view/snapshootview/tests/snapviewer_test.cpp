// The chat picture viewer: downloads into the picture cache from the loopback server, fits,
// zooms, pans, saves to the desktop and inserts into the whiteboard; refuses file names with a
// folder part. The snapshot menu starts a chat snapshot or the QR-code upload once.
#include "view/headview/tests/HeaderFixture.h"

#include "TestHttpServer.h"
#include "adapter/imsession/NotificationCenter.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/viewutility/ScreenLayout.h"
#include "view/snapshootview/OverlayStackLayout.h"
#include "view/snapshootview/SnapImageViewer.h"
#include "view/snapshootview/SnappopupMenu.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <cmath>

using qortest::TestHttpServer;

namespace {

// Encodes a one-coloured picture in memory; the tests look at its size, not its content.
QByteArray pngBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives each test a loopback server with fixed routes and a viewer. The tests find the viewer's
// parts by object name, so renaming one there breaks the lookups here.
class SnapViewerTest : public headertest::HeaderFixture
{
protected:
    TestHttpServer server;
    std::unique_ptr<SnapImageViewer> viewer;

    void SetUp() override
    {
        // Must come first: temp, used right below, is set up by the base fixture.
        HeaderFixture::SetUp();
        // A picture cache of this test's own, empty at the start (tests run side by side).
        qputenv("TMPDIR", temp->filePath("tmp").toUtf8());
        QDir().mkpath(temp->filePath("tmp"));
        QString cache;
        // Checks that the changed TMPDIR really took effect, so that no test reads or fills the
        // user's own picture cache.
        ASSERT_TRUE(StandardPath::getCachedPicturePath(cache));
        ASSERT_TRUE(cache.startsWith(temp->path()));
        ASSERT_TRUE(server.start());
        server.route("/pic.png", TestHttpServer::Response::ok(pngBytes(2000, 1000), "image/png"));
        server.route("/slow.png", TestHttpServer::Response::slow(pngBytes(400, 300), 256, 20));
        server.route("/gone.png", TestHttpServer::Response::notFound());
        // A successful reply whose body is no picture, as opposed to the plain error of /gone.png.
        server.route("/page.png", TestHttpServer::Response::ok("<html>moved</html>", "text/html"));
    }
    void TearDown() override
    {
        // The viewer was created on the main window, so it goes before the base fixture takes its
        // own objects down.
        viewer.reset();
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("TMPDIR");
        HeaderFixture::TearDown();
    }
    // Opens the viewer on a picture and waits until it is shown or has failed.
    bool open(const QString &path, const QString &name, int w, int h)
    {
        const QString url = server.url(path);
        viewer = std::make_unique<SnapImageViewer>(mainWindow.get(), url);
        // Attached before showImage, because a refused picture is reported during that very call
        // and would be missed afterwards.
        QSignalSpy loaded(viewer.get(), &SnapImageViewer::signal_loaded);
        viewer->showImage(url, name, w, h);
        // False covers both a reported failure and no report within the time limit; a test that
        // expects false checks downloadFailed() to tell them apart.
        return qortest::waitUntil([&] { return loaded.count() == 1; }, 10000) && loaded[0][0].toBool();
    }
    QLabel *picture() const { return viewer->findChild<QLabel *>("snapviewcenter"); }
    QWidget *child(const char *name) const { return viewer->findChild<QWidget *>(name); }
    QPushButton *button(const char *name) const { return viewer->findChild<QPushButton *>(name); }
};

TEST_F(SnapViewerTest, AChatFileNameWithAFolderPartIsRefused)
{
    enter("student", "1vsN", 2);
    // Covers both kinds of slash, the bare parent folder, and two dots inside a name that has no
    // separator at all.
    for (const char *name : {"../../.bashrc", "a/b.png", "a\\b.png", "..", "x..png"}) {
        SnapImageViewer viewer(mainWindow.get(), "http://127.0.0.1:9/pic.png");
        QSignalSpy loaded(&viewer, &SnapImageViewer::signal_loaded);
        viewer.showImage("http://127.0.0.1:9/pic.png", name, 10, 10);
        // No waiting here: the refusal has to come at once, before any download could end.
        ASSERT_EQ(loaded.count(), 1) << name;
        EXPECT_FALSE(loaded.first().first().toBool()) << name;
    }
    // The counterpart: a name in the form that makeTempPicturePath produces has to pass.
    EXPECT_TRUE(SnapImageViewer::isSafeFileName("s1_1700000000000.jpg"));
}

TEST_F(SnapViewerTest, TheMenuStartsAChatSnapshotOnce)
{
    enter("student", "1vs1", 2);
    SnappopupMenu menu(mainWindow.get());
    // The size is set before the style is initialised, because initContent gives its frame the
    // popup's width and height as they are at that moment.
    menu.setPopupWidth(138);
    menu.setPopupHeight(84);
    menu.initPopupStyle();
    QSignalSpy snapshot(NotificationCenter::instance(), &NotificationCenter::signal_takeSnapshot);
    QSignalSpy scan(NotificationCenter::instance(), &NotificationCenter::signal_scanuploadshot);
    auto *normal = menu.findChild<QPushButton *>("normalSnapButton");
    auto *upload = menu.findChild<QPushButton *>("scanUploadButton");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(normal->text(), "Snapshot");
    normal->click();
    ASSERT_EQ(snapshot.count(), 1);
    EXPECT_EQ(snapshot.first().first().toString(), "im");
    // Using one button has to disable the other one too.
    EXPECT_FALSE(upload->isEnabled());
    // QAbstractButton::click does nothing on a disabled button, so this stands for a user's late
    // second click.
    upload->click();
    EXPECT_EQ(scan.count(), 0) << "disabled after the first use";
}

TEST_F(SnapViewerTest, TheMenusPanelFillsThePopupItWasSizedTo)
{
    enter("student", "1vs1", 2);
    SnappopupMenu menu(mainWindow.get());
    menu.setPopupWidth(138);
    menu.setPopupHeight(84);
    menu.initPopupStyle();
    auto *panel = menu.findChild<QFrame *>("1v1classchatpopview");
    ASSERT_NE(panel, nullptr);
    // Holds without the menu ever being shown, as the panel takes the popup's size rather than
    // that of a laid-out parent.
    EXPECT_EQ(panel->size(), QSize(138, 84));
}

TEST_F(SnapViewerTest, ALargePictureIsDownloadedFittedAndZoomedAboutItsCentre)
{
    enter("student", "1vsN", 2);
    ASSERT_TRUE(open("/pic.png", "s1_1.png", 2000, 1000));
    EXPECT_EQ(viewer->size(), QSize(820, 620));
    EXPECT_TRUE(QFileInfo::exists(viewer->localPath()));
    // The width decides: 792 / 2000 = 0.396, and 1000 * 0.396 = 396.
    EXPECT_EQ(viewer->displaySize(), QSize(792, 396));
    EXPECT_EQ(picture()->size(), QSize(792, 396));
    EXPECT_TRUE(child("snapviewtoolbar")->isVisible());
    EXPECT_FALSE(child("snapviewloading")->isVisible());
    // The buttons lie over the picture, not under it.
    for (const char *name : {"imageviewerclose", "imageviewerzoomin", "imageviewerzoomout", "imageviewerdown"}) {
        QPushButton *b = button(name);
        // childAt returns the topmost child at a point, so a picture lying over the button would
        // be found instead.
        EXPECT_EQ(viewer->childAt(b->mapTo(viewer.get(), b->rect().center())), b) << name;
    }
    // Each size is the fitted 792 x 396 times 1.1, 1.21 and 1.331, rounded at the end. Scaling the
    // rounded size again would drift: 436 * 1.1 gives 480, not 479.
    for (const QSize &expected : {QSize(871, 436), QSize(958, 479), QSize(1054, 527)}) {
        button("imageviewerzoomin")->click();
        EXPECT_EQ(picture()->size(), expected);
    }
    // The scale counts from the fitted size, not from the picture's own pixels.
    EXPECT_NEAR(viewer->scale(), 1.331, 1e-9);
}

TEST_F(SnapViewerTest, ZoomStopsAboveThreeAndBelowAThird)
{
    enter("student", "1vsN", 2);
    ASSERT_TRUE(open("/pic.png", "s1_2.png", 2000, 1000));
    // 1.1 to the 11th is about 2.85, still below three, so one more step is allowed. The 12th
    // brings about 3.14, and only then does the button go off.
    for (int i = 0; i < 11; ++i)
        button("imageviewerzoomin")->click();
    EXPECT_TRUE(button("imageviewerzoomin")->isEnabled());
    button("imageviewerzoomin")->click();
    EXPECT_NEAR(viewer->scale(), std::pow(1.1, 12), 1e-9);
    EXPECT_FALSE(button("imageviewerzoomin")->isEnabled());
    // Ctrl + wheel asks too, and is refused the same way.
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    // The wheel has to respect the same limit as the button, so the scale stays where it was.
    QCoreApplication::sendEvent(viewer.get(), &up);
    EXPECT_NEAR(viewer->scale(), std::pow(1.1, 12), 1e-9);

    // A fresh viewer starts again at scale 1, which the steps down are counted from.
    ASSERT_TRUE(open("/pic.png", "s1_2.png", 2000, 1000));
    // 0.9 to the 10th is about 0.349, just above a third, so the 11th step still counts and ends
    // at about 0.314.
    for (int i = 0; i < 11; ++i) {
        QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewer.get(), &down);
    }
    EXPECT_NEAR(viewer->scale(), std::pow(0.9, 11), 1e-9);
    EXPECT_FALSE(button("imageviewerzoomout")->isEnabled());
    EXPECT_TRUE(button("imageviewerzoomin")->isEnabled());
}

TEST_F(SnapViewerTest, CtrlWheelOverThePictureOrItsSurroundZooms)
{
    enter("student", "1vsN", 2);
    // The pointer rests over the picture, or beside a picture smaller than the viewport: the
    // wheel event reaches the widget under it first and goes up to its parents from there.
    struct Case {
        const char *name;
        QSize size;
        bool overPicture;
    };
    for (const Case &c : {Case{"s1_12.png", QSize(2000, 1000), true}, Case{"s1_13.png", QSize(200, 100), false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open("/pic.png", c.name, c.size.width(), c.size.height()));
        // The viewport is the scroll area's visible part and the parent through which the picture
        // is seen.
        QWidget *viewport = viewer->findChild<QScrollArea *>("snapviewarea")->viewport();
        QWidget *target = c.overPicture ? static_cast<QWidget *>(picture()) : viewport;
        const QPoint at = c.overPicture ? QPoint(10, 10) : QPoint(5, 5);
        // Checks the set-up itself: the point must lie on the picture in the first case and beside
        // it in the second, or both cases would test the same thing.
        ASSERT_EQ(viewport->childAt(target->mapTo(viewport, at)) == picture(), c.overPicture);
        auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            // The event carries the position twice, relative to the target and on the screen.
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            // As from the window system (sendEvent would clear the mark): only such wheel events
            // travel up to the parents.
            QSpontaneKeyEvent::setSpontaneous(&event);
            // Calls notify directly, since it delivers the event with its mark intact.
            qApp->notify(target, &event);
        };
        // Without Ctrl the wheel must leave the scale alone.
        wheel(120, Qt::NoModifier);
        EXPECT_EQ(viewer->scale(), 1.0);
        wheel(120, Qt::ControlModifier);
        EXPECT_NEAR(viewer->scale(), 1.1, 1e-9);
        wheel(-120, Qt::ControlModifier);
        // A step up and a step down don't cancel out: 1.1 * 0.9 = 0.99.
        EXPECT_NEAR(viewer->scale(), 1.1 * 0.9, 1e-9);
        // Ctrl has to be the only modifier; with Shift added nothing changes.
        wheel(120, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_NEAR(viewer->scale(), 1.1 * 0.9, 1e-9);
    }
}

TEST_F(SnapViewerTest, TheLoadingFrameShowsUntilTheDownloadEndsAndACachedPictureShowsAtOnce)
{
    enter("student", "1vsN", 2);
    const QString url = server.url("/slow.png");
    viewer = std::make_unique<SnapImageViewer>(mainWindow.get(), url);
    QSignalSpy loaded(viewer.get(), &SnapImageViewer::signal_loaded);
    viewer->showImage(url, "s1_3.png", 400, 300);
    // Checked straight after the call, while the slow route is still sending.
    EXPECT_TRUE(viewer->isDownloading());
    EXPECT_TRUE(child("snapviewloading")->isVisible());
    // In its parent's coordinates this is the centre of an 800 x 600 area: (800 - 60) / 2 = 370
    // and (600 - 60) / 2 = 270.
    EXPECT_EQ(child("snapviewloading")->geometry(), QRect(370, 270, 60, 60));
    EXPECT_FALSE(child("snapviewtoolbar")->isVisible());
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 10000));
    EXPECT_TRUE(loaded[0][0].toBool());
    EXPECT_FALSE(child("snapviewloading")->isVisible());
    EXPECT_TRUE(child("snapviewtoolbar")->isVisible());
    // The passed size holds, whatever the file's proportions.
    EXPECT_EQ(picture()->size(), QSize(400, 300));

    // The same file name as before, so the cached file is found; the different size shows that the
    // passed one is used again.
    ASSERT_TRUE(open("/slow.png", "s1_3.png", 200, 100));
    EXPECT_FALSE(viewer->isDownloading());
    // Still one request after two openings, so the second one never asked the server.
    EXPECT_EQ(server.requestCount("/slow.png"), 1);
    EXPECT_EQ(picture()->size(), QSize(200, 100));
}

TEST_F(SnapViewerTest, AFailedOrRefusedDownloadShowsTheFailureImageWithoutTools)
{
    enter("student", "1vsN", 2);
    EXPECT_FALSE(open("/gone.png", "s1_4.png", 100, 100));
    EXPECT_TRUE(viewer->downloadFailed());
    EXPECT_FALSE(viewer->hasPicture());
    EXPECT_FALSE(child("snapviewtoolbar")->isVisible());
    // A failed download must leave no file behind, or the next opening would take it for a cached
    // picture.
    EXPECT_FALSE(QFileInfo::exists(viewer->localPath()));

    viewer = std::make_unique<SnapImageViewer>(mainWindow.get(), "file:///etc/passwd");
    QSignalSpy loaded(viewer.get(), &SnapImageViewer::signal_loaded);
    // Only the refusal is of interest: a file URL has to fail at once instead of being read from
    // the disk.
    viewer->showImage("file:///etc/passwd", "s1_5.png", 100, 100);
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_FALSE(loaded[0][0].toBool());
    EXPECT_TRUE(viewer->downloadFailed());
}

TEST_F(SnapViewerTest, AFileThatIsNoPictureShowsTheFailureImageWithoutTools)
{
    enter("student", "1vsN", 2);
    // A server's page in place of the picture, or such a file left in the cache by an earlier
    // download: nothing to zoom, save or insert.
    struct Case {
        const char *name;
        bool cached;
    };
    for (const Case &c : {Case{"s1_14.png", false}, Case{"s1_15.png", true}}) {
        SCOPED_TRACE(c.name);
        if (c.cached) {
            QString cache;
            ASSERT_TRUE(StandardPath::getCachedPicturePath(cache));
            // Planted under the name the viewer will look for, so that this case takes the cache
            // path.
            qortest::writeFile(cache + c.name, QByteArray("<html>moved</html>"));
        }
        qortest::LogCapture log;
        EXPECT_FALSE(open("/page.png", c.name, 300, 200));
        // One request in both rounds: the first makes it, and the second, served from the cache,
        // adds none to the same server's count.
        EXPECT_EQ(server.requestCount("/page.png"), 1);
        EXPECT_TRUE(viewer->downloadFailed());
        EXPECT_FALSE(child("snapviewtoolbar")->isVisible());
        // The failure image keeps its own size instead of the 300 x 200 passed for the picture.
        EXPECT_EQ(picture()->size(), QPixmap(":/icon/images/large_download_failed.png").size());
        EXPECT_TRUE(log.contains("no picture in"));
    }
}

TEST_F(SnapViewerTest, APlaceholderIsNotZoomedByWheelOrPinch)
{
    enter("student", "1vsN", 2);
    struct Case {
        const char *path;
        const char *name;
    };
    // One case for each placeholder: the loading state of a slow download and the failure image.
    for (const Case &c : {Case{"/slow.png", "s1_9.png"}, Case{"/gone.png", "s1_10.png"}}) {
        const QString url = server.url(c.path);
        viewer = std::make_unique<SnapImageViewer>(mainWindow.get(), url);
        QSignalSpy loaded(viewer.get(), &SnapImageViewer::signal_loaded);
        viewer->showImage(url, c.name, 2000, 1000);
        // Only the failing picture is waited for. The slow one must still be loading when the
        // wheel event comes, or a real picture would be zoomed.
        if (QLatin1String(c.path) == QLatin1String("/gone.png"))
            ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 10000)) << c.path;
        else
            ASSERT_TRUE(viewer->isDownloading()) << c.path;
        // Taken before the wheel event, as the two placeholders need not have the same size.
        const QSize placeholder = picture()->size();
        QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                       Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewer.get(), &up);
        EXPECT_EQ(viewer->scale(), 1.0) << c.path;
        EXPECT_EQ(picture()->size(), placeholder) << c.path;
    }
}

TEST_F(SnapViewerTest, TheViewerIsCentredOnTheMainWindowWhicheverWindowHoldsTheChat)
{
    enter("student", "1vsN", 2);
    // A fixed single screen makes the expected position independent of the machine the test runs
    // on.
    ScreenLayout::setOverride(ScreenLayout{{QRect(0, 0, 1920, 1080)}, 0});
    // The small class's chat is a window of its own beside the main window.
    QWidget chatWindow;
    // Far from the main window, so that centring on the chat's window would give a clearly
    // different position.
    chatWindow.setGeometry(1500, 300, 340, 600);
    auto *chat = new QWidget(&chatWindow);
    chatWindow.show();
    const QString url = server.url("/pic.png");
    viewer = std::make_unique<SnapImageViewer>(chat, url);
    viewer->showImage(url, "s1_11.png", 2000, 1000);
    // The override is global state; it is lifted before the check so that it can't reach the
    // following tests.
    ScreenLayout::setOverride(std::nullopt);
    // This comes to (230, 50), the centre of a 1280 x 720 main window at the screen's origin.
    EXPECT_EQ(viewer->pos(), QPoint((1280 - 820) / 2, (720 - 620) / 2));
    // The viewer was created on chat, a local of this test, so it must go before chatWindow does.
    viewer.reset();
}

TEST_F(SnapViewerTest, PanningStartsOnlyAfterTenPixels)
{
    enter("student", "1vsN", 2);
    ASSERT_TRUE(open("/pic.png", "s1_6.png", 2000, 1000));
    // Six steps give about 1.77, so the picture is some 1403 pixels wide and leaves enough to
    // scroll for the start value of 100.
    for (int i = 0; i < 6; ++i)
        button("imageviewerzoomin")->click();
    QScrollBar *bar = viewer->findChild<QScrollArea *>("snapviewarea")->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    // Sends a move with the left button held. No press is sent before it, so the first move sets
    // the point that the distance is measured from.
    auto moveTo = [&](int x) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 50), QPointF(x, 50), QPointF(x, 50), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        return QCoreApplication::sendEvent(picture(), &move);
    };
    moveTo(200);
    // Nine pixels from the start: too short to count as a pan.
    moveTo(209);
    EXPECT_EQ(bar->value(), 100);
    moveTo(212);
    // The whole distance counts once the threshold is passed: 212 - 200 = 12, and 100 - 12 = 88.
    // Moving right pulls the picture along, so the bar's value falls.
    EXPECT_EQ(bar->value(), 88);
    // Once moving, every step pans.
    moveTo(214);
    // Only two pixels further, and yet it pans by those two.
    EXPECT_EQ(bar->value(), 86);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(214, 50), QPointF(214, 50), QPointF(214, 50),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture(), &release);
    EXPECT_EQ(picture()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SnapViewerTest, DownloadCopiesThePictureToTheDesktop)
{
    const QString config = temp->filePath("config");
    const QString desktop = temp->filePath("Desktop");
    QDir().mkpath(config);
    QDir().mkpath(desktop);
    // On Linux, Qt reads the desktop folder from this file below XDG_CONFIG_HOME, so the picture
    // lands in the test's own folder.
    qortest::writeFile(config + "/user-dirs.dirs", QStringLiteral("XDG_DESKTOP_DIR=\"%1\"\n").arg(desktop).toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    enter("student", "1vsN", 2);
    ASSERT_TRUE(open("/pic.png", "s1_7.png", 2000, 1000));
    qortest::LogCapture log;
    // The first callback answers the dialog that the click in the second one brings up.
    answering([](ConfirmDialog *dialog) { dialog->reject(); }, [&] { button("imageviewerdown")->click(); });
    EXPECT_FALSE(viewer->isVisible());
    const QStringList saved = QDir(desktop).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].endsWith(".jpg"));
    // The saved file has the picture's full size, not the 792 x 396 it is shown at.
    EXPECT_EQ(QImage(desktop + "/" + saved[0]).size(), QSize(2000, 1000));
    EXPECT_TRUE(log.contains("popTipDialog:The image stored on：" + desktop + "/" + saved[0]));

}

TEST_F(SnapViewerTest, OnlyATeacherNotSharingTheScreenInsertsIntoTheWhiteboard)
{
    enter("student", "1vsN", 2);
    ASSERT_TRUE(open("/pic.png", "s1_8.png", 2000, 1000));
    // For a student the button is not merely disabled or hidden: it doesn't exist.
    EXPECT_EQ(button("imageviewerinsertimage"), nullptr);

    // Entering again changes the role; the viewer opened next is a new one and is built for the
    // teacher.
    enter("teacher", "1vsN", 2);
    ASSERT_TRUE(open("/pic.png", "s1_8.png", 2000, 1000));
    QSignalSpy insert(NotificationCenter::instance(), &NotificationCenter::signal_virovovuInsertRemoteImage);
    ASSERT_NE(button("imageviewerinsertimage"), nullptr);
    button("imageviewerinsertimage")->click();
    ASSERT_EQ(insert.count(), 1);
    // The whiteboard gets the picture's remote address, not the path of the cached copy.
    EXPECT_EQ(insert[0][0].toString(), server.url("/pic.png"));
    EXPECT_FALSE(viewer->isVisible());
}

TEST(OverlayStackLayout, WidgetsSitAtTheirAlignmentMovedByTheirOffset)
{
    QWidget host;
    host.resize(400, 300);
    auto *layout = new OverlayStackLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *back = new QWidget;
    back->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *corner = new QWidget;
    corner->setFixedSize(32, 32);
    auto *bottom = new QWidget;
    bottom->setFixedSize(100, 20);
    layout->addWidget(back, Qt::AlignCenter);
    layout->addWidget(corner, Qt::AlignTop | Qt::AlignRight, QPoint(-8, 8));
    layout->addWidget(bottom, Qt::AlignBottom | Qt::AlignHCenter, QPoint(0, -8));
    // Showing the host makes the layout place its widgets; the geometries are checked only after
    // that.
    host.show();
    EXPECT_EQ(back->geometry(), QRect(0, 0, 400, 300));
    // The offset is added to the aligned position, so a negative x moves a right-aligned widget
    // inwards: 400 - 32 = 368, less 8 is 360.
    EXPECT_EQ(corner->geometry(), QRect(400 - 32 - 8, 8, 32, 32));
    // Centred at (400 - 100) / 2 = 150 and raised 8 from the bottom, to 272.
    EXPECT_EQ(bottom->geometry(), QRect(150, 300 - 20 - 8, 100, 20));
    EXPECT_TRUE(back->isVisible() && corner->isVisible() && bottom->isVisible());
    // Later widgets lie on top, so they take the clicks over the full-size one.
    EXPECT_EQ(host.childAt(corner->geometry().center()), corner);
    EXPECT_EQ(host.childAt(bottom->geometry().center()), bottom);
    // One put in between lies over the ones before it and under the ones after it.
    auto *middle = new QWidget;
    middle->setFixedSize(20, 20);
    layout->insertWidget(1, middle, Qt::AlignTop | Qt::AlignRight, QPoint(-30, 14));
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    middle->show();
    ASSERT_EQ(middle->geometry(), QRect(400 - 20 - 30, 14, 20, 20));
    // The middle widget covers x 350 to 369 and the corner one 360 to 391. At 355 only the
    // full-size widget lies below the middle one; at 365 both small ones meet, and the later one
    // must win.
    EXPECT_EQ(host.childAt(QPoint(355, 20)), middle);
    EXPECT_EQ(host.childAt(QPoint(365, 20)), corner);
    layout->setOffset(corner, QPoint(-20, 4));
    // A changed offset has to take effect at once, without another show or resize.
    EXPECT_EQ(corner->geometry(), QRect(400 - 32 - 20, 4, 32, 32));
}

} // namespace
