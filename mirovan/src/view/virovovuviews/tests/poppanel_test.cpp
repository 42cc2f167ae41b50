// The tool pop-out panels alone: what a press reports, colours by value, losing activation, and
// the eraser and insert panels by role, class mode and language.
#include "tests/ContextFixture.h"
#include "TestSupport.h"
#include "mirovan/ReportBeacons.h"
#include "view/virovovuviews/VirovovuPopFrame.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PopPanelTest : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
    }
    static void click(VirovovuPopFrame &panel, const char *name)
    {
        QPushButton *button = panel.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
};

} // namespace

// Every press tells the tool bar; only a press that changes the tool is reported, while widths
// and colours are compared with the tool's name and so always reported.
TEST_F(PopPanelTest, APressIsReportedOnlyWhenItChangesTheChoice)
{
    ReportBeacons beacons;
    VirovovuPopFrame pen(VirovovuPopFrame::PenPanel, nullptr);
    pen.show();
    QSignalSpy presses(&pen, &VirovovuPopFrame::signal_popBtnClick);
    click(pen, "popPenButton"); // the current shape
    click(pen, "popLineButton");
    click(pen, "popRudeButton_3");
    click(pen, "popBlueButton");
    ASSERT_EQ(presses.count(), 4);
    EXPECT_EQ(presses.at(0).at(0).toString(), "popPenButton");
    ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("btn_name", "popBlueButton").isEmpty(); }, 10000));
    EXPECT_TRUE(beacons.with("btn_name", "popPenButton").isEmpty());
    EXPECT_EQ(beacons.with("btn_name", "popLineButton").size(), 1);
    EXPECT_EQ(beacons.with("btn_name", "popRudeButton_3").size(), 1);
    EXPECT_EQ(pen.currentCheckedTool(), "popLineButton");
    EXPECT_EQ(pen.currentWidth(), "popRudeButton_3");
    EXPECT_EQ(pen.currentColor(), "popBlueButton");
}

// A colour value names its button only when opaque; a name names one only when it is a colour's.
TEST_F(PopPanelTest, ColoursByValueNeedFullAlphaAndByNameAColourButton)
{
    VirovovuPopFrame text(VirovovuPopFrame::TextPanel, nullptr);
    const struct
    {
        QRgb value;
        const char *expected;
    } values[] = {
        {0xFF8D6FC6u, "popPurpleButton"},
        {0xFF00AFE9u, "popBlueButton"},
        {0x008D6FC6u, "popWhiteButton"}, // transparent purple is no listed colour
        {0x808D6FC6u, "popWhiteButton"},
    };
    for (const auto &c : values) {
        text.selectColorByValue(c.value);
        EXPECT_EQ(text.currentColor(), c.expected) << std::hex << c.value;
        EXPECT_TRUE(text.findChild<QPushButton *>(c.expected)->isChecked()) << std::hex << c.value;
    }
    text.selectColorByName("popTextButton_2");
    EXPECT_EQ(text.currentColor(), "popWhiteButton");
    EXPECT_EQ(text.currentCheckedTool(), "popTextButton_1") << "a tool's name checks no tool";
}

TEST_F(PopPanelTest, LosingActivationHidesThePanelAndTellsTheBar)
{
    VirovovuPopFrame pen(VirovovuPopFrame::PenPanel, nullptr);
    pen.show();
    ASSERT_TRUE(pen.isVisible());
    QSignalSpy hidden(&pen, &VirovovuPopFrame::signal_hide);
    QEvent deactivate(QEvent::WindowDeactivate);
    EXPECT_TRUE(QCoreApplication::sendEvent(&pen, &deactivate));
    EXPECT_FALSE(pen.isVisible());
    EXPECT_EQ(hidden.count(), 1);
}

TEST_F(PopPanelTest, AStudentsEraserPanelHoldsOnlyTheSmartEraser)
{
    signIn(QStringLiteral("student"), QStringLiteral("s1"));
    VirovovuPopFrame eraser(VirovovuPopFrame::EraserPanel, nullptr);
    EXPECT_EQ(eraser.size(), QSize(96, 48));
    EXPECT_NE(eraser.findChild<QPushButton *>("smartEraserButton"), nullptr);
    EXPECT_EQ(eraser.findChild<QPushButton *>("clearButton"), nullptr);
}

TEST_F(PopPanelTest, AnEnglishInsertPanelIs176WideAndTallerWithTheScanUpload)
{
    const struct
    {
        const char *category;
        int height;
        bool scanUpload;
    } cases[] = {{"largeClass", 122, false}, {"1vsN", 154, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.category);
        service->largeClassLines = QStringLiteral("{\"classKey\":\"1\"}"); // a large class needs its lines
        enterClass({{"id", "c1"}, {"category", c.category}, {"teacher_id", "t1"}, {"status", 2}});
        ASSERT_TRUE(context()->setLanguage(QStringLiteral("en")));
        VirovovuPopFrame insert(VirovovuPopFrame::InsertPanel, nullptr);
        EXPECT_EQ(insert.size(), QSize(176, c.height));
        EXPECT_EQ(insert.findChild<QPushButton *>("qrcodeuploadButton") != nullptr, c.scanUpload);
        for (QPushButton *button : insert.findChildren<QPushButton *>())
            EXPECT_EQ(button->width(), 176) << button->objectName().toStdString();
    }
}

// The clear, local-insert and scan-upload actions keep the stored tool; any insert press closes
// its panel, while the eraser panel stays open.
TEST_F(PopPanelTest, ActionsKeepTheStoredToolAndInsertPressesCloseThePanel)
{
    const struct
    {
        int type;
        const char *first, *second, *tool;
        bool hidden;
    } cases[] = {
        {VirovovuPopFrame::EraserPanel, "smartEraserButton", "clearButton", "smartEraserButton", false},
        {VirovovuPopFrame::InsertPanel, "screenShotButton", "virovovulocalinsertButton", "screenShotButton", true},
        {VirovovuPopFrame::InsertPanel, "screenShotButton", "qrcodeuploadButton", "screenShotButton", true},
        {VirovovuPopFrame::InsertPanel, "virovovulocalinsertButton", "screenShotAndHideButton",
         "screenShotAndHideButton", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        VirovovuPopFrame panel(c.type, nullptr);
        QSignalSpy presses(&panel, &VirovovuPopFrame::signal_popBtnClick);
        for (const char *name : {c.first, c.second}) {
            panel.show();
            click(panel, name);
            EXPECT_EQ(panel.isHidden(), c.hidden) << name;
        }
        EXPECT_EQ(panel.currentTool().toStdString(), c.tool);
        ASSERT_EQ(presses.count(), 2);
        EXPECT_EQ(presses.at(1).at(0).toString().toStdString(), c.second);
    }
}
