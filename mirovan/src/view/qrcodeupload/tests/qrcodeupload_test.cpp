// The QR-code upload dialog with its test page in QtWebKit: the page gets the code information,
// an upload report for the dialog's provider closes it and one for another provider does not,
// a page of another origin gets no token, and no page loads without an address, a user or a class.
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/tests/SessionFixture.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "pages/PageServer.h"
#include "view/qrcodeupload/QRCodeDisplayDialog.h"
#include "view/qrcodeupload/QRCodeWebadapter.h"
#include "view/webtools/ClassWebTools.h"

#include <QSignalSpy>

namespace {

// The page server is shared by the whole suite, while each test makes its own dialogs.
class QRCodeUploadTest : public sessiontest::SessionFixture
{
protected:
    static void SetUpTestSuite()
    {
        pages = std::make_unique<qortest::PageServer>();
        ASSERT_TRUE(pages->start());
    }
    static void TearDownTestSuite() { pages.reset(); }

    // The dialog goes before the fixture takes the session down. If it has already deleted itself,
    // the QPointer yields null and the delete does nothing.
    void TearDown() override
    {
        delete dialog.data();
        SessionFixture::TearDown();
    }

    // The page fills its variables at its own pace, so the script is evaluated again until it
    // gives a non-empty string. When the wait runs out the result is empty, and the caller's check
    // fails.
    QString pageValue(const QString &script)
    {
        QString value;
        qortest::waitUntil([&] {
            value = dialog->webView()->page()->mainFrame()->evaluateJavaScript(script).toString();
            return !value.isEmpty();
        }, 10000);
        return value;
    }

    static inline std::unique_ptr<qortest::PageServer> pages;
    QPointer<QRCodeDisplayDialog> dialog;
};

TEST_F(QRCodeUploadTest, ThePageGetsTheCodeAndOnlyItsProvidersUploadClosesIt)
{
    joinClass("student", "s1");
    // Has to be set before loadPage(), which reads the address once and keeps it with the language
    // added.
    context()->setConfigValue("picQRCodeUrl", pages->url("/tools/qrcode.html"));
    dialog = new QRCodeDisplayDialog(nullptr);
    dialog->loadPage("dablo");
    EXPECT_TRUE(dialog->pageUrl().endsWith("/tools/qrcode.html?lang=zh"));
    EXPECT_EQ(dialog->size(), QSize(230, 298));
    ASSERT_NE(dialog->webAdapter(), nullptr);
    EXPECT_FALSE(dialog->webAdapter()->isActive());
    EXPECT_TRUE(dialog->webAdapter()->isBusy());
    // Waiting for this value also proves that the page has loaded and made its request through the
    // bridge.
    const QJsonObject info = sessiontest::object(pageValue("window.codeInfo"));
    EXPECT_EQ(info.value("instid"), 7);
    EXPECT_EQ(info.value("userid"), "s1");
    EXPECT_EQ(info.value("usertype"), "student");
    EXPECT_EQ(info.value("username"), "Name s1");
    EXPECT_EQ(info.value("lessontype"), 3) << "the class type number of \"1vsN\"";
    EXPECT_EQ(info.value("lessonid"), context()->getCurrentClass()->getClassUniqueId());
    EXPECT_EQ(info.value("provider"), "dablo");
    EXPECT_EQ(info.value("token"), "tok");

    // The chat's upload leaves the whiteboard's dialog open; the whiteboard's closes it.
    emit NotificationCenter::instance()->signal_scanUploadSuccess("im");
    // Both reports are queued to the dialog, so it still exists when the next line takes a pointer
    // to it. They are delivered in the order sent.
    emit NotificationCenter::instance()->signal_scanUploadSuccess("dablo");
    QPointer<QRCodeDisplayDialog> watched = dialog;
    // Closing ends in a deferred deletion, which the loop flushes explicitly. The QPointer turning
    // null is the proof that the dialog is really gone, not merely hidden.
    ASSERT_TRUE(qortest::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return watched.isNull();
    }));
}

TEST_F(QRCodeUploadTest, ThePageAddressNamesTheLanguageEnglishOnlyForExactlyEn)
{
    joinClass("student", "s1");
    context()->setConfigValue("picQRCodeUrl", pages->url("/tools/qrcode.html"));
    struct Case
    {
        const char *language;
        const char *suffix;
    };
    // "EN" is there to show that case counts: it gets the same address as any other language.
    for (const Case &c : {Case{"en", "?lang=en"}, Case{"ch", "?lang=zh"}, Case{"EN", "?lang=zh"}}) {
        context()->setRuntimeValue("language", c.language);
        dialog = new QRCodeDisplayDialog(nullptr);
        dialog->loadPage("im");
        EXPECT_TRUE(dialog->pageUrl().endsWith(QLatin1String("/tools/qrcode.html") + c.suffix))
            << c.language << ": " << dialog->pageUrl().toStdString();
        // Each language needs a new dialog, since the address is composed in loadPage(); the old
        // one goes before the pointer is reused.
        delete dialog.data();
    }
}

TEST_F(QRCodeUploadTest, WithoutAnAddressAUserOrAClassNoPageIsLoaded)
{
    // An early return leaves neither an adapter nor a visible window, so either of them counts as
    // a load. The dialog is deleted each time to keep the calls independent.
    const auto loadsAPage = [&] {
        dialog = new QRCodeDisplayDialog(nullptr);
        dialog->loadPage("im");
        const bool loaded = dialog->webAdapter() != nullptr || dialog->isVisible();
        delete dialog.data();
        return loaded;
    };
    // The conditions are supplied one at a time: first the address alone, then a user, then a
    // class with the address emptied. The last call has all three and must load, which shows that
    // the refusals came from the missing parts.
    context()->setConfigValue("picQRCodeUrl", pages->url("/tools/qrcode.html"));
    EXPECT_FALSE(loadsAPage()) << "nobody signed in";
    signIn("student", "s1");
    EXPECT_FALSE(loadsAPage()) << "signed in, no class";
    // Asks the adapter directly, because the dialog's own check would stop before the adapter is
    // even made.
    WebKitView view;
    QRCodeWebadapter adapter(&view, "webAdapter");
    EXPECT_EQ(adapter.requestCodeInfo(), "") << "no code information without a class";
    joinClass("student", "s1");
    context()->setConfigValue("picQRCodeUrl", "");
    EXPECT_FALSE(loadsAPage()) << "no address";
    context()->setConfigValue("picQRCodeUrl", pages->url("/tools/qrcode.html"));
    EXPECT_TRUE(loadsAPage());
}

TEST_F(QRCodeUploadTest, AnUploadForAnotherProviderLeavesTheDialogOpen)
{
    joinClass("student", "s1");
    context()->setConfigValue("picQRCodeUrl", pages->url("/tools/qrcode.html"));
    dialog = new QRCodeDisplayDialog(nullptr);
    dialog->loadPage("dablo");
    // Capturing starts before the signal is sent, so the slot's log line can't be missed.
    qortest::LogCapture log;
    emit NotificationCenter::instance()->signal_scanUploadSuccess("im");
    // The slot logs before it compares providers, so this line proves that the report has arrived.
    // Without the wait the dialog would be visible simply because the queued call had not run yet.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("QRCodeDisplayDialog::slot_onUploadSuccess: im"); }));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(QRCodeUploadTest, APageOfAnotherOriginGetsNoToken)
{
    joinClass("student", "s1");
    context()->setConfigValue("picQRCodeUrl", pages->url("/tools/qrcode.html"));
    dialog = new QRCodeDisplayDialog(nullptr);
    dialog->loadPage("im");
    // First shows that the bridge works for the configured page, so a later "none" can be put down
    // to the change of origin.
    ASSERT_FALSE(pageValue("window.codeInfo").isEmpty());
    // A second server running beside the first has its own port, which makes its pages another
    // origin.
    qortest::PageServer foreign;
    ASSERT_TRUE(foreign.start());
    dialog->webView()->page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("location.href = '%1';").arg(foreign.url("/tools/foreign.html")));
    // The foreign page tells what it found by calling its own server, so the test reads the result
    // there and not from the page.
    ASSERT_TRUE(qortest::waitUntil([&] { return !foreign.queries("/report").isEmpty(); }, 15000));
    EXPECT_EQ(foreign.queries("/report").first(), "info=none");
}

TEST_F(QRCodeUploadTest, TheBoardRefusesWhileOutOfTheRoomAndKeepsOneDialog)
{
    joinClass("teacher", "t1");
    context()->setConfigValue("picQRCodeUrl", pages->url("/tools/qrcode.html"));
    QWidget board;
    auto *tools = new ClassWebTools(&board);
    qortest::LogCapture log;
    // Outside the room the request must be turned down without creating a dialog.
    context()->getRunTimeState()->setInRoom(false);
    tools->scanUpload("im", &board);
    EXPECT_EQ(tools->qrCodeDialog(), nullptr);
    context()->getRunTimeState()->setInRoom(true);
    tools->scanUpload("im", &board);
    // Held in a QPointer because the next request replaces this dialog, and the test has to notice
    // its deletion.
    QPointer<QRCodeDisplayDialog> first = tools->qrCodeDialog();
    ASSERT_NE(first, nullptr);
    // A request for another provider must not leave two dialogs: the "im" one goes and the new one
    // carries "dablo".
    tools->scanUpload("dablo", &board);
    ASSERT_TRUE(qortest::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return first.isNull();
    }));
    ASSERT_NE(tools->qrCodeDialog(), nullptr);
    EXPECT_EQ(tools->qrCodeDialog()->provider(), "dablo");
    delete tools->qrCodeDialog();
}

} // namespace
