// The page bars a document's container makes: a slide show's and an H5 page's bar carries its
// turning buttons and page field from the start (an empty bar left the teacher no way to turn
// pages), and an H5 page's scroll bar its style. An H5 page's refresh bar reloads the page when
// the page itself asks to retry (nothing did before) and sits in its host only while in front.
#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/tests/SessionFixture.h"
#include "docmanager/DocContainer.h"
#include "TestSupport.h"
#include "utils/utility/Utility.h"
#include "view/pagecontrol/PageBarFactory.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class PageBars : public sessiontest::SessionFixture
{
};

TEST_F(PageBars, AContainerWithPagesMakesItsBarWithButtonsAndPageField)
{
    joinClass(QStringLiteral("teacher"), QStringLiteral("t1"));
    const struct
    {
        const char *name;
        int type;
        bool scrolls;
    } cases[] = {{"http://127.0.0.1:9/courseware/index.html", DocType::H5Courseware, true},
                 {"deck.pptx", DocType::PowerPoint, false}};
    QWidget area, barHost, scrollHost;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocContainer container(QStringLiteral("d1"), &area, &barHost, &scrollHost, QLatin1String(c.name), c.type, QString(),
                               PageBarFactory::shared());
        QWidget *bar = container.pageControlBar();
        ASSERT_NE(bar, nullptr);
        for (const char *button : {"toFirstPage", "toPreviousPage", "toNextPage", "toLastPage"})
            EXPECT_NE(bar->findChild<QPushButton *>(QLatin1String(button)), nullptr) << button;
        EXPECT_NE(bar->findChild<QLineEdit *>(QStringLiteral("pageEdit")), nullptr);
        if (c.scrolls) {
            ASSERT_NE(container.scrollBar(), nullptr);
            EXPECT_FALSE(container.scrollBar()->styleSheet().isEmpty());
        }
    }
}

TEST_F(PageBars, AnH5PageReloadsOnItsRetryAndShowsItsRefreshBarOnlyWhileInFront)
{
    joinClass(QStringLiteral("teacher"), QStringLiteral("t1"));
    QWidget area, barHost, scrollHost, topHost;
    DocContainer deck(QStringLiteral("d0"), &area, &barHost, &scrollHost, QStringLiteral("deck.pptx"), DocType::PowerPoint,
                      QString(), PageBarFactory::shared());
    EXPECT_EQ(deck.topControlBar(), nullptr);

    DocContainer page(QStringLiteral("d1"), &area, &barHost, &scrollHost,
                      QStringLiteral("http://127.0.0.1:9/courseware/index.html"), DocType::H5Courseware, QString(),
                      PageBarFactory::shared());
    QWidget *bar = page.topControlBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->findChild<QPushButton *>(QStringLiteral("refresh")), nullptr);
    EXPECT_EQ(bar->parentWidget(), nullptr);

    qortest::LogCapture log;
    QSignalSpy reopened(page.adapter(), &SlideAdapter::signal_slideOpened);
    emit page.adapter()->signal_retry();
    EXPECT_TRUE(log.contains(QStringLiteral("SlideTopControlBar::slot_btnRefresh()")));
    ASSERT_FALSE(reopened.isEmpty());
    EXPECT_FALSE(reopened.last().first().toBool());

    page.setTopControlBarHost(&topHost);
    page.attachToContainer();
    EXPECT_EQ(bar->parentWidget(), &topHost);
    EXPECT_TRUE(bar->isVisibleTo(&topHost));
    EXPECT_TRUE(log.contains(QStringLiteral("DocContainer::attachToContainer, attach topcontrolbar")));
    page.detachToContainer();
    EXPECT_EQ(bar->parentWidget(), nullptr);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(topHost.layout(), nullptr);
}

} // namespace
