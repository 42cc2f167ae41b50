#include "view/dialog/speedclassshare/SpeedClassShareDialog.h"

#include "modules/cef-web-adapter/CefClientWebAdapter.h"
#include "modules/cef-web-view/CefManager.h"
#include "modules/cef-web-view/CefWebView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

TEST(SpeedClassShareDialog, OpensTheSharePageFramelessWithItsOwnBridge)
{
    QPointer<SpeedClassShareDialog> dialog = new SpeedClassShareDialog();
    EXPECT_EQ(dialog->windowFlags(), Qt::Dialog | Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->webAdapter(), nullptr);

    const QString url = "http://127.0.0.1:9/speedClass/share?command=invite&lesson_id=42";
    dialog->resize(320, 220);
    dialog->openUrl(url, QString());
    // Not modal: openUrl returns with the dialog up.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->loadedUrl(), url);
    auto *adapter = qobject_cast<CefClientWebAdapter *>(dialog->webAdapter());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->view(), dialog->webView());
    // The dialog's own bridge took the place of the default one and is the view's.
    EXPECT_EQ(dialog->webView()->apiAdapter(), adapter);

    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST(SpeedClassShareDialog, WithoutADisplayTheViewHasNoBrowserAndTheDialogStillCloses)
{
    // The offscreen platform cannot show pages: the browser does not start, nothing aborts.
    CefWebView::initialize();
    EXPECT_FALSE(CefManager::instance()->isAvailable());
    QPointer<SpeedClassShareDialog> dialog = new SpeedClassShareDialog();
    dialog->openUrl(QStringLiteral("http://127.0.0.1:9/"), QString());
    EXPECT_EQ(dialog->webView()->browser(), nullptr);
    EXPECT_FALSE(dialog->webView()->eval(QStringLiteral("1")).isValid());
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
