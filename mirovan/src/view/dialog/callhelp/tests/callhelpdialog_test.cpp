#include "view/dialog/callhelp/CallHelpDialog.h"

#include "tests/ContextFixture.h"
#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/dialog/callhelp/HelpReasonEdit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

class CallHelpDialogTest : public contexttest::ContextFixture
{
protected:
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<CallHelpDialog> dialog;
    std::unique_ptr<QSignalSpy> requests;

    void SetUp() override
    {
        ContextFixture::SetUp();
        UISettings::instance()->setLanguage("en");
        UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
        start();
        signIn("student", "s1");
        mainWindow = std::make_unique<MainWindow>();
        mainWindow->setGeometry(0, 0, 800, 600);
        mainWindow->show();
        requests = std::make_unique<QSignalSpy>(NotificationCenter::instance(), &NotificationCenter::signal_CallHelpReq);
    }
    void TearDown() override
    {
        dialog.reset();
        mainWindow.reset();
        ContextFixture::TearDown();
    }
    void open(int institutionId = 7)
    {
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"institutionId", institutionId}});
        dialog = std::make_unique<CallHelpDialog>();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // The user starts elsewhere than in the field.
        okButton()->setFocus();
    }
    HelpReasonEdit *detail() const { return dialog->findChild<HelpReasonEdit *>("help_edit"); }
    QPushButton *okButton() const { return dialog->findChild<QPushButton *>("callhelpokButton"); }
    // The frame of the reason row whose text is the key's.
    QWidget *reasonRow(const char *key) const
    {
        const QString text = UISettings::instance()->getString(key);
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text() == text)
                return label;
        return nullptr;
    }
    static void click(QWidget *widget)
    {
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    }
};

TEST_F(CallHelpDialogTest, BuildsTheFormWithHintAndLimit)
{
    open();
    EXPECT_EQ(dialog->objectName(), "CallHelpDialog");
    EXPECT_EQ(dialog->size(), QSize(340, 300));
    EXPECT_EQ(dialog->windowFlags(), Qt::Tool | Qt::FramelessWindowHint);
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->maxTextLength(), 200);
    EXPECT_EQ(detail()->toPlainText(), "Please input detailed reasons");
    EXPECT_EQ(okButton()->text(), "Call Help");
    EXPECT_EQ(dialog->findChild<QPushButton *>("callhelpcancelButton")->text(), "Cancel");
    EXPECT_NE(dialog->findChild<QHBoxLayout *>("callhelpbtnlayout"), nullptr);
    EXPECT_EQ(dialog->reason(), CallHelpDialog::NoReason);
}

TEST_F(CallHelpDialogTest, ConfirmingWithoutReasonAsksForOneAndStaysOpen)
{
    open();
    QString shown;
    QTimer poller;
    QObject::connect(&poller, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *confirm = qobject_cast<ConfirmDialog *>(widget);
            if (confirm && confirm->isVisible()) {
                shown = confirm->findChild<QLabel *>("text")->text();
                confirm->clickOk();
            }
        }
    });
    poller.start(10);
    okButton()->click();
    EXPECT_EQ(shown, "please select a reason first");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(requests->count(), 0);
}

TEST_F(CallHelpDialogTest, RowOrItsTextSelectsTheReason)
{
    open();
    click(reasonRow("helpteacherreason"));
    EXPECT_EQ(dialog->reason(), CallHelpDialog::TeacherReason);
    click(reasonRow("helpneterror")->parentWidget());
    EXPECT_EQ(dialog->reason(), CallHelpDialog::NetworkReason);
    click(reasonRow("helpstudentreason"));
    EXPECT_EQ(dialog->reason(), CallHelpDialog::StudentReason);
}

TEST_F(CallHelpDialogTest, UntouchedDetailSendsNoHintText)
{
    open();
    click(reasonRow("helpneterror"));
    okButton()->click();
    ASSERT_EQ(requests->count(), 1);
    EXPECT_EQ(requests->at(0).at(0).toInt(), 3);
    EXPECT_EQ(requests->at(0).at(1).toString(), "");
    EXPECT_TRUE(dialog->isSubmitted());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(CallHelpDialogTest, DetailIsCutAtTwoHundredAndSentTrimmed)
{
    open();
    click(reasonRow("helpstudentreason"));
    detail()->setFocus();
    detail()->insertPlainText("  " + QString(250, 'x'));
    EXPECT_EQ(detail()->toPlainText().length(), 200);
    okButton()->click();
    ASSERT_EQ(requests->count(), 1);
    EXPECT_EQ(requests->at(0).at(0).toInt(), 1);
    EXPECT_EQ(requests->at(0).at(1).toString(), QString(198, 'x'));
}

TEST_F(CallHelpDialogTest, ClassWithoutInstitutionClosesWithoutRequest)
{
    open(0);
    click(reasonRow("helpteacherreason"));
    okButton()->click();
    EXPECT_EQ(requests->count(), 0);
    EXPECT_FALSE(dialog->isSubmitted());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(CallHelpDialogTest, DragsByAFreePointOfItsSurface)
{
    open();
    dialog->move(100, 100);
    const QPoint at(5, 5); // the margin, outside the rows, the field and the buttons
    const QPoint global = dialog->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &press);
    QMouseEvent move(QEvent::MouseMove, at, global + QPoint(40, 25), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &move);
    EXPECT_EQ(dialog->pos(), QPoint(140, 125));
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &release);
    QMouseEvent after(QEvent::MouseMove, at, global + QPoint(90, 90), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &after);
    EXPECT_EQ(dialog->pos(), QPoint(140, 125));
}

TEST_F(CallHelpDialogTest, CancelClosesWithoutRequest)
{
    open();
    click(reasonRow("helpteacherreason"));
    dialog->findChild<QPushButton *>("callhelpcancelButton")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(requests->count(), 0);
}

} // namespace
