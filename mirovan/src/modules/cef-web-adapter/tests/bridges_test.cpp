// The courseware, dice, sign-in and cloud box bridges, with their pages where a page is part of
// the behaviour.
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/tests/SessionFixture.h"
#include "model/ClassEntry.h"
#include "modules/cef-web-adapter/CefCloudboxWebAdapter.h"
#include "modules/cef-web-adapter/CefDiceWebAdapter.h"
#include "modules/cef-web-adapter/CefKVRDocJSSDK.h"
#include "modules/cef-web-adapter/CefSignInWebAdapter.h"
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/WindowHost.h"

using namespace browsertest;

namespace {

// Runs a bridge inside a joined session with the page server at hand. Views and courseware hang on
// one window, while the courseware adapters belong to the test body and so are gone before
// TearDown runs.
class PageBridgeTest : public WithPages<sessiontest::SessionFixture, false>
{
protected:
    // The window owns the returned view and TearDown deletes it, so a test must not put it in a
    // smart pointer.
    CefWebView *newView()
    {
        auto *view = new CefWebView(&window);
        view->resize(320, 200);
        window.show();
        return view;
    }

    // A courseware document opened on the fixture page in the window.
    std::unique_ptr<CefWebPPTAdapterAsync> courseware(const QString &docId)
    {
        auto adapter = std::make_unique<CefWebPPTAdapterAsync>(docId, &window, 5);
        adapter->openPresentation(pages->url("/courseware/index.html"));
        window.show();
        return adapter;
    }

    void TearDown() override
    {
        // The window is a member and would delete its views only after the session below is torn
        // down, so they go here first. The search stops at direct children because deleting a view
        // also deletes its own children, and one listed as well would be deleted twice.
        qDeleteAll(window.findChildren<CefWebView *>(QString(), Qt::FindDirectChildrenOnly));
        SessionFixture::TearDown();
    }

    // Plays a message arriving from the class by invoking the channel's signal by name. The lookup
    // happens at run time, so the argument types here must match the signal's; a mismatch would
    // show only as a message that does not come.
    void receive(const QString &message, const QString &sender)
    {
        QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg",
                                  Q_ARG(QString, message), Q_ARG(QString, sender));
    }

    QWidget window;
};

// The round trip of one message: page script, sending bridge, session, the text handed back,
// receiving bridge, and the log of the second page.
TEST_F(PageBridgeTest, ACoursewareMessageReachesTheOtherPageThroughTheClassroomSession)
{
    joinClass("teacher", "t1");
    session->classStarted(true);
    auto sender = courseware(QStringLiteral("doc-1"));
    auto receiver = courseware(QStringLiteral("doc-1"));
    auto otherDocument = courseware(QStringLiteral("doc-2"));
    CefWebView *first = sender->view();
    CefWebView *second = receiver->view();
    // Naming the callback is the page's own script at work, so it also tells that the page has
    // loaded and can reach the bridge. Both pages must be that far before one talks to the other.
    ASSERT_TRUE(qortest::waitUntil([&] { return receiver->bridge()->msgCallback() == QLatin1String("onMsg"); }, 15000));
    ASSERT_TRUE(qortest::waitUntil([&] { return sender->bridge()->msgCallback() == QLatin1String("onMsg"); }, 15000));
    // Drops whatever joining and starting the class has sent, so that the wait below ends on the
    // page's message and sent.last() is that message.
    sent.clear();
    // The body holds both kinds of quotes because it is quoted anew at each passage, from script
    // to JSON and back into a script; a missed escape would break one of them.
    first->executeJavaScript(QStringLiteral(
        "KVRDocJSSDK.sendMessage('answer', JSON.stringify({said: 'he said \"hi\" and \\'bye\\''}));"));
    ASSERT_TRUE(qortest::waitUntil([&] { return !sent.isEmpty(); }));
    const QJsonObject command = sessiontest::object(sent.last().message).value("command").toObject();
    EXPECT_EQ(command.value("docID"), "doc-1");
    EXPECT_EQ(command.value("content").toObject().value("body").toObject().value("said"), "he said \"hi\" and 'bye'");
    // What the server hands back to the class, from the teacher: a class board passes the
    // session's courseware commands on to the page's adapter.
    QObject::connect(session, &ImSession::signal_onRecivedOnlineDocCmd, receiver.get(),
                     [&](const QString &message) { receiver->onOnlineDocCommand(message); });
    // The sent text is replayed unchanged, with the teacher's id as its sender. Just the receiver
    // was connected to the session's command signal above, so the sending page gets no copy
    // through it.
    receive(sent.last().message, QStringLiteral("t1"));
    ASSERT_TRUE(waitForLog(second, 1));
    // The body reaches the page as an object again, not as the JSON text that sendMessage was
    // given.
    EXPECT_EQ(pageLog(second).first(), (QJsonObject {{"msg", "answer"},
                                                      {"body", QJsonObject {{"said", "he said \"hi\" and 'bye'"}}}}));
}

// Pasted unquoted into the command, this body would close the content object and add a second
// "cmd". It must arrive whole as a string, with the quotes in the document id and message name
// kept as well.
TEST_F(PageBridgeTest, ABodyThatIsNoJsonGoesAsAStringAndAddsNoMembers)
{
    joinClass("teacher", "t1");
    session->classStarted(true);
    auto document = courseware(QStringLiteral("d\"1"));
    sent.clear();
    // Calls the bridge directly, so the page need not be ready; the command is out when the call
    // returns, hence the size check without a wait.
    document->bridge()->sendMessage(QStringLiteral("m\""), QStringLiteral("1}, \"cmd\": \"other\""));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject command = sessiontest::object(sent.last().message).value("command").toObject();
    EXPECT_EQ(command.value("cmd"), "docSendMessage");
    EXPECT_EQ(command.value("docID"), "d\"1");
    EXPECT_EQ(command.value("content").toObject().value("msg"), "m\"");
    EXPECT_EQ(command.value("content").toObject().value("body"), "1}, \"cmd\": \"other\"");
}

TEST_F(PageBridgeTest, TheCoursewarePageSeesTheCommonMethodsOnBothObjectsAndItsOwnOnOne)
{
    joinClass("teacher", "t1");
    session->classStarted(true);
    auto document = courseware(QStringLiteral("doc-7"));
    CefWebView *view = document->view();
    // Once the callback is named the page's script has run, so both page objects can be probed.
    ASSERT_TRUE(qortest::waitUntil([&] { return document->bridge()->msgCallback() == QLatin1String("onMsg"); }, 15000));
    struct Case { const char *object; const char *method; bool present; };
    // The false rows matter as much as the true ones: document methods stay off webAdapter, and
    // notifyUpdateCanvasArea stays off KVRDocJSSDK.
    const Case cases[] = {
        {"webAdapter", "getClientVersion", true},   {"KVRDocJSSDK", "getClientVersion", true},
        {"webAdapter", "setPageGlobalCallback", true}, {"KVRDocJSSDK", "setPageGlobalCallback", true},
        {"KVRDocJSSDK", "sendMessageWithTarget", true}, {"KVRDocJSSDK", "getUser", true},
        {"KVRDocJSSDK", "copyToClipboard", true},   {"webAdapter", "getDocId", false},
        {"webAdapter", "sendMessage", false},       {"webAdapter", "notifyUpdateCanvasArea", true},
        {"KVRDocJSSDK", "notifyUpdateCanvasArea", false}, {"KVRDocJSSDK", "startSpeechEvaluation", false},
    };
    for (const Case &c : cases) {
        // arg fills the markers by number, not by place, so the method lands in the quotes:
        // 'getDocId' in (window.webAdapter || {}). The empty object turns a missing page object
        // into a plain false instead of a script error.
        const QVariant present = evalValue(
            view, QStringLiteral("'%2' in (window.%1 || {})").arg(c.object, c.method));
        EXPECT_EQ(present, QVariant(c.present)) << c.object << "." << c.method;
    }
    // Joining the two answers in script shows that they are plain values at once; a promise would
    // read as "[object Promise]".
    EXPECT_EQ(evalValue(view, QStringLiteral("KVRDocJSSDK.getDocId() + '|' + KVRDocJSSDK.getClientVersion()")),
              QVariant(QStringLiteral("doc-7|%1").arg(getClientVersion())));
    sent.clear();
    view->executeJavaScript(QStringLiteral("KVRDocJSSDK.sendMessageWithTarget('turn', '[1, 2]', 's7');"));
    ASSERT_TRUE(qortest::waitUntil([&] { return !sent.isEmpty(); }));
    // The target travels beside the message, not inside it, so it is checked apart from the
    // content. The body '[1, 2]' is valid JSON and therefore goes out as an array.
    EXPECT_EQ(sent.last().target, "s7");
    const QJsonObject content =
        sessiontest::object(sent.last().message).value("command").toObject().value("content").toObject();
    EXPECT_EQ(content, (QJsonObject {{"msg", "turn"}, {"body", QJsonArray {1, 2}}}));
}

// Follows the counts of three signals through repeated, negative and argument-free notifications,
// calling the bridge directly.
TEST_F(PageBridgeTest, CoursewarePageAndStepChangesAreFiltered)
{
    auto document = courseware(QStringLiteral("doc"));
    CefKVRDocJSSDK *bridge = document->bridge();
    QSignalSpy steps(bridge, &CefKVRDocJSSDK::signal_pageChangedPageIdAndStepId);
    QSignalSpy pages(bridge, &CefKVRDocJSSDK::signal_pageChanged);
    QSignalSpy counts(bridge, &CefKVRDocJSSDK::signal_pageChangedPageIdAndStepCount);
    QSignalSpy status(bridge, &CefKVRDocJSSDK::signal_jsPenetrateCmd);
    // Of these three calls the first alone gets through: the second repeats the pair 3, 2 and the
    // third has a negative step.
    bridge->notifyPageStepChanged(3, 2);
    bridge->notifyPageStepChanged(3, 2);
    bridge->notifyPageStepChanged(3, -1);
    EXPECT_EQ(steps.size(), 1);
    bridge->notifyPageChanged(3, 5);
    // The same pair passes again, since the page change in between has made the bridge forget the
    // last one; the count goes from 1 to 2.
    bridge->notifyPageStepChanged(3, 2);
    EXPECT_EQ(steps.size(), 2);
    // Without arguments there is no page or step count to report: signal_pageChanged reaches 2
    // while the count signal stays at 1.
    bridge->notifyPageChanged();
    EXPECT_EQ(counts.size(), 1);
    EXPECT_EQ(pages.size(), 2);
    bridge->notifyJsStatusCmd(0, 4, QStringLiteral("c"));
    // The first value goes in as 0 and comes out as 1; the other two pass unchanged.
    EXPECT_EQ(status.first(), (QVariantList {1, 4, "c"}));
}

TEST_F(PageBridgeTest, TheCoursewarePageReachesThePageChangeThroughBothObjects)
{
    auto document = courseware(QStringLiteral("doc"));
    CefKVRDocJSSDK *bridge = document->bridge();
    ASSERT_TRUE(qortest::waitUntil([&] { return bridge->msgCallback() == QLatin1String("onMsg"); }, 15000));
    QSignalSpy pages(bridge, &CefKVRDocJSSDK::signal_pageChanged);
    QSignalSpy counts(bridge, &CefKVRDocJSSDK::signal_pageChangedPageIdAndStepCount);
    QSignalSpy offsets(bridge, &CefKVRDocJSSDK::signal_updateScrollOffset);
    QSignalSpy heights(bridge, &CefKVRDocJSSDK::signal_updateCanvasArea);
    document->view()->executeJavaScript(QStringLiteral("webAdapter.notifyPageChanged();"
                                                       "webAdapter.notifyUpdateScrollOffset(12);"
                                                       "webAdapter.notifyUpdateCanvasArea(480);"));
    // The canvas height is the last of the three calls and calls arrive in order, so its signal
    // means that the page change and the scroll offset have been handled too.
    ASSERT_TRUE(heights.wait(10000));
    EXPECT_EQ(pages.size(), 1);
    EXPECT_TRUE(counts.isEmpty());
    EXPECT_EQ(offsets, (QList<QVariantList> {{12}}));
    EXPECT_EQ(heights.first(), (QVariantList {480}));
    // The form with two arguments, this time through the other object, raises both signals: the
    // count signal with 3 and 5, and the plain one for the second time.
    document->view()->executeJavaScript(QStringLiteral("KVRDocJSSDK.notifyPageChanged(3, 5);"));
    ASSERT_TRUE(counts.wait(10000));
    EXPECT_EQ(counts.first(), (QVariantList {3, 5}));
    EXPECT_EQ(pages.size(), 2);
}

TEST_F(PageBridgeTest, ACoursewarePageThatFailsOffersRetryButNoClose)
{
    auto document = std::make_unique<CefWebPPTAdapterAsync>(QStringLiteral("doc"), &window, 5);
    document->openPresentation(pages->url("/status/502"));
    window.show();
    CefWebView *view = document->view();
    QSignalSpy failed(document->bridge(), &CefWebAdapter::signal_loadFailed);
    ASSERT_TRUE(failed.wait(15000));
    // Until the error page is in place the element is missing, className is undefined and the
    // result an empty string, which is what the wait below goes by.
    auto buttonClass = [&](const char *id) {
        return evalValue(view, QStringLiteral("(document.getElementById('%1') || {}).className").arg(id)).toString();
    };
    ASSERT_TRUE(qortest::waitUntil([&] { return !buttonClass("retrybtn").isEmpty(); }, 15000));
    EXPECT_EQ(buttonClass("retrybtn"), "btn retry show");
    EXPECT_EQ(buttonClass("closebtn"), "btn close hide");
    // 30000 ms is the watchdog interval of a first load without a fixed time-out.
    EXPECT_EQ(document->bridge()->loadTimerInterval(), 30000);
}

// The adapter is destroyed between an evaluation and its answer while the bridge lives on. The
// result must be dropped and its callback left uncalled.
TEST_F(PageBridgeTest, AnEvaluationResultAfterTheCoursewareAdapterIsGoneIsDropped)
{
    CefWebView *view = newView();
    auto adapter = std::make_unique<CefWebPPTAdapterAsync>(QStringLiteral("doc"), &window, 5);
    // The bridge is built by hand on a view of the window rather than taken from the adapter, so
    // that destroying the adapter leaves bridge and view standing.
    auto *bridge = new CefKVRDocJSSDK(view, adapter.get());
    view->setup(bridge);
    ASSERT_TRUE(loadAndWait(view, pages->url("/courseware/index.html")));
    QStringList results;
    // The control: with the adapter alive the callback does run, so its silence later means
    // something.
    bridge->evalJavaScriptAsync(QStringLiteral("'kept'"), [&](const QVariant &result) { results << result.toString(); });
    ASSERT_TRUE(qortest::waitUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(results, QStringList {"kept"});
    qortest::LogCapture log;
    bridge->evalJavaScriptAsync(QStringLiteral("'late'"), [&](const QVariant &result) { results << result.toString(); });
    // No event loop runs between the request and this reset, so the answer finds the adapter
    // already gone. The document id is then empty instead of "doc".
    adapter.reset();
    EXPECT_EQ(bridge->getDocId(), QString());
    // The log line is the proof that the late answer has arrived; without this wait, unchanged
    // results could just mean it was still on its way.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("CefKVRDocJSSDK::OnResponse it's gone"); }));
    EXPECT_EQ(results, QStringList {"kept"});
}

TEST_F(PageBridgeTest, TheCoursewareUserHasClassMembersOnlyInAClass)
{
    signIn(QStringLiteral("teacher"), QStringLiteral("t9"), QStringLiteral("secret"));
    auto document = courseware(QStringLiteral("doc"));
    // Capturing starts after the sign-in and the opening of the document, so the token check
    // judges the log of getUser itself.
    qortest::LogCapture log;
    QJsonObject user = QJsonDocument::fromJson(document->bridge()->getUser().toUtf8()).object();
    // The page gets the token; the log line of the answer leaves it out.
    EXPECT_EQ(user.value("token"), "secret");
    EXPECT_TRUE(log.contains("ClientSchemeHandler::getUser()"));
    EXPECT_FALSE(log.contains("secret"));
    EXPECT_EQ(user.value("userId"), "t9");
    EXPECT_EQ(user.value("isTeacher"), true);
    EXPECT_EQ(user.value("type"), "thum");
    EXPECT_FALSE(user.contains("classId"));
    // The answer is put together at each call: the same bridge, asked again after the class is
    // entered, now adds the class members.
    enterClass({{"id", "c5"}, {"title", "T"}, {"institutionId", 3}, {"teacher_id", "t9"}});
    user = QJsonDocument::fromJson(document->bridge()->getUser().toUtf8()).object();
    EXPECT_EQ(user.value("classTitle"), "T");
    EXPECT_EQ(user.value("InstitutionId"), 3);
    EXPECT_EQ(document->bridge()->getDocId(), "doc");
}

TEST_F(PageBridgeTest, ADiceNumberWaitsForThePagesCallback)
{
    CefWebView *view = newView();
    auto *dice = new CefDiceWebAdapter(view, QStringLiteral("webAdapter"));
    view->setup(dice);
    ASSERT_TRUE(loadAndWait(view, pages->url("/courseware/index.html")));
    // Before the callback is known there is one waiting place, not a queue: 4 replaces 7, and 4 is
    // all the page gets.
    dice->setDiceNumber(7);
    dice->setDiceNumber(4);
    EXPECT_EQ(dice->cachedNumber(), 4);
    view->executeJavaScript(QStringLiteral("webAdapter.setCallback('diceNumber');"));
    ASSERT_TRUE(waitForLog(view, 1));
    EXPECT_EQ(pageLog(view).first(), (QJsonArray {"dice", 4}));
    // Zero means that nothing waits; delivery has emptied the place.
    EXPECT_EQ(dice->cachedNumber(), 0);
    QSignalSpy clicks(dice, &CefDiceWebAdapter::signal_userClick);
    // "animationstop" reports true and "animationrunning" false; any other text, such as
    // "spinning", raises no signal, so three calls leave two entries.
    dice->userClick(QStringLiteral("animationstop"));
    dice->userClick(QStringLiteral("spinning"));
    dice->userClick(QStringLiteral("animationrunning"));
    EXPECT_EQ(clicks, (QList<QVariantList> {{true}, {false}}));
}

// A number off the die waits like any other but never reaches the page, not even once the page
// names its callback; the next good number is the page's first.
TEST_F(PageBridgeTest, ANumberOffTheDieIsKeptButNeverDelivered)
{
    CefWebView *view = newView();
    auto *dice = new CefDiceWebAdapter(view, QStringLiteral("webAdapter"));
    view->setup(dice);
    ASSERT_TRUE(loadAndWait(view, pages->url("/courseware/index.html")));
    dice->setDiceNumber(7);
    EXPECT_EQ(dice->cachedNumber(), 7);
    dice->setCallback(QStringLiteral("diceNumber"));
    // Naming the callback delivers a waiting number, but 7 fails the range check and stays where
    // it is.
    EXPECT_EQ(dice->cachedNumber(), 7);
    dice->setDiceNumber(0);
    dice->setDiceNumber(3);
    ASSERT_TRUE(waitForLog(view, 1));
    // The whole log is compared: had 7 or 0 been delivered, it would stand before the 3.
    EXPECT_EQ(pageLog(view), (QJsonArray {QJsonArray {"dice", 3}}));
}

// Stands in for the business service: hands out the key a test sets and records the institution it
// was asked for. An empty key, the state at the start, acts as a refusal.
class KeyService : public contexttest::ScriptedService
{
public:
    QString key;
    QString institution;
    QString largeClassGetSignInKey(const QString &, const QString &, const QString &institutionId,
                                   const QString &) override
    {
        institution = institutionId;
        return key;
    }
};

TEST_F(PageBridgeTest, SignInParametersAreAJsonObjectAndRequestsWaitForThePageCall)
{
    // The replacement takes over the scripted replies of the fixture's service, because signing in
    // and entering the class below go through the new one.
    auto keys = std::make_unique<KeyService>();
    keys->userConfig = service->userConfig;
    keys->classConfig = service->classConfig;
    keys->classRawReply = service->classRawReply;
    // The context takes ownership in the next line; this plain pointer lets the test change the
    // key later and is good as long as the context keeps the service.
    KeyService *keyService = keys.get();
    context()->replaceBusinessService(std::move(keys));
    signIn(QStringLiteral("teacher"), QStringLiteral("t1"), QStringLiteral("to\"k"));
    enterClass({{"id", "c1"}, {"title", "T"}, {"institutionId", 7}});
    CefWebView *view = newView();
    auto *signInBridge = new CefSignInWebAdapter(view, QStringLiteral("webAdapter"));
    view->setup(signInBridge);
    // Installs itself as the window host for its lifetime and puts the earlier host back at the
    // end, so that toasts are recorded instead of shown.
    struct ToastHost : WindowHost
    {
        // Initialised before the constructor body runs, so it holds the earlier host; read after
        // setWindowHost it would be this object itself.
        WindowHost *previous = &windowHost();
        QList<QVariantList> toasts;
        ToastHost() { setWindowHost(this); }
        ~ToastHost() override { setWindowHost(previous); }
        int showToast(EToastTipType, const QString &text, int durationMs) override
        {
            toasts.append({text, durationMs});
            return toasts.size();
        }
    } host;
    // A refused key tells the teacher and gives the page no parameters.
    EXPECT_EQ(signInBridge->getRollcallParams(), QString());
    EXPECT_EQ(host.toasts, (QList<QVariantList> {{"largeclassTeacherGetSignIDError", 3000}}));
    // From here on the key request succeeds. The quotes in key and token would break the
    // parameters if they were pasted together as text.
    keyService->key = QStringLiteral("k\"1");
    // The browser's roll-call page and its key request name the application id as the
    // institution, "0" without one; the class's own institution (7) is not it.
    struct AppCase { const char *appId; const char *institution; };
    for (const AppCase &c : {AppCase {"", "0"}, AppCase {"app9", "app9"}}) {
        context()->setAppId(QString::fromLatin1(c.appId));
        const QJsonObject params = QJsonDocument::fromJson(signInBridge->getRollcallParams().toUtf8()).object();
        EXPECT_EQ(keyService->institution, c.institution) << c.appId;
        EXPECT_EQ(params.value("institution_id"), c.institution) << c.appId;
        EXPECT_EQ(params.value("lesson_id"), context()->getCurrentClass()->getClassUniqueId()) << c.appId;
        EXPECT_EQ(params.value("key"), "k\"1");
        EXPECT_EQ(params.value("token"), "to\"k");
        EXPECT_EQ(params.value("duration"), "10");
    }
    // Still the one toast of the refused key: the two successful requests add none.
    EXPECT_EQ(host.toasts.size(), 1);
    struct Case { const char *setting; int duration; };
    // An empty or negative setting falls back to 10, while "abc" reads as 0 and stays 0: zero is
    // not treated as missing.
    for (const Case &c : {Case {"-5", 10}, Case {"abc", 0}, Case {"", 10}, Case {"30", 30}}) {
        context()->setConfigValue(QStringLiteral("signinDuration"), QString::fromLatin1(c.setting));
        EXPECT_EQ(signInBridge->signinDuration(), c.duration) << c.setting;
    }
    QSignalSpy started(signInBridge, &CefSignInWebAdapter::signal_startSignIn);
    signInBridge->startSignIn(5);
    // The signal must not come from within the page's call; it follows from the event loop, which
    // the wait below runs.
    EXPECT_TRUE(started.isEmpty());
    ASSERT_TRUE(started.wait(5000));
    EXPECT_EQ(started.first(), (QVariantList {5}));
}

TEST_F(PageBridgeTest, TheCloudBoxOpensDocumentsForTeachersOnly)
{
    CefWebView *view = newView();
    auto *cloudbox = new CefCloudboxWebAdapter(view);
    view->setup(cloudbox);
    QSignalSpy hides(cloudbox, &CefCloudboxWebAdapter::signal_cloudboxShouldHide);
    QSignalSpy opened(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineDoc);
    QSignalSpy openedNew(NotificationCenter::instance(), &NotificationCenter::signal_openOnlineNewDoc);
    // Nobody is signed in yet: the box is still asked to hide, but no document is opened.
    cloudbox->openOnlineDocument(QStringLiteral("p"), QStringLiteral("n"));
    EXPECT_EQ(hides.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
    signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
    cloudbox->openOnlineDocument(QStringLiteral("p"), QStringLiteral("n"));
    // The backups' JSON decides the route. An array goes out with the ordinary open signal,
    // reduced to its strings, so ["a",1,"b"] gives a and b; an object goes out with the
    // new-document signal as the text it came in.
    cloudbox->openOnlineDocumentWithBackups(QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("[\"a\",1,\"b\"]"));
    cloudbox->openOnlineDocumentWithBackups(QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("{\"x\":1}"));
    ASSERT_EQ(opened.size(), 2);
    // The plain call shares the signal with the array form and carries an empty backup list.
    EXPECT_EQ(opened[0][2].toStringList(), QStringList());
    EXPECT_EQ(opened[1][2].toStringList(), (QStringList {"a", "b"}));
    ASSERT_EQ(openedNew.size(), 1);
    EXPECT_EQ(openedNew[0][2].toString(), "{\"x\":1}");
    struct Case { const char *name; int kind; };
    // The kind follows the extension whatever its case; .docx and .wps share one.
    for (const Case &c : {Case {"A.DOCX", 12}, Case {"b.pptx", 5}, Case {"C.PDF", 2}, Case {"d.wps", 12}})
        EXPECT_EQ(CefCloudboxWebAdapter::documentKind(QString::fromLatin1(c.name)), c.kind) << c.name;
}

// The file selection is announced by the bridge itself, the start and the result of an upload by
// the notification centre.
TEST_F(PageBridgeTest, TheCloudBoxPassesUploadEventsOn)
{
    CefWebView *view = newView();
    auto *cloudbox = new CefCloudboxWebAdapter(view);
    view->setup(cloudbox);
    QSignalSpy before(NotificationCenter::instance(), &NotificationCenter::signal_beforeUploadFile);
    QSignalSpy after(NotificationCenter::instance(), &NotificationCenter::signal_afterUploadFile);
    QSignalSpy selecting(cloudbox, &CefCloudboxWebAdapter::signal_beforeUploadFileSelecting);
    cloudbox->beforeUploadFileSelecting();
    cloudbox->onBeforeUploadFile(QStringLiteral("g1"));
    // The result arrives as one JSON text and leaves as separate values in the order status, name,
    // address, GUID; docid and the error text are not among them.
    cloudbox->onUploadFileResult(QStringLiteral(R"({"docid":"d1","docurl":"http://127.0.0.1/d1","docname":"A.PDF",)"
                                                R"("errormsg":"","docGUID":"g1","status":1})"));
    EXPECT_EQ(selecting.size(), 1);
    EXPECT_EQ(before, (QList<QVariantList> {{"g1"}}));
    EXPECT_EQ(after, (QList<QVariantList> {{1, "A.PDF", "http://127.0.0.1/d1", "g1"}}));
}

} // namespace
