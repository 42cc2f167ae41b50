// The web UI dialog and the web view frame with real pages: closing from the page, the user,
// the class and the group manager; retries on the next line of the host key; help requests.
#include "adapter/business/HostUrlCenter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "plugins/GroupManager.h"
#include "modules/cef-web-adapter/CefClientWebAdapter.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "view/dialog/webuidialog/CefWebUIDialog.h"
#include "modules/common-ui/WebPageWindow.h"
#include "view/MainWindow.h"
#include "tests/ContextFixture.h"
#include "view/common/CefWebViewFrame.h"
#include "view/headview/DragBar.h"

#include <QSignalSpy>
#include <QToolButton>

#include <functional>

using namespace browsertest;

namespace {

class WebWindowTest : public contexttest::ContextFixture
{
protected:
    static void SetUpTestSuite()
    {
        startBrowser(false);
        main = new qortest::PageServer();
        ASSERT_TRUE(main->start());
        backup = new qortest::PageServer();
        ASSERT_TRUE(backup->start());
    }
    static void TearDownTestSuite()
    {
        delete main;
        delete backup;
    }

    void SetUp() override
    {
        ContextFixture::SetUp();
        const QByteArray ini = "{\"appId\":\"app1\",\"helpPageUrl\":\"" + main->url("/").toUtf8()
                               + "\",\"helpPageUrlbackup\":\"" + backup->url("/").toUtf8() + "\"}";
        start(ini);
        HostUrlCenter::instance()->changeLineManually(QStringLiteral("helpPageUrl"), false);
    }

    // Opens a dialog on the bridge page and waits for it.
    QPointer<CefWebUIDialog> openDialog(const QString &hostKey = QString(), bool closeButton = true)
    {
        QPointer<CefWebUIDialog> dialog = new CefWebUIDialog(nullptr, false, false, true);
        dialog->resize(400, 300);
        dialog->setDialogOption(closeButton);
        QSignalSpy finished(dialog->webView(), &CefWebView::loadFinished);
        dialog->openUrl(main->url("/bridge/index.html"), hostKey);
        EXPECT_TRUE(finished.wait(15000));
        return dialog;
    }

    static qortest::PageServer *main;
    static qortest::PageServer *backup;
};
qortest::PageServer *WebWindowTest::main = nullptr;
qortest::PageServer *WebWindowTest::backup = nullptr;

TEST_F(WebWindowTest, LeavingTheClassClosesTheDialogInTwoPasses)
{
    QPointer<CefWebUIDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    QSignalSpy closed(dialog.data(), &CefWebUIDialog::signal_dialogClosed);
    emit NotificationCenter::instance()->signal_leaveRoom(nullptr, eLeaveFrom {});
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(qortest::waitUntil([&] { return dialog.isNull(); }, 15000));
    EXPECT_EQ(closed.size(), 2);
}

TEST_F(WebWindowTest, TheGroupManagersCloseEmitsTheClosedSignalOnce)
{
    QPointer<CefWebUIDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    QSignalSpy closed(dialog.data(), &CefWebUIDialog::signal_dialogClosed);
    emit NotificationCenter::instance()->signal_closeGroupManagerDiaglog();
    ASSERT_TRUE(qortest::waitUntil([&] { return dialog.isNull(); }, 15000));
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(WebWindowTest, TheInjectedTitleBarClosesTheDialog)
{
    QPointer<CefWebUIDialog> dialog = openDialog(QString(), false);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QToolButton *>(QStringLiteral("closeWebUIButton")), nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] {
        return dialog->webView()->eval(QStringLiteral("document.querySelectorAll('#nimbara-title-bar').length"))
               == QVariant(1);
    }));
    dialog->webView()->executeJavaScript(
        QStringLiteral("document.querySelector('#nimbara-title-bar div').click();"));
    ASSERT_TRUE(qortest::waitUntil([&] { return dialog.isNull(); }, 15000));
}

TEST_F(WebWindowTest, AGeometryRequestFitsTheViewAndKeepsTheCloseButtonInView)
{
    QPointer<CefWebUIDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    auto *button = dialog->findChild<QToolButton *>(QStringLiteral("closeWebUIButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->mapTo(dialog.data(), QPoint(0, 0)), QPoint(400 - 38, 8));
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "geometryChangeRequested", Q_ARG(QRect, QRect(9, 9, 99, 99))));
    EXPECT_EQ(dialog->webView()->geometry(), QRect(2, 2, 396, 296));
    EXPECT_EQ(QRect(button->mapTo(dialog.data(), QPoint(0, 0)), button->size()), QRect(400 - 50, 8, 30, 30));
    // Still within its holder, so still drawn.
    EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry()));
    delete dialog;
}

TEST_F(WebWindowTest, TheClassroomSlotsAnswerWhenInvokedAndChangeNothingOnAStudentsClient)
{
    signIn(QStringLiteral("student"), QStringLiteral("s2"));
    enterClass({{"id", "c1"}, {"institutionId", 7}, {"category", "1vsN"}, {"teacher_id", "t1"}});
    User *member = UserManager::instance()->addUser(contexttest::userJson(QStringLiteral("s1"), QStringLiteral("student")));
    GroupManager::instance()->addUser(QStringLiteral("c1_7_g1"), QStringLiteral("Team1"), member);
    CefWebUIDialog dialog(nullptr, false, false, true);
    qortest::LogCapture log;
    int count = -1;
    QString members;
    bool answer = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "emGroupList", Q_RETURN_ARG(int, count), Q_ARG(QString, "g1")));
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "emMemberList", Q_RETURN_ARG(QString, members), Q_ARG(QString, "g1")));
    EXPECT_EQ(members, QStringLiteral("s1"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "isAudioMuted", Q_RETURN_ARG(bool, answer), Q_ARG(QString, "s1")));
    EXPECT_FALSE(answer); // nothing reported: a normal microphone
    QSignalSpy seat(GroupManager::instance(), &GroupManager::signal_updateSeat);
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "updateSeat", Q_RETURN_ARG(bool, answer), Q_ARG(QString, "g1"),
                                          Q_ARG(bool, true)));
    EXPECT_TRUE(answer);
    EXPECT_EQ(seat.count(), 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "toggle"));
    EXPECT_TRUE(log.contains(QStringLiteral("WebUIDialog::webAdapter:")));
    EXPECT_TRUE(log.contains(QStringLiteral("CefWebUIDialog: refused on this client: updateSeat")));
    GroupManager::instance()->reset();
}

TEST_F(WebWindowTest, RetriesMoveTheDialogToTheNextLineOfItsHostKey)
{
    QPointer<CefWebUIDialog> dialog = openDialog(QStringLiteral("helpPageUrl"));
    ASSERT_TRUE(dialog);
    QMetaObject::invokeMethod(dialog, "reload");
    EXPECT_EQ(dialog->loadedUrl(), backup->url("/bridge/index.html"));
    ASSERT_TRUE(qortest::waitUntil([&] { return backup->http().requestCount("/bridge/index.html") == 1; }));
    QMetaObject::invokeMethod(dialog, "reload");
    EXPECT_EQ(dialog->loadedUrl(), main->url("/bridge/index.html"));
    EXPECT_EQ(dialog->reloadCount(), 2);
    QPointer<CefWebUIDialog> plain = openDialog();
    QMetaObject::invokeMethod(plain, "reload");
    EXPECT_EQ(plain->loadedUrl(), main->url("/bridge/index.html"));
    delete dialog;
    delete plain;
}

TEST_F(WebWindowTest, AHelpRequestReachesTheClassAfterThePageCall)
{
    QPointer<CefWebUIDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    QSignalSpy help(NotificationCenter::instance(), &NotificationCenter::signal_CallHelpReq);
    auto *adapter = qobject_cast<CefWebAdapter *>(dialog->webAdapter());
    ASSERT_NE(adapter, nullptr);
    adapter->passHelpContent(QStringLiteral("{\"q\":1}"));
    EXPECT_TRUE(help.isEmpty());
    ASSERT_TRUE(help.wait(5000));
    EXPECT_EQ(help.first(), (QVariantList {0, "{\"q\":1}"}));
    delete dialog;
}

TEST_F(WebWindowTest, WebDebugMakesAModalDialogReturnAtOnce)
{
    context()->setConfigValue(QStringLiteral("enableWebDebug"), QStringLiteral("true"));
    QPointer<CefWebUIDialog> dialog = new CefWebUIDialog(nullptr, true, false, true);
    dialog->openUrl(main->url("/bridge/index.html"), QString());
    EXPECT_FALSE(dialog->isModalDialog());
    EXPECT_TRUE(dialog->isVisible());
    delete dialog;
}

TEST_F(WebWindowTest, AModalDialogHoldsItsOpenerUntilTheCloseButtonClosesIt)
{
    MainWindow window;
    QPointer<CefWebUIDialog> dialog = new CefWebUIDialog(nullptr, true, false, true);
    dialog->resize(400, 300);
    dialog->setDialogOption(true);
    QSignalSpy closed(dialog.data(), &CefWebUIDialog::signal_dialogClosed);
    bool returned = false;
    QDialog *modalWhileOpen = nullptr;
    QObject::connect(dialog->webView(), &CefWebView::loadFinished, dialog.data(), [&] {
        EXPECT_FALSE(returned);
        modalWhileOpen = window.modalDialog();
        auto *button = dialog->findChild<QToolButton *>(QStringLiteral("closeWebUIButton"));
        ASSERT_NE(button, nullptr);
        button->click();
    });
    CefWebUIDialog *opened = dialog.data();
    dialog->openUrl(main->url("/bridge/index.html"), QString());
    returned = true;
    EXPECT_EQ(modalWhileOpen, opened);
    EXPECT_EQ(window.modalDialog(), nullptr);
    EXPECT_EQ(closed.size(), 1);
    // Hiding ends the dialog's own loop, which deletes a dialog that deletes itself on close.
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(WebWindowTest, TheFramesDragBarHidesItAtOnceAndTheBrowserClosesIt)
{
    QPointer<CefWebViewFrame> frame = new CefWebViewFrame(nullptr, true, false);
    frame->resize(400, 300);
    // Before a page is opened there is nothing to retry.
    QMetaObject::invokeMethod(frame, "reload");
    EXPECT_EQ(frame->reloadCount(), 0);
    QSignalSpy finished(frame->webView(), &CefWebView::loadFinished);
    frame->openUrl(main->url("/bridge/index.html"), QStringLiteral("helpPageUrl"));
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_TRUE(qobject_cast<CefClientWebAdapter *>(frame->adapter()) != nullptr);
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(frame, "reload");
    EXPECT_EQ(frame->reloadCount(), 3);
    EXPECT_EQ(frame->url(), backup->url("/bridge/index.html"));
    DragBar *bar = frame->findChild<DragBar *>();
    ASSERT_NE(bar, nullptr);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    QSignalSpy browserClosed(frame->webView(), &CefWebView::closeWindow);
    emit bar->signal_closeClicked(false);
    EXPECT_FALSE(frame->isVisible());
    ASSERT_TRUE(qortest::waitUntil([&] { return frame.isNull(); }, 15000));
    // The frame's own close waited for its browser's report.
    EXPECT_EQ(browserClosed.count(), 1);
    delete frame;
}

TEST_F(WebWindowTest, TheFrameAsksForHelpAfterThePageCallAndClosesOnEveryCloseRequest)
{
    struct Case { const char *name; std::function<void(CefWebViewFrame *)> request; };
    const Case cases[] = {
        {"leaving the class", [](CefWebViewFrame *) { emit NotificationCenter::instance()->signal_leaveRoom(nullptr, eLeaveFrom {}); }},
        {"window close request", [](CefWebViewFrame *frame) { QMetaObject::invokeMethod(frame, "windowCloseRequested"); }},
    };
    for (const Case &c : cases) {
        QPointer<CefWebViewFrame> frame = new CefWebViewFrame(nullptr, true, false);
        frame->resize(400, 300);
        QSignalSpy finished(frame->webView(), &CefWebView::loadFinished);
        frame->openUrl(main->url("/bridge/index.html"), QString());
        ASSERT_TRUE(finished.wait(15000)) << c.name;
        auto *adapter = qobject_cast<CefWebAdapter *>(frame->adapter());
        ASSERT_NE(adapter, nullptr);
        QSignalSpy help(NotificationCenter::instance(), &NotificationCenter::signal_CallHelpReq);
        adapter->passHelpContent(QStringLiteral("{\"q\":2}"));
        EXPECT_TRUE(help.isEmpty()) << c.name;
        ASSERT_TRUE(help.wait(5000)) << c.name;
        EXPECT_EQ(help.first(), (QVariantList {0, "{\"q\":2}"})) << c.name;
        frame->setAttribute(Qt::WA_DeleteOnClose);
        QSignalSpy browserClosed(frame->webView(), &CefWebView::closeWindow);
        QSignalSpy destroyed(frame.data(), &QObject::destroyed);
        c.request(frame);
        EXPECT_FALSE(frame->isVisible()) << c.name;
        ASSERT_TRUE(destroyed.wait(15000)) << c.name;
        EXPECT_EQ(browserClosed.count(), 1) << c.name;
    }
}

TEST_F(WebWindowTest, ContentCentringOfALargerWindowLandsLeftOfAndAboveTheOrigin)
{
    MainWindow main;
    main.setGeometry(100, 100, 401, 301);
    main.show();
    // The main window keeps a size of its own: the window is 199 pixels larger either way.
    QWidget window;
    window.resize(main.width() + 199, main.height() + 199);
    webpagewindow::centre(&window, &main, nullptr, QStringLiteral("content"));
    const QPoint origin = main.mapToGlobal(QPoint(0, 0));
    // -199 >> 1 is -100: rounded toward minus infinity.
    EXPECT_EQ(window.pos(), origin + QPoint(-100, -100));
    const QPoint before = window.pos();
    webpagewindow::centre(&window, &main, nullptr, QStringLiteral("elsewhere"));
    EXPECT_EQ(window.pos(), before);
    // In a class the content is the class board's area, below the bars of the main window.
    QWidget content(&main);
    content.setGeometry(30, 60, 201, 101);
    content.show();
    window.resize(101, 51);
    webpagewindow::centre(&window, &main, &content, QStringLiteral("content"));
    EXPECT_EQ(window.pos(), content.mapToGlobal(QPoint(0, 0)) + QPoint(50, 25));
}

} // namespace
