// Pictures of the classroom bars on a real X display, kept as artefacts for people to look at.
#include "view/headview/tests/HeaderFixture.h"

#include "controller/classcontroller/ClassController.h"
#include "controller/connectstatehandler/CommandController.h"
#include "model/ClassEntry.h"
#include "modules/tab-bar/TabBarWidget.h"
#include "modules/tab-bar/TabItemWidget.h"
#include "view/headview/ClassBoardActionFrame.h"
#include "view/headview/RyClassBoardHeaderBar.h"
#include "view/startclass/StartClassCenterView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using headertest::HeaderFixture;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class BarScreenshots : public HeaderFixture
{
};

QColor at(const QImage &picture, const QPoint &point)
{
    // QColor made from a pixel value drops the alpha, so the result compares equal to the opaque
    // colours the tests expect.
    return QColor(picture.pixel(point));
}

TEST_F(BarScreenshots, TeacherHeaderInEnglishAndChinese)
{
    for (const char *language : {"en", "ch"}) {
        // The language is set before the bar is made because setup() fetches the texts once. Each
        // round has its own bar, destroyed at the end of the loop body.
        setLanguage(language);
        enter("teacher", "1vsN", 2, {{"title", QStringLiteral("Geometry 7B 几何")}});
        setConfig("streamSessionEnabledAfterJoinClass", "true");
        RyClassBoardHeaderBar bar(mainWindow.get());
        bar.setup();
        bar.setGeometry(0, 0, 1280, 44);
        bar.show();
        context()->getClassController()->getCommandController()->setEnabled(false);
        context()->getClassController()->getCommandController()->setEnabled(true);
        ClassEntry *entry = context()->getCurrentClass();
        // 754 seconds are 12 minutes 34 seconds, so the clock in the picture has four different
        // digits.
        entry->setElapsedSeconds(754);
        bar.setCurrentClass(entry);
        bar.classStatusUpdated(entry);
        bar.actionFrame()->classStatusUpdated(entry);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
        const QImage picture = bar.grab().toImage();
        ASSERT_EQ(picture.size(), QSize(1280, 44));
        // The point lies in the 10-pixel gap before the first button, so it shows the bar's bare
        // background.
        EXPECT_EQ(at(picture, QPoint(2, 2)), QColor(69, 73, 97));
        const QPushButton *start = bar.findChild<QPushButton *>("startButton");
        EXPECT_EQ(start->text(), UISettings::instance()->getString("endClass"));
        // Three pixels below the top edge of the 28-pixel button the point is above the text, so
        // it shows the plain fill. Status 2 calls for the colour of the end button.
        EXPECT_EQ(at(picture, start->mapTo(&bar, QPoint(start->width() / 2, 3))), QColor(87, 93, 123)) << language;
        // Some of the title's pixels are lighter than the bar.
        const QLabel *title = bar.findChild<QLabel *>("classNameLabel");
        const QRect area(title->mapTo(&bar, QPoint(0, 0)), title->size());
        // The bar's background has a grey value of 75, and half-transparent white over it about
        // 165, so 120 separates text from background.
        int light = 0;
        for (int x = area.left(); x < area.right(); ++x)
            for (int y = area.top(); y < area.bottom(); ++y)
                light += qGray(picture.pixel(x, y)) > 120;
        EXPECT_GT(light, 20) << language;
        EXPECT_FALSE(qortest::saveArtefact(picture, QStringLiteral("header_teacher_%1").arg(language)).isEmpty());
    }
}

TEST_F(BarScreenshots, TabBar)
{
    QWidget host(mainWindow.get());
    host.setStyleSheet("background-color: rgb(69, 73, 97);");
    host.setGeometry(0, 0, 26, 700);
    auto *bar = new TabBarWidget(&host);
    bar->setGeometry(0, 0, 26, 700);
    // The ids run from d0 to d4, so selecting d1 selects the tab at index 1, and index 2 serves as
    // the unselected one.
    for (int i = 0; i < 5; ++i)
        bar->addTab(QString("d%1").arg(i), QString("Lesson page %1 with a long name").arg(i + 1), false);
    bar->setCurrentTab("d1");
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.get()));
    const QImage picture = host.grab().toImage();
    // The selected tab is blue, the others are the bar's colour.
    const QPoint selected = bar->tabAt(1)->mapTo(&host, QPoint(3, 80));
    const QPoint other = bar->tabAt(2)->mapTo(&host, QPoint(3, 80));
    // Only the blue channel is compared: the bar's own colour has 97 there, well under both
    // limits.
    EXPECT_GT(QColor(picture.pixel(selected)).blue(), 200);
    EXPECT_LT(QColor(picture.pixel(other)).blue(), 140);
    EXPECT_FALSE(qortest::saveArtefact(picture, "tab_bar").isEmpty());
}

TEST_F(BarScreenshots, StartClassView)
{
    setLanguage("ch");
    enter("teacher", "1vsN", 1);
    QWidget *anchor = new QWidget(mainWindow.get());
    // The anchor covers the window below the 44-pixel header: 720 - 44 = 676. The main window owns
    // it, so it outlives the view on the stack.
    anchor->setGeometry(0, 44, 1280, 676);
    StartClassCenterView view(anchor, mainWindow.get());
    view.setup();
    view.showStartClassBtn();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage picture = view.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(170, 84));
    // The same blue as the start colour of the button in the header bar.
    EXPECT_EQ(at(picture, QPoint(20, 27)), QColor(82, 128, 251));
    EXPECT_FALSE(qortest::saveArtefact(picture, "start_class_view").isEmpty());
}

} // namespace
