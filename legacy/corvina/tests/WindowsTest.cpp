// The launcher's windows against its peers, in a private program folder beside the stand-ins:
// login, the course lists, entering a class (legacy client and main client), push notices,
// log-out, sign-up and the rows' own timers and pixels.
#include "CCorvinaLoginWnd.h"
#include "CCorvinaWnd.h"
#include "CLauncherConfig.h"
#include "CLocalStore.h"
#include "CSignUpWnd.h"
#include "CTQAlertItemUI.h"
#include "CTQLiveClassListUI.h"
#include "CTQOptionUI.h"
#include "ClassEntryCommand.h"
#include "LauncherUtils.h"
#include "PushPacket.h"
#include "WindowMessages.h"

#include "CorvinaPushServer.h"
#include "CorvinaTestSupport.h"
#include "LegacyStack.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

#include "app/CGlobalContext.h"
#include "common/TextHelpers.h"
#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "http/CHttpRequest.h"
#include "duilib/testing/SkinHarness.h"
#include "win/MessageBox.h"
#include "win/Window.h"
#include "win32/msg/Timers.h"
#include "win32/process/Process.h"
#include "win32/shell/Shell.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <cstring>
#include <tuple>

using namespace corvina;
using namespace DuiLib;
using qortest::CorvinaPushServer;
using qortest::LegacyWebServer;
using qortest::TestHttpServer;

namespace {

// The id ties the peers together: the login reply names it, the detail reply lists it among the
// accounts, and push packets must carry it to be taken as this user's.
constexpr std::uint32_t kUser = 101;

std::wstring w_(const char *utf8)
{
    return QString::fromUtf8(utf8).toStdWString();
}

// Local time cut to the minute, in the form the class times use. At 19:25:30 on 6 May 2024,
// startTimeIn(10) gives "202405061935", which is 30 seconds short of ten full minutes.
QString startTimeIn(int minutes)
{
    return QDateTime::currentDateTime().addSecs(minutes * 60).toString("yyyyMMddHHmm");
}

// The default reply for my courses: a signed-up course in room type 6, one in room type 7, and a
// free course 3 not signed up for, which the sign-up and buy tests use. None carries class times;
// those come from detail() when a course is expanded.
QByteArray courseList()
{
    return R"({"success":true,"result":{"list":[
        {"id":1,"agencyLiveCourseId":71,"title":"Legacy room","signupStatus":1,"roomType":6,"teacher":"T"},
        {"id":2,"agencyLiveCourseId":72,"title":"New room","signupStatus":1,"roomType":7},
        {"id":3,"title":"Open course","signupStatus":0,"coursePrice":0}]}})";
}

// The id is pasted behind a leading digit, so each number tells its origin: id 1 gives
// agencyLiveCourseId 71, classTimeId 51 and agencyClassTimeId 81. The title goes into the JSON as
// it stands, so a caller must escape its quotes. The "&classid=99" in "desp" must not be read as a
// key of its own when the legacy client parses its start arguments.
QByteArray detail(int id, int roomType, const QByteArray &title)
{
    return QByteArray(R"({"success":true,"dto":{"id":)") + QByteArray::number(id) + R"(,"agencyLiveCourseId":7)"
           + QByteArray::number(id) + R"(,"title":"course","roomType":)" + QByteArray::number(roomType)
           + R"(,"teacherId":100,"userId":101,"userName":"li lei","screenName":"Li \"L\"","roleType":2,"sex":"male",
        "desp":"d&classid=99","teacher":"Teacher","maxAttend":6,"maxAud":100,"quality":"3",
        "accList":{"list":[{"id":100,"screenName":"Teacher","accountPhotoUrl":"http://p/t.png"},
                           {"id":101,"screenName":"Li","accountPhotoUrl":"http://p/me.png"},
                           {"id":102,"screenName":"王小明","accountPhotoUrl":"http://p/2.png"},
                           {"id":103,"screenName":"Bo","accountPhotoUrl":"http://p/3.png"}]},
        "children":{"list":[{"classTimeId":5)"
           + QByteArray::number(id) + R"(,"agencyClassTimeId":8)" + QByteArray::number(id) + R"(,"subTitle":")" + title
           + R"(","startTime":")" + startTimeIn(10).toLatin1() + R"(","dur":90,"operationState":"intoClass"}]}}})";
}

// This process's children with that name (from /proc/PID/stat), ended but uncollected ones too.
int childrenNamed(const QString &name)
{
    int n = 0;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        // Entries of /proc that are no process, such as "self" or "..", convert to 0 and are
        // skipped. A process that ended since the listing has no stat file to open and is skipped
        // too.
        if (entry.toLongLong() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The name stands in parentheses and may itself contain spaces or parentheses, so it
        // reaches from the first "(" to the last ")". Splitting the whole line at spaces would
        // shift the fields behind such a name.
        const int open = text.indexOf('('), close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // Skipping ") " leaves the state as field 0 and the parent's process id as field 1. For
        // "12 (tessaly) Z 7 ..." the fields begin "Z", "7", so the process counts when this
        // program's id is 7.
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == QCoreApplication::applicationPid()
            && text.mid(open + 1, close - open - 1) == name.toUtf8())
            ++n;
    }
    return n;
}

// The fixture wires the launcher to a web peer, a push peer and recorders for shell starts and
// message boxes. Its set-up is done only inside the private program folder, so each test begins by
// returning when inside_ is false; without that check it would run against peers that were not
// started. The helpers drive the windows either through their controls directly or through Qt's
// pointer and key events.
class LauncherWindowTest : public corvinatest::CorvinaTest
{
protected:
    void SetUp() override
    {
        // The three lists name the programs to stand in, the folders and the single files the copy
        // needs. This comes first, because the rest of the set-up writes settings beside the
        // program and must do so in the copy.
        inside_ = qortest::runInProgramFolder({{"tessaly", "mirovan", "update"}, {"SkinClass", "Skin", "Language"}, {"Images.png"}});
        if (!inside_)
            return;
        CorvinaTest::SetUp();
        // Started before the routes are set: the getPushServer reply below has the port of the
        // running server built into it.
        ASSERT_TRUE(push_.start());
        // The push server's clock is this machine's, as the class times' starts below are: a push
        // login confirmed after the class times are listed leaves their states as the replies gave them.
        push_.setServerTime(QDateTime::currentDateTime().toString("yyyyMMddHHmmss").toULongLong());
        CPaintManagerUI::SetResourcePath(moduleFolder().c_str());
        // Quick keep-alives; the login's confirmation is waited for as long as in the product,
        // so a window thread slowed by load never makes the push client log in again.
        CKeepAliveSrv::Timing timing;
        timing.keepAliveMs = 200;
        CCorvinaWnd::setPushTiming(timing);
        // The two cookies let tests follow the session: MTQUSS must reach the stored cookie and
        // later requests, and its value must stay out of the log. The user name comes back without
        // the space the tests type.
        web_.route("/login.do", [](const TestHttpServer::Request &) {
            TestHttpServer::Response r = LegacyWebServer::json(R"({"success":true,"username":"lilei","screenName":"Li","id":101})");
            r.headers.append(TestHttpServer::Header("Set-Cookie", "JSESSIONID=j1; Path=/"));
            r.headers.append(TestHttpServer::Header("Set-Cookie", "MTQUSS=tq-secret-1; Path=/"));
            return r;
        });
        web_.route("/ajax/live/client/myList", LegacyWebServer::json(courseList()));
        web_.route("/ajax/live/client/recommendList", LegacyWebServer::json(R"({"success":true,"result":{"list":[]}})"));
        web_.route("/ajax/live/getPushServer", LegacyWebServer::json(QByteArray(R"({"idcList":"127.0.0.1","port":")")
                                                                      + QByteArray::number(push_.port()) + "\"}"));
        // Chosen by substring, so an id that merely begins with 1 would get the legacy course as
        // well; a test that adds such a course needs its own route. The legacy title carries
        // quotes, an ampersand and Chinese text to try the quoting of the start arguments.
        web_.route("/ajax/live/client/detail", [](const TestHttpServer::Request &request) {
            const bool legacy = request.target.contains("liveCourseId=1");
            return LegacyWebServer::json(legacy ? detail(1, 6, "L1 \\\"q\\\" &classid=99 中文") : detail(2, 7, "N1"));
        });
        web_.route("/qor/getLiveClassTimeState", LegacyWebServer::json(R"({"success":true,"state":2})"));
        web_.route("/ajax/liveReward/getTeacherRewardAuthentication", LegacyWebServer::json(R"({"success":true,"canReward":true})"));
        // Requests without a route of their own, such as the reports and the keep-alive call, get
        // a plain success. A test replaces a reply by routing the same path again, which holds
        // from the next request on.
        web_.route("*", LegacyWebServer::json(R"({"success":true})"));
        // Records the program's file name, a space and its arguments instead of starting anything.
        // The result is read from openResult_ at each call, so a test can make later opens fail
        // without installing a new runner.
        win32::setShellRunnerForTesting([this](const QString &program, const QStringList &arguments, bool) {
            opened_.append(QFileInfo(program).fileName() + " " + arguments.join(' '));
            return openResult_;
        });
        // A real box would wait for a click nobody makes. The handler answers OK at once and keeps
        // "caption: text" for the tests to compare.
        legacy::setMessageBoxHandlerForTesting([this](HWND, const QString &text, const QString &caption, UINT) {
            boxes_.append(caption + ": " + text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Outside the copy SetUp returned before the base class set up anything, so there is
        // nothing to take down.
        if (!inside_)
            return;
        // Both handlers capture this fixture. They are cleared here, while it still exists, so
        // that no later shell start or message box calls into a destroyed object.
        win32::setShellRunnerForTesting({});
        legacy::setMessageBoxHandlerForTesting({});
        CorvinaTest::TearDown();
    }

    // The main window created as start-up makes it, with the login window shown.
    CCorvinaWnd *openLauncher()
    {
        // Nothing here deletes the window, and its pointer must not be used once the window has
        // closed. Tests that check the closing take the HWND beforehand and ask IsWindow about
        // that.
        auto *window = new CCorvinaWnd;
        EXPECT_TRUE(window->Create(0, L"Corvina", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0x00040000, 0, 0, 0, 0));
        window->showLoginWindow(0);
        // Positions are worked out here, since clicks by control name need a laid-out window.
        duitest::layout(*window);
        return window;
    }
    // The main window with Li Lei logged in, his password not remembered.
    CCorvinaWnd *openLoggedInLauncher()
    {
        CCorvinaWnd *window = openLauncher();
        logIn(window, L"li lei", L"secret", false);
        return window;
    }
    // Fills the form through its controls and clicks the login button. A null name or password
    // leaves that field as it is, which is how a remembered user logs in again. A failed assertion
    // ends only this helper, so a caller that must not go on wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    void logIn(CCorvinaWnd *window, const wchar_t *name, const wchar_t *password, bool remember)
    {
        CCorvinaLoginWnd *login = window->loginWindow();
        ASSERT_NE(login, nullptr);
        duitest::layout(*login);
        CPaintManagerUI &m = login->paintManager();
        if (name)
            m.FindControl(L"UserNameEdit")->SetText(name);
        if (password)
            m.FindControl(L"PswEdit")->SetText(password);
        static_cast<CCheckBoxUI *>(m.FindControl(L"PswCheckBox"))->SetCheck(remember);
        ASSERT_TRUE(duitest::click(login->GetHWND(), m, "LoginBtn"));
        // The login counts as done when the main window no longer holds a login window. Events
        // must run meanwhile, as the window's end is handled through them.
        ASSERT_TRUE(waitFor([&] {
            duitest::settle();
            return window->loginWindow() == nullptr;
        }));
        duitest::layout(*window);
    }
    QList<QJsonArray> stubStarts() const
    {
        QList<QJsonArray> starts;
        QFile file(qortest::stubArgumentsFile());
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (!line.isEmpty())
                    starts.append(QJsonDocument::fromJson(line).array());
            }
        }
        return starts;
    }
    // Compares the path without its query and counts since the server started. A test that cares
    // about one step takes the count before and checks the difference.
    int requestsTo(const QByteArray &path)
    {
        int n = 0;
        for (const auto &r : web_.plain().requests())
            n += r.path == path;
        return n;
    }
    TestHttpServer::Request lastRequest(const QByteArray &path)
    {
        // Kept in a local, so that both reverse iterators belong to the same list.
        const auto requests = web_.plain().requests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (it->path == path)
                return *it;
        }
        // No such request gives an empty one, so a check on its target or headers fails with a
        // readable message instead of reading past the list.
        return {};
    }
    // Expands a course of my courses by a click on its title and returns its first class time.
    // Null means that the course is not listed or that the click brought no class times. The list
    // must be the page on show, or the click lands on something else.
    CTQLiveClassItemUI *expandedClassTime(CCorvinaWnd *window, std::uint32_t courseId)
    {
        CTQLiveClassListUI *mine = window->list(L"MyLiveClassList");
        CTQLiveClassItemUI *course = mine->findCourseRow(courseId);
        if (!course)
            return nullptr;
        duitest::layout(*window);
        duitest::grab(window->GetHWND()); // paints: the title's hit area is known from here on
        const RECT title = course->titleRect();
        // The point lies 20 to the right of and 10 below the title's top left corner, inside the
        // title even when its text is short.
        duitest::clickAt(window->GetHWND(), POINT{title.left + 20, title.top + 10});
        duitest::settle();
        // The first child is enough, since the detail replies of this fixture name one class time
        // for each course.
        return course->children().empty() ? nullptr : course->children().front();
    }

    // A person's pointer and keys: Qt's events to the window's widget, which the window layer
    // turns into the messages a real click or key brings (the hit test first).
    void pressAt(HWND hwnd, POINT pt)
    {
        QWidget *host = legacy::hostWidget(hwnd);
        ASSERT_NE(host, nullptr);
        QTest::mouseClick(host, Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
        duitest::settle();
    }
    // Clicks the middle of a named control. The layout comes first, because the middle is computed
    // from the control's current position, and a negative x is taken as a control with no place to
    // click.
    void press(CWindowWnd &window, CPaintManagerUI &m, const char *name)
    {
        duitest::layout(window);
        const POINT pt = duitest::centreOf(m, name);
        ASSERT_GE(pt.x, 0) << name;
        pressAt(window.GetHWND(), pt);
    }
    // Keys go to the widget with the window's keyboard focus (a field's open editor).
    void type(CWindowWnd &window, const QString &text, bool enter = false)
    {
        QWidget *host = legacy::hostWidget(window.GetHWND());
        ASSERT_NE(host, nullptr);
        // An open field editor is a child widget with the focus and must get the keys itself.
        // Without one, as after a click on a button, the keys go to the window's own widget. A
        // field therefore has to be pressed before its text is typed.
        QWidget *target = host->focusWidget() ? host->focusWidget() : host;
        if (!text.isEmpty())
            QTest::keyClicks(target, text);
        if (enter)
            QTest::keyClick(target, Qt::Key_Return);
        duitest::settle();
    }
    // Saves a picture of the window for a person to look at. Only the saving is checked, through
    // the non-empty path it returns; the pixels are not compared.
    void keepShot(CWindowWnd &window, const QString &name)
    {
        duitest::layout(window);
        EXPECT_FALSE(qortest::saveArtefact(duitest::grab(window.GetHWND()), name).isEmpty()) << name.toStdString();
    }
    // The login window filled in and sent by keyboard, as a person does it.
    void logInByKeyboard(CCorvinaWnd *window, const QString &account = "lilei", const QString &password = "secret")
    {
        CCorvinaLoginWnd *login = window->loginWindow();
        ASSERT_NE(login, nullptr);
        CPaintManagerUI &m = login->paintManager();
        ASSERT_NO_FATAL_FAILURE(press(*login, m, "UserNameEdit"));
        ASSERT_NO_FATAL_FAILURE(type(*login, account));
        ASSERT_NO_FATAL_FAILURE(press(*login, m, "PswEdit"));
        ASSERT_NO_FATAL_FAILURE(type(*login, password));
        keepShot(*login, "corvina-login-typed");
        ASSERT_NO_FATAL_FAILURE(type(*login, QString(), true));
        ASSERT_TRUE(waitFor([&] {
            duitest::settle();
            return window->loginWindow() == nullptr;
        }));
        duitest::layout(*window);
    }

    // Stays false outside the private folder, and then neither the tests nor TearDown touch the
    // peers.
    bool inside_ = false;
    CorvinaPushServer push_;
    QStringList opened_;
    QStringList boxes_;
    // What the recorded shell runner returns: 0 is a successful open, and the tests set 1 or -1
    // for a failed one.
    int openResult_ = 0;
};

} // namespace

// Follows one session from the first login over a log-out and a second login to the closing of the
// window, with the web, push and log side checked at each stage. The stages build on each other,
// so their order matters.
TEST_F(LauncherWindowTest, LoginListsCoursesStartsThePushAndRemembersTheDigest)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLauncher();
    logIn(window, L"  li lei ", L"secret", true);
    const auto login = lastRequest("/login.do");
    // The password leaves the launcher as its upper-case MD5 digest only. The same text is what
    // the store keeps and what the password field shows after the log-out.
    const QString expectedDigest = QString::fromStdString(md5HexUpper("secret"));
    // The typed "  li lei " arrives as "lilei": spaces are taken out inside the name as well as
    // around it.
    EXPECT_EQ(login.target, "/login.do?j_username=lilei&j_password=" + expectedDigest.toLatin1() + "&src=android");
    CLauncherConfig *config = CLauncherConfig::instance();
    EXPECT_EQ(config->accountName, L"lilei");
    EXPECT_EQ(config->userId, kUser);
    EXPECT_NE(config->cookie.find(L"MTQUSS=tq-secret-1"), std::wstring::npos);
    EXPECT_EQ(window->list(L"MyLiveClassList")->GetCount(), 3);
    EXPECT_TRUE(win32::IsWindowVisible(window->GetHWND()));

    // The push server confirms; keep-alives follow.
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return window->pushClient().loginConfirmed();
    }));
    EXPECT_TRUE(push_.waitFor([](const auto &p) {
        for (const auto &x : p)
            if (x.type == Action_KeepAlive && x.userId == kUser)
                return true;
        return false;
    }));

    // The recommended list loads once per login.
    auto *tab = static_cast<CTabLayoutUI *>(window->paintManager().FindControl(L"ListTab"));
    // Page 1 is chosen twice with page 0 between, so a list loaded on each selection would show as
    // two requests in the check below.
    for (int page : {1, 0, 1})
        tab->SelectItem(page);
    duitest::settle();
    EXPECT_EQ(requestsTo("/ajax/live/client/recommendList"), 1);

    // Log out, then in again with the remembered digest: it is sent unchanged.
    ASSERT_TRUE(duitest::click(window->GetHWND(), window->paintManager(), "LogOutBtn"));
    duitest::settle();
    EXPECT_TRUE(config->cookie.empty());
    ASSERT_NE(window->loginWindow(), nullptr);
    CPaintManagerUI &m = window->loginWindow()->paintManager();
    duitest::layout(*window->loginWindow());
    EXPECT_EQ(m.FindControl(L"UserNameEdit")->GetText(), L"lilei");
    EXPECT_EQ(m.FindControl(L"PswEdit")->GetText().toQString(), expectedDigest);
    // Both fields are left as the store filled them. Hashing the digest a second time would give
    // another value and the server would refuse it, so the window has to tell a remembered digest
    // from a typed password.
    logIn(window, nullptr, nullptr, true);
    EXPECT_TRUE(lastRequest("/login.do").target.contains("&j_password=" + expectedDigest.toLatin1() + "&"));
    EXPECT_FALSE(logText().contains(expectedDigest));
    EXPECT_FALSE(logText().contains("tq-secret-1"));

    // The client's own give-up notice from the wire is no give-up: the push stays online.
    PushPacket forged;
    forged.userId = kUser;
    forged.type = Action_Disconnected;
    const auto forgedBytes = forged.encode();
    push_.sendRaw(std::string(forgedBytes.begin(), forgedBytes.end()));
    // Counted before the query is sent, so the wait below can only be met by a further
    // confirmation and not by those of the login or of earlier packets.
    const int confirmed = push_.count(Action_ConfirmMsg);
    push_.send(Action_QuerySvrTime);
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return push_.count(Action_ConfirmMsg) > confirmed;
    }));
    EXPECT_TRUE(window->pushOnline());

    // Closing the window while the push client is online says goodbye: one 20-byte log-off.
    ASSERT_TRUE(window->pushOnline());
    window->Close();
    duitest::settle();
    ASSERT_TRUE(push_.waitFor([](const auto &p) {
        for (const auto &x : p)
            if (x.type == Action_Logoff)
                return true;
        return false;
    }));
    // 20 bytes is a bare packet header with no body. All received packets are gone through, so
    // that the fields are checked on the log-off itself and not on a keep-alive that came around
    // it.
    for (const auto &x : push_.received()) {
        if (x.type == Action_Logoff) {
            EXPECT_EQ(x.size, 20);
            EXPECT_EQ(x.userId, kUser);
            EXPECT_EQ(x.marker, 1);
        }
    }
    EXPECT_EQ(push_.count(Action_Logoff), 1);
}

// Walks through both ways into a class: room type 6 starts the legacy client as a child process,
// room type 7 opens a URL for the main client. Each way is tried with a start that works and one
// that fails.
TEST_F(LauncherWindowTest, EnteringStartsTheLegacyClientOrOpensTheMainClient)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();

    // Room 6: the legacy client with the key list its own reader accepts.
    CTQLiveClassItemUI *legacy = expandedClassTime(window, 1);
    ASSERT_NE(legacy, nullptr);
    // Only the enterable bit is compared, as the state is a set of flags. The class time starts
    // ten minutes from now and the reply marks it "intoClass".
    EXPECT_EQ(legacy->record()->state & kStateEnterable, kStateEnterable);
    ASSERT_TRUE(window->enterClass(legacy)) << logText().right(1500).toStdString();
    ASSERT_TRUE(waitFor([&] { return stubStarts().size() == 1; }));
    // Once the client has ended the launcher collects it: no "<defunct>" child stays behind.
    EXPECT_TRUE(waitFor([] { return childrenNamed("tessaly") == 0; }));
    // The quoted path heads the command line as the program's name: the key list is the
    // client's first argument, and its command line as the client's start-up joins it.
    const QJsonArray start = stubStarts().front();
    // The record holds the program's name and one argument. More entries would mean that the
    // quotes or spaces of the title had split the key list.
    ASSERT_EQ(start.size(), 2);
    EXPECT_EQ(start[0].toString(), "tessaly");
    ASSERT_TRUE(start[1].toString().startsWith("Rodaduri://"));
    tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
    // The argument is joined into a command line again and given to the client's own parser, so
    // the test checks what the client understands and not just the text that was sent.
    context->setCommandLine(CString(win32::joinCommandLine({start[1].toString()})));
    ASSERT_EQ(context->parseCommandLine(), 0);
    // 71 is the course's agencyLiveCourseId, although the title and "desp" both contain
    // "classid=99": a value with an ampersand must not override the key. 51 is the class time's
    // id. Course room type 6 reaches the client as room type 3.
    EXPECT_EQ(context->roomInfo().classId, 71u);
    EXPECT_EQ(context->roomInfo().proxyId, 51u);
    EXPECT_EQ(context->roomInfo().roomType, 3);
    EXPECT_EQ(context->roomInfo().roomName.toQString(), QString::fromUtf8("L1 \"q\" & classid=99 中文"));
    // The context is shared by the process, so it is dropped before anything else parses a command
    // line.
    tessaly::CGlobalContext::destroyInstance();
    EXPECT_TRUE(waitFor([&] { return requestsTo("/ajax/live/process") == 1; }));
    EXPECT_FALSE(logText().contains("tq-secret-1"));

    // A client that cannot be started: the system's error code and the command's head are
    // logged, and no report follows.
    const QString client = QCoreApplication::applicationDirPath() + "/tessaly";
    ASSERT_TRUE(QFile::rename(client, client + ".away"));
    EXPECT_FALSE(window->enterClass(legacy));
    EXPECT_TRUE(QFile::rename(client + ".away", client));
    EXPECT_TRUE(logText().contains("Error : start Tessaly program failed, code(2), path(" + client + "), command(\"" + client
                                   + "\" Rodaduri://)"))
        << logText().right(600).toStdString();
    // Both numbers are those of the successful entry: a failed start adds neither a process nor a
    // report to the server.
    EXPECT_EQ(stubStarts().size(), 1);
    EXPECT_EQ(requestsTo("/ajax/live/process"), 1);

    // Room 7: the launch URL, its objects as sent; a second entry keeps the avatar.
    CTQLiveClassItemUI *newer = expandedClassTime(window, 2);
    ASSERT_NE(newer, nullptr);
    // The second round repeats the entry with data the first one has already used. The avatar and
    // the student list must come out the same.
    for (int entry = 0; entry < 2; ++entry) {
        opened_.clear();
        ASSERT_TRUE(window->enterClass(newer));
        ASSERT_EQ(opened_.size(), 1);
        EXPECT_TRUE(opened_[0].startsWith("mirovan mirovan://mirovan/?app=1172&encodedata=1&user="));
        // The recorder put the program's name and a space before the URL; the section from index 1
        // is all that follows that first space.
        const QString url = opened_[0].section(' ', 1);
        const QUrlQuery query(QUrl(url).query());
        // The value is Base64 of a JSON object, percent-encoded for the query. It must be fully
        // decoded first, since the signs "+", "/" and "=" of Base64 may be written as escapes.
        const auto user = QJsonDocument::fromJson(
                              QByteArray::fromBase64(query.queryItemValue("user", QUrl::FullyDecoded).toLatin1()))
                              .object();
        const auto klass = QJsonDocument::fromJson(
                               QByteArray::fromBase64(query.queryItemValue("class", QUrl::FullyDecoded).toLatin1()))
                               .object();
        EXPECT_EQ(user["id"].toString(), "101");
        // The avatar is taken from the account with the user's own id, 101, in the detail's
        // account list.
        EXPECT_EQ(user["avatar"].toString(), "http://p/me.png");
        EXPECT_EQ(user["type"].toString(), "student");
        EXPECT_EQ(user["token"].toString(), QString::fromStdString(launchToken(L"%uRodaduriLiv_", 2)));
        // The status is the state the server answered for the class time, 2 in the default route,
        // sent as text.
        EXPECT_EQ(klass["status"].toString(), "2");
        EXPECT_EQ(klass["scenario"].toString(), "2");
        EXPECT_EQ(klass["needLianMai"].toInt(), 1);
        EXPECT_EQ(klass["record_mode"].toInt(), 4);
        // The detail names four accounts. Without the teacher, 100, and the user himself, 101, two
        // remain: 102 and 103, in the order of the reply.
        ASSERT_EQ(klass["students"].toArray().size(), 2);
        EXPECT_EQ(klass["students"].toArray()[0].toObject()["name"].toString(), QString::fromUtf8("王小明"));
    }
    // A refused open is a failed entry.
    openResult_ = -1;
    EXPECT_FALSE(window->enterClass(newer));
    // Without the test opener the shell starts the stand-in beside the program with the URL.
    win32::setShellRunnerForTesting({});
    ASSERT_TRUE(window->enterClass(newer));
    ASSERT_TRUE(waitFor([&] { return stubStarts().size() == 2; }));
    const QJsonArray mirovan = stubStarts().back();
    ASSERT_EQ(mirovan.size(), 2);
    EXPECT_EQ(mirovan[0].toString(), "mirovan");
    EXPECT_TRUE(mirovan[1].toString().startsWith("mirovan://mirovan/?app=1172&encodedata=1&user="));
    window->Close();
    duitest::settle();
}

// Sends notices from the push server and checks three things for each: the confirmation, the
// change in the list and the alert. The later part hands the window a give-up notice and makes
// sure that nothing is sent after it.
TEST_F(LauncherWindowTest, PushNoticesChangeTheListsAndAreAcknowledged)
{
    if (!inside_)
        return;
    // The route for a course looked up by its id, which the launcher asks for when a push names
    // one. It is set before the login so that it is ready for the first notice.
    web_.route("/ajax/live/detail", LegacyWebServer::json(R"({"success":true,"result":{"id":9,"title":"Pushed course",
        "children":{"list":[]}}})"));
    CCorvinaWnd *window = openLoggedInLauncher();
    // Waits for the push login first, so that the notices do not race with it.
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return window->pushClient().loginConfirmed();
    }));
    CTQLiveClassListUI *mine = window->list(L"MyLiveClassList");
    // Expanding course 1 brings its class time 51 into the list; the longer duration pushed below
    // needs that row to act on.
    ASSERT_NE(expandedClassTime(window, 1), nullptr);
    // Waits for the confirmation that carries the id of one given notice. Comparing the id
    // matters, since the login and the other notices are confirmed with the same packet type.
    auto acked = [&](std::uint32_t id) {
        return waitFor([&] {
            duitest::settle();
            for (const auto &x : push_.received())
                if (x.type == Action_ConfirmMsg && x.messageId == id)
                    return true;
            return false;
        });
    };
    // Builds a binary body of 32-bit numbers, lowest byte first, whatever the byte order of the
    // machine. 120 becomes the bytes 78 00 00 00.
    auto u32s = [](std::initializer_list<std::uint32_t> values) {
        std::string body;
        for (std::uint32_t v : values)
            for (int i = 0; i < 4; ++i)
                body.push_back(char(v >> (8 * i)));
        return body;
    };
    // This body is the course id as decimal text, unlike those of the other notices below, which
    // are binary numbers.
    const std::uint32_t added = push_.send(Action_AddLiveCourse, "9");
    EXPECT_TRUE(acked(added));
    EXPECT_TRUE(waitFor([&] {
        duitest::settle();
        return mine->findCourseRow(9) != nullptr;
    }));
    // Course 1, class time 51, duration 120: the row's duration goes from the 90 of the detail
    // reply to 120.
    EXPECT_TRUE(acked(push_.send(Action_AddTime, u32s({1, 51, 120}))));
    // Two numbers make 8 bytes, too short for the notice. It is logged and changes nothing, yet it
    // is confirmed like the others.
    EXPECT_TRUE(acked(push_.send(Action_AddTime, u32s({1, 51}))));
    EXPECT_TRUE(acked(push_.send(Action_AddTime, u32s({1, 51, 0})))); // no duration: ignored
    // Course 3 is one of the listed ones, so its row has to go.
    EXPECT_TRUE(acked(push_.send(Action_DeleteCourse, u32s({3}))));
    // Another port's datagram and another user's re-login change nothing.
    push_.send(Action_Relogin, std::string(), 999);
    // Three of the five notices count: the added course, the new duration and the deleted course.
    // The short body and the zero duration raise no alert.
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return window->unreadAlerts() == 3;
    }));
    EXPECT_EQ(mine->findCourseRow(3), nullptr);
    EXPECT_EQ(mine->findCourseRow(1)->children().front()->record()->dur, 120);
    // Three alert rows of 60 each.
    EXPECT_EQ(window->paintManager().FindControl(L"AlertTipLayout")->GetFixedHeight(), 180);
    EXPECT_EQ(window->paintManager().FindControl(L"alertOpt")->GetText(), L"消息(3)");
    EXPECT_TRUE(logText().contains("Error : push message Action_AddTime, but data len = 8"));
    EXPECT_EQ(window->loginWindow(), nullptr);

    // The alert rows alternate, newest first.
    auto *alerts = static_cast<CContainerUI *>(window->paintManager().FindControl(L"AlertTipLayout"));
    // Opens the pop-up, so that its rows get positions and are painted; before that there is
    // nothing to read pixels from.
    window->paintManager().FindControl(L"alertOpt")->Activate();
    duitest::layout(*window);
    const QImage shot = duitest::grab(window->GetHWND());
    QDir().mkpath(QString(QOR_TEST_BIN_DIR) + "/../artefacts");
    shot.save(QString(QOR_TEST_BIN_DIR) + "/../artefacts/corvina-alerts.png");
    auto *first = static_cast<CTQAlertItemUI *>(alerts->GetItemAt(0));
    auto *second = static_cast<CTQAlertItemUI *>(alerts->GetItemAt(1));
    // Rows are numbered by arrival, so the newest has the highest number and stands at index 0.
    EXPECT_EQ(first->rowNumber(), 3);
    EXPECT_EQ(first->kind(), 3);
    const RECT r1 = first->GetPos();
    const RECT r2 = second->GetPos();
    EXPECT_EQ(second->rowNumber(), 2);
    (void)r2;
    // Read three pixels inside the row's bottom right corner, away from its text. An odd row
    // number has the lighter background.
    EXPECT_EQ(shot.pixel(r1.right - 3, r1.bottom - 3) & 0xFFFFFF, 0xF7F7F7u);
    // The same row gets an even number, and only its colour should change. This shows that the
    // shade follows the row number and not the position in the list.
    first->setRowNumber(2);
    EXPECT_EQ(duitest::grab(window->GetHWND()).pixel(r1.right - 3, r1.bottom - 3) & 0xFFFFFF, 0xEDEDEDu);

    // A laid-out list keeps its left, top and right and ends three rows below its top.
    const RECT laidOut = alerts->GetPos();
    ASSERT_NE(laidOut.left, laidOut.right);
    ASSERT_TRUE(window->addAlert(L"fourth", 1));
    const RECT grown = alerts->GetPos();
    EXPECT_EQ(grown.left, laidOut.left);
    EXPECT_EQ(grown.top, laidOut.top);
    EXPECT_EQ(grown.right, laidOut.right);
    // Three rows of 60 are the limit, so the fourth alert leaves the height at 180 while the
    // unread count still rises to 4.
    EXPECT_EQ(grown.bottom, laidOut.top + 180);
    EXPECT_EQ(window->unreadAlerts(), 4);

    // The server's forced re-login returns to the login window's page 2, once.
    push_.send(Action_Relogin);
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return window->loginWindow() != nullptr;
    }));
    // The login window has several pages; the third, index 2, is the one shown after a forced end
    // of the session.
    auto *tab = static_cast<CTabLayoutUI *>(window->loginWindow()->paintManager().FindControl(L"LoginTab"));
    EXPECT_EQ(tab->GetCurSel(), 2);
    CCorvinaLoginWnd *shown = window->loginWindow();
    // Asking for a login window while one is open succeeds and keeps the open one. A second window
    // would leave the first without an owner that knows of it.
    EXPECT_TRUE(window->showLoginWindow(1));
    EXPECT_EQ(window->loginWindow(), shown);

    // The push client's own give-up notice: no more server-time queries, no log-off at the end.
    const auto notice = PushPacket::make(kUser, 1, Action_Disconnected);
    // Handed straight to the window, as the push client does with its own notice. The same type
    // coming over the wire from the server does not take the push offline, as the login test
    // shows.
    window->handlePushMessage(notice.data(), int(notice.size()));
    EXPECT_FALSE(window->pushOnline());
    const int before = push_.count(Action_QuerySvrTime);
    // The log is compared beside the server's count, because a datagram could still be on its way
    // when the server is asked. The count is taken before the two calls that must send nothing.
    const int queriesSent = logText().count("msgType = Action_QuerySvrTime!");
    // Kept because the window object must not be asked for its handle once it has closed.
    const HWND hwnd = window->GetHWND();
    window->queryServerTime();
    window->Close();
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return !::IsWindow(hwnd);
    }));
    // The push client logs each packet it sends before its send returns: the log holds any sent.
    EXPECT_EQ(logText().count("msgType = Action_QuerySvrTime!"), queriesSent);
    EXPECT_FALSE(logText().contains("msgType = Action_Logoff!"));
    EXPECT_EQ(push_.count(Action_QuerySvrTime), before);
    EXPECT_EQ(push_.count(Action_Logoff), 0);
}

// An empty title must not be taken as no alert. No login is needed, since addAlert works on the
// main window's own controls.
TEST_F(LauncherWindowTest, ANoticeOfACourseWithoutTitleIsAnAlertAllTheSame)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLauncher();
    auto *alerts = static_cast<CContainerUI *>(window->paintManager().FindControl(L"AlertTipLayout"));
    ASSERT_NE(alerts, nullptr);
    // The container may already hold controls of the skin, so the new row is measured against this
    // count and not against zero.
    const int lines = alerts->GetCount();
    EXPECT_TRUE(window->addAlert(L"", 3));
    EXPECT_EQ(alerts->GetCount(), lines + 1);
    EXPECT_EQ(window->unreadAlerts(), 1);
    EXPECT_EQ(window->paintManager().FindControl(L"alertOpt")->GetText(), L"消息(1)");
    // The label that says there are no alerts has to go with the first one.
    EXPECT_FALSE(window->paintManager().FindControl(L"NoAlertTipLable")->IsVisible());
    window->Close();
    duitest::settle();
}

// Adds five alerts to a list that has not been laid out yet. The height is therefore checked as
// the fixed height that was asked for and not as a measured position.
TEST_F(LauncherWindowTest, TheAlertListGrowsByARowUpToThreeAndTheOptionCountsEveryAlert)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLauncher();
    CControlUI *alerts = window->paintManager().FindControl(L"AlertTipLayout");
    ASSERT_NE(alerts, nullptr);
    ASSERT_EQ(alerts->GetPos().left, alerts->GetPos().right); // its page is not shown: not laid out yet
    // 60 for each row, held at three rows: the fourth and fifth alert leave it at 180.
    const int heights[] = {60, 120, 180, 180, 180};
    for (int n = 1; n <= 5; ++n) {
        // The kinds run 2, 3, 1, 2, 3, so the growth is tried with each kind and shown not to
        // depend on it.
        ASSERT_TRUE(window->addAlert(L"course " + std::to_wstring(n), 1 + n % 3));
        EXPECT_EQ(alerts->GetFixedHeight(), heights[n - 1]) << n;
        EXPECT_EQ(window->paintManager().FindControl(L"alertOpt")->GetText().str(), w_("消息(") + std::to_wstring(n) + L")");
    }
    // The numbering goes on past the three visible rows: the newest of five stands first with
    // number 5.
    EXPECT_EQ(static_cast<CTQAlertItemUI *>(static_cast<CContainerUI *>(alerts)->GetItemAt(0))->rowNumber(), 5);
    window->Close();
    duitest::settle();
}

TEST_F(LauncherWindowTest, APushedCourseIdBeyondThirtyTwoBitsAddsNoCourse)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    // Each text would wrap to course 1, which my courses already lists.
    for (const char *text : {"4294967297", "-4294967295", " -1", "99999999999999999999"}) {
        // The packet is given to the window directly, not sent, so that the refusal can be read
        // from the return value of the call.
        PushPacket packet;
        packet.userId = kUser;
        packet.messageId = 7;
        packet.type = Action_AddLiveCourse;
        packet.body = text;
        const auto bytes = packet.encode();
        EXPECT_FALSE(window->handlePushMessage(bytes.data(), int(bytes.size()))) << text;
    }
    // The id is judged before the server is asked for the course; a cut id would show up here as a
    // request for some other course.
    EXPECT_EQ(requestsTo("/ajax/live/detail"), 0);
    // One line for each of the four texts, so none was dropped without a trace.
    EXPECT_EQ(logText().count("Error : push message Action_AddLiveCourse, but the course id is out of range"), 4);
    EXPECT_EQ(window->unreadAlerts(), 0);
    window->Close();
    duitest::settle();
}

// Course 9 stands in the recommended list and is then pushed as added. It has to move, and the
// recommended page, which is on show and now empty, has to say so.
TEST_F(LauncherWindowTest, ACourseAddedByPushLeavesTheRecommendedListForMyCourses)
{
    if (!inside_)
        return;
    web_.route("/ajax/live/client/recommendList", LegacyWebServer::json(R"({"success":true,"result":{"list":[
        {"id":9,"title":"Pushed course","signupStatus":0,"coursePrice":0}]}})"));
    web_.route("/ajax/live/detail", LegacyWebServer::json(R"({"success":true,"result":{"id":9,"title":"Pushed course",
        "children":{"list":[]}}})"));
    CCorvinaWnd *window = openLoggedInLauncher();
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return window->pushClient().loginConfirmed();
    }));
    auto *tab = static_cast<CTabLayoutUI *>(window->paintManager().FindControl(L"ListTab"));
    // The recommended list is loaded when its page is chosen, so its row exists only after this.
    tab->SelectItem(1);
    duitest::settle();
    CTQLiveClassListUI *recommended = window->list(L"RecommendLiveList");
    ASSERT_NE(recommended->findCourseRow(9), nullptr);
    ASSERT_EQ(window->currentList(), 1);

    push_.send(Action_AddLiveCourse, "9");
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return window->list(L"MyLiveClassList")->findCourseRow(9) != nullptr;
    }));
    EXPECT_EQ(recommended->findCourseRow(9), nullptr);
    // Course 9 was the only entry, and the empty list on show brings up the hint for recommended
    // courses. Had my courses been the current list, the hint would not belong there.
    EXPECT_EQ(recommended->GetCount(), 0);
    CControlUI *tip = window->paintManager().FindControl(L"NoLiveClassTipLable");
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->GetText(), w_("暂无推荐课程"));
    EXPECT_EQ(window->unreadAlerts(), 1);
    window->Close();
    duitest::settle();
}

// The search result claims a class can be entered three days before its start. The push server's
// time, asked for after the search, has to correct the rows of the search page as well as those of
// the two other lists.
TEST_F(LauncherWindowTest, TheServerTimeAnsweredWhileTheSearchIsShownRefreshesTheSearchRows)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return window->pushClient().loginConfirmed();
    }));
    // Listed as enterable, three days ahead by the push server's clock.
    web_.route("/ajax/live/queryLive", LegacyWebServer::json(QByteArray(R"({"success":true,"result":{"id":77,"title":"Found",
        "children":{"list":[{"classTimeId":771,"startTime":")") + startTimeIn(3 * 24 * 60).toLatin1()
                                                                 + R"(","dur":60,"operationState":"intoClass"}]}}})"));
    // The route above is set only now, because its start time is computed from the present moment:
    // 3 * 24 * 60 is 4320 minutes ahead.
    window->paintManager().FindControl(L"SearchEdit")->SetText(L"77");
    // Counted before the search, as the login may already have asked for the time.
    const int queries = push_.count(Action_QuerySvrTime);
    ASSERT_TRUE(window->searchCourse());
    CTQLiveClassItemUI *course = window->list(L"SearchClassList")->findCourseRow(77);
    ASSERT_NE(course, nullptr);
    ASSERT_FALSE(course->children().empty());
    CTQLiveClassItemUI *found = course->children().front();
    // Right after the search the reply's word still holds. Without this check the later state
    // could have been there from the start and the refresh would prove nothing.
    ASSERT_TRUE(found->record()->state & kStateEnterable);
    EXPECT_TRUE(waitFor([&] {
        duitest::settle();
        // Both must hold: a new query reached the server, and its answer turned the row to
        // "later".
        return push_.count(Action_QuerySvrTime) > queries && (found->record()->state & kStateLater);
    }));
    window->Close();
    duitest::settle();
}

// Three replies that do not say the session is out must leave it running: a plain no, a reply
// without the item and a text that is no JSON. Only "isOut" true leads to the login window.
TEST_F(LauncherWindowTest, OnlyASessionCheckAnsweringIsOutEndsTheSession)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    struct Case
    {
        const char *body;
        const char *logged; // a line the check adds to the log, or none
    };
    for (const Case &c : {Case{R"({"isOut":false})", nullptr}, Case{R"({"success":true})", "Error : Check failed! [username = "},
                          Case{"not json", nullptr}}) {
        web_.route("/check.do", LegacyWebServer::json(c.body));
        // The log may hold such a line already, so the check is for exactly one more. A null text
        // marks a case in which no line is looked for.
        const int before = c.logged ? logText().count(c.logged) : 0;
        window->checkSession();
        duitest::settle();
        EXPECT_EQ(window->loginWindow(), nullptr) << c.body;
        EXPECT_TRUE(::IsWindowVisible(window->GetHWND())) << c.body;
        if (c.logged)
            EXPECT_EQ(logText().count(c.logged), before + 1) << c.body;
    }

    web_.route("/check.do", LegacyWebServer::json(R"({"isOut":true})"));
    window->checkSession();
    duitest::settle();
    // The session's end shows the login window on its page 2 and hides the main window, as the
    // server's forced re-login does.
    ASSERT_NE(window->loginWindow(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(window->GetHWND()));
    auto *tab = static_cast<CTabLayoutUI *>(window->loginWindow()->paintManager().FindControl(L"LoginTab"));
    EXPECT_EQ(tab->GetCurSel(), 2);
    window->Close();
    duitest::settle();
}

// Runs the session's timers on a clock moved by hand, so that minutes and days pass at once. The
// session calls must stop at the log-out, while the listed rows stay as they are.
TEST_F(LauncherWindowTest, LogOutStopsTheSessionTimersAndRowsKeepTheirEnterableState)
{
    if (!inside_)
        return;
    // Made before the launcher is opened, so that the timers the login starts already run on this
    // clock.
    win32::ManualTickClock clock;
    CCorvinaWnd *window = openLoggedInLauncher();
    // One minute brings one session check and one keep-alive call. The events run afterwards,
    // because advancing the clock only makes the timers due.
    clock.advance(60000);
    duitest::settle();
    ASSERT_EQ(requestsTo("/check.do"), 1);
    EXPECT_TRUE(lastRequest("/check.do").header("Cookie").contains("MTQUSS=tq-secret-1"));
    EXPECT_EQ(requestsTo("/keep.do"), 1);

    // A class time two days ahead, then at its start: enterable, and no timer of the earlier
    // state greys it later.
    CTQLiveClassItemUI *row = expandedClassTime(window, 1);
    ASSERT_NE(row, nullptr);
    // The row's own start time is the base, so the states below do not depend on when the test
    // runs or how long the login took.
    const QDateTime start = QDateTime::fromString(QString::fromStdWString(row->record()->startTime), "yyyyMMddHHmm");
    // With two days to go the row becomes "later". This may also start a timer for the change to
    // come, which the second update has to make harmless.
    row->updateState(start.addDays(-2).toString("yyyyMMddHHmmss").toStdWString());
    EXPECT_EQ(row->record()->state, kStateLater);
    row->updateState(start.toString("yyyyMMddHHmmss").toStdWString());
    EXPECT_EQ(row->record()->state, kStateEnterable);
    // Bad times keep the state.
    row->updateState(L"20241399250000");
    EXPECT_EQ(row->record()->state, kStateEnterable);

    // The enterable button: framed in the accent colour, light inside, where its accent label reads.
    duitest::layout(*window);
    QImage shot = duitest::grab(window->GetHWND());
    QDir().mkpath(QString(QOR_TEST_BIN_DIR) + "/../artefacts");
    shot.save(QString(QOR_TEST_BIN_DIR) + "/../artefacts/corvina-rows.png");
    // Read after the picture was taken, as the button's place is known once the row has been
    // painted.
    const RECT button = row->buttonRect();
    ASSERT_LT(button.left, button.right);
    // One pixel in from the left edge is the frame, four pixels in is the inside. Both are read 16
    // below the top, clear of the rounded or cut corners and left of the label.
    EXPECT_EQ(shot.pixel(button.left + 1, button.top + 16) & 0xFFFFFF, 0xF29438u);
    EXPECT_EQ(shot.pixel(button.left + 4, button.top + 16) & 0xFFFFFF, 0xFFFFFFu);

    ASSERT_TRUE(duitest::click(window->GetHWND(), window->paintManager(), "LogOutBtn"));
    duitest::settle();
    // Three days in steps of one, with the events run after each. A timer left from the session
    // would fire in the first step and show as a second request.
    for (int i = 0; i < 3; ++i) {
        clock.advance(24 * 3600 * 1000u);
        duitest::settle();
    }
    EXPECT_EQ(requestsTo("/check.do"), 1);
    EXPECT_EQ(requestsTo("/keep.do"), 1);
    // The row is still in its list after the log-out, and no timer left from the "later" state has
    // changed it meanwhile.
    EXPECT_EQ(row->record()->state, kStateEnterable);
}

// A log-out whose login window cannot be made leaves no log-out under way: the next one shows it.
TEST_F(LauncherWindowTest, ALogOutWhoseLoginWindowFailedCanBeAskedAgain)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    const QString skin = QString::fromStdWString(moduleFolder()) + "SkinClass/CorvinaLoginWnd.xml";
    // Without its skin file the login window cannot be built. Renaming keeps the file for the
    // second attempt.
    ASSERT_TRUE(QFile::rename(skin, skin + ".away"));
    ASSERT_TRUE(duitest::click(window->GetHWND(), window->paintManager(), "LogOutBtn"));
    duitest::settle();
    // The failed log-out leaves the main window on screen; hidden, the launcher would run with no
    // window to act on.
    EXPECT_EQ(window->loginWindow(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(window->GetHWND()));
    ASSERT_TRUE(QFile::rename(skin + ".away", skin));
    ASSERT_TRUE(duitest::click(window->GetHWND(), window->paintManager(), "LogOutBtn"));
    duitest::settle();
    ASSERT_NE(window->loginWindow(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(window->loginWindow()->GetHWND()));
    // The second click completes what the first could not: the login window is up and the main
    // window hidden.
    EXPECT_FALSE(::IsWindowVisible(window->GetHWND()));
}

// Once the push has given up, my courses are reloaded by a timer instead. The log-out stops the
// session's timers, so the next login has to start this one again.
TEST_F(LauncherWindowTest, AfterThePushGaveUpMyCoursesReloadEveryTwentyMinutesAlsoAfterTheNextLogin)
{
    if (!inside_)
        return;
    win32::ManualTickClock clock;
    CCorvinaWnd *window = openLoggedInLauncher();
    const auto notice = PushPacket::make(kUser, 1, Action_Disconnected);
    // The give-up notice is handed over directly, which spares the test the push client's
    // reconnections.
    window->handlePushMessage(notice.data(), int(notice.size()));
    ASSERT_FALSE(window->pushOnline());

    ASSERT_TRUE(duitest::click(window->GetHWND(), window->paintManager(), "LogOutBtn"));
    duitest::settle();
    logIn(window, L"li lei", L"secret", false);
    // The push client itself logs in and is confirmed again, yet the window keeps the push as
    // given up. The reload therefore cannot be left to the confirmation.
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return window->pushClient().loginConfirmed();
    }));
    // The reload is for my courses, so the test makes sure that they are the list on show.
    ASSERT_EQ(window->currentList(), 0);
    // The push stays given up for the window's life, so the reload is all that keeps the list fresh.
    const int loaded = requestsTo("/ajax/live/client/myList");
    // 1,200,000 ms are 20 minutes on the hand-moved clock. Exactly one more request is expected,
    // so neither a lost timer nor two running side by side would pass.
    clock.advance(1200000);
    duitest::settle();
    EXPECT_EQ(requestsTo("/ajax/live/client/myList"), loaded + 1);
    window->Close();
    duitest::settle();
}

// A push-server reply whose port reads as 0 names no server: the stored one serves the session.
TEST_F(LauncherWindowTest, APushServerReplyWithoutAPortNumberLeavesThePushOnTheStoredServer)
{
    if (!inside_)
        return;
    CLauncherConfig *config = CLauncherConfig::instance();
    // Stored before the login, so that there is a server to fall back on. The reply's "none" has
    // no digits and reads as 0.
    config->pushServerAddress = L"127.0.0.1";
    config->pushServerPort = push_.port();
    web_.route("/ajax/live/getPushServer", LegacyWebServer::json(R"({"idcList":"127.0.0.1","port":"none"})"));
    CCorvinaWnd *window = openLoggedInLauncher();
    EXPECT_TRUE(waitFor([&] {
        duitest::settle();
        return window->pushClient().loginConfirmed();
    }));
    EXPECT_TRUE(logText().contains("Error : Request for push server ip, but the reply names no port."));
    // The stored port has to survive the reply as well; a 0 written over it would leave the next
    // start without a server.
    EXPECT_EQ(config->pushServerPort, push_.port());
    window->Close();
    duitest::settle();
}

// First the text helpers, then the password page with a failed and a refused sign-up. The two
// requests to the same path get different replies, so the places where the route is set matter.
TEST_F(LauncherWindowTest, SignUpWindowPagesAndFormats)
{
    if (!inside_)
        return;
    // The twelve digits fill the five number fields in turn: 2024, 05, 06, 19 and 30.
    EXPECT_EQ(CSignUpWnd::startTimeText(L"%d年%02d月%02d日 %02d:%02d", L"202405061930"), w_("2024年05月06日 19:30"));
    // A format with anything but the expected number fields gives an empty text. These formats
    // come from the language table, and one that asks for a string or a write would make the
    // formatting read or write memory it was not given.
    EXPECT_EQ(CSignUpWnd::startTimeText(L"%s %n", L"202405061930"), L"");
    EXPECT_EQ(CSignUpWnd::priceText(L"¥%.2f", 12.5), w_("¥12.50"));
    EXPECT_EQ(CSignUpWnd::priceText(L"%s", 12.5), L"");
    EXPECT_TRUE(logText().contains("UI text 100 is no time format"));

    CCorvinaWnd *window = openLoggedInLauncher();
    // Only registered here. It runs when signUpCourse below opens its modal window, on this thread
    // and before that call returns, so it may use the test's locals.
    duitest::answerNextModal([&](CWindowWnd *modal) {
        // The way down goes over WindowImplBase, the window's own base, since the harness hands
        // out the plain CWindowWnd.
        auto *signUp = static_cast<CSignUpWnd *>(static_cast<WindowImplBase *>(modal));
        CPaintManagerUI &m = signUp->paintManager();
        duitest::layout(*modal);
        EXPECT_EQ(static_cast<CTabLayoutUI *>(m.FindControl(L"WndTab"))->GetCurSel(), 0);
        signUp->signUp(); // no password: text 101, nothing sent
        EXPECT_EQ(m.FindControl(L"ErroTipLabel")->GetText(), w_("请输入报名密码"));
        // The ampersand shows that the password is encoded: it has to arrive as "pw%261" and not
        // begin a new query item.
        m.FindControl(L"ClassSignupPswEdit")->SetText(L"pw&1");
        // Replaces the reply that opened the window, so that the next request is refused with a
        // message of the server's.
        web_.route("/liveCourse.do", LegacyWebServer::json(R"({"success":false,"needPassword":false,"message":"密码错误"})"));
        signUp->signUp();
        EXPECT_EQ(m.FindControl(L"ErroTipLabel")->GetText(), w_("密码错误"));
        // Escape leaves the window to its own buttons.
        ::SendMessageW(modal->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
        duitest::settle();
        EXPECT_TRUE(::IsWindowVisible(modal->GetHWND()));
        // Ends the modal loop. Without it signUpCourse would not return and the test would hang.
        modal->Close(7);
    });
    // Set after the handler is registered but used before it runs: the first request, sent without
    // a password, is told that one is needed, and this opens the window on the password page.
    web_.route("/liveCourse.do", LegacyWebServer::json(R"({"success":false,"needPassword":true})"));
    EXPECT_TRUE(window->signUpCourse(window->list(L"MyLiveClassList")->findCourseRow(3)));
    EXPECT_TRUE(lastRequest("/liveCourse.do").target.endsWith("&password=pw%261"));
    // Neither the typed form nor the encoded one may be logged, as the request's URL contains the
    // second.
    EXPECT_FALSE(logText().contains("pw&1"));
    EXPECT_FALSE(logText().contains("pw%261"));
    window->Close();
    duitest::settle();
}

// A refused password sign-up shows the server's message; a refusal without one is only logged
// with its code, and the window stays on the password page either way.
TEST_F(LauncherWindowTest, APasswordSignUpRefusalShowsOnlyTheServersMessage)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    const struct
    {
        const char *reply;
        std::wstring tip;
        int loggedCode;
    } cases[] = {
        {R"({"success":false,"needPassword":true})", L"", -7},
        {R"({"success":false})", L"", -6},
        {R"({"success":true})", L"", -10},
        {R"({"success":false,"needPassword":false,"message":"closed"})", L"closed", 0},
    };
    bool shown = false;
    duitest::answerNextModal([&](CWindowWnd *modal) {
        auto *signUp = static_cast<CSignUpWnd *>(static_cast<WindowImplBase *>(modal));
        CPaintManagerUI &m = signUp->paintManager();
        // Noted so that the test fails if the window does not come up at all; the checks in here
        // would then simply not run.
        shown = true;
        duitest::layout(*modal);
        m.FindControl(L"ClassSignupPswEdit")->SetText(L"pw");
        for (const auto &c : cases) {
            SCOPED_TRACE(c.reply);
            web_.route("/liveCourse.do", LegacyWebServer::json(c.reply));
            // Counted anew for each case, because the cases before have added lines of their own.
            const int logged = logText().count("Error : sign up window do sign up, code(");
            signUp->signUp();
            EXPECT_EQ(static_cast<CTabLayoutUI *>(m.FindControl(L"WndTab"))->GetCurSel(), 0);
            // The first three cases expect an empty label, so a reply without a message must not
            // invent one. Only the last carries a text for the user, and it is shown as sent.
            EXPECT_EQ(m.FindControl(L"ErroTipLabel")->GetText().str(), c.tip);
            if (c.loggedCode != 0)
                EXPECT_TRUE(logText().contains(QString("Error : sign up window do sign up, code(%1)").arg(c.loggedCode)));
            else
                EXPECT_EQ(logText().count("Error : sign up window do sign up, code("), logged);
        }
        modal->Close(7);
    });
    web_.route("/liveCourse.do", LegacyWebServer::json(R"({"success":false,"needPassword":true})"));
    window->signUpCourse(window->list(L"MyLiveClassList")->findCourseRow(3));
    EXPECT_TRUE(shown);
    // Clears the handler should no window have taken it, since it refers to locals of this test.
    duitest::answerNextModal({});
    window->Close();
    duitest::settle();
}

// Enter signs up on the password page only. A sign-up that answers with class times turns to the
// confirmation page with the first class time's start, not the course's, hands the records to the
// main window and closes with 1.
TEST_F(LauncherWindowTest, APasswordSignUpByEnterShowsTheFirstClassTime)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    CLauncherConfig *config = CLauncherConfig::instance();
    ASSERT_TRUE(config->hasTexts());
    // Built with the launcher's own format from the language table, so the comparison does not
    // depend on the language. It is the first class time's start, 7 June at 18:00, while the
    // course itself says 1 January at 8:00.
    const std::wstring timeText = CSignUpWnd::startTimeText(config->text(100), L"202406071800");
    ASSERT_FALSE(timeText.empty());
    int requests = 0;
    std::wstring shownTime;
    std::uint32_t kept = 0;
    duitest::answerNextModal([&](CWindowWnd *modal) {
        auto *signUp = static_cast<CSignUpWnd *>(static_cast<WindowImplBase *>(modal));
        CPaintManagerUI &m = signUp->paintManager();
        duitest::layout(*modal);
        m.FindControl(L"ClassSignupPswEdit")->SetText(L"pw");
        web_.route("/liveCourse.do", LegacyWebServer::json(R"({"success":true,"result":{"id":3,"title":"Course",
            "startTime":"202401010800","operationState":"signUp","children":{"list":[
            {"classTimeId":71,"subTitle":"first","startTime":"202406071800","operationState":"hide"},
            {"classTimeId":72,"subTitle":"second","startTime":"202406081800","operationState":"hide"}]}}})"));
        // The request that opened the window is already counted here, so Enter has to bring
        // exactly one more.
        requests = requestsTo("/liveCourse.do");
        ::SendMessageW(modal->GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
        duitest::settle();
        EXPECT_EQ(requestsTo("/liveCourse.do"), requests + 1);
        EXPECT_EQ(static_cast<CTabLayoutUI *>(m.FindControl(L"WndTab"))->GetCurSel(), 1);
        // Copied out, because the window and its controls are gone by the time the test compares
        // them.
        shownTime = m.FindControl(L"ClassTimeLabel")->GetText().str();
        // The window's record is now that of the first class time, 71, and not the course it was
        // opened for.
        kept = signUp->record().classTimeId;
        // Enter on the confirmation page sends nothing more.
        ::SendMessageW(modal->GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
        duitest::settle();
        EXPECT_EQ(requestsTo("/liveCourse.do"), requests + 1);
        press(*modal, m, "OkBtn");
    });
    web_.route("/liveCourse.do", LegacyWebServer::json(R"({"success":false,"needPassword":true})"));
    window->signUpCourse(window->list(L"MyLiveClassList")->findCourseRow(3));
    EXPECT_EQ(shownTime, timeText);
    EXPECT_EQ(kept, 71u);
    duitest::settle();
    // The list is searched by a record that names course 3 and class time 72. An index of 0 or
    // more shows that the second class time was taken over too, though the window displayed only
    // the first.
    EXPECT_GE(window->list(L"MyLiveClassList")->indexOfRecord([] {
        LiveCourseRecord r;
        r.id = 3;
        r.classTimeId = 72;
        return r;
    }()), 0);
    window->Close();
    duitest::settle();
}

// One Enter is one sign-up, typed in the password field (whose editor reports it too) or after a
// click on the sign-up button, which keeps the focus and takes Enter as a click of its own.
TEST_F(LauncherWindowTest, OneEnterOnThePasswordPageIsOneSignUp)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    // The three counts start at -1, a value no difference can give, so a handler that ended early
    // fails the checks below.
    int inField = -1;
    int byClick = -1;
    int byEnter = -1;
    duitest::answerNextModal([&](CWindowWnd *modal) {
        auto *signUp = static_cast<CSignUpWnd *>(static_cast<WindowImplBase *>(modal));
        CPaintManagerUI &m = signUp->paintManager();
        // The refusal keeps the window on the password page, so all three ways can be tried in one
        // window.
        web_.route("/liveCourse.do", LegacyWebServer::json(R"({"success":false,"needPassword":false,"message":"wrong"})"));
        ASSERT_NO_FATAL_FAILURE(press(*modal, m, "ClassSignupPswEdit"));
        int before = requestsTo("/liveCourse.do");
        // Text and Enter go to the open editor. The editor reports Enter itself and the window
        // sees the key as well, yet one request is to follow.
        ASSERT_NO_FATAL_FAILURE(type(*modal, "pw", true));
        inField = requestsTo("/liveCourse.do") - before;
        before = requestsTo("/liveCourse.do");
        ASSERT_NO_FATAL_FAILURE(press(*modal, m, "SignupBtn"));
        byClick = requestsTo("/liveCourse.do") - before;
        // The last step only makes sense with the focus on the button: Enter then is the button's
        // own click, and the window must not sign up a second time.
        ASSERT_EQ(m.GetFocus(), m.FindControl(L"SignupBtn"));
        before = requestsTo("/liveCourse.do");
        ASSERT_NO_FATAL_FAILURE(type(*modal, QString(), true));
        byEnter = requestsTo("/liveCourse.do") - before;
        EXPECT_EQ(m.FindControl(L"ErroTipLabel")->GetText(), L"wrong");
        modal->Close(7);
    });
    web_.route("/liveCourse.do", LegacyWebServer::json(R"({"success":false,"needPassword":true})"));
    window->signUpCourse(window->list(L"MyLiveClassList")->findCourseRow(3));
    duitest::answerNextModal({});
    EXPECT_EQ(inField, 1);
    EXPECT_EQ(byClick, 1);
    EXPECT_EQ(byEnter, 1);
    window->Close();
    duitest::settle();
}

// Goes through several services of the main window in one session. Each part sets its own route
// first, and the later ones rely on the settings that the earlier ones stored.
TEST_F(LauncherWindowTest, SearchBuyRewardsAndTheTeachersAgreement)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    CPaintManagerUI &m = window->paintManager();

    // Search: nothing typed, an unknown number, a known one.
    EXPECT_TRUE(window->searchCourse());
    EXPECT_EQ(m.FindControl(L"NoLiveClassTipLable")->GetText(), w_("请输入课程号"));
    web_.route("/ajax/live/queryLive", LegacyWebServer::json(R"({"success":false})"));
    m.FindControl(L"SearchEdit")->SetText(L"777");
    EXPECT_TRUE(window->searchCourse());
    EXPECT_EQ(m.FindControl(L"NoLiveClassTipLable")->GetText(), w_("非常抱歉,未查找到课程号为\"777\" 的课程"));
    web_.route("/ajax/live/queryLive", LegacyWebServer::json(R"({"success":true,"result":{"id":77,"title":"Found",
        "operationState":"signUp","children":{"list":[{"classTimeId":771,"operationState":"hide"}]}}})"));
    EXPECT_TRUE(window->searchCourse());
    // Two rows for one course found: the course itself and its class time, as the result is shown
    // expanded.
    EXPECT_EQ(window->list(L"SearchClassList")->GetCount(), 2);
    EXPECT_EQ(window->list(L"SearchClassList")->expandedCourseId(), 77u);

    // Buying signs with the lower-cased digest and server time; the time goes out as it came.
    web_.route("/player.do", LegacyWebServer::json("ST-AbC"));
    // Set by hand to a short value, so that the key can be worked out here.
    CLauncherConfig::instance()->passwordDigest = L"ABCDEF";
    opened_.clear();
    window->buyCourse(5);
    ASSERT_EQ(opened_.size(), 1);
    // The digest and the server's ticket are lower-cased and joined, "abcdef" and "st-abc", and
    // the key is the MD5 of that in lower case. The ticket itself is sent with its capitals, so
    // the two forms must not be mixed up.
    const QString key = QString::fromStdString(md5HexUpper("abcdefst-abc")).toLower();
    // Each query value is percent-encoded: st reads back as the server sent it.
    EXPECT_TRUE(opened_[0].contains("&key=" + key + "&st=ST%2DAbC&redirecturl=http%3A%2F%2F")) << opened_[0].toStdString();
    EXPECT_FALSE(logText().contains(key));

    // A push-server reply without "port" leaves the caller's (seeded) values as they were.
    web_.route("/ajax/live/getPushServer", LegacyWebServer::json(R"({"idcList":"10.9.9.9"})"));
    // The caller passes its own fallback in these two and gets them back unchanged, although the
    // reply does name an address: address and port are taken together or not at all.
    std::wstring address = L"127.0.0.1";
    std::uint16_t port = 4321;
    EXPECT_EQ(window->fetchPushServer(address, port), 0);
    EXPECT_EQ(address, L"127.0.0.1");
    EXPECT_EQ(port, 4321);
    // The port reads as atoi reads it, held at the int's end before its cut to 16 bits.
    const struct
    {
        const char *text;
        std::uint16_t port;
    } ports[] = {{"8000", 8000}, {" 8001x", 8001}, {"x", 0}, {"4294975296", 0xFFFF}, {"-4294975296", 0}};
    // "4294975296" is 2^32 + 8000. Cut at once to 16 bits it would read as 8000, but held at the
    // int's end, 0x7FFFFFFF, it gives 0xFFFF. The negative one is held at 0x80000000 and gives 0.
    // " 8001x" shows that leading space and trailing text are passed over.
    for (const auto &p : ports) {
        web_.route("/ajax/live/getPushServer",
                   LegacyWebServer::json(QByteArray(R"({"idcList":"10.9.9.9","port":")") + p.text + "\"}"));
        EXPECT_EQ(window->fetchPushServer(address, port), 0) << p.text;
        EXPECT_EQ(port, p.port) << p.text;
    }
    // An "idcList" the push client cannot reach names no server: the address stored to fall back
    // on stays, and it is logged.
    for (const char *idc : {"", "push.example.com", "10.9.9.8,10.9.9.7", "255.255.255.255"}) {
        // Reset in each round, so that a value left by the round before cannot pass for the
        // fallback.
        address = L"127.0.0.1";
        web_.route("/ajax/live/getPushServer",
                   LegacyWebServer::json(QByteArray(R"({"idcList":")") + idc + R"(","port":"7002"})"));
        const int logged = logText().count("Error : Request for push server ip, but the reply names no server.");
        EXPECT_EQ(window->fetchPushServer(address, port), 0) << idc;
        EXPECT_EQ(address, L"127.0.0.1") << idc;
        // The address stored by the port checks above is still there: a reply that names no usable
        // server must not overwrite it, even though its port is a good one.
        EXPECT_EQ(CLauncherConfig::instance()->pushServerAddress, L"10.9.9.9") << idc;
        EXPECT_EQ(logText().count("Error : Request for push server ip, but the reply names no server."), logged + 1) << idc;
    }
    address = L"127.0.0.1";
    port = 4321;

    // The reward agreement: "canReward" has the last word once "success" is there; a missing
    // item is logged.
    struct Case
    {
        // The reply, the expected answer and whether the log gets its line about a missing item.
        const char *body;
        bool result;
        bool logged;
    };
    // With both items "canReward" decides, so false and true give true. With "success" alone its
    // value is the answer and the missing item is logged. "canReward" alone is not enough: the
    // answer is false and is logged as well.
    for (const Case &c : {Case{R"({"success":false,"canReward":true})", true, false},
                          Case{R"({"success":true})", true, true}, Case{R"({"success":true,"canReward":false})", false, false},
                          Case{R"({"canReward":true})", false, true}, Case{R"({"success":false})", false, true}}) {
        web_.route("/ajax/liveReward/getTeacherRewardAuthentication", LegacyWebServer::json(c.body));
        const int before = logText().count("getTeacherRewardAuthentication Failed. no Json item 'sucess'");
        EXPECT_EQ(window->getTeacherRewardAuthentication(100), c.result) << c.body;
        EXPECT_EQ(logText().count("getTeacherRewardAuthentication Failed. no Json item 'sucess'"), before + int(c.logged))
            << c.body;
    }

    // A teacher who has not agreed is asked once a day when he declines from a course row.
    web_.route("/ajax/liveReward/getTeacherRewardAuthentication", LegacyWebServer::json(R"({"success":true,"canReward":false})"));
    duitest::layout(*window);
    // Leaves the search, so that my courses are the page on show again; expandedClassTime clicks
    // there.
    ASSERT_TRUE(duitest::click(window->GetHWND(), m, "QuitSearchBtn"));
    duitest::settle();
    CTQLiveClassItemUI *row = expandedClassTime(window, 1);
    ASSERT_NE(row, nullptr);
    // Makes the user the teacher of this class time, who is the one the agreement concerns.
    row->record()->teacherId = kUser;
    int asked = 0;
    bool stayed = false;
    duitest::answerNextModal([&](CWindowWnd *modal) {
        ++asked;
        // Escape is no answer: the agreement waits for its buttons.
        ::SendMessageW(modal->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
        duitest::settle();
        // Looked at before the window is closed by the test, to see that Escape alone did not end
        // it.
        stayed = ::IsWindowVisible(modal->GetHWND());
        modal->Close(7);
    });
    // Declining does not keep the teacher out: the class is entered all the same.
    EXPECT_TRUE(window->enterClass(row));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(stayed);
    std::wstring date;
    // From a course row the day is stored even when the teacher declines. The entry from the
    // sign-up window differs in this, as a later test shows.
    EXPECT_TRUE(CLocalStore::instance()->agreementDate(kUser, date));
    // Registered again so that a second question would be counted and closed instead of blocking
    // the test.
    duitest::answerNextModal([&](CWindowWnd *modal) {
        ++asked;
        modal->Close(7);
    });
    // Answered today: the server is still asked, the teacher is not.
    const int checks = requestsTo("/ajax/liveReward/getTeacherRewardAuthentication");
    EXPECT_TRUE(window->enterClass(row));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(requestsTo("/ajax/liveReward/getTeacherRewardAuthentication"), checks + 1);
    // The handler was not used, and it refers to a local of this test.
    duitest::answerNextModal({});
    window->Close();
    duitest::settle();
}

// The sign-up window's entry sends status 2 whatever the server's state; a failed state request
// stops either entry with a box, and an unknown room starts nothing.
TEST_F(LauncherWindowTest, EntriesThatCannotGoOnOpenNothingAndTheSignUpEntrySendsStatusTwo)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    CTQLiveClassItemUI *newer = expandedClassTime(window, 2);
    ASSERT_NE(newer, nullptr);
    // A copy, since the sign-up window's entry takes a record and not a row of the list.
    const LiveCourseRecord record = *newer->record();

    // A state other than 2 is needed here: with the default reply one could not tell a fixed
    // status from one passed on.
    web_.route("/qor/getLiveClassTimeState", LegacyWebServer::json(R"({"success":true,"state":1})"));
    opened_.clear();
    ASSERT_TRUE(window->enterClassFromSignUp(record));
    ASSERT_EQ(opened_.size(), 1);
    const QUrlQuery query(QUrl(opened_[0].section(' ', 1)).query());
    const auto klass =
        QJsonDocument::fromJson(QByteArray::fromBase64(query.queryItemValue("class", QUrl::FullyDecoded).toLatin1())).object();
    EXPECT_EQ(klass["status"].toString(), "2");
    // The logged command has its user and class values left out, because they hold the token and
    // the account's data.
    EXPECT_TRUE(logText().contains("Info :cloud cmd = mirovan://mirovan/?app=1172&encodedata=1&user=&class="))
        << logText().right(600).toStdString();

    web_.route("/qor/getLiveClassTimeState", LegacyWebServer::json(R"({"success":false,"message":"down"})"));
    // Counted here, so that the check at the end covers both failed entries and the unknown room.
    const int starts = stubStarts().size();
    // Both entries take the same failure through their own code, so each is tried and has to show
    // the one box and open nothing.
    for (bool fromSignUp : {false, true}) {
        opened_.clear();
        boxes_.clear();
        EXPECT_FALSE(fromSignUp ? window->enterClassFromSignUp(record) : window->enterClass(newer)) << fromSignUp;
        EXPECT_TRUE(opened_.isEmpty()) << fromSignUp;
        EXPECT_EQ(boxes_, QStringList{QString::fromUtf8("提醒: 接口请求失败,请检查网络")}) << fromSignUp;
    }

    LiveCourseRecord unknown = record;
    // Neither of the two known room types, 6 and 7. The state request would still fail here, yet
    // no box appears: the entry ends at the room type with a line in the log.
    unknown.roomType = 8;
    boxes_.clear();
    EXPECT_FALSE(window->enterClassFromSignUp(unknown));
    EXPECT_TRUE(logText().contains("room type is wrong :8"));
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_EQ(stubStarts().size(), starts);
    window->Close();
    duitest::settle();
}

// From the sign-up window only an agreement the server took keeps the teacher from being asked
// again that day.
TEST_F(LauncherWindowTest, AnEntryFromTheSignUpWindowStoresTheAgreementDayOnlyWhenAgreed)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    web_.route("/ajax/liveReward/getTeacherRewardAuthentication", LegacyWebServer::json(R"({"success":true,"canReward":false})"));
    CTQLiveClassItemUI *row = expandedClassTime(window, 1);
    ASSERT_NE(row, nullptr);
    LiveCourseRecord record = *row->record();
    // The agreement is a matter between a teacher and his own class, so both ids of the record are
    // set to the logged-in user.
    record.teacherId = kUser;
    record.userId = kUser;
    // Pads with spaces and not with zeros: 6 May 2024 becomes "2024- 5- 6". The stored text is
    // compared as a whole, so this must match the launcher's own format.
    auto day = [](const QDate &date) {
        return QString::asprintf("%4d-%2d-%2d", date.year(), date.month(), date.day()).toStdWString();
    };
    const std::wstring yesterday = day(QDate::currentDate().addDays(-1));
    // An older day gives the store something to keep, and shows that what counts is today's date
    // and not the mere presence of one.
    CLocalStore::instance()->saveAgreementDate(kUser, yesterday);
    int asked = 0;
    // The wanted answer is captured by value, because this function has returned long before the
    // window opens. The counter is a reference, so that questions add up over the steps.
    auto answer = [&](UINT result) {
        duitest::answerNextModal([&asked, result](CWindowWnd *modal) {
            ++asked;
            modal->Close(result);
        });
    };
    std::wstring date;
    // Declined twice: nothing is stored, so the second entry asks again.
    for (int n = 1; n <= 2; ++n) {
        answer(7);
        EXPECT_TRUE(window->enterClassFromSignUp(record));
        EXPECT_EQ(asked, n);
        ASSERT_TRUE(CLocalStore::instance()->agreementDate(kUser, date));
        EXPECT_EQ(date, yesterday);
    }
    // Agreed, but the server did not take it: still nothing stored.
    web_.route("/ajax/liveReward/setTeacherRewardAuthentication", LegacyWebServer::json(R"({"success":false})"));
    // 6 is the answer for "agreed". The launcher then reports it to the server, whose refusal
    // means that the day is not stored.
    answer(6);
    EXPECT_TRUE(window->enterClassFromSignUp(record));
    EXPECT_EQ(asked, 3);
    ASSERT_TRUE(CLocalStore::instance()->agreementDate(kUser, date));
    EXPECT_EQ(date, yesterday);
    // Agreed and taken: today is stored and the next entry does not ask.
    web_.route("/ajax/liveReward/setTeacherRewardAuthentication", LegacyWebServer::json(R"({"success":true})"));
    answer(6);
    // The same answer with a server that accepts it. Only now does the stored date change from
    // yesterday to today.
    EXPECT_TRUE(window->enterClassFromSignUp(record));
    EXPECT_EQ(asked, 4);
    ASSERT_TRUE(CLocalStore::instance()->agreementDate(kUser, date));
    EXPECT_EQ(date, day(QDate::currentDate()));
    // Ready only in case the teacher were asked after all; the counter staying at 4 shows that he
    // was not.
    answer(7);
    EXPECT_TRUE(window->enterClassFromSignUp(record));
    EXPECT_EQ(asked, 4);
    duitest::answerNextModal({});
    window->Close();
    duitest::settle();
}

TEST_F(LauncherWindowTest, RememberedUsersFillTheFormByTheirFlagAndAnUncheckedLoginKeepsOnlyTheName)
{
    if (!inside_)
        return;
    const std::wstring digest = QString::fromStdString(md5HexUpper("bob's secret")).toStdWString();
    // The order of saving matters: the user saved last is the one the form begins with. Anna has
    // no digest and her flag off, Bob has both.
    ASSERT_TRUE(CLocalStore::instance()->saveUser({L"anna", 0, L""}));
    ASSERT_TRUE(CLocalStore::instance()->saveUser({L"bob", 1, digest}));
    // The reply leaves the user name out, so the launcher has to fall back on the typed one.
    web_.route("/login.do", LegacyWebServer::json(R"({"success":true,"screenName":"Bob","id":101})"));
    CCorvinaWnd *window = openLauncher();
    CCorvinaLoginWnd *login = window->loginWindow();
    ASSERT_NE(login, nullptr);
    duitest::layout(*login);
    CPaintManagerUI &m = login->paintManager();
    CControlUI *name = m.FindControl(L"UserNameEdit");
    CControlUI *password = m.FindControl(L"PswEdit");
    auto *remember = static_cast<CCheckBoxUI *>(m.FindControl(L"PswCheckBox"));
    auto *combo = static_cast<CComboUI *>(m.FindControl(L"UserNameCmb"));
    // Name, password and check box are read as one value, since the three have to change together.
    auto form = [&] { return std::make_tuple(name->GetText().str(), password->GetText().str(), remember->GetCheck()); };

    // The store's last user stands ready; the other one's empty digest leaves the password to type.
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(form(), std::make_tuple(std::wstring(L"bob"), digest, true));
    // Choosing the other user replaces all three fields. Bob's digest must not stay behind beside
    // Anna's name.
    ASSERT_TRUE(combo->SelectItem(0));
    EXPECT_EQ(form(), std::make_tuple(std::wstring(L"anna"), std::wstring(), false));
    EXPECT_FALSE(login->login());
    EXPECT_TRUE(m.FindControl(L"FloatPswEmptyLabel")->IsVisible());
    // The empty password is found before anything is sent.
    EXPECT_EQ(requestsTo("/login.do"), 0);

    // Typing a name forgets the selection; leaving the field looks the name up, an unknown one changes nothing.
    struct Step
    {
        const char *type;
        const wchar_t *text;
        std::wstring password;
        bool checked;
    };
    // The steps build on each other. "bo" clears the fields while typing, and leaving the field
    // finds no such user. "bob" is typed in full without an effect yet, and only leaving the field
    // brings back the digest and the check mark.
    for (const Step &step : {Step{"textchanged", L"bo", L"", false}, Step{"killfocus", L"bo", L"", false},
                             Step{"textchanged", L"bob", L"", false}, Step{"killfocus", L"bob", digest, true}}) {
        name->SetText(step.text);
        m.SendNotify(name, QString(step.type).toStdWString().c_str());
        EXPECT_EQ(form(), std::make_tuple(std::wstring(step.text), step.password, step.checked)) << step.type;
        // A typed name is no choice from the list, even when it equals a listed one.
        EXPECT_EQ(combo->GetCurSel(), -1) << step.type;
        EXPECT_FALSE(m.FindControl(L"FloatPswEmptyLabel")->IsVisible()) << step.type;
    }

    // Unchecked, the remembered digest still goes unchanged; the reply names no user, so the typed name stands.
    remember->SetCheck(false);
    ASSERT_TRUE(login->login());
    EXPECT_TRUE(lastRequest("/login.do").target.contains("j_username=bob&j_password=" + QString::fromStdWString(digest).toLatin1() + "&"));
    CLauncherConfig *config = CLauncherConfig::instance();
    EXPECT_EQ(config->accountName, L"bob");
    EXPECT_EQ(config->screenName, L"Bob");
    EXPECT_EQ(config->passwordDigest, digest);
    UserRecord stored;
    ASSERT_TRUE(CLocalStore::instance()->findUser(L"bob", stored));
    // The user stays in the store with the flag off and the digest removed, although this login
    // used it.
    EXPECT_EQ(stored.rememberPassword, 0);
    EXPECT_TRUE(stored.passwordDigest.empty());
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return window->loginWindow() == nullptr;
    }));
    window->Close();
    duitest::settle();
}

// The name holds the characters that separate, assign and end a query. The reply is a 503, so that
// the failure line with its URL is written and can be searched for the digest.
TEST_F(LauncherWindowTest, ALoginNameWithQueryCharactersStaysOneValueAndTheLogLeavesThePasswordOut)
{
    if (!inside_)
        return;
    web_.route("/login.do", TestHttpServer::Response{503, {}, "busy"});
    CCorvinaWnd *window = openLauncher();
    CCorvinaLoginWnd *login = window->loginWindow();
    ASSERT_NE(login, nullptr);
    CPaintManagerUI &m = login->paintManager();
    m.FindControl(L"UserNameEdit")->SetText(L"li&src=0&x=#");
    m.FindControl(L"PswEdit")->SetText(L"secret");
    EXPECT_FALSE(login->login());
    const QByteArray digest = QByteArray::fromStdString(md5HexUpper("secret"));
    const auto request = lastRequest("/login.do");
    // "&", "=" and "#" are escaped, so the name's "src=0" is not a second "src", and the part
    // behind "#" is not cut off as a fragment.
    EXPECT_EQ(request.target, "/login.do?j_username=li%26src%3D0%26x%3D%23&j_password=" + digest + "&src=android");
    EXPECT_TRUE(logText().contains("Error : Login Failed. Http Status Code = 503, url=http://")) << logText().right(600).toStdString();
    EXPECT_FALSE(logText().contains(digest));
    window->Close();
    duitest::settle();
}

// Tries the login with empty fields, then with replies that are refused for different reasons. At
// the end no cookie, user id or stored user may be left from any of them.
TEST_F(LauncherWindowTest, BadLoginRepliesShowTheirPageAndChangeNothing)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLauncher();
    CCorvinaLoginWnd *login = window->loginWindow();
    duitest::layout(*login);
    CPaintManagerUI &m = login->paintManager();
    auto *loginTab = static_cast<CTabLayoutUI *>(m.FindControl(L"LoginTab"));
    auto *errorTab = static_cast<CTabLayoutUI *>(m.FindControl(L"ErrorTab"));

    // Empty fields only show their hints.
    EXPECT_FALSE(login->login());
    EXPECT_TRUE(m.FindControl(L"FloatAccountEmptyLabel")->IsVisible());
    m.FindControl(L"UserNameEdit")->SetText(L"li lei");
    EXPECT_FALSE(login->login());
    EXPECT_TRUE(m.FindControl(L"FloatPswEmptyLabel")->IsVisible());
    // Both attempts with a missing field ended in the window.
    EXPECT_EQ(requestsTo("/login.do"), 0);

    struct Case
    {
        // The expected page of the error tab, and the text of its label where that page has one.
        TestHttpServer::Response reply;
        int errorPage;
        const char *text;
    };
    // A status other than 200, a body without an object and an object without "success" lead to
    // page 1 with a text. A plain refusal is a proper answer and gets page 0, which has no text to
    // compare.
    for (const Case &c : {Case{TestHttpServer::Response{500, {}, "x"}, 1, "Http Status Code = 500"},
                          Case{LegacyWebServer::json("<html>no object</html>"), 1, "数据错误"},
                          Case{LegacyWebServer::json(R"({"username":"x"})"), 1, "数据错误"},
                          Case{LegacyWebServer::json(R"({"success":false})"), 0, ""}}) {
        web_.route("/login.do", c.reply);
        // Back to the form, as the attempt before left the window on its error page; otherwise the
        // check for page 1 would pass by itself.
        loginTab->SelectItem(0);
        m.FindControl(L"PswEdit")->SetText(L"secret");
        EXPECT_FALSE(login->login());
        EXPECT_EQ(loginTab->GetCurSel(), 1) << c.text;
        EXPECT_EQ(errorTab->GetCurSel(), c.errorPage) << c.text;
        if (c.errorPage == 1)
            EXPECT_EQ(m.FindControl(L"ErrorLable")->GetText(), w_(c.text));
    }
    // Braces that hold no JSON: the body and its cut are logged, the password is not.
    web_.route("/login.do", LegacyWebServer::json("x{not json}y"));
    m.FindControl(L"PswEdit")->SetText(L"secret");
    EXPECT_FALSE(login->login());
    EXPECT_EQ(m.FindControl(L"ErrorLable")->GetText(), w_("数据错误"));
    EXPECT_TRUE(logText().contains("Error : Login Failed. no Json Value gottened. HTTP body(x{not json}y)({not json})url=http://"))
        << logText().right(600).toStdString();
    EXPECT_TRUE(CLauncherConfig::instance()->cookie.empty());
    EXPECT_EQ(CLauncherConfig::instance()->userId, 0u);
    std::vector<UserRecord> users;
    // The listing finds no user at all: a name is stored only after a login that worked.
    EXPECT_FALSE(CLocalStore::instance()->listUsers(users));
    EXPECT_FALSE(logText().contains(QString::fromStdString(md5HexUpper("secret"))));
    window->Close();
    duitest::settle();
}

// Escape is no way out of the login window: closed alone it would leave the hidden launcher
// running with no window. Its system close ends both.
TEST_F(LauncherWindowTest, EscapeLeavesTheLoginWindowOpenAndItsSystemCloseEndsTheLauncher)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLauncher();
    CCorvinaLoginWnd *login = window->loginWindow();
    ASSERT_NE(login, nullptr);
    duitest::layout(*login);
    // Both handles are taken now, because the two window objects end in the last step and could
    // not be asked any more.
    const HWND loginHwnd = login->GetHWND();
    const HWND mainHwnd = window->GetHWND();
    ::SetFocus(loginHwnd);
    duitest::key(loginHwnd, VK_ESCAPE);
    duitest::settle();
    ASSERT_TRUE(::IsWindow(loginHwnd));
    EXPECT_EQ(window->loginWindow(), login);
    ::SendMessageW(loginHwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(waitFor([&] {
        duitest::settle();
        return !::IsWindow(mainHwnd);
    }));
    EXPECT_FALSE(::IsWindow(loginHwnd));
}

// The opener is tried with success and with failure. Neither may move the login window from its
// form.
TEST_F(LauncherWindowTest, TheForgottenPasswordLinkOpensTheResetPageAndLogsAFailedOpen)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLauncher();
    CCorvinaLoginWnd *login = window->loginWindow();
    ASSERT_NE(login, nullptr);
    duitest::layout(*login);
    CPaintManagerUI &m = login->paintManager();
    // The address is put together from the configured web site. The recorder writes the opener's
    // name before it, so the whole line can be compared.
    const QString page = "xdg-open https://" + QString::fromStdWString(CLauncherConfig::instance()->webSite)
                         + "/accountRedirect.do?action=resetPwd";
    ASSERT_TRUE(duitest::click(login->GetHWND(), m, "FPswBtn"));
    duitest::settle();
    EXPECT_EQ(opened_, QStringList{page});
    EXPECT_FALSE(logText().contains("Open Reset password page failed"));

    // The opener fails: the shell's code is logged, and the login window stays as it was.
    openResult_ = 1;
    ASSERT_TRUE(duitest::click(login->GetHWND(), m, "FPswBtn"));
    duitest::settle();
    EXPECT_EQ(opened_.size(), 2);
    EXPECT_TRUE(logText().contains("Error : Open Reset password page failed! Error = 31")) << logText().right(600).toStdString();
    EXPECT_EQ(window->loginWindow(), login);
    EXPECT_EQ(static_cast<CTabLayoutUI *>(m.FindControl(L"LoginTab"))->GetCurSel(), 0);
    window->Close();
    duitest::settle();
}

TEST_F(LauncherWindowTest, ASelectionFromAComboTheLoginWindowDidNotFindLeavesTheFieldsAlone)
{
    if (!inside_)
        return;
    // "UserNameCmb" is first a label's name: the window finds no combo, while the combo that
    // follows still announces its selection.
    QTemporaryDir skins;
    ASSERT_TRUE(skins.isValid());
    ASSERT_TRUE(QDir(skins.path()).mkpath("SkinClass"));
    QFile xml(skins.filePath("SkinClass/CorvinaLoginWnd.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,200"><VerticalLayout>
  <Label name="UserNameCmb" height="20"/>
  <Edit name="UserNameEdit" height="30"/>
  <Edit name="PswEdit" height="30"/>
  <CheckBox name="PswCheckBox" height="24"/>
  <Combo name="UserNameCmb" height="24"><ListLabelElement text="other"/></Combo>
</VerticalLayout></Window>)");
    xml.close();
    struct Restore
    {
        // Restores the resource path in its destructor, because a failed ASSERT leaves the test at
        // once. It is declared after the temporary folder and so runs before that folder is
        // deleted.
        CDuiString path;
        ~Restore() { CPaintManagerUI::SetResourcePath(path); }
    } restore{CPaintManagerUI::GetResourcePath()};
    CPaintManagerUI::SetResourcePath((skins.path() + "/").toStdWString().c_str());
    // The login window is made alone, with no main window behind it. It has to be closed here by
    // the test itself.
    auto *login = new CCorvinaLoginWnd(0);
    ASSERT_TRUE(CWindowWnd::CreateOrDelete(login, 0, L"Login", 0x10CF0000, 0));
    duitest::layout(*login);
    const HWND hwnd = login->GetHWND();
    CPaintManagerUI &m = login->paintManager();
    m.FindControl(L"UserNameEdit")->SetText(L"typed");
    auto *root = static_cast<CContainerUI *>(m.GetRoot()->GetInterface(L"Container"));
    ASSERT_NE(root, nullptr);
    // Reached by its place in the layout, the fifth child, since a search by name would find the
    // label that bears the same name.
    auto *combo = static_cast<CComboUI *>(root->GetItemAt(4)->GetInterface(L"Combo"));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->SelectItem(0));
    duitest::settle();
    // The selection's text "other" must not replace what was typed: the window acts on a selection
    // only when it comes from the combo it found at its start.
    EXPECT_EQ(m.FindControl(L"UserNameEdit")->GetText().str(), L"typed");
    login->Close(1);
    EXPECT_TRUE(waitFor([&] {
        duitest::settle();
        return !::IsWindow(hwnd);
    }));
}

// The skin here uses the kit's own option where the launcher's has its special one, and has few
// other controls. The main window must cope with both: the missing controls and the plain switch.
TEST_F(LauncherWindowTest, APlainKitOptionAsTheAlertSwitchOpensThePopUpAndALeftFocusClosesIt)
{
    if (!inside_)
        return;
    QTemporaryDir skins;
    ASSERT_TRUE(skins.isValid());
    ASSERT_TRUE(QDir(skins.path()).mkpath("SkinClass"));
    QFile xml(skins.filePath("SkinClass/CorvinaWnd.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write(R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300"><VerticalLayout>
  <Option name="alertOpt" width="64" height="30"/>
  <VerticalLayout name="AlertTipLayout" width="200" height="60" visible="false">
    <Label name="NoAlertTipLable" height="20"/>
  </VerticalLayout>
</VerticalLayout></Window>)");
    xml.close();
    struct Restore
    {
        CDuiString path;
        ~Restore() { CPaintManagerUI::SetResourcePath(path); }
    } restore{CPaintManagerUI::GetResourcePath()};
    CPaintManagerUI::SetResourcePath((skins.path() + "/").toStdWString().c_str());
    auto *window = new CCorvinaWnd;
    ASSERT_TRUE(window->Create(0, L"Corvina", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0x00040000, 0, 0, 0, 0));
    duitest::layout(*window);
    const HWND hwnd = window->GetHWND();
    CPaintManagerUI &m = window->paintManager();
    auto *option = static_cast<COptionUI *>(m.FindControl(L"alertOpt")->GetInterface(L"Option"));
    ASSERT_NE(option, nullptr);
    CControlUI *alerts = m.FindControl(L"AlertTipLayout");
    // Switching the option on shows the pop-up, which the skin declares as hidden.
    ASSERT_TRUE(option->Activate());
    EXPECT_TRUE(alerts->IsVisible());
    TNotifyUI left;
    left.sType = L"killfocus";
    left.pSender = option;
    // A point outside the window, so the focus was lost by a click that hit neither the switch nor
    // the pop-up.
    left.ptMouse = POINT{-50, -50};
    window->Notify(left);
    EXPECT_FALSE(option->IsSelected());
    EXPECT_FALSE(alerts->IsVisible());
    window->Close();
    EXPECT_TRUE(waitFor([&] {
        duitest::settle();
        return !::IsWindow(hwnd);
    }));
}

// The user id is a 32-bit number here, while the server may send a longer one. Each case is a full
// login followed by a log-out, because the id is read only from a login's reply.
TEST_F(LauncherWindowTest, TheLoginKeepsTheLow32BitsOfTheIdAndTakesAnIdOutOfRangeAsMissing)
{
    if (!inside_)
        return;
    struct Case
    {
        const char *id;
        std::uint32_t userId;
        bool missing;
    };
    CCorvinaWnd *window = openLauncher();
    // Beyond 2^53 the low bits are kept exactly as sent, not as the nearest double has them.
    for (const Case &c : {Case{"4294967397", 101, false}, Case{"9007199254740993", 1, false},
                          Case{"9223372036854775807", 0xFFFFFFFFu, false}, Case{"1e300", 0, true},
                          Case{"18446744073709551615", 0, true}}) {
        // The id is pasted in as bare digits, so the launcher's own parser sees the number exactly
        // as written in the table: 4294967397 is 2^32 + 101 and gives 101. 9007199254740993 is
        // 2^53 + 1 and gives 1, while a double would have lost that last bit.
        web_.route("/login.do", LegacyWebServer::json(QByteArray(R"({"success":true,"username":"lilei","id":)") + c.id + "}"));
        // Cleared, so that an id left by the round before cannot be taken for the one expected
        // now.
        CLauncherConfig::instance()->userId = 0;
        const int before = logText().count("Error : Login sucess. no Json item 'id'.");
        ASSERT_NO_FATAL_FAILURE(logIn(window, L"li lei", L"secret", false)) << c.id;
        EXPECT_EQ(CLauncherConfig::instance()->userId, c.userId) << c.id;
        EXPECT_EQ(logText().count("Error : Login sucess. no Json item 'id'."), before + int(c.missing)) << c.id;
        // A missing id is logged, but the login goes through and the name is taken over.
        EXPECT_EQ(CLauncherConfig::instance()->accountName, L"lilei") << c.id;
        // Brings back the login window that the next round needs.
        ASSERT_TRUE(duitest::click(window->GetHWND(), window->paintManager(), "LogOutBtn"));
        duitest::settle();
        ASSERT_NE(window->loginWindow(), nullptr);
    }
    window->Close();
    duitest::settle();
}

// Counts what one Enter sets off. The key can arrive through the field's editor and through the
// window, and handling it twice would double each of these requests.
TEST_F(LauncherWindowTest, OneEnterIsOneLoginOneSearchAndOnePushLogin)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLauncher();
    ASSERT_NO_FATAL_FAILURE(logInByKeyboard(window));
    EXPECT_EQ(requestsTo("/login.do"), 1);
    EXPECT_EQ(requestsTo("/ajax/live/client/myList"), 1);
    EXPECT_EQ(requestsTo("/ajax/live/getPushServer"), 1);
    // The push client started once: one login datagram, confirmed by the window (on this
    // thread, so it is waited for with the events running), then its keep-alives.
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return window->pushClient().loginConfirmed();
    }));
    // A keep-alive follows the confirmed login, so by the time it arrives a second login datagram
    // would have been seen as well.
    ASSERT_TRUE(push_.waitFor([](const auto &p) {
        for (const auto &x : p)
            if (x.type == Action_KeepAlive)
                return true;
        return false;
    }));
    EXPECT_EQ(push_.count(Action_Login), 1);
    keepShot(*window, "corvina-list-after-login");

    // One Enter in the search box: one search.
    web_.route("/ajax/live/queryLive", LegacyWebServer::json(R"({"success":false})"));
    CPaintManagerUI &m = window->paintManager();
    ASSERT_NO_FATAL_FAILURE(press(*window, m, "SearchEdit"));
    // Typed into the box that was just pressed, with Enter at the end. The typing itself must not
    // search: the count has to be 1 and not one for each digit.
    ASSERT_NO_FATAL_FAILURE(type(*window, "777", true));
    EXPECT_EQ(requestsTo("/ajax/live/queryLive"), 1);
    EXPECT_EQ(m.FindControl(L"NoLiveClassTipLable")->GetText(), w_("非常抱歉,未查找到课程号为\"777\" 的课程"));
    keepShot(*window, "corvina-search-by-enter");
    // Escape is no key of the main window: it stays open, and the launcher with it.
    ::SendMessageW(window->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    duitest::settle();
    EXPECT_TRUE(::IsWindowVisible(window->GetHWND()));
    window->Close();
    duitest::settle();
}

// Three rules of the lists, tried in one session. The first part replaces the rows, so rows are
// looked up only after it.
TEST_F(LauncherWindowTest, ListsShowACourseOnceOpenOnlyWebPagesAndAnEmptiedSearchReturnsToTheChosenList)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    CPaintManagerUI &m = window->paintManager();

    // A refresh whose reply names a course twice shows it once.
    web_.route("/ajax/live/client/myList", LegacyWebServer::json(R"({"success":true,"result":{"list":[
        {"id":1,"title":"twice","signupStatus":1},{"id":1,"title":"twice","signupStatus":1},
        {"id":3,"title":"Open course","signupStatus":0,"coursePrice":0}]}})"));
    ASSERT_TRUE(duitest::click(window->GetHWND(), m, "RefreshLiveClassBtn"));
    duitest::settle();
    // Three entries name two courses, 1 and 3.
    EXPECT_EQ(window->list(L"MyLiveClassList")->GetCount(), 2);

    // A course's page opens in the browser only when it is a web address.
    CTQLiveClassItemUI *row = window->list(L"MyLiveClassList")->findCourseRow(3);
    ASSERT_NE(row, nullptr);
    struct Page
    {
        const wchar_t *url;
        int opened;
    };
    // The addresses come from the server and would be handed to the system's opener, which also
    // opens files and programs. Only the last one, with a web scheme, may get there.
    for (const Page &p : {Page{L"", 0}, Page{L"file:///etc/passwd", 0}, Page{L"javascript:alert(1)", 0},
                          Page{L"Tessaly.exe", 0}, Page{L"https://web.example/course/3", 1}}) {
        row->record()->courseUrl = p.url;
        opened_.clear();
        // Sends the notification the row's detail link would send, without having to find the
        // link's place.
        TNotifyUI detail;
        detail.sType = L"coursedetail";
        detail.pSender = row;
        window->Notify(detail);
        EXPECT_EQ(opened_.size(), p.opened) << QString::fromWCharArray(p.url).toStdString();
    }

    // Emptying the search box while results are shown goes back to the list whose option is chosen.
    web_.route("/ajax/live/queryLive", LegacyWebServer::json(R"({"success":true,"result":{"id":77,"title":"Found",
        "operationState":"signUp","children":{"list":[{"classTimeId":771,"operationState":"hide"}]}}})"));
    auto *tab = static_cast<CTabLayoutUI *>(m.FindControl(L"ListTab"));
    CControlUI *edit = m.FindControl(L"SearchEdit");
    for (const char *option : {"MyLiveOp", "RecommandLiveOp"}) {
        SCOPED_TRACE(option);
        // The chosen option decides where the search leads back to, so the round is run once for
        // each of the two.
        static_cast<CTQOptionUI *>(m.FindControl(QString(option).toStdWString().c_str()))->setSelected(true);
        duitest::settle();
        edit->SetText(L"77");
        ASSERT_TRUE(window->searchCourse());
        // Page 2 of the tab is the search result; the two lists are pages 0 and 1.
        ASSERT_EQ(tab->GetCurSel(), 2);
        ASSERT_GT(window->list(L"SearchClassList")->GetCount(), 0);
        // Setting the text is followed by the notification by hand, the same one an edit sends
        // when a user deletes its content.
        edit->SetText(L"");
        TNotifyUI changed;
        changed.sType = L"textchanged";
        changed.pSender = edit;
        window->Notify(changed);
        duitest::settle();
        EXPECT_EQ(tab->GetCurSel(), std::strcmp(option, "MyLiveOp") == 0 ? 0 : 1);
        EXPECT_EQ(window->currentList(), tab->GetCurSel());
        EXPECT_EQ(window->list(L"SearchClassList")->GetCount(), 0);
        // The two buttons trade places: the box offers the search again and no longer the way out
        // of it.
        EXPECT_TRUE(m.FindControl(L"SearchBtn")->IsVisible());
        EXPECT_FALSE(m.FindControl(L"QuitSearchBtn")->IsVisible());
    }
    window->Close();
    duitest::settle();
}

TEST_F(LauncherWindowTest, RequestsCarryTheClientAgentItsBetaSiteAndItsVersionAsItStands)
{
    if (!inside_)
        return;
    // Adds a line for the beta site to the settings. The hosts are beta hosts, so the Referer has
    // to name this site and not the usual one.
    files_.write("Corvina.ini", corvinatest::iniFor(web_).replace("webSite=www.rodaduri.com\r\n",
                                                     "webSite=www.rodaduri.com\r\nwebSiteBeta=site.beta.example\r\n"));
    // The configuration was already read in SetUp; without a new one the added line would have no
    // effect.
    reloadConfig();
    CCorvinaWnd *window = openLoggedInLauncher();
    const TestHttpServer::Request login = lastRequest("/login.do");
    EXPECT_EQ(login.header("User-Agent"), "Tessaly(mirovanapp)");
    EXPECT_EQ(login.header("TQ-Agent"), "Tessaly(mirovanapp)");
    EXPECT_EQ(login.header("Referer"), "http://site.beta.example/index.do");
    // The page view of the list shown after login: the version text with its dots.
    ASSERT_TRUE(waitFor([&] { return requestsTo("/page.as") >= 1; }));
    const QByteArray version = QString::fromStdWString(fileVersionText()).toLatin1();
    EXPECT_TRUE(version.contains('.'));
    EXPECT_EQ(lastRequest("/page.as").target, "/page.as?source=tessaly&page=MyLiveCourse&version=" + version);
    window->Close();
    duitest::settle();
}

// Uses clicks that pass through the window's hit test. A control covered by the caption area would
// work when called directly but not for a user, and only this way shows it.
TEST_F(LauncherWindowTest, TheTitleBarsOptionsAndCloseBoxTakeRealClicks)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    CPaintManagerUI &m = window->paintManager();
    auto *tab = static_cast<CTabLayoutUI *>(m.FindControl(L"ListTab"));
    RECT client;
    ::GetClientRect(window->GetHWND(), &client);
    // Every control of the title bar lies inside the window, the close box last.
    const RECT close = m.FindControl(L"closebtn")->GetPos();
    // The close box is the last control on the right, so if it ends inside the client area the bar
    // has not run out of the window.
    EXPECT_LE(close.right, client.right);
    EXPECT_GT(close.left, m.FindControl(L"LogOutBtn")->GetPos().left);

    // The option turns the page, and the first showing of that page loads its list.
    ASSERT_NO_FATAL_FAILURE(press(*window, m, "RecommandLiveOp"));
    EXPECT_EQ(tab->GetCurSel(), 1);
    EXPECT_TRUE(waitFor([&] { return requestsTo("/ajax/live/client/recommendList") == 1; }));
    keepShot(*window, "corvina-recommended-by-click");
    // One option of the pair is selected at a time.
    EXPECT_FALSE(static_cast<CTQOptionUI *>(m.FindControl(L"MyLiveOp"))->isSelected());
    ASSERT_NO_FATAL_FAILURE(press(*window, m, "MyLiveOp"));
    EXPECT_EQ(tab->GetCurSel(), 0);
    EXPECT_FALSE(static_cast<CTQOptionUI *>(m.FindControl(L"RecommandLiveOp"))->isSelected());
    ASSERT_NO_FATAL_FAILURE(press(*window, m, "alertOpt"));
    EXPECT_TRUE(m.FindControl(L"AlertTipLayout")->IsVisible());
    keepShot(*window, "corvina-alerts-by-click");
    // A second click on the switch closes the pop-up again.
    ASSERT_NO_FATAL_FAILURE(press(*window, m, "alertOpt"));
    EXPECT_FALSE(m.FindControl(L"AlertTipLayout")->IsVisible());

    // The bar's empty stretch still drags the window: the caption answers there.
    const RECT logo = m.FindControl(L"LogoLabel")->GetPos();
    // The middle of the logo in client coordinates. The hit test message carries screen
    // coordinates, hence the conversion before it is sent.
    POINT onLogo{(logo.left + logo.right) / 2, (logo.top + logo.bottom) / 2};
    ::ClientToScreen(window->GetHWND(), &onLogo);
    // 2 is HTCAPTION, the answer that lets the system move the window when this spot is dragged.
    EXPECT_EQ(::SendMessageW(window->GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(onLogo.x, onLogo.y)), 2);

    // The close box closes the launcher.
    const HWND hwnd = window->GetHWND();
    ASSERT_NO_FATAL_FAILURE(press(*window, m, "closebtn"));
    EXPECT_TRUE(waitFor([&] {
        duitest::settle();
        return !::IsWindow(hwnd);
    }));
}

TEST_F(LauncherWindowTest, TheSignUpWindowsButtonsTakeRealClicks)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    struct Case
    {
        // The button to press and the reply that makes the window open on the page that has it.
        const char *button;
        const char *reply;
    };
    // A password asked for: its close box. Signed up for a class time not open yet: "OK".
    // Signed up for one open now: "enter class", which enters it.
    const Case cases[] = {
        {"closebtn", R"({"success":false,"needPassword":true})"},
        {"OkBtn", R"({"success":true,"result":{"id":3,"title":"Open course","signupStatus":1,"children":{"list":[
            {"classTimeId":531,"subTitle":"later","startTime":"20991231235900","dur":45,"operationState":"hide"}]}}})"},
        {"EnterClassBtn", R"({"success":true,"result":{"id":3,"title":"Open course","signupStatus":1,"roomType":6,
            "children":{"list":[{"classTimeId":532,"agencyClassTimeId":832,"subTitle":"now","startTime":")"
             "NOW\",\"dur\":45,\"operationState\":\"intoClass\"}]}}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Only the last reply contains the capital "NOW", which becomes a start one minute ahead,
        // close enough to be enterable. The match minds capitals, so the subtitle "now" is left
        // alone.
        web_.route("/liveCourse.do", LegacyWebServer::json(QByteArray(c.reply).replace("NOW", startTimeIn(1).toLatin1())));
        bool shown = false;
        bool closed = false;
        duitest::answerNextModal([&](CWindowWnd *modal) {
            auto *signUp = static_cast<CSignUpWnd *>(static_cast<WindowImplBase *>(modal));
            shown = true;
            keepShot(*modal, QString("corvina-signup-") + c.button);
            // Taken before the press, because the button may end the window and its object with
            // it.
            const HWND hwnd = modal->GetHWND();
            press(*modal, signUp->paintManager(), c.button);
            closed = waitFor([&] {
                duitest::settle();
                return !::IsWindow(hwnd);
            });
            // Should the button fail, the window is closed here, so that signUpCourse returns and
            // the test reports the failure instead of hanging.
            if (!closed)
                modal->Close(7);
        });
        window->signUpCourse(window->list(L"MyLiveClassList")->findCourseRow(3));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(closed);
        // The main window takes clicks again.
        EXPECT_TRUE(::IsWindowEnabled(window->GetHWND()));
    }
    duitest::answerNextModal({});
    // "Enter class" started the legacy client for that class time.
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return stubStarts().size() == 1;
    }));
    EXPECT_EQ(stubStarts().front()[0].toString(), "tessaly");
    window->Close();
    duitest::settle();
}

// The buy window opens on the page of the course's state: an open class beats the buy page, and a
// free course leaves the price label as the skin has it. Its buy button asks the main window for
// the payment page.
TEST_F(LauncherWindowTest, TheBuyWindowOpensOnThePageOfTheCoursesState)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    CTQLiveClassItemUI *row = window->list(L"MyLiveClassList")->findCourseRow(3);
    ASSERT_NE(row, nullptr);
    // The price text is built with the same language entry the window uses, so it holds for any
    // currency sign or wording there. An empty result would make the label checks meaningless.
    const std::wstring price = CSignUpWnd::priceText(CLauncherConfig::instance()->text(103), 12.5);
    ASSERT_FALSE(price.empty());
    web_.route("/player.do", LegacyWebServer::json("ST-AbC"));
    const struct
    {
        // The row's state and price, then what the window is to show for them, and the button that
        // ends it.
        std::uint8_t state;
        double price;
        int page;
        std::wstring priceLabel;
        bool enterShown;
        const char *button;
    } cases[] = {
        {kStateBuy, 12.5, 3, price, false, "BuyClassBtn"},
        {kStateBuy, 0, 3, L"", false, "closebtn"},
        {std::uint8_t(kStateBuy | kStateEnterable), 12.5, 1, price, true, "closebtn"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.state));
        // The row is altered in place before each opening. The buy flag alone gives page 3.
        // Together with the enterable flag it gives page 1, where a user can go straight in, and
        // there the enter button takes the place of "OK".
        row->record()->state = c.state;
        row->record()->coursePrice = c.price;
        opened_.clear();
        int page = -1;
        std::wstring priceLabel;
        bool enterShown = false;
        bool okShown = false;
        duitest::answerNextModal([&](CWindowWnd *modal) {
            auto *buy = static_cast<CSignUpWnd *>(static_cast<WindowImplBase *>(modal));
            CPaintManagerUI &m = buy->paintManager();
            duitest::layout(*modal);
            // The values are copied out, because the window is gone when they are compared.
            page = static_cast<CTabLayoutUI *>(m.FindControl(L"WndTab"))->GetCurSel();
            priceLabel = m.FindControl(L"ClassPriceLabel")->GetText().str();
            enterShown = m.FindControl(L"EnterClassBtn")->IsVisible();
            okShown = m.FindControl(L"OkBtn")->IsVisible();
            const HWND hwnd = modal->GetHWND();
            press(*modal, m, c.button);
            if (!waitFor([&] {
                    duitest::settle();
                    return !::IsWindow(hwnd);
                })) {
                ADD_FAILURE() << "still open";
                modal->Close(7);
            }
        });
        EXPECT_TRUE(window->openBuyCourseWindow(row));
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(priceLabel, c.priceLabel);
        EXPECT_EQ(enterShown, c.enterShown);
        // The "OK" button belongs to page 1 only, so it is compared there alone.
        if (c.page == 1)
            EXPECT_EQ(okShown, !c.enterShown);
        if (std::string(c.button) == "BuyClassBtn") {
            EXPECT_TRUE(waitFor([&] {
                duitest::settle();
                return opened_.size() == 1;
            }));
            ASSERT_EQ(opened_.size(), 1);
            // The course id stands inside the redirect address, which is itself a query value. Its
            // "&id=3&" therefore appears in escaped form.
            EXPECT_TRUE(opened_[0].contains("%26id%3D3%26")) << opened_[0].toStdString();
        } else {
            // The events run once more before the check, so that an open which is merely late
            // would still be seen.
            duitest::settle();
            EXPECT_TRUE(opened_.isEmpty());
        }
    }
    duitest::answerNextModal({});
    window->Close();
    duitest::settle();
}

// The reward agreement answers by its buttons: agreed 6, declined 7, and its close box 2, which
// is neither.
TEST_F(LauncherWindowTest, TheAgreementAnswersByItsButtons)
{
    if (!inside_)
        return;
    CCorvinaWnd *window = openLoggedInLauncher();
    const struct
    {
        const char *button;
        // The code the window ends with, which callers use to tell agreement from refusal.
        UINT answer;
    } cases[] = {{"agreedBtn", 6}, {"disagreeBtn", 7}, {"closebtn", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        duitest::answerNextModal([&](CWindowWnd *modal) {
            auto *agreement = static_cast<CProtocolWnd *>(static_cast<WindowImplBase *>(modal));
            const HWND hwnd = modal->GetHWND();
            press(*modal, agreement->paintManager(), c.button);
            if (!waitFor([&] {
                    duitest::settle();
                    return !::IsWindow(hwnd);
                })) {
                ADD_FAILURE() << "still open";
                // 99 is none of the three expected answers, so a button that did not close the
                // window also fails the comparison below.
                modal->Close(99);
            }
        });
        // The window is made here directly, with the main window as its owner. The handler was
        // registered before, since ShowModal returns only once the window has been closed.
        auto *agreement = new CProtocolWnd;
        ASSERT_TRUE(CWindowWnd::CreateOrDelete(agreement, window->GetHWND(), L"ChooseSpeakWnd", 0x80000000, 0));
        EXPECT_EQ(agreement->ShowModal(), c.answer);
    }
    duitest::answerNextModal({});
    window->Close();
    duitest::settle();
}

// The same launcher against the local stack's own servers in place of this fixture's replies. It
// shows that the parts fit together: keyboard login, pushed course, and a click that starts the
// client.
TEST_F(LauncherWindowTest, TheLocalStacksDemoTeacherLogsInSeesThePushedCourseAndEntersTheClassicRoom)
{
    if (!inside_)
        return;
    QString why;
    // The classroom server may be missing on a machine. The test is then reported as skipped with
    // the reason, and not as passed or failed.
    if (!qortest::LegacyClassroomServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    qortest::LegacyStack stack;
    ASSERT_TRUE(stack.start()) << stack.error().toStdString();
    // Takes the place of the transport SetUp installed, so requests now go to the stack. The
    // settings are written next and read again, as the launcher takes its hosts from there.
    win32::setWinHttpTransport(stack.transport());
    ASSERT_TRUE(stack.writeSettings(QCoreApplication::applicationDirPath()));
    reloadConfig();

    CCorvinaWnd *window = openLauncher();
    ASSERT_NO_FATAL_FAILURE(logInByKeyboard(window, "teacher", "demo"));
    CTQLiveClassListUI *mine = window->list(L"MyLiveClassList");
    EXPECT_EQ(mine->GetCount(), 3);
    keepShot(*window, "corvina-demo-list");

    // The stack's push notice of an added course, while the list is shown.
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return window->pushClient().loginConfirmed();
    }));
    stack.pushListChanged();
    // Course 4 is not among the three listed at login; it can only come from the push notice.
    EXPECT_TRUE(waitFor([&] {
        duitest::settle();
        return mine->findCourseRow(4) != nullptr;
    }));
    keepShot(*window, "corvina-demo-pushed-course");

    // "Enter" on the classic room's class time, by the pointer: the legacy client for the teacher.
    CTQLiveClassItemUI *classic = expandedClassTime(window, 1);
    ASSERT_NE(classic, nullptr);
    // Painted once, because the button's rectangle is known only after that. The check that it has
    // a width then keeps the click from going to an empty place.
    duitest::grab(window->GetHWND());
    const RECT enter = classic->buttonRect();
    ASSERT_LT(enter.left, enter.right);
    keepShot(*window, "corvina-demo-classic-expanded");
    ASSERT_NO_FATAL_FAILURE(pressAt(window->GetHWND(), POINT{(enter.left + enter.right) / 2, (enter.top + enter.bottom) / 2}));
    ASSERT_TRUE(waitFor([&] {
        duitest::settle();
        return stubStarts().size() == 1;
    })) << logText().right(1500).toStdString();
    const QJsonArray start = stubStarts().front();
    // The name and one argument, as in the entry test. The argument is given to the client's
    // parser to see the room and the user it would join with.
    ASSERT_EQ(start.size(), 2);
    tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
    context->setCommandLine(CString(start[1].toString()));
    ASSERT_EQ(context->parseCommandLine(), 0);
    EXPECT_EQ(context->roomId(), 5001u);
    EXPECT_EQ(context->roomInfo().roomType, 3);
    EXPECT_EQ(context->userInfo().userId, 1001u);
    // The shared context is dropped, so that no later test begins with this room and user.
    tessaly::CGlobalContext::destroyInstance();
    window->Close();
    duitest::settle();
}
