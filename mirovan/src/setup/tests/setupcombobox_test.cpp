// The settings combo box: silent fill and select, a user's pick reported (again for the same
// entry), duplicate data, clearing, and the hover property of its entries.
#include "setup/qSetupCombobox.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

QPushButton *entry(qSetupCombobox &combo, int index)
{
    auto *action = qobject_cast<QWidgetAction *>(combo.menu()->actions().value(index));
    return action ? qobject_cast<QPushButton *>(action->defaultWidget()) : nullptr;
}

} // namespace

TEST(SetupComboboxTest, OnlyAUsersPickIsReported)
{
    qSetupCombobox combo;
    QSignalSpy changed(&combo, &qSetupCombobox::signal_currentIndexChanged);
    combo.addItem("Camera A", "cam-a");
    combo.addItem("Camera B", "cam-b");
    EXPECT_EQ(combo.text(), "Camera A");  // the first entry is shown
    EXPECT_EQ(combo.currentData(), "");   // but not chosen
    combo.setCurrentData("cam-b");
    EXPECT_EQ(combo.text(), "Camera B");
    EXPECT_EQ(combo.currentData(), "cam-b");
    EXPECT_TRUE(entry(combo, 1)->isChecked());
    EXPECT_FALSE(entry(combo, 0)->isChecked());
    EXPECT_TRUE(changed.isEmpty());

    entry(combo, 0)->click();  // released triggers the entry's action
    EXPECT_EQ(combo.currentData(), "cam-a");
    EXPECT_EQ(combo.text(), "Camera A");
    entry(combo, 0)->click();
    EXPECT_EQ(changed.size(), 2);
}

TEST(SetupComboboxTest, DuplicateDataAndClear)
{
    qSetupCombobox combo;
    combo.addItem("One", "id");
    combo.addItem("Two", "id");
    combo.setCurrentData("id");
    EXPECT_EQ(combo.text(), "Two");
    combo.clear();
    EXPECT_EQ(combo.currentData(), "");
    EXPECT_TRUE(combo.menu()->actions().isEmpty());
    combo.setCurrentData("id");
    EXPECT_EQ(combo.currentData(), "");
    EXPECT_EQ(combo.text(), "Two");  // the last text stays
}

TEST(SetupComboboxTest, EntriesFollowTheHover)
{
    qSetupCombobox combo;
    combo.addItem("One", "1");
    QPushButton *button = entry(combo, 0);
    QHoverEvent enter(QEvent::HoverEnter, QPointF(2, 2), QPointF(-1, -1));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(button->property("hovered").toString(), "true");
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(2, 2));
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->property("hovered").toString(), "false");
}
