#pragma once
// The teacher's class board: joins the whiteboard as its owner (seat role 1). The teacher's stage,
// documents and start-class view come with the role boards' own work.
#include "view/classboard/ClassBoard.h"

class TeacherClassBoard : public ClassBoard
{
    Q_OBJECT
public:
    explicit TeacherClassBoard(QWidget *parent);

protected slots:
    void onEnableStreamTalk(bool enable) override;
    void pendingStreamTalkTimeout(QString userId) override;
    QString userLeft(QString info) override;

protected:
    void initContentMode() override;
    void onCoreVideoCleared() override;
    QObject *currentDocAdapter() override { return nullptr; }
};
