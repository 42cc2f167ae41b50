// The student's quiz window of the teacher's online test: a dialog in one-to-many and small
// classes, a strip under the teacher's video in a large class.
#include "view/classboard/StudentClassBoard.h"

#include "ClientContext.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"
#include "view/headview/OnlineTestDialogDragBar.h"
#include "view/popup/webonlinetestpopup/WebOnlineTestPopup.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

using boardcontext::context;
using boardcontext::classMode;
using boardcontext::currentUser;

namespace {

// How long a dialog that is already hidden lives on before onOnlineTestDelayCloseDialog really
// closes it.
constexpr int kDelayCloseMs = 2000;

// Goes through QVariant so that a number is accepted as well as a string: {"type":1} gives "1",
// where QJsonValue::toString would give an empty string. Text that is not a JSON object, or has no
// type, gives an empty result.
QString questionType(const QString &args)
{
    return QJsonDocument::fromJson(args.toUtf8()).object().value(QStringLiteral("type")).toVariant().toString();
}

void logStart(int testId, const QString &url, const QString &args)
{
    qDebug().noquote() << "StudentClassBoard::onOnlineTestStarted: testId=" + QString::number(testId) +
                              ", url=" + loggedMessage(url) + ", args=" + loggedMessage(args);
}

} // namespace

// A type of "a&b" becomes "a%26b" and stays a single value. arg() works on the literal alone, so
// percent signs in base are not taken for place markers. The base address is expected to carry no
// query of its own, as the "?" is added here.
QString StudentClassBoard::largeClassTestUrl(const QString &base, const QString &questionType)
{
    // The type comes from the teacher's message: encoded so that it cannot add query items.
    return base + QStringLiteral("?questiontype=%1&clienttype=client")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(questionType)));
}

void StudentClassBoard::onOnlineTestStarted(int testId, QString url, QString args)
{
    const int mode = classMode();
    if (mode == 2 || mode == 4) {
        // Opened after the start's own signal has run; a newer test in between wins.
        QTimer::singleShot(1, this, [this, testId, url, args] {
            // By the time the timer fires another test may have started or the adapter may be
            // gone. Only the test that is still current gets a window.
            WebOnlineTest *test = webOnlineTest();
            if (test && test->currentTestId() == testId)
                openOnlineTestFor1vN(testId, url, args);
        });
    } else if (mode == 3) {
        openOnlineTestForLargeClass(testId, url, args);
    }
}

void StudentClassBoard::openOnlineTestFor1vN(int testId, QString url, QString args)
{
    logStart(testId, url, args);
    closeOnlineTestDialog(false);
    // -1 stands for "no test". It is set before the address is checked, so a start without an
    // address also ends the former test.
    currentTestId_ = -1;
    if (url.isEmpty())
        return;
    auto *dialog = new WebOnlineTestDialog(webOnlineTest(), this, true);
    MainWindow *window = MainWindow::instance();
    // Restored first, because the dialog's place is worked out from the window's host widget.
    if (window && window->isMinimized())
        restoreMainWindow();
    QWidget *host = window ? window->hostWidget() : this;
    // The dialog begins as a line one pixel high at the bottom centre: a host of 1280x720 gives
    // (240, 719). showCentered puts it in its final place once the page has been asked for.
    const QPoint bottomCentre((host->width() - 800) / 2, host->height() - 1);
    dialog->setGeometry(QRect(host->mapToGlobal(bottomCentre), QSize(800, 1)));
    const User *user = currentUser();
    const ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    // The page knows two languages here: "en" in any letter case, and "ch" for everything else, a
    // missing context included.
    const bool english = context() && context()->getLanguage().compare(QLatin1String("en"), Qt::CaseInsensitive) == 0;
    dialog->loadUrl(WebOnlineTestDialog::studentAnswerUrl(
        url, questionType(args), entry ? entry->getClassType() : 0, english ? QStringLiteral("en") : QStringLiteral("ch"),
        user ? user->getId() : QString(), user ? user->getName() : QString(), user ? user->getAvatar() : QString()));
    dialog->onStartTest(testId, args);
    // Recorded only once there is a dialog. resetOwnClassroomState reads this id to decide whether
    // a test has to be ended with the teacher.
    currentTestId_ = testId;
    setOnlineTestDialog(dialog);
    dialog->showCentered();
}

void StudentClassBoard::openOnlineTestForLargeClass(int testId, QString url, QString args)
{
    logStart(testId, url, args);
    closeOnlineTestPopup();
    currentTestId_ = -1;
    // Checked before the popup is made: one for an empty address would only linger hidden on the board.
    if (url.isEmpty())
        return;
    auto *popup = new WebOnlineTestPopup(webOnlineTest(), this);
    if (QFrame *video = coreVideoFrame()) {
        // Centres the strip on the video part left of the explore column. A core video 1280 wide
        // has a video part of 960, so x = (960 - 800) / 2 = 80.
        const int x = int((video->width() * 0.75 - 800) / 2);
        const int y = video->geometry().bottom() - 120;
        popup->move(video->mapToGlobal(QPoint(x, y)));
    }
    popup->setFixedSize(800, 120);
    popup->loadUrl(largeClassTestUrl(url, questionType(args)));
    currentTestId_ = testId;
    setOnlineTestPopup(popup);
    popup->show();
}

void StudentClassBoard::onOnlineTestStoped(int testId, QString args)
{
    const int mode = classMode();
    if (mode == 2 || mode == 4) {
        qDebug().noquote() << "StudentClassBoard::onOnlineTestStoped SMALL CLASS:id:" + QString::number(testId) +
                                  ",args" + loggedMessage(args);
        const QString reason =
            QJsonDocument::fromJson(args.toUtf8()).object().value(QStringLiteral("reason")).toVariant().toString();
        // In these class modes only a stop by the teacher reaches the dialog, which is told but
        // not closed. Any other reason, or empty args, changes nothing, so a caller that wants the
        // window gone has to close it itself.
        if (!args.isEmpty() && reason == QLatin1String("stop_by_teacher")) {
            if (WebOnlineTestDialog *dialog = onlineTestDialog())
                dialog->onStopTest(testId, args);
            currentTestId_ = -1;
        }
    } else if (mode == 3) {
        // The large class closes its strip whatever the reason was.
        qDebug().noquote() << "StudentClassBoard::onOnlineTestStoped LARGE CLASS:id:" + QString::number(testId) +
                                  ",args" + loggedMessage(args);
        onOnlineTestStopedForLargeClass(testId);
    }
}

void StudentClassBoard::onOnlineTestStopedForLargeClass(int testId)
{
    qDebug().noquote() << "StudentClassBoard::onOnlineTestStoped: testId=" + QString::number(testId);
    closeOnlineTestPopup();
    currentTestId_ = -1;
}

// Closes whichever dialog is open, as the id is not compared. Without a dialog currentTestId_ is
// left alone, so the test in a large class's strip stays current.
void StudentClassBoard::onOnlineTestCloseDialog(int testId, QString args)
{
    Q_UNUSED(testId)
    Q_UNUSED(args)
    if (!onlineTestDialog())
        return;
    closeOnlineTestDialog(false);
    currentTestId_ = -1;
}

void StudentClassBoard::onOnlineTestDelayCloseDialog(int testId, QString args)
{
    Q_UNUSED(testId)
    Q_UNUSED(args)
    qDebug() << "FUNCTION: " << "StudentClassBoard::onOnlineTestDelayCloseDialog" << "LINE:" << __LINE__;
    WebOnlineTestDialog *dialog = onlineTestDialog();
    if (!dialog)
        return;
    // The student sees the dialog go at once; only its closing waits.
    dialog->hide();
    // The dialog may be deleted during the delay. The QPointer turns null then, where a plain
    // pointer would dangle.
    QPointer<WebOnlineTestDialog> guarded(dialog);
    // With the board as the context object, the timer does not fire once the board is destroyed.
    QTimer::singleShot(kDelayCloseMs, this, [this, guarded] {
        // Only the window this close was meant for; a newer test's dialog stays.
        if (!guarded || onlineTestDialog() != guarded)
            return;
        closeOnlineTestDialog(false);
        currentTestId_ = -1;
    });
}
