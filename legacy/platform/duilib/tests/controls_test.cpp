#include "duilib/UICombo.h"
#include "duilib/UIEdit.h"
#include "duilib/WinImplBase.h"
#include "duilib/testing/SkinHarness.h"

#include "Win32TestSupport.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace DuiLib;

namespace {

class FormWnd : public WindowImplBase
{
public:
    CDuiString GetSkinFile() override
    {
        return CDuiString(LR"(<Window size="300,200"><VerticalLayout bkcolor="#FFFFFFFF">
  <Edit name="input" height="30" maxchar="5"/>
  <Combo name="speaker" height="26" width="200">
    <ListLabelElement text="One"/><ListLabelElement text="Two"/><ListLabelElement text="Three"/>
  </Combo>
  <Button name="other" height="30" text="other"/>
  <Control/>
</VerticalLayout></Window>)");
    }
    LPCTSTR GetWindowClassName() const override { return L"__qorFormWnd__"; }
};

class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        ASSERT_NE(wnd.Create(0, L"Form", UI_WNDSTYLE_FRAME, 0), 0u);
        duitest::layout(wnd);
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        duitest::settle();
    }
    FormWnd wnd;
};

TEST_F(ControlsTest, TheEditTypesThroughALineEditOnlyWhileFocused)
{
    CPaintManagerUI &pm = wnd.paintManager();
    auto *edit = static_cast<CEditUI *>(pm.FindControl(L"input"));
    duitest::NotificationRecorder recorder(pm);
    EXPECT_EQ(edit->editor(), nullptr);
    duitest::click(wnd, pm, "input");
    ASSERT_NE(edit->editor(), nullptr);
    QTest::keyClicks(edit->editor(), "abcdefg");
    EXPECT_EQ(edit->GetText(), L"abcde"); // maxchar
    EXPECT_TRUE(recorder.summary().contains("textchanged:input"));
    QTest::keyClick(edit->editor(), Qt::Key_Return);
    EXPECT_TRUE(recorder.summary().contains("return:input"));
    duitest::click(wnd, pm, "other");
    EXPECT_EQ(edit->editor(), nullptr);
    EXPECT_EQ(edit->GetText(), L"abcde");
}

TEST_F(ControlsTest, TheComboDropDownSelectsAnItemAndClosesOnFocusLoss)
{
    CPaintManagerUI &pm = wnd.paintManager();
    auto *combo = static_cast<CComboUI *>(pm.FindControl(L"speaker"));
    duitest::NotificationRecorder recorder(pm);
    duitest::click(wnd, pm, "speaker");
    const HWND dropHwnd = combo->dropDownWindow();
    ASSERT_NE(dropHwnd, 0u);
    EXPECT_TRUE(::IsWindowVisible(dropHwnd));
    EXPECT_EQ(combo->GetCount(), 0); // the items are in the drop-down now
    RECT dropRect;
    ::GetWindowRect(dropHwnd, &dropRect);
    POINT comboBottom{combo->GetPos().left, combo->GetPos().bottom};
    ::ClientToScreen(wnd, &comboBottom);
    EXPECT_EQ(dropRect.top, comboBottom.y);
    // The second item: 1 pixel of inset, 22 pixels each.
    duitest::clickAt(dropHwnd, POINT{20, 1 + 22 + 11});
    duitest::settle();
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetText(), L"Two");
    EXPECT_TRUE(recorder.summary().contains("itemselect:speaker"));
    EXPECT_FALSE(::IsWindow(dropHwnd));
    EXPECT_EQ(combo->GetCount(), 3);

    duitest::click(wnd, pm, "speaker");
    const HWND again = combo->dropDownWindow();
    ASSERT_NE(again, 0u);
    ::SetFocus(wnd); // the user went back to the main window
    duitest::settle();
    EXPECT_FALSE(::IsWindow(again));
    EXPECT_EQ(combo->dropDown(), nullptr);
    EXPECT_EQ(combo->GetCurSel(), 1);
}

} // namespace
