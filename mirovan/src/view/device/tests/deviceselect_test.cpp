// The device chooser's warning line by mute and enable state, its silent miss, and the change
// balloon's text, placement and close on deactivation.
#include "view/device/DeviceChangePopupView.h"
#include "view/device/DeviceSelectWidget.h"

#include "utils/uisettings/UISettings.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Sets the strings, backgrounds and language on the shared UISettings instance, which outlives a
// single test; the tests here choose their language themselves, so they do not depend on what ran
// before.
void english()
{
    UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
    UISettings::instance()->loadBackgrounds(":/json/scripts/background.json");
    UISettings::instance()->setLanguage("en");
}

} // namespace

TEST(DeviceSelectWidgetTest, MutedOrDisabledDevicesCannotBeChangedAndKeepTheirWarning)
{
    english();
    DeviceSelectWidget chooser(nullptr, "microphone");
    chooser.setOptions({"m1", "m2"}, {"One", "Two"});
    EXPECT_EQ(chooser.currentOption(), "m1");
    // The first argument is muted and the second enabled: (true, true) gives the mute warning,
    // (false, false) the disabled one.
    chooser.setDeviceState(true, true);
    EXPECT_FALSE(chooser.comboBox()->isEnabled());
    EXPECT_EQ(chooser.hintText(), "It's muted and cannot be changed!");
    EXPECT_TRUE(chooser.isHintShown());
    // An error does not replace the warning while the device is muted.
    chooser.showError("Open failed");
    EXPECT_EQ(chooser.hintText(), "It's muted and cannot be changed!");
    chooser.setDeviceState(false, false);
    EXPECT_EQ(chooser.hintText(), "The Microphone is disabled by the system, please enable it!");
    // Neither muted nor disabled: the choice opens again, and from here an error text is shown.
    chooser.setDeviceState(false, true);
    EXPECT_TRUE(chooser.comboBox()->isEnabled());
    chooser.showError("Open failed");
    EXPECT_TRUE(chooser.isHintShown());
    // Setting the same usable state again still clears the error and hides the hint.
    chooser.setDeviceState(false, true);
    EXPECT_EQ(chooser.hintText(), "");
    EXPECT_FALSE(chooser.isHintShown());
}

TEST(DeviceSelectWidgetTest, TheDisabledWarningNamesTheDeviceInEitherLanguage)
{
    struct Case
    {
        const char *file;
        const char *language;
        const char *text;
    };
    for (const Case &c : QList<Case>{
             {":/json/scripts/string-en.json", "en", "The Microphone is disabled by the system, please enable it!"},
             {":/json/scripts/string-ch.json", "ch", "麦克风已被系统禁用，请尽快开启设备以免影响您使用!"}}) {
        UISettings::instance()->loadStrings(c.file, c.language);
        UISettings::instance()->setLanguage(c.language);
        DeviceSelectWidget chooser(nullptr, "microphone");
        chooser.setDeviceState(false, false);
        EXPECT_EQ(chooser.hintText(), QString::fromUtf8(c.text)) << c.language;
    }
    // The loop ends in Chinese on the shared instance, so English is put back.
    english();
}

TEST(DeviceSelectWidgetTest, ReportsChoicesAndIgnoresUnknownIds)
{
    english();
    DeviceSelectWidget chooser(nullptr, "camera");
    chooser.setOptions({"c1", "c2"}, {"One", "Two"});
    QSignalSpy changed(&chooser, &DeviceSelectWidget::signal_optionChanged);
    // An id missing from the list keeps the selection and emits nothing, so the next size of 1
    // counts only the move to "c2".
    chooser.setCurrentOption("c9");
    EXPECT_TRUE(changed.isEmpty());
    chooser.setCurrentOption("c2");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "c2");
    // With an empty list the current option is an empty string, not the last id.
    chooser.setOptions({}, {});
    EXPECT_EQ(chooser.currentOption(), "");
}

TEST(DeviceChangePopupTest, NamesTheKindAndCountAndClosesWhenDeactivated)
{
    english();
    QWidget host;
    host.resize(600, 200);
    auto *anchor = new QWidget(&host);
    anchor->setGeometry(100, 50, 300, 40);
    host.show();
    // The popup deletes itself when it closes, so it lives on the heap and a QPointer tells when
    // it is gone.
    QPointer<DeviceChangePopupView> popup = new DeviceChangePopupView(&host);
    popup->initView("microphone", 3);
    EXPECT_EQ(popup->findChild<QLabel *>("deviceChangePopHintLabel")->text(),
              "There are 3 Microphones, please click to try another one");
    // Without an anchor there is nowhere to place it, and it stays hidden.
    popup->showBelow(nullptr);
    EXPECT_FALSE(popup->isVisible());
    popup->showBelow(anchor);
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    // The popup is 452 wide and ends 6 past the anchor's right edge, directly under its height of
    // 40. An anchor starting at screen x 500 puts it at 500 + 300 - 452 + 6 = 354.
    EXPECT_EQ(popup->pos(), QPoint(corner.x() + 300 - 452 + 6, corner.y() + 40));
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(popup.data(), &deactivate);
    // No event loop runs here, so the deferred deletion has to be delivered by hand before the
    // pointer is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST(DeviceChangePopupTest, ChineseHintNamesTheKindAtEachPlaceAndTheFrameTakesItsBackground)
{
    UISettings::instance()->loadStrings(":/json/scripts/string-ch.json", "ch");
    UISettings::instance()->loadBackgrounds(":/json/scripts/background.json");
    UISettings::instance()->setLanguage("ch");
    DeviceChangePopupView popup;
    popup.initView("microphone", 3);
    EXPECT_EQ(popup.findChild<QLabel *>("deviceChangePopHintLabel")->text(),
              QString::fromUtf8("有3个麦克风，请点击上面的设备选择框选择其它麦克风试试"));
    EXPECT_TRUE(popup.findChild<QFrame *>("deviceChangePopFrame")
                    ->styleSheet()
                    .contains("bg_device_change_hint_pop.png"));
    EXPECT_EQ(popup.size(), QSize(452, 45));
}
