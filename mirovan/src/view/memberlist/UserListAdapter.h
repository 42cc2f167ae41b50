#pragma once
// The native object of the interactive lesson's student list page ("userListAdapter"): the page
// reads the students, the groups and the class reward count of the teacher-side lesson logic
// and is told when they change. On a client without that logic (a student's, an assistant's)
// the page reads empty lists and a reward of 0. Main thread only.
#include "adapter/webadapter/JSInjectObject.h"

#include <QPointer>

class ClassBoardInfo;
class QMTTeacherClassBoard;

class UserListAdapter : public JSInjectObject
{
    Q_OBJECT
public:
    explicit UserListAdapter(QMTTeacherClassBoard *board);

    void setWebView(WebKitView *view) override;
    QString jsObjectName() const override { return QStringLiteral("userListAdapter"); }
    QMTTeacherClassBoard *board() const;

public slots:
    QString getStudents();
    QString getGroups();
    int getClassReward();

private slots:
    void onStudentListChanged();
    void onStudentInfoChanged(QString info);
    void onClassRewardChanged(int newCount);

private:
    ClassBoardInfo *model() const;
    void run(const QString &script);

    QPointer<QMTTeacherClassBoard> m_board;
    qint32 m_classReward = 0;
};
