// The document tab window in the classic and teacher windows: made hidden in the document area,
// shown by role, following the room's live pages and notations, given the arrow keys, captured
// as the publish stream and swapped with the own share; a removed document takes its tab, its
// slides and its stored pages.
#include "MainWndTestSupport.h"

#include "windows/CTeacherPublicModeMainWnd.h"

#include "controls/CTQDocTabUI.h"
#include "duilib/UICommonControls.h"
#include "controls/CPaintControlUI.h"
#include "controls/CTabWnd.h"
#include "controls/CWinContainerUI.h"
#include "docs/CDocFileManager.h"
#include "docs/CNotationStore.h"
#include "store/CSqliteMgr.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

using namespace tessaly;
using mainwndtest::logText;

namespace {

// Both name fields get the same text, so member(500, 3) is user 500 in role 3, called "u500"
// wherever a name is read.
UserInfo member(std::uint32_t id, int role)
{
    UserInfo u;
    u.userId = id;
    u.role = std::uint8_t(role);
    u.userName = u.screenName = CString(QStringLiteral("u%1").arg(id));
    return u;
}

// A whiteboard stroke (or a document's, with a file id) of `owner` as the protocol client posts it.
NotationItem stroke(std::uint32_t owner, std::uint16_t page, std::uint32_t itemId, std::uint64_t fileId = 0)
{
    NotationItem item;
    // The low digit tells the page's type, 2 for a whiteboard and 3 for a document, and the high
    // digit the action. A whiteboard stroke is therefore 0x12, which the window logs as
    // page_type=(2), act_type(1).
    item.head.kind = std::uint8_t(0x10 | (fileId ? 3 : 2));
    item.head.owner = owner;
    item.stroke.place = NotationPlace{page, itemId, fileId};
    item.stroke.style.style = 1;
    item.stroke.style.zoneWidth = 800;
    item.stroke.style.zoneHeight = 600;
    item.points = {PaintStroke::packPoint(10, 10), PaintStroke::packPoint(40, 30)};
    return item;
}

// A document of three slides, unpacked, known to the document manager.
DocFileInfo slides(const QTemporaryDir &dir, std::uint64_t fileId)
{
    // The files lie in the caller's temporary directory, which deletes its folder when destroyed.
    // The caller has to keep `dir` alive for as long as the window or the manager may read the
    // slides.
    DocFileInfo info;
    info.fileId = fileId;
    info.cookie = std::uint32_t(fileId); // the manager tells documents apart by id or cookie
    info.name = CString(QStringLiteral("lesson.pptx"));
    info.state = CDocFileManager::kUnpacked;
    info.folder = CString(dir.path());
    info.pages.count = 3;
    info.pages.current = 1;
    QDir(dir.path()).mkpath(QStringLiteral("%1_p").arg(fileId));
    for (int i = 0; i < 3; ++i) {
        QImage slide(400, 300, QImage::Format_RGB32);
        slide.fill(QColor(i == 0 ? Qt::red : i == 1 ? Qt::green : Qt::blue));
        // Slide files count from 1 while the loop counts from 0, so document 12 gets
        // 12_p/Slide1.jpg to 12_p/Slide3.jpg.
        const QString path = dir.filePath(QStringLiteral("%1_p/Slide%2.jpg").arg(fileId).arg(i + 1));
        slide.save(path, "JPG");
        info.pages.paths.push_back(CString(path));
    }
    // The package is an empty file named by the bare id beside the slide folder. Opening it for
    // writing is enough to create it, so the removal test can see that it goes too.
    QFile package(dir.filePath(QString::number(fileId)));
    package.open(QIODevice::WriteOnly);
    CDocFileManager::instance().addFile(info);
    return info;
}

// The notation store, the document manager and the media journal outlive a single window, so they
// are emptied around each test. Some tests also call TearDown() and SetUp() themselves to get a
// new window per case, which works because the two are called in pairs and the last SetUp() is
// matched by the framework's own TearDown().
class DocWindowTest : public mainwndtest::MainWndFixture
{
protected:
    void SetUp() override
    {
        MainWndFixture::SetUp();
        TRTCTEST::reset();
        TRTCTEST::clearJournal();
        CNotationStore::instance().clear();
        CDocFileManager::instance().clearAll();
    }
    void TearDown() override
    {
        // The stores are emptied while the base fixture is still up, the reverse of the order in
        // SetUp().
        CDocFileManager::instance().clearAll();
        CNotationStore::instance().clear();
        MainWndFixture::TearDown();
    }
    // Asked of window_ on each call, so a loop that rebuilds the fixture does not go on with the
    // tab window of an earlier case.
    CTabWnd *tabs() const { return window_->tabWindow(); }
    bool tabsShown() const { return tabs() && ::IsWindowVisible(tabs()->GetHWND()); }
    CWinContainerUI *area() { return dynamic_cast<CWinContainerUI *>(control(L"DocTabWndContainer")); }
    // Hosting is judged by window handle: the area must exist and hold the very handle of the tab
    // window. It is separate from visibility, which tabsShown() answers.
    bool hosted() { return area() && tabs() && area()->window() == tabs()->GetHWND(); }
    // Looks in the tab window's own control tree and reads the control's flag, not the window's
    // visibility. A bar can therefore count as shown while the tab window is hidden, as for role
    // 1. A name that is not found counts as not shown.
    bool toolShown(const wchar_t *name) const
    {
        DuiLib::CControlUI *c = tabs()->paintManager().FindControl(name);
        return c && c->IsVisible();
    }
    // The tabs' user data in tab order, in the form "type=whiteboard;index=3"; tests recognise a
    // tab by this text instead of its position.
    QStringList tabData() const
    {
        QStringList out;
        for (int i = 0; i < tabs()->tabCount(); ++i)
            out << tabs()->tabAt(i)->GetUserData().toQString();
        return out;
    }
    void members(std::vector<UserInfo> users)
    {
        // The list is allocated here and handed over through LPARAM. The test keeps no pointer to
        // it, so the receiver owns it from then on, as with the other records sent in these tests.
        send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>(std::move(users))));
    }
    void liveWhiteboard(std::uint16_t page)
    {
        // 0x41 is the state byte of something live at position 1; for a document the window logs
        // the same value as live=1 and pos=1.
        send(WM_USER_LIVE_WB, 0, LPARAM(new LiveWbRecord{page, 0x41}));
    }
    // Counts strokes alone, since the collected objects of a page may be of other kinds too. The 0
    // is the file id that stroke() gives a whiteboard stroke.
    static int strokesOn(std::uint16_t page)
    {
        std::vector<PaintObject> objects;
        CNotationStore::instance().collect(0, page, objects);
        return int(std::count_if(objects.begin(), objects.end(), [](const PaintObject &o) { return o.stroke(); }));
    }
    static bool called(const std::string &prefix)
    {
        const std::vector<std::string> calls = TRTCTEST::journal();
        // rfind with start 0 can match at the very beginning and nowhere else, so this is a
        // "starts with" test: "startScreenCapture" matches "startScreenCapture 0 0 1" whatever its
        // arguments.
        return std::any_of(calls.begin(), calls.end(), [&](const std::string &c) { return c.rfind(prefix, 0) == 0; });
    }
    void forward(std::uint32_t sender, std::uint8_t kind, std::uint64_t fileId, std::uint16_t page, std::uint32_t item)
    {
        // The body takes the item before the page, the other way round from this helper's
        // parameters. Head and body are two separate allocations, both given up to the window.
        send(WM_USER_FORWARD, WPARAM(new ForwardHead{sender, kind}), LPARAM(new ForwardBody{fileId, item, page}));
    }
};

} // namespace

TEST_F(DocWindowTest, TheTabWindowLiesHiddenInTheDocumentAreaUntilTheRoleShowsIt)
{
    ASSERT_NE(tabs(), nullptr) << "made with the window";
    EXPECT_FALSE(tabsShown());
    EXPECT_FALSE(hosted()) << "its area does not show it before the role is known";

    // One row per outcome: role 3 gets the pen bar, role 5 the tab bar, and role 1 keeps a hidden
    // tab window whose student side is nevertheless the one switched on.
    const struct { int role; bool shown; const wchar_t *bar; const wchar_t *hiddenBar; } cases[] = {
        {3, true, L"PenToolBar", L"StudentLeftSide"},
        {5, true, L"TabBar", L"StudentLeftSide"},
        {1, false, L"StudentLeftSide", L"PenToolBar"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        // A new window per role, so that what one role showed or hid cannot decide the next row.
        TearDown();
        SetUp();
        join(c.role);
        EXPECT_EQ(tabsShown(), c.shown);
        EXPECT_EQ(hosted(), c.shown) << "a student's area holds no tab window until the class shows it";
        EXPECT_TRUE(toolShown(c.bar));
        EXPECT_FALSE(toolShown(c.hiddenBar));
    }

    // The assistant and student windows keep their document area for the shared screen.
    TearDown();
    SetUp();
    // The teacher's window is made by hand and never joined, which shows that here too the tab
    // window exists but stays hidden while no role is known.
    auto teacher = std::make_unique<CTeacherPublicModeMainWnd>();
    ASSERT_TRUE(teacher->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0));
    ASSERT_NE(teacher->tabWindow(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(teacher->tabWindow()->GetHWND()));
    teacher->Close();
    duitest::settle();
}

TEST_F(DocWindowTest, LivePagesOfTheRoomSelectTheirTabs)
{
    CGlobalContext::instance()->setRoomState(3);
    // The room's live state as the join reply carries it. Byte 12 is the live whiteboard's page
    // and byte 14 its state, so 3 and 0x41 must end as a selected tab for whiteboard page 3.
    std::array<std::uint8_t, 17> live{};
    live[12] = 3; // whiteboard page 3, live at position 1
    live[14] = 0x41;
    join(3, 3, 0xFFF7, live);
    send(WM_USER_TRTC_ENTER_ROOM, 0, LPARAM(80));
    EXPECT_TRUE(tabData().contains("type=whiteboard;index=3"));
    // Type 2 is a whiteboard and type 3 a document, the same numbers that form the low digit of a
    // notation's kind.
    EXPECT_EQ(tabs()->currentType(), 2);
    EXPECT_EQ(tabs()->currentPage(), 3);

    liveWhiteboard(4);
    EXPECT_TRUE(tabData().contains("type=whiteboard;index=4"));
    EXPECT_EQ(tabs()->currentPage(), 4);
    liveWhiteboard(3);
    // Page 3 already has a tab from the join, so going 3, 4, 3 must leave a single tab for it and
    // merely select it again.
    EXPECT_EQ(tabData().count("type=whiteboard;index=3"), 1) << "an existing page's tab is reused";
    EXPECT_EQ(tabs()->currentPage(), 3);

    // A live document opens at the room's page.
    QTemporaryDir dir;
    // The document is known to the manager and has its tab before the live record arrives, so the
    // record has just the tab and the page to select: page 2 of document 77.
    slides(dir, 77);
    ASSERT_TRUE(tabs()->addPptTab(77, 77, "lesson.pptx"));
    send(WM_USER_LIVE_DOC, 0, LPARAM(new LiveDocRecord{2, 77, 0x41}));
    EXPECT_EQ(tabs()->currentType(), 3);
    EXPECT_EQ(tabs()->currentDocument(), 77u);
    EXPECT_EQ(tabs()->currentPage(), 2);
    send(WM_USER_LIVE_DOC, 0, LPARAM(new LiveDocRecord{3, 77, 0x41}));
    EXPECT_EQ(tabs()->currentPage(), 3) << "the shown document follows the room's page";
    EXPECT_TRUE(newLog().contains("Infor : On Live Doc---ID=77,live=1,page=3,pos=1"));

    // The arrow keys turn the pages of the visible tab window (the teacher controls outside state 5).
    ::SendMessageW(window_->GetHWND(), WM_KEYDOWN, VK_LEFT, 0);
    duitest::settle();
    EXPECT_EQ(tabs()->currentPage(), 2);
    ::SendMessageW(window_->GetHWND(), WM_KEYDOWN, VK_RIGHT, 0);
    duitest::settle();
    EXPECT_EQ(tabs()->currentPage(), 3);
    // Hides the tab window alone. The main window still receives the key, so an unchanged page 3
    // shows that the key was not passed on.
    win32::ShowWindow(tabs()->GetHWND(), SW_HIDE);
    ::SendMessageW(window_->GetHWND(), WM_KEYDOWN, VK_LEFT, 0);
    duitest::settle();
    EXPECT_EQ(tabs()->currentPage(), 3) << "a hidden tab window gets no keys";

    // A whiteboard closed elsewhere takes its tab only.
    auto *closed = new DocSelectRecord();
    // For a whiteboard this id is the page number, so 4 names the tab with index=4 and leaves page
    // 3 alone.
    closed->documentId = 4;
    send(WM_USER_DOC_SELECT, 0, LPARAM(closed));
    EXPECT_FALSE(tabData().contains("type=whiteboard;index=4"));
    EXPECT_TRUE(tabData().contains("type=whiteboard;index=3"));
}

TEST_F(DocWindowTest, NotationsOfTheRoomAreKeptAndRemovedOnlyByTheirOwnerOrAManager)
{
    join(1, 2);
    // The sender's role decides what a forwarded message may do, so the three senders have to be
    // in the member list first: 500 is the teacher, 600 and 700 are students.
    members({member(500, 3), member(600, 1), member(700, 1)});
    CNotationStore &store = CNotationStore::instance();

    // Items 1 and 2 share page 2 but have different owners, and item 3 lies alone on page 5. This
    // lets the later steps tell erasing by owner from clearing by page.
    auto *list = new std::vector<NotationItem>{stroke(500, 2, 1), stroke(600, 2, 2), stroke(600, 5, 3)};
    send(WM_USER_NOTATION_LIST, 0, LPARAM(list));
    EXPECT_TRUE(window_->flags() & MainWndBase::NotationsAnswered);
    EXPECT_EQ(store.count(), 3);
    EXPECT_TRUE(tabData().contains("type=whiteboard;index=2"));
    EXPECT_TRUE(tabData().contains("type=whiteboard;index=5")) << "the whiteboard tabs follow the stored pages";

    send(WM_USER_NOTATION, 0, LPARAM(new NotationItem(stroke(500, 2, 4))));
    EXPECT_EQ(store.count(), 4);
    EXPECT_TRUE(newLog().contains("Infor : on notation stroke, page_type=(2), act_type(1), owner_id(500), obj_id(4)"));
    NotationItem pen;
    pen.head.kind = 0x01;
    pen.head.owner = 500;
    // The log line below gives the order of the fields: 2 is the colour, 3 the size and 9 the
    // pen's id.
    pen.pointer = PointerBody{2, 3, 0, 9};
    send(WM_USER_NOTATION, 0, LPARAM(new NotationItem(pen)));
    EXPECT_TRUE(newLog().contains("Infor : new pen, id=9, color=2, size=3, ownerid=500"));
    // Read after the pen has been handled, so the checks below hold whether or not a pen counts as
    // a stored item.
    const int kept = store.count();

    // Another student may not erase a stroke, nor clear a page; the owner and the teacher may.
    forward(700, 0x22, 0, 2, 2);
    // The high digit is again the action: 0x22 erases one whiteboard item and 0x32 clears a
    // whiteboard page, for which the item is 0.
    forward(700, 0x32, 0, 2, 0);
    EXPECT_EQ(store.count(), kept);
    EXPECT_TRUE(newLog().contains("Warning : message 2085 from sender 700 dropped"));
    forward(600, 0x22, 0, 2, 2);
    EXPECT_EQ(store.count(), kept - 1);
    forward(600, 0x22, 0, 2, 1) /* the teacher's stroke */;
    EXPECT_EQ(store.count(), kept - 1);
    // Page 2 had items 1, 2 and 4. User 600 could remove item 2, its own, but not item 1, so the
    // teacher's two strokes remain.
    EXPECT_EQ(strokesOn(2), 2);
    forward(500, 0x32, 0, 2, 0);
    EXPECT_EQ(strokesOn(2), 0);
    EXPECT_EQ(strokesOn(5), 1) << "another page keeps its strokes";
    // Either part alone is freed and changes nothing.
    send(WM_USER_FORWARD, WPARAM(new ForwardHead{500, 0x32}), 0);
    // Joined together, this body and the head sent before it would clear page 5, so the stroke
    // left there shows that neither half was acted on.
    send(WM_USER_FORWARD, 0, LPARAM(new ForwardBody{0, 0, 5}));
    EXPECT_EQ(strokesOn(5), 1);
}

TEST_F(DocWindowTest, TheRoomsNotationsReachTheShownPageByTheOwnRoleOrAClassOnTheAir)
{
    struct Case {
        int role;
        int roomState;
        bool pen;
        bool shown;
    };
    // State 2 lets role 1 see both a stroke and a pen, and state 3 lets it see neither. In state 3
    // the role decides: the pen works for roles 3 and 5, while role 4 gets the stroke but not the
    // pen.
    const Case cases[] = {
        {1, 2, true, true},   {1, 3, true, false}, {1, 2, false, true}, {1, 3, false, false},
        {4, 3, false, true},  {4, 3, true, false}, {5, 3, true, true},  {3, 3, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role << ", room state " << c.roomState
                                        << (c.pen ? ", pen" : ", stroke"));
        TearDown();
        SetUp();
        CGlobalContext::instance()->setRoomState(std::uint32_t(c.roomState));
        join(c.role, c.roomState);
        // The strokes below lie on page 2, so that page has to be the shown one; otherwise an
        // empty board would say nothing about the role.
        liveWhiteboard(2);
        ASSERT_EQ(tabs()->currentPage(), 2);
        auto *board = static_cast<CPaintControlUI *>(
            tabs()->paintManager().FindControl(L"whiteboard")->GetInterface(L"PaintControl"));
        // The board starts empty, so any object found at the end came from the message under test.
        ASSERT_TRUE(board && board->paintObjects().empty());
        if (c.pen) {
            // A stroke already kept shows only when the pen makes the window reload the page.
            const std::vector<std::uint8_t> kept = toForwardBytes(stroke(500, 2, 1));
            // Put straight into the store, past the window, so the board cannot learn of the
            // stroke from this call.
            CNotationStore::instance().add(QByteArray(reinterpret_cast<const char *>(kept.data()), int(kept.size())));
            NotationItem pen;
            pen.head.kind = 0x01;
            pen.head.owner = 500;
            pen.pointer = PointerBody{2, 3, 0, 9};
            send(WM_USER_NOTATION, 0, LPARAM(new NotationItem(pen)));
        } else {
            send(WM_USER_NOTATION, 0, LPARAM(new NotationItem(stroke(500, 2, 1))));
        }
        EXPECT_EQ(!board->paintObjects().empty(), c.shown);
    }
}

TEST_F(DocWindowTest, ARemovedDocumentTakesItsTabItsSlidesAndItsStoredPages)
{
    // The database has to be open before the pages can be saved and looked up below.
    CSqliteMgr::instance()->open(1001);
    join(3, 2);
    CGlobalContext::instance()->roomInfo().roomId = 5001;
    QTemporaryDir dir;
    const DocFileInfo info = slides(dir, 12);
    // The id 123 begins with 12 on purpose: a removal that matched tabs or files by prefix would
    // take this document as well.
    slides(dir, 123);
    PPTInfo pages;
    pages.totalPage = 3;
    pages.pages = info.pages.paths;
    ASSERT_TRUE(CSqliteMgr::instance()->SavePPTInfo(pages, 12, 5001, L""));
    ASSERT_TRUE(tabs()->addPptTab(12, 12, "lesson.pptx"));
    ASSERT_TRUE(tabs()->addPptTab(123, 123, "other.pptx"));

    auto *removal = new DocRemoveRecord();
    removal->documentId = 12;
    send(WM_USER_DOC_REMOVE, 0, LPARAM(removal));
    EXPECT_FALSE(QDir(dir.path()).exists("12_p"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("12")));
    PPTInfo left;
    EXPECT_FALSE(CSqliteMgr::instance()->GetPPTInfo(left, 12)) << "the stored pages go with the slides";
    // The semicolon closes the number. Without it "index=12" would also be found in the tab data
    // of document 123.
    EXPECT_FALSE(tabData().join(',').contains("index=12;"));
    EXPECT_TRUE(tabData().join(',').contains("index=123;")) << "another document keeps its tab";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("123_p/Slide1.jpg")));
}

TEST_F(DocWindowTest, PublishModeSendsTheTabWindowFromItsCornerAsTheMainStream)
{
    join(3, 2);
    // A hidden window does not send its tabs, as the end of this test shows, so the window is
    // shown and laid out before the resizes.
    win32::ShowWindow(window_->GetHWND(), SW_SHOW);
    duitest::layout(*window_);
    // Joining and showing may have made media calls of their own; the journal is emptied so that
    // what it holds comes from the next message.
    TRTCTEST::clearJournal();
    send(2110, 0, 0);
    EXPECT_FALSE(called("selectScreenCaptureTarget")) << "outside publish mode a resize sends nothing";

    CGlobalContext::instance()->roomInfo().publishMode = 1;
    TRTCTEST::clearJournal();
    send(2110, 0, 0);
    RECT client{};
    ::GetClientRect(tabs()->GetHWND(), &client);
    // The client area starts at 0, so its right and bottom are the width and height. With a client
    // of 800 by 600 the entry would read, after the handle, "30 25 800 600 0 0".
    const std::string target = "selectScreenCaptureTarget 0 " +
                               std::to_string(std::uintptr_t(tabs()->GetHWND())) + " 30 25 " +
                               std::to_string(client.right) + " " + std::to_string(client.bottom) + " 0 0";
    std::vector<std::string> calls = TRTCTEST::journal();
    // Other media calls are dropped so that the order of the three capture calls can be checked by
    // index: stop the old capture, choose the target, start again.
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string &c) { return c.find("ScreenCapture") == std::string::npos; }),
                calls.end());
    // Has to be an ASSERT, because the lines below index the first three entries.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "stopScreenCapture");
    EXPECT_EQ(calls[1].rfind(target, 0), 0u) << calls[1];
    EXPECT_EQ(calls[2], "startScreenCapture 0 0 1") << "the main stream, with encoder parameters";

    win32::ShowWindow(window_->GetHWND(), SW_HIDE);
    TRTCTEST::clearJournal();
    send(2110, 0, 0);
    EXPECT_FALSE(called("stopScreenCapture")) << "a hidden window keeps the running capture";
    EXPECT_FALSE(called("selectScreenCaptureTarget"));
    // The mode lives in the shared context, not in the window, so it is put back for the tests
    // that follow.
    CGlobalContext::instance()->roomInfo().publishMode = 0;
}

TEST_F(DocWindowTest, InPublishModeOnlyATeachersResizeSendsTheTabWindow)
{
    const struct { int role; bool sends; } cases[] = {{3, true}, {128, true}, {4, false}, {1, false}, {5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        // The same window joins again in each role, and the journal is emptied after the join, so
        // a call found below belongs to the resize.
        join(c.role, 2);
        win32::ShowWindow(window_->GetHWND(), SW_SHOW);
        CGlobalContext::instance()->roomInfo().publishMode = 1;
        TRTCTEST::clearJournal();
        send(2110, 0, 0);
        EXPECT_EQ(called("startScreenCapture"), c.sends);
        EXPECT_EQ(called("stopScreenCapture"), c.sends) << "another role's capture is left alone";
        CGlobalContext::instance()->roomInfo().publishMode = 0;
    }
}

TEST_F(DocWindowTest, TheCameraLeavingTheAreaGivesItBackToTheDocuments)
{
    join(3, 2);
    ASSERT_TRUE(hosted());
    // In the second byte, 0x41 puts the camera live at position 1, and the 0x02 sent later takes
    // it out of the area.
    send(2030, 3, LPARAM(new std::uint8_t[2]{1, 0x41}));
    // The camera's own placement empties the area; its return gives it to the documents.
    area()->setWindow(0);
    // Hidden as well as taken out of the area, so the camera's return has to both place the tab
    // window and show it.
    win32::ShowWindow(tabs()->GetHWND(), SW_HIDE);
    send(2030, 3, LPARAM(new std::uint8_t[2]{1, 0x02}));
    EXPECT_TRUE(hosted());
    EXPECT_TRUE(tabsShown());
}

TEST_F(DocWindowTest, TheClassEndTakesTheDocumentsOutOfTheArea)
{
    join(3, 2);
    ASSERT_TRUE(hosted());
    send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(1)));
    // The countdown of 1 runs out some time after the message returns, so the test waits for the
    // flag before it looks at the area.
    ASSERT_TRUE(mainwndtest::waitFor([&] { return (window_->flags() & MainWndBase::ClassOverFlag) != 0; }));
    EXPECT_FALSE(hosted());
    EXPECT_FALSE(tabsShown());
}

TEST(TeacherDocWindowTest, TheTeachersOwnShareTakesTheDocumentAreaAndGivesItBack)
{
    mainwndtest::useSkinsAndFreshMedia();
    // Declared before the window, so it is destroyed after it and can answer requests for as long
    // as the window exists.
    qortest::LegacyWebServer web;
    ASSERT_TRUE(mainwndtest::answerWebLocally(web));
    std::unique_ptr<CTeacherPublicModeMainWnd> teacher;
    // A failed ASSERT in the helper returns from the helper alone; this wrapper ends the test as
    // well, before the pointer is used.
    ASSERT_NO_FATAL_FAILURE(mainwndtest::openTeacherWindow(teacher));
    ::SendMessageW(teacher->GetHWND(), WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(3, 2, 0xFFF7));
    duitest::layout(*teacher);
    CTabWnd *tabs = teacher->tabWindow();
    ASSERT_NE(tabs, nullptr);
    auto *area = dynamic_cast<CWinContainerUI *>(teacher->paintManager().FindControl(L"DocTabWndContainer"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->window(), tabs->GetHWND());
    EXPECT_TRUE(::IsWindowVisible(tabs->GetHWND()));
    // An empty room puts whiteboard 1 on the air; the room's live whiteboard selects its own tab.
    EXPECT_EQ(tabs->currentType(), 2);
    EXPECT_EQ(tabs->currentPage(), 1);
    ::SendMessageW(teacher->GetHWND(), WM_USER_LIVE_WB, 0, LPARAM(new LiveWbRecord{6, 0x41}));
    EXPECT_EQ(tabs->currentPage(), 6);
    EXPECT_EQ(teacher->liveState()[12], 6);
    // The low two bits of byte 0 name the current content, with the same 2 as the whiteboard's
    // type; the share below has its own bit, 0x04.
    EXPECT_EQ(teacher->liveState()[0] & 0x03, 0x02) << "the whiteboard is the current content";

    auto *share = static_cast<DuiLib::COptionUI *>(teacher->paintManager().FindControl(L"ScreenShareCheck"));
    // A window: a screen would start the drawing program.
    mainwndtest::answerSharePicker([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    share->SetEnabled(true);
    // Ticking the box asks the picker for a source, so its answer had to be set before this line.
    share->Selected(true);
    duitest::settle();
    EXPECT_TRUE(teacher->liveState()[0] & 0x04) << "the share is on the air";
    EXPECT_NE(area->window(), tabs->GetHWND());
    EXPECT_FALSE(::IsWindowVisible(tabs->GetHWND()));

    share->Selected(false);
    duitest::settle();
    EXPECT_EQ(area->window(), tabs->GetHWND()) << "the documents are back in their area";
    EXPECT_TRUE(::IsWindowVisible(tabs->GetHWND()));
    mainwndtest::closeWindow(teacher);
}
