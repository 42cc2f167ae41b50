// The label combo: its label shows while nothing is selected, and its alignment words.
#include "SkinWindow.h"

#include "duilib/UIManager.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

const char kSkin[] = R"(<Window size="300,100"><VerticalLayout bkcolor="#FFFFFFFF">
  <TQLabelComboBox name="mic" height="30" width="200" text="Choose a microphone" textcolor="#FFFF0000" align="left">
    <ListLabelElement text="Built-in"/><ListLabelElement text="Headset"/>
  </TQLabelComboBox>
  <Control/>
</VerticalLayout></Window>)";

int redPixels(const QImage &img, const RECT &r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const QColor c(img.pixel(x, y));
            n += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    return n;
}

TEST(LabelCombo, TheLabelShowsUntilAnEntryIsSelectedAndAgainAfterMinusOne)
{
    SkinWindow wnd{QString::fromUtf8(kSkin)};
    ASSERT_NE(wnd.open(), 0u);
    auto *mic = wnd.find<CTQLabelComboBoxUI>("mic");
    const RECT r = mic->GetPos();
    EXPECT_GT(redPixels(duitest::grab(wnd), r), 20);
    ASSERT_TRUE(mic->SelectItem(1));
    EXPECT_EQ(mic->GetText().toQString(), "Headset");
    EXPECT_EQ(redPixels(duitest::grab(wnd), r), 0);
    ASSERT_TRUE(mic->SelectItem(-1));
    EXPECT_GT(redPixels(duitest::grab(wnd), r), 20);
    EXPECT_EQ(mic->labelText().toQString(), "Choose a microphone");
    ::DestroyWindow(wnd);
    duitest::settle();
}

TEST(LabelCombo, AlignWordsApplyInTheirOrder)
{
    const struct
    {
        const wchar_t *align;
        UINT style;
    } cases[] = {{L"vcenter", DT_VCENTER | DT_SINGLELINE},
                 {L"center", DT_VCENTER | DT_CENTER},
                 {L"right", DT_RIGHT},
                 {L"bottom", DT_BOTTOM | DT_SINGLELINE}};
    for (const auto &c : cases) {
        CTQLabelComboBoxUI combo;
        combo.SetAttribute(L"align", c.align);
        EXPECT_EQ(combo.textStyle(), c.style) << QString::fromWCharArray(c.align).toStdString();
    }
    CTQLabelComboBoxUI combo;
    combo.SetAttribute(L"endellipsis", L"true");
    EXPECT_TRUE(combo.textStyle() & DT_END_ELLIPSIS);
    combo.SetAttribute(L"endellipsis", L"false");
    EXPECT_FALSE(combo.textStyle() & DT_END_ELLIPSIS);
    EXPECT_EQ(combo.GetInterface(L"TQLabelComboBox"), &combo);
}

} // namespace
