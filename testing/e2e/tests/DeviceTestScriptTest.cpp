// The device test script: a newcomer whose devices have not been tested today enters his first
// class. The device test window opens over the class window; its page shows the test's texts and
// the camera preview shows the synthetic camera's pattern, both read back from the display's
// pixels. He goes through the test with real clicks (the camera, speaker and microphone steps
// answered "It works", the system and network steps passing by themselves), closes it, and the
// class window follows.
#include "ClassScriptFixture.h"

#include "PulseAudioDaemon.h"

#include <QHash>

namespace {

using namespace classscript;

constexpr auto kPage = "/devicetest/view/device.html";

class DeviceTestScript : public ClassScript
{
protected:
    void SetUp() override
    {
        artefactPrefix = QStringLiteral("devicetest");
        clients = {&teacher};
        ClassScript::SetUp();
    }

    // Signs the teacher in as a newcomer: the settings and the profile beside the program, but no
    // device test done today.
    QString signInAsNewcomer(const QString &klass, const QProcessEnvironment &extra = QProcessEnvironment())
    {
        teacher.install(appIni, qortest::readFile(QOR_SOURCE_DIR "/demo/profile.ini"));
        QFile::remove(teacher.appDir() + "/devicedheck.ini");
        teacher.start(launchUrls.value("teacher"), env.value("QOR_MEDIA_RELAY"), extra);
        if (!teacher.waitLogged("--userName="))
            return "not signed in";
        if (!qortest::waitUntil([&] { return joinButton(teacher, klass).x() >= 0; }, kWait))
            return "the start page lists no class " + klass;
        return {};
    }

    // The place of a page element on the display, or an empty one.
    QRect elementOnDisplay(const QString &id)
    {
        const Browser page = browserAt(teacher, kPage);
        const QStringList box =
            pageValue(teacher, kPage,
                      QStringLiteral("(function(){var e=document.getElementById('%1');if(!e||!e.offsetParent)return '';"
                                     "var r=e.getBoundingClientRect();return [r.left,r.top,r.width,r.height].join(',');})()")
                          .arg(id))
                .split(',');
        if (!page.place.isValid() || box.size() != 4)
            return {};
        return QRect(page.place.topLeft() + QPoint(int(box.at(0).toDouble()), int(box.at(1).toDouble())),
                     QSize(int(box.at(2).toDouble()), int(box.at(3).toDouble())));
    }

    // Clicks a page element with the real pointer.
    QString clickElement(const QString &id)
    {
        QRect place;
        if (!qortest::waitUntil([&] { return (place = elementOnDisplay(id)).isValid() || !teacher.running(); }, kWait) ||
            !place.isValid())
            return "the page shows no " + id;
        if (!teacher.xdotool({"mousemove", QString::number(place.center().x()), QString::number(place.center().y()),
                              "click", "1"}))
            return "no click on " + id;
        return {};
    }

    QString pageStep() { return pageValue(teacher, kPage, "window.deviceEM.state.step"); }

    // Answers the current device step with a real click on "It works"; the page moves on.
    QString answerWorks(const QString &kind)
    {
        if (!qortest::waitUntil([&] { return pageStep() == kind; }, kWait))
            return "the page is not at the " + kind + " step but at \"" + pageStep() + "\"";
        if (const QString why = clickElement("works"); !why.isEmpty())
            return why;
        if (!qortest::waitUntil([&] { return pageStep() != kind; }, kWait))
            return "the click on \"It works\" at the " + kind + " step did not move the page on";
        return {};
    }
};

// Whether the area shows text: letters that stand out from a plain face (the page's dark text
// on its light background, the buttons' labels on their blue or white faces), neither a blank face
// nor a cover hiding it. The face is the area's commonest colour.
bool showsText(const QImage &shot, const QRect &area, int *letters)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y) & 0xffffff];
    QRgb face = 0;
    int faceCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > faceCount) {
            face = it.key();
            faceCount = it.value();
        }
    }
    const int faceGrey = qGray(face);
    *letters = pixelsWhere(shot, area, [faceGrey](QRgb c) { return qAbs(qGray(c) - faceGrey) > 90; });
    return *letters >= 20 && faceCount * 2 > inside.width() * inside.height();
}

// Pixels of the camera pattern's colours: neither grey nor near black or white.
int colouredPixels(const QImage &shot, const QRect &area)
{
    return pixelsWhere(shot, area, [](QRgb c) {
        const int high = qMax(qRed(c), qMax(qGreen(c), qBlue(c)));
        const int low = qMin(qRed(c), qMin(qGreen(c), qBlue(c)));
        return high - low > 60;
    });
}

} // namespace

TEST_F(DeviceTestScript, ANewcomerGoesThroughTheDeviceTestIntoHisFirstClass)
{
    const QString klass = "5002"; // the small class of the demo data

    if (!step("sign-in", [&] { return signInAsNewcomer(klass); }))
        return;

    if (!step("device-test-page-shows", [&]() -> QString {
            const QPoint button = joinButton(teacher, klass);
            if (!teacher.xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"}))
                return "no click on the class's button";
            if (!qortest::waitUntil([&] { return teacher.rectOf("dvicetestview").isValid() || !teacher.running(); }, kWait))
                return "no device test window";
            if (!qortest::waitUntil([&] { return pageStep() == "video"; }, kWait))
                return "the device test page did not reach its camera step (" + linesWith(teacher, "DeviceTestView").right(600) +
                       ")";
            // Every text the camera step shows has reached the display.
            for (const QString &id : {QStringLiteral("title"), QStringLiteral("works"), QStringLiteral("fails")}) {
                int dark = 0;
                QRect place;
                if (!qortest::waitUntil([&] {
                        place = elementOnDisplay(id);
                        return place.isValid() && showsText(teacher.screenshot(), place, &dark);
                    }, kWait))
                    return QStringLiteral("the page's %1 (\"%2\") does not reach the display: %3 letter pixels on its face in %4,%5 %6x%7")
                        .arg(id, pageValue(teacher, kPage, "document.getElementById('" + id + "').textContent"))
                        .arg(dark)
                        .arg(place.x())
                        .arg(place.y())
                        .arg(place.width())
                        .arg(place.height());
            }
            return {};
        }))
        return;

    if (!step("camera-preview-shows-pattern", [&]() -> QString {
            // The engine draws the teacher's camera into the preview
            // (the test capture publishes nothing, so its pattern names no user) ...
            const auto previewDrawn = [&] {
                for (const Client::Seat &seat : teacher.seats()) {
                    if (seat.path.contains("dvicetestview"))
                        return true;
                }
                return false;
            };
            if (!qortest::waitUntil(previewDrawn, kWait))
                return "the preview gets no picture of the teacher's camera (seats: " +
                       QString::fromUtf8(QJsonDocument(teacher.result("seats").toArray()).toJson(QJsonDocument::Compact)) + ")";
            // ... and its colours reach the display, over the page's camera area.
            const QRect preview = teacher.rectOf("DeviceTestVideoShow");
            if (!preview.isValid())
                return "no preview";
            int coloured = 0;
            if (!qortest::waitUntil([&] {
                    coloured = colouredPixels(teacher.screenshot(), preview);
                    return coloured * 4 > preview.width() * preview.height();
                }, kWait))
                return QStringLiteral("the camera pattern does not reach the display: %1 coloured pixels of %2")
                    .arg(coloured)
                    .arg(preview.width() * preview.height());
            const QRect area = elementOnDisplay("cameraArea");
            if (!area.intersects(preview))
                return "the preview lies beside the page's camera area";
            return {};
        }))
        return;

    if (!step("devices-answered", [&]() -> QString {
            for (const QString &kind : {QStringLiteral("video"), QStringLiteral("speaker"), QStringLiteral("microphone")}) {
                if (const QString why = answerWorks(kind); !why.isEmpty())
                    return why;
            }
            // The system and network steps count down by themselves to the result.
            if (!qortest::waitUntil([&] { return pageStep() == "result"; }, kWait))
                return "the page did not reach its result but stays at \"" + pageStep() + "\"";
            if (!teacher.waitLogged("DeviceTestView::SetTestOKApi"))
                return "the page did not report the test done";
            return {};
        }))
        return;

    step("class-window-follows", [&]() -> QString {
        if (const QString why = clickElement("closeButton"); !why.isEmpty())
            return why;
        if (!qortest::waitUntil([&] { return !teacher.rectOf("dvicetestview").isValid() || !teacher.running(); }, kWait) ||
            !teacher.running())
            return "the device test window stays";
        for (const QString &marker : {QStringLiteral("MainWindow::onClassRoomReady"), "ClassBoard::enteredStreamRoom:" + klass,
                                      QStringLiteral("channellog:control loginResponse")}) {
            if (!teacher.waitLogged(marker))
                return "the class window did not follow: no " + marker;
        }
        if (!teacher.rectOf("startButton").isValid())
            return "the class window shows no start button";
        return {};
    });
}

// The same newcomer on his machine's devices (a PulseAudio server of the test's own and GStreamer's
// test source, as the engine's settings choose them): each step of the page lists them, and the
// microphone step shows the sine's level.
TEST_F(DeviceTestScript, OnTheMachinesDevicesEachStepOfThePageListsThemAndShowsTheLevel)
{
    const QString klass = "5002";
    qortest::PulseAudioDaemon pulse(root.filePath("pulse"));
    ASSERT_TRUE(pulse.isRunning()) << pulse.error().toStdString();
    QProcessEnvironment devices;
    devices.insert("QOR_MEDIA_DEVICES", "system,test-camera");
    devices.insert("PULSE_SERVER", pulse.server());

    if (!step("sign-in", [&] { return signInAsNewcomer(klass, devices); }))
        return;

    // The ids the page lists for the kind.
    const auto listed = [&](const QString &kind) {
        return pageValue(teacher, kPage,
                         QStringLiteral("(window.deviceEM.state.lists['%1']||{devicelist:[]}).devicelist"
                                        ".map(function(d){return d.value;}).join(',')")
                             .arg(kind))
            .split(',', Qt::SkipEmptyParts);
    };
    const auto lists = [&](const QString &kind, const QString &id) -> QString {
        QStringList ids;
        if (qortest::waitUntil([&] { return (ids = listed(kind)).contains(id); }, kWait))
            return {};
        return "the " + kind + " list holds no " + id + " but " + ids.join(", ");
    };

    step("page-lists-the-machines-devices", [&]() -> QString {
        const QPoint button = joinButton(teacher, klass);
        if (!teacher.xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"}))
            return "no click on the class's button";
        if (!qortest::waitUntil([&] { return pageStep() == "video"; }, kWait))
            return "the device test page did not reach its camera step";
        if (const QString why = lists("video", "gst-videotestsrc"); !why.isEmpty())
            return why;
        if (const QString why = answerWorks("video"); !why.isEmpty())
            return why;
        if (const QString why = lists("speaker", qortest::PulseAudioDaemon::kSink); !why.isEmpty())
            return why;
        if (const QString why = answerWorks("speaker"); !why.isEmpty())
            return why;
        if (const QString why = lists("microphone", qortest::PulseAudioDaemon::kSource); !why.isEmpty())
            return why;
        // The sine microphone's level lights the page's level bars (34 for full scale).
        const auto litBars = [&] {
            return pageValue(teacher, kPage, "document.querySelectorAll('#micBars .on').length").toInt();
        };
        if (!qortest::waitUntil([&] { return litBars() > 17; }, kWait))
            return QStringLiteral("the microphone step lights %1 of 34 level bars for the sine (%2)")
                .arg(litBars())
                .arg(linesWith(teacher, "DeviceTestView").right(1500));
        return {};
    });
}
