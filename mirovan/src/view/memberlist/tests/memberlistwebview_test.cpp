// The large-class member list: the member model's rows and order, and the member page view
// against the stub member page: whole lists with mute lists, arrivals and departures, mute
// results, the large-class limits, the mask, the page address and the experience lesson's mute.
#include "view/chatviews/tests/ChatTestSupport.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/MemberListWebAdapter.h"
#include "controller/classcontroller/ClassController.h"
#include "model/ClassEntry.h"
#include "plugins/LargeClassStudentInfo.h"
#include "utils/utility/Utility.h"
#include "view/memberlist/MemberListMaskView.h"
#include "view/memberlist/MemberListWebView.h"

#include "ChatPageServer.h"

#include <QJsonArray>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

using qortest::waitUntil;

// Makes a record for the model itself, without going through the view. The flags default to false,
// so a test names only the state it is about.
LargeClassStudent student(const QString &uid, bool muted = false, bool talking = false, bool canTalk = false)
{
    LargeClassStudent s;
    s.uid = uid;
    s.uname = QStringLiteral("Name ") + uid;
    s.muted = muted;
    s.talking = talking;
    s.canTalk = canTalk;
    return s;
}

// The counterpart of student() for what the view receives. Name and avatar follow from the uid, so
// the same uid in two lists gives equal members and counts as no change.
OnlineMemberItem member(const QString &uid, bool handup = false)
{
    OnlineMemberItem m;
    m.userId = uid;
    m.userName = QStringLiteral("Name ") + uid;
    m.avatar = QStringLiteral("http://a/") + uid + QStringLiteral(".png");
    m.handup = handup;
    return m;
}

OnlineMemberItem withAvatar(OnlineMemberItem m, const QString &avatar)
{
    m.avatar = avatar;
    return m;
}

// The uids of the rows of a member data text (single-quoted script object).
QStringList rowIds(const QString &text)
{
    // Swapping the quotes turns the script object into JSON. This works only while no value holds
    // a quote of its own; a text that does not parse gives an empty list.
    QString json = text;
    json.replace(QLatin1Char('\''), QLatin1Char('"'));
    QStringList ids;
    for (const QJsonValue &row : QJsonDocument::fromJson(json.toUtf8()).object().value("data").toArray())
        ids << row.toObject().value("uid").toString();
    return ids;
}

// The rows are ranked, not kept as added: A, B, C and D go in, then talking B leads, followed by
// muted A, D who may talk, and plain C.
TEST(LargeClassStudentInfo, RowsPutTalkingFirstAndLeaveOutOfflineStudents)
{
    LargeClassStudentInfo *info = LargeClassStudentInfo::instance();
    info->clear();
    EXPECT_EQ(info->memberDataJs(), QStringLiteral("{\"data\":[]}"));
    info->addStudent(student("A", true));
    info->addStudent(student("B", false, true));
    info->addStudent(student("C"));
    info->addStudent(student("D", false, false, true));
    EXPECT_EQ(rowIds(info->memberDataJs()), (QStringList{"B", "A", "D", "C"}));
    info->setOnline("A", false);
    EXPECT_EQ(rowIds(info->memberDataJs()), (QStringList{"B", "D", "C"}));
    // Going offline takes away the row but not the record, so all four students are still in the
    // order.
    EXPECT_EQ(info->order().size(), 4);
    // An empty uid addresses the whole class; A is checked too because it is offline at this
    // point.
    info->setHandup(QString(), true);
    EXPECT_TRUE(info->isHandup("C") && info->isHandup("A"));

    // Names travel in Base64, ids and avatars escaped: the row stays one script object.
    info->clear();
    // The id would close a quoted string and start a call of its own, and the avatar holds a "%1"
    // that a later arg call could take for a place marker. Both have to arrive as plain text.
    LargeClassStudent odd = student("x'); alert(1); ('");
    odd.uname = QStringLiteral("O'Brien 李");
    odd.avatar = QStringLiteral("http://a/%1'.png");
    info->addStudent(odd);
    WebKitView view;
    // Evaluating the text in a real page shows that it parses as one object. The id and the avatar
    // come back as given, the name in its Base64 form.
    const QVariant rows = view.page()->mainFrame()->evaluateJavaScript(QStringLiteral("var o=%1;o.data[0].uid+'|'+o.data[0].avatar+'|'+o.data[0].uname").arg(info->memberDataJs()));
    EXPECT_EQ(rows.toString(), odd.uid + "|" + odd.avatar + "|" + base64EncodeText(odd.uname));
    info->clear();
}

// Runs the view against a local page that records each native call in "calls", with function name
// and arguments, and keeps the shown list in "rows". The tests read both by script. The member
// model is shared by the whole process, so it is emptied before and after each test.
class MemberListTest : public chattest::ChatFixture
{
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        ASSERT_TRUE(pages.start());
        LargeClassStudentInfo::instance()->clear();
        LargeClassStudentInfo::instance()->setChatBlocked(false);
        LargeClassStudentInfo::instance()->setTalkBlocked(false);
    }
    void TearDown() override
    {
        // The view goes first, so it no longer exists when the model is cleared and the base
        // fixture is taken down.
        list.reset();
        LargeClassStudentInfo::instance()->clear();
        ChatFixture::TearDown();
    }

    // Joins as a teacher, loads the page and returns once the page's own first refresh is over.
    // Without that last wait the refresh could land among the calls a test is counting.
    void open(int lessonType = 0)
    {
        join(QStringLiteral("teacher"), QStringLiteral("t1"), QStringLiteral("largeClass"), lessonType);
        list = std::make_unique<MemberListWebView>();
        list->resize(300, 500);
        ASSERT_TRUE(list->initialize());
        // As the explore frame wires it.
        OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator();
        QObject::connect(members, SIGNAL(sigUnspeakOpResult(QString, QString, int)), list.get(),
                         SLOT(slotUnspeakOpResult(QString, QString, int)));
        // The spy has to exist before the load starts, or an early end would be missed.
        QSignalSpy loaded(list->webView(), &WebKitView::loadFinished);
        list->loadPage(pages.url(QStringLiteral("127.0.0.1"), QStringLiteral("memberlist.html?lesson=1")));
        ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }, 20000));
        // The page asked for the user list; its refresh pushes the (empty) list.
        ASSERT_TRUE(waitUntil([&] { return functions().contains(QStringLiteral("setStudentInfoEx")); }));
        // Empties the record, so a test starts with only the calls it causes itself.
        js(QStringLiteral("calls.length=0"));
    }
    QString js(const QString &script)
    {
        return list->webView()->page()->mainFrame()->evaluateJavaScript(script).toString();
    }
    QStringList functions()
    {
        // Without calls the joined text is empty; skipping empty parts makes that an empty list
        // instead of a list with one empty name.
        return js(QStringLiteral("calls.map(function(c){return c.fn;}).join(',')")).split(',', Qt::SkipEmptyParts);
    }
    QString argsOf(const QString &fn)
    {
        // Arguments are joined by '|' and calls by ';': f(1,2) followed by f(3) reads "1|2;3". A
        // test that splits at ';' relies on arguments without one.
        return js(QStringLiteral("calls.filter(function(c){return c.fn=='%1';}).map(function(c){return c.args.join('|');})"
                                 ".join(';')")
                      .arg(fn));
    }
    // A star marks a muted row, so "s2*,s1" is muted s2 before s1. The page holds the mute state
    // as the text 'true', not as a boolean.
    QString rows() { return js(QStringLiteral("rows.map(function(r){return r.uid+(r.muted=='true'?'*':'');}).join(',')")); }

    qortest::ChatPageServer pages;
    // Declared after the page server, so it is destroyed before it even when nothing has reset it.
    std::unique_ptr<MemberListWebView> list;
};

TEST_F(MemberListTest, WholeListsCarryTheirMuteListsToThePage)
{
    open();
    struct Step
    {
        QVector<OnlineMemberItem> members;
        QString unspeak;
        QString rows;
        bool pushed;
    };
    // Each step is compared with the state the previous one left. A repeated list is not pushed,
    // nor is one that differs in an avatar alone. The id "0" in the mute list mutes every member,
    // and muted members come first, so s2 leads while it is the only one.
    const Step steps[] = {
        {{member("s1"), member("s2"), member("s3")}, "[\"s2\"]", "s2*,s1,s3", true},
        {{member("s1"), member("s2"), member("s3")}, "[\"s2\"]", "s2*,s1,s3", false}, // nothing changed
        {{withAvatar(member("s1"), "http://b/new.png"), member("s2"), member("s3")}, "[\"s2\"]", "s2*,s1,s3", false},
        {{member("s1"), member("s2"), member("s3")}, "[\"0\"]", "s1*,s2*,s3*", true},
        {{member("s1"), member("s3", true)}, "[]", "s1,s3", true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.rows.toStdString());
        js(QStringLiteral("calls.length=0"));
        list->onRecvOnlineMembersList(s.members, s.unspeak);
        EXPECT_EQ(functions().contains(QStringLiteral("setStudentInfoEx")), s.pushed);
        // Checked for the steps without a push as well: the page must still show the rows it had.
        EXPECT_EQ(rows(), s.rows);
    }
    // The last mute list was empty, which lifts the whole-class mute of the step before it.
    EXPECT_FALSE(list->isAllMuted());
}

// Members and mute list may come in separate messages. Each half alone changes nothing on the
// page; the half that completes the pair triggers one push with both.
TEST_F(MemberListTest, PartialUpdatesReachThePageOnceMembersAndMuteListAreBothTaken)
{
    open();
    list->onRecvOnlineMembersList({member("s1")}, QStringLiteral("[]"));
    // A whole list brings both halves, so nothing is pending when the steps begin.
    ASSERT_EQ(list->dataFlags(), 0);
    const auto unspeakList = [&](const QString &text) {
        // The slot is reached by name, which does not depend on its access level. View and test
        // share a thread, so it has run when the call returns.
        QMetaObject::invokeMethod(list.get(), "slotUnspeakList", Q_ARG(QString, text));
    };
    // The steps form two pairs: members then mute list, and mute list then members. Only the
    // second of each pair may reach the page, whichever half it is.
    const struct
    {
        std::function<void()> step;
        QStringList calls;
        QString rows;
    } steps[] = {
        {[&] { list->slotRecvOnlineMembers({member("12"), member("34"), member("56")}); }, {}, "s1"},
        // Spaces in the list are dropped; the muted keep their places, the others go last.
        {[&] { unspeakList(QStringLiteral("[\"12\", \"34\"]")); }, {"setStudentInfoEx"}, "12*,34*,s1,56"},
        {[&] { unspeakList(QStringLiteral("[\"0\"]")); }, {}, "12*,34*,s1,56"},
        // The whole-class mute reaches the page before the list.
        {[&] { list->slotRecvOnlineMembers({member("78")}); },
         {"setMsgAuthResult", "setStudentInfoEx"},
         "s1*,12*,34*,56*,78*"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.rows.toStdString());
        js(QStringLiteral("calls.length=0"));
        s.step();
        EXPECT_EQ(functions(), s.calls);
        EXPECT_EQ(rows(), s.rows);
    }
    EXPECT_TRUE(list->isAllMuted());
    // A result for the whole class carries the uid "0" together with toAll; one for a single
    // student carries that student's uid and toAll "false".
    EXPECT_EQ(argsOf(QStringLiteral("setMsgAuthResult")),
              QStringLiteral("{\"uid\":\"0\",\"toAll\":\"true\",\"mute\":\"true\",\"error\":\"false\"}"));
}

TEST_F(MemberListTest, ArrivalsDeparturesAndMuteResults)
{
    open();
    // The class is muted from the start, so that the arrival below has a mute to inherit.
    list->onRecvOnlineMembersList({member("s1")}, "[\"0\"]");
    js(QStringLiteral("calls.length=0"));
    QMetaObject::invokeMethod(list.get(), "slotMemberEnterRoom", Q_ARG(OnlineMemberItem, member("s2")));
    QMetaObject::invokeMethod(list.get(), "slotMemberOffline", Q_ARG(QString, "s1"), Q_ARG(bool, true));
    // This uid is not in the list, so its departure is not passed on: three events give two
    // messages.
    QMetaObject::invokeMethod(list.get(), "slotMemberOffline", Q_ARG(QString, "nobody"), Q_ARG(bool, false));
    const QString changes = argsOf(QStringLiteral("setStudentStatusEx"));
    const QStringList parts = changes.split(';');
    ASSERT_EQ(parts.size(), 2) << changes.toStdString();
    const QJsonObject in = QJsonDocument::fromJson(parts.at(0).toUtf8()).object();
    EXPECT_EQ(in.value("type").toString(), QStringLiteral("in"));
    EXPECT_EQ(in.value("data").toObject().value("uid").toString(), QStringLiteral("s2"));
    EXPECT_EQ(in.value("data").toObject().value("muted").toString(), QStringLiteral("true")); // the class is muted
    EXPECT_EQ(in.value("data").toObject().value("uname").toString(), base64EncodeText(QStringLiteral("Name s2")));
    EXPECT_EQ(QJsonDocument::fromJson(parts.at(1).toUtf8()).object().value("type").toString(), QStringLiteral("out"));

    // Unmuting the class: the result goes to the page and every member follows.
    QMetaObject::invokeMethod(list.get(), "slotUnspeakOpResult", Q_ARG(QString, "0"), Q_ARG(QString, "disable"),
                              Q_ARG(int, 1));
    // The last argument of the result tells success (1) from failure (0). A successful "disable"
    // for "0" clears the class flag and also the mute of each member, here of s2, who came in
    // muted.
    EXPECT_FALSE(list->isAllMuted());
    LargeClassStudent s2;
    ASSERT_TRUE(LargeClassStudentInfo::instance()->getStudent("s2", s2));
    EXPECT_FALSE(s2.muted);
    // A failed single mute is shown as an error and changes nothing.
    QMetaObject::invokeMethod(list.get(), "slotUnspeakOpResult", Q_ARG(QString, "s2"), Q_ARG(QString, "enable"),
                              Q_ARG(int, 0));
    ASSERT_TRUE(LargeClassStudentInfo::instance()->getStudent("s2", s2));
    EXPECT_FALSE(s2.muted);
    // The text also holds the earlier result for the class, so only its end is compared. The
    // failed request keeps "mute" at the wanted value and is marked by "error".
    EXPECT_TRUE(argsOf(QStringLiteral("setMsgAuthResult")).endsWith(QStringLiteral("{\"uid\":\"s2\",\"toAll\":\"false\",\"mute\":\"true\",\"error\":\"true\"}")));
}

TEST_F(MemberListTest, LargeClassLimitsStopAndAllowTalkAndChat)
{
    open();
    // Three members and this client: 4 online.
    const QVector<OnlineMemberItem> three{member("s1"), member("s2"), member("s3")};
    // With 4 online a limit of 4 still allows and a limit of 3 stops, so only a count above the
    // limit counts. An empty text, "0" and "abc" all stop at once. Stopping talk takes two calls,
    // stopping chat one.
    const struct
    {
        QString talkLimit;
        QString chatLimit;
        QStringList calls;
    } cases[] = {
        {"", "", {"setIsAllowTalk", "switchMic", "setIsAllowChat"}}, // neither configured: both stop
        {"0", "abc", {"setIsAllowTalk", "switchMic", "setIsAllowChat"}},
        {"10", "2", {"setIsAllowChat"}},
        {"4", "4", {}},
        {"3", "10", {"setIsAllowTalk", "switchMic"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.talkLimit + "/" + c.chatLimit).toStdString());
        context()->setConfigValue(QStringLiteral("large_stop_connect_student"), c.talkLimit);
        context()->setConfigValue(QStringLiteral("large_stop_talk_student"), c.chatLimit);
        // Each case starts with no members and nothing blocked. The page is told only when a block
        // changes, so one left over from the case before would swallow an expected call.
        LargeClassStudentInfo::instance()->clear();
        LargeClassStudentInfo::instance()->setTalkBlocked(false);
        LargeClassStudentInfo::instance()->setChatBlocked(false);
        js(QStringLiteral("calls.length=0"));
        list->onRecvOnlineMembersList(three, QStringLiteral("[]"));
        QStringList limits = functions();
        // The list push comes with the new members in each case and says nothing about the limits;
        // what remains must match in order too.
        limits.removeAll(QStringLiteral("setStudentInfoEx"));
        EXPECT_EQ(limits, c.calls);
    }
    // These lines look at the last case, 3/10: its 4 online are over the talk limit but under the
    // chat limit.
    EXPECT_EQ(argsOf(QStringLiteral("setIsAllowTalk")), QStringLiteral("{\"status\":\"false\"}"));
    EXPECT_TRUE(LargeClassStudentInfo::instance()->isTalkBlocked());
    EXPECT_FALSE(LargeClassStudentInfo::instance()->isChatBlocked());
    // Back under the talk limit with one member (2 online): talking is allowed again, once.
    js(QStringLiteral("calls.length=0"));
    list->onRecvOnlineMembersList({member("s1")}, QStringLiteral("[]"));
    EXPECT_EQ(argsOf(QStringLiteral("setIsAllowTalk")), QStringLiteral("{\"status\":\"true\"}"));
    // Chat was not blocked under its limit of 10, so there is nothing to allow again.
    EXPECT_FALSE(functions().contains(QStringLiteral("setIsAllowChat")));
    EXPECT_FALSE(LargeClassStudentInfo::instance()->isTalkBlocked());
}

TEST_F(MemberListTest, TheClassStatusReachesThePageAndAnEndedClassTakesHandsAndTalk)
{
    open();
    // This member starts with a raised hand and the right to talk, so that the end of the class
    // has both to take away.
    OnlineMemberItem speaker = member("s1", true);
    speaker.canTalk = true;
    list->onRecvOnlineMembersList({speaker, member("s2", true)}, QStringLiteral("[]"));
    // The accepted stream makes s1 count as talking. It is sent after the list, when s1 is already
    // in the model.
    emit NotificationCenter::instance()->signal_userStreamAuthorizationAccept(QStringLiteral("s1"), StreamTypeVideoAudio);
    ClassEntry *entry = context()->getCurrentClass();
    // The ended class has to come last: it clears the hands and the talk that the cases before it
    // must still find.
    const struct
    {
        bool withClass;
        int status;
        QString shown;
        bool ended;
    } cases[] = {
        {false, 0, "0", false}, // no class at all
        {true, 2, "2", false},
        {true, 3, "3", true},
    };
    LargeClassStudentInfo *info = LargeClassStudentInfo::instance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        entry->setStatus(c.status);
        js(QStringLiteral("calls.length=0"));
        // A null class is shown to the page as "0" and does not count as ended, so hands and talk
        // stay.
        list->slotMLWClassstatusChanged(c.withClass ? entry : nullptr);
        EXPECT_EQ(argsOf(QStringLiteral("updateClassStatus")), c.shown);
        // The end of the class changes the rows themselves, so the list is pushed again along with
        // the status.
        EXPECT_EQ(functions().contains(QStringLiteral("setStudentInfoEx")), c.ended);
        EXPECT_EQ(info->isHandup(QStringLiteral("s2")), !c.ended);
        EXPECT_EQ(info->canTalk(QStringLiteral("s1")), !c.ended);
        EXPECT_EQ(info->isTalking(QStringLiteral("s1")), !c.ended);
    }
}

TEST_F(MemberListTest, ALoadThatEndsAfterUnloadIsIgnored)
{
    open();
    list->unload();
    qortest::LogCapture log;
    // Plays a load end that was already on its way when unload ran. It must neither be logged as a
    // good load nor bring up the mask.
    QMetaObject::invokeMethod(list.get(), "loadFinished", Q_ARG(bool, true));
    EXPECT_FALSE(log.contains(QStringLiteral("MemberListWebView load ok")));
    EXPECT_TRUE(list->maskView()->isHidden());
    // A second initialize keeps the one page and its partner.
    WebKitView *view = list->webView();
    MemberListWebAdapter *adapter = list->webAdapter();
    // A repeated call reports success without building anew, so pointers taken earlier stay valid.
    EXPECT_TRUE(list->initialize());
    EXPECT_EQ(list->webView(), view);
    EXPECT_EQ(list->webAdapter(), adapter);
}

TEST_F(MemberListTest, TheMaskCoversTheListUntilTheChatLogsIn)
{
    open();
    list->setShown(true);
    ASSERT_NE(list->maskView(), nullptr);
    EXPECT_TRUE(list->maskView()->isVisible());
    EXPECT_EQ(list->maskView()->text(), QStringLiteral("Waiting to enter the classroom..."));
    EXPECT_EQ(list->maskView()->geometry(), list->rect());
    // Its picture plays without end, whatever loop count the file carries.
    QMovie *movie = nullptr;
    // Takes the first label that has a movie; the mask may hold other labels, such as the one for
    // its text.
    for (QLabel *label : list->maskView()->findChildren<QLabel *>())
        movie = movie ? movie : label->movie();
    ASSERT_NE(movie, nullptr);
    // Asking for the class by name avoids the need for its declaration here.
    EXPECT_TRUE(movie->inherits("LoopMovie"));
    EXPECT_EQ(movie->state(), QMovie::Running);
    QMetaObject::invokeMethod(list.get(), "slotChatLogInSuccess");
    EXPECT_FALSE(list->maskView()->isVisible());
    // Hiding and showing again proves that the login is remembered, not just that the mask was
    // hidden once.
    list->setShown(false);
    list->setShown(true);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(list->maskView()->isVisible()) << "logged in: the list without the mask";
    // One member goes in first, so that the empty order after the disconnect shows that the model
    // was really cleared.
    list->onRecvOnlineMembersList({member("s1")}, QStringLiteral("[]"));
    QMetaObject::invokeMethod(list.get(), "slotChatDisconnect");
    EXPECT_TRUE(list->maskView()->isVisible());
    EXPECT_EQ(list->maskView()->text(), QStringLiteral("Network is anormal,please wait"));
    EXPECT_TRUE(LargeClassStudentInfo::instance()->order().isEmpty());
    list->setShown(false);
    EXPECT_FALSE(list->maskView()->isVisible());
    // Shown again before a new login: the same text.
    list->setShown(true);
    EXPECT_TRUE(list->maskView()->isVisible());
    EXPECT_EQ(list->maskView()->text(), QStringLiteral("Network is anormal,please wait"));
}

TEST_F(MemberListTest, ThePageAddressIsAlwaysFollowedByTheMarker)
{
    open();
    // The marker is added without a look at what the address already has, so the second one ends
    // with it twice. Its "%201" must come through untouched, although QString::arg would read
    // "%20" as a place marker.
    const struct
    {
        QString given;
        QString loaded;
    } cases[] = {
        {"http://127.0.0.1:1/m.html?a=1", "http://127.0.0.1:1/m.html?a=1&pcnewarch=1"},
        {"http://127.0.0.1:1/m.html?a=%201&pcnewarch=1", "http://127.0.0.1:1/m.html?a=%201&pcnewarch=1&pcnewarch=1"},
    };
    for (const auto &c : cases) {
        list->loadPage(c.given);
        // The address is set by loadPage itself, so nothing has to be served or waited for here.
        EXPECT_EQ(list->pageUrl(), c.loaded);
    }
    list->unload();
}

TEST_F(MemberListTest, BadGatewaySwitchesToTheAlternativeHostOnce)
{
    open();
    context()->setConfigValue(QStringLiteral("memberPageHost"), QStringLiteral("127.0.0.1"));
    context()->setConfigValue(QStringLiteral("memberPageAltHost"), QStringLiteral("localhost"));
    // The switch marks an address that is already marked: "x=1" becomes "x=1&pcnewarch=1" on the
    // first load and gets the marker once more on the second. Without a switch there is one
    // marker.
    const struct
    {
        QString startHost;
        QString finalHost;
        QString finalQuery;
    } cases[] = {
        {"127.0.0.1", "localhost", "x=1&pcnewarch=1&pcnewarch=1"},
        {"localhost", "localhost", "x=1&pcnewarch=1"}, // already the alternative host: no switch
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.startHost.toStdString());
        // Only the start host answers with the bad gateway status, so after a switch the same page
        // loads normally from the other host.
        pages.setBadGatewayHost(c.startHost);
        reports.clear();
        qortest::LogCapture log;
        list->loadPage(pages.url(c.startHost, QStringLiteral("memberlist.html?x=1")));
        ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("MemberListWebView load ok")); }, 30000));
        EXPECT_EQ(QUrl(list->pageUrl()).host(), c.finalHost);
        EXPECT_EQ(QUrl(list->pageUrl()).query(), c.finalQuery);
        const bool switched = c.finalHost != c.startHost;
        EXPECT_EQ(log.contains(QStringLiteral("MemberListWebView::pageLoadFinished: Bad Gateway Error")), switched);
        // The switch is also reported with both hosts. Other reports may be in the list as well,
        // so one match is enough.
        EXPECT_EQ(std::any_of(reports.cbegin(), reports.cend(),
                              [&](const QVariantMap &fields) {
                                  return fields.value(QStringLiteral("from_url")) == c.startHost &&
                                         fields.value(QStringLiteral("to_url")) == c.finalHost;
                              }),
                  switched);
    }
    pages.setBadGatewayHost(QString());
    list->unload();
}

// A finished reply with an HTTP status, asked for by the given object (a page's frame).
class StatusReply : public QNetworkReply
{
public:
    // A finished reply without network traffic, carrying only address, status and originating
    // object. The setters used here are protected in QNetworkReply, which is why it takes a
    // subclass.
    StatusReply(int status, QObject *origin)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:1/list.js")));
        request.setOriginatingObject(origin);
        setRequest(request);
        setUrl(request.url());
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        open(ReadOnly);
        setFinished(true);
    }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

TEST_F(MemberListTest, BadGatewayCountsOnlyThisPagesRepliesAlsoAfterTheRetry)
{
    open();
    context()->setConfigValue(QStringLiteral("memberPageHost"), QStringLiteral("127.0.0.1"));
    context()->setConfigValue(QStringLiteral("memberPageAltHost"), QStringLiteral("localhost"));
    // The failure page's retry loads through the partner, which moves the page onto the network
    // that every bridge page shares.
    QSignalSpy loaded(list->webView(), &WebKitView::loadFinished);
    QMetaObject::invokeMethod(list.get(), "reload");
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }, 20000));
    QNetworkAccessManager *network = list->webView()->page()->networkAccessManager();
    // The first case depends on this: only on the shared network can another page's reply reach
    // this view at all.
    ASSERT_EQ(network, WebAdapter::sharedNetworkAccessManager());
    QObject otherPage;
    // A child of the web view stands in for the page's frame; a request that comes from it counts
    // as the page's own.
    QObject ownFrame(list->webView());
    const struct
    {
        const char *name;
        QObject *origin;
        bool switched;
    } cases[] = {
        {"another page's request", &otherPage, false},
        {"a request of this page", &ownFrame, true}, // last: the switch then runs
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StatusReply reply(502, c.origin);
        qortest::LogCapture log;
        // Emitting the signal by hand delivers the reply as the network would. The load end that
        // follows makes the view act on the statuses it has seen.
        emit network->finished(&reply);
        QMetaObject::invokeMethod(list.get(), "loadFinished", Q_ARG(bool, true));
        EXPECT_EQ(log.contains(QStringLiteral("MemberListWebView::pageLoadFinished: Bad Gateway Error")), c.switched);
    }
    list->unload();
}

TEST_F(MemberListTest, AnUnloadBeforeTheHostSwitchKeepsThePageAway)
{
    open();
    context()->setConfigValue(QStringLiteral("memberPageHost"), QStringLiteral("127.0.0.1"));
    context()->setConfigValue(QStringLiteral("memberPageAltHost"), QStringLiteral("localhost"));
    const QString before = list->pageUrl();
    // This reply names no originating object and still counts, on the network the page has after a
    // plain open.
    StatusReply reply(502, nullptr);
    emit list->webView()->page()->networkAccessManager()->finished(&reply);
    qortest::LogCapture log;
    QMetaObject::invokeMethod(list.get(), "loadFinished", Q_ARG(bool, true));
    // The switch is logged at once but carried out from a timer, which leaves the gap in which
    // unload is called.
    ASSERT_TRUE(log.contains(QStringLiteral("MemberListWebView::pageLoadFinished: Bad Gateway Error")));
    list->unload();
    // Started after the switch's own timer with the same delay, so it runs after it.
    bool passed = false;
    QTimer::singleShot(1, list.get(), [&passed] { passed = true; });
    ASSERT_TRUE(waitUntil([&] { return passed; }));
    // The address stays what it was before: the pending switch has neither changed it nor started
    // a load.
    EXPECT_EQ(list->pageUrl(), before);
    EXPECT_FALSE(log.contains(QStringLiteral("MemberListWebView new load url:")));
}

TEST_F(MemberListTest, ARefreshTellsThePageWhatTheClassControllerKnows)
{
    open();
    list->onRecvOnlineMembersList({member("s1")}, QStringLiteral("[\"0\"]"));
    // Talking on stage was switched on before this view heard of it.
    context()->getClassController()->setStreamTalkEnabled(true);
    js(QStringLiteral("calls.length=0"));
    list->webAdapter()->getUserList();
    // The list is the last call of the refresh, so once it is there the others have arrived too.
    ASSERT_TRUE(waitUntil([&] { return functions().contains(QStringLiteral("setStudentInfoEx")); }));
    // Class status, mute and talk state go ahead of the list, so the page knows them when it
    // receives the rows.
    EXPECT_EQ(functions(), (QStringList{"updateClassStatus", "setMsgAuthResult", "notifyStreamTalk", "setStudentInfoEx"}));
    EXPECT_EQ(argsOf(QStringLiteral("notifyStreamTalk")), QStringLiteral("true"));
    context()->getClassController()->setStreamTalkEnabled(false);
}

TEST_F(MemberListTest, SearchResultsArriveEncodedAndNoScriptOutlivesThePartner)
{
    open();
    // Quotes and non-ASCII travel percent-encoded, unreserved characters as they are.
    const QString found = QStringLiteral("{\"data\":[{\"uid\":\"s'1\",\"uname\":\"李 a&b-c_d.e~f\"}]}");
    list->slot_onRecvSearchResult(found);
    // No raw quote may be left in what the page receives. Of the name's other characters '&'
    // becomes "%26", while '-', '_', '.' and '~' stay, and decoding gives back the whole text.
    EXPECT_FALSE(argsOf(QStringLiteral("setSearchReslt")).contains(QLatin1Char('\'')));
    EXPECT_TRUE(argsOf(QStringLiteral("setSearchReslt")).contains(QStringLiteral("a%26b-c_d.e~f")));
    EXPECT_EQ(js(QStringLiteral("decodeURIComponent(calls.filter(function(c){return c.fn=='setSearchReslt';})[0].args[0])")),
              found);

    // The partner is gone: nothing is evaluated, and the experience lesson's ready check waits.
    delete list->webAdapter();
    // js() goes to the web view directly, so the record can still be cleared and read without the
    // adapter.
    js(QStringLiteral("calls.length=0"));
    qortest::LogCapture log;
    list->slot_onRecvSearchResult(found);
    list->slotMLWClassstatusChanged(context()->getCurrentClass());
    QMetaObject::invokeMethod(list.get(), "recoverExperienceLessonSendMessageStatus");
    EXPECT_TRUE(functions().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("--slot_onRecvSearchResult,but m_webAdapter is null")));
    // The ready check would log its mute result under this name; the missing line shows that it
    // did not get that far.
    EXPECT_FALSE(log.contains(QStringLiteral("MemberListWebView::slotUnspeakOpResult")));
}

TEST_F(MemberListTest, AFailedLoadOffersARetryThatLoadsThePageAgain)
{
    open();
    QSignalSpy loaded(list->webView(), &WebKitView::loadFinished);
    QSignalSpy failed(list->webAdapter(), &WebAdapter::signal_loadFailed);
    qortest::LogCapture log;
    // Nothing is expected to answer on this port, so the load fails without help from the page
    // server.
    list->loadPage(QStringLiteral("http://127.0.0.1:9/memberlist.html"));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, 20000));
    ASSERT_FALSE(loaded.isEmpty());
    EXPECT_FALSE(loaded.last().at(0).toBool()); // the failure page's own load came in between
    EXPECT_TRUE(log.contains(QStringLiteral("MemberListWebView load failed")));
    // The failure page offers retry, not close.
    WebKitFrame *frame = list->webView()->page()->mainFrame();
    auto js = [frame](const QString &script) { return frame->evaluateJavaScript(script).toString(); };
    // Both conditions are needed before the click: the adapter has switched to the failure page,
    // and its object has entered that page's window, where the retry button can reach it.
    ASSERT_TRUE(waitUntil([&] { return list->webAdapter()->showsFailurePage() && js("typeof window.webAdapter") == "object"; }));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('closebtn').className")), QStringLiteral("btn close hide"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('retrybtn').className")), QStringLiteral("btn retry show"));
    js(QStringLiteral("document.getElementById('retrybtn').click()"));
    // The click runs straight through to the native reload, so the line is there without waiting.
    EXPECT_TRUE(log.contains(QStringLiteral("MemberListWebView::reload")));
    // Still nothing there: the retried load fails into the failure page again.
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 2; }, 20000));
    EXPECT_TRUE(list->webAdapter()->showsFailurePage());
}

TEST_F(MemberListTest, AnExperienceLessonKeepsTheTeachersUnmuteForTheClass)
{
    // Lesson type 2 makes this an experience lesson. Its mute comes from a check that runs after
    // the load, so it has to be waited for.
    open(2);
    // Nothing stored: the class starts muted once the page is complete.
    ASSERT_TRUE(waitUntil([&] { return argsOf(QStringLiteral("setMsgAuthResult")).contains("\"mute\":\"true\""); }));
    EXPECT_TRUE(list->isAllMuted());
    // The teacher lifts it from the page; the answer is immediate, there is no chat server.
    list->webAdapter()->setMsgAuth(QStringLiteral("{\"uid\":\"\",\"toAll\":\"true\",\"mute\":\"false\"}"));
    // The page loads again: the unmute is kept.
    EXPECT_FALSE(list->isAllMuted());
    // Capturing starts after the teacher's unmute, so the mute results found in the log belong to
    // the reload.
    qortest::LogCapture log;
    QSignalSpy loaded(list->webView(), &WebKitView::loadFinished);
    list->loadPage(pages.url(QStringLiteral("127.0.0.1"), QStringLiteral("memberlist.html")));
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }, 20000));
    // The ready check of the reloaded page tells it the class may chat.
    ASSERT_TRUE(waitUntil([&] { return log.contains("'toAll':'true', 'mute':'false'"); }));
    // The kept unmute must replace the muted start, not follow it: a short mute before the unmute
    // would show up here.
    EXPECT_FALSE(log.contains("'toAll':'true', 'mute':'true'"));
    EXPECT_FALSE(list->isAllMuted());
}

} // namespace
