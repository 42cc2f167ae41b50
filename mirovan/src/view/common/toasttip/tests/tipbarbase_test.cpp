/*
 * Tests a single toast bar without its manager: which text it shows, how wide it gets, where it
 * sits over a plain anchor widget, and how its buttons reach the action. Expected widths are
 * worked out from the label's own font metrics, so they hold for whatever font the machine has.
 * The label and the buttons are found by object name, which ties these names to the tests.
 */
#include "view/common/toasttip/TipBarBase.h"

#include "utils/uisettings/UISettings.h"
#include "view/common/toasttip/ManualToastAction.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

class TipBarBaseTest : public ::testing::Test
{
protected:
    // Parent of the bars, which are locals of the tests and so are destroyed first; each then
    // leaves its parent's child list and is not deleted twice.
    QWidget anchor;

    void SetUp() override
    {
        UISettings *ui = UISettings::instance();
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        ui->loadStrings(":/json/scripts/string-ch.json", "ch");
        // Set for each test again, since one test switches the shared settings to Chinese.
        ui->setLanguage("en");
        anchor.setGeometry(200, 100, 800, 500);
        anchor.show();
    }

    // Polishes the label first, as placeTip does, because its style sheet sets the font; otherwise
    // the widths could be measured in another font.
    static int textWidth(TipBarBase &tip, const QString &text)
    {
        QLabel *label = tip.findChild<QLabel *>("tipTextLabel");
        label->ensurePolished();
        return label->fontMetrics().horizontalAdvance(text);
    }
};

TEST_F(TipBarBaseTest, KeysShowTheirTextInTheCurrentLanguageAndOtherTextsThemselves)
{
    TipBarBase tip(&anchor, 20, 0, nullptr);
    EXPECT_TRUE(tip.isHidden());
    tip.setText("microphoneIsMuted");
    // text returns the key as given, while the label shows its translation.
    EXPECT_EQ(tip.text(), "microphoneIsMuted");
    EXPECT_EQ(tip.findChild<QLabel *>("tipTextLabel")->text(), "The current microphone is muted, unmute it?");
    UISettings::instance()->setLanguage("ch");
    // The key is looked up inside setText, so the call is repeated after the change of language.
    tip.setText("microphoneIsMuted");
    EXPECT_EQ(tip.findChild<QLabel *>("tipTextLabel")->text(), QString::fromUtf8("当前在用的麦克风被禁音，是否重新开启?"));
    tip.setText("Zhang San raised a hand");
    EXPECT_EQ(tip.findChild<QLabel *>("tipTextLabel")->text(), "Zhang San raised a hand");
}

TEST_F(TipBarBaseTest, PeerTextIsShownAsPlainText)
{
    TipBarBase tip(&anchor, 20, 0, nullptr);
    // With rich text the label would draw the tags as formatting and try to show an image.
    tip.setText("<img src=x><b>Li</b> joined");
    EXPECT_EQ(tip.findChild<QLabel *>("tipTextLabel")->textFormat(), Qt::PlainText);
}

TEST_F(TipBarBaseTest, WidthFollowsTheTextAndTheButtons)
{
    const QString longText(70, QLatin1Char('m'));
    // An empty caption leaves out the action button and keeps the close button.
    ManualToastAction closeOnly("k1", QString());
    ManualToastAction withButton("k2", "Unmute");
    struct Case {
        const char *name;
        ManualToastAction *action;
        QString text;
        int extra;
        bool actionButton;
        bool closeButton;
    };
    // The extras repeat the bar's constants: 12 + 26 = 38 for the close button and 60 + 6 = 66 for
    // the action button. The cases with buttons use the long text, so there the minimum width
    // plays no part.
    const Case cases[] = {
        {"short text, no action", nullptr, "hi", 0, false, false},
        {"long text, no action", nullptr, longText, 0, false, false},
        {"close button only", &closeOnly, longText, 38, false, true},
        {"action and close buttons", &withButton, longText, 38 + 66, true, true},
    };
    for (const Case &c : cases) {
        TipBarBase tip(&anchor, 20, 0, c.action);
        tip.setText(c.text);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        // Measured in whole-pixel advances.
        EXPECT_TRUE(tip.findChild<QLabel *>("tipTextLabel")->font().styleStrategy() & QFont::ForceIntegerMetrics)
            << c.name;
        QT_WARNING_POP
        const int expected = qMax(textWidth(tip, c.text) + 80, 200) + c.extra;
        // For "hi" the text part stays at the minimum, so the expected size is 200 by 36.
        EXPECT_EQ(tip.size(), QSize(expected, 36)) << c.name;
        EXPECT_EQ(tip.findChild<QPushButton *>("tipActionButton") != nullptr, c.actionButton) << c.name;
        EXPECT_EQ(tip.findChild<QPushButton *>("tipCloseButton") != nullptr, c.closeButton) << c.name;
    }
}

TEST_F(TipBarBaseTest, PositionIsCentredOverTheAnchorWithoutClamping)
{
    struct Case {
        int anchorWidth;
        int offset;
    };
    // With the bar at 200 and the anchor's left edge at 200, the cases give x = 500, 380, 160 and
    // 1640. The third starts left of its anchor: (120 - 200) / 2 = -40.
    for (const Case &c : {Case{800, 0}, Case{800, -120}, Case{120, 0}, Case{3000, 40}}) {
        anchor.resize(c.anchorWidth, 500);
        TipBarBase tip(&anchor, 64, 0, nullptr);
        // No text is set yet, so this only stores the offset; setText then places the bar with it.
        tip.setHorizontalOffset(c.offset);
        tip.setText("short");
        // Truncated toward zero, so a narrow anchor gives a negative x.
        const int x = (c.anchorWidth - 200) / 2 + c.offset;
        EXPECT_EQ(tip.pos(), QPoint(200 + x, 100 + 64)) << c.anchorWidth;
    }
    TipBarBase tip(&anchor, 0, 0, nullptr);
    tip.setText("short");
    // With a text in place the new row moves the bar at once, to 100 + 108 = 208.
    tip.setPosY(108);
    EXPECT_EQ(tip.y(), 100 + 108);
}

TEST_F(TipBarBaseTest, ButtonsReachTheAction)
{
    ManualToastAction action("micDeviceMuteAction", "Unmute");
    // Sets the flag by hand, as no manager takes part; otherwise the checks of isShown would start
    // from false.
    action.setShown();
    QSignalSpy done(&action, &ManualToastAction::signal_doAction);
    QSignalSpy closed(&action, &ManualToastAction::signal_close);
    TipBarBase tip(&anchor, 20, 0, &action);
    tip.showTip(true, "microphoneIsMuted");
    EXPECT_TRUE(tip.isVisible());

    tip.findChild<QPushButton *>("tipActionButton")->click();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(closed.count(), 0);
    // The action button only reports the click. The flag stays set, and closing is left to whoever
    // handles the signal.
    EXPECT_TRUE(action.isShown());

    // The close button goes through the action's close, which clears the flag and emits
    // signal_close with the action itself.
    tip.findChild<QPushButton *>("tipCloseButton")->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).value<ManualToastAction *>(), &action);
    EXPECT_FALSE(action.isShown());
}

TEST_F(TipBarBaseTest, ClearTipHidesAndEmptiesTheToast)
{
    TipBarBase tip(&anchor, 20, 0, nullptr);
    // Shown and filled first, so that each check below sees a real change.
    tip.showTip(true, "reconnecting");
    tip.clearTip();
    EXPECT_TRUE(tip.isHidden());
    EXPECT_TRUE(tip.text().isEmpty());
    EXPECT_TRUE(tip.findChild<QLabel *>("tipTextLabel")->text().isEmpty());
}

TEST_F(TipBarBaseTest, ADeletedActionLeavesTheButtonsHarmless)
{
    auto action = std::make_unique<ManualToastAction>("k", "Go");
    TipBarBase tip(&anchor, 20, 0, action.get());
    tip.setText("x");
    QPushButton *button = tip.findChild<QPushButton *>("tipActionButton");
    // The bar does not own the action and stays alive after it; both slots then find a null
    // pointer.
    action.reset();
    button->click();
    tip.findChild<QPushButton *>("tipCloseButton")->click();
    // Getting here without a crash is the whole result.
    SUCCEED();
}

} // namespace
