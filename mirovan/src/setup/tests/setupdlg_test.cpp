// The settings dialog: its pages by role and class mode, every opening on the video page, the
// refusal while another modal dialog is open, and what its close leaves behind; the video page's
// preview, its camera list and the mirror switch that waits for the server's answer.
#include "setup/SetupDlg.h"

#include "setup/AssistantDeviceCheckController.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/SetupManager.h"
#include "setup/VideoTestView.h"
#include "setup/qSetupCombobox.h"

#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/tests/DeviceFixture.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWidgetAction>
#include <QSet>
#include <gtest/gtest.h>

using namespace devicetest;

namespace {

class SetupDlgTest : public DeviceFixture
{
protected:
    std::unique_ptr<MainWindow> mainWindow;

    void SetUp() override
    {
        DeviceFixture::SetUp();
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        UISettings::instance()->setLanguage("en");
    }

    void TearDown() override
    {
        mainWindow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeviceFixture::TearDown();
    }

    void joinWithWindow(const QString &type, const QString &category = "1vsN")
    {
        join(type, "me", category);
        mainWindow = std::make_unique<MainWindow>();
        mainWindow->setGeometry(0, 0, 1280, 720);
        mainWindow->show();
    }

    static QStringList buttons(SetupDlg &dialog)
    {
        QStringList names;
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->objectName().startsWith("setup_btn_"))
                names << button->objectName().mid(10);
        }
        return names;
    }

    DeviceController *local() const { return context()->getClassController()->getDeviceController(); }

    // A fresh context, signed in as `type` and in class c1 of `category`, with the devices ready.
    void enterAs(const char *type, const char *category)
    {
        fresh();
        devices.makeCurrent();
        FakeDevices::markInitialized(true);
        service->largeClassLines = R"({"new_pull_list":[],"lineKey":"L"})";
        signIn(type, "me");
        enterClass({{"id", "c1"}, {"category", category}, {"teacher_id", "t1"}});
    }

    // Runs the dialog, closing it once its video page is current and the preview has started
    // (or, failing that, after a few seconds, for the checks to report).
    int runUntilVideoPage(SetupDlg &dialog)
    {
        QTimer closer;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&closer, &QTimer::timeout, [&] {
            const QString preview = "input |" + local()->currentCameraId() + "|1";
            const bool onVideo = qobject_cast<VideoTestView *>(dialog.pages()->currentWidget());
            if (dialog.isVisible() && ((onVideo && devices.calls.contains(preview)) || clock.elapsed() > 5000))
                dialog.slot_close();
        });
        closer.start(10);
        return dialog.exec();
    }
};

} // namespace

TEST_F(SetupDlgTest, PagesFollowRoleAndClassMode)
{
    struct Case
    {
        const char *type;
        const char *category;
        const char *smallClassMode;
        QStringList pages;
    };
    const QList<Case> cases = {{"student", "1vsN", "", {"audio", "video"}},
                               {"teacher", "1vsN", "", {"comm", "audio", "video"}},
                               {"teacher", "1vs1", "", {"audio", "video"}},
                               {"teacher", "largeClass", "", {"audio", "video"}},
                               {"teacher", "smallClass", "", {"comm", "audio", "video"}},
                               {"teacher", "smallClass", "super", {"audio", "video"}},
                               {"teacher", "smallClass", "partial", {"audio", "video"}},
                               {"teacher", "largeGroupClass", "", {"audio", "video"}}};
    for (const Case &c : cases) {
        enterAs(c.type, c.category);
        context()->setConfigValue("smallClassMode", c.smallClassMode);
        SetupDlg dialog;
        EXPECT_EQ(buttons(dialog), c.pages) << c.type << " " << c.category << " " << c.smallClassMode;
    }
}

TEST_F(SetupDlgTest, EveryOpeningShowsTheVideoPageAndTheCloseMarksTheDevicesChecked)
{
    joinWithWindow("student");
    RemoteDeviceCheckSession::createInstance();
    RemoteDeviceCheckSession *check = RemoteDeviceCheckSession::instance();
    check->acceptCheck("a1", "assistant");
    ASSERT_NE(check->assistantController(), nullptr);
    SetupDlg dialog(mainWindow.get());
    devices.calls.clear();
    runUntilVideoPage(dialog);
    EXPECT_TRUE(dialog.findChild<QPushButton *>("setup_btn_video")->isChecked());
    EXPECT_TRUE(local()->isDevicesChecked());
    EXPECT_TRUE(mainWindow->hasNoModalDialog());
    EXPECT_EQ(check->assistantController(), nullptr);
    EXPECT_EQ(devices.calls.first(), "refresh");
    EXPECT_EQ(devices.calls.last(), "stop");
    // The preview ran on the current camera while the page was shown.
    EXPECT_TRUE(devices.calls.contains("input |" + local()->currentCameraId() + "|1"));

    dialog.findChild<QPushButton *>("setup_btn_audio")->click();
    devices.calls.clear();
    runUntilVideoPage(dialog);
    EXPECT_TRUE(dialog.findChild<QPushButton *>("setup_btn_video")->isChecked());
    EXPECT_TRUE(devices.calls.contains("input |" + local()->currentCameraId() + "|1")) << devices.calls.join(",").toStdString();
}

TEST_F(SetupDlgTest, AnotherModalDialogKeepsItClosed)
{
    joinWithWindow("teacher");
    QDialog other;
    mainWindow->setModalDialog(&other);
    SetupDlg dialog(mainWindow.get());
    devices.calls.clear();
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(devices.calls.isEmpty());
    EXPECT_FALSE(local()->isDevicesChecked());
    mainWindow->setModalDialog(nullptr);
}

TEST_F(SetupDlgTest, TheMirrorSwitchWaitsForTheServersAnswer)
{
    joinWithWindow("teacher");
    local()->refreshDevices();
    VideoTestView page;
    page.initData();
    auto *mirror = page.findChildren<QRadioButton *>("radiocheck").value(0);
    ASSERT_NE(mirror, nullptr);
    mirror->click();
    EXPECT_FALSE(mirror->isChecked());
    EXPECT_FALSE(mirror->isEnabled());
    emit SetupManager::instance()->signals_updateMirrorUI(true);
    EXPECT_TRUE(mirror->isChecked());
    EXPECT_TRUE(mirror->isEnabled());
    EXPECT_EQ(page.deviceList()->currentData(), local()->currentCameraId());

    // A student's page has no switches, and an answer changes nothing there.
    fresh();
    devices.makeCurrent();
    FakeDevices::markInitialized(true);
    devices.cameras.clear();
    join("student", "s9");
    local()->refreshDevices();
    VideoTestView students;
    students.initData();
    EXPECT_TRUE(students.findChildren<QRadioButton *>().isEmpty());
    emit SetupManager::instance()->signals_updateMirrorUI(false);
    EXPECT_EQ(students.deviceList()->text(), "No available camera device detected");
    EXPECT_EQ(students.preview()->objectName(), "videoShowFrame_noinput");
}

// Every showing of the page loads its data once, however often the preview repaints; a mirror
// request still unanswered keeps its switch disabled across a reopening.
TEST_F(SetupDlgTest, EachShowingLoadsThePageOnceAndAPendingMirrorStaysDisabled)
{
    joinWithWindow("teacher");
    local()->refreshDevices();
    VideoTestView page;
    const QString preview = "input |" + local()->currentCameraId() + "|1";
    auto *mirror = page.findChildren<QRadioButton *>("radiocheck").value(0);
    ASSERT_NE(mirror, nullptr);
    for (int showing = 1; showing <= 2; ++showing) {
        devices.calls.clear();
        page.show();
        for (int paint = 0; paint < 3; ++paint) {
            page.preview()->repaint();
            QCoreApplication::sendPostedEvents(&page, QEvent::MetaCall);
            page.slot_delayUpdateUI();
        }
        EXPECT_EQ(devices.calls.count(preview), 1) << showing << devices.calls.join(',').toStdString();
        if (showing == 1) {
            mirror->click();
            EXPECT_FALSE(mirror->isEnabled());
        } else {
            EXPECT_FALSE(mirror->isEnabled());
            EXPECT_FALSE(mirror->isChecked());
        }
        page.hide();
    }
}

// The option rows follow the role and class mode; off the "trtc" media service there is no
// rotation button.
TEST_F(SetupDlgTest, TheOptionRowsFollowRoleAndClassMode)
{
    struct Case
    {
        const char *type;
        const char *category;
        int switches;
    };
    const QList<Case> cases = {{"student", "1vsN", 0}, {"teacher", "1vsN", 2}, {"teacher", "largeClass", 3}};
    for (const Case &c : cases) {
        enterAs(c.type, c.category);
        VideoTestView page;
        EXPECT_EQ(page.findChildren<QRadioButton *>("radiocheck").size(), c.switches) << c.type << " " << c.category;
        EXPECT_EQ(page.findChild<QPushButton *>(QStringLiteral("VideoRotationBtn")), nullptr);
    }
}

// The removal of the camera shown in the list rebuilds it on the controller's current camera and
// starts that preview once, not a second time for the changed choice.
TEST_F(SetupDlgTest, RemovingTheListedCameraRestartsThePreviewOnce)
{
    joinWithWindow("teacher");
    local()->refreshDevices();
    VideoTestView page;
    page.initData();
    const QString current = local()->currentCameraId();
    const QString other = current == "@device:pnp:cam-a" ? "@device:pnp:cam-b" : "@device:pnp:cam-a";
    {
        const QSignalBlocker blocker(page.deviceList());
        page.setCurrentDeviceId(other);
    }
    devices.cameras.remove(other);
    local()->refreshDevices();
    devices.calls.clear();
    page.onDeviceStateChanged(StreamDeviceTypeCamera, other, StreamDeviceWorkingStateRemoved);
    EXPECT_EQ(page.deviceList()->currentData(), current);
    EXPECT_EQ(local()->currentCameraId(), current);
    EXPECT_EQ(devices.calls.count("input |" + current + "|1"), 1) << devices.calls.join(',').toStdString();
}

// The page's three slots that no control of its own is connected to: the list's choice by
// position chooses the camera and restarts the preview; the beauty option is stored for the
// user; its teacher-setting answer changes nothing.
TEST_F(SetupDlgTest, TheCameraChosenByPositionAndTheBeautyOptionAreTaken)
{
    joinWithWindow("teacher");
    local()->refreshDevices();
    VideoTestView page;
    page.initData();
    const QString before = local()->currentCameraId();
    const QString other = before == "@device:pnp:cam-a" ? "@device:pnp:cam-b" : "@device:pnp:cam-a";
    page.setCurrentDeviceId(other);
    devices.calls.clear();
    page.onDevicelistChanged(1);
    EXPECT_EQ(local()->currentCameraId(), other);
    EXPECT_TRUE(devices.calls.contains("input |" + other + "|1")) << devices.calls.join(',').toStdString();

    ASSERT_NO_FATAL_FAILURE(startLocalStore());
    for (const bool on : {true, false}) {
        page.slot_beatutyClicked(on);
        EXPECT_EQ(SetupManager::instance()->isBeautyOn(), on);
        page.slot_sendTeacherSettingBeauty(!on);
        EXPECT_EQ(SetupManager::instance()->isBeautyOn(), on);
    }

    // The preview has no Qt paint engine (the media layer draws into its window), yet a state
    // display without WA_PaintOnScreen still paints its text.
    EXPECT_EQ(page.preview()->paintEngine(), nullptr);
    page.preview()->setAttribute(Qt::WA_PaintOnScreen, false);
    page.preview()->setStyleSheet(QStringLiteral("background:black;color:white;"));
    page.preview()->setText(QStringLiteral("No video input"));
    const QImage shown = page.preview()->grab().toImage();
    int light = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            light += qGray(shown.pixel(x, y)) > 128 ? 1 : 0;
    EXPECT_GT(light, 20) << "the text is drawn";
}

TEST_F(SetupDlgTest, TheCloseButtonIsDrawnAndEveryPictureOfTheStyleIsThere)
{
    joinWithWindow("teacher");
    SetupDlg dialog(mainWindow.get());
    dialog.show();
    auto *close = dialog.findChild<QPushButton *>(QStringLiteral("setupdlg_close"));
    ASSERT_NE(close, nullptr);
    // The button has no text: without its picture it is an empty patch of the title bar.
    const QImage picture = close->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 1);
    // Each navigation button draws its page icon between its transparent border and its text.
    for (const char *name : {"setup_btn_comm", "setup_btn_audio", "setup_btn_video"}) {
        auto *button = dialog.findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        const QImage face = button->grab().toImage();
        int lit = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 30; x < 56; ++x)
                lit += qGray(face.pixel(x, y)) > 110 ? 1 : 0;
        EXPECT_GT(lit, 20) << name;
    }
    const QRegularExpression url(QStringLiteral(R"(url\(\s*'?([^')]+)'?\s*\))"));
    for (auto match = url.globalMatch(dialog.styleSheet()); match.hasNext();) {
        const QString name = match.next().captured(1).trimmed();
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
    }
    dialog.hide();
}

// On the "trtc" media service the page offers the camera rotation, only while the preview shows
// a working camera: a camera that fails to open hides it, one that works again brings it back.
TEST_F(SetupDlgTest, TheRotationButtonShowsOnlyWithAWorkingCamera)
{
    joinWithWindow("teacher");
    StreamContextManager *manager = StreamContextManager::instance();
    manager->setEngineInitializer("trtc", [](const QString &) {});
    manager->initializeStreamContext("trtc");
    const std::shared_ptr<void> restore(nullptr, [manager](void *) { manager->uninitializeStreamContext(); });
    local()->refreshDevices();
    VideoTestView page;
    auto *rotation = page.findChild<QPushButton *>(QStringLiteral("VideoRotationBtn"));
    ASSERT_NE(rotation, nullptr);
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icon/setup/videorotation.png")));
    page.initData();
    EXPECT_FALSE(rotation->isHidden());

    const QString camera = local()->currentCameraId();
    page.onDeviceStateChanged(StreamDeviceTypeCamera, camera, StreamDeviceWorkingStateNotPresent);
    EXPECT_EQ(page.preview()->objectName(), "videoShowFrame_noinput");
    EXPECT_EQ(page.preview()->text(), "Open failed");
    EXPECT_TRUE(rotation->isHidden());

    page.onDeviceStateChanged(StreamDeviceTypeCamera, camera, StreamDeviceWorkingStateAdded);
    EXPECT_FALSE(rotation->isHidden());
}

// Without cameras the list holds only its "no camera" entry; the user's pick of it leaves the
// teacher without a current camera and starts no preview of it.
TEST_F(SetupDlgTest, PickingTheNoCameraEntryChoosesNoCamera)
{
    devices.cameras.clear();
    joinWithWindow("teacher");
    local()->refreshDevices();
    VideoTestView page;
    page.show();
    page.initData();
    auto *action = qobject_cast<QWidgetAction *>(page.deviceList()->menu()->actions().value(0));
    auto *entry = action ? qobject_cast<QPushButton *>(action->defaultWidget()) : nullptr;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "No available camera device detected");
    QSignalSpy picked(&page, &QDeviceTestBase::signal_deviceChanged);
    devices.calls.clear();
    entry->click();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).toString(), "cameraId_none");
    QCoreApplication::sendPostedEvents(&page, QEvent::MetaCall);
    EXPECT_EQ(local()->currentCameraId(), "");
    EXPECT_TRUE(devices.calls.filter("cameraId_none").isEmpty()) << devices.calls.join(',').toStdString();
}
