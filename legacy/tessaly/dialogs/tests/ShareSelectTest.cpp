// The share picker over a source list of the SDK's shape: screen names, the screens-only filter,
// the first entry selected and the selection's borders, the system-sound tick, the results, and
// the thumbnail stretched over its canvas.
#include "dialogs/CImageCanvas.h"
#include "dialogs/UiShareSelect.h"

#include "duilib/UIContainer.h"
#include "gdi/Gdi.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"

#include "Win32TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DuiLib;
using namespace tessaly;

namespace {

// A source list as the SDK hands it out; counts its release.
class FakeSourceList : public trtc::ITRTCScreenCaptureSourceList
{
public:
    // The counter belongs to the caller, so releases can still be read after the list has gone.
    FakeSourceList(std::vector<std::string> names, int *released) : m_names(std::move(names)), m_released(released)
    {
        // A 120 x 70 thumbnail: left half red, right half blue (BGRA).
        m_thumb.resize(120 * 70 * 4);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 120; ++x) {
                // Rows follow each other without padding, four bytes a pixel: x 60 in row 1 starts
                // at (120 + 60) * 4 = 720. Blue is byte 0 and red byte 2, so x 59 is still red and
                // x 60 is the first blue one.
                char *p = &m_thumb[size_t((y * 120 + x) * 4)];
                p[0] = char(x < 60 ? 0 : 255);
                p[1] = 0;
                p[2] = char(x < 60 ? 255 : 0);
                p[3] = 0; // ignored
            }
    }
    std::uint32_t getCount() override { return std::uint32_t(m_names.size()); }
    TRTCScreenCaptureSourceEntry getSourceInfo(std::uint32_t index) override
    {
        TRTCScreenCaptureSourceEntry e;
        // Type 1 only when the title begins with "Screen": "Screen6" is a screen, "Notes -
        // Screenshots" a window. The id is 100 plus the index, so a result can be traced back to
        // its entry.
        e.info.type = m_names[index].rfind("Screen", 0) == 0 ? 1 : 0;
        e.info.sourceId = std::intptr_t(100 + index);
        e.info.sourceName = m_names[index].c_str();
        e.thumbBGRA = TRTCImageBuffer{m_thumb.data(), std::uint32_t(m_thumb.size()), 120, 70};
        return e;
    }
    // Only counts. The list is a local variable of run(), so it must not delete itself.
    void release() override { ++*m_released; }

private:
    std::vector<std::string> m_names;
    int *m_released;
    std::vector<char> m_thumb;
};

class ShareSelectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        useProjectSkins();
    }
    void TearDown() override
    {
        duitest::settle();
        useProjectSkins(); // a test that reads other skins leaves none of them to the next
    }
    static void useProjectSkins()
    {
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
    }

    // Shows the picker over a fresh list, lets act play the user and returns the dialog's result.
    // act has to close the picker, or ShowModal does not come back. The list is declared before
    // the picker and so outlives it.
    UINT run(bool screensOnly, std::function<void(UiShareSelect &)> act, TRTCScreenCaptureSourceInfo *chosen = nullptr)
    {
        FakeSourceList list(names_, &released_);
        UiShareSelect picker(screensOnly, [&] { return &list; });
        // Registered before ShowModal, which blocks until the dialog closes; the callback is the
        // test's only chance to act on the open picker.
        duitest::answerNextModal([&](CWindowWnd *w) {
            duitest::layout(*w);
            act(picker);
        });
        EXPECT_TRUE(picker.Create(0, L"选择分享内容", 0x96C80000, 0));
        const UINT result = picker.ShowModal();
        // Asked after the dialog has closed but while the picker object still exists.
        if (chosen)
            picker.selectedSource(*chosen);
        return result;
    }
    // Follows the entry skin's fixed order: item 1 of an entry is its name box, and item 1 of that
    // box is the label.
    QStringList shownNames(UiShareSelect &picker)
    {
        QStringList names;
        auto *body = static_cast<CContainerUI *>(picker.paintManager().FindControl(L"layoutBody"));
        for (int i = 0; i < body->GetCount(); ++i) {
            auto *entry = static_cast<CContainerUI *>(body->GetItemAt(i));
            auto *nameBox = static_cast<CContainerUI *>(entry->GetItemAt(1));
            names << nameBox->GetItemAt(1)->GetText().toQString();
        }
        return names;
    }
    // Item 0 of an entry is the frame whose border shows the selection; item 2 is its option.
    static DWORD border(UiShareSelect &picker, int entry)
    {
        auto *body = static_cast<CContainerUI *>(picker.paintManager().FindControl(L"layoutBody"));
        return static_cast<CContainerUI *>(body->GetItemAt(entry))->GetItemAt(0)->GetBorderColor();
    }

    // Chosen for the edges of naming and filtering: two screens that get numbered names, a window
    // title with "Screen" in the middle, one without it, and a screen that keeps its own title.
    std::vector<std::string> names_{"Screen1", "Screen2", "Notes - Screenshots", "Browser", "Screen6"};
    int released_ = 0;
};

TEST_F(ShareSelectTest, ScreensGetTheirNumberedNamesAndTheFilterKeepsOnlyScreenTitles)
{
    QStringList all, screens;
    EXPECT_EQ(run(false, [&](UiShareSelect &p) {
                  all = shownNames(p);
                  // The close button ends the dialog with 2, confirming with 1.
                  duitest::click(p, p.paintManager(), "closebtn");
              }),
              2u);
    EXPECT_EQ(all, (QStringList{QStringLiteral("显示器-1"), QStringLiteral("显示器-2"), "Notes - Screenshots", "Browser",
                                "Screen6"}));
    run(true, [&](UiShareSelect &p) {
        screens = shownNames(p);
        p.Close(2);
    });
    // The filter goes by the title, not the type: "Notes - Screenshots" is listed as a window but
    // stays, and only "Browser" is dropped.
    EXPECT_EQ(screens, (QStringList{QStringLiteral("显示器-1"), QStringLiteral("显示器-2"), "Notes - Screenshots", "Screen6"}));
    // One release for each of the two runs; a missing or doubled release would change the sum.
    EXPECT_EQ(released_, 2);
}

TEST_F(ShareSelectTest, TheFirstEntryStartsSelectedAndAChoiceMovesTheBorderAndIsHandedBack)
{
    TRTCScreenCaptureSourceInfo chosen;
    // Starts as true, so the false expected later can only have come from the picker.
    bool audio = true;
    const UINT result = run(false, [&](UiShareSelect &p) {
        // 0xFF00A4FF marks the selected entry and 0xFF626567 the others.
        EXPECT_EQ(border(p, 0), 0xFF00A4FFu);
        EXPECT_EQ(border(p, 1), 0xFF626567u);
        auto *body = static_cast<CContainerUI *>(p.paintManager().FindControl(L"layoutBody"));
        // The thumbnail replaces the frame's placeholder; the canvas answers by its tag.
        auto *frame = static_cast<CContainerUI *>(static_cast<CContainerUI *>(body->GetItemAt(0))->GetItemAt(0));
        // The canvas stands at the front of the frame and the placeholder moves to item 1, hidden
        // but still there.
        EXPECT_NE(frame->GetItemAt(0)->GetInterface(L"ImageCanvas"), nullptr);
        EXPECT_TRUE(frame->GetItemAt(0)->IsVisible());
        EXPECT_FALSE(frame->GetItemAt(1)->IsVisible());
        // Item 2 of entry 3 is the option of "Browser".
        CControlUI *option = static_cast<CContainerUI *>(body->GetItemAt(3))->GetItemAt(2);
        p.paintManager().SendNotify(option, L"selectchanged");
        EXPECT_EQ(border(p, 0), 0xFF626567u);
        EXPECT_EQ(border(p, 3), 0xFF00A4FFu);
        // A change from a control that is no entry's option unmarks every frame but keeps the choice.
        p.paintManager().SendNotify(body, L"selectchanged");
        for (int i = 0; i < body->GetCount(); ++i)
            EXPECT_EQ(border(p, i), 0xFF626567u) << i;
        // Ticking and unticking the sound leaves it off.
        duitest::click(p, p.paintManager(), "AllowSystemVoice");
        duitest::click(p, p.paintManager(), "AllowSystemVoice");
        audio = p.systemAudioAllowed();
        duitest::click(p, p.paintManager(), "btnConfirm");
    }, &chosen);
    EXPECT_EQ(result, 1u);
    EXPECT_FALSE(audio);
    EXPECT_EQ(chosen.type, 0);
    // 100 + 3: the id of "Browser", still the choice although its border was cleared in between.
    EXPECT_EQ(chosen.sourceId, 103);
    EXPECT_STREQ(chosen.sourceName, "Browser");
}

TEST_F(ShareSelectTest, OnOpeningOnlyTheFirstEntryIsMarkedAndTheOthersKeepTheirSkinsFrame)
{
    // The entry skin with a frame colour of its own, beside the picker's skin.
    QTemporaryDir skins;
    ASSERT_TRUE(skins.isValid());
    const QString source = QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin/Skin/");
    ASSERT_TRUE(QDir(skins.path()).mkdir("Skin"));
    ASSERT_TRUE(QFile::copy(source + "ShareSelect.xml", skins.path() + "/Skin/ShareSelect.xml"));
    QFile in(source + "ShareSelectItem.xml");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray item = in.readAll();
    // Replacing text that is not there does nothing and gives no error, so a changed skin has to
    // fail here and not in the colours below.
    ASSERT_TRUE(item.contains("bordercolor=\"#FF626567\""));
    item.replace("bordercolor=\"#FF626567\"", "bordercolor=\"#FF123456\"");
    QFile out(skins.path() + "/Skin/ShareSelectItem.xml");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(item);
    // Closed before the picker opens, so the whole skin is on disk when it is read.
    out.close();
    CPaintManagerUI::SetResourcePath(skins.path().toStdWString().c_str());

    QList<DWORD> borders;
    run(false, [&](UiShareSelect &p) {
        for (int i = 0; i < p.entryCount(); ++i)
            borders << border(p, i);
        p.Close(2);
    });
    // If opening repainted every frame, the last four would show 0xFF626567 and not the colour
    // from the changed skin.
    EXPECT_EQ(borders, (QList<DWORD>{0xFF00A4FF, 0xFF123456, 0xFF123456, 0xFF123456, 0xFF123456}));
}

// Screens only, with a window listed first by the system: the first screen shown is the one
// marked, and the one handed back when the user confirms at once.
TEST_F(ShareSelectTest, ScreensOnlyMarksAndHandsBackTheFirstEntryShown)
{
    // Filtering makes the shown position differ from the source index: "Screen1" is shown first
    // but is source 1, so its id is 101. Counting shown entries as source indexes would hand back
    // 100, the browser.
    names_ = {"Browser", "Screen1", "Screen2"};
    TRTCScreenCaptureSourceInfo chosen;
    QList<DWORD> borders;
    run(true, [&](UiShareSelect &p) {
        for (int i = 0; i < p.entryCount(); ++i)
            borders << border(p, i);
        duitest::click(p, p.paintManager(), "btnConfirm");
    }, &chosen);
    EXPECT_EQ(borders, (QList<DWORD>{0xFF00A4FF, 0xFF626567}));
    EXPECT_EQ(chosen.type, 1);
    EXPECT_EQ(chosen.sourceId, 101);
}

TEST(ImageCanvas, AThumbnailIsStretchedOverTheWholeCanvasAndAShortOneDrawsNothing)
{
    // Zero-filled, so the green bytes need no setting below.
    std::vector<char> pixels(4 * 2 * 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            char *p = &pixels[size_t((y * 4 + x) * 4)];
            p[0] = char(x < 2 ? 0 : 255);
            p[2] = char(x < 2 ? 255 : 0);
            // Alpha is 0 throughout, yet solid colours are expected, so the canvas must not treat
            // it as transparency.
            p[3] = 0;
        }
    auto paint = [](CImageCanvas &canvas) {
        // On a white ground, any part the canvas leaves alone stays recognizable.
        QImage white(200, 100, QImage::Format_ARGB32);
        white.fill(Qt::white);
        HDC dc = ::CreateCompatibleDC(nullptr);
        HBITMAP bitmap = ::CreateBitmapFromImage(white);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        canvas.DoPaint(dc, RECT{0, 0, 200, 100});
        ::SelectObject(dc, old);
        // The picture is copied out before the bitmap is deleted. The old bitmap is selected back
        // first, because GDI does not delete one that is still selected into a device context.
        const QImage out = *::bitmapImage(bitmap);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        return out;
    };
    CImageCanvas canvas;
    canvas.SetPos(RECT{0, 0, 200, 100});
    canvas.setImage(4, 2, pixels.data(), std::uint32_t(pixels.size()));
    QImage shown = paint(canvas);
    // Stretched from 4 x 2 to 200 x 100, each pixel covers 50 x 50. Point (20, 90) lies in column
    // 0, row 1, which is red, and (180, 10) in column 3, row 0, which is blue.
    EXPECT_EQ(shown.pixel(20, 90), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(180, 10), qRgb(0, 0, 255));
    // Fewer bytes than width x height x 4: nothing of the picture is drawn.
    canvas.setImage(4, 2, pixels.data(), 8);
    shown = paint(canvas);
    // 8 bytes are given where 4 x 2 x 4 = 32 are needed. White also shows that the earlier full
    // picture is no longer drawn.
    EXPECT_EQ(shown.pixel(20, 90), qRgb(255, 255, 255));
}

} // namespace
