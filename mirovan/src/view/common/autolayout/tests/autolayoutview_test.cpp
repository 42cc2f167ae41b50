#include "view/common/autolayout/AutoLayoutView.h"

#include "tests/ContextFixture.h"
#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimerEvent>
#include <memory>

namespace {

class AutoLayoutViewTest : public contexttest::ContextFixture
{
protected:
    std::unique_ptr<AutoLayoutView> view;
    // The arrangement switches only over a stage.
    QFrame stage;

    void SetUp() override
    {
        ContextFixture::SetUp();
        UISettings::instance()->setLanguage("en");
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        start();
        signIn("teacher", "t1");
        FloatPreviewAutoAdjustMgr::instance()->setModeFlag(false);
        stage.setObjectName("sliderFrame");
        stage.resize(1200, 600);
        FloatPreviewAutoAdjustMgr::instance()->setStageOverride(&stage);
    }
    void TearDown() override
    {
        FloatPreviewAutoAdjustMgr::instance()->setStageOverride(nullptr);
        view.reset();
        ContextFixture::TearDown();
    }
    void enter(const char *category)
    {
        enterClass({{"id", "c1"}, {"category", category}, {"institutionId", 5}});
    }
    AutoLayoutView *build()
    {
        view = std::make_unique<AutoLayoutView>();
        view->initView();
        return view.get();
    }
    static bool selected(QPushButton *button) { return button->styleSheet().startsWith("QPushButton{border:none;border-radius"); }
    void fireHideTimer()
    {
        QTimerEvent event(view->hideTimerId());
        QApplication::sendEvent(view.get(), &event);
    }
};

TEST_F(AutoLayoutViewTest, StartsFreeWithoutSavedChoice)
{
    enter("1vsN");
    build();
    EXPECT_FALSE(view->isAutoAdjust());
    EXPECT_EQ(view->size(), QSize(250, 42));
    EXPECT_TRUE(view->isTopLevelWindow());
    EXPECT_EQ(view->freeButton()->text(), "Free");
    EXPECT_EQ(view->adaptiveButton()->text(), "Adaptive");
    EXPECT_TRUE(selected(view->freeButton()));
    EXPECT_FALSE(selected(view->adaptiveButton()));
    // The hover rule of the unselected button is a valid colour.
    EXPECT_TRUE(view->adaptiveButton()->styleSheet().contains(
        "QPushButton:hover{border:none;color:#fefefe;background:#5fa2ee;"));
}

TEST_F(AutoLayoutViewTest, SavedAdaptiveChoiceIsLoadedWithoutRearranging)
{
    enter("1vsN");
    context()->setRuntimeValue("c1_5autoAjust", "LayoutAdjust");
    qortest::LogCapture log;
    build();
    EXPECT_TRUE(view->isAutoAdjust());
    EXPECT_TRUE(selected(view->adaptiveButton()));
    EXPECT_FALSE(selected(view->freeButton()));
    EXPECT_TRUE(FloatPreviewAutoAdjustMgr::instance()->isAutoAdjustOn());
    EXPECT_FALSE(log.contains("FloatPreviewAutoAdjustMgr::setIsAutoAdjustOn"));
}

TEST_F(AutoLayoutViewTest, ClickingAnotherChoiceAnnouncesRearrangesAndSaves)
{
    enter("smallClass");
    build();
    QSignalSpy announced(NotificationCenter::instance(), &NotificationCenter::signal_AutoAdjustLayoutStatuChange);
    {
        qortest::LogCapture log;
        view->adaptiveButton()->click();
        EXPECT_TRUE(log.contains("FloatPreviewAutoAdjustMgr::setIsAutoAdjustOn"));
        EXPECT_TRUE(log.contains("AutoLayoutView::setAutoAdjust bisAutoAdjust: true"));
    }
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toBool(), true);
    EXPECT_TRUE(view->isAutoAdjust());
    EXPECT_TRUE(FloatPreviewAutoAdjustMgr::instance()->isAutoAdjustOn());
    EXPECT_TRUE(selected(view->adaptiveButton()));
    EXPECT_EQ(context()->getRuntimeValue("c1_5autoAjust"), "LayoutAdjust");

    // The chosen button again: no announcement, no rearranging, but saved once more.
    context()->setRuntimeValue("c1_5autoAjust", "");
    {
        qortest::LogCapture log;
        view->adaptiveButton()->click();
        EXPECT_FALSE(log.contains("FloatPreviewAutoAdjustMgr::setIsAutoAdjustOn"));
    }
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(context()->getRuntimeValue("c1_5autoAjust"), "LayoutAdjust");

    view->freeButton()->click();
    ASSERT_EQ(announced.count(), 2);
    EXPECT_EQ(announced.at(1).at(0).toBool(), false);
    EXPECT_EQ(context()->getRuntimeValue("c1_5autoAjust"), "LayoutFree");
    EXPECT_FALSE(FloatPreviewAutoAdjustMgr::instance()->isAutoAdjustOn());
}

TEST_F(AutoLayoutViewTest, ShownOnlyInOneToManyAndSmallClasses)
{
    struct Case
    {
        const char *category;
        bool shown;
    } cases[] = {{"1vsN", true}, {"smallClass", true}, {"largeClass", false}, {"1vs1", false}};
    enter("1vsN");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        context()->setClassMode(c.category);
        build();
        view->showView();
        EXPECT_EQ(view->isVisible(), c.shown);
        EXPECT_EQ(view->hideTimerId() != 0, c.shown);
    }
}

TEST_F(AutoLayoutViewTest, HidesAfterTheCursorLeftButNotDuringASeatDrag)
{
    enter("1vsN");
    build();
    view->showView();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(view.get(), &enter);
    EXPECT_EQ(view->hideTimerId(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_NE(view->hideTimerId(), 0);
    fireHideTimer();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->hideTimerId(), 0);

    // A drag shows the switch and keeps it up; its end starts the 5 s again.
    emit NotificationCenter::instance()->signal_FloatPreviewDragStatus(true);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->hideTimerId(), 0);
    view->showView();
    EXPECT_EQ(view->hideTimerId(), 0);
    emit NotificationCenter::instance()->signal_FloatPreviewDragStatus(false);
    EXPECT_NE(view->hideTimerId(), 0);
    EXPECT_TRUE(view->isVisible());
    fireHideTimer();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(AutoLayoutViewTest, WithoutClassTheChoiceLivesUnderTheEmptyKey)
{
    context()->setRuntimeValue("", "");
    build();
    EXPECT_FALSE(view->isAutoAdjust());
    view->adaptiveButton()->click();
    EXPECT_EQ(context()->getRuntimeValue(""), "LayoutAdjust");
}

} // namespace
