/*
 * Runs the popup inside a real main window and reads its state back from child labels and buttons
 * found by object name. The fixture supplies a fake engine and an anchor widget, and records in
 * plain lists what the client's singletons emit. A test that needs media lines enters a class
 * before it builds the popup, then shows it, emits stream figures or clicks a line, and compares
 * the lists. Because the popup finishes part of its work on a short timer and deletes itself on
 * closing, tests wait before they check for either.
 */
#include "view/popup/network/NetworkPopupView.h"

#include "tests/ContextFixture.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/largeclasslinemanager/LargeClassLineManager.h"
#include "adapter/streamcontext/StreamContext.h"
#include "mirovan/StubStreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/AssistantClassController.h"
#include "modules/performance/PerformanceCenter.h"
#include "mirovan/ReportBeacons.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/dialog/ConfirmDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// The suffix matters: updates for ".../s1" are contained in this name, which the matching tests
// below rely on.
const char kStream[] = "rtmp://live.example/class/s1_3";
// "downQuality" is left out here, so tests that want the eighth figure add it themselves.
const QStringList kFigures{"upBitrate", "upLostRate", "upDelay", "downBitrate", "downLostRate", "downDelay",
                           "upQuality"};

// An engine that reports the given QoS items and holds stored QoS texts.
class FakeStreamContext : public StubStreamContext
{
public:
    // The keys limit which rows a popup gets: an item asked for in setup() but absent here gets no
    // label.
    explicit FakeStreamContext(const QStringList &keys) { m_qosKeys = keys; }
    void store(const QString &stream, const QString &up, const QString &down)
    {
        m_streamQosTexts.insert(stream, up);
        m_downStreamQosTexts.insert(stream, down);
    }

protected:
    // Gives a predictable id by plain joining: name "a" with type 2 becomes "a2".
    QString _makeStreamId(const QString &name, int type) override { return name + QString::number(type); }
};

class NetworkPopupTest : public contexttest::ContextFixture
{
protected:
    std::unique_ptr<MainWindow> mainWindow;
    QWidget *anchor = nullptr;
    std::unique_ptr<FakeStreamContext> engine; // current while it lives
    // Turns null when the popup deletes itself, which is how the tests see that it has closed.
    QPointer<NetworkPopupView> popup;
    QList<QPair<QString, QString>> switches;
    QList<int> qualities;
    QStringList analytics; // the "sdk" of each switch event
    QList<QVariantMap> keyTips;
    // Kept because the lambdas capture the fixture while the emitting singletons outlive it;
    // TearDown() must cut every one.
    QList<QMetaObject::Connection> connections;
    QObject receiver; // context of the direct connections to the report threads' objects

    // The base fixture goes first, since the window and the engine are set up on its context. The
    // English strings are loaded because the tests compare displayed words such as "Good" and
    // "Main line".
    void SetUp() override
    {
        ContextFixture::SetUp();
        UISettings::instance()->setLanguage("en");
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        start();
        mainWindow = std::make_unique<MainWindow>();
        mainWindow->setGeometry(0, 0, 800, 600);
        mainWindow->show();
        anchor = new QWidget(mainWindow.get());
        // The size enters the position check: 40 wide and 30 high.
        anchor->setGeometry(300, 10, 40, 30);
        // By default the engine reports all eight figures; a test wanting fewer replaces it before
        // building its popup.
        useEngine(kFigures + QStringList{"downQuality"});

        connections << QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_changeStreamService,
                                        [this](QString from, QString to) { switches.append({from, to}); });
        connections << QObject::connect(PerformanceCenter::instance(), &PerformanceCenter::signal_networkQuality,
                                        [this](NetworkQuality quality) { qualities << int(quality); });
        // The direct connection runs the lambda inside the emit, so the entry is in the list once
        // the emit returns, with no turn of the event loop.
        connections << QObject::connect(
            SensorsReportManager::instance(), &SensorsReportManager::signal_report, &receiver,
            [this](const QString &event, const QVariantMap &properties) {
                if (event == "PC_SwitchSDK_Click")
                    analytics << properties.value("sdk").toString();
            },
            Qt::DirectConnection);
        connections << QObject::connect(
            ReportManager::instance(), &ReportManager::signal_ReportMessage, &receiver,
            [this](const QString &messageUrl) {
                // Other beacons are dropped, so the size of the list counts line switches alone.
                if (beaconFields(messageUrl).value("subopt") == "change_sdk")
                    keyTips << beaconFields(messageUrl);
            },
            Qt::DirectConnection);
    }
    // The recorders are cut first, so that nothing emitted during destruction reaches them. The
    // engine goes after the widgets that use it, and the base context last.
    void TearDown() override
    {
        for (const auto &connection : qAsConst(connections))
            QObject::disconnect(connection);
        // If the popup has already deleted itself this deletes null, which does nothing. Otherwise
        // it leaves its parent's child list, so the window does not delete it again.
        delete popup.data();
        mainWindow.reset();
        engine.reset();
        ContextFixture::TearDown();
    }

    void useEngine(const QStringList &keys)
    {
        // The assignment destroys the previous engine after the new one is constructed. Making the
        // new one current comes last, so the old one's destruction cannot undo it.
        engine = std::make_unique<FakeStreamContext>(keys);
        engine->makeCurrent();
    }
    // A class of the category with the media services of "streamSdkOptions".
    void enter(const QString &userType, const char *category, const QString &lines, const QString &service)
    {
        // The line options, separated by semicolons, go into the scripted configuration before the
        // fetch that reads it. A failed assertion leaves only this helper, so the stream service
        // is then not set although the calling test continues.
        signIn(userType, "u1");
        enterClass({{"id", "c1"}, {"category", category}, {"institutionId", 5}});
        service_()->classConfig.insert("streamSdkOptions", lines);
        ASSERT_TRUE(context()->fetchCurrentClassConfigParams());
        context()->setStreamService(service);
    }
    // Needed in enter(), where the parameter named service hides the inherited member of the same
    // name.
    contexttest::ScriptedService *service_() { return service; }

    // Leaves the popup hidden, so sizes and rows can be checked without showing it.
    NetworkPopupView *build(const QStringList &items)
    {
        popup = new NetworkPopupView(mainWindow.get());
        popup->setup(kStream, items);
        return popup;
    }
    QString value(const char *key) const
    {
        // The marker separates a row that was never built from one that exists but has no figure
        // yet, which reads as an empty string.
        auto *label = popup->findChild<QLabel *>(key);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QPushButton *lineButton(int number) const
    {
        // Button numbers start at 1 while setCheckedLine() counts from 0, so button 2 is line
        // index 1.
        return popup->findChild<QPushButton *>(QStringLiteral("channel_button_%1").arg(number));
    }
    // Lets the popup's deferred work run: a tick queued after it on the same short timer fires
    // after it. Then the deletion it asked for is carried out.
    void settle()
    {
        bool ticked = false;
        QTimer::singleShot(1, mainWindow.get(), [&] { ticked = true; });
        ASSERT_TRUE(qortest::waitUntil([&] { return ticked; }));
        // Deferred deletions are delivered explicitly here, so a closed popup is really gone, and
        // its pointer null, when this returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Answers the next confirm dialog; notes whether the popup was alive and hidden meanwhile.
    void answerNextInquiry(bool accept, bool *popupWaited = nullptr)
    {
        // Must be called before the click. The click does not return until the dialog is answered,
        // so only a timer running in the dialog's own event loop can press its buttons.
        auto *poller = new QTimer(mainWindow.get());
        QObject::connect(poller, &QTimer::timeout, [this, poller, accept, popupWaited] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *confirm = qobject_cast<ConfirmDialog *>(widget);
                if (!confirm || !confirm->isVisible())
                    continue;
                // Losing activation normally closes the popup, and a dialog opening over it causes
                // just that. Sending the event here checks that an open inquiry holds the closing
                // back; the pointer is tested again afterwards because the popup could have gone.
                if (popupWaited && popup) {
                    QEvent deactivate(QEvent::WindowDeactivate);
                    QApplication::sendEvent(popup, &deactivate);
                    *popupWaited = popup && popup->isInquiryOpen() && popup->isHidden();
                }
                // One poller answers one dialog. The deletion is deferred because this code runs
                // inside the poller's own timeout signal.
                poller->deleteLater();
                accept ? confirm->clickOk() : confirm->clickCancel();
                return;
            }
        });
        poller->start(10);
    }
};

TEST_F(NetworkPopupTest, SeatPopupShowsOnlyTheItemsTheEngineReports)
{
    useEngine({"upBitrate", "downBitrate"});
    build(kFigures);
    // Two of the seven requested items are reported, so the height is 2 * 30 + 12 = 72.
    EXPECT_EQ(popup->height(), 2 * 30 + 12);
    EXPECT_EQ(popup->width(), 148);
    EXPECT_EQ(value("upBitrate"), "");
    EXPECT_EQ(value("downBitrate"), "");
    EXPECT_EQ(value("upLostRate"), "<none>");
    EXPECT_EQ(value("upQuality"), "<none>");
    // Closing therefore also destroys the popup, which the tests that check for a null pointer
    // depend on.
    EXPECT_TRUE(popup->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(NetworkPopupTest, ActionBarPopupWithTwoLinesHasAQualityRowAndALineBlock)
{
    // Buttons follow the order of the options: "zego" is button 1 and "trtc", the service in use,
    // is button 2. The captions go by position, not by service.
    enter("teacher", "1vsN", "zego;trtc", "trtc");
    useEngine({"upQuality"});
    build({"upQuality", "changeStreamService"});
    EXPECT_EQ(popup->height(), 4 * 30 + 12);
    ASSERT_NE(lineButton(1), nullptr);
    ASSERT_NE(lineButton(2), nullptr);
    EXPECT_EQ(lineButton(3), nullptr);
    EXPECT_EQ(lineButton(1)->text(), "Main line");
    EXPECT_EQ(lineButton(2)->text(), "Backup-1");
    EXPECT_FALSE(lineButton(1)->isChecked());
    EXPECT_TRUE(lineButton(2)->isChecked());
    EXPECT_EQ(lineButton(1)->parentWidget()->height(), 66);

    popup->setCheckedLine(0);
    EXPECT_TRUE(lineButton(1)->isChecked());
    EXPECT_FALSE(lineButton(2)->isChecked());
}

TEST_F(NetworkPopupTest, SingleLineGivesNoLineBlockButKeepsTheSeparator)
{
    enter("teacher", "1vsN", "trtc", "trtc");
    build({"upBitrate", "changeStreamService"});
    EXPECT_EQ(lineButton(1), nullptr);
    // Only the bitrate row counts, giving 30 + 12 = 42; the line item adds no height when there is
    // nothing to choose.
    EXPECT_EQ(popup->height(), 1 * 30 + 12);
    int separators = 0;
    // The separator is recognised by its size alone, 148 by 1, and each match adds one to the sum.
    for (QLabel *label : popup->findChildren<QLabel *>())
        separators += label->size() == QSize(148, 1);
    EXPECT_EQ(separators, 1);
}

TEST_F(NetworkPopupTest, ShowsCentredUnderTheAnchorWithTheStoredFigures)
{
    // Stored before show(), which fills the rows from both texts. Quality is given once as a
    // number and once as a string, and both forms must be read.
    engine->store(kStream, R"({"upBitrate":"528","upLostRate":"2","upDelay":"40","upQuality":2})",
                  R"({"downBitrate":"900","downQuality":"4"})");
    build(kFigures + QStringList{"downQuality"});
    // Without an anchor there is no position to take, so the popup stays hidden.
    popup->show(nullptr);
    EXPECT_FALSE(popup->isVisible());
    popup->show(anchor);
    EXPECT_TRUE(popup->isVisible());
    const QPoint global = anchor->mapToGlobal(QPoint());
    // The popup is 108 pixels wider than the anchor, so it starts 54 to the left of it; its top
    // lies 30 + 17 = 47 below the anchor's top.
    EXPECT_EQ(popup->pos(), QPoint(global.x() - ((148 - 40) >> 1), global.y() + 30 + 17));
    EXPECT_EQ(value("upBitrate"), "528kbs");
    EXPECT_EQ(value("upLostRate"), "2%");
    EXPECT_EQ(value("upDelay"), "40ms");
    EXPECT_EQ(value("upQuality"), "Good");
    EXPECT_EQ(value("downBitrate"), "900kbs");
    EXPECT_EQ(value("downQuality"), "Bad");
    // The signal carries the reported quality less one, upstream first: 2 gives 1 and "4" gives 3.
    EXPECT_EQ(qualities, QList<int>({1, 3}));
}

TEST_F(NetworkPopupTest, FollowsUpdatesOfItsOwnStreamOnly)
{
    build(kFigures);
    popup->show(anchor);
    StreamContextSignal *media = StreamContextSignal::instance();
    emit media->signal_streamQosUpdated("rtmp://live.example/class/other", R"({"upBitrate":"1"})");
    EXPECT_EQ(value("upBitrate"), "");
    // In a normal class the popup's stream has to contain the update's: ".../s1_3" contains
    // ".../s1" but not ".../other".
    emit media->signal_streamQosUpdated("rtmp://live.example/class/s1", R"({"upBitrate":"77"})");
    EXPECT_EQ(value("upBitrate"), "77kbs");
    emit media->signal_streamQosUpdated("", R"({"upBitrate":"5"})");
    emit media->signal_streamQosUpdated(kStream, "");
    // Text that does not parse leaves the last figure standing instead of clearing it.
    emit media->signal_streamQosUpdated(kStream, "not json");
    EXPECT_EQ(value("upBitrate"), "77kbs");

    // In a large class the update's stream only has to contain the popup's.
    context()->setClassMode("largeClass");
    emit media->signal_streamQosUpdated(QString(kStream) + "?cdn=2", R"({"upBitrate":"88"})");
    EXPECT_EQ(value("upBitrate"), "88kbs");
    // The same name was accepted before the mode changed. Now ".../s1" does not contain
    // ".../s1_3", so 88 stays.
    emit media->signal_streamQosUpdated("rtmp://live.example/class/s1", R"({"upBitrate":"99"})");
    EXPECT_EQ(value("upBitrate"), "88kbs");
}

TEST_F(NetworkPopupTest, QualityWordsAndSignalFollowTheTable)
{
    build({"upQuality"});
    popup->show(anchor);
    // The word and the signal have separate limits: 0 shows "Unknown" and emits nothing, while 5
    // also shows "Unknown" but still emits 4. A text without the key does neither.
    struct Case
    {
        const char *qos;
        const char *word;
        QList<int> emitted;
    } cases[] = {
        {R"({"upBitrate":"1"})", "", {}}, {R"({"upQuality":0})", "Unknown", {}},
        {R"({"upQuality":1})", "Excellent", {0}}, {R"({"upQuality":"3"})", "Poor", {2}},
        {R"({"upQuality":5})", "Unknown", {4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.qos);
        qualities.clear();
        // Cleared for each case, so a word left by the previous one cannot satisfy the check.
        popup->findChild<QLabel *>("upQuality")->clear();
        emit StreamContextSignal::instance()->signal_streamQosUpdated(kStream, c.qos);
        EXPECT_EQ(value("upQuality"), c.word);
        EXPECT_EQ(qualities, c.emitted);
    }
}

TEST_F(NetworkPopupTest, ClickOnTheCurrentLineOnlyCloses)
{
    enter("teacher", "1vsN", "zego;trtc", "trtc");
    build({"changeStreamService"});
    popup->show(anchor);
    // No answer is prepared, because choosing the line already in use must not open a dialog.
    lineButton(2)->click();
    settle();
    EXPECT_TRUE(popup.isNull());
    EXPECT_TRUE(switches.isEmpty());
    EXPECT_TRUE(analytics.isEmpty());
}

TEST_F(NetworkPopupTest, TeachersSwitchAfterConfirmingAndTheSwitchIsReported)
{
    enter("teacher", "1vsN", "zego;trtc", "trtc");
    build({"changeStreamService"});
    popup->show(anchor);
    bool popupWaited = false;
    // Armed before the click, which returns only after the dialog has been answered.
    answerNextInquiry(true, &popupWaited);
    lineButton(1)->click();
    EXPECT_TRUE(popupWaited); // hidden, alive and not closed by losing activation
    EXPECT_TRUE(switches.isEmpty()); // the request goes out 1 ms later
    EXPECT_TRUE(qortest::waitUntil([&] { return !switches.isEmpty(); }));
    // Each pair is the line left and the line requested; the analytics event names only the
    // requested one.
    EXPECT_EQ(switches, (QList<QPair<QString, QString>>{{"trtc", "zego"}}));
    EXPECT_EQ(analytics, QStringList({"zego"}));
    ASSERT_EQ(keyTips.size(), 1);
    EXPECT_EQ(keyTips.at(0).value("module"), "common");
    EXPECT_EQ(keyTips.at(0).value("code"), "47");
    EXPECT_EQ(keyTips.at(0).value("from"), "trtc");
    EXPECT_EQ(keyTips.at(0).value("to"), "zego");
    settle();
    EXPECT_TRUE(popup.isNull());
}

TEST_F(NetworkPopupTest, RefusedConfirmationClosesWithoutSwitching)
{
    enter("teacher", "1vsN", "zego;trtc", "trtc");
    build({"changeStreamService"});
    popup->show(anchor);
    answerNextInquiry(false);
    lineButton(1)->click();
    // The popup was hidden for the question. A refusal closes it for good and does not bring it
    // back.
    settle();
    EXPECT_TRUE(popup.isNull());
    EXPECT_TRUE(switches.isEmpty());
    EXPECT_TRUE(analytics.isEmpty());
}

TEST_F(NetworkPopupTest, AssistantSwitchesWithoutAskingUnlessARequestIsPending)
{
    enter("assistant", "1vsN", "zego;trtc", "trtc");
    auto *controller = qobject_cast<AssistantClassController *>(context()->getClassController());
    ASSERT_NE(controller, nullptr);
    // Set before building, because the check mark then goes to the requested line and not to
    // "trtc", which is still in use.
    controller->setRequestedStreamService("zego");
    build({"changeStreamService"});
    popup->show(anchor);
    // The pending request is the current line; the other one waits for the teacher.
    EXPECT_TRUE(lineButton(1)->isChecked());
    lineButton(2)->click();
    settle();
    // Unlike a click on the current line, a click during a pending request leaves the popup open.
    ASSERT_FALSE(popup.isNull());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(switches.isEmpty());

    controller->setRequestedStreamService("");
    // With the request cleared, the same button now counts as another line than "trtc". The switch
    // goes out with no dialog to answer, and no analytics event is recorded for an assistant.
    lineButton(1)->click();
    EXPECT_TRUE(qortest::waitUntil([&] { return !switches.isEmpty(); }));
    EXPECT_EQ(switches, (QList<QPair<QString, QString>>{{"trtc", "zego"}}));
    EXPECT_TRUE(analytics.isEmpty());
}

TEST_F(NetworkPopupTest, LargeClassStudentPicksAPullLineWithoutAsking)
{
    enter("student", "1vsN", "trtc", "trtc");
    // The lines come from this list and not from the class options. Their URL templates serve as
    // line ids, so the switch request below carries URLs.
    LargeClassLineManager::instance()->parseBackupLines(R"({"new_pull_list":[
        {"lineid":1,"supplier":3,"weight":10,"type":"rtmp","name":"Line A","url":"rtmp://a/{sid}"},
        {"lineid":2,"supplier":4,"weight":20,"type":"rtmp","name":"Line B","url":"rtmp://b/{sid}"}]})");
    context()->setClassMode("largeClass");
    // Decides which line is checked: the stored template is that of Line B.
    context()->setRuntimeValue("lastPlayCdnForLargeClass", "rtmp://b/{sid}");
    build({"downQuality", "changeStreamService"});
    popup->show(anchor);
    // Highest weight first.
    EXPECT_EQ(lineButton(1)->text(), "Line B");
    EXPECT_TRUE(lineButton(1)->isChecked());
    EXPECT_EQ(lineButton(2)->text(), "Line A");
    lineButton(2)->click();
    EXPECT_TRUE(qortest::waitUntil([&] { return !switches.isEmpty(); }));
    EXPECT_EQ(switches, (QList<QPair<QString, QString>>{{"rtmp://b/{sid}", "rtmp://a/{sid}"}}));
    EXPECT_EQ(analytics, QStringList({"rtmp://a/{sid}"}));
    // The manager is a singleton that outlives the fixture, so the two lines must not be left for
    // later tests.
    LargeClassLineManager::instance()->parseBackupLines("{}");
}

TEST_F(NetworkPopupTest, LosingActivationCloses)
{
    build(kFigures);
    popup->show(anchor);
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent by hand, so the result does not depend on how the window system passes focus.
    QApplication::sendEvent(popup, &deactivate);
    settle();
    EXPECT_TRUE(popup.isNull());
}

// In the client's default language and its 12-pixel interface font, whose titles fit the rows.
TEST_F(NetworkPopupTest, Screenshot)
{
    // The application font is global, so it is kept here and put back at the end, as is the
    // language.
    const QFont previous = QApplication::font();
    QFont font = previous;
    font.setPixelSize(12);
    QApplication::setFont(font);
    UISettings *ui = UISettings::instance();
    ui->loadStrings(":/json/scripts/string-ch.json", "ch");
    ui->setLanguage("ch");
    enter("teacher", "1vsN", "zego;trtc;agora", "trtc");
    engine->store(kStream, R"({"upBitrate":"528","upLostRate":"0","upDelay":"36","upQuality":1})",
                  R"({"downBitrate":"1260","downLostRate":"1","downDelay":"52"})");
    build({"upBitrate", "upLostRate", "upDelay", "downBitrate", "downLostRate", "downDelay", "upQuality",
           "changeStreamService"});
    popup->show(anchor);
    // Leaves a margin of 20 pixels on each side, matching the offset at which the popup is drawn.
    QImage picture(popup->width() + 40, popup->height() + 40, QImage::Format_ARGB32);
    picture.fill(QColor(0xe9, 0xed, 0xf2));
    QPainter painter(&picture);
    painter.drawPixmap(20, 20, popup->grab());
    painter.end();
    // The picture is saved but compared with nothing; only an empty result from saving fails the
    // test.
    EXPECT_FALSE(qortest::saveArtefact(picture, "network_popup").isEmpty());
    ui->setLanguage("en");
    QApplication::setFont(previous);
}

} // namespace
