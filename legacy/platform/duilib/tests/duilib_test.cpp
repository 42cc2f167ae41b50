/*
 * Writes a small skin and sprite to a temporary folder, creates DuiLib windows from them, sends
 * window messages, and compares the resulting notifications, control states and painted pixels
 * with fixed values. The fixture prepares the folder and resource path before a test body runs, so
 * a window created there can find its skin. The test window records what it receives in public
 * fields, which the tests read once queued work has settled. Other tests need no window and call
 * the manager, layouts, value parsers, markup parser or renderer directly. Positions and colours
 * expected in the tests come from the skin text, so the two have to change together.
 */
#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/UIRender.h"
#include "duilib/WinImplBase.h"
#include "duilib/testing/SkinHarness.h"
#include "win/Window.h"

#include "TestSupport.h"
#include "Win32TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace DuiLib;

namespace {

// The fixed rows take 30, 40, 10 and 30 of the 300 pixels of height, so the pages get the
// remaining 190, from y 70 to 260. Tests find controls by these names and sample their colours,
// and the malformed-skin test uses the same text as its starting point.
const char kMainSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300" caption="0,0,0,30" sizebox="4,4,4,4">
  <Font name="DejaVu Sans" size="14" bold="false" default="true"/>
  <Default name="Button" value="textcolor=&quot;#FF000000&quot;"/>
  <VerticalLayout name="root" bkcolor="#FFFFFFFF">
    <HorizontalLayout name="titlebar" height="30" bkcolor="#FF2040A0">
      <Label name="title" text="Class" textcolor="#FFFFFFFF"/>
      <Button name="minbtn" width="30" text="_"/>
      <Button name="closebtn" width="30" text="x" bkcolor="#FFFF0000"/>
    </HorizontalLayout>
    <HorizontalLayout height="40">
      <Option name="tabDoc" group="tabs" selected="true" text="Doc" width="80"/>
      <Option name="tabBoard" group="tabs" text="Board" width="80"/>
      <CheckBox name="mute" text="Mute" width="80"/>
      <Button name="picture" width="40" normalimage="file='sprite.png' source='0,0,10,10'" hotimage="file='sprite.png' source='10,0,20,10'"/>
    </HorizontalLayout>
    <TabLayout name="pages">
      <VerticalLayout name="docPage" bkcolor="#FF00FF00"/>
      <VerticalLayout name="boardPage" bkcolor="#FF0000FF"/>
    </TabLayout>
    <Progress name="progress" height="10" min="0" max="100" value="50" forecolor="#FFFF8000"/>
    <Text name="linkText" height="30" text="see {a https://example.test/help}help{/a} now"/>
  </VerticalLayout>
</Window>
)";

// The files last as long as this object, because the temporary folder is removed with its member.
// The resource path is set through a static call, so a later instance replaces the path set by an
// earlier one.
class SkinDir
{
public:
    SkinDir()
    {
        // Neither QImage::save nor QFile::open creates missing folders, so this has to come before
        // both.
        QDir(m_dir.path()).mkpath("Skin");
        QImage sprite(20, 10, QImage::Format_ARGB32);
        // The sprite holds two cells of 10 by 10: green for x 0 to 9 and magenta for x 10 to 19.
        // They match the source rectangles of the normal and hot images of "picture", so the
        // painted colour tells which state was drawn.
        sprite.fill(0xFF00FF00);
        for (int y = 0; y < 10; ++y)
            for (int x = 10; x < 20; ++x)
                sprite.setPixel(x, y, 0xFFFF00FF);
        sprite.save(m_dir.filePath("Skin/sprite.png"));
        write("Skin/Main.xml", kMainSkin);
        CPaintManagerUI::SetResourcePath(m_dir.path().toStdWString().c_str());
    }
    // The name is relative to the temporary folder, and its subfolder must already exist.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        // WriteOnly empties an existing file, so writing a name twice replaces its content. The
        // file is closed when f goes out of scope, so the bytes are on disk before the caller goes
        // on.
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Loads its skin from the test folder and keeps a record of notifications, private messages and
// final messages. The fields that steer it, such as removeOnClick and deleteOnFinal, are set by a
// test before the event they affect.
class MainWnd : public WindowImplBase
{
public:
    explicit MainWnd(QString skin = QStringLiteral("Main.xml"))
        : m_skin(std::move(skin))
    {
    }
    CDuiString GetSkinFolder() override { return CDuiString(L"skin\\"); } // "Skin" on disk: one folder
    CDuiString GetSkinFile() override { return CDuiString(m_skin); }
    LPCTSTR GetWindowClassName() const override { return L"__qorTestMainWnd__"; }
    // The flag becomes true only if a control named in the skin can be found, which shows that the
    // tree already exists when this hook runs.
    void InitWindow() override { initialised = m_PaintManager.FindControl(L"closebtn") != nullptr; }
    void Notify(TNotifyUI &msg) override
    {
        // Recorded before anything acts on the message, as type and sender name, for example
        // "click:minbtn". Without a sender the part after the colon is empty.
        seen.append(msg.sType.toQString() + ":" + (msg.pSender ? msg.pSender->GetName().toQString() : QString()));
        // Index 1 is the second child of "pages", which is boardPage. The option button does not
        // switch the page by itself here; this line links the two.
        if (msg.sType == L"click" && msg.pSender->GetName() == L"tabBoard")
            static_cast<CTabLayoutUI *>(m_PaintManager.FindControl(L"pages"))->SelectItem(1);
        // An empty removeOnClick, the default, turns the removal off, so a control without a name
        // can never match it.
        if (msg.sType == L"click" && !removeOnClick.isEmpty() && msg.pSender->GetName().toQString() == removeOnClick) {
            auto *parent = static_cast<CContainerUI *>(msg.pSender->GetParent()->GetInterface(L"IContainer"));
            parent->Remove(msg.pSender);
            // The sender is still whole for the rest of this message.
            seen.append("after-remove:" + msg.pSender->GetName().toQString());
        }
        // The base class gets the message last, and after a removal it is still given the same
        // sender pointer. This is why the removed control must outlive the whole call.
        WindowImplBase::Notify(msg);
    }
    // Takes messages from WM_USER upwards and leaves the lower ones to the normal handling by
    // clearing bHandled.
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL &bHandled) override
    {
        if (uMsg >= WM_USER) {
            // Stored as the distance from WM_USER, so WM_USER + 1000 is recorded as 1000.
            privateMessages.append(int(uMsg - WM_USER));
            bHandled = TRUE;
            // Adding one sets a handled message apart from an unanswered one, which yields 0:
            // wParam 4 is answered with 5, and wParam 0 with 1.
            return LRESULT(wParam) + 1;
        }
        bHandled = FALSE;
        return 0;
    }
    // The order matters: the base class finishes first, then the count is raised, and the deletion
    // comes last because no member may be touched after it.
    void OnFinalMessage(HWND hWnd) override
    {
        WindowImplBase::OnFinalMessage(hWnd);
        ++finals;
        if (deleteOnFinal)
            delete this;
    }

    bool initialised = false;
    // Set this only for an object made with new; a window on the stack would otherwise be
    // destroyed twice.
    bool deleteOnFinal = false;
    QString removeOnClick;
    QStringList seen;
    QList<int> privateMessages;
    int finals = 0;

private:
    QString m_skin;
};

// GoogleTest builds a new fixture for each test, so each one starts with a freshly written skin
// folder. The skin member is constructed before SetUp runs.
class DuiLibTest : public ::testing::Test
{
protected:
    void SetUp() override { win32test::useTestRuntimeDir(); }
    SkinDir skin;
};

// Forces the alpha byte to FF so that only the colour is compared: 0x00FF0000 and 0xFFFF0000 both
// come out as 0xFFFF0000.
QRgb pixelOf(const QImage &image, POINT pt)
{
    return image.pixel(pt.x, pt.y) | 0xFF000000u;
}

TEST_F(DuiLibTest, TheSkinBuildsLaysOutAndPaints)
{
    MainWnd wnd;
    ASSERT_NE(wnd.Create(0, L"Main", UI_WNDSTYLE_FRAME, 0), 0u);
    EXPECT_TRUE(wnd.initialised);
    duitest::layout(wnd);
    RECT client;
    ::GetClientRect(wnd, &client);
    // The client area takes its size from the skin's size attribute, "400,300".
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_TRUE(wnd.seen.contains("windowinit:root"));

    CPaintManagerUI &pm = wnd.paintManager();
    const RECT close = pm.FindControl(L"closebtn")->GetPos();
    // The button is the last one in a row 400 wide and is 30 wide itself, which puts it from 370
    // to 400. The row's height of 30 gives the bottom edge.
    EXPECT_EQ(close.right, 400);
    EXPECT_EQ(close.left, 370);
    EXPECT_EQ(close.bottom, 30);
    const QImage image = duitest::grab(wnd);
    // Two pixels in from the corner shows the background, clear of the "x" drawn as the button's
    // text.
    EXPECT_EQ(pixelOf(image, POINT{close.left + 2, close.top + 2}), 0xFFFF0000u);
    EXPECT_EQ(pixelOf(image, POINT{5, 2}), 0xFF2040A0u);
    EXPECT_EQ(pixelOf(image, duitest::centreOf(pm, "docPage")), 0xFF00FF00u);
    // The sprite's first cell; the progress bar's filled half.
    EXPECT_EQ(pixelOf(image, duitest::centreOf(pm, "picture")), 0xFF00FF00u);
    const RECT bar = pm.FindControl(L"progress")->GetPos();
    // The value 50 in a range of 0 to 100 fills the left 200 of the bar's 400 pixels. The sample
    // at x 10 lies in the filled part; the one at x 390 shows the white of the root layout.
    EXPECT_EQ(pixelOf(image, POINT{bar.left + 10, bar.top + 5}), 0xFFFF8000u);
    EXPECT_EQ(pixelOf(image, POINT{bar.right - 10, bar.top + 5}), 0xFFFFFFFFu);
    wnd.Close();
    duitest::settle();
    // Checked after settling, and for exactly one, so both a missing and a repeated final message
    // fail here.
    EXPECT_EQ(wnd.finals, 1);
}

TEST_F(DuiLibTest, SetIconTakesTheProgramsIconResourceAndKeepsTheIconForAMissingOne)
{
    MainWnd wnd;
    ASSERT_NE(wnd.Create(0, L"Main", UI_WNDSTYLE_FRAME, 0), 0u);
    QWidget *host = legacy::hostWidget(wnd);
    ASSERT_NE(host, nullptr);
    wnd.SetIcon(7);
    ASSERT_FALSE(host->windowIcon().isNull());
    // Rendering at a fixed 16 by 16 lets the same centre pixel be compared before and after the
    // second SetIcon call.
    const QImage icon = host->windowIcon().pixmap(16, 16).toImage();
    EXPECT_EQ(icon.pixel(8, 8) | 0xFF000000u, 0xFF123456u);
    wnd.SetIcon(8); // no such resource: logged, the icon stays
    EXPECT_EQ(host->windowIcon().pixmap(16, 16).toImage().pixel(8, 8) | 0xFF000000u, 0xFF123456u);
    wnd.Close();
    duitest::settle();
}

TEST_F(DuiLibTest, ClicksByMessageNotifyAndOptionGroupsSelectOne)
{
    MainWnd wnd;
    ASSERT_NE(wnd.Create(0, L"Main", UI_WNDSTYLE_FRAME, 0), 0u);
    duitest::layout(wnd);
    CPaintManagerUI &pm = wnd.paintManager();
    // Attached after creation and layout, so the notifications of the window's start are not in
    // its list.
    duitest::NotificationRecorder recorder(pm);
    ASSERT_TRUE(duitest::click(wnd, pm, "tabBoard"));
    duitest::settle();
    auto *doc = static_cast<COptionUI *>(pm.FindControl(L"tabDoc"));
    auto *board = static_cast<COptionUI *>(pm.FindControl(L"tabBoard"));
    EXPECT_FALSE(doc->IsSelected());
    EXPECT_TRUE(board->IsSelected());
    EXPECT_TRUE(recorder.summary().contains("selectchanged:tabBoard"));
    EXPECT_TRUE(recorder.summary().contains("click:tabBoard"));
    // The member losing the selection sends nothing; the one taking it speaks for both.
    EXPECT_FALSE(recorder.summary().contains("selectchanged:tabDoc"));
    // The page changed because the window's own Notify answered the click on tabBoard by selecting
    // page 1.
    EXPECT_EQ(static_cast<CTabLayoutUI *>(pm.FindControl(L"pages"))->GetCurSel(), 1);
    EXPECT_EQ(pixelOf(duitest::grab(wnd), duitest::centreOf(pm, "boardPage")), 0xFF0000FFu);

    // The first click turns the check on and the second turns it off again, so both directions are
    // covered.
    duitest::click(wnd, pm, "mute");
    EXPECT_TRUE(static_cast<CCheckBoxUI *>(pm.FindControl(L"mute"))->GetCheck());
    duitest::click(wnd, pm, "mute");
    EXPECT_FALSE(static_cast<CCheckBoxUI *>(pm.FindControl(L"mute"))->GetCheck());

    // A press that leaves the button before the release is no click.
    recorder.entries.clear();
    // The press lands on this point, then the pointer moves with the button held to (5, 200),
    // which lies in the page area, and the release happens there.
    const POINT minbtn = duitest::centreOf(pm, "minbtn");
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(minbtn.x, minbtn.y));
    ::SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 200));
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 200));
    EXPECT_FALSE(recorder.summary().contains("click:minbtn"));
    ::DestroyWindow(wnd);
}

TEST_F(DuiLibTest, TheCaptionMovesTheWindowButItsButtonsStayClickable)
{
    MainWnd wnd;
    ASSERT_NE(wnd.Create(0, L"Main", UI_WNDSTYLE_FRAME, 0), 0u);
    duitest::layout(wnd);
    CPaintManagerUI &pm = wnd.paintManager();
    // WM_NCHITTEST carries screen coordinates, so the client point is converted first. The result
    // is the hit code the window reports for that point.
    auto hit = [&](POINT client) {
        POINT screen = client;
        ::ClientToScreen(wnd, &screen);
        return ::SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    };
    // The point lies on the title label, inside the 30 pixels of caption at the top, so a label
    // does not take the caption away as a button does.
    EXPECT_EQ(hit(POINT{100, 15}), HTCAPTION);
    EXPECT_EQ(hit(duitest::centreOf(pm, "closebtn")), HTCLIENT);
    // The sizebox is 4 pixels wide on each side, so x 1 falls in the left border. The point (399,
    // 299) below is the last pixel of the client area and belongs to the right and the bottom
    // border at once.
    EXPECT_EQ(hit(POINT{1, 150}), HTLEFT);
    EXPECT_EQ(hit(POINT{399, 299}), HTBOTTOMRIGHT);
    EXPECT_EQ(hit(POINT{200, 150}), HTCLIENT);
    ::DestroyWindow(wnd);
}

TEST_F(DuiLibTest, AControlRemovedInsideItsOwnClickIsFreedAfterTheMessage)
{
    MainWnd wnd;
    wnd.removeOnClick = QStringLiteral("minbtn");
    ASSERT_NE(wnd.Create(0, L"Main", UI_WNDSTYLE_FRAME, 0), 0u);
    duitest::layout(wnd);
    CPaintManagerUI &pm = wnd.paintManager();
    // Taken now because the control can no longer be looked up after the click, while the later
    // click needs the same place.
    const POINT pt = duitest::centreOf(pm, "minbtn");
    // Gives the control a running timer, so its removal has to deal with a timer entry as well as
    // the pointer and focus state of the click.
    pm.SetTimer(pm.FindControl(L"minbtn"), 7, 100);
    ASSERT_TRUE(duitest::click(wnd, pm, "minbtn"));
    EXPECT_TRUE(wnd.seen.contains("after-remove:minbtn"));
    EXPECT_EQ(pm.FindControl(L"minbtn"), nullptr);
    // The manager holds nothing of it: moving, clicking and timers go on.
    duitest::clickAt(wnd, pt);
    ::SendMessageW(wnd, WM_MOUSELEAVE, 0, 0);
    duitest::layout(wnd);
    EXPECT_TRUE(::IsWindow(wnd));
    ::DestroyWindow(wnd);
}

// Stands in the control tree like an ordinary control and keeps the context-menu events it is
// given, then passes each event on to the base class.
class ContextMenuProbe : public CControlUI
{
public:
    void DoEvent(TEventUI &event) override
    {
        if (event.Type == UIEVENT_CONTEXTMENU)
            menus.append({event.ptMouse, event.pSender, event.wParam});
        CControlUI::DoEvent(event);
    }
    struct Seen
    {
        POINT at;
        // Kept for comparison only; the record does not own the control.
        CControlUI *sender;
        WPARAM wParam;
    };
    QList<Seen> menus;
};

// A right press and release over a control gives it one context-menu event at the pointer, in
// client coordinates, the way a control with its menu on tells "menu".
TEST_F(DuiLibTest, ARightClickGivesTheControlUnderThePointerAContextMenuEvent)
{
    MainWnd wnd;
    ASSERT_NE(wnd.Create(0, L"Main", UI_WNDSTYLE_FRAME, 0), 0u);
    CPaintManagerUI &pm = wnd.paintManager();
    auto *probe = new ContextMenuProbe;
    probe->SetName(L"probe");
    // From here on the probe is left to the tree, and the test does not delete it. The pointer
    // stays usable until the window is destroyed.
    ASSERT_TRUE(static_cast<CContainerUI *>(pm.FindControl(L"docPage"))->Add(probe));
    // The layout has to follow the Add, since the probe has no position of its own before it and
    // the click is aimed at its centre.
    duitest::layout(wnd);
    const POINT pt = duitest::centreOf(pm, "probe");
    ::SendMessageW(wnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    EXPECT_TRUE(probe->menus.isEmpty()) << "the menu comes with the release";
    ::SendMessageW(wnd, WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    // Stops the test unless there is exactly one entry, because the lines below read index 0.
    ASSERT_EQ(probe->menus.size(), 1);
    EXPECT_EQ(probe->menus[0].at.x, pt.x);
    EXPECT_EQ(probe->menus[0].at.y, pt.y);
    EXPECT_EQ(probe->menus[0].sender, probe);
    // The event's wParam carries the handle of the window that received the click.
    EXPECT_EQ(probe->menus[0].wParam, WPARAM(HWND(wnd)));
    ::DestroyWindow(wnd);
}

TEST_F(DuiLibTest, QueuedNotificationsLeaveInOrderAndNoneOfARemovedControl)
{
    MainWnd wnd;
    ASSERT_NE(wnd.Create(0, L"Main", UI_WNDSTYLE_FRAME, 0), 0u);
    duitest::layout(wnd);
    CPaintManagerUI &pm = wnd.paintManager();
    duitest::NotificationRecorder recorder(pm);
    CControlUI *title = pm.FindControl(L"title");
    CControlUI *minbtn = pm.FindControl(L"minbtn");
    // The last argument, true, queues the notification instead of delivering it within the call.
    pm.SendNotify(title, L"first", 0, 0, true);
    pm.SendNotify(minbtn, L"gone", 0, 0, true);
    pm.SendNotify(title, L"second", 0, 0, true);
    EXPECT_TRUE(recorder.summary().isEmpty()); // not before the current message is over
    auto *bar = static_cast<CContainerUI *>(pm.FindControl(L"titlebar"));
    // Removing the sender while its notification still waits must take "gone" out of the queue;
    // otherwise it would be delivered with a pointer to a removed control.
    EXPECT_TRUE(bar->Remove(minbtn));
    duitest::settle();
    // Comparing the whole list checks the order and the absence of "gone" at the same time.
    EXPECT_EQ(recorder.summary(), (QStringList{"first:title", "second:title"}));
    ::DestroyWindow(wnd);
}

TEST_F(DuiLibTest, CloseBtnClosesAndShowModalReturnsTheCloseResult)
{
    MainWnd owner;
    ASSERT_NE(owner.Create(0, L"Owner", UI_WNDSTYLE_FRAME, 0), 0u);
    // Made with new because it deletes itself in its final message. The pointer is not used again
    // after ShowModal.
    auto *dialog = new MainWnd;
    dialog->deleteOnFinal = true;
    ASSERT_NE(dialog->Create(owner, L"Dialog", UI_WNDSTYLE_DIALOG, 0), 0u);
    bool ownerDisabled = false;
    // The answer has to be registered before ShowModal, which does not return until the dialog is
    // closed.
    duitest::answerNextModal([&](CWindowWnd *w) {
        // Read while the dialog is open, because the owner is enabled again by the time ShowModal
        // returns.
        ownerDisabled = !::IsWindowEnabled(owner);
        auto *modal = static_cast<MainWnd *>(w);
        duitest::layout(*modal);
        duitest::click(*modal, modal->paintManager(), "closebtn");
    });
    EXPECT_EQ(dialog->ShowModal(), UINT(IDOK));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(::IsWindowEnabled(owner));

    auto *second = new MainWnd;
    second->deleteOnFinal = true;
    second->Create(owner, L"Dialog2", UI_WNDSTYLE_DIALOG, 0);
    // The value passed to Close is what ShowModal returns, so 42 shows that the result is handed
    // through and is not a fixed IDOK.
    duitest::answerNextModal([](CWindowWnd *w) { w->Close(42); });
    EXPECT_EQ(second->ShowModal(), 42u);
    ::DestroyWindow(owner);
}

// A window made with new whose creation fails is gone afterwards, deleted exactly once: by its own
// final message when its window got that far, else by CreateOrDelete.
TEST_F(DuiLibTest, AFailedCreationDeletesTheWindowObjectExactlyOnce)
{
    // Counts destructor calls through a pointer to a variable outside the object, since a member
    // could not be read after the deletion.
    struct CountedWnd : MainWnd
    {
        using MainWnd::MainWnd;
        ~CountedWnd() override { ++*deletions; }
        // Must be set before the object can be destroyed, as the destructor writes through it
        // without a check.
        int *deletions = nullptr;
    };
    MainWnd gone;
    ASSERT_NE(gone.Create(0, L"Gone", UI_WNDSTYLE_FRAME, 0), 0u);
    // The handle is copied before the window is destroyed, which gives the last case a parent
    // handle that no longer names a window.
    const HWND stale = gone;
    ::DestroyWindow(stale);
    duitest::settle();

    const struct
    {
        const char *name;
        bool deleteOnFinal;
        const char *skin;
        HWND parent;
        // Tells whether creation gets far enough to try the skin. With a parent that is gone it
        // fails earlier, so no skin message is expected.
        bool skinRead;
    } cases[] = {
        {"deletes itself, its skin missing", true, "Missing.xml", 0, true},
        {"kept by its caller, its skin missing", false, "Missing.xml", 0, true},
        {"deletes itself, a parent that is gone", true, "Main.xml", stale, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the skin message of one case from counting in the
        // next.
        qortest::LogCapture log;
        int deletions = 0;
        auto *window = new CountedWnd(QString::fromLatin1(c.skin));
        window->deletions = &deletions;
        window->deleteOnFinal = c.deleteOnFinal;
        EXPECT_EQ(CWindowWnd::CreateOrDelete(window, c.parent, L"Failing", UI_WNDSTYLE_DIALOG, 0), HWND(0));
        duitest::settle();
        // One deletion is expected whether or not the window deletes itself. A count of 0 would be
        // a leak, and 2 a second deletion by CreateOrDelete after the final message.
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(log.contains("cannot load the skin"), c.skinRead);
    }
}

TEST_F(DuiLibTest, PrivateMessagesComeOnlyFromThisProcess)
{
    MainWnd wnd;
    ASSERT_NE(wnd.Create(0, L"Main", UI_WNDSTYLE_FRAME, 0), 0u);
    // Sent from within the process, so it reaches HandleCustomMessage, which answers 4 + 1.
    EXPECT_EQ(wnd.SendMessage(WM_USER + 1000, 4), 5);
    // A unique class name makes the search below find this peer and not a window of another test
    // run.
    const QString cls = win32test::uniqueName("duipeer");
    QByteArray ready;
    const auto peer = win32test::startPeer(qortest::binDir() + "/win32peer", {"window", cls, "Peer"}, &ready);
    ASSERT_TRUE(ready.startsWith("ready "));
    const HWND peerHwnd = win32::FindWindow(cls, QString());
    // The peer sends WM_USER + 10 to our window and answers with our reply plus one: refused, 0.
    DWORD_PTR reply = 0;
    ASSERT_EQ(win32::SendMessageTimeout(peerHwnd, win32test::kCallBack, WPARAM(wnd.GetHWND()), 0, SMTO_NORMAL, 5000, &reply),
              ERROR_SUCCESS);
    // The peer adds one to the answer it gets, so 1 means that the window's answer was 0. The list
    // checked next holds only the 1000 sent from this process, so the handler never saw the peer's
    // message.
    EXPECT_EQ(reply, 1u);
    EXPECT_EQ(wnd.privateMessages, QList<int>{1000});
    // A message allowed for other processes reaches the window.
    CWindowWnd::AllowMessageFromOtherProcesses(WM_USER + 10);
    ASSERT_EQ(win32::SendMessageTimeout(peerHwnd, win32test::kCallBack, WPARAM(wnd.GetHWND()), 0, SMTO_NORMAL, 5000, &reply),
              ERROR_SUCCESS);
    // Now the handler runs: it answers 1, and the peer adds one to make 2.
    EXPECT_EQ(reply, 2u);
    win32::PostMessage(peerHwnd, win32test::kQuit, 0, 0);
    // Waits at most ten seconds for the peer to end after the quit message.
    peer->waitForFinished(10000);
    ::DestroyWindow(wnd);
}

TEST_F(DuiLibTest, ControlTimersFollowTheManualClock)
{
    // Created before the window and the timer, so that time moves only through advance and the
    // counts do not depend on the machine's speed.
    win32::ManualTickClock clock;
    MainWnd wnd;
    ASSERT_NE(wnd.Create(0, L"Main", UI_WNDSTYLE_FRAME, 0), 0u);
    CPaintManagerUI &pm = wnd.paintManager();
    duitest::NotificationRecorder recorder(pm);
    CControlUI *title = pm.FindControl(L"title");
    ASSERT_TRUE(pm.SetTimer(title, 3, 500));
    // With a period of 500 the timer is due at 500, 1000 and 1500, so 1600 gives three
    // notifications.
    clock.advance(1600);
    EXPECT_EQ(recorder.summary().count("timer:title"), 3);
    EXPECT_TRUE(pm.KillTimer(title, 3));
    // Two more periods pass here, so a timer still alive after KillTimer would raise the count.
    clock.advance(1000);
    EXPECT_EQ(recorder.summary().count("timer:title"), 3);
    ::DestroyWindow(wnd);
}

TEST_F(DuiLibTest, LinksInMarkedUpTextNotifyWithTheirIndex)
{
    MainWnd wnd;
    ASSERT_NE(wnd.Create(0, L"Main", UI_WNDSTYLE_FRAME, 0), 0u);
    duitest::layout(wnd);
    CPaintManagerUI &pm = wnd.paintManager();
    auto *text = static_cast<CTextUI *>(pm.FindControl(L"linkText"));
    ASSERT_EQ(text->GetLinkCount(), 1);
    // The link's content is the text after "a " in the tag, not the word shown.
    EXPECT_EQ(text->GetLinkContent(0), L"https://example.test/help");
    duitest::NotificationRecorder recorder(pm);
    // The word "help" follows "see ".
    const RECT pos = text->GetPos();
    // Index -1 stands for the default font, which has to be the one the text is drawn with for the
    // measured width to fit.
    QFont f = pm.GetFont(-1);
    // The width of "see " leads to the left edge of the link, and 5 more pixels put the click
    // inside its first letters.
    const int x = pos.left + QFontMetrics(f).horizontalAdvance("see ") + 5;
    duitest::clickAt(wnd, POINT{x, pos.top + 5});
    EXPECT_TRUE(recorder.summary().contains("link:linkText"));
    ::DestroyWindow(wnd);
}

// A control that counts its init steps.
class InitCountingControl : public CControlUI
{
public:
    // Only counts and does not call the base class, so the number shows how often the step was
    // asked for.
    void DoInit() override { ++inits; }
    int inits = 0;
};

// A tree meeting its manager initialises each of its controls once, nested ones too; a control
// added under the manager later is initialised and found by name; a control given its manager
// again without the init flag (a drop-down handing its items back) is not initialised again.
TEST(ControlInit, EachControlIsInitialisedOnceWhenItJoinsAManagedTree)
{
    CPaintManagerUI pm;
    auto *root = new CVerticalLayoutUI;
    auto *top = new InitCountingControl;
    auto *row = new CHorizontalLayoutUI;
    auto *nested = new InitCountingControl;
    // The tree is put together before a manager is known, with this control one level below the
    // row, so attaching the root has to reach nested controls too.
    row->Add(nested);
    root->Add(top);
    root->Add(row);
    EXPECT_EQ(top->inits + nested->inits, 0) << "no manager yet";
    ASSERT_TRUE(pm.AttachDialog(root));
    EXPECT_EQ(top->inits, 1);
    EXPECT_EQ(nested->inits, 1);
    auto *later = new InitCountingControl;
    later->SetName(L"later");
    ASSERT_TRUE(row->Add(later));
    EXPECT_EQ(later->inits, 1);
    EXPECT_EQ(pm.FindControl(L"later"), later);
    EXPECT_EQ(nested->inits, 1) << "its neighbours are not initialised again";
    // The false argument is the init flag: the manager and parent are set again, but DoInit must
    // not run.
    nested->SetManager(&pm, row, false);
    EXPECT_EQ(nested->inits, 1);
}

// An option joins its group when it is initialised with a manager, not on a bare hand-over.
TEST(OptionGroup, AnOptionJoinsItsGroupOnlyWhenInitialisedWithTheManager)
{
    CPaintManagerUI pm;
    CVerticalLayoutUI parent;
    auto inGroup = [&](CControlUI *control) {
        // The group lookup gives null when no option has joined yet, so the pointer is tested
        // before the search.
        const auto *members = pm.GetOptionGroup(L"late");
        return members && std::find(members->begin(), members->end(), control) != members->end();
    };
    // Declared after the manager and the parent, so it is destroyed before both and never outlives
    // what it points to.
    COptionUI option;
    option.SetGroup(L"late");
    option.SetManager(&pm, &parent, false);
    EXPECT_FALSE(inGroup(&option));
    option.SetManager(&pm, &parent, true);
    EXPECT_TRUE(inGroup(&option));
}

// A skin's colour, rectangle or size that cannot be read is logged once with its text and reads
// as no colour, or with its missing and bad parts 0; readable ones log nothing.
TEST(SkinValues, UnreadableColoursRectanglesAndSizesAreLoggedWithADefinedValue)
{
    struct Case
    {
        const char *text;
        QList<int> rect;
        QList<int> size;
        DWORD colour;
        bool rectLogged, sizeLogged, colourLogged;
    };
    // Each text goes through all three parsers, so what is good for one is usually bad for
    // another. "1,2,3,4" is a full rectangle, but as a size it gives 1 and 2 and is logged for its
    // extra parts. "#FF8000" has six digits and gets alpha FF, while eight digits bring their own
    // alpha.
    const Case cases[] = {
        {"1,2,3,4", {1, 2, 3, 4}, {1, 2}, 0, false, true, true},
        {"5,6", {5, 6, 0, 0}, {5, 6}, 0, true, false, true},
        {"1,x,3,4", {1, 0, 3, 4}, {1, 0}, 0, true, true, true},
        {"", {0, 0, 0, 0}, {0, 0}, 0, true, true, true},
        {"#FF8000", {0, 0, 0, 0}, {0, 0}, 0xFFFF8000u, true, true, false},
        {"#80FF8000", {0, 0, 0, 0}, {0, 0}, 0x80FF8000u, true, true, false},
        {"#GG0000", {0, 0, 0, 0}, {0, 0}, 0, true, true, true},
        {"#123456789", {0, 0, 0, 0}, {0, 0}, 0, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        // One capture serves the three calls of a case; the differing message texts keep their
        // counts apart.
        qortest::LogCapture log;
        const RECT r = parseRect(text);
        EXPECT_EQ(QList<int>({int(r.left), int(r.top), int(r.right), int(r.bottom)}), c.rect);
        EXPECT_EQ(log.messagesWith("unreadable rectangle").size(), c.rectLogged ? 1 : 0);
        const SIZE sz = parseSize(text);
        EXPECT_EQ(QList<int>({int(sz.cx), int(sz.cy)}), c.size);
        EXPECT_EQ(log.messagesWith("unreadable size").size(), c.sizeLogged ? 1 : 0);
        EXPECT_EQ(parseColor(text), c.colour);
        EXPECT_EQ(log.messagesWith("unreadable colour").size(), c.colourLogged ? 1 : 0);
    }
}

// A floating control stays where it was put and at the size it was given when its parent lays
// itself out again; a fixed height set later is its new height.
TEST(FloatingControl, KeepsItsPlaceAndFixedSizeThroughTheParentsLayout)
{
    const auto edges = [](const RECT &r) { return QList<int>{int(r.left), int(r.top), int(r.right), int(r.bottom)}; };
    CVerticalLayoutUI parent;
    auto *list = new CVerticalLayoutUI;
    // The pos values are relative to the parent and describe a box 100 wide and 60 high.
    list->ApplyAttributeList(L"float=\"true\" pos=\"10,20,110,80\"");
    parent.Add(list);
    parent.SetPos(RECT{100, 100, 500, 400}, false);
    // The parent starts at (100, 100), so the offset (10, 20) becomes (110, 120), and adding 100
    // by 60 gives (210, 180).
    EXPECT_EQ(edges(list->GetPos()), QList<int>({110, 120, 210, 180}));
    list->SetPos(RECT{110, 120, 210, 300}, false); // three rows tall
    parent.SetPos(RECT{100, 100, 500, 400}, false);
    // The height of 180 set directly survives the parent's layout, which does not fall back to the
    // 60 from the pos attribute.
    EXPECT_EQ(edges(list->GetPos()), QList<int>({110, 120, 210, 300}));
    list->SetFixedHeight(60);
    parent.SetPos(RECT{0, 0, 400, 300}, false);
    // The parent now starts at (0, 0), so the box begins at its offset (10, 20). The width is
    // still 100 and the new fixed height is 60, which gives (110, 80).
    EXPECT_EQ(edges(list->GetPos()), QList<int>({10, 20, 110, 80}));
}

// A font asked for by face is found in the table, or added to it once; a pop-up sharing its
// owner's resources finds and adds it in the owner's table, which it goes on sharing.
TEST(FontTable, AFontByFaceIsFoundOrAddedOnceInTheTableDrawnWith)
{
    CPaintManagerUI owner;
    owner.SetDefaultFont(L"DejaVu Sans", 20, false, false, false);
    // Index 0 although a default font was set before: the default is reached through -1 and takes
    // no place in the numbered table.
    ASSERT_EQ(owner.AddFont(L"DejaVu Sans", 12, true, false, false), 0);
    EXPECT_EQ(owner.GetFontIndex(L"DejaVu Sans", 12, true, false, false), 0);
    CPaintManagerUI popup;
    popup.UseParentResource(&owner);
    // The size matches the first font but the style does not, so a new entry is added at index 1.
    const int added = popup.GetFontIndex(L"DejaVu Sans", 12, false, false, true);
    EXPECT_EQ(added, 1);
    // Asking the owner for the same font returns the same index, which shows that the pop-up added
    // it to the owner's table and that no second entry is made.
    EXPECT_EQ(owner.GetFontIndex(L"DejaVu Sans", 12, false, false, true), added);
    EXPECT_TRUE(popup.GetFontInfo(added).bItalic);
    EXPECT_EQ(popup.GetFontInfo(-1).iSize, 20) << "still the owner's table";
    EXPECT_EQ(owner.GetFontIndex(L"DejaVu Sans", 13, false, false, true), 2) << "another size is another font";
}

TEST(MarkupParse, TagsRunsAndBrokenInput)
{
    const QList<TextRun> runs = CRenderEngine::parseMarkup("a{b}bold{/b}{c #FFFF0000}red{/c}{n}{u}u{/u}{a x}l{/a}");
    // The six runs are the plain "a", the bold text, the red text, the line break, the underlined
    // text and the link. The count is asserted first because the lines below use fixed indexes.
    ASSERT_EQ(runs.size(), 6);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[2].color, 0xFFFF0000u);
    EXPECT_TRUE(runs[3].lineBreak);
    EXPECT_TRUE(runs[4].underline);
    EXPECT_EQ(runs[5].link, "x");
    // Unclosed, unknown and stray tags print as defined text.
    const QList<TextRun> broken = CRenderEngine::parseMarkup("{b}x{/b}{/b}{zz}{ {c #zz}y");
    QString all;
    for (const TextRun &r : broken)
        all += r.text;
    // The stray closing tag, the unknown tag and the colour tag with a bad value leave no text
    // behind, while the lone brace is printed along with the space after it.
    EXPECT_EQ(all, "x{ y");
}

TEST(MarkupParse, EscapedTextShowsAsItStandsInPlainRuns)
{
    // Holds real tags in both bracket styles as well as lone and doubled brackets. The text with
    // {/f} would close the template's font tag early if it were not escaped.
    const QStringList texts{"{b}bold{/b}", "<c #FFFF0000>red</c>", "a{n}b", "{a http://x}link{/a}", "{", "<",
                            "}{", "{{}", "x{/f}y", "{x 4000}"};
    for (const QString &t : texts) {
        // Placed between the tags of a template, as the callers do.
        const QList<TextRun> runs = CRenderEngine::parseMarkup("{f 1}" + CRenderEngine::EscapeHtmlText(t) + "{/f}!");
        QString shown;
        for (const TextRun &r : runs) {
            // No run may carry formatting, since a set attribute would mean that part of the text
            // was taken as a tag.
            EXPECT_FALSE(r.lineBreak || r.gap || r.bold || r.color || !r.link.isEmpty()) << t.toStdString();
            // The "!" comes after the closing {/f} and so lies outside font 1; the other runs must
            // still be inside it.
            if (r.text != "!")
                EXPECT_EQ(r.font, 1) << t.toStdString();
            shown += r.text;
        }
        EXPECT_EQ(shown, t + "!");
    }
}

TEST_F(DuiLibTest, MalformedSkinsAndMarkupNeverCrash)
{
    // The fixed seed gives the same mutations on each run, so a failing round can be repeated.
    QRandomGenerator rng(60);
    const QByteArray base(kMainSkin);
    for (int round = 0; round < 300; ++round) {
        QByteArray mutated = base;
        const int edits = 1 + int(rng.bounded(8));
        for (int e = 0; e < edits; ++e) {
            // The bound must be above zero. Up to 8 edits that remove at most 19 bytes each take
            // away no more than 152, far less than the skin's length.
            const int at = int(rng.bounded(mutated.size()));
            switch (rng.bounded(3)) {
            case 0: mutated[at] = char(rng.bounded(256)); break;
            case 1: mutated.remove(at, int(rng.bounded(20))); break;
            default: mutated.insert(at, "<VerticalLayout>{a {b}{c #"); break;
            }
        }
        CPaintManagerUI manager;
        CDialogBuilder builder;
        // The mutated bytes may not be valid UTF-8; the conversion replaces such sequences, so the
        // builder still gets a proper string.
        CControlUI *root = builder.Create(QString::fromUtf8(mutated).toStdWString().c_str(), nullptr, nullptr, &manager);
        // A null root is a normal outcome for a broken skin. A tree that was built is also
        // attached, laid out and painted, as a damaged attribute may only matter there.
        if (root) {
            manager.AttachDialog(root);
            QImage canvas(200, 100, QImage::Format_ARGB32);
            QPainter painter(&canvas);
            HDC dc = createPainterDC(&painter);
            root->SetPos(RECT{0, 0, 200, 100});
            root->DoPaint(dc, RECT{0, 0, 200, 100});
            // The device context wraps the painter, so it is released while the painter and canvas
            // still exist.
            deletePainterDC(dc);
        }
        RECT rc{0, 0, 100, 100};
        // Feeds raw skin text to the markup code without a device context, and does so even when
        // no tree was built. The cut at 200 bytes keeps each round short.
        CRenderEngine::DrawHtmlText(nullptr, &manager, rc, QString::fromUtf8(mutated.left(200)).toStdWString().c_str(), 0, nullptr, -1, DT_WORDBREAK);
    }
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(L"<Window><VerticalLayout>"), nullptr);
    EXPECT_FALSE(builder.lastError().isEmpty());
    // Deep nesting stops at the kit's limit.
    QByteArray deep = "<Window>";
    // The 200 levels are closed properly, so the text is well formed and only its depth can be the
    // reason for the null result.
    for (int i = 0; i < 200; ++i)
        deep += "<VerticalLayout>";
    for (int i = 0; i < 200; ++i)
        deep += "</VerticalLayout>";
    deep += "</Window>";
    EXPECT_EQ(builder.Create(QString::fromUtf8(deep).toStdWString().c_str()), nullptr);
}

TEST_F(DuiLibTest, SkinTextsInTheLogAreCutShort)
{
    const QString longText(20000, QLatin1Char('x'));
    const struct
    {
        const char *label;
        QString skin;
    } cases[] = {
        {"cannot include", QStringLiteral("<Window><Include source=\"%1\"/></Window>").arg(longText)},
        {"cannot read the skin file", longText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        qortest::LogCapture log;
        CDialogBuilder builder;
        // Deletes a tree if one was built in spite of the error; deleting null does nothing.
        delete builder.Create(c.skin.toStdWString().c_str());
        EXPECT_EQ(log.messagesWith(QString::fromLatin1(c.label)).size(), 1);
        // The text has 20000 characters and the limit is 4000, so a message quoting it in full
        // would fail.
        qortest::expectLinesWholeAndBounded(log, 4000);
    }
}

TEST_F(DuiLibTest, ImageAndSkinPathsStayInTheSkinOrANamedDataFolder)
{
    EXPECT_FALSE(CPaintManagerUI::resolveResource("skin\\SPRITE.PNG").isEmpty()); // one folder, any case
    EXPECT_TRUE(CPaintManagerUI::resolveResource("Skin/../../etc/passwd").isEmpty());
    EXPECT_TRUE(CPaintManagerUI::resolveResource("/etc/passwd").isEmpty());
    EXPECT_TRUE(CPaintManagerUI::resolveResource("SkinClass/sprite.png").isEmpty()); // another folder
    QTemporaryDir data;
    QImage(4, 4, QImage::Format_ARGB32).save(data.filePath("gift.png"));
    // The same path is refused first and accepted after AddDataFolder, so the difference comes
    // from that call alone.
    EXPECT_TRUE(CPaintManagerUI::resolveResource(data.filePath("gift.png")).isEmpty());
    CPaintManagerUI::AddDataFolder(data.path());
    EXPECT_FALSE(CPaintManagerUI::resolveResource(data.filePath("gift.png")).isEmpty());
    // The path begins with the allowed folder but leads out of it, so comparing the start of the
    // raw text would not be enough.
    EXPECT_TRUE(CPaintManagerUI::resolveResource(data.path() + "/../x.png").isEmpty());
}

} // namespace

// As in User32, DT_BOTTOM places a single line at the bottom and leaves wrapped text at the top.
TEST(RenderEngine, BottomAlignmentHoldsOnlyForASingleLine)
{
    // The third case has neither flag, which shows that DT_BOTTOM needs DT_SINGLELINE and is not
    // merely cancelled by DT_WORDBREAK.
    const struct
    {
        UINT style;
        bool atBottom;
    } cases[] = {{DT_BOTTOM | DT_SINGLELINE, true}, {DT_BOTTOM | DT_WORDBREAK, false}, {DT_BOTTOM, false}};
    for (const auto &c : cases) {
        QImage canvas(200, 100, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        HDC dc = createPainterDC(&painter);
        RECT rc{0, 0, 200, 100};
        CRenderEngine::DrawText(dc, nullptr, rc, L"Title", 0xFF000000, -1, c.style);
        deletePainterDC(dc);
        // Painting is ended before the pixels are read back from the canvas.
        painter.end();
        int top = -1;
        // Goes down row by row and stops at the first one with a pixel darker than mid grey, which
        // is the top edge of the drawn text.
        for (int y = 0; y < canvas.height() && top < 0; ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (qGray(canvas.pixel(x, y)) < 128) {
                    top = y;
                    break;
                }
        // Without this check a canvas with no text would leave top at -1 and pass as "not at the
        // bottom".
        ASSERT_GE(top, 0) << c.style;
        // The canvas is 100 high, so a first dark row below 50 means that the line sits in the
        // lower half.
        EXPECT_EQ(top > 50, c.atBottom) << "style " << c.style << ", ink from row " << top;
    }
}
