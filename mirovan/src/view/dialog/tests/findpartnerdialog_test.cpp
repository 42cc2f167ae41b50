/*
 * Drives the partner-search dialog through its real event loop and checks its labels, its result
 * and its place on the screen. The fixture gives each test a fresh client context with English
 * strings, and make() builds the dialog on the page's main window. Tests that call exec() block
 * there, so whatever must happen while the dialog is open is set up beforehand as a timer or a
 * modal-dialog callback. The others call the step methods directly and need no waiting.
 */
#include "view/dialog/FindPartnerDialog.h"

#include "ClientContext.h"
#include "TestSupport.h"
#include "tests/KeepLocal.h"
#include "tests/NextModalDialog.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/SchedulePage.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

class FindPartnerDialogTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    SchedulePage page;

    void SetUp() override
    {
        // A failed ASSERT ends SetUp(), and GoogleTest then skips the test body, so the tests can
        // rely on an initialized context.
        ASSERT_TRUE(root.isValid());
        // Each variable gets its own directory under the temporary root. This must come before
        // app.ini is written, which goes into the QOR_APP_DIR directory made here, and before the
        // context is initialized.
        for (const char *name : {"QOR_APP_DIR", "QOR_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            qputenv(name, root.filePath(name).toUtf8());
            QDir().mkpath(root.filePath(name));
        }
        ASSERT_TRUE(qortest::writeFile(QDir(root.filePath("QOR_APP_DIR")).filePath("app.ini"),
                                       contexttest::withLocalPosts(
                                           R"({"appId":"demo","evniornment":"test","filelevel":"1"})")));
        ASSERT_TRUE(ClientContext::initialize());
        UISettings *ui = UISettings::instance();
        ui->setLanguage("en");
        ui->loadStrings(":/json/scripts/string-en.json", "en");
        page.createAndInitMainUi();
    }
    void TearDown() override { ClientContext::uninitialize(); }

    // As the main window shows it.
    std::unique_ptr<FINDPARTNERDIALOG> make()
    {
        auto dialog = std::make_unique<FINDPARTNERDIALOG>(page.mainWindow(), 1, false);
        dialog->setOkButtonVisible(false);
        dialog->setupPartnerUi();
        return dialog;
    }
    static QLabel *label(QWidget *dialog, const char *name) { return dialog->findChild<QLabel *>(name); }
};

TEST_F(FindPartnerDialogTest, RunsItsTwoStepsAndClosesAsIfOkWasPressed)
{
    ClientContext::instance()->setGroupName("Blue Whale");
    auto dialog = make();
    EXPECT_EQ(label(dialog.get(), "findPartnerText")->text(), "Looking for a partner to attend class together...");
    EXPECT_TRUE(label(dialog.get(), "findPartnerJoinText")->isHidden());
    EXPECT_EQ(label(dialog.get(), "findPartnerIcon")->size(), QSize(80, 60));

    QStringList texts;
    QTimer probe;
    // Polls every 20 ms but records a text only when it differs from the last one, so the list
    // holds the order of the steps, however long each stays up.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const QString text = label(dialog.get(), "findPartnerText")->text();
        if (texts.isEmpty() || texts.last() != text)
            texts << text;
    });
    probe.start(20);
    // Nothing here closes the dialog: exec() returns only when the dialog's own steps have run
    // out.
    dialog->exec();
    EXPECT_EQ(texts, QStringList({"Looking for a partner to attend class together...", "You joined inBlue Whalegroup"}));
    EXPECT_TRUE(dialog->isOk());
    EXPECT_TRUE(dialog->isResult("ok"));
}

TEST_F(FindPartnerDialogTest, TheJoinStepNamesTheGroupAndShowsTheJoinText)
{
    ClientContext::instance()->setGroupName(QString());
    auto dialog = make();
    dialog->showJoinText();
    // The sentence is joined without spaces: "You joined in", the name, "group". With a null name
    // only the two fixed parts remain.
    EXPECT_EQ(label(dialog.get(), "findPartnerText")->text(), "You joined ingroup");
    EXPECT_FALSE(label(dialog.get(), "findPartnerJoinText")->isHidden());
    EXPECT_EQ(label(dialog.get(), "findPartnerJoinText")->text(), "About to enter the classroom ...");
    EXPECT_TRUE(label(dialog.get(), "findPartnerIcon")->isHidden());
}

TEST_F(FindPartnerDialogTest, TheCloseButtonEndsItAtOnceWithOk)
{
    auto dialog = make();
    // Registered first, because exec() does not return until the click has closed the dialog.
    dialogtest::onNextModalDialog([](QWidget *shown) { shown->findChild<QToolButton *>("closeWebUIButton")->click(); });
    dialog->exec();
    // Closed before the first step ran.
    EXPECT_TRUE(label(dialog.get(), "findPartnerJoinText")->isHidden());
    EXPECT_TRUE(dialog->isOk());
    // The pending steps only change the hidden dialog.
    dialog->showJoinText();
    dialog->hideDialog();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(FindPartnerDialogTest, TheMainWindowShowsItCentredOnTheScreenNotOnItself)
{
    MainWindow *mainWindow = page.mainWindow();
    // Off the screen's centre, so that the two placements differ.
    mainWindow->setGeometry(0, 0, 500, 400);
    QPoint shown, onScreen, onWindow;
    bool seen = false;
    // Queued before the call that opens the dialog, so it runs while the dialog is open. An ASSERT
    // in the lambda leaves only the lambda; the flag "seen" carries that failure to the test body.
    QTimer::singleShot(0, mainWindow, [&] {
        QDialog *dialog = mainWindow->modalDialog();
        ASSERT_NE(qobject_cast<FINDPARTNERDIALOG *>(dialog), nullptr);
        seen = true;
        // Read before the two centring calls below, which move the dialog.
        shown = dialog->pos();
        centerWidgetOnMainWindowScreen(dialog);
        onScreen = dialog->pos();
        centerWidgetOnParent(dialog, mainWindow);
        onWindow = dialog->pos();
        dialog->findChild<QToolButton *>("closeWebUIButton")->click();
    });
    mainWindow->showFindPartnerDialog();
    ASSERT_TRUE(seen);
    // Were both placements equal, the next check would pass whichever one the main window used.
    ASSERT_NE(onScreen, onWindow);
    EXPECT_EQ(shown, onScreen);
}

TEST_F(FindPartnerDialogTest, AReceivedGroupNameGoesToTheMessageUnderThePanel)
{
    auto dialog = make();
    dialog->ReceivedGroupName("Red Fox");
    EXPECT_EQ(label(dialog.get(), "text")->text(), "Red Fox");
    EXPECT_EQ(label(dialog.get(), "findPartnerText")->text(), "Looking for a partner to attend class together...");
}

} // namespace
