#include "view/MainWindow.h"

#include "TestSupport.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainViewsCenter.h"
#include "view/SchedulePage.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(SchedulePageTest, CreatesTheSingleMainWindowOnce)
{
    ASSERT_EQ(MainWindow::instance(), nullptr);
    {
        SchedulePage page;
        EXPECT_EQ(MainWindow::instance(), nullptr);
        page.createAndInitMainUi();
        MainWindow *mainWindow = MainWindow::instance();
        ASSERT_NE(mainWindow, nullptr);
        EXPECT_EQ(page.mainWindow(), mainWindow);
        EXPECT_EQ(mainWindow->startPage(), &page);
        EXPECT_TRUE(mainWindow->isHidden());

        page.createAndInitMainUi();
        EXPECT_EQ(MainWindow::instance(), mainWindow);
        EXPECT_EQ(page.findChildren<QLabel *>("titleLabel").size(), 1);
    }
    EXPECT_EQ(MainWindow::instance(), nullptr);
}

TEST(SchedulePageTest, ShowsTheProductTitle)
{
    UISettings *ui = UISettings::instance();
    ui->setLanguage("en");
    ui->loadStrings(":/json/scripts/string-en.json", "en");
    ui->loadStrings(":/json/scripts/mutable-string-en.json", "en");
    SchedulePage page;
    page.createAndInitMainUi();
    EXPECT_EQ(page.findChild<QLabel *>("titleLabel")->text(), "mirovan");
    EXPECT_EQ(page.windowTitle(), "mirovan");
}

TEST(MainWindowTest, RestoreShowsTheMinimisedWindowAgain)
{
    MainWindow mainWindow;
    mainWindow.showMinimized();
    ASSERT_TRUE(mainWindow.isMinimized());
    qortest::LogCapture log;
    mainWindow.restore();
    EXPECT_TRUE(log.contains("MainWindow::restore"));
    EXPECT_FALSE(mainWindow.isMinimized());
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(mainWindow.windowState() & Qt::WindowMaximized);
}

TEST(MainWindowTest, ExitAppQuitsTheEventLoop)
{
    MainWindow mainWindow;
    qortest::LogCapture log;
    QTimer::singleShot(0, &mainWindow, &MainWindow::exitApp);
    // A guard ends the loop should exitApp fail to.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(log.contains("MainWindow::exitApp"));
}

TEST(MainWindowTest, ModalDialogIsForgottenWhenItIsDeleted)
{
    MainWindow mainWindow;
    EXPECT_TRUE(mainWindow.hasNoModalDialog());
    auto dialog = std::make_unique<QDialog>();
    mainWindow.setModalDialog(dialog.get());
    EXPECT_FALSE(mainWindow.hasNoModalDialog());
    mainWindow.setModalDialog(nullptr);
    EXPECT_TRUE(mainWindow.hasNoModalDialog());
    mainWindow.setModalDialog(dialog.get());
    dialog.reset();
    EXPECT_TRUE(mainWindow.hasNoModalDialog());
}

TEST(MainViewsCenterTest, CreatedOnceAndDestroyed)
{
    EXPECT_EQ(MainViewsCenter::instance(), nullptr);
    MainViewsCenter::create();
    MainViewsCenter *first = MainViewsCenter::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), nullptr);
    MainViewsCenter::create();
    EXPECT_EQ(MainViewsCenter::instance(), first);
    MainViewsCenter::destroy();
    EXPECT_EQ(MainViewsCenter::instance(), nullptr);
    MainViewsCenter::destroy();
    EXPECT_EQ(MainViewsCenter::instance(), nullptr);
}

} // namespace
