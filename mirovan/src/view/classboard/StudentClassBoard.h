#pragma once
// The student's class board: joins the whiteboard as a member (seat role 2), keeps the teacher's
// working space for the slide area, and masks the content while no video is in the core video.
#include "view/classboard/ClassBoard.h"

class StudentClassBoard : public ClassBoard
{
    Q_OBJECT
public:
    explicit StudentClassBoard(QWidget *parent);

    // The teacher's slide size, 0 until the teacher announced one.
    int workingspaceWidth = 0;
    int workingspaceHeight = 0;

public slots:
    void updateWorkingspace(int width, int height);

protected slots:
    void onEnableStreamTalk(bool enable) override;
    void pendingStreamTalkTimeout(QString userId) override;
    QString userLeft(QString info) override;

protected:
    void initContentMode() override;
    void onCoreVideoCleared() override;
    QObject *currentDocAdapter() override { return nullptr; }
};
