// The online-test window with real pages: test scripts wait for the page, the default sizes,
// four reloads of a failed page before it gives up, and the closes that tell the students.
#include "adapter/imsession/tests/SessionFixture.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "modules/cef-web-view/tests/BrowserFixture.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"
#include "view/headview/OnlineTestDialogDragBar.h"
#include "view/popup/webonlinetestpopup/WebOnlineTestPopup.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QUrlQuery>

using namespace browsertest;

namespace {

// Windows closed with delete-on-close go with the deferred deletions, which only an event
// loop runs: the wait runs them too.
bool gone(const QPointer<QWidget> &widget, int timeoutMs = 20000)
{
    return qortest::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return widget.isNull();
    }, timeoutMs);
}

class OnlineTestDialogTest : public WithPages<sessiontest::SessionFixture, false>
{
protected:
    void TearDown() override
    {
        // The dialog goes before the online test it was given, and both before the session. The
        // QPointer is null if the dialog has already deleted itself, and deleting null does
        // nothing.
        delete dialog.data();
        test.reset();
        SessionFixture::TearDown();
    }

    // Can be called again within a test once the earlier dialog is gone, because it replaces the
    // online test that dialog was using.
    void open(const QString &url)
    {
        test = std::make_unique<WebOnlineTest>();
        dialog = new WebOnlineTestDialog(test.get(), nullptr, false);
        dialog->resize(400, 300);
        dialog->loadUrl(url);
        dialog->show();
    }

    std::unique_ptr<WebOnlineTest> test;
    QPointer<WebOnlineTestDialog> dialog;
};

TEST_F(OnlineTestDialogTest, TestScriptsWaitForThePageAndRunInTheirOrder)
{
    joinClass("student", "s1");
    open(pages->url("/onlinetest/answer.html"));
    dialog->onStartTest(3, QStringLiteral(R"({"tid":"q1"})"));
    dialog->onStartTest(4, QStringLiteral("not json')"));
    // No event loop has run since loadUrl(), so the page cannot have reported itself ready and
    // both scripts must still be queued.
    EXPECT_EQ(dialog->pendingScripts().size(), 2);
    ASSERT_TRUE(waitForLog(dialog->webView(), 2, 20000));
    EXPECT_TRUE(dialog->pendingScripts().isEmpty());
    QJsonArray log = pageLog(dialog->webView());
    EXPECT_EQ(log.at(0).toObject(),
              (QJsonObject{{"notify", "starttest"}, {"testid", 3}, {"body", QJsonObject{{"args", QJsonObject{{"tid", "q1"}}}}}}));
    // Arguments that are not JSON reach the page as a plain string. The quote and bracket in them
    // would end the call early if they were pasted into the script unescaped.
    EXPECT_EQ(log.at(1).toObject().value("body").toObject().value("args").toString(), QStringLiteral("not json')"));

    // The page's centring text reaches the log on one line.
    qortest::LogCapture capture;
    // The slot is protected, so it is called by name through the meta-object. This text equals
    // neither known mode: it is logged and stored, but the window does not move.
    QMetaObject::invokeMethod(dialog.data(), "onRequestCenterWindow", Q_ARG(QString, QStringLiteral("screen\nforged")));
    const QStringList centring = capture.messagesWith(QStringLiteral("WebOnlineTestDialog::onRequestCenterWindow:"));
    ASSERT_EQ(centring.size(), 1);
    EXPECT_FALSE(centring.at(0).contains(QLatin1Char('\n'))) << centring.at(0).toStdString();

    // A stop runs at once and gives the dialog its results size (outside the content mode).
    QMetaObject::invokeMethod(dialog.data(), "onRequestCenterWindow", Q_ARG(QString, QStringLiteral("screen")));
    dialog->onStopTest(3, QStringLiteral(R"({"reason":"stop_by_teacher"})"));
    ASSERT_TRUE(waitForLog(dialog->webView(), 3));
    EXPECT_EQ(pageLog(dialog->webView()).at(2).toObject().value("notify"), "stoptest");
    // The results size of 740 x 445 plus the 4 px margin on each side.
    EXPECT_EQ(dialog->size(), QSize(748, 453));
}

TEST_F(OnlineTestDialogTest, AFailedPageIsLoadedFourTimesMoreThenTheDialogGivesUp)
{
    joinClass("student", "s1");
    // Capturing starts before the dialog opens, so the first failure is counted too.
    qortest::LogCapture log;
    open(QStringLiteral("http://127.0.0.1:9/answer.html?questiontype=single&token=secret"));
    // The dialog closes and deletes itself after the last failure. The limit has to cover five
    // loads and the four one-second pauses between them.
    ASSERT_TRUE(gone(QPointer<QWidget>(dialog.data()), 40000));
    const QStringList failures = log.messages().filter(QStringLiteral(" load fail: "));
    // Five loads fail, but the fifth logs the give-up line instead of " load fail: ", which leaves
    // four.
    EXPECT_EQ(failures.size(), WebOnlineTestDialog::kMaxLoadRetries);
    // Each names the whole address but the token's value.
    for (const QString &failure : failures) {
        EXPECT_TRUE(failure.contains(QStringLiteral("answer.html?questiontype=single&token"))) << failure.toStdString();
        EXPECT_FALSE(failure.contains(QStringLiteral("secret"))) << failure.toStdString();
    }
    EXPECT_TRUE(log.contains(QStringLiteral("WebOnlineTestDialog-onPageLoadFailed")));
}

TEST_F(OnlineTestDialogTest, OnlyTheDialogsOwnCloseEndsItAndItTellsTheStudentsUnlessSilent)
{
    joinClass("teacher", "t1");
    session->classStarted(true);
    open(pages->url("/onlinetest/answer.html"));
    // Escape and a window manager's close are refused.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.data(), &escape);
    // Nothing has set m_closing yet, so closeEvent() ignores this close and the window stays
    // visible.
    dialog->close();
    EXPECT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());

    // Drops what joining and starting the class sent, so the count below covers the close alone.
    sent.clear();
    // The spy keeps its count after the dialog is deleted, so it can be read once the window is
    // gone.
    QSignalSpy closed(dialog.data(), &WebOnlineTestDialog::signal_closed);
    QMetaObject::invokeMethod(dialog.data(), "windowCloseRequested");
    ASSERT_TRUE(gone(QPointer<QWidget>(dialog.data())));
    EXPECT_EQ(closed.count(), 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sessiontest::object(sent.at(0).message).value("command").toObject(),
              (QJsonObject{{"cmd", "closedialog"}, {"id", "-1"}}));

    // The board closes its own dialog silently.
    open(pages->url("/onlinetest/answer.html"));
    sent.clear();
    // The same close request as before, but the online test is not told, so no message may go out.
    dialog->setSilentClose(true);
    QMetaObject::invokeMethod(dialog.data(), "windowCloseRequested");
    ASSERT_TRUE(gone(QPointer<QWidget>(dialog.data())));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(OnlineTestDialogTest, ACloseButtonMadeOnTheOnePixelStripTakesItsSizeWhenTheWindowGrows)
{
    // The red-packet window asks for its button while it is still an 800 x 1 strip.
    test = std::make_unique<WebOnlineTest>();
    dialog = new WebOnlineTestDialog(test.get(), nullptr, false);
    dialog->setFixedSize(800, 1);
    // loadUrl() is never called here, so the button has to work without a view or a drag bar.
    dialog->showNativeCloseBtn(true);
    auto *button = dialog->findChild<QToolButton *>(QStringLiteral("closeWebUIButton"));
    ASSERT_NE(button, nullptr);
    QWidget *frame = button->parentWidget();
    // The side is the smaller of the window's height and 15, here 1.
    EXPECT_EQ(frame->size(), QSize(1, 1));

    // Shown before it grows, because Qt holds back the resize events of a hidden widget, and it is
    // resizeEvent() that sizes the button again.
    dialog->show();
    dialog->setFixedSize(400, 300);
    EXPECT_EQ(frame->size(), QSize(15, 15));
    EXPECT_EQ(frame->pos(), QPoint(400 - 15 - 20, 8));
    // A second request reuses the same frame and must not change its size.
    dialog->showNativeCloseBtn(true);
    EXPECT_EQ(frame->size(), QSize(15, 15));
}

TEST_F(OnlineTestDialogTest, ThePopupReplacesItsViewForANewPageAndClosesOnThePagesRequest)
{
    joinClass("student", "s1");
    test = std::make_unique<WebOnlineTest>();
    QPointer<WebOnlineTestPopup> popup = new WebOnlineTestPopup(test.get(), nullptr);
    popup->resize(800, 120);
    popup->loadUrl(pages->url("/onlinetest/answer.html"));
    popup->show();
    QPointer<CefWebView> first = popup->webView();
    // Waits until the first page really runs, so that the new address replaces a live page and not
    // one still loading.
    ASSERT_TRUE(qortest::waitUntil([&] { return evalValue(first, QStringLiteral("typeof window.globalStartTest")) == "function"; }));
    QMetaObject::invokeMethod(popup.data(), "onLoadNewPage", Q_ARG(QString, pages->url("/onlinetest/test.html")));
    // If the old view has already been deleted, "first" is null and the check then asks only that
    // a new view exists.
    EXPECT_NE(popup->webView(), first.data());
    EXPECT_EQ(popup->url(), pages->url("/onlinetest/test.html"));
    QSignalSpy closing(popup.data(), &WebOnlineTestPopup::signal_close);
    popup->closePopup();
    // Read without waiting in between: the signal must be sent during closePopup() itself, before
    // the window is gone.
    EXPECT_EQ(closing.count(), 1);
    ASSERT_TRUE(gone(QPointer<QWidget>(popup.data())));
}

TEST(OnlineTestPageAddress, ValuesFromOtherClientsCannotAddQueryItems)
{
    const QString teacher = WebOnlineTestDialog::teacherTestFromAppUrl(
        QStringLiteral("https://quiz.example.test/t"), 7, QStringLiteral("en"), QStringLiteral("c1_7"),
        QStringLiteral("t1"), 3, QStringLiteral("single"), QStringLiteral("A_B&userRole=student#x"));
    // In the answer "&" becomes %26, "=" becomes %3D and "#" becomes %23, while the underscore
    // stays.
    EXPECT_EQ(teacher, QStringLiteral("https://quiz.example.test/t?deviceName=pc&classType=7&userRole=teacher&language=en&cid=c1_7"
                                      "&tid=t1&onlinecnt=3&source=2&questionType=single&rightAnswer=A_B%26userRole%3Dstudent%23x"));
    // Asks for all values of the key, so a role smuggled in by the answer would show up as a
    // second entry.
    EXPECT_EQ(QUrlQuery(QUrl(teacher)).allQueryItemValues(QStringLiteral("userRole")), QStringList{QStringLiteral("teacher")});
    const QString student = WebOnlineTestDialog::studentAnswerUrl(
        QStringLiteral("https://quiz.example.test/a"), QStringLiteral("single"), 3, QStringLiteral("ch"),
        QStringLiteral("s1"), QStringLiteral("李 O'Brien&x=1"), QStringLiteral("http://a/1.png?s=2"));
    // The check goes both ways: what the page decodes must equal the name as given, with its
    // space, quote, "&" and non-Latin letter.
    EXPECT_EQ(QUrlQuery(QUrl(student)).queryItemValue(QStringLiteral("un"), QUrl::FullyDecoded), QStringLiteral("李 O'Brien&x=1"));
    EXPECT_EQ(QUrlQuery(QUrl(student)).queryItemValue(QStringLiteral("uavatar"), QUrl::FullyDecoded),
              QStringLiteral("http://a/1.png?s=2"));
    EXPECT_FALSE(QUrlQuery(QUrl(student)).hasQueryItem(QStringLiteral("x")));
}

TEST(OnlineTestPageAddress, TheToolCasesPageHoldsEachClassValueAsOneQueryItem)
{
    const QString teacher = WebOnlineTestDialog::teacherTestUrl(QStringLiteral("https://quiz.example.test/t"), 7,
                                                                QStringLiteral("en"), QStringLiteral("c1&userRole=student"),
                                                                QStringLiteral("t 1#x"), 3);
    EXPECT_TRUE(teacher.startsWith(
        QStringLiteral("https://quiz.example.test/t?deviceName=pc&classType=7&userRole=teacher&language=en&cid=")))
        << teacher.toStdString();
    // The "#" in the teacher id would cut off these last items as a fragment if it were not
    // encoded.
    EXPECT_TRUE(teacher.endsWith(QStringLiteral("&onlinecnt=3&from=new&source=1"))) << teacher.toStdString();
    // The braces make this a variable; with parentheses it would be read as a function
    // declaration.
    const QUrlQuery query{QUrl(teacher)};
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("userRole")), QStringList{QStringLiteral("teacher")});
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cid"), QUrl::FullyDecoded), QStringLiteral("c1&userRole=student"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("tid"), QUrl::FullyDecoded), QStringLiteral("t 1#x"));
}

} // namespace
