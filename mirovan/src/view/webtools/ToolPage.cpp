/*
 * Looks up the user and class in the client context on each call and keeps neither, so a change of
 * class or sign-in shows at the next call. The class data, the role check and the drag bar build
 * on these lookups; the remaining helpers only turn values into page script text.
 */
#include "view/webtools/ToolPage.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/utility/Utility.h"
#include "view/headview/DragBar.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace toolpage {

User *currentUser()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentUser() : nullptr;
}

ClassEntry *currentClass()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentClass() : nullptr;
}

bool isTeacher()
{
    User *user = currentUser();
    // False as well without a context or a user, which leaves dragging off in addDragBar.
    return user && user->isTeacher();
}

DragBar *addDragBar(QWidget *view)
{
    // Becomes the view's own layout, so the view must not have one yet.
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new DragBar(view);
    bar->setObjectName(QStringLiteral("dragBar"));
    layout->insertWidget(0, bar, 0, Qt::AlignTop);
    layout->addStretch();
    bar->setCloseButtonVisible(false);
    // The role is read once here; a later change does not reach the bar.
    bar->setDragEnabled(isTeacher());
    return bar;
}

QStringList onlineStudentIds()
{
    return UserManager::instance()->getOnlineStudentIds();
}

QJsonObject classInfoBase()
{
    User *user = currentUser();
    ClassEntry *entry = currentClass();
    if (!user || !entry)
        return {};
    // An id that is not a number, such as "t1", gives teacherId 0.
    return QJsonObject {{QStringLiteral("onlineStudentNum"), onlineStudentIds().size()},
                        {QStringLiteral("lessonId"), entry->getClassUniqueId()},
                        {QStringLiteral("insId"), QString::number(entry->getInstitutionId())},
                        {QStringLiteral("category"), entry->getCategory()},
                        {QStringLiteral("teacherId"), entry->getTeacherId().toInt()},
                        {QStringLiteral("token"), user->getToken()}};
}

QString scriptString(const QString &text)
{
    return QLatin1Char('"') + escapeJsonString(text) + QLatin1Char('"');
}

QString scriptId(const QString &userId)
{
    // Fifteen digits stay below 2^53, so JavaScript holds the number exactly: 13 stays bare, t1
    // becomes "t1" in quotes.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    return digits.match(userId).hasMatch() ? userId : scriptString(userId);
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString connectScript(bool connected)
{
    return QStringLiteral("%1(%2)").arg(QStringLiteral("window.webAdapter.connect"),
                                        connected ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace toolpage
