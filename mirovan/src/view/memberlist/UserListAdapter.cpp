/*
 * Serves the student list page in two directions: the page calls the getters for JSON text, and
 * signals of the class board become script calls on the page's window. The lists are read from the
 * board's class info at each call, while the reward is the last count a signal delivered. The
 * signals are connected in setWebView, so no change is heard before it.
 */
#include "view/memberlist/UserListAdapter.h"

#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "plugins/QMT/QMTTeacherClassBoard.h"
#include "plugins/QMT/ClassBoardInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString compact(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
} // namespace

UserListAdapter::UserListAdapter(QMTTeacherClassBoard *board) : m_board(board) {}

void UserListAdapter::setWebView(WebKitView *view)
{
    JSInjectObject::setWebView(view);
    if (!m_board)
        return;
    // A unique connection keeps a second setWebView from making the page hear one change twice.
    connect(m_board, &QMTTeacherClassBoard::signal_studentListChanged, this, &UserListAdapter::onStudentListChanged,
            Qt::UniqueConnection);
    connect(m_board, &QMTTeacherClassBoard::signal_studentInfoChanged, this, &UserListAdapter::onStudentInfoChanged,
            Qt::UniqueConnection);
    connect(m_board, &QMTTeacherClassBoard::signal_classRewardUpdated, this, &UserListAdapter::onClassRewardChanged,
            Qt::UniqueConnection);
}

QMTTeacherClassBoard *UserListAdapter::board() const
{
    return m_board;
}

ClassBoardInfo *UserListAdapter::model() const
{
    // The QPointer turns null when the board is destroyed, so the getters then fall back to "[]".
    return m_board ? m_board->classInfo() : nullptr;
}

QString UserListAdapter::getStudents()
{
    ClassBoardInfo *info = model();
    return info ? compact(info->studentsJson(info->students())) : QStringLiteral("[]");
}

QString UserListAdapter::getGroups()
{
    ClassBoardInfo *info = model();
    return info ? compact(info->groupsJson(info->groups())) : QStringLiteral("[]");
}

int UserListAdapter::getClassReward()
{
    return m_classReward;
}

void UserListAdapter::run(const QString &script)
{
    if (WebKitView *view = webView())
        view->page()->mainFrame()->evaluateJavaScript(script);
}

void UserListAdapter::onStudentListChanged()
{
    run(QStringLiteral("window.onStudentListChanged()"));
}

void UserListAdapter::onStudentInfoChanged(QString info)
{
    ClassBoardInfo *classInfo = model();
    if (!webView() || !classInfo)
        return;
    // The JSON writer escapes every value; a script object it is once the two line separators
    // JSON leaves raw are escaped too.
    QString student = QString::fromUtf8(QJsonDocument(classInfo->studentJson(info)).toJson(QJsonDocument::Compact));
    student.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    student.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    // The text goes in through a single arg call, so a "%1" inside a student's name stays as it
    // is.
    run(QStringLiteral("window.onStudentInfoChanged(%1)").arg(student));
}

void UserListAdapter::onClassRewardChanged(int newCount)
{
    // Stored first, so a page that calls getClassReward from its handler reads the new count.
    m_classReward = newCount;
    run(QStringLiteral("window.onClassRewardChanged(%1)").arg(newCount));
}
