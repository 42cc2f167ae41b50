// The class board's web dialogs: the class-end evaluation page and the help page.
#include "view/classboard/ClassBoard.h"

#include "view/classboard/BoardContext.h"

#include "ClientContext.h"
#include "adapter/business/HostUrlCenter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "view/dialog/webuidialog/CefWebUIDialog.h"
#include "utils/logreporter/LogReporterProxy.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/common/ToastTipManager.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QRegularExpression>
#include <QUrlQuery>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

// False without a context, in the "testisolated" start mode and for assistants. Callers rely on a
// true result to use context() without a check; a missing user does not make it false.
bool dialogsWanted()
{
    const User *user = currentUser();
    return context() && context()->getConfigValue(QStringLiteral("startMode")) != QLatin1String("testisolated") &&
           !(user && user->isAssistant());
}

constexpr qint64 kHelpIntervalMs = 5000;

} // namespace

// The page number for the evaluation address. No class or an empty category gives 4; a category
// that is not a number gives 0, as toInt does on failure.
int ClassBoard::classCategoryNumber() const
{
    if (!currentClass_ || currentClass_->getCategory().isEmpty())
        return 4;
    return currentClass_->getCategory().toInt();
}

// Replaces a single digit that ends the address: "/page/3" with number 4 becomes "/page/4", while
// "/page/12" and "/page/3/" stay as they are. The language part is adjusted afterwards.
QString ClassBoard::adjustedPageBase(const QString &base, int number)
{
    QString adjusted = base;
    adjusted.replace(QRegularExpression(QStringLiteral("/[0-9]$")), QStringLiteral("/%1").arg(number));
    adjustUrlLanguagePath(adjusted);
    return adjusted;
}

// For log lines only: the token is removed from a copy, and the address that is opened keeps it.
QString ClassBoard::withoutToken(const QUrl &address)
{
    QUrl shown = address;
    QUrlQuery query(shown);
    query.removeAllQueryItems(QStringLiteral("token"));
    shown.setQuery(query);
    // The rest comes from the configuration and the class: cut and escaped as any outside text.
    return loggedMessage(shown.toString());
}

// Returns an empty address when the class, the user or the context is missing.
QUrl ClassBoard::assessmentAddress() const
{
    const User *user = currentUser();
    if (!currentClass_ || !user || !context())
        return QUrl();
    // The number is swapped before any query item is added, since the pattern matches only at the
    // very end of the text.
    QUrl address(adjustedPageBase(context()->getConfigValue(QStringLiteral("evaluateUrl")), classCategoryNumber()));
    // Every value is encoded as a query item: a token or id cannot add items of its own. Items the
    // configured base carries stay ahead of them rather than being replaced.
    QUrlQuery query(address);
    query.addQueryItem(QStringLiteral("classid"), currentClass_->getClassUniqueId());
    query.addQueryItem(QStringLiteral("type"), user->isTeacher() ? QStringLiteral("teacher") : QStringLiteral("student"));
    query.addQueryItem(QStringLiteral("token"), user->getToken());
    query.addQueryItem(QStringLiteral("institution"), QString::number(context()->getInstitutionId()));
    query.addQueryItem(QStringLiteral("nativeclosebtn"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("pcnewarch"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("userid"), user->getId());
    address.setQuery(query);
    return address;
}

// Built like the evaluation address, but numbered by the class mode instead of the category, and
// with items on the lesson and language. Empty when the class, the user or the context is missing.
QUrl ClassBoard::helpAddress(const QString &base) const
{
    const User *user = currentUser();
    if (!currentClass_ || !user || !context())
        return QUrl();
    QUrl address(adjustedPageBase(base, context()->getClassMode()));
    QUrlQuery query(address); // as the evaluation page: the base's own items are kept
    query.addQueryItem(QStringLiteral("classid"), currentClass_->getClassUniqueId());
    query.addQueryItem(QStringLiteral("type"), user->isTeacher() ? QStringLiteral("teacher") : QStringLiteral("student"));
    query.addQueryItem(QStringLiteral("token"), user->getToken());
    query.addQueryItem(QStringLiteral("institution"), QString::number(context()->getInstitutionId()));
    query.addQueryItem(QStringLiteral("lessontype"), QString::number(currentClass_->getClassType()));
    query.addQueryItem(QStringLiteral("userid"), user->getId());
    // Any language other than "en" is sent as "zh".
    query.addQueryItem(QStringLiteral("lang"),
                       context()->getLanguage() == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("zh"));
    // Sent for experience lessons only. It holds the lesson type, whereas lessontype above holds
    // the class type.
    if (currentClass_->isExperienceLesson())
        query.addQueryItem(QStringLiteral("classType"), QString::number(currentClass_->getLessonType()));
    query.addQueryItem(QStringLiteral("classstatus"), QString::number(currentClass_->getStatus()));
    query.addQueryItem(QStringLiteral("pcnewarch"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("nativeclosebtn"), QStringLiteral("true"));
    address.setQuery(query);
    return address;
}

// Has three outcomes: nothing for a board without a class or for an experience lesson, the
// evaluation page followed by leaving the room, or prepareReplay when no page is wanted or
// configured. It blocks while the page is open, though events are still handled.
void ClassBoard::popAssessmentDialog()
{
    // hasNoClass must be tested first, as currentClass_ is used without a check from here on.
    if (hasNoClass() || currentClass_->isExperienceLesson())
        return;
    if (dialogsWanted() && !context()->getConfigValue(QStringLiteral("evaluateUrl")).isEmpty()) {
        const QUrl address = assessmentAddress();
        qDebug().noquote() << "ClassBoard::popAssessmentDialog" << withoutToken(address);
        if (MainWindow *window = MainWindow::instance(); window && window->isMinimized())
            window->restore();
        // Guarded pointers, because the board and the dialog can both be deleted while the loop
        // below runs.
        QPointer<ClassBoard> self(this);
        QPointer<CefWebUIDialog> dialog = new CefWebUIDialog(this, false, false, true);
        dialog->setObjectName(QStringLiteral("assessmentDialog"));
        // Only the size lasts; centerWidgetOnParent sets the position once the size is known.
        dialog->setGeometry(0, 0, 556, 652);
        dialog->setDialogOption(true);
        dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint);
        dialog->openUrl(address.toString(QUrl::FullyEncoded), QString());
        centerWidgetOnParent(dialog, this);
        // A local loop makes the call wait for the page without freezing the interface. It ends on
        // whichever comes first, the dialog closing or the board being destroyed.
        QEventLoop loop;
        connect(dialog.data(), &CefWebUIDialog::signal_dialogClosed, &loop, &QEventLoop::quit);
        // The board may go while the page is open: the wait ends with it and nothing follows.
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        // A board that still exists but is being taken down must not start leaving the room
        // either.
        if (!self || self->destroying_)
            return;
        emit NotificationCenter::instance()->signal_leaveRoom(context()->getCurrentClass(), LeaveFromNormal);
        return;
    }
    prepareReplay();
}

// Opens the help page at most once per interval and, unlike the evaluation, returns without
// waiting for it to close.
void ClassBoard::popCallHelpDialog()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A clock set back counts as too soon, not as a long while.
    const qint64 since = now - lastHelpRequestTime_;
    // A time of 0 means no request yet, so the first one passes. After that 4999 ms is refused and
    // 5000 ms passes. A refused request leaves the stored time alone, so repeated clicks do not
    // extend the wait.
    if (lastHelpRequestTime_ != 0 && (since < kHelpIntervalMs || since < 0)) {
        ToastTipManager::instance()->makeToast(AutoCloseToast, QStringLiteral("helpMoreFrequency"), 5000, nullptr);
        return;
    }
    // The address is the board's class's: a board that has none opens no page.
    if (dialogsWanted() && currentClass_) {
        const QString base = HostUrlCenter::instance()->getUrl(QStringLiteral("helpPageUrl"));
        if (base.isEmpty()) {
            qDebug() << "ClassBoard::popCallHelpDialog,app.ini file not set help url item.";
        } else {
            const QUrl address = helpAddress(base);
            qDebug().noquote() << "ClassBoard::popCallHelpDialog,finalhelpUrl" << withoutToken(address);
            if (MainWindow *window = MainWindow::instance(); window && window->isMinimized())
                window->restore();
            auto *dialog = new CefWebUIDialog(this, false, false, true);
            dialog->setObjectName(QStringLiteral("helpPage"));
            dialog->setGeometry(0, 0, 566, 612);
            dialog->setDialogOption(true);
            dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint);
            dialog->openUrl(address.toString(QUrl::FullyEncoded), QStringLiteral("helpPageUrl"));
            centerWidgetOnParent(dialog, this);
        }
    }
    // Reached even when no page was opened, so such a request also starts the interval and is
    // reported.
    lastHelpRequestTime_ = now;
    LogReporterProxy::instance()->sendEvent(5);
}

