// The document tab window in a test owner window that plays the main window: tabs and their
// records, drawing by mouse sent through the classroom peer and shown scaled on a student's
// window, pages by buttons, keys, wheel and the page edit, and the messages to the owner.
#include "controls/CTabWnd.h"

#include "controls/CImagePaintControlUI.h"
#include "controls/CTQDocTabUI.h"
#include "controls/CTQEditWnd.h"
#include "controls/CTQTipOptionUI.h"
#include "controls/ControlHelpers.h"

#include "../../protocol/tests/ProtocolTestSupport.h"

#include "docs/CNotationStore.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICombo.h"
#include "duilib/UIManager.h"
#include "duilib/UIRichEdit.h"
#include "duilib/testing/SkinHarness.h"

#include "UiTexts.h"
#include "Win32TestSupport.h"

#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include <QApplication>
#include <QRegion>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;
using namespace tessalytest;

namespace {

// 1002 is 0x3EA, which the records below carry as the four bytes ea030000, low byte first.
constexpr std::uint32_t kTeacher = 1002;

// The main window's part: records the private messages it is posted and frees their records.
class OwnerWnd : public WindowImplBase
{
public:
    // Holds a copy of the record's bytes, because the record itself is freed as soon as its
    // message has been handled.
    struct Posted
    {
        UINT message;
        WPARAM wParam;
        QByteArray record;
    };
    QList<Posted> posted;

protected:
    CDuiString GetSkinFile() override { return CDuiString(L"<Window size=\"1000,800\"><VerticalLayout/></Window>"); }
    LPCTSTR GetWindowClassName() const override { return L"__qorTabOwner__"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override
    {
        // lParam carries a heap record that now belongs to this window. wParam tells its type, 1
        // for a whiteboard and otherwise a document, and the delete must go through that same
        // type.
        if (uMsg == CTabWnd::kPageMessage) {
            if (wParam == 1) {
                auto *r = reinterpret_cast<LiveWbRecord *>(lParam);
                posted.append({uMsg, wParam, QByteArray(reinterpret_cast<const char *>(r), sizeof *r)});
                delete r;
            } else {
                auto *r = reinterpret_cast<LiveDocRecord *>(lParam);
                posted.append({uMsg, wParam, QByteArray(reinterpret_cast<const char *>(r), sizeof *r)});
                delete r;
            }
            bHandled = TRUE;
        } else if (uMsg == CTabWnd::kSizeMessage) {
            // This message brings no record, so there is nothing to free.
            posted.append({uMsg, wParam, QByteArray()});
            bHandled = TRUE;
        }
        return 0;
    }
};

// A tab window on a skin of its own.
class SkinnedTabWnd : public CTabWnd
{
public:
    // Keeps the skin pointer without copying the text, so the text must outlive the window; the
    // callers pass string literals.
    SkinnedTabWnd(CProtocolMgr *protocol, IDBMgr *store, const wchar_t *skin)
        : CTabWnd(protocol, store)
        , m_skin(skin)
    {
    }

protected:
    // Empty because the skin is markup in memory and not a file in a folder.
    CDuiString GetSkinFolder() override { return CDuiString(); }
    CDuiString GetSkinFile() override { return CDuiString(m_skin); }

private:
    const wchar_t *m_skin;
};

// Joins a real tab window to a classroom server in the same process. What the tab window sends
// goes through teacher_'s protocol to server_, where records_ reads it back; what it tells its
// parent ends up in owner_.posted; pen settings go to store_. The notation store, the document
// list and the global context are shared by the whole process, so SetUp and TearDown put them back
// for the next case.
class TabWndTest : public ::testing::Test
{
protected:
    // The order matters: folders before any skin is read, the joined client and the owner before
    // the tab window that uses both.
    void SetUp() override
    {
        useProgramDataFolder();
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        // Strokes left by an earlier case would otherwise be drawn on this one's whiteboard.
        CNotationStore::instance().clear();
        ASSERT_TRUE(server_.start()) << server_.error().toStdString();
        linkClient(teacher_, kTeacher, server_.gatePort());
        // The join has to be complete before the window sends anything to the room.
        ASSERT_TRUE(teacher_.waitCount(WM_USER_JOINROOM_RESULT, 1));
        CGlobalContext *ctx = CGlobalContext::instance();
        // Role 3 is the teacher here; the cases about a student switch to role 1.
        ctx->setUserRole(3);
        ctx->setRoomState(2);
        ASSERT_NE(owner_.Create(0, L"Main", UI_WNDSTYLE_FRAME, 0, 0, 0, 1000, 800), 0u);
        // Registered before the tab window exists, because opening that window already announces
        // its first whiteboard to the owner.
        ctx->setMainWindow(owner_);
        duitest::layout(owner_);
        ASSERT_TRUE(storeDir_.isValid());
        // The slash is added because QTemporaryDir's path ends without one.
        store_ = std::make_unique<CSqliteMgr>((storeDir_.path() + '/').toStdWString());
        store_->open(kTeacher);
        tab_ = new CTabWnd(&teacher_.protocol, store_.get());
        ASSERT_NE(tab_->Create(owner_, L"TabWnd", UI_WNDSTYLE_CHILD, 0, 0, 0, 500, 400), 0u);
        duitest::layout(*tab_);
        // Painted once because some rectangles the cases use, such as a slide's zone, are known
        // only after painting.
        duitest::grab(*tab_);
        // Drops what joining put into the server's log, so the counts in the cases start from
        // nothing.
        server_.control(QJsonObject{{"action", "clear"}});
    }
    // The tab window goes before its owner, and each window is destroyed before its object, so the
    // messages sent during destruction still find a live object.
    void TearDown() override
    {
        ::DestroyWindow(*tab_);
        delete tab_;
        ::DestroyWindow(owner_);
        // Runs what is still queued while the members of the fixture exist.
        duitest::settle();
        CNotationStore::instance().clear();
        // The documents a case made known go with it: a later one of the same id would be merged
        // into them, page shown and all.
        CDocFileManager::instance().clearAll();
    }
    // The records come back as hex text, two characters a byte, so byte n starts at character 2n
    // in the checks below.
    QStringList sent(int type, int atLeast) { return records_.sent(type, atLeast); }
    // Used where the point is that nothing has been sent, so there is no count to pass.
    QStringList forwardedSoFar() { return records_.forwardedSoFar(teacher_); }
    CPaintControlUI *board() { return static_cast<CPaintControlUI *>(tab_->paintManager().FindControl(L"whiteboard")); }
    // Hovers over and presses at the first point, moves through the others and releases at the
    // last. The path must hold at least one point; {a, b} becomes move a, press a, move b, release
    // b.
    void drag(HWND h, std::initializer_list<std::pair<int, int>> path)
    {
        auto it = path.begin();
        ::SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(it->first, it->second));
        ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(it->first, it->second));
        for (++it; it != path.end(); ++it)
            ::SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(it->first, it->second));
        const auto last = *(path.end() - 1);
        ::SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(last.first, last.second));
        duitest::settle();
    }
    void click(const char *name)
    {
        // The click may only queue its work, so the queue is run before the caller looks at the
        // result.
        duitest::click(*tab_, tab_->paintManager(), name);
        duitest::settle();
    }
    // A converted document of `count` slides (red, green, blue, ...) in dir, known to the
    // document list.
    static void addSlides(const QTemporaryDir &dir, std::uint64_t id, std::uint32_t cookie, int count)
    {
        // The number of paths must equal pages.count, since a document with fewer paths than its
        // total is refused. The folder has to stay alive while the slides are in use, because its
        // files go with it.
        DocFileInfo info;
        info.fileId = id;
        info.cookie = cookie;
        info.name = CString(QStringLiteral("lesson.pptx"));
        // This state lets a selected tab open the pages at once instead of showing a progress
        // state.
        info.state = CDocFileManager::kUnpacked;
        info.pages.count = count;
        // Pages count from 1, as do the file names: i = 0 gives p1.png.
        info.pages.current = 1;
        for (int i = 0; i < count; ++i) {
            QImage slide(400, 300, QImage::Format_RGB32);
            slide.fill(QColor(i == 0 ? Qt::red : i == 1 ? Qt::green : Qt::blue));
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i + 1));
            slide.save(path);
            info.pages.paths.push_back(CString(path));
        }
        CDocFileManager::instance().addFile(info);
    }

    // Members are destroyed in reverse order: the client goes before the server it is linked to,
    // and the store before the folder that holds its file.
    qortest::LegacyClassroomServer server_;
    QTemporaryDir storeDir_;
    std::unique_ptr<CSqliteMgr> store_;
    Client teacher_;
    SentRecords records_{server_, kTeacher};
    OwnerWnd owner_;
    // A plain pointer: SetUp creates the window and TearDown destroys and deletes it, so a case
    // must not delete it.
    CTabWnd *tab_ = nullptr;
};

TEST_F(TabWndTest, StartsWithTheFirstWhiteboardSelectedAndTellsTheOwner)
{
    ASSERT_EQ(tab_->tabCount(), 1);
    CTQDocTabUI *first = tab_->tabAt(0);
    EXPECT_TRUE(first->IsSelected());
    // The word is the program folder's language text, when one is installed there.
    EXPECT_EQ(first->GetText().toQString(), uiText(0, L"whiteboard") + " 1");
    EXPECT_EQ(first->GetUserData().toQString(), "type=whiteboard;index=1");
    // 2 stands for a whiteboard; a selected document gives 3.
    EXPECT_EQ(tab_->currentType(), 2);
    duitest::settle();
    ASSERT_FALSE(owner_.posted.isEmpty());
    // The message numbers are written out here and below, so a changed value of CTabWnd's
    // constants fails this case.
    const auto wb = std::find_if(owner_.posted.begin(), owner_.posted.end(),
                                 [](const OwnerWnd::Posted &p) { return p.message == 2030; });
    ASSERT_NE(wb, owner_.posted.end());
    EXPECT_EQ(wb->wParam, 1u);
    // Three bytes, of which the first two are the whiteboard's number, low byte first: 0100 is 1.
    EXPECT_EQ(wb->record.toHex(), "010041");
    ::SetWindowPos(*tab_, 0, 0, 0, 520, 410, SWP_NOZORDER | SWP_NOMOVE);
    duitest::settle();
    // Looks for one message among many, because opening the window may have queued size messages
    // too.
    EXPECT_TRUE(std::any_of(owner_.posted.begin(), owner_.posted.end(),
                            [](const OwnerWnd::Posted &p) { return p.message == 2110; }));
}

TEST_F(TabWndTest, TheTeachersStrokesShapesAndErasesTravelAndAStudentSeesThemScaled)
{
    CPaintControlUI *surface = board();
    ASSERT_NE(surface, nullptr);
    // The zone is in the window's client coordinates, the same as the mouse messages, so points
    // are given as offsets from its corner.
    const RECT zone = surface->GetPos();
    EXPECT_EQ(surface->tool(), ToolPen);
    drag(*tab_, {{zone.left + 20, zone.top + 20}, {zone.left + 60, zone.top + 20}, {zone.left + 100, zone.top + 20}});
    // Four shapes, one of each kind from 2 to 5, which with the stroke before them make the five
    // records awaited below.
    for (int kind = 2; kind <= 5; ++kind) {
        surface->setTool(ToolShape);
        surface->setShapeKind(kind);
        drag(*tab_, {{zone.left + 30, zone.top + 40}, {zone.left + 80, zone.top + 90}});
    }
    QStringList got = sent(818, 5);
    ASSERT_EQ(got.size(), 5);
    EXPECT_TRUE(got[0].startsWith("12ea030000" "0100")) << got[0].toStdString(); // whiteboard 1
    // Strokes and shapes share the type byte 12; a shape differs by its kind, in byte 19.
    for (const QString &p : got)
        EXPECT_TRUE(p.startsWith("12")) << p.toStdString();
    // 24 bytes of header and 4 for each point make 32 bytes, or 64 characters. The drag went
    // through three points on one line, and the middle one is dropped.
    EXPECT_EQ(got[0].size(), (24 + 4 * 2) * 2) << "a straight drag travels as two points";

    // A student's window (larger) draws what the store holds for the page, scaled.
    CNotationStore::instance().clear();
    // The store is filled from what the server received, so the student's picture shows that the
    // records carry enough to draw it.
    for (const QString &p : got)
        CNotationStore::instance().add(QByteArray::fromHex(p.toLatin1()));
    // Made without a protocol: this window has nothing to draw but what the store holds.
    auto *student = new CTabWnd(nullptr);
    ASSERT_NE(student->Create(owner_, L"StudentTabWnd", UI_WNDSTYLE_CHILD, 0, 0, 0, 900, 700), 0u);
    duitest::layout(*student);
    auto *studentBoard = static_cast<CPaintControlUI *>(student->paintManager().FindControl(L"whiteboard"));
    student->refreshStrokes();
    EXPECT_EQ(studentBoard->paintObjects().size(), 5u);
    const RECT szone = studentBoard->GetPos();
    const QImage shot = duitest::grab(*student);
    // The stroke's middle point, (60, 20), carried over by the ratio of the two zones and rounded.
    // If the zones were 500 and 900 wide, 60 would become 108.
    const int sx = szone.left + int(60.0f / (zone.right - zone.left) * (szone.right - szone.left) + 0.5f);
    const int sy = szone.top + int(20.0f / (zone.bottom - zone.top) * (szone.bottom - szone.top) + 0.5f);
    // The mask drops the alpha byte, which is of no interest here.
    EXPECT_EQ(shot.pixel(sx, sy) & 0xFFFFFF, 0x000000u) << sx << "," << sy;
    ::DestroyWindow(*student);
    delete student;

    // The teacher erases the first stroke and clears the page.
    surface->setTool(ToolEraser);
    // Passes close above the stroke at y = 20 and well away from the shapes, which start at y =
    // 40, so only the stroke should be hit.
    drag(*tab_, {{zone.left + 55, zone.top + 15}, {zone.left + 56, zone.top + 16}});
    // The answer has to be arranged before the click: the box is modal, and the click does not
    // return until the box is closed.
    duitest::answerNextModal([](CWindowWnd *w) {
        auto *box = static_cast<WindowImplBase *>(w);
        duitest::layout(*box);
        duitest::click(*box, box->paintManager(), "CancelBtn");
    });
    click("ErasePageBtn");
    duitest::answerNextModal([](CWindowWnd *w) {
        auto *box = static_cast<WindowImplBase *>(w);
        duitest::layout(*box);
        duitest::click(*box, box->paintManager(), "OkBtn");
    });
    click("ErasePageBtn");
    // Five drawings, one erase and one clear make seven.
    got = sent(818, 7);
    ASSERT_GE(got.size(), 7);
    // Type 22, the sender and a document id of zero, which marks a whiteboard; the number of the
    // whiteboard comes last.
    EXPECT_TRUE(got[5].startsWith("22ea030000" "0000000000000000") && got[5].endsWith("0100")) << got[5].toStdString();
    EXPECT_EQ(got[6], "32" "00000000" "0000000000000000" "00000000" "0100") << "one clear only: the cancelled box sent nothing";
}

TEST_F(TabWndTest, EscapeAndEnterLeaveTheWindowOpen)
{
    // Both keys commonly close a dialog, while this window has to stay for as long as its owner
    // does.
    for (const WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
        ::SendMessageW(*tab_, WM_KEYDOWN, key, 0);
        // A close could be queued and not carried out at once, so the queue is run before the
        // window is looked for.
        duitest::settle();
        EXPECT_TRUE(::IsWindow(*tab_)) << key;
    }
}

TEST_F(TabWndTest, ResizingRoundsTheCornersByTheSkinsRoundCorner)
{
    QWidget *host = legacy::hostWidget(*tab_);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->mask().isEmpty()) << "the skin's round corner is 0,0";
    // Setting the corner alone is not relied on; the resize that follows has to build the mask
    // from it.
    tab_->paintManager().SetRoundCorner(10, 10);
    ::SetWindowPos(*tab_, 0, 0, 0, 300, 200, SWP_NOZORDER);
    duitest::settle();
    const QRegion mask = host->mask();
    // Checked first, because an empty region contains no point and the three corner checks would
    // pass for nothing.
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    // The window is 300 by 200, so its last column is 299 and its last row 199.
    EXPECT_FALSE(mask.contains(QPoint(0, 199)));
    EXPECT_FALSE(mask.contains(QPoint(299, 0)));
    EXPECT_TRUE(mask.contains(QPoint(150, 0)));
    EXPECT_TRUE(mask.contains(QPoint(150, 100)));
    EXPECT_TRUE(mask.contains(QPoint(299, 100))) << "one pixel larger: the right edge stays";
}

// The editor is typed into for real and loses the focus to another window: the rich edit itself
// reports that, and the note goes out measured against the zone, the editor's inset taken off.
TEST_F(TabWndTest, TheTextToolSendsTheNoteMeasuredAgainstTheZone)
{
    CPaintControlUI *surface = board();
    const RECT zone = surface->GetPos();
    surface->setTool(ToolText);
    QWidget *window = legacy::hostWidget(*tab_)->window();
    // Only a field in a shown and active window can take the keyboard focus, which the rest of
    // this case depends on.
    window->show();
    QApplication::setActiveWindow(window);
    ::SendMessageW(*tab_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(zone.left + 50, zone.top + 60));
    ::SendMessageW(*tab_, WM_LBUTTONUP, 0, MAKELPARAM(zone.left + 50, zone.top + 60));
    duitest::settle();
    auto *edit = static_cast<CRichEditUI *>(tab_->paintManager().FindControl(L"text_edit"));
    ASSERT_TRUE(edit->IsVisible());
    // Without the focus there would be none to lose later, and no note would be sent.
    ASSERT_TRUE(edit->editor()->hasFocus());
    QTest::keyClicks(edit->editor(), QStringLiteral("abc"));
    EXPECT_TRUE(forwardedSoFar().isEmpty()) << "nothing leaves while the note is written";

    QWidget elsewhere;
    elsewhere.show();
    // Activating the other window takes the focus from the editor, which hides it and sends the
    // note.
    QApplication::setActiveWindow(&elsewhere);
    elsewhere.setFocus();
    duitest::settle();
    EXPECT_FALSE(edit->IsVisible());
    const QStringList got = sent(818, 1);
    ASSERT_EQ(got.size(), 1);
    // 34 bytes of header and the three letters, two characters a byte.
    EXPECT_EQ(got[0].size(), 37 * 2);
    // Type 14, the teacher and whiteboard 1, then zeros. Only the first 19 bytes are compared.
    QByteArray expected = QByteArray::fromHex("14ea030000010000000000000000000000000000");
    const QByteArray bytes = QByteArray::fromHex(got[0].toLatin1());
    EXPECT_EQ(bytes.left(19), expected.left(19));
    // Low byte first, with a sign. The casts to quint8 keep a byte above 127 from spreading its
    // sign into the upper half.
    const auto i16 = [&](int at) { return int(std::int16_t(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8))); };
    // The click at 50 puts the editor's left edge at 48, and the inset of 2 brings the text back
    // to 50. In the same way the top is 42 and the right edge 246.
    EXPECT_EQ(i16(22), 50);              // left: the text starts under the click (inset 2)
    EXPECT_EQ(i16(24), 60 - 20 + 2);     // top: half the editor's 40-pixel minimum height above the click
    EXPECT_EQ(i16(26), 50 - 2 + 200 - 2); // right: the editor's minimum width less its inset
    EXPECT_EQ(i16(30), zone.right - zone.left);
    EXPECT_EQ(bytes.mid(34), QByteArray("abc"));
    // Gives the activation back before the other window goes out of scope.
    QApplication::setActiveWindow(window);
}

// Near the zone's edge the editor stays inside the zone; the text options set its font, line
// spacing and colour.
TEST_F(TabWndTest, TheTextEditorStaysInTheZoneAndTakesTheTextOptions)
{
    // From the start its lines lie the first text size's 24 points apart.
    auto *field = static_cast<CRichEditUI *>(tab_->paintManager().FindControl(L"text_edit"))->editor();
    // A point is 20 twips and a pixel 15, so 24 points make 32 pixels.
    EXPECT_DOUBLE_EQ(field->document()->begin().blockFormat().lineHeight(), 24 * 20 / 15.0);
    CPaintControlUI *surface = board();
    const RECT zone = surface->GetPos();
    // The click that follows lies 30 pixels from the right edge and 5 from the bottom, too close
    // for an editor of 200 by 40, so the editor has to move left and up.
    surface->setTool(ToolText);
    ::SendMessageW(*tab_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(zone.right - 30, zone.bottom - 5));
    ::SendMessageW(*tab_, WM_LBUTTONUP, 0, MAKELPARAM(zone.right - 30, zone.bottom - 5));
    duitest::settle();
    auto *edit = static_cast<CRichEditUI *>(tab_->paintManager().FindControl(L"text_edit"));
    ASSERT_TRUE(edit->IsVisible());
    const RECT at = edit->GetPos();
    EXPECT_EQ(at.right, zone.right);
    EXPECT_EQ(at.bottom, zone.bottom);
    EXPECT_EQ(at.right - at.left, 200);
    // 200 by 40 less an inset of 2 on each side leaves 196 by 36.
    EXPECT_EQ(edit->editor()->geometry(), QRect(at.left + 2, at.top + 2, 196, 36)) << "the field inside the inset";

    // The skin's start: font 4 in the first palette colour.
    EXPECT_EQ(edit->editor()->font().pixelSize(), tab_->paintManager().GetFont(4).pixelSize());
    EXPECT_EQ(edit->editor()->currentCharFormat().foreground().color().rgba(), 0xFFFF5522u);
    // Looks within the group because names such as "3" occur in several groups, where a search by
    // name alone could find the wrong option.
    const auto selectOption = [this](const wchar_t *name, const wchar_t *group) {
        const std::vector<CControlUI *> *options = tab_->paintManager().GetOptionGroup(group);
        // Leaves the lambda, not the test.
        ASSERT_NE(options, nullptr);
        for (CControlUI *each : *options)
            if (each->GetName() == name)
                static_cast<COptionUI *>(each)->Selected(true);
        duitest::settle();
    };
    struct Case
    {
        const wchar_t *size;
        int font;
        double lineHeight; // 20 twips a point, 15 a pixel
    };
    // Size 0 is the one in force at the start, so it comes last, after the others have changed it.
    // The heights are 48, 64 and 32 pixels.
    for (const Case &c : {Case{L"1", 5, 36 * 20 / 15.0}, Case{L"2", 6, 48 * 20 / 15.0}, Case{L"0", 4, 24 * 20 / 15.0}}) {
        // Two paragraphs, because the line height belongs to a paragraph and has to reach both.
        edit->SetText(L"one\ntwo");
        selectOption(c.size, L"TextSizeGroup");
        EXPECT_EQ(edit->GetFont(), c.font);
        EXPECT_EQ(edit->editor()->font().pixelSize(), tab_->paintManager().GetFont(c.font).pixelSize());
        for (QTextBlock b = edit->editor()->document()->begin(); b.isValid(); b = b.next()) {
            EXPECT_EQ(b.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight)) << b.text().toStdString();
            EXPECT_DOUBLE_EQ(b.blockFormat().lineHeight(), c.lineHeight);
        }
    }
    // Option 3 gives the same colour as option 3 of the pen colours.
    selectOption(L"3", L"TextColorGroup");
    EXPECT_EQ(edit->GetTextColor(), 0xFF0099FFu);
    EXPECT_EQ(edit->editor()->currentCharFormat().foreground().color().rgba(), 0xFF0099FFu);
    EXPECT_EQ(tab_->records().textColourIndex(), 3);
}

// Another pen is set by its options, which send and save it; the same pen again is only sent.
TEST_F(TabWndTest, SavedPenSettingsSelectTheirOptionsAndSendThePen)
{
    // Both the colour and the width differ from the pen in force, so two options change, and each
    // sends a record.
    tab_->setPen(0xFF0099FF, 0, 10, 0);
    EXPECT_EQ(tab_->records().freehandPen().colour, 0xFF0099FFu);
    EXPECT_EQ(tab_->records().freehandPen().width, 10);
    PenInfo saved;
    ASSERT_TRUE(store_->GetPenInfo(saved));
    EXPECT_EQ(saved.colour, 0xFF0099FFu);
    EXPECT_EQ(saved.size, 10);

    // A pen that setPen is not asked for below. If the second call saved its own pen, this one
    // would be overwritten.
    PenInfo marker;
    marker.colour = 0xFF123456;
    marker.size = 3;
    ASSERT_TRUE(store_->SavePenInfo(marker));
    // The same values again: no option changes, so this is the third record and nothing is written
    // to the store.
    tab_->setPen(0xFF0099FF, 0, 10, 0);
    const QStringList got = sent(818, 3);
    ASSERT_EQ(got.size(), 3) << "colour, size, then the same pen once more";
    // Byte 5 goes with the colour and byte 6 is the width: 0a is 10.
    EXPECT_EQ(got.last(), "01" "ea030000" "04" "0a" "00" "00000000");
    ASSERT_TRUE(store_->GetPenInfo(saved));
    EXPECT_EQ(saved.colour, marker.colour) << "the same pen is not saved again";
    EXPECT_EQ(saved.size, marker.size);
}

// A member who may not send pens still keeps the pen he chooses.
TEST_F(TabWndTest, APenChosenByAStudentIsSavedAndNotSent)
{
    CGlobalContext::instance()->setUserRole(1);
    // Searches the group rather than the whole window, as both groups used here have an option
    // called "3".
    const auto choose = [this](const wchar_t *group, const wchar_t *name) {
        for (CControlUI *each : *tab_->paintManager().GetOptionGroup(group))
            if (each->GetName() == name)
                static_cast<COptionUI *>(each)->Selected(true);
        duitest::settle();
    };
    choose(L"PenSizeGroup", L"3");
    PenInfo saved;
    ASSERT_TRUE(store_->GetPenInfo(saved));
    EXPECT_EQ(saved.size, 10);
    choose(L"PenColorGroup", L"3");
    ASSERT_TRUE(store_->GetPenInfo(saved));
    EXPECT_EQ(saved.colour, 0xFF0099FFu);
    // Saving the colour must keep the size chosen before it.
    EXPECT_EQ(saved.size, 10);
    EXPECT_TRUE(forwardedSoFar().isEmpty());
}

TEST_F(TabWndTest, ThePenCombosSetAndSendTheFreehandPen)
{
    auto *colours = static_cast<CComboUI *>(tab_->paintManager().FindControl(L"PenColorCombo"));
    auto *sizes = static_cast<CComboUI *>(tab_->paintManager().FindControl(L"PenSizeCombo"));
    ASSERT_NE(colours, nullptr);
    ASSERT_NE(sizes, nullptr);
    // Each combo sends on its own. The second record already carries both choices: colour byte 04
    // as for 0xFF0099FF, and 0e for width 14.
    colours->SelectItem(3);
    sizes->SelectItem(4);
    duitest::settle();
    EXPECT_EQ(tab_->records().freehandPen().colour, 0xFF0099FFu);
    EXPECT_EQ(tab_->records().freehandPen().width, 14);
    const QStringList got = sent(818, 2);
    ASSERT_GE(got.size(), 2);
    EXPECT_EQ(got.last(), "01" "ea030000" "04" "0e" "00" "00000000");
}

// The tool bar sets the tool of both surfaces; the pen tools send their pens, a cover option
// selects its tool, and the shape properties set the shape pen and the shape kind of both surfaces.
TEST_F(TabWndTest, ToolOptionsSetBothSurfacesAndThePenToolsSendTheirPens)
{
    CPaintManagerUI &pm = tab_->paintManager();
    auto *slide = static_cast<CImagePaintControlUI *>(pm.FindControl(L"ppt"));
    ASSERT_NE(board(), nullptr);
    ASSERT_NE(slide, nullptr);
    // Select goes through the option's own class, so the control is asked for that interface
    // first; the option must exist and be of that class.
    const auto tool = [&](const wchar_t *name) {
        auto *option = static_cast<CTQTipOptionUI *>(pm.FindControl(name)->GetInterface(L"TQTipOption"));
        option->Select(true);
        duitest::settle();
    };
    const auto property = [&](const wchar_t *group, const wchar_t *name) {
        for (CControlUI *each : *pm.GetOptionGroup(group))
            if (each->GetName() == name)
                static_cast<COptionUI *>(each)->Selected(true);
        duitest::settle();
    };
    struct Case
    {
        const wchar_t *option;
        int tool;
    };
    // MouseOption comes a second time before PenCoverOption, so that the cover has to switch the
    // tool; straight after PenOption the check would pass without it.
    for (const Case &c : {Case{L"MouseOption", ToolMouse}, Case{L"EraserOption", ToolEraser},
                          Case{L"TextOption", ToolText}, Case{L"GraphOption", ToolShape}, Case{L"PenOption", ToolPen},
                          Case{L"MouseOption", ToolMouse}, Case{L"PenCoverOption", ToolPen}}) {
        tool(c.option);
        EXPECT_EQ(board()->tool(), c.tool) << QString::fromWCharArray(c.option).toStdString();
        EXPECT_EQ(slide->tool(), c.tool) << QString::fromWCharArray(c.option).toStdString();
    }
    // The properties are set while the pen tool is active, so they must reach the shape pen and
    // not the tool in use.
    property(L"GraphPenSizeGroup", L"3");
    property(L"GraphPenColorGroup", L"3");
    property(L"GraphShapeGroup", L"3");
    tool(L"GraphOption");
    EXPECT_EQ(tab_->records().shapePen().width, 10);
    EXPECT_EQ(tab_->records().shapePen().colour, 0xFF0099FFu);
    EXPECT_EQ(tab_->records().freehandPen().width, 2) << "the shape properties leave the free-hand pen alone";

    const RECT zone = board()->GetPos();
    drag(*tab_, {{zone.left + 30, zone.top + 40}, {zone.left + 80, zone.top + 90}});
    // Seven pen records and the shape drawn at the end. The mouse, eraser and text tools send
    // nothing.
    const QStringList got = sent(818, 8);
    ASSERT_EQ(got.size(), 8);
    // In these records 05 is the shape pen and 01 the free-hand pen. After the sender come the
    // byte that goes with the colour and the width.
    const QStringList pens{
        "05" "ea030000" "05" "02" "00" "00000000", // the shape tool: the black shape pen
        "01" "ea030000" "05" "02" "00" "00000000", // the pen tool
        "01" "ea030000" "05" "02" "00" "00000000", // the pen tool again, through its cover
        "05" "ea030000" "05" "0a" "00" "00000000", // shape pen width 10
        "05" "ea030000" "04" "0a" "00" "00000000", // shape pen colour 0xFF0099FF
        "05" "ea030000" "04" "0a" "00" "00000000", // a shape kind
        "05" "ea030000" "04" "0a" "00" "00000000", // the shape tool again
    };
    EXPECT_EQ(got.mid(0, 7), pens);
    EXPECT_EQ(got[7].mid(0, 2), "12");
    // Character 38 starts byte 19, which holds the kind of the shape.
    EXPECT_EQ(got[7].mid(38, 2), "05") << "shape option 3 draws diamonds (kind 5)";
    // The shape is kept on the sender's own whiteboard as well as sent.
    EXPECT_EQ(board()->paintObjects().size(), 1u);
    property(L"GraphShapeGroup", L"0");
    drag(*tab_, {{zone.left + 30, zone.top + 40}, {zone.left + 80, zone.top + 90}});
    // The change of shape sends the pen once more and the drag adds its record, so eight become
    // ten.
    const QStringList more = sent(818, 10);
    ASSERT_EQ(more.size(), 10);
    EXPECT_EQ(more[9].mid(38, 2), "02") << "shape option 0 draws kind 2";
}

TEST_F(TabWndTest, AToolsPropertiesShowOnHoverAndHideOutsideOrInTheirDeadZone)
{
    CPaintManagerUI &pm = tab_->paintManager();
    CControlUI *pen = pm.FindControl(L"PenOption");
    CControlUI *popup = pm.FindControl(L"PenProperty");
    ASSERT_FALSE(popup->IsVisible());
    duitest::hoverAt(*tab_, duitest::centreOf(pm, "PenOption"));
    duitest::settle();
    ASSERT_TRUE(popup->IsVisible());
    // The popup starts one pixel to the left of its option.
    EXPECT_EQ(popup->GetPos().left, pen->GetPos().left - 1);
    // The dead zone lies within the reach of the hover but must close the popup all the same, so
    // its middle is taken.
    const RECT dead = pm.FindControl(L"peninvalidzoon")->GetPos();
    duitest::hoverAt(*tab_, POINT{(dead.left + dead.right) / 2, (dead.top + dead.bottom) / 2});
    EXPECT_FALSE(popup->IsVisible());
    // Opened again, because the move outside has to be tried on a visible popup.
    duitest::hoverAt(*tab_, duitest::centreOf(pm, "PenOption"));
    duitest::settle();
    ASSERT_TRUE(popup->IsVisible());
    duitest::hoverAt(*tab_, POINT{450, 350});
    EXPECT_FALSE(popup->IsVisible());
}

TEST_F(TabWndTest, TheRenameItemOpensTheEditorAndTheNewNameIsTaken)
{
    CTQDocTabUI *first = tab_->tabAt(0);
    ASSERT_EQ(first->GetCount(), 1);
    // The menu's choice arrives as a notification from the tab with the chosen item in lParam, so
    // the case can send it without opening the menu.
    tab_->paintManager().SendNotify(first, L"itemselect", 0, reinterpret_cast<LPARAM>(first->GetItemAt(0)));
    duitest::settle();
    ASSERT_NE(first->editor(), nullptr);
    // The handle is taken now, since the editor may be gone once it loses the focus. One backspace
    // is expected to empty the field, so the old name must be selected when the editor opens.
    const HWND edit = first->editor()->GetHWND();
    ::SendMessageW(edit, WM_KEYDOWN, VK_BACK, 0);
    for (wchar_t c : std::wstring(L"A & B"))
        ::SendMessageW(edit, WM_CHAR, WPARAM(c), 1);
    ::SetFocus(*tab_);
    duitest::settle();
    // Losing the focus takes the new name. Its "&" must stay as typed and not be treated as a mark
    // for a shortcut key.
    EXPECT_EQ(first->GetText().toQString(), "A & B");
}

TEST_F(TabWndTest, ToolLayoutsShowTheirBars)
{
    CPaintManagerUI &pm = tab_->paintManager();
    const struct
    {
        int layout;
        bool tabs, pen, side;
    } cases[] = {{1, false, false, true}, {2, true, false, false}, {3, false, true, false}, {4, true, true, false}};
    for (const auto &c : cases) {
        ASSERT_TRUE(tab_->setToolLayout(c.layout));
        EXPECT_EQ(pm.FindControl(L"TabBar")->IsVisible(), c.tabs) << c.layout;
        EXPECT_EQ(pm.FindControl(L"PenToolBar")->IsVisible(), c.pen) << c.layout;
        EXPECT_EQ(pm.FindControl(L"StudentLeftSide")->IsVisible(), c.side) << c.layout;
        // The student's side bar counts as a tool bar too; the tab strip does not.
        EXPECT_EQ(tab_->isToolBarVisible(), c.pen || c.side);
        // The documents take all the height the shown bars leave.
        duitest::layout(*tab_);
        RECT client{};
        ::GetClientRect(tab_->GetHWND(), &client);
        const RECT main = pm.FindControl(L"MainArea")->GetPos();
        // The strip takes 30 pixels and the pen bar 32. Layout 4 in a window 400 high leaves 338,
        // and layout 1 leaves the full 400.
        EXPECT_EQ(main.bottom - main.top, client.bottom - (c.tabs ? 30 : 0) - (c.pen ? 32 : 0)) << c.layout;
    }
    // Layouts run from 1 to 4, and another number is refused.
    EXPECT_FALSE(tab_->setToolLayout(5));
    tab_->setToolLayout(2);
    // A layout without the pen bar puts the tool back to the mouse, since the user could not
    // change it there.
    EXPECT_EQ(board()->tool(), ToolMouse);
}

TEST_F(TabWndTest, WithoutAPlaceInATabStripNoTabIsAddedAndEveryAddSaysSo)
{
    const struct
    {
        const char *what;
        const wchar_t *skin;
    } cases[] = {
        {"no strip", L"<Window size=\"500,400\"><VerticalLayout/></Window>"},
        {"a strip without its last item",
         L"<Window size=\"500,400\"><VerticalLayout><TQDocTabHorLayout name=\"TabBar\"/></VerticalLayout></Window>"},
    };
    // Both skins must behave alike: a strip without its last item offers no more of a place for a
    // tab than no strip at all.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto *bare = new SkinnedTabWnd(&teacher_.protocol, store_.get(), c.skin);
        // Opening must succeed even though the first whiteboard cannot get its tab.
        ASSERT_NE(bare->Create(owner_, L"Stripless", UI_WNDSTYLE_CHILD, 0, 0, 0, 500, 400), 0u);
        // 0 is the answer for a tab that was not added; the numbers given out start from 1.
        EXPECT_EQ(bare->addDocTab("whiteboard", false, QString(), QString(), true), 0);
        EXPECT_EQ(bare->addDocTab("image", false, QString(), QString(), true), 0);
        EXPECT_FALSE(bare->addWhiteboardTab(3, true));
        EXPECT_FALSE(bare->addPptTab(7, 1, "lesson.tql"));
        EXPECT_EQ(bare->imageTabCount(), 0);
        EXPECT_EQ(bare->tabCount(), 0);
        // The whiteboard refused above must not be found afterwards.
        EXPECT_FALSE(bare->selectDocTab("whiteboard", 0, 3));
        ::DestroyWindow(*bare);
        delete bare;
    }
}

TEST_F(TabWndTest, AWhiteboardClosedElsewhereTakesItsTabAndLeavesTheDocumentOfTheSameNumber)
{
    ASSERT_TRUE(tab_->addWhiteboardTab(3, true));
    // A whiteboard number has one tab, so a second request is refused.
    EXPECT_FALSE(tab_->addWhiteboardTab(3, true));
    // The document deliberately has the same number as the whiteboard, 3.
    ASSERT_TRUE(tab_->addPptTab(3, 9, "lesson.tql"));
    EXPECT_FALSE(tab_->addPptTab(3, 9, "lesson.tql"));
    ASSERT_EQ(tab_->tabCount(), 3);
    // The tab shows the file's name without its extension.
    EXPECT_EQ(tab_->tabAt(2)->GetText().toQString(), "lesson");
    EXPECT_TRUE(tab_->tabAt(2)->GetUserData().toQString().startsWith("type=ppt;index=3;"));
    EXPECT_EQ(tab_->imageTabCount(), 1);
    // Takes away whiteboards only, whatever its name says: document 3 stays.
    EXPECT_TRUE(tab_->removeTabByDocId(3));
    ASSERT_EQ(tab_->tabCount(), 2);
    EXPECT_EQ(TabData::parse(tab_->tabAt(1)->GetUserData().toQString()).type, "ppt");
    // Document 3 is still there, and its number must not make it match.
    EXPECT_FALSE(tab_->removeTabByDocId(3));
    // Text that does not have the expected form gives an empty type, which callers can test for.
    EXPECT_EQ(TabData::parse("garbage;index=x").type, "");
}

// The language file's words for the tab names are taken as they stand, a "%1" in them too.
TEST_F(TabWndTest, TabNamesKeepTheLanguageTextAsItStands)
{
    // Puts two words in place of the language texts. Each contains "%1", so filling the number in
    // as an argument would replace that mark instead of adding the number at the end.
    const UiTexts texts(QStringLiteral("0=board %1\n6=picture %1\n"));
    const struct
    {
        const char *what;
        std::function<void()> add;
        QString name;
    } cases[] = {
        {"whiteboard by index", [&] { ASSERT_TRUE(tab_->addWhiteboardTab(4, true)); }, "board %1 4"},
        {"next whiteboard", [&] { tab_->addDocTab("whiteboard", false, QString(), QString(), true); }, "board %1 5"},
        {"unnamed image", [&] { tab_->addDocTab("image", false, QString(), QString(), true); }, "picture %1 1"},
    };
    for (const auto &c : cases) {
        c.add();
        EXPECT_EQ(tab_->tabAt(tab_->tabCount() - 1)->GetText().toQString(), c.name) << c.what;
    }
}

TEST_F(TabWndTest, AnUploadedDocumentsTabTakesTheIdTheFileServerGaveIt)
{
    // Two uploads' tabs, numbered by the document tab counter.
    const int first = tab_->addDocTab("ppt", false, "deck.pptx", QString(), true);
    const int second = tab_->addDocTab("ppt", false, "other.pptx", QString(), true);
    ASSERT_EQ(second, first + 1);
    tab_->tabAt(1)->Select(true);
    // 0 until the file server gives an id.
    ASSERT_EQ(tab_->currentDocument(), 0u);
    EXPECT_TRUE(tab_->updateDocTabId(7001, std::uint32_t(first)));
    // The id replaces the 0 in the tab's data, while the cookie stays as it was.
    EXPECT_EQ(tab_->tabAt(1)->GetUserData().toQString(), QStringLiteral("type=ppt;index=7001;cookie=%1").arg(first));
    EXPECT_EQ(tab_->currentDocument(), 7001u) << "the selected tab's document";
    // The other upload must keep its 0, though it was waiting for an id as well.
    EXPECT_EQ(tab_->tabAt(2)->GetUserData().toQString(), QStringLiteral("type=ppt;index=0;cookie=%1").arg(second));
    // No tab has this cookie, so nothing is changed and the call says so.
    EXPECT_FALSE(tab_->updateDocTabId(7002, std::uint32_t(second + 1)));
}

TEST_F(TabWndTest, ClosingATabByItsButtonSendsItsRecordAndSelectsTheFirst)
{
    ASSERT_TRUE(tab_->addWhiteboardTab(2, true));
    tab_->tabAt(1)->Select(true);
    // Layout and painting come first, so that the close button's rectangle is up to date when its
    // middle is clicked.
    duitest::layout(*tab_);
    duitest::grab(*tab_);
    const RECT close = tab_->tabAt(1)->closeRect();
    duitest::clickAt(*tab_, POINT{(close.left + close.right) / 2, (close.top + close.bottom) / 2});
    duitest::settle();
    EXPECT_EQ(tab_->tabCount(), 1);
    EXPECT_TRUE(tab_->tabAt(0)->IsSelected());
    const QStringList got = sent(818, 1);
    ASSERT_EQ(got.size(), 1);
    // The same record as for clearing a page, here for whiteboard 2: closing a whiteboard clears
    // it for the others too.
    EXPECT_EQ(got[0], "32" "00000000" "0000000000000000" "00000000" "0200");
    EXPECT_EQ(sent(840, 1).size(), 1);
}

// A reload from an empty document list leaves the first whiteboard alone in the strip: it can no
// longer be closed.
TEST_F(TabWndTest, AReloadThatLeavesOneTabTakesItsCloseButtonAway)
{
    ASSERT_TRUE(tab_->addPptTab(999, 1, "old.pptx"));
    // No document is to be selected, and the list is empty, so the tab for document 999 has
    // nothing behind it and goes.
    tab_->reloadDocTabs(0);
    ASSERT_EQ(tab_->tabCount(), 1);
    duitest::layout(*tab_);
    duitest::grab(*tab_);
    const RECT close = tab_->tabAt(0)->closeRect();
    duitest::clickAt(*tab_, POINT{(close.left + close.right) / 2, (close.top + close.bottom) / 2});
    duitest::settle();
    // The click falls where the button would be and must leave the last tab standing.
    EXPECT_EQ(tab_->tabCount(), 1);
}

TEST_F(TabWndTest, SlidesPageByButtonsKeysWheelAndTheEdit)
{
    QTemporaryDir dir;
    addSlides(dir, 77, 5, 3);
    ASSERT_TRUE(tab_->addPptTab(77, 5, "lesson.pptx"));
    // Forgets the messages from opening the window and adding the tab, so that the pages gathered
    // at the end start with the selection.
    owner_.posted.clear();
    ASSERT_TRUE(tab_->selectDocTab("ppt", 77, 0));
    EXPECT_EQ(tab_->currentType(), 3);
    EXPECT_EQ(tab_->currentPage(), 1);
    duitest::layout(*tab_);
    CControlUI *tip = tab_->paintManager().FindControl(L"PageTipLabel");
    // Already on the first page: the page stays and the tip says why.
    click("PreviousBtn");
    EXPECT_EQ(tab_->currentPage(), 1);
    EXPECT_TRUE(tip->IsVisible());
    // The tips are the language table's texts, with nothing of their own in its place.
    EXPECT_EQ(tip->GetText().toQString(), uiText(356, L""));
    click("NextBtn");
    EXPECT_EQ(tab_->currentPage(), 2);
    ::SendMessageW(*tab_, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(tab_->currentPage(), 3);
    // The same at the far end, with the other tip.
    click("NextBtn");
    EXPECT_EQ(tab_->currentPage(), 3);
    EXPECT_EQ(tip->GetText().toQString(), uiText(357, L""));
    ::SendMessageW(*tab_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(100, 100));
    // A positive wheel movement goes back a page.
    EXPECT_EQ(tab_->currentPage(), 2);
    ::SendMessageW(*tab_, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(tab_->currentPage(), 1);
    CControlUI *edit = tab_->paintManager().FindControl(L"CurPageEdit");
    // Below the first page, beyond the third, the page already shown, and no number at all. Each
    // puts the current page back into the field.
    for (const wchar_t *bad : {L"0", L"9", L"1", L"x"}) {
        edit->SetText(bad);
        tab_->paintManager().SendNotify(edit, L"return");
        EXPECT_EQ(edit->GetText().toQString(), "1");
        EXPECT_EQ(tab_->currentPage(), 1);
    }
    // The page is the text's leading number.
    edit->SetText(L"2x");
    tab_->paintManager().SendNotify(edit, L"return");
    EXPECT_EQ(tab_->currentPage(), 2);
    edit->SetText(L"3");
    tab_->paintManager().SendNotify(edit, L"return");
    EXPECT_EQ(tab_->currentPage(), 3);
    duitest::settle();
    QList<int> pages;
    for (const auto &p : owner_.posted)
        if (p.message == 2030 && p.wParam == 2) {
            const auto *r = reinterpret_cast<const LiveDocRecord *>(p.record.constData());
            EXPECT_EQ(r->documentId, 77u);
            // A page is noted for each message, so a turn that is refused but still announced
            // would show up as an extra entry.
            pages.append(r->page);
        }
    // The selection, next, right key, wheel, left key, "2x" and "3", in that order. The turns
    // refused at both ends and the four bad texts post nothing.
    EXPECT_EQ(pages, (QList<int>{1, 2, 3, 2, 1, 2, 3}));
    // The slide shown is page 3's (blue), once the fade is over.
    auto *slide = static_cast<CImagePaintControlUI *>(tab_->paintManager().FindControl(L"ppt"));
    // Checked by file name, so the case need not wait for the fade.
    EXPECT_TRUE(slide->slideImage().endsWith("p3.png"));
}

// Every record leaves with what the window shows when it is made: the page turned to by button
// or key, and the id the file server gave the document once its upload is done.
TEST_F(TabWndTest, ADocumentsRecordsCarryThePageAndDocumentShownNow)
{
    QTemporaryDir dir;
    addSlides(dir, 79, 8, 3);
    ASSERT_TRUE(tab_->addPptTab(79, 8, "lesson.pptx"));
    ASSERT_TRUE(tab_->selectDocTab("ppt", 79, 0));
    duitest::layout(*tab_);
    auto *slide = static_cast<CImagePaintControlUI *>(tab_->paintManager().FindControl(L"ppt"));
    ASSERT_NE(slide, nullptr);
    slide->setTool(ToolPen);
    // Finds the zone anew for each stroke, since turning a page can change where the slide is
    // painted.
    const auto strokeOnSlide = [&] {
        duitest::layout(*tab_);
        duitest::grab(*tab_); // the slide's zone is where it was painted
        const RECT z = slide->GetDrawZone();
        // An empty rectangle would send the drag to a place that is not on the slide.
        ASSERT_FALSE(IsRectEmpty(&z));
        drag(*tab_, {{z.left + 20, z.top + 20}, {z.left + 60, z.top + 20}, {z.left + 100, z.top + 40}});
    };
    click("NextBtn");
    ASSERT_EQ(tab_->currentPage(), 2);
    strokeOnSlide();
    ::SendMessageW(*tab_, WM_KEYDOWN, VK_RIGHT, 0);
    ASSERT_EQ(tab_->currentPage(), 3);
    strokeOnSlide();
    // 8 is the cookie given to addSlides and the tab. The document now has another id while its
    // page stays on show.
    ASSERT_TRUE(tab_->updateDocTabId(7001, 8));
    strokeOnSlide();
    duitest::answerNextModal([](CWindowWnd *w) {
        auto *box = static_cast<WindowImplBase *>(w);
        duitest::layout(*box);
        duitest::click(*box, box->paintManager(), "OkBtn");
    });
    click("ErasePageBtn");

    const QStringList got = sent(818, 4);
    ASSERT_EQ(got.size(), 4);
    // type, sender, page, (object id), document
    const auto head = [&](int i) { return (got[i].left(14) + "|" + got[i].mid(22, 16)).toStdString(); };
    // 79 is 0x4F. The type is 13 here, where a stroke on a whiteboard has 12.
    EXPECT_EQ(head(0), "13ea0300000200|4f00000000000000") << "page 2 of document 79";
    EXPECT_EQ(head(1), "13ea0300000300|4f00000000000000") << "page 3";
    // 7001 is 0x1B59, so its low byte 59 comes first. The page stays 3.
    EXPECT_EQ(head(2), "13ea0300000300|591b000000000000") << "the document's new id, 7001";
    // The clear names the document by its new id and the page last; its type is 33 against 32 for
    // a whiteboard.
    EXPECT_EQ(got[3].toStdString(), "33" "00000000" "591b000000000000" "00000000" "0300");
}

TEST_F(TabWndTest, ThePageBarAndTipLieCentredOverTheMainArea)
{
    CPaintManagerUI &pm = tab_->paintManager();
    // Read before the bar is shown: the bar floats over this area and must not shrink it.
    const RECT area = pm.FindControl(L"MainArea")->GetPos();
    // A hidden bar is not laid out, so it has to be visible before its place is measured.
    tab_->setPptToolBarVisible(true);
    duitest::layout(*tab_);
    const RECT bar = pm.FindControl(L"PptToolBar")->GetPos();
    EXPECT_EQ(bar.bottom, area.bottom);
    // The bar is 240 wide. An area 500 wide puts it 130 from the left edge.
    EXPECT_EQ(bar.left, area.left + (area.right - area.left - 240) / 2);
    const RECT tip = pm.FindControl(L"PageTipLabel")->GetPos();
    // The tip is 200 wide and shifted 15 to the left of the true centre: in an area 500 wide it
    // starts at 135 instead of 150.
    EXPECT_EQ(tip.left, area.left + (area.right - area.left - 200 - 30) / 2);
    EXPECT_EQ(tip.top, area.top + (area.bottom - area.top - 30) / 2);
}

TEST_F(TabWndTest, ReloadsRebuildTheDocumentAndWhiteboardTabs)
{
    DocFileInfo image;
    image.fileId = 501;
    image.cookie = 7;
    image.name = CString(QStringLiteral("photos.tql"));
    CDocFileManager::instance().addFile(image);
    // Document 999 is not in the list, so the reload has to drop its tab.
    ASSERT_TRUE(tab_->addPptTab(999, 1, "old.pptx"));
    tab_->reloadDocTabs(501);
    bool sawImage = false, sawOld = false;
    for (int i = 0; i < tab_->tabCount(); ++i) {
        const QString data = tab_->tabAt(i)->GetUserData().toQString();
        sawOld |= data.contains("index=999;");
        // The tab becomes an image tab, with its id and cookie taken from the list.
        if (data == "type=image;index=501;cookie=7") {
            sawImage = true;
            EXPECT_EQ(tab_->tabAt(i)->GetText().toQString(), "photos");
            EXPECT_TRUE(tab_->tabAt(i)->IsSelected());
        }
    }
    EXPECT_TRUE(sawImage);
    EXPECT_FALSE(sawOld);
    // A second reload (the list after a rejoin) rebuilds the image tab instead of adding another.
    tab_->reloadDocTabs(501);
    int images = 0;
    for (int i = 0; i < tab_->tabCount(); ++i)
        images += tab_->tabAt(i)->GetUserData().toQString().contains("index=501;") ? 1 : 0;
    EXPECT_EQ(images, 1);
    // The same picture set announced again keeps its one tab.
    const int before = tab_->tabCount();
    // The cookie differs, 0 against 7, but the id alone is enough to find the tab.
    EXPECT_FALSE(tab_->addPptTab(501, 0, "photos.tql"));
    EXPECT_EQ(tab_->tabCount(), before);
    CDocFileManager::instance().removeFile(image);

    // Whiteboards 2 to 7 were opened here; the store's highest with content is 5.
    for (int i = 0; i < 6; ++i)
        tab_->addDocTab("whiteboard", false, QString(), QString(), true);

    // Whiteboards with content in the store: 2 and 5.
    for (std::uint16_t page : {5, 2}) {
        // Type 12 from the teacher, with the page copied in behind the sender. The whole makes 32
        // bytes, like the stroke of two points in the earlier case.
        QByteArray item = QByteArray::fromHex("12ea030000");
        item += QByteArray(reinterpret_cast<const char *>(&page), 2);
        item += QByteArray::fromHex("00000000" "0000000000000000" "01" "9001" "2c01" "0a001400" "14001400");
        CNotationStore::instance().add(item);
    }
    tab_->reloadWhiteboardTabs(5);
    QStringList boards;
    for (int i = 0; i < tab_->tabCount(); ++i) {
        const TabData d = TabData::parse(tab_->tabAt(i)->GetUserData().toQString());
        if (d.type == "whiteboard")
            boards.append(QString::number(d.index) + (tab_->tabAt(i)->IsSelected() ? "*" : ""));
    }
    // Whiteboard 1 goes as well, because it has no content in the store. The star marks the
    // selected tab.
    EXPECT_EQ(boards, (QStringList{"2", "5*"}));
    EXPECT_EQ(tab_->currentPage(), 5);
    // Whiteboard 7 was opened before the reload, so the next is 8 although its tab is gone.
    EXPECT_EQ(tab_->addDocTab("whiteboard", false, QString(), QString(), true), 8) << "the counter never goes back";
}

// Selected by a click, a document still on its way shows its state with the progress kept beside
// it; selected from outside once unpacked, the tab already selected opens its pages.
TEST_F(TabWndTest, ADocumentTabShowsWhatTheDocumentListHoldsForIt)
{
    DocFileInfo coming;
    coming.fileId = 61;
    coming.cookie = 3;
    coming.name = CString(QStringLiteral("slow.pptx"));
    coming.state = 3;
    // The progress kept beside the state, which the surface must show as 40.
    coming.extra = 40;
    CDocFileManager::instance().addFile(coming);
    ASSERT_TRUE(tab_->addPptTab(61, 3, "slow.pptx"));
    auto *slide = static_cast<CImagePaintControlUI *>(tab_->paintManager().FindControl(L"ppt"));
    tab_->tabAt(1)->Select(true);
    EXPECT_EQ(slide->status(), 3);
    EXPECT_FLOAT_EQ(slide->progress(), 40);
    // Taken out before the unpacked entry of the same id and cookie goes in, so that the two are
    // not merged.
    CDocFileManager::instance().removeFile(coming);

    QTemporaryDir dir;
    addSlides(dir, 61, 3, 2);
    // A new entry in the list opens nothing by itself, even for the selected tab.
    EXPECT_FALSE(tab_->pageInfoValid());
    ASSERT_TRUE(tab_->selectDocTab("ppt", 61, 0));
    EXPECT_TRUE(tab_->pageInfoValid());
    EXPECT_EQ(tab_->currentPage(), 1);
    EXPECT_TRUE(slide->slideImage().endsWith("p1.png"));
    // The list's own entry is fetched so that it can be removed.
    DocFileInfo shown;
    ASSERT_TRUE(CDocFileManager::instance().queryFile(61, 3, shown));
    CDocFileManager::instance().removeFile(shown);
}

// A student's page bar is the main window's to show: a document's pages leave it as it is, while
// a teacher in the assistant's class has it hidden.
TEST_F(TabWndTest, ADocumentsPagesLeaveAStudentsPageBarAlone)
{
    QTemporaryDir dir;
    addSlides(dir, 92, 4, 2);
    ASSERT_TRUE(tab_->addPptTab(92, 4, "lesson.pptx"));
    CControlUI *bar = tab_->paintManager().FindControl(L"PptToolBar");
    CGlobalContext::instance()->setUserRole(1);
    // Shown here as the main window would do it; opening the pages must not undo this.
    tab_->setPptToolBarVisible(true);
    tab_->tabAt(1)->Select(true);
    // Makes sure the pages did open, as otherwise the bar would be left alone for the wrong
    // reason.
    ASSERT_TRUE(tab_->pageInfoValid());
    EXPECT_TRUE(bar->IsVisible());

    // Back to the whiteboard, so that choosing the document again really is a change of tab.
    tab_->tabAt(0)->Select(true);
    CGlobalContext::instance()->setUserRole(3);
    CGlobalContext::instance()->setRoomState(5);
    // Shown again, so that hiding it can be seen.
    tab_->setPptToolBarVisible(true);
    tab_->tabAt(1)->Select(true);
    ASSERT_TRUE(tab_->pageInfoValid());
    EXPECT_FALSE(bar->IsVisible());
    // Back to the state SetUp starts with, as the context outlives this case.
    CGlobalContext::instance()->setRoomState(2);
    DocFileInfo shown;
    ASSERT_TRUE(CDocFileManager::instance().queryFile(92, 4, shown));
    CDocFileManager::instance().removeFile(shown);
}

// A document's status reaches the slide surface only while that document is shown: by its id, or
// by its tab's cookie while the file server has not given it an id yet; nothing once a whiteboard
// is shown, however the zero id and cookie compare.
TEST_F(TabWndTest, ADocumentsStatusReachesTheSurfaceOnlyWhileItIsShown)
{
    auto *slide = static_cast<CImagePaintControlUI *>(tab_->paintManager().FindControl(L"ppt"));
    // Added and selected at once. The returned number is the cookie, and the document has no id
    // yet.
    const int cookie = tab_->addDocTab("ppt", true, "upload.pptx", QString(), true);
    ASSERT_EQ(tab_->currentType(), 3);
    ASSERT_EQ(slide->status(), 0);
    // The rows build on one another: shown is the status on the surface after the call, so an
    // ignored call repeats the value of the row before.
    const struct
    {
        std::uint64_t id;
        int status;
        std::uint32_t cookie;
        int shown;
    } whileUploading[] = {
        {55, 2, std::uint32_t(cookie + 1), 0}, // another upload
        {55, 1, std::uint32_t(cookie) + 0x10000u, 1}, // its cookie as the tabs hold it, in 16 bits
        {55, 2, std::uint32_t(cookie), 2},     // this tab's upload
    };
    for (const auto &c : whileUploading) {
        tab_->setDocStatus(c.id, c.status, 50, c.cookie);
        EXPECT_EQ(slide->status(), c.shown) << c.id << "/" << c.cookie;
    }
    // From here on the tab has id 55, so the id decides and the cookie in the next rows may be 0.
    ASSERT_TRUE(tab_->updateDocTabId(55, std::uint32_t(cookie)));
    // The first row keeps the 2 from before. The last two arrive while a whiteboard is shown and
    // must leave the 3, even with the right id or with zeros that match a whiteboard's own.
    const struct
    {
        bool whiteboardShown;
        std::uint64_t id;
        int status;
        std::uint32_t cookie;
        int shown;
    } afterwards[] = {
        {false, 56, 3, 0, 2}, // another document
        {false, 55, 3, 0, 3}, // this one, by its id
        {true, 55, 5, std::uint32_t(cookie), 3},
        {true, 0, 5, 0, 3},
    };
    for (const auto &c : afterwards) {
        if (c.whiteboardShown)
            tab_->tabAt(0)->Select(true);
        tab_->setDocStatus(c.id, c.status, 80, c.cookie);
        EXPECT_EQ(slide->status(), c.shown) << c.whiteboardShown << " " << c.id << "/" << c.cookie;
    }
}

TEST_F(TabWndTest, PageInformationShorterThanItsTotalIsRefused)
{
    ASSERT_TRUE(tab_->addPptTab(88, 6, "short.pptx"));
    tab_->tabAt(1)->Select(true);
    DocPages pages;
    // Five pages are promised and one path is given, so turning to page 2 would find no picture.
    pages.count = 5;
    pages.current = 1;
    pages.paths.push_back(CString(QStringLiteral("/nowhere/p1.png")));
    // Refused as a whole: the one page that is there is not opened either, and later page turns
    // fail too.
    EXPECT_FALSE(tab_->openDocPages(88, pages));
    EXPECT_FALSE(tab_->pageInfoValid());
    EXPECT_FALSE(tab_->goToPage(2));
}

} // namespace
