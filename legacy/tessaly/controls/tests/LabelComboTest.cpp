// The label combo: its label shows while nothing is selected, and its alignment words.
#include "SkinWindow.h"

#include "duilib/UIManager.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// The label is pure red on a white ground and the entries' text is not, so counting red pixels
// tells whether the label is on screen.
const char kSkin[] = R"(<Window size="300,100"><VerticalLayout bkcolor="#FFFFFFFF">
  <TQLabelComboBox name="mic" height="30" width="200" text="Choose a microphone" textcolor="#FFFF0000" align="left">
    <ListLabelElement text="Built-in"/><ListLabelElement text="Headset"/>
  </TQLabelComboBox>
  <Control/>
</VerticalLayout></Window>)";

// Counts the nearly pure red pixels in r, whose right and bottom edges are excluded. The limits
// let slightly blended glyph edges through but not pale ones: half red over white is about (255,
// 128, 128) and is not counted.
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
    // The label's ink depends on the font, so the test asks only for more than a few pixels. Once
    // an entry is selected the count must be exactly 0, as no part of the label may remain.
    EXPECT_GT(redPixels(duitest::grab(wnd), r), 20);
    ASSERT_TRUE(mic->SelectItem(1));
    EXPECT_EQ(mic->GetText().toQString(), "Headset");
    EXPECT_EQ(redPixels(duitest::grab(wnd), r), 0);
    // Here -1 is a valid argument that clears the selection and returns true, unlike in the menu
    // combo, whose SelectItem(-1) returns false.
    ASSERT_TRUE(mic->SelectItem(-1));
    EXPECT_GT(redPixels(duitest::grab(wnd), r), 20);
    // The label is kept apart from GetText(), which gave the selected entry's text above, so
    // selecting and clearing must leave it unchanged.
    EXPECT_EQ(mic->labelText().toQString(), "Choose a microphone");
    ::DestroyWindow(wnd);
    duitest::settle();
}

// The combo's face picture (here an opaque blue part of the skin's button strip) lies under the
// label, not over it.
TEST(LabelCombo, TheLabelShowsOverTheFacePicture)
{
    // The resource path is static and outlives the window, so the old value is kept here for the
    // last statement of the test to put back.
    const CDuiString resources = CPaintManagerUI::GetResourcePath();
    CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
    SkinWindow wnd{QString::fromUtf8(R"(<Window size="300,100"><VerticalLayout bkcolor="#FFFFFFFF">
  <TQLabelComboBox name="mic" height="30" width="200" text="Choose a microphone" textcolor="#FFFF0000" align="left"
                   normalimage="file='Button.png' source='185,2,220,18'"/>
  <Control/>
</VerticalLayout></Window>)")};
    ASSERT_NE(wnd.open(), 0u);
    const RECT r = wnd.find<CTQLabelComboBoxUI>("mic")->GetPos();
    // Both counts read the same picture, so the blue and the red are proved to be there in one
    // paint.
    const QImage shot = duitest::grab(wnd);
    int blue = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const QColor c(shot.pixel(x, y));
            // The limit on red keeps out the white ground, whose blue is also 255.
            blue += c.blue() > 200 && c.red() < 120;
        }
    EXPECT_GT(blue, 1000); // the picture is drawn
    // The picture is opaque, so a label painted before it would be covered and leave no red at
    // all.
    EXPECT_GT(redPixels(shot, r), 20);
    ::DestroyWindow(wnd);
    duitest::settle();
    CPaintManagerUI::SetResourcePath(resources);
}

// Without "textcolor" (0) the label is drawn as text colour 0 is everywhere in the kit's text
// drawing of the legacy skins: black, not transparent.
TEST(LabelCombo, ALabelWithoutATextColourShowsInBlack)
{
    SkinWindow wnd{QString::fromUtf8(R"(<Window size="300,100"><VerticalLayout bkcolor="#FFFFFFFF">
  <TQLabelComboBox name="speaker" height="30" width="200" text="Choose a speaker"/>
  <Control/>
</VerticalLayout></Window>)")};
    ASSERT_NE(wnd.open(), 0u);
    const RECT r = wnd.find<CTQLabelComboBoxUI>("speaker")->GetPos();
    const QImage shot = duitest::grab(wnd);
    int dark = 0;
    // The arrow's strip at the right is left out, so that dark pixels of the arrow cannot pass for
    // the label's text.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right - CTQLabelComboBoxUI::kArrowWidth; ++x)
            dark += QColor(shot.pixel(x, y)).lightness() < 80;
    EXPECT_GT(dark, 20);
    ::DestroyWindow(wnd);
    duitest::settle();
}

// A list item that notes where the combo asks it to draw its text.
class NotingItem : public CListLabelElementUI
{
public:
    // The rectangles in the order they were asked for, so the last one belongs to the latest
    // paint.
    QList<QRect> asked;
    // Notes the rectangle only while the item's parent answers to "Combo", then draws as usual.
    // RECT excludes its right and bottom edges while QRect's corner points are included, hence the
    // - 1: left 0 and right 180 become 0 to 179.
    void DrawItemText(HDC hDC, const RECT &rcItem) override
    {
        if (GetParent() && GetParent()->GetInterface(L"Combo"))
            asked.append(QRect(QPoint(rcItem.left, rcItem.top), QPoint(rcItem.right - 1, rcItem.bottom - 1)));
        CListLabelElementUI::DrawItemText(hDC, rcItem);
    }
};

// Counts exact matches with the alpha masked off. A flat fill has no blended edges, so unlike
// redPixels the result can be compared with an area.
int greenPixels(const QImage &img, const RECT &r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == 0x00FF00u;
    return n;
}

TEST(LabelCombo, TheSelectedEntryDrawsItselfOnTheFace)
{
    SkinWindow wnd{QString::fromUtf8(R"(<Window size="300,100"><VerticalLayout bkcolor="#FFFFFFFF">
  <TQLabelComboBox name="cam" height="30" width="200" text="Choose a camera" textpadding="10,4,10,4">
    <NotingItem text="Front"/><Control name="swatch" bkcolor="#FF00FF00"/>
  </TQLabelComboBox>
  <Control/>
</VerticalLayout></Window>)")};
    NotingItem *noting = nullptr;
    // The factory must be set before open(), which builds the controls from the skin. It compares
    // the tag in lower case and returns null for tags it does not make.
    wnd.extraFactory = [&](const QString &tag) -> CControlUI * {
        return tag == "notingitem" ? (noting = new NotingItem) : nullptr;
    };
    ASSERT_NE(wnd.open(), 0u);
    ASSERT_NE(noting, nullptr);
    auto *cam = wnd.find<CTQLabelComboBoxUI>("cam");
    const RECT r = cam->GetPos();

    // A list item is asked to draw into the face less the arrow, without the text padding.
    ASSERT_TRUE(cam->SelectItem(0));
    // Drops the rectangles noted by earlier paints, so that what follows comes from the grab
    // below.
    noting->asked.clear();
    duitest::grab(wnd);
    ASSERT_FALSE(noting->asked.isEmpty());
    EXPECT_EQ(noting->asked.last(),
              QRect(QPoint(r.left, r.top), QPoint(r.right - CTQLabelComboBoxUI::kArrowWidth - 1, r.bottom - 1)));

    // Another control is painted in the text rectangle and goes back to its empty place.
    CControlUI *swatch = cam->GetItemAt(1);
    ASSERT_TRUE(cam->SelectItem(1));
    const QImage shot = duitest::grab(wnd);
    // The text rectangle is the combo less its padding of 10, 4, 10, 4 and less the arrow: at 200
    // by 30 that is 180 - kArrowWidth wide and 22 high.
    const RECT text{r.left + 10, r.top + 4, r.right - 10 - CTQLabelComboBoxUI::kArrowWidth, r.bottom - 4};
    EXPECT_EQ(greenPixels(shot, text), (text.right - text.left) * (text.bottom - text.top));
    // Equal counts over the whole combo and over the text rectangle mean that no green was painted
    // outside the rectangle.
    EXPECT_EQ(greenPixels(shot, r), greenPixels(shot, text));
    const RECT after = swatch->GetPos();
    EXPECT_TRUE(after.right <= after.left || after.bottom <= after.top);
    ::DestroyWindow(wnd);
    duitest::settle();
}

TEST(LabelCombo, AlignWordsApplyInTheirOrder)
{
    // The expected values are the whole style, not single bits: "right" must leave DT_RIGHT alone,
    // and "center" must leave DT_SINGLELINE out.
    const struct
    {
        const wchar_t *align;
        UINT style;
    } cases[] = {{L"vcenter", DT_VCENTER | DT_SINGLELINE},
                 {L"center", DT_VCENTER | DT_CENTER},
                 {L"right", DT_RIGHT},
                 {L"bottom", DT_BOTTOM | DT_SINGLELINE}};
    for (const auto &c : cases) {
        // A new combo for each word, so that no flags carry over from the one before.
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
