#include "view/newcomerguid/NewcomerGuid.h"

#include "tests/ContextFixture.h"

#include <QPushButton>
#include <QTest>

namespace {

class NewcomerGuidTest : public contexttest::ContextFixture
{
protected:
    NewcomerGuid guide;
    const QRect area{100, 50, 600, 400};

    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
    }
    void inClassOf(const char *category)
    {
        context()->clearCurentClass();
        signIn("student", "s1");
        enterClass({{"id", "c1"}, {"category", category}});
    }
    NewComerGuidMidLayer *layer() const { return guide.middleLayer(); }
    QPixmap bubblePicture(const char *name) const { return QPixmap(QString(":/bkg/images/newcomerGuid/1v1/") + name); }
};

TEST_F(NewcomerGuidTest, TheButtonWalksThroughTheTargetsCyclically)
{
    inClassOf("1vs1");
    guide.addTargetRect(QRect(0, 0, 1, 1)); // before the layer exists: nothing
    guide.setGuideGeometry(area);
    ASSERT_NE(layer(), nullptr);
    EXPECT_EQ(layer()->geometry(), area);
    guide.addTargetRect(QRect(120, 60, 100, 40));
    guide.addTargetRect(QRect(600, 70, 80, 30));
    guide.show();
    guide.showStep(0);
    QList<int> steps;
    for (int i = 0; i < 4; ++i) {
        layer()->tipBubble()->button()->click();
        steps << layer()->currentStep();
    }
    EXPECT_EQ(steps, QList<int>({1, 0, 1, 0}));
}

TEST_F(NewcomerGuidTest, BubblePlacesOfTheOneToOneSteps)
{
    inClassOf("1vs1");
    guide.setGuideGeometry(area);
    guide.show();
    const QPixmap first = bubblePicture("1");
    const QPixmap second = bubblePicture("2");
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    struct Case
    {
        QRect target;
        int step;
        QRect bubble;
        QPoint button;
    };
    const QPoint origin = layer()->mapToGlobal(QPoint(0, 0));
    const QList<Case> cases{
        {QRect(120, 60, 100, 40), 0, QRect(origin.x() + 46, origin.y() + 74, first.width(), first.height() + 99),
         QPoint(70, first.height() + 39)},
        {QRect(120, 60, 100, 100), 0, QRect(origin.x() + 46, origin.y() + 100, first.width(), first.height() + 99),
         QPoint(70, first.height() + 39)},
        {QRect(600, 70, 80, 30), 1, QRect(200, origin.y() + 25, second.width(), second.height() + 110),
         QPoint(0, second.height() + 50)},
    };
    for (const Case &c : cases) {
        NewcomerGuid fresh;
        fresh.setGuideGeometry(area);
        fresh.show();
        fresh.addTargetRect(c.target);
        fresh.addTargetRect(c.target);
        fresh.showStep(c.step);
        NewcomerGuidTipDlg *tip = fresh.middleLayer()->tipBubble();
        EXPECT_EQ(tip->geometry(), c.bubble) << c.step;
        EXPECT_EQ(tip->button()->pos(), c.button) << c.step;
        EXPECT_EQ(tip->button()->size(), QSize(180, 60));
    }
}

TEST_F(NewcomerGuidTest, OtherModesKeepTheTargetAndShowNoPicture)
{
    inClassOf("1vsN");
    guide.setGuideGeometry(area);
    guide.addTargetRect(QRect(120, 60, 100, 40));
    guide.show();
    guide.showStep(0);
    EXPECT_EQ(layer()->tipBubble()->geometry(), QRect(120, 60, 100, 40));
    EXPECT_TRUE(layer()->tipBubble()->picture().isNull());
}

TEST_F(NewcomerGuidTest, WithoutTargetsNothingChanges)
{
    inClassOf("1vs1");
    guide.setGuideGeometry(area);
    guide.show();
    layer()->OnNextClick();
    guide.showStep(0);
    EXPECT_EQ(layer()->currentStep(), 0);
    EXPECT_EQ(layer()->tipBubble(), nullptr);
}

TEST_F(NewcomerGuidTest, DimmingWithTheTargetCutOut)
{
    inClassOf("1vsN");
    guide.setGuideGeometry(area);
    guide.addTargetRect(QRect(300, 250, 80, 40)); // step 0: an ellipse around (300, 250)
    guide.addTargetRect(QRect(400, 100, 50, 50));
    guide.show();
    guide.showStep(0);
    QImage shown = layer()->grab().toImage();
    EXPECT_EQ(qAlpha(shown.pixel(5, 5)), 70);
    EXPECT_EQ(qAlpha(shown.pixel(300 - 100 + 10, 250 - 50 + 5)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(595, 395)), 70); // the far corner is dimmed too
    layer()->OnNextClick();
    shown = layer()->grab().toImage();
    EXPECT_EQ(qAlpha(shown.pixel(400 - 100 + 25, 100 - 50 + 25)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(300 - 100 + 10, 250 - 50 + 5)), 70);
}

} // namespace
