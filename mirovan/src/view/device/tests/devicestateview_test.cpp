// The device tab: icon, underline and result badge by state, read back by pixels; selected and
// highlighted exclude each other; hovering a selected or disabled tab changes nothing.
#include "view/device/DeviceStateView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

const QColor kLine(0x5f, 0xa2, 0xee);

QColor at(QWidget &widget, int x, int y)
{
    return QColor(widget.grab().toImage().pixel(x, y));
}

QLabel *label(DeviceStateView &tab, const char *name)
{
    return tab.findChild<QLabel *>(name);
}

} // namespace

TEST(DeviceStateViewTest, SelectionUnderlinesAndTheBadgeShowsTheResult)
{
    DeviceStateView tab(2);
    tab.show();
    EXPECT_NE(at(tab, 45, 84), kLine);
    tab.setTestState(2);
    tab.setSelected(true);
    EXPECT_EQ(at(tab, 45, 84), kLine);
    // The failure badge (red) over the lower right of the icon, in its hover form.
    EXPECT_EQ(at(tab, 49 + 18, 21 + 18), QColor(245, 34, 45));
    EXPECT_TRUE(label(tab, "deviceIconLabel")->styleSheet().contains("icon_microphone_hover"));

    tab.setHighlighted(true);
    EXPECT_FALSE(tab.isSelected());
    EXPECT_NE(at(tab, 45, 84), kLine);
    EXPECT_TRUE(label(tab, "deviceIconLabel")->styleSheet().contains("icon_microphone_hover"));
    tab.setTestState(1);
    EXPECT_EQ(at(tab, 49 + 18, 21 + 18), QColor(82, 196, 26));
    tab.setTestState(0);
    EXPECT_NE(at(tab, 49 + 18, 21 + 18), QColor(82, 196, 26));
}

TEST(DeviceStateViewTest, HoverChangesOnlyAPlainEnabledTab)
{
    DeviceStateView tab(1);
    tab.show();
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tab, &enter);
    EXPECT_TRUE(label(tab, "deviceIconLabel")->styleSheet().contains("icon_camera_hover"));
    QCoreApplication::sendEvent(&tab, &leave);
    EXPECT_EQ(label(tab, "deviceIconLabel")->styleSheet(), "image: url(':/icon/images/icon_camera');");
    tab.setEnabled(false);
    QCoreApplication::sendEvent(&tab, &enter);
    EXPECT_EQ(label(tab, "deviceIconLabel")->styleSheet(), "image: url(':/icon/images/icon_camera');");
    tab.setEnabled(true);
    tab.setSelected(true);
    QCoreApplication::sendEvent(&tab, &leave);
    EXPECT_TRUE(label(tab, "deviceIconLabel")->styleSheet().contains("icon_camera_hover"));
}
