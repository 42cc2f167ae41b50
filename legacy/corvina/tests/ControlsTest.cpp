// The launcher's own controls in a plain kit window: course list order, expansion and removal,
// row state timing, the option's groups, notifications, cursor and backgrounds, the alert row's
// colours, the hint edit's painting, and the version request and reply of the gateway.
#include "CCorvinaApp.h"
#include "CTQAlertItemUI.h"
#include "CTQHintEditUI.h"
#include "CTQLiveClassItemUI.h"
#include "CTQLiveClassListUI.h"
#include "CTQOptionUI.h"
#include "WindowMessages.h"

#include "CorvinaTestSupport.h"
#include "TestSupport.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "duilib/testing/SkinHarness.h"
#include "win/Monitor.h"
#include "win/WinUser.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <QTemporaryDir>
#include <QTest>

using namespace corvina;
using namespace DuiLib;

namespace {

// A kit window over a tree built by the test.
class HostWindow : public WindowImplBase
{
public:
    explicit HostWindow(CControlUI *root, const wchar_t *caption = L"0,0,0,0") : m_root(root), m_caption(caption) {}
    CDuiString GetSkinFile() override
    {
        return CDuiString((L"<Window size=\"600,400\" caption=\"" + m_caption + L"\"><VerticalLayout name=\"root\"/></Window>").c_str());
    }
    LPCTSTR GetWindowClassName() const override { return L"ControlsTestHost"; }
    void InitWindow() override { static_cast<CContainerUI *>(m_PaintManager.FindControl(L"root"))->Add(m_root); }
    // Messages sent to the window (as to the launcher's main window), before the kit sees them.
    std::function<void(UINT, WPARAM)> onMessage;

protected:
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override
    {
        if (onMessage && uMsg >= WM_USER)
            onMessage(uMsg, wParam);
        return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    }

private:
    CControlUI *m_root;
    std::wstring m_caption;
};

LiveCourseRecord record(std::uint32_t id, std::uint32_t classTimeId, const wchar_t *start = L"")
{
    LiveCourseRecord r;
    r.id = id;
    r.classTimeId = classTimeId;
    r.startTime = start;
    r.title = L"t";
    return r;
}

std::wstring serverTime(const QDateTime &t)
{
    return t.toString("yyyyMMddHHmmss").toStdWString();
}

} // namespace

class ControlsTest : public corvinatest::CorvinaTest
{
protected:
    template <typename T>
    T *host(T *control, const wchar_t *caption = L"0,0,0,0")
    {
        window_ = std::make_unique<HostWindow>(control, caption);
        EXPECT_TRUE(window_->Create(0, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 600, 400));
        duitest::layout(*window_);
        return control;
    }
    void TearDown() override
    {
        if (window_ && ::IsWindow(window_->GetHWND()))
            ::DestroyWindow(window_->GetHWND());
        duitest::settle();
        window_.reset();
        CorvinaTest::TearDown();
    }
    std::unique_ptr<HostWindow> window_;
};

TEST_F(ControlsTest, CourseListKeepsCoursesOnceClassTimesInOrderAndRemovesWhole)
{
    auto *list = host(new CTQLiveClassListUI);
    EXPECT_TRUE(list->addCourses({record(1, 0), record(1, 0), record(2, 0)}, nullptr));
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_TRUE(list->addCourses({record(1, 11, L"202405061930"), record(1, 12, L"202405051930"),
                                  record(1, 13, L"202405061930"), record(9, 91, L"202405061930")},
                                 nullptr));
    ASSERT_EQ(list->GetCount(), 5);
    EXPECT_EQ(list->rowAt(1)->record()->classTimeId, 12u);
    EXPECT_EQ(list->rowAt(2)->record()->classTimeId, 11u);
    EXPECT_EQ(list->rowAt(3)->record()->classTimeId, 13u);
    EXPECT_EQ(list->rowAt(4)->record()->id, 2u);
    for (int i = 0; i < list->GetCount(); ++i)
        EXPECT_EQ(list->rowAt(i)->rowIndex(), i);

    // One course expanded at a time.
    EXPECT_TRUE(list->expandCourse(1, true));
    EXPECT_TRUE(list->rowAt(2)->IsVisible());
    EXPECT_TRUE(list->expandCourse(2, true));
    EXPECT_FALSE(list->rowAt(2)->IsVisible());
    EXPECT_EQ(list->expandedCourseId(), 2u);

    EXPECT_FALSE(list->removeRows({list->rowAt(1)}));
    EXPECT_EQ(list->GetCount(), 5);
    LiveCourseRecord removed;
    EXPECT_TRUE(list->removeCourse(1, &removed));
    EXPECT_EQ(removed.id, 1u);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->rowAt(0)->rowIndex(), 0);
    EXPECT_FALSE(list->setClassTimeDuration(1, 11, 5));
}

// Class times fetched for a course stand right under its row in the order given, above the ones
// it had; the course's first and last class time are still the rows drawn without a line.
TEST_F(ControlsTest, FetchedClassTimesStandRightUnderTheirCourse)
{
    auto *list = host(new CTQLiveClassListUI);
    ASSERT_TRUE(list->addCourses({record(1, 0), record(1, 10, L"202405041930"), record(2, 0)}, nullptr));
    ASSERT_TRUE(list->addClassTimes({record(1, 12, L"202405061930"), record(1, 11, L"202405051930"),
                                     record(2, 21), record(1, 10)},
                                    list->rowAt(0)));
    ASSERT_EQ(list->GetCount(), 5);
    const std::uint32_t order[] = {0, 12, 11, 10, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list->rowAt(i)->record()->classTimeId, order[i]) << i;
        EXPECT_EQ(list->rowAt(i)->rowIndex(), i);
    }
    const auto &children = list->rowAt(0)->children();
    ASSERT_EQ(children.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(children[size_t(i)], list->rowAt(i + 1)) << i;
    EXPECT_EQ(list->rowAt(4)->record()->id, 2u);
}

// Over its button a row that offers it shows the hand, elsewhere the arrow; its tooltip is the
// title only while the cursor is over the title.
TEST_F(ControlsTest, RowCursorAndTooltipFollowThePointer)
{
    auto *list = host(new CTQLiveClassListUI);
    LiveCourseRecord course = record(1, 0);
    course.title = L"Physics";
    course.courseUrl = L"http://courses/1";
    ASSERT_TRUE(list->addCourses({course}, nullptr));
    duitest::grab(window_->GetHWND()); // buttonRect and titleRect are where the row was painted
    CTQLiveClassItemUI *row = list->rowAt(0);
    const RECT button = row->buttonRect();
    const RECT title = row->titleRect();
    ASSERT_FALSE(::IsRectEmpty(&button));
    ASSERT_FALSE(::IsRectEmpty(&title));
    const struct
    {
        POINT at;
        LPCWSTR cursor;
        const wchar_t *tip;
    } cases[] = {
        {{(button.left + button.right) / 2, (button.top + button.bottom) / 2}, IDC_HAND, L""},
        {{title.left + 5, title.top + 5}, IDC_ARROW, L"Physics"},
    };
    for (const auto &c : cases) {
        POINT screen = c.at;
        ::ClientToScreen(window_->GetHWND(), &screen);
        legacy::setCursorPosForTesting(screen);
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        ::SendMessageW(window_->GetHWND(), WM_SETCURSOR, WPARAM(window_->GetHWND()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, c.cursor)) << c.at.x << "," << c.at.y;
        const CControlUI *control = row;
        EXPECT_EQ(control->GetToolTip(), CDuiString(c.tip)) << c.at.x << "," << c.at.y;
    }
}

// A click on a course's title asks the main window for its class times first (message 3032,
// sent while the course is still collapsed) and then expands it; a second click collapses it
// without asking again. A row's button raises the notification of the row's state, and a class
// time that starts within a day takes no press.
TEST_F(ControlsTest, RowClicksFetchClassTimesExpandAndNotifyByState)
{
    auto *list = host(new CTQLiveClassListUI);
    LiveCourseRecord course = record(1, 0);
    course.courseUrl = L"http://courses/1";
    ASSERT_TRUE(list->addCourses({course, record(2, 0)}, nullptr));
    struct MainWindow
    {
        ~MainWindow() { CTQLiveClassListUI::setMainWindow(0); }
    } mainWindow;
    CTQLiveClassListUI::setMainWindow(window_->GetHWND());
    QList<bool> fetchedWhileExpanded;
    window_->onMessage = [&](UINT msg, WPARAM wParam) {
        if (msg != UM_FETCH_CLASS_TIMES)
            return;
        auto *row = reinterpret_cast<CTQLiveClassItemUI *>(wParam);
        fetchedWhileExpanded.append(row->isExpanded());
        list->addClassTimes({record(1, 11, L"202405061930")}, row);
    };
    duitest::grab(window_->GetHWND());
    CTQLiveClassItemUI *row = list->rowAt(0);
    const RECT title = row->titleRect();
    ASSERT_FALSE(::IsRectEmpty(&title));
    const POINT onTitle{title.left + 5, title.top + 5};
    // The list hears a row's "itemclick" before the window's notifiers do.
    struct ExpandedAtClick : INotifyUI
    {
        CTQLiveClassListUI *list = nullptr;
        QList<std::uint32_t> seen;
        void Notify(TNotifyUI &msg) override
        {
            if (msg.sType == L"itemclick")
                seen.append(list->expandedCourseId());
        }
    } expandedAtClick;
    expandedAtClick.list = list;
    window_->paintManager().AddNotifier(&expandedAtClick);
    struct Unsubscribe
    {
        CPaintManagerUI &manager;
        INotifyUI *notifier;
        ~Unsubscribe() { manager.RemoveNotifier(notifier); }
    } unsubscribe{window_->paintManager(), &expandedAtClick};

    duitest::clickAt(window_->GetHWND(), onTitle);
    duitest::settle();
    EXPECT_EQ(fetchedWhileExpanded, QList<bool>{false});
    EXPECT_EQ(expandedAtClick.seen, QList<std::uint32_t>{1u});
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_TRUE(row->isExpanded());
    EXPECT_TRUE(list->rowAt(1)->IsVisible());
    EXPECT_EQ(list->expandedCourseId(), 1u);
    duitest::clickAt(window_->GetHWND(), onTitle);
    duitest::settle();
    EXPECT_EQ(fetchedWhileExpanded.size(), 1);
    EXPECT_EQ(expandedAtClick.seen, (QList<std::uint32_t>{1u, 0u}));
    EXPECT_FALSE(row->isExpanded());
    EXPECT_FALSE(list->rowAt(1)->IsVisible());
    EXPECT_EQ(list->expandedCourseId(), 0u);

    // Activate picks the first offer of the state; the notification comes after the call.
    duitest::NotificationRecorder recorder(window_->paintManager());
    auto offers = [&] {
        QStringList types;
        for (const auto &e : recorder.entries) {
            if (e.type.endsWith("class") || e.type == "coursedetail")
                types.append(e.type);
        }
        recorder.entries.clear();
        return types;
    };
    const struct
    {
        std::uint8_t state;
        const wchar_t *url;
        const char *type;
    } cases[] = {
        {kStateEnterable | kStateSignUp, L"", "enterclass"}, {kStateSignUp | kStateBuy, L"u", "signupclass"},
        {kStateBuy, L"u", "buyclass"},  {kStateClosed, L"u", "coursedetail"},
        {kStateClosed, L"", nullptr},
    };
    for (const auto &c : cases) {
        row->record()->state = c.state;
        row->record()->courseUrl = c.url;
        EXPECT_TRUE(row->Activate());
        EXPECT_TRUE(offers().isEmpty()) << int(c.state);
        duitest::settle();
        EXPECT_EQ(offers(), c.type ? QStringList{c.type} : QStringList()) << int(c.state);
    }

    // Pressing a class time's button: "soon" takes no press, "enterable" enters.
    ASSERT_TRUE(list->expandCourse(1, true));
    CTQLiveClassItemUI *time = list->rowAt(1);
    for (const auto &c : {std::make_pair(kStateSoon, QStringList()), std::make_pair(kStateEnterable, QStringList{"enterclass"})}) {
        time->record()->state = c.first;
        duitest::grab(window_->GetHWND());
        const RECT button = time->buttonRect();
        ASSERT_FALSE(::IsRectEmpty(&button)) << int(c.first);
        duitest::clickAt(window_->GetHWND(), POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
        duitest::settle();
        EXPECT_EQ(offers(), c.second) << int(c.first);
    }
}

TEST_F(ControlsTest, ClassTimeStateFollowsTheServerTimeAndItsTimers)
{
    win32::ManualTickClock clock;
    auto *list = host(new CTQLiveClassListUI);
    const QDateTime start = QDateTime::currentDateTime().addDays(3);
    const std::wstring startText = start.toString("yyyyMMddHHmm").toStdWString();
    const QDateTime startMinute = QDateTime::fromString(start.toString("yyyyMMddHHmm"), "yyyyMMddHHmm");
    list->addCourses({record(1, 0), record(1, 11, startText.c_str())}, nullptr);
    CTQLiveClassItemUI *row = list->rowAt(1);
    struct Case
    {
        int minutesAhead;
        int roleType;
        std::uint8_t state;
    };
    for (const Case &c : {Case{0, 0, kStateEnterable}, Case{30, 0, kStateEnterable}, Case{31, 0, kStateSoon},
                          Case{120, 1, kStateEnterable}, Case{1440, 0, kStateSoon}, Case{1441, 0, kStateLater}}) {
        row->record()->roleType = std::uint8_t(c.roleType);
        row->updateState(serverTime(startMinute.addSecs(-60 * c.minutesAhead)));
        EXPECT_EQ(row->record()->state, c.state) << c.minutesAhead;
    }
    // 1441 minutes ahead: one minute later it starts within a day, 1411 minutes after that it
    // is enterable.
    clock.advance(60000);
    duitest::settle();
    EXPECT_EQ(row->record()->state, kStateSoon);
    clock.advance(1411u * 60000);
    duitest::settle();
    EXPECT_EQ(row->record()->state, kStateEnterable);
    // Closed, sign-up, buy and full rows keep their state.
    row->record()->state = kStateClosed;
    row->updateState(serverTime(startMinute.addDays(-2)));
    EXPECT_EQ(row->record()->state, kStateClosed);
}

// Start texts read by their digits: the minute is the last two characters, any year from 1900
// counts, and a text that is no time keeps the row's state.
TEST_F(ControlsTest, ClassTimeStartTextsReadAsTheirDigitsSay)
{
    auto *list = host(new CTQLiveClassListUI);
    ASSERT_TRUE(list->addCourses({record(1, 0), record(1, 11, L"202405061930")}, nullptr));
    CTQLiveClassItemUI *row = list->rowAt(1);
    // Ten digits: hour and minute are both the 9th and 10th, so the class starts at 10:10, 35
    // minutes after the server time (not enterable yet, as it would be from 10:00).
    const QDateTime day(QDate::currentDate().addDays(3), QTime(10, 10));
    const struct
    {
        std::wstring start;
        std::uint8_t state;
    } cases[] = {
        {day.toString("yyyyMMdd10").toStdWString(), kStateSoon},
        {L"196501011200", kStateEnterable},
        {L"202413011200", kStateClassTime},
    };
    for (const auto &c : cases) {
        row->record()->startTime = c.start;
        row->record()->state = kStateClassTime;
        row->updateState(serverTime(day.addSecs(-35 * 60)));
        EXPECT_EQ(row->record()->state, c.state) << QString::fromStdWString(c.start).toStdString();
    }
}

// A class time weeks ahead needs longer waits than a control timer holds: the row stays "later"
// until a refresh with a nearer server time, instead of turning enterable when the cut timers fire.
TEST_F(ControlsTest, AClassTimeWeeksAheadWaitsForARefresh)
{
    win32::ManualTickClock clock;
    auto *list = host(new CTQLiveClassListUI);
    const QDateTime start = QDateTime::fromString(QDateTime::currentDateTime().addDays(40).toString("yyyyMMddHHmm"),
                                                  "yyyyMMddHHmm");
    ASSERT_TRUE(list->addCourses({record(1, 0), record(1, 11, start.toString("yyyyMMddHHmm").toStdWString().c_str())},
                                 nullptr));
    CTQLiveClassItemUI *row = list->rowAt(1);
    list->refreshStates(serverTime(start.addDays(-40)));
    EXPECT_EQ(row->record()->state, kStateLater);
    clock.advance(0x7FFFFFFF);
    duitest::settle();
    EXPECT_EQ(row->record()->state, kStateLater);
    // Two days ahead the timers fit: a day (and an hour for a clock change) later it starts within a day.
    list->refreshStates(serverTime(start.addDays(-2)));
    EXPECT_EQ(row->record()->state, kStateLater);
    clock.advance(25u * 60 * 60000);
    duitest::settle();
    EXPECT_EQ(row->record()->state, kStateSoon);
}

// A removal refused part-way leaves the rows that stay numbered by where they stand, so that a
// class time's lines are still drawn by its true place.
TEST_F(ControlsTest, ARefusedRemovalKeepsTheRemainingRowsNumbered)
{
    auto *list = host(new CTQLiveClassListUI);
    ASSERT_TRUE(list->addCourses({record(1, 0), record(2, 0), record(3, 0), record(1, 11, L"202405061930"),
                                  record(1, 12, L"202405071930")},
                                 nullptr));
    ASSERT_EQ(list->GetCount(), 5);
    const LiveCourseRecord strayRecord = record(9, 0);
    CTQLiveClassItemUI stray(&strayRecord); // never added
    EXPECT_FALSE(list->removeRows({list->rowAt(0), list->rowAt(1), list->rowAt(2), &stray}));
    ASSERT_EQ(list->GetCount(), 2);
    for (int i = 0; i < list->GetCount(); ++i)
        EXPECT_EQ(list->rowAt(i)->rowIndex(), i) << i;
}

TEST_F(ControlsTest, OptionGroupsNotifyOnlyWhenTheSelectionChanges)
{
    auto *layout = new CHorizontalLayoutUI;
    auto *a = new CTQOptionUI;
    auto *b = new CTQOptionUI;
    auto *toggle = new CTQOptionUI;
    a->SetName(L"a");
    b->SetName(L"b");
    toggle->SetName(L"toggle");
    a->setGroup(L"g");
    b->setGroup(L"g");
    for (CTQOptionUI *o : {a, b, toggle})
        layout->Add(o);
    host(layout);
    duitest::NotificationRecorder recorder(window_->paintManager());
    a->setSelected(true);
    a->setSelected(true);
    b->Activate();
    b->Activate(); // already selected in a group: nothing
    toggle->Activate();
    toggle->Activate();
    duitest::settle();
    EXPECT_EQ(recorder.summary(), QStringList({"selectchanged:a", "selectchanged:b", "selectchanged:toggle", "selectchanged:toggle"}));
    EXPECT_FALSE(a->isSelected());
    b->SetEnabled(false);
    EXPECT_EQ(b->buttonState(), UISTATE_SELECTED);
}

TEST_F(ControlsTest, AnOptionInTheCaptionIsNoPlaceToDragTheWindowByEvenWhenDisabled)
{
    auto *layout = new CHorizontalLayoutUI;
    auto *option = new CTQOptionUI;
    option->SetFixedWidth(80);
    option->SetFixedHeight(40);
    layout->SetFixedHeight(40); // the row lies in the caption
    layout->Add(option);
    host(layout, L"0,0,0,50");
    auto hitAt = [&](int x, int y) {
        POINT screen{x, y};
        ::ClientToScreen(window_->GetHWND(), &screen);
        return ::SendMessageW(window_->GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    };
    const RECT rc = option->GetPos();
    const int x = (rc.left + rc.right) / 2;
    const int y = (rc.top + rc.bottom) / 2;
    EXPECT_EQ(hitAt(rc.right + 40, y), HTCAPTION); // the caption's empty part moves the window
    for (const bool enabled : {true, false}) {
        option->SetEnabled(enabled);
        EXPECT_EQ(hitAt(x, y), HTCLIENT) << enabled;
    }
}

TEST_F(ControlsTest, HintEditPaintsItsHintOnlyWhileEmptyAndUnfocused)
{
    auto *edit = new CTQHintEditUI;
    edit->SetName(L"edit");
    edit->SetAttribute(L"hinttext", L"HHHHHHHH");
    edit->SetAttribute(L"hinttextcolor", L"#FFFF0000");
    edit->SetAttribute(L"bkcolor", L"#FFFFFFFF");
    edit->SetFixedHeight(40);
    host(edit);
    auto redPixels = [&] {
        const QImage shot = duitest::grab(window_->GetHWND());
        int n = 0;
        const RECT rc = edit->GetPos();
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) {
                const QRgb p = shot.pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
            }
        return n;
    };
    EXPECT_GT(redPixels(), 10);
    edit->SetText(L"typed");
    EXPECT_EQ(redPixels(), 0);
    // A digits-only edit (the search box) takes no other characters.
    edit->SetText(L"");
    edit->SetAttribute(L"numberonly", L"true");
    ASSERT_TRUE(duitest::click(window_->GetHWND(), window_->paintManager(), "edit"));
    ASSERT_NE(edit->editor(), nullptr);
    QTest::keyClicks(edit->editor(), "1a2");
    EXPECT_EQ(edit->GetText(), L"12");
    EXPECT_EQ(parsePadding("1,2,3").right, 3);
    EXPECT_EQ(parsePadding("1,2,3").bottom, 0);
}

// A skin's colour or padding that cannot be read is logged once with its text and reads as 0
// (a padding keeps the numbers it could read); readable ones log nothing.
TEST(SkinValues, UnreadableColoursAndPaddingsAreLoggedAndReadAsZero)
{
    struct Case
    {
        const char *text;
        DWORD colour;
        QList<int> padding;
        bool colourLogged, paddingLogged;
    };
    const Case cases[] = {
        {"#FF102030", 0xFF102030u, {0, 0, 0, 102030}, false, true},
        {"1,2,3,4", 0, {1, 2, 3, 4}, true, false},
        {"1,2,3", 0, {1, 2, 3, 0}, true, true},
        {"1,x,3,4", 0, {1, 0, 0, 3}, true, true},
        {"", 0, {0, 0, 0, 0}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        qortest::LogCapture log;
        EXPECT_EQ(parseHexColor(text), c.colour);
        EXPECT_EQ(log.messagesWith("unreadable colour").size(), c.colourLogged ? 1 : 0);
        const RECT r = parsePadding(text);
        EXPECT_EQ(QList<int>({int(r.left), int(r.top), int(r.right), int(r.bottom)}), c.padding);
        EXPECT_EQ(log.messagesWith("unreadable padding").size(), c.paddingLogged ? 1 : 0);
    }
}

TEST_F(ControlsTest, OptionShowsTheHandAndTheBackgroundImageOfItsState)
{
    QTemporaryDir images;
    ASSERT_TRUE(images.isValid());
    struct Restore
    {
        CDuiString path;
        ~Restore() { CPaintManagerUI::SetResourcePath(path); }
    } restore{CPaintManagerUI::GetResourcePath()};
    CPaintManagerUI::SetResourcePath(images.path().toStdWString().c_str());
    auto picture = [&](const char *name, QRgb colour) {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(images.filePath(name)));
        return L"file='" + QString(name).toStdWString() + L"'";
    };
    const std::wstring red = picture("red.png", 0xFFFF0000);
    const std::wstring green = picture("green.png", 0xFF00FF00);
    auto *layout = new CHorizontalLayoutUI;
    auto *option = new CTQOptionUI;
    option->SetName(L"option");
    option->SetAttribute(L"selectedbkcolor", L"#FFFFFFFF");
    option->SetFixedWidth(80);
    option->SetFixedHeight(40);
    layout->Add(option);
    host(layout);
    option->setSelected(true);

    // A hot selected option draws its selected hot background image, and nothing in its place
    // when the skin gives none.
    const struct
    {
        std::wstring hotImage;
        bool hot;
        QRgb shown;
    } cases[] = {
        {L"", false, 0xFF0000},
        {L"", true, 0xFFFFFF},
        {green, true, 0x00FF00},
    };
    for (const auto &c : cases) {
        option->SetAttribute(L"selectedbkimage", red.c_str());
        option->SetAttribute(L"selectedbkhotimage", c.hotImage.c_str());
        TEventUI event;
        event.Type = c.hot ? UIEVENT_MOUSEENTER : UIEVENT_MOUSELEAVE;
        event.pSender = option;
        option->DoEvent(event);
        const RECT rc = option->GetPos();
        EXPECT_EQ(duitest::grab(window_->GetHWND()).pixel((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2) & 0xFFFFFF, c.shown)
            << c.hot << " " << QString::fromStdWString(c.hotImage).toStdString();
    }

    // The pointer over an option is the hand.
    const RECT rc = option->GetPos();
    POINT screen{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ::ClientToScreen(window_->GetHWND(), &screen);
    legacy::setCursorPosForTesting(screen);
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    ::SendMessageW(window_->GetHWND(), WM_SETCURSOR, WPARAM(window_->GetHWND()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
}

TEST_F(ControlsTest, OptionAndAlertRowBackgroundsFollowTheColourAdjustment)
{
    short h = 180, s = 100, l = 100;
    const bool wasOn = CPaintManagerUI::GetHSL(&h, &s, &l);
    struct Restore
    {
        bool on;
        short h, s, l;
        ~Restore() { CPaintManagerUI::SetHSL(on, h, s, l); }
    } restore{wasOn, h, s, l};
    CPaintManagerUI::SetHSL(true, 180, 100, 50);

    auto *layout = new CVerticalLayoutUI;
    auto *option = new CTQOptionUI;
    option->SetAttribute(L"bkcolor", L"#FF3080C0");
    option->SetFixedHeight(40);
    auto *row = new CTQAlertItemUI(L"", 1);
    row->setRowNumber(1);
    for (CControlUI *c : std::initializer_list<CControlUI *>{option, row}) {
        c->SetColorHSL(true);
        layout->Add(c);
    }
    host(layout);
    const QImage shot = duitest::grab(window_->GetHWND());
    const struct
    {
        CControlUI *control;
        DWORD colour;
    } cases[] = {{option, 0xFF3080C0}, {row, 0xFFF7F7F7}};
    for (const auto &c : cases) {
        const RECT rc = c.control->GetPos();
        const DWORD adjusted = CRenderEngine::AdjustColor(c.colour, 180, 100, 50);
        ASSERT_NE(adjusted & 0xFFFFFF, c.colour & 0xFFFFFF);
        EXPECT_EQ(shot.pixel(rc.right - 3, rc.bottom - 3) & 0xFFFFFF, adjusted & 0xFFFFFF) << c.control->GetClass();
    }
}

// The closing bracket follows a short course title; after a title cut with an ellipsis it stands
// 5 pixels before the first line's right edge (20 inside the row).
TEST_F(ControlsTest, AlertRowClosesTheTitlesBracketAfterItOrAtTheEdge)
{
    auto *layout = new CVerticalLayoutUI;
    auto *shortRow = new CTQAlertItemUI(L"Physics", 1);
    auto *longRow = new CTQAlertItemUI(std::wstring(400, L'W'), 2);
    layout->Add(shortRow);
    layout->Add(longRow);
    host(layout);
    duitest::grab(window_->GetHWND());
    const RECT s = shortRow->GetPos();
    const RECT l = longRow->GetPos();
    EXPECT_GT(shortRow->closingBracketRect().left, s.left + 10);
    EXPECT_LT(shortRow->closingBracketRect().left, s.right - 25);
    EXPECT_EQ(longRow->closingBracketRect().left, l.right - 25);
    for (const CTQAlertItemUI *row : {shortRow, longRow})
        EXPECT_EQ(row->closingBracketRect().right, row->GetPos().right - 10);
    EXPECT_EQ(longRow->GetToolTip(), CDuiString(std::wstring(400, L'W').c_str()));
}

TEST(OptionAttributes, AFontIndexThatCannotBeReadIsLogged)
{
    const struct
    {
        const wchar_t *value;
        bool logged;
    } cases[] = {{L"2", false}, {L"-1", false}, {L"x", true}, {L"", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.value).toStdString());
        CTQOptionUI option;
        qortest::LogCapture log;
        option.SetAttribute(L"font", c.value);
        EXPECT_EQ(log.messagesWith("unreadable font index").size(), c.logged ? 1 : 0);
    }
}

// The row reads only its four colours itself; every other attribute is the base's and is no
// colour to complain about.
TEST(AlertRowAttributes, OnlyItsColoursAreReadAsColoursTheRestGoToTheBase)
{
    struct Case
    {
        const wchar_t *name, *value;
        std::function<bool(CTQAlertItemUI &)> taken;
        bool colourLogged;
    };
    const Case cases[] = {
        {L"name", L"alert1", [](CTQAlertItemUI &r) { return r.GetName() == L"alert1"; }, false},
        {L"width", L"120", [](CTQAlertItemUI &r) { return r.GetFixedWidth() == 120; }, false},
        {L"bkcolor", L"#FF102030", [](CTQAlertItemUI &r) { return r.GetBkColor() == 0; }, false},
        {L"textcolor", L"blue", [](CTQAlertItemUI &r) { return r.GetName().IsEmpty(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.name).toStdString());
        CTQAlertItemUI row(L"Physics", 1);
        qortest::LogCapture log;
        row.SetAttribute(c.name, c.value);
        EXPECT_TRUE(c.taken(row));
        EXPECT_EQ(log.messagesWith("unreadable colour").size(), c.colourLogged ? 1 : 0);
    }
}

// Alert rows are striped by their number: odd rows in the second background colour.
TEST_F(ControlsTest, AlertRowsAlternateTheirBackgroundsByRowNumber)
{
    auto *layout = new CVerticalLayoutUI;
    const struct
    {
        int number;
        QRgb colour;
    } cases[] = {{1, 0xF7F7F7}, {2, 0xEDEDED}, {3, 0xF7F7F7}};
    std::vector<CTQAlertItemUI *> rows;
    for (const auto &c : cases) {
        auto *row = new CTQAlertItemUI(L"Physics", 1);
        row->setRowNumber(c.number);
        layout->Add(row);
        rows.push_back(row);
    }
    host(layout);
    const QImage shot = duitest::grab(window_->GetHWND());
    for (size_t i = 0; i < rows.size(); ++i) {
        const RECT rc = rows[i]->GetPos();
        EXPECT_EQ(shot.pixel(rc.right - 3, rc.bottom - 3) & 0xFFFFFF, cases[i].colour) << cases[i].number;
    }
}

// A hint colour of 0 in the skin paints the hint in the paint manager's default disabled colour,
// neither transparent nor black.
TEST_F(ControlsTest, AHintColourOfZeroPaintsInTheDefaultDisabledColour)
{
    auto *edit = new CTQHintEditUI;
    edit->SetAttribute(L"hinttext", L"HHHHHHHH");
    edit->SetAttribute(L"hinttextcolor", L"0");
    edit->SetAttribute(L"bkcolor", L"#FFFFFFFF");
    edit->SetFixedHeight(40);
    host(edit);
    const QRgb disabled = window_->paintManager().GetDefaultDisabledColor();
    const QImage shot = duitest::grab(window_->GetHWND());
    const RECT rc = edit->GetPos();
    int matching = 0;
    int darker = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            const QRgb p = shot.pixel(x, y);
            matching += std::abs(qRed(p) - qRed(disabled)) <= 8 && std::abs(qGreen(p) - qGreen(disabled)) <= 8
                        && std::abs(qBlue(p) - qBlue(disabled)) <= 8;
            darker += qRed(p) < qRed(disabled) - 24;
        }
    EXPECT_GT(matching, 10);
    EXPECT_EQ(darker, 0);
}

// An opaque background fills only the part being painted, a translucent one the whole option.
TEST_F(ControlsTest, OptionBackgroundFillsThePaintedPartWhenOpaqueAndTheWholeOptionWhenTranslucent)
{
    const struct
    {
        const wchar_t *colour;
        bool outsideFilled;
    } cases[] = {{L"#FF3080C0", false}, {L"#803080C0", true}};
    for (const auto &c : cases) {
        QImage image(100, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        HDC dc = createPainterDC(&painter);
        CTQOptionUI option;
        option.SetAttribute(L"bkcolor", c.colour);
        option.SetPos(RECT{0, 0, 100, 40}, false);
        option.DoPaint(dc, RECT{0, 0, 50, 40});
        deletePainterDC(dc);
        painter.end();
        EXPECT_NE(image.pixel(25, 20) & 0xFFFFFF, 0xFFFFFFu) << c.colour;
        EXPECT_EQ((image.pixel(75, 20) & 0xFFFFFF) != 0xFFFFFFu, c.outsideFilled) << c.colour;
    }
}

// Tab stop follows the "keyboard" switch, set cursor the enabled state.
TEST_F(ControlsTest, OptionFlagsFollowItsKeyboardSwitchAndItsEnabledState)
{
    struct Case
    {
        const wchar_t *keyboard;
        bool enabled;
        UINT flags;
    };
    const Case cases[] = {
        {L"true", true, 3},
        {L"true", false, 1},
        {L"false", true, 2},
        {L"false", false, 0},
    };
    for (const Case &c : cases) {
        CTQOptionUI option;
        option.SetAttribute(L"keyboard", c.keyboard);
        option.SetEnabled(c.enabled);
        EXPECT_EQ(option.GetControlFlags(), c.flags) << c.keyboard << " " << c.enabled;
    }
}

// A context-menu event is told as "menu" only by a control whose skin turns its menu on.
TEST_F(ControlsTest, OnlyAControlWithItsMenuOnTellsTheContextMenu)
{
    auto *layout = new CHorizontalLayoutUI;
    auto *plain = new CTQOptionUI;
    auto *withMenu = new CTQOptionUI;
    const LiveCourseRecord course = record(7, 0);
    auto *row = new CTQLiveClassItemUI(&course);
    auto *rowWithMenu = new CTQLiveClassItemUI(&course);
    plain->SetName(L"plain");
    withMenu->SetName(L"withMenu");
    row->SetName(L"row");
    rowWithMenu->SetName(L"rowWithMenu");
    withMenu->SetAttribute(L"menu", L"true");
    rowWithMenu->SetAttribute(L"menu", L"true");
    for (CControlUI *c : std::initializer_list<CControlUI *>{plain, withMenu, row, rowWithMenu})
        layout->Add(c);
    host(layout);
    duitest::NotificationRecorder recorder(window_->paintManager());
    for (CControlUI *c : std::initializer_list<CControlUI *>{plain, withMenu, row, rowWithMenu}) {
        TEventUI event;
        event.Type = UIEVENT_CONTEXTMENU;
        event.pSender = c;
        event.wParam = 11;
        event.lParam = 22;
        c->DoEvent(event);
    }
    duitest::settle();
    EXPECT_EQ(recorder.summary(), QStringList({"menu:withMenu", "menu:rowWithMenu"}));
    for (const auto &entry : recorder.entries) {
        EXPECT_EQ(entry.wParam, WPARAM(11));
        EXPECT_EQ(entry.lParam, LPARAM(22));
    }
}

// An option joins its group when it is initialised with a manager, not on a bare hand-over.
TEST_F(ControlsTest, AnOptionJoinsItsGroupOnlyWhenInitialisedWithTheManager)
{
    auto *layout = new CHorizontalLayoutUI;
    host(layout);
    CPaintManagerUI &manager = window_->paintManager();
    auto inGroup = [&](CControlUI *control) {
        const auto *members = manager.GetOptionGroup(L"late");
        return members && std::find(members->begin(), members->end(), control) != members->end();
    };
    CTQOptionUI option;
    option.setGroup(L"late");
    option.SetManager(&manager, layout, false);
    EXPECT_FALSE(inGroup(&option));
    option.SetManager(&manager, layout, true);
    EXPECT_TRUE(inGroup(&option));
}

TEST(GatewayFrames, VersionRequestAndReplies)
{
    const auto frame = CCorvinaApp::versionRequest(L"4.0.3.8");
    ASSERT_EQ(frame.size(), 49u);
    EXPECT_EQ(frame[0] | (frame[1] << 8), 800);
    EXPECT_EQ(frame[4], 9);
    EXPECT_EQ(frame[40], 4);
    EXPECT_EQ(frame[46], 8);
    EXPECT_EQ(frame[48], 1);
    EXPECT_TRUE(CCorvinaApp::versionRequest(L"4.0.3").empty());
    EXPECT_TRUE(CCorvinaApp::versionRequest(L"4.0.3.").empty());
    // Each number read as far as its digits go, the revision from all text after the third dot.
    const struct
    {
        const wchar_t *version;
        std::uint16_t numbers[4];
    } texts[] = {
        {L"4b.0.3.8", {4, 0, 3, 8}},
        {L"4.0.3rc.8x", {4, 0, 3, 8}},
        {L"4.0.3.8.9", {4, 0, 3, 8}},
        {L" 5.1.2.7", {5, 1, 2, 7}},
    };
    for (const auto &t : texts) {
        const auto f = CCorvinaApp::versionRequest(t.version);
        ASSERT_EQ(f.size(), 49u) << QString::fromWCharArray(t.version).toStdString();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f[size_t(40 + 2 * i)] | (f[size_t(41 + 2 * i)] << 8), t.numbers[i])
                << QString::fromWCharArray(t.version).toStdString() << " number " << i;
    }

    auto reply = [](std::uint16_t type, std::uint16_t result, const std::string &url, int announced, int cut = 0) {
        std::vector<std::uint8_t> r(42, 0);
        r[0] = std::uint8_t(type);
        r[1] = std::uint8_t(type >> 8);
        r[6] = std::uint8_t(result);
        r[40] = std::uint8_t(announced);
        r.insert(r.end(), url.begin(), url.end());
        r.resize(r.size() - size_t(cut));
        return r;
    };
    std::wstring url;
    auto r = reply(800, 0, "http://x/setup", 14);
    EXPECT_TRUE(CCorvinaApp::readVersionReply(r.data(), int(r.size()), url));
    EXPECT_EQ(url, L"http://x/setup");
    r = reply(800, 1, "", 0);
    EXPECT_FALSE(CCorvinaApp::readVersionReply(r.data(), int(r.size()), url));
    r = reply(801, 0, "http://x", 8);
    EXPECT_FALSE(CCorvinaApp::readVersionReply(r.data(), int(r.size()), url));
    url.clear();
    r = reply(800, 0, "http://x/setup", 200);
    EXPECT_FALSE(CCorvinaApp::readVersionReply(r.data(), int(r.size()), url));
    EXPECT_TRUE(url.empty());
}
