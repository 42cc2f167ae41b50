#include "view/common/ToastTipManager.h"

#include "TestSupport.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {

class ToastTipManagerTest : public ::testing::Test
{
protected:
    ToastTipManager *toasts = ToastTipManager::instance();
    std::unique_ptr<MainWindow> mainWindow = std::make_unique<MainWindow>();

    void SetUp() override
    {
        mainWindow->resize(1000, 600);
        UISettings *ui = UISettings::instance();
        ui->setLanguage("en");
        ui->loadStrings(":/json/scripts/string-en.json", "en");
    }

    // The live toasts, top to bottom.
    QList<QLabel *> shown() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QLabel *> labels = mainWindow->findChildren<QLabel *>("toastTip");
        std::sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
        return labels;
    }
    QList<int> rows() const
    {
        QList<int> ys;
        for (QLabel *label : shown())
            ys << label->y();
        return ys;
    }
};

TEST_F(ToastTipManagerTest, NoToastWithoutMainWindow)
{
    mainWindow.reset();
    EXPECT_EQ(toasts->makeToast(StayToast, "offline", 0, nullptr), 0);
}

TEST_F(ToastTipManagerTest, ToastsStackAndMoveUpWhenOneCloses)
{
    const int first = toasts->makeToast(StayToast, "first", 0, nullptr);
    const int second = toasts->makeToast(StayToast, "second", 0, nullptr);
    const int third = toasts->makeToast(StayToast, "third", 0, nullptr);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    EXPECT_EQ(rows(), QList<int>({20, 64, 108}));
    for (QLabel *label : shown())
        EXPECT_EQ(label->x(), (mainWindow->width() - label->width()) / 2);

    toasts->closeTip(second);
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown().at(0)->text(), "first");
    EXPECT_EQ(shown().at(1)->text(), "third");
    EXPECT_EQ(rows(), QList<int>({20, 64}));

    // Ids are not reused.
    EXPECT_GT(toasts->makeToast(StayToast, "fourth", 0, nullptr), third);
}

TEST_F(ToastTipManagerTest, KeysShowTheirTextAndOtherTextsShowThemselves)
{
    const int keyed = toasts->makeToast(StayToast, "reconnecting", 0, nullptr);
    toasts->makeToast(StayToast, "Use JS channel", 0, nullptr);
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown().at(0)->text(), "Network error, reconnecting...");
    EXPECT_EQ(shown().at(1)->text(), "Use JS channel");

    toasts->updateTipText(keyed, "waitingconnect");
    EXPECT_EQ(shown().at(0)->text(), "Preparing classroom, please wait.");
    EXPECT_EQ(shown().at(0)->x(), (mainWindow->width() - shown().at(0)->width()) / 2);
}

TEST_F(ToastTipManagerTest, AutoCloseToastsGoAfterTheirDuration)
{
    toasts->makeToast(StayToast, "stays", 0, nullptr);
    toasts->makeToast(AutoCloseToast, "goes", 20, nullptr);
    ASSERT_EQ(shown().size(), 2);
    EXPECT_TRUE(qortest::waitUntil([&] { return shown().size() == 1; }));
    EXPECT_EQ(shown().at(0)->text(), "stays");
}

TEST_F(ToastTipManagerTest, ClosingAnUnknownIdIsOnlyLogged)
{
    const int id = toasts->makeToast(StayToast, "kept", 0, nullptr);
    qortest::LogCapture log;
    toasts->closeTip(id + 1000);
    EXPECT_TRUE(log.contains(QStringLiteral("ToastTipManager::closeTip,not found:%1").arg(id + 1000)));
    EXPECT_EQ(shown().size(), 1);

    toasts->closeTip(id);
    log.clear();
    toasts->closeTip(id);
    EXPECT_TRUE(log.contains(QStringLiteral("ToastTipManager::closeTip,not found:%1").arg(id)));
}

TEST_F(ToastTipManagerTest, ToastsGoWithTheMainWindow)
{
    const int id = toasts->makeToast(StayToast, "old", 0, nullptr);
    mainWindow = std::make_unique<MainWindow>();
    qortest::LogCapture log;
    toasts->updateTipText(id, "nobody");
    toasts->closeTip(id);
    EXPECT_TRUE(log.contains(QStringLiteral("ToastTipManager::closeTip,not found:%1").arg(id)));

    toasts->makeToast(StayToast, "new", 0, nullptr);
    EXPECT_EQ(rows(), QList<int>({20}));
}

} // namespace
