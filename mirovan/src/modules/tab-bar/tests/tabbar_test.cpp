/*
 * Drives a real TabBarWidget through its public calls, button clicks and signals. The fixture
 * listens to the bar's three signals and, for selection and closing, records the bar's state at
 * the moment of the signal, so the tests can check the order of announcing and changing as well as
 * the result. The scrolling tests first bring the scroll area to a known height, because the
 * expected positions follow from 158 px per tab.
 */
#include "modules/tab-bar/TabBarShadow.h"
#include "modules/tab-bar/TabBarWidget.h"
#include "modules/tab-bar/TabItemWidget.h"

#include "TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TabBarTest : public ::testing::Test
{
protected:
    TabBarWidget bar;
    QStringList changes, closes;
    int newBoards = 0;

    void SetUp() override
    {
        QObject::connect(&bar, &TabBarWidget::signal_currentChanged, [this](QString id) {
            // Emitted before the tab is drawn as selected.
            changes << id + (bar.currentTab() == id ? "!" : "");
        });
        // An id followed by "!" would mean the tab was still in the bar when its closing was
        // announced.
        QObject::connect(&bar, &TabBarWidget::signal_tabClose, [this](QString id) {
            closes << id + (bar.contains(id) ? "!" : "");
        });
        QObject::connect(&bar, &TabBarWidget::signal_newWhiteBoard, [this] { ++newBoards; });
    }
    // The ids come from the current count, so they are new only while the list has no gaps: with
    // d1 and d2 left after a removal, the next id would be d2 and be refused.
    void add(int n)
    {
        for (int i = 0; i < n; ++i)
            bar.addTab(QString("d%1").arg(bar.count()), QString("Doc %1").arg(bar.count()), false);
    }
    // Sizes the strip so that its scroll area is the given height.
    void showWithScrollArea(int height)
    {
        bar.show();
        auto *area = scrollArea();
        // A resize can show or hide the scroll buttons, which changes the area again, hence up to
        // three tries.
        for (int i = 0; i < 3 && area->height() != height; ++i) {
            bar.resize(26, bar.height() + height - area->height());
            QApplication::processEvents();
        }
        // A failed ASSERT ends only this helper, not the calling test.
        ASSERT_EQ(area->height(), height);
    }
    QScrollArea *scrollArea() const { return bar.findChild<QScrollArea *>("tab_bar_scroll_area"); }
    QPushButton *button(const char *name) const { return bar.findChild<QPushButton *>(name); }
    QPushButton *closeOf(int index) const { return bar.tabAt(index)->closeButton(); }
    // Runs the deletions queued by deleteLater() without an event loop.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(TabBarTest, DuplicateIdChangesNothing)
{
    EXPECT_TRUE(bar.addTab("a", "First", true));
    EXPECT_FALSE(bar.addTab("a", "Other", true));
    EXPECT_EQ(bar.count(), 1);
    EXPECT_EQ(bar.tabAt(0)->title(), "First");
    EXPECT_EQ(bar.tabAt(0)->toolTip(), "First");
}

// The bar is not shown here, so isVisible() would be false for each close button; isHidden() still
// singles out the one hidden explicitly.
TEST_F(TabBarTest, FirstTabHasNoCloseButtonLaterOnesShowItSelected)
{
    add(3);
    EXPECT_TRUE(closeOf(0)->isHidden());
    EXPECT_FALSE(closeOf(1)->isHidden());
    bar.setCurrentTab("d1");
    EXPECT_TRUE(bar.tabAt(1)->getStyleMode());
    EXPECT_TRUE(closeOf(1)->styleSheet().startsWith("QPushButton{border-image: url(':/icon/images/tab_bar_close_button.png')"));
    EXPECT_TRUE(closeOf(2)->styleSheet().startsWith("QPushButton{border-image: url('')"));
}

TEST_F(TabBarTest, RemovalKeepsAValidSelection)
{
    struct Case
    {
        int tabs;
        QString selected, removed, then;
        unsigned index;
    };
    const QList<Case> cases{
        {4, "d2", "d0", "d2", 1}, // before the selected one: same document
        {4, "d1", "d1", "d2", 1}, // the selected one: the one after it
        {3, "d2", "d2", "d1", 1}, // the selected last one: the new last one
        {1, "d0", "d0", "", 0},   // the only one: nothing selected
        {3, "d0", "zz", "d0", 0}, // unknown id: nothing changes
    };
    for (const Case &c : cases) {
        bar.clear();
        add(c.tabs);
        bar.setCurrentTab(c.selected);
        EXPECT_TRUE(bar.removeTab(c.removed));
        EXPECT_EQ(bar.currentTab(), c.then) << c.removed.toStdString();
        EXPECT_EQ(bar.currentIndex(), c.index) << c.removed.toStdString();
        if (!c.then.isEmpty())
            EXPECT_TRUE(bar.tabAt(int(c.index))->getStyleMode());
    }
    // Selecting from code and removing a tab emit no signal_currentChanged.
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(TabBarTest, ClosingATabRemovesItBeforeAnnouncing)
{
    add(3);
    QPointer<TabItemWidget> tab = bar.tabAt(1);
    // The clicked button belongs to the tab being removed, so the tab must outlive the click;
    // settle() then deletes it.
    closeOf(1)->click();
    EXPECT_EQ(closes, QStringList({"d1"}));
    EXPECT_EQ(bar.count(), 2);
    settle();
    EXPECT_TRUE(tab.isNull());
}

TEST_F(TabBarTest, ClickAnnouncesBeforeSelecting)
{
    add(2);
    bar.setCurrentTab("d0");
    bar.tabAt(1)->click();
    bar.tabAt(1)->click();
    // At the first click d0 is still current, so the id is plain; at the second d1 is already
    // current.
    EXPECT_EQ(changes, QStringList({"d1", "d1!"}));
    EXPECT_EQ(bar.currentTab(), "d1");
}

TEST_F(TabBarTest, ScrollButtonsAppearWhenTheTabsOutgrowTheStrip)
{
    showWithScrollArea(700);
    auto *shadow = bar.findChild<TabBarShadow *>();
    add(4); // 632 px
    EXPECT_TRUE(button("tab_bar_prev_button")->isHidden());
    EXPECT_TRUE(button("tab_bar_next_button")->isHidden());
    EXPECT_FALSE(shadow->showsBottomShadow());
    add(1); // 790 px
    QApplication::processEvents();
    EXPECT_FALSE(button("tab_bar_prev_button")->isHidden());
    EXPECT_FALSE(button("tab_bar_prev_button")->isEnabled());
    EXPECT_TRUE(button("tab_bar_next_button")->isEnabled());
    EXPECT_TRUE(shadow->showsBottomShadow());

    // The two buttons now take 50 px from the area: at 650 the range is 790 - 650 = 140, and the
    // step of 200 stops there.
    const int area = scrollArea()->height();
    button("tab_bar_next_button")->click();
    EXPECT_EQ(scrollArea()->verticalScrollBar()->value(), std::min(200, 790 - area));
    EXPECT_TRUE(button("tab_bar_prev_button")->isEnabled());
    EXPECT_FALSE(button("tab_bar_next_button")->isEnabled()); // the last tab's bottom is in view
    button("tab_bar_prev_button")->click();
    EXPECT_EQ(scrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(TabBarTest, SelectingAHiddenTabScrollsToIt)
{
    showWithScrollArea(500);
    add(8);
    bar.setCurrentTab("d7");
    // d7 begins at 1106, beyond the furthest position of the 1264 px list, so the view ends at the
    // maximum.
    EXPECT_EQ(scrollArea()->verticalScrollBar()->value(), scrollArea()->verticalScrollBar()->maximum());
    bar.setCurrentTab("d0");
    EXPECT_EQ(scrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(TabBarTest, FiftyTabsDisableTheAddButton)
{
    add(49);
    bar.setCurrentTab("d0");
    button("tab_bar_add_button")->click();
    EXPECT_EQ(newBoards, 1);
    add(1);
    bar.setCurrentTab("d0");
    EXPECT_FALSE(button("tab_bar_add_button")->isEnabled());
    // Calls the slot directly, past the disabled button, to reach its own count check.
    QMetaObject::invokeMethod(&bar, "addButtonClicked");
    EXPECT_EQ(newBoards, 1);
    bar.removeTab("d49");
    EXPECT_TRUE(button("tab_bar_add_button")->isEnabled());
}

TEST_F(TabBarTest, LongTitlesAreElidedWithTheFullTitleInTheToolTip)
{
    const QString title = "A very long document title that does not fit";
    bar.addTab("a", title, true);
    const QString shown = TabItemWidget::elidedTitle(title, bar.tabAt(0)->font());
    EXPECT_NE(shown, title);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_LE(bar.tabAt(0)->fontMetrics().horizontalAdvance(shown), 115);
    EXPECT_EQ(bar.tabAt(0)->toolTip(), title);
}

// After clear() the next tab counts as the first again and gets no visible close button, while the
// old id stays current until something is selected.
TEST_F(TabBarTest, ClearKeepsTheSelectionFields)
{
    add(3);
    bar.setCurrentTab("d2");
    bar.clear();
    EXPECT_EQ(bar.count(), 0);
    EXPECT_EQ(bar.currentTab(), "d2");
    EXPECT_TRUE(bar.addTab("d0", "again", true));
    EXPECT_TRUE(bar.tabAt(0)->closeButton()->isHidden());
}

} // namespace
