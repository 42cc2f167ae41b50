#include "view/dialog/openurl/OpenUrlDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct OpenUrlDialogTest : ::testing::Test
{
    QPointer<OpenUrlDialog> dialog = new OpenUrlDialog;
    QStringList urls;
    int hides = 0;

    void SetUp() override
    {
        QObject::connect(dialog, &OpenUrlDialog::signal_onOpenUrl, [this](QString url) { urls << url; });
        QObject::connect(dialog, &OpenUrlDialog::signal_hide, [this] { ++hides; });
        dialog->show();
    }
    void TearDown() override { delete dialog.data(); }
    void enter() { QTest::keyClick(dialog->lineEdit(), Qt::Key_Return); }
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(OpenUrlDialogTest, EnterHandsOutTheTextUnchangedAndDestroysTheDialog)
{
    for (const QString &text : {QString(), QString("  ftp://x y  ")}) {
        if (!dialog) {
            dialog = new OpenUrlDialog;
            SetUp();
        }
        if (!text.isNull())
            dialog->lineEdit()->setText(text);
        hides = 0;
        enter();
        EXPECT_EQ(hides, 1);
        settle();
        EXPECT_TRUE(dialog.isNull());
    }
    EXPECT_EQ(urls, QStringList({"http://", "  ftp://x y  "}));
}

TEST_F(OpenUrlDialogTest, EmptyLineGivesAnEmptyText)
{
    dialog->lineEdit()->clear();
    enter();
    EXPECT_EQ(urls, QStringList({""}));
}

TEST_F(OpenUrlDialogTest, ClickingElsewhereOnlyHides)
{
    dialog->lineEdit()->setText("http://typed");
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(dialog, &deactivate);
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_EQ(hides, 1);
    settle();
    ASSERT_FALSE(dialog.isNull());
    dialog->show();
    EXPECT_EQ(dialog->lineEdit()->text(), "http://typed");
    EXPECT_TRUE(urls.isEmpty());
}

TEST_F(OpenUrlDialogTest, FirstCursorMoveGivesTheGreenBorderForGood)
{
    auto *frame = dialog->findChild<QFrame *>("frame");
    EXPECT_TRUE(frame->styleSheet().contains("#dedede"));
    dialog->lineEdit()->setCursorPosition(2);
    EXPECT_TRUE(frame->styleSheet().contains("#56c8b4"));
    dialog->lineEdit()->setCursorPosition(5);
    EXPECT_TRUE(frame->styleSheet().contains("#56c8b4"));
    EXPECT_EQ(dialog->size(), QSize(400, 60));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(OpenUrlDialogTest, DeletingAShownDialogStillAnnouncesTheHide)
{
    struct Case
    {
        const char *name;
        bool withParent;
    };
    for (const Case c : {Case{"on its own", false}, Case{"with its parent window", true}}) {
        auto *parent = c.withParent ? new QWidget : nullptr;
        if (parent)
            parent->show();
        auto *shown = new OpenUrlDialog(parent);
        int hidden = 0;
        QObject::connect(shown, &OpenUrlDialog::signal_hide, [&hidden] { ++hidden; });
        shown->show();
        if (parent)
            delete parent;
        else
            delete shown;
        EXPECT_EQ(hidden, 1) << c.name;
    }
    // A dialog already hidden announced it then, and not again when deleted.
    dialog->hide();
    delete dialog.data();
    EXPECT_EQ(hides, 1);
}

} // namespace
