#pragma once
// What the classroom tools' windows share: the current user and class, what the tool pages
// (random roll call, red packet) are told about the class on the teacher's client, the page
// scripts' literals, and the drag bar over a tool page. Main thread only.
#include <QJsonObject>
#include <QString>
#include <QStringList>

class ClassEntry;
class DragBar;
class User;
class QWidget;

namespace toolpage {

User *currentUser();
ClassEntry *currentClass();
bool isTeacher();
// A drag bar at the top of the page's view, its close button hidden, dragging for teachers.
DragBar *addDragBar(QWidget *view);

// The online students of the member table, in its order.
QStringList onlineStudentIds();
// "onlineStudentNum", "lessonId", "insId", "category", "teacherId" (a number) and "token";
// empty without a current user and class.
QJsonObject classInfoBase();
// The text as a quoted JavaScript string literal.
QString scriptString(const QString &text);
// A user id for a page function that expects a number: the digits unchanged, anything else as a
// quoted string, so that no id can add script around itself.
QString scriptId(const QString &userId);
QString compactJson(const QJsonObject &object);
// The "connect" call of a tool page: the signalling channel logged in (1) or was lost (0).
QString connectScript(bool connected);

} // namespace toolpage
