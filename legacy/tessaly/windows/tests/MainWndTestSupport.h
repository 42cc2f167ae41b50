#pragma once
// What the main windows' feature tests share: the classic window (or any other) offscreen on its
// skin, a join result handed to it as the protocol client posts one, the log, and a language file
// of the test's own (the program folder's French file, which no deployed test reads; removed
// afterwards), and the window started against the scripted classroom server.
#include "windows/CMainWnd.h"

#include "app/CGlobalContext.h"
#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CMonitorContainerWnd.h"
#include "dialogs/CTransparentCoverWnd.h"
#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "common/Utilities.h"
#include "docs/CDocFileManager.h"

#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/WinImplBase.h"
#include "duilib/testing/SkinHarness.h"
#include "media/engine/MediaEngine.h"
#include "media/TRTCCloudCore.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "win/MessageLoop.h"
#include "win/Monitor.h"
#include "win/WinUser.h"

#include "LegacyClassroomServer.h"
#include "LegacyFileServer.h"
#include "LegacyWebServer.h"
#include "LoopbackPort.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLockFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mainwndtest {

// A join result as the protocol client posts it, for the window to take and free: 66 bytes, of
// which the room state (22), the activity flags (33), the live state (39, 17 bytes), the class
// time (60), the role (64) and the user's own flags (65) are read.
inline LPARAM joinReply(int role, int roomState = 0, std::uint16_t actFlags = 0, std::uint32_t classTime = 0,
                        const std::array<std::uint8_t, 17> &live = {}, std::uint8_t userFlags = 0)
{
    auto *reply = new std::uint8_t[66]();
    reply[22] = std::uint8_t(roomState);
    std::memcpy(reply + 33, &actFlags, 2);
    std::memcpy(reply + 39, live.data(), live.size());
    std::memcpy(reply + 60, &classTime, 4);
    reply[64] = std::uint8_t(role);
    reply[65] = userFlags;
    return LPARAM(reply);
}

// A member record with the same user and screen name; `flags`' low bits are the sex (1 male).
inline tessaly::UserInfo person(std::uint32_t id, int role, const wchar_t *name, std::uint8_t flags = 0)
{
    tessaly::UserInfo u;
    u.userId = id;
    u.role = std::uint8_t(role);
    u.flags = flags;
    u.screenName = name;
    u.userName = name;
    return u;
}

inline QString dataFolder()
{
    static QTemporaryDir folder;
    static const bool set = qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    (void)set;
    return folder.path();
}

inline QString logText()
{
    QFile file(QString::fromStdWString(tessaly::CLogger::instance().logPath()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The client's skins and a fresh TRTC facade with an empty journal.
inline void useSkinsAndFreshMedia()
{
    dataFolder();
    DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
    TRTCTEST::reset();
    TRTCTEST::clearJournal();
}

// The first window of this title whose parent is `parent` (other test processes have windows of
// the same title); 0 when there is none.
inline HWND childWindowTitled(HWND parent, const QString &title)
{
    struct Search
    {
        HWND parent;
        const QString &title;
        HWND found;
    } search{parent, title, 0};
    win32::EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto *s = reinterpret_cast<Search *>(data);
            if (::GetParent(hwnd) != s->parent || win32::windowText(hwnd) != s->title)
                return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        LPARAM(&search));
    return search.found;
}

// The TRTC facade's journal holds a call starting with `prefix`.
inline bool journalHas(const std::string &prefix)
{
    const auto calls = TRTCTEST::journal();
    return std::any_of(calls.begin(), calls.end(), [&](const std::string &c) { return c.rfind(prefix, 0) == 0; });
}

// Answers the next share picker with the first source whose shown name `pick` takes, or closes
// it when none (or no `pick`) does; `withSystemSound` ticks the share's sound first.
inline void answerSharePicker(std::function<bool(const QString &)> pick, bool withSystemSound = false)
{
    duitest::answerNextModal([pick, withSystemSound](DuiLib::CWindowWnd *w) {
        auto *picker = dynamic_cast<DuiLib::WindowImplBase *>(w);
        ASSERT_NE(picker, nullptr);
        duitest::layout(*w);
        if (withSystemSound) {
            auto *sound = dynamic_cast<DuiLib::COptionUI *>(picker->paintManager().FindControl(L"AllowSystemVoice"));
            ASSERT_NE(sound, nullptr);
            sound->Selected(true);
        }
        auto *body = static_cast<DuiLib::CContainerUI *>(picker->paintManager().FindControl(L"layoutBody"));
        for (int i = 0; body && pick && i < body->GetCount(); ++i) {
            auto *entry = static_cast<DuiLib::CContainerUI *>(body->GetItemAt(i));
            auto *nameBox = static_cast<DuiLib::CContainerUI *>(entry->GetItemAt(1));
            if (pick(nameBox->GetItemAt(1)->GetText().toQString())) {
                picker->paintManager().SendNotify(entry->GetItemAt(2), L"selectchanged");
                duitest::click(w->GetHWND(), picker->paintManager(), QStringLiteral("btnConfirm"));
                return;
            }
        }
        duitest::click(w->GetHWND(), picker->paintManager(), QStringLiteral("closebtn"));
    });
}

// Closes the next modal box by its close button and notes in `opened` that one came.
inline void closeNextModal(bool &opened)
{
    duitest::answerNextModal([&opened](DuiLib::CWindowWnd *w) {
        opened = true;
        if (auto *box = dynamic_cast<DuiLib::WindowImplBase *>(w))
            duitest::click(w->GetHWND(), box->paintManager(), QStringLiteral("closebtn"));
    });
}

inline bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        duitest::settle();
    }
    return done();
}

// A closed main window quits the thread's loop. No test runs that loop, so its WM_QUIT would stay
// and end every later modal loop at once (a later test's boxes would never be shown): it is
// taken here as the program's loop takes it.
inline void takeQuit()
{
    if (legacy::quitPending())
        legacy::RunMessageLoop();
}

// The web service's hosts answered by `web` on 127.0.0.1 (unrouted paths with 404): a window's
// start-up requests (statistics, gift list) never wait on a name lookup of the real hosts, which
// alone can take seconds and let the window's later events overtake the test. A set-up run again
// keeps the running peer.
inline bool answerWebLocally(qortest::LegacyWebServer &web)
{
    if (web.plain().port() == 0 && !web.start())
        return false;
    win32::setWinHttpTransport(web.transport());
    return true;
}

// The web service's hosts on a loopback port nobody listens on: where a window's requests go
// when no test server answers them, refused at once and never looked up off this machine.
inline win32::WinHttpTransport refusedWebTransport()
{
    win32::WinHttpTransport transport = qortest::LegacyWebServer().transport();
    transport.httpPort = transport.httpsPort = qortest::closedPort();
    transport.caFile.clear();
    return transport;
}

// Closes a window the test left open, lets the kit finish with it and drops the context, the
// closed window's WM_QUIT, a modal answer no box took (it may hold the test's locals) and the
// test's web transport, for the refused one.
template <typename Window>
void closeWindow(std::unique_ptr<Window> &window)
{
    if (window && window->GetHWND())
        window->Close();
    duitest::settle();
    window.reset();
    takeQuit();
    DuiLib::CWindowWnd::SetModalHook(nullptr);
    win32::setWinHttpTransport(refusedWebTransport());
    tessaly::CGlobalContext::destroyInstance();
}

// A member record as the protocol client lists it.
inline tessaly::UserInfo member(std::uint32_t id, int role, const wchar_t *name)
{
    tessaly::UserInfo u;
    u.userId = id;
    u.role = std::uint8_t(role);
    u.screenName = name;
    u.userName = name;
    return u;
}

// Language type 6 with these texts while the object lives. The file lies beside the test
// programs, which other test processes share: it is written and read under a lock file, so a
// table never loads another test's texts nor misses its own file removed meanwhile.
class LanguageFile
{
public:
    explicit LanguageFile(const std::map<int, QString> &texts)
        : m_path(QString::fromStdWString(tessaly::getModuleDir()) + "Language/French"), m_lock(m_path + ".lock")
    {
        QDir().mkpath(QFileInfo(m_path).path());
        m_lock.lock();
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            for (const auto &[id, text] : texts)
                file.write(QStringLiteral("%1=%2\r\n").arg(id).arg(text).toUtf8());
        file.close();
        tessaly::CGlobalContext::instance()->languageTable().setLanguage(6);
        m_lock.unlock();
    }
    ~LanguageFile()
    {
        m_lock.lock();
        QFile::remove(m_path);
        m_lock.unlock();
        tessaly::CGlobalContext::instance()->languageTable().setLanguage(1);
    }

private:
    QString m_path;
    QLockFile m_lock;
};

// A text as the installed language table words it, else the window's built-in text.
inline QString shownText(int id, const char *builtIn)
{
    const CString text = tessaly::CGlobalContext::instance()->languageTable().text(id);
    return text.IsEmpty() ? QString::fromUtf8(builtIn) : text.toQString();
}

// The classic window offscreen on its skin, its HTTP served by the legacy web peer; `prepare`
// fills the context (and starts other peers) before the window is made.
class ClassicWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dataFolder();
        logStart_ = logText().size();
        ASSERT_TRUE(answerWebLocally(web_));
        DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
        tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
        prepare(*context);
        if (HasFatalFailure())
            return;
        window_ = std::make_unique<tessaly::CMainWnd>();
        ASSERT_TRUE(window_->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0));
        context->setMainWindow(window_->GetHWND());
        duitest::layout(*window_);
    }
    virtual void prepare(tessaly::CGlobalContext &context) = 0;
    void TearDown() override { closeWindow(window_); }
    LRESULT send(UINT id, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(window_->GetHWND(), id, wParam, lParam); }
    DuiLib::CControlUI *control(const wchar_t *name) { return window_->paintManager().FindControl(name); }
    // Hands the window a member list as the protocol client posts it.
    void listMembers(std::vector<tessaly::UserInfo> users)
    {
        send(tessaly::WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<tessaly::UserInfo>(std::move(users))));
    }
    // What the test logged: the log file lives as long as the process.
    QString newLog() const { return logText().mid(logStart_); }

    qortest::LegacyWebServer web_;
    std::unique_ptr<tessaly::CMainWnd> window_;
    int logStart_ = 0;
};

class MainWndFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dataFolder();
        ASSERT_TRUE(answerWebLocally(web_));
        DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
        tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
        context->userInfo().userId = 1001;
        context->userInfo().userName = L"me";
        context->setRoomState(0);
        context->setActFlags(0);
        window_ = std::make_unique<tessaly::CMainWnd>();
        ASSERT_TRUE(window_->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0));
        context->setMainWindow(window_->GetHWND());
        duitest::layout(*window_);
        logStart_ = logText().size();
    }
    void TearDown() override { closeWindow(window_); }
    LRESULT send(UINT id, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(window_->GetHWND(), id, wParam, lParam); }
    // A first join as the server grants it: role, room state, activity flags and live state.
    void join(int role, int roomState = 2, std::uint16_t actFlags = 0xFFF7, std::array<std::uint8_t, 17> live = {})
    {
        send(tessaly::WM_USER_JOINROOM_RESULT, 1, joinReply(role, roomState, actFlags, 1800, live));
        duitest::layout(*window_);
    }
    DuiLib::CControlUI *control(const wchar_t *name) { return window_->paintManager().FindControl(name); }
    DuiLib::COptionUI *option(const wchar_t *name) { return dynamic_cast<DuiLib::COptionUI *>(control(name)); }
    QString newLog() const { return logText().mid(logStart_); }

    qortest::LegacyWebServer web_;
    std::unique_ptr<tessaly::CMainWnd> window_;
    int logStart_ = 0;
};

// The window started against the scripted classroom server, as start-up starts it.
class CMainWndRoomTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dataFolder();
        ASSERT_TRUE(answerWebLocally(web_));
        ASSERT_TRUE(server_.start()) << server_.error().toStdString();
        QFile ini(QString::fromStdWString(tessaly::getAppDataDir()) + "Tessaly.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[GateServer]\r\nid=1\r\nip=127.0.0.1\r\nport=%1\r\n").arg(server_.gatePort()).toLatin1());
        ini.close();
        tessaly::CGlobalContext::destroyInstance();
        DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
    }
    void TearDown() override { closeWindow(window_); }
    bool start(std::uint32_t userId, int role)
    {
        window_ = std::make_unique<tessaly::CMainWnd>();
        return startAs(*window_, userId, role);
    }
    // Starts `window` as start-up does for user `userId` with the command line's role type `role`
    // (and the items of `more`), with short protocol timings.
    static bool startAs(tessaly::MainWndBase &window, std::uint32_t userId, int role, const QString &more = QString())
    {
        const std::wstring items = QStringLiteral("classid=6001&roomid=5001&proxycourseid=7001&proxyid=8001&roomname=R"
                                                  "&userid=%1&username=user%1&screenname=S%1&roletype=%2&starttime="
                                                  "19700101090000&dur=45%3")
                                       .arg(userId)
                                       .arg(role)
                                       .arg(more)
                                       .toStdWString();
        tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
        context->setCommandLine(CString((L"Rodaduri://" + tessaly::encodeBase64Utf8(items)).c_str()));
        // Read as the application object reads it before it makes the window.
        context->parseCommandLine();
        tessaly::CProtocolMgr::Timings t;
        t.receiveWaitMs = 200;
        t.gateWaitMs = 100;
        t.connectTimeoutMs = 3000;
        window.protocol().setTimings(t);
        if (!window.Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0))
            return false;
        context->setMainWindow(window.GetHWND());
        duitest::layout(window);
        return window.StartClient();
    }
    QJsonArray sent(int type)
    {
        QJsonArray out;
        for (const QJsonValue &event : server_.state().value("events").toArray())
            if (event.toObject().value("type").toInt() == type)
                out.append(event);
        return out;
    }

    qortest::LegacyWebServer web_;
    qortest::LegacyClassroomServer server_;
    std::unique_ptr<tessaly::CMainWnd> window_;
};

// A role change payload as clients send it (no names).
// `device` is the first state byte: the kind of client he joined from.
inline QString rolePayload(std::uint32_t userId, int role, int device = 1)
{
    QByteArray b(9, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((userId >> (8 * i)) & 0xFF);
    b[4] = 21;
    b[6] = char(role);
    b[7] = 1;
    b[8] = char(device);
    return QString::fromLatin1(b.toHex());
}

// The classic window joined to the scripted room with invented members (900000 + i, role 1),
// role changes relayed to it and the ones it sent read back; devices taken away come back after.
class CMainWndStageTest : public CMainWndRoomTest
{
protected:
    static constexpr std::uint32_t Invented = 900000;

    void SetUp() override
    {
        CMainWndRoomTest::SetUp();
        logStart_ = logText().size();
    }
    void TearDown() override
    {
        CMainWndRoomTest::TearDown();
        for (const Removed &d : removed_)
            mediaengine::Control::addDevice(d.kind, d.id, d.name);
    }
    // Joins as the user with the role the server grants, in `roomState`, with `members` others;
    // the command line's role type (1 teacher, 4 student) is the role the room lists him with.
    void join(std::uint32_t userId, int role, int roomState, int members, int roleType = 1)
    {
        script({{"action", "join"}, {"role", role}, {"roomState", roomState}});
        script({{"action", "members"}, {"extra", members}});
        ASSERT_TRUE(start(userId, roleType));
        ASSERT_TRUE(waitFor([&] {
            return (window_->flags() & tessaly::CMainWnd::JoinedFlag)
                   && window_->members().present().size() == size_t(members + 1);
        }));
        self_ = userId;
    }
    void script(const QJsonObject &action) { ASSERT_TRUE(server_.control(action).value("ok").toBool()); }
    // A role change as the server delivers it from the sender (0: the server itself).
    void roleChange(std::uint32_t userId, int role, std::uint32_t sender = 0, int device = 1)
    {
        script({{"action", "send"}, {"user", int(self_)}, {"type", 810}, {"sender", int(sender)},
                {"payload", rolePayload(userId, role, device)}});
    }
    // The roles this client sent for the user, in order.
    std::vector<int> sentRoles(std::uint32_t userId)
    {
        std::vector<int> roles;
        for (const QJsonValue &e : sent(810)) {
            const QJsonObject o = e.toObject();
            const QByteArray payload = QByteArray::fromHex(o.value("payload").toString().toLatin1());
            if (std::uint32_t(o.value("user").toInt()) != self_ || payload.size() < 7)
                continue;
            std::uint32_t id = 0;
            for (int i = 0; i < 4; ++i)
                id |= std::uint32_t(std::uint8_t(payload[i])) << (8 * i);
            if (id == userId)
                roles.push_back(std::uint8_t(payload[6]));
        }
        return roles;
    }
    template <typename T>
    T *find(const wchar_t *name)
    {
        return dynamic_cast<T *>(window_->paintManager().FindControl(name));
    }
    QString newLog() const { return logText().mid(logStart_); }
    // Taken away until the test ends.
    void removeDevices(mediaengine::DeviceKind kind, const std::vector<tessaly::MediaDeviceInfo> &devices)
    {
        for (const tessaly::MediaDeviceInfo &d : devices) {
            removed_.push_back({kind, d.id.toQString().toStdString(), d.name.toQString().toStdString()});
            mediaengine::Control::removeDevice(kind, removed_.back().id);
        }
    }

    std::uint32_t self_ = 0;
    int logStart_ = 0;

private:
    struct Removed
    {
        mediaengine::DeviceKind kind;
        std::string id;
        std::string name;
    };
    std::vector<Removed> removed_;
};


// A main window of any kind offscreen on its skin for user 1001 of `role`, one at a time.
class AnyWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useSkinsAndFreshMedia();
        ASSERT_TRUE(answerWebLocally(web_));
    }
    void TearDown() override { closeWindow(window_); }
    template <typename W>
    W *open(int role)
    {
        close();
        tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
        context->userInfo().userId = 1001;
        context->userInfo().role = std::uint8_t(role);
        context->setRoomState(0);
        auto window = std::make_unique<W>();
        W *made = window.get();
        window_ = std::move(window);
        EXPECT_TRUE(made->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0));
        context->setMainWindow(made->GetHWND());
        duitest::layout(*made);
        return made;
    }
    void close()
    {
        if (window_ && window_->GetHWND())
            window_->Close();
        duitest::settle();
        window_.reset();
        takeQuit();
    }
    LRESULT send(UINT id, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(window_->GetHWND(), id, wParam, lParam); }
    DuiLib::CControlUI *control(const wchar_t *name) { return window_->paintManager().FindControl(name); }
    DuiLib::COptionUI *option(const wchar_t *name) { return dynamic_cast<DuiLib::COptionUI *>(control(name)); }
    // A window of a publish-mode room after its first join (room state 2, those activity flags).
    template <typename W>
    W *joined(int role, std::uint16_t actFlags = 0)
    {
        W *made = open<W>(role);
        tessaly::CGlobalContext::instance()->roomInfo().publishMode = 1;
        send(tessaly::WM_USER_JOINROOM_RESULT, 1, joinReply(role, 2, actFlags, 1800));
        duitest::layout(*made);
        return made;
    }

    qortest::LegacyWebServer web_;
    std::unique_ptr<tessaly::MainWndBase> window_;
};

// A window shown at 1280x720 with its top left at (100, 50). A pointer a test placed over it goes
// off the screen again afterwards.
class PointerWindowFixture : public AnyWindowFixture
{
protected:
    void TearDown() override
    {
        legacy::setCursorPosForTesting(POINT{-1, -1});
        AnyWindowFixture::TearDown();
    }
    // The window of `role` (the context's role too); once made, the room goes to `roomState`.
    template <typename W>
    W *shown(int role, int roomState = 0)
    {
        tessaly::CGlobalContext::instance()->setUserRole(role);
        W *made = open<W>(role);
        tessaly::CGlobalContext::instance()->setRoomState(roomState);
        return placed(made);
    }
    // A window made otherwise (joined, say) moved to that place, shown and laid out.
    template <typename W>
    W *placed(W *made)
    {
        win32::MoveWindow(made->GetHWND(), 100, 50, 1280, 720, TRUE);
        duitest::settle();
        win32::ShowWindow(made->GetHWND(), SW_SHOW);
        duitest::layout(*made);
        return made;
    }
    HWND hwnd() const { return window_->GetHWND(); }
    static RECT rectOf(HWND w)
    {
        RECT r{};
        ::GetWindowRect(w, &r);
        return r;
    }
};

// The same, with the page views the window reports to the web peer read back.
class PageViewFixture : public PointerWindowFixture
{
protected:
    void SetUp() override
    {
        PointerWindowFixture::SetUp();
        web_.route("/page.as", qortest::LegacyWebServer::json("{}"));
    }
    // The pages reported, in order.
    QStringList pages()
    {
        QStringList names;
        for (const qortest::TestHttpServer::Request &r : web_.secure().requests() + web_.plain().requests())
            if (r.path == "/page.as")
                names << QUrlQuery(QUrl(QString::fromUtf8(r.target)).query()).queryItemValue("page");
        return names;
    }
};

// The document manager's state of a file; -1 while it has no entry.
inline int documentState(std::uint64_t fileId)
{
    tessaly::DocFileInfo doc;
    return tessaly::CDocFileManager::instance().queryFile(fileId, 0, doc) ? doc.state : -1;
}

// Waits until the file's package has been fetched and unpacked.
inline bool waitUnpacked(std::uint64_t fileId)
{
    return waitFor([fileId] { return documentState(fileId) == tessaly::CDocFileManager::kUnpacked; });
}

// A document of `size` bytes whose download failed to start, added to the document manager as
// the window's download folder holds it.
inline tessaly::DocFileInfo addFailedDownload(std::uint64_t fileId, std::uint64_t size)
{
    tessaly::DocFileInfo doc;
    doc.fileId = fileId;
    doc.name = L"课件.pptx";
    doc.size = size;
    doc.state = tessaly::CDocFileManager::kStartFailed;
    doc.folder = tessaly::MainWndBase::downloadFolder();
    QDir().mkpath(doc.folder.toQString());
    tessaly::CDocFileManager::instance().addFile(doc);
    return doc;
}

// Files for a file dialog to choose, in `dir`: each is `content` followed by its own name, so that
// no two share a digest. Their paths, in order.
inline QStringList writeChosenFiles(const QTemporaryDir &dir, const QStringList &names, const QByteArray &content)
{
    QStringList paths;
    for (const QString &name : names) {
        paths << dir.filePath(name);
        EXPECT_TRUE(qortest::writeFile(paths.back(), content + name.toUtf8())) << name.toStdString();
    }
    return paths;
}

// The room's file server: the one on 127.0.0.1 at `port`.
inline void assignFileServer(quint16 port)
{
    tessaly::ServerEntry entry;
    entry.serverId = 3;
    entry.kind = 3;
    entry.address = ::inet_addr("127.0.0.1");
    entry.port = port;
    tessaly::CGlobalContext::instance()->setAssignedFileServer(entry);
}

// Whether the file server was asked for the file.
inline bool askedFileServer(const qortest::LegacyFileServer &files, std::uint64_t fileId)
{
    for (const qortest::LegacyFileServer::Request &request : files.requests())
        if (request.fileId == fileId)
            return true;
    return false;
}

// The teacher's publish window for user 1001 (role 3) of a class in progress, shown at 1280x720 on
// a 1920x1080 screen. Fails fatally when the window cannot be made.
template <typename W>
void openTeacherWindow(std::unique_ptr<W> &window)
{
    tessaly::CGlobalContext *context = tessaly::CGlobalContext::instance();
    context->userInfo().userId = 1001;
    context->userInfo().role = 3;
    context->setRoomState(2);
    window = std::make_unique<W>();
    ASSERT_TRUE(window->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0));
    context->setMainWindow(window->GetHWND());
    win32::MoveWindow(window->GetHWND(), 100, 50, 1280, 720, TRUE);
    win32::ShowWindow(window->GetHWND(), SW_SHOW);
    duitest::layout(*window);
    window->setScreenArea(RECT{0, 0, 1920, 1080});
}

// The monitor tiles' name overlays are windows of their own: after each move of the main window
// every one is back at its tile's top left.
inline void expectTileNamesFollowMoves(HWND window, tessaly::CMonitorContainerWnd &monitor)
{
    ASSERT_GT(monitor.count(), 0);
    RECT frame{};
    ::GetWindowRect(window, &frame);
    for (const POINT to : {POINT{300, 200}, POINT{40, 30}}) {
        win32::MoveWindow(window, to.x, to.y, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        duitest::settle();
        for (int i = 0; i < monitor.count(); ++i) {
            tessaly::CLiveAVWnd *tile = monitor.windowAt(i);
            ASSERT_TRUE(tile && tile->screenNameWnd()) << i;
            RECT at{}, name{};
            ::GetWindowRect(*tile, &at);
            ::GetWindowRect(*tile->screenNameWnd(), &name);
            EXPECT_EQ(name.left, at.left) << "moved to " << to.x << ", tile " << i;
            EXPECT_EQ(name.top, at.top) << "moved to " << to.x << ", tile " << i;
        }
    }
}

} // namespace mainwndtest
