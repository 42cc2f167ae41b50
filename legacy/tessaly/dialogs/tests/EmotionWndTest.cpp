// The emoticon popup: the grid without the flower, a choice posts its path and closes, a lost
// focus closes with 2024 (3) and no choice.
#include "dialogs/CEmotionWnd.h"

#include "app/CGlobalContext.h"
#include "controls/CTQEmotionUI.h"
#include "mfc/Bstr.h"

#include "duilib/UIContainer.h"

#include "duilib/testing/SkinHarness.h"

#include "Win32TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// Plays the popup's owner. It keeps the 2024 and 2036 messages in the order they arrive, so a test
// can compare the whole list and catch a second message as well as a missing one. Both still go on
// to the base class.
class OwnerStandIn : public CWindowWnd
{
public:
    QList<std::pair<UINT, WPARAM>> got;
    QStringList paths;

protected:
    LPCTSTR GetWindowClassName() const override { return L"TestMainWnd"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == 2024 || uMsg == 2036) {
            got.append({uMsg, wParam});
            if (uMsg == 2036) {
                // With 2036 the receiver owns the BSTR in `lParam`: its text is copied into
                // `paths` first and then freed here, once.
                BSTR text = reinterpret_cast<BSTR>(lParam);
                paths.append(QString::fromWCharArray(text));
                ::SysFreeString(text);
            }
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
};

class EmotionWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        ASSERT_TRUE(owner_.Create(0, L"MainWnd", 0x90000000, 0, 0, 0, 800, 600));
    }
    // Runs what is still queued while the owner and the picture folder exist; both go after this.
    void TearDown() override { duitest::settle(); }

    // Writes a yellow 24x24 PNG for each name and loads the folder into the global context. The
    // tests call it before they create the popup, whose grid is filled from these emoticons.
    void emoticons(const QStringList &names)
    {
        for (const QString &n : names) {
            QImage face(24, 24, QImage::Format_ARGB32);
            face.fill(Qt::yellow);
            face.save(QDir(dir_.path()).filePath(n + ".png"));
        }
        CGlobalContext::instance()->loadEmotions(CString(dir_.path().toStdWString().c_str()));
    }

    QTemporaryDir dir_;
    OwnerStandIn owner_;
};

TEST_F(EmotionWndTest, AChoicePostsItsPathAndClosesWithoutTheFlowerInTheGrid)
{
    emoticons({"smile", "flower", "cry"});
    auto *w = new CEmotionWnd;
    const HWND hwnd = w->Create(owner_.GetHWND(), L"EmotionWnd", 0x90000000, 0);
    ASSERT_TRUE(hwnd);
    duitest::layout(hwnd);
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    EXPECT_EQ(rc.right - rc.left, 418);
    EXPECT_EQ(rc.bottom - rc.top, 258);
    // One row of the two faces ("cry", "smile" in name order).
    ASSERT_EQ(w->grid()->GetCount(), 1);
    auto *row = static_cast<CContainerUI *>(w->grid()->GetItemAt(0));
    ASSERT_EQ(row->GetCount(), 2);
    // Sent in the name of the row's first face, as if the user had picked "cry".
    w->paintManager().SendNotify(row->GetItemAt(0), L"faceselected");
    duitest::settle();
    EXPECT_FALSE(::IsWindow(hwnd));
    // The full list must be this one entry: closing after a choice must not add the 2024 of a lost
    // focus.
    EXPECT_EQ(owner_.got, (QList<std::pair<UINT, WPARAM>>{{2036, 0}}));
    ASSERT_EQ(owner_.paths.size(), 1);
    EXPECT_TRUE(owner_.paths.first().endsWith("cry.png")) << owner_.paths.first().toStdString();
}

TEST_F(EmotionWndTest, LosingTheFocusClosesWith2024AndOnlyTheFlowerLeavesTheGridEmpty)
{
    emoticons({"flower"});
    auto *w = new CEmotionWnd;
    const HWND hwnd = w->Create(owner_.GetHWND(), L"EmotionWnd", 0x90000000, 0);
    ASSERT_TRUE(hwnd);
    duitest::layout(hwnd);
    // With its only picture left out the grid has no row at all, not an empty one.
    EXPECT_EQ(w->grid()->GetCount(), 0);
    ::SendMessage(hwnd, WM_KILLFOCUS, WPARAM(owner_.GetHWND()), 0);
    duitest::settle();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(owner_.got, (QList<std::pair<UINT, WPARAM>>{{2024, 3}}));
}

TEST_F(EmotionWndTest, TheFlowerIsLeftOutWhateverTheCaseOfItsFileName)
{
    emoticons({"Flower", "smile"});
    auto *w = new CEmotionWnd;
    const HWND hwnd = w->Create(owner_.GetHWND(), L"EmotionWnd", 0x90000000, 0);
    ASSERT_TRUE(hwnd);
    duitest::layout(hwnd);
    ASSERT_EQ(w->grid()->GetCount(), 1);
    auto *row = static_cast<CContainerUI *>(w->grid()->GetItemAt(0));
    ASSERT_EQ(row->GetCount(), 1);
    // One face is left in the row; choosing it shows by its path that this is "smile" and that
    // "Flower" is the one left out.
    w->paintManager().SendNotify(row->GetItemAt(0), L"faceselected");
    duitest::settle();
    ASSERT_EQ(owner_.paths.size(), 1);
    EXPECT_TRUE(owner_.paths.first().endsWith("smile.png")) << owner_.paths.first().toStdString();
}

} // namespace
