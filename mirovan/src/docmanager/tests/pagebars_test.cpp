// The page bars a document's container makes: a slide show's and an H5 page's bar carries its
// turning buttons and page field from the start (an empty bar left the teacher no way to turn
// pages), and an H5 page's scroll bar its style.
#include "adapter/imsession/tests/SessionFixture.h"
#include "docmanager/DocContainer.h"
#include "utils/utility/Utility.h"
#include "view/pagecontrol/PageBarFactory.h"

#include <QLineEdit>
#include <QPushButton>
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

} // namespace
