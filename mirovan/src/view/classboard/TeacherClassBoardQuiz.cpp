/*
 * Opens the web pages of a class over the teacher's board: quizzes, the red-envelope page and a
 * lesson page with its user list. The quiz and red-envelope dialogs share one path:
 * createQuizDialog makes the dialog, an address is built from the configuration and the class
 * data, the page is loaded, and the dialog is recorded with setOnlineTestDialog before
 * showCentered. Class mode 3 gets a popup strip on the board instead, recorded separately. A start
 * from the app is also held back by quizOpening_ until the earlier dialog has closed.
 */
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "view/classboard/BoardContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/UserManager.h"
#include "report/InteractionSteps.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "view/MainWindow.h"
#include "modules/cef-web-adapter/CefWebOnlineTestAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "view/dialog/webonlinetestdialog/WebOnlineTestDialog.h"
#include "view/dialog/webuidialog/WebUIDialog.h"
#include "view/headview/OnlineTestDialogDragBar.h"
#include "view/memberlist/UserListAdapter.h"
#include "view/popup/webonlinetestpopup/WebOnlineTestPopup.h"

#include <QDebug>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;

namespace {

// Counts the ids the user manager holds; without a manager it is 0, so an address can still be
// built.
int onlineCount()
{
    UserManager *users = UserManager::instance();
    return users ? users->getUserIds().size() : 0;
}

} // namespace

QWidget *TeacherClassBoard::openLessonPage(const QString &url, const QSize &size, QMTTeacherClassBoard *lesson)
{
    auto *page = new WebUIDialog(this, false);
    // The rectangle starts at the origin only to carry the size; moveCenter then shifts it without
    // resizing.
    QRect geometry(QPoint(), size);
    // Centred on the board's window, where the lesson logic wants its result page.
    geometry.moveCenter(window()->geometry().center());
    page->setGeometry(geometry);
    page->setShowCloseButton(true);
    // The object is added before the page loads, so that the page's scripts can find it from the
    // start.
    page->addJSObject(QSharedPointer<JSInjectObject>(new UserListAdapter(lesson)));
    page->loadPage(url, QString());
    return page;
}

// The new dialog is neither recorded nor shown here: the caller must load it, pass it to
// setOnlineTestDialog and call showCentered.
WebOnlineTestDialog *TeacherClassBoard::createQuizDialog()
{
    MainWindow *window = MainWindow::instance();
    QWidget *host = window ? window->hostWidget() : nullptr;
    auto *dialog = new WebOnlineTestDialog(webOnlineTest(), host ? host : this, true);
    const QRect own = geometry();
    // Taking top from bottom turns the parent's coordinates into the board's own: with top 40 and
    // height 600, bottom is 639 and y becomes 598, just above the lower edge.
    const QPoint at = mapToGlobal(QPoint(0, own.bottom() - 1 - own.top()));
    const int width = contentWidget() ? contentWidget()->width() : this->width();
    dialog->setFixedSize(width, 1);
    dialog->setGeometry(at.x(), at.y(), width, 1);
    return dialog;
}

// Mode 4 opens the dialog and mode 3 the strip; other modes open nothing. The click is reported in
// every case, also when no address is configured, so the report counts clicks and not opened
// pages.
void TeacherClassBoard::openOnlineTest()
{
    qDebug() << "TeacherClassBoard::openOnlineTest";
    QString label = QStringLiteral("largeclass");
    if (classMode() == 4) {
        openSmallClassOnlineTest();
        label = QStringLiteral("smallclass");
    } else if (classMode() == 3) {
        const QString url = config("onlinetestUrl");
        if (!url.isEmpty()) {
            // One strip at a time: a second open replaces the first instead of leaving it behind.
            closeOnlineTestPopup();
            auto *popup = new WebOnlineTestPopup(webOnlineTest(), this);
            QWidget *anchor = sliderFrame() && sliderFrame()->isVisible() ? static_cast<QWidget *>(sliderFrame())
                                                                            : coreVideoFrame();
            if (anchor) {
                const QRect r = anchor->geometry();
                // The y value comes to the anchor's height less 201: with y 50 and height 700,
                // bottom is 749 and 749 - 200 - 50 gives 499.
                popup->move(mapToGlobal(QPoint(r.x(), r.bottom() - 200 - r.y())));
                popup->setFixedSize(r.width(), 200);
            }
            popup->loadUrl(url);
            setOnlineTestPopup(popup);
            popup->show();
        }
    }
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("78"), QStringLiteral("OnlineTest_Click"),
                       {{QStringLiteral("classtype"), label}}, 0, QStringLiteral("OnlineTest_Click"));
    SensorsReportManager::instance()->track(QStringLiteral("PC_OnlineTest_Click"));
}

void TeacherClassBoard::openSmallClassOnlineTest()
{
    // The address comes first: without it no dialog is made, none is left unshown in the host.
    const QString base = config("onlinetestUrl");
    if (base.isEmpty())
        return;
    WebOnlineTestDialog *dialog = createQuizDialog();
    const ClassEntry *entry = currentClass();
    // Without a class entry or context the address still forms, with class type 0 and empty texts.
    const QString url = WebOnlineTestDialog::teacherTestUrl(
        base, entry ? entry->getClassType() : 0, context() ? context()->getLanguage() : QString(),
        entry ? entry->getClassUniqueId() : QString(), entry ? entry->getTeacherId() : QString(), onlineCount());
    dialog->loadUrl(url);
    reportInteractionKey(2, ReportEvent::xzInteraction, InteractionStep::openPage, QStringLiteral("0"), url,
                         QStringLiteral("success"));
    // The dialog's own close tells the others to close theirs.
    setOnlineTestDialog(dialog);
    dialog->showCentered();
}

// quizOpening_ drops further starts while one is under way. Any way out that leaves no dialog must
// clear it, as the empty address does, or later starts from the app would be ignored.
void TeacherClassBoard::onOnlineTestStartFromApp(QString strTestType, QString strRightAnswer)
{
    if (quizOpening_)
        return;
    quizOpening_ = true;
    // As for the small-class quiz: no dialog without an address.
    const QString base = config("onlinetestUrl");
    if (base.isEmpty()) {
        quizOpening_ = false;
        return;
    }
    WebOnlineTestDialog *dialog = createQuizDialog();
    const ClassEntry *entry = currentClass();
    const QString url = WebOnlineTestDialog::teacherTestFromAppUrl(
        base, entry ? entry->getClassType() : 0, context()->getLanguage(), entry ? entry->getClassUniqueId() : QString(),
        entry ? entry->getTeacherId() : QString(), onlineCount(), strTestType, strRightAnswer);
    qDebug().noquote() << "LINE: " << __LINE__ << "FUNC: " << "TeacherClassBoard::onOnlineTestStartFromApp"
                       << "finalUrl: " << url;
    dialog->loadUrl(url);
    setOnlineTestDialog(dialog);
    if (NotificationCenter *hub = NotificationCenter::instance())
        emit hub->signal_closeGroupManagerDiaglog();
    // Connected before the dialog is shown, so that no close is missed and the next start from the
    // app gets through.
    connect(dialog, &WebOnlineTestDialog::signal_closed, this, [this] { quizOpening_ = false; });
    dialog->showCentered();
}

// Both arguments are ignored: whichever dialog is recorded gets closed, a red-envelope page
// included, since quizzes and red envelopes share that one place.
void TeacherClassBoard::onOnlineTestCloseDialogFromApp(int, QString)
{
    if (onlineTestDialog())
        closeOnlineTestDialog(true);
}

// The early return leaves the recorded dialog as it was. onReceivedRedPacketCmd relies on this: it
// compares the dialog before and after the call to learn whether a page was opened.
void TeacherClassBoard::OpenNormalRedPacket(int redType)
{
    if (!context() || !UserManager::instance())
        return;
    qDebug() << " FUN:" << "TeacherClassBoard::OpenNormalRedPacket" << " LINE:" << __LINE__ << " redType:" << redType;
    WebOnlineTestDialog *dialog = createQuizDialog();
    // With 25 users and redType 2 the query reads studentNum=25&from=2&packetType=1. Passing all
    // values to one arg call keeps a percent sign in the configured base from being taken as a
    // placeholder.
    const QString url = QStringLiteral("%1/view/redPacket.html?studentNum=%2&from=%3&packetType=1")
                            .arg(config("interactionHtmlUrl"),
                                 QString::number(onlineCount()),
                                 QString::number(redType));
    qDebug() << " FUN:" << "TeacherClassBoard::OpenNormalRedPacket" << " LINE:" << __LINE__ << " strUrl: " << url;
    // The earlier dialog must be closed before the new one is recorded, or the close would no
    // longer find it under onlineTestDialog.
    if (onlineTestDialog())
        closeOnlineTestDialog(false);
    setOnlineTestDialog(dialog);
    if (NotificationCenter *hub = NotificationCenter::instance())
        emit hub->signal_closeGroupManagerDiaglog();
    dialog->loadUrl(url);
    // Only type 1 is reported here, once the page closes; for type 2 onReceivedRedPacketCmd adds
    // its own report. The address is captured by value because the lambda runs after this method
    // has returned.
    if (redType == 1) {
        connect(dialog, &WebOnlineTestDialog::signal_closed, this, [url] {
            reportInteractionKey(2, ReportEvent::redpkInteraction, InteractionStep::openPage,
                                 QStringLiteral("0"), url, QStringLiteral("success"));
        });
    }
    dialog->showCentered();
}
