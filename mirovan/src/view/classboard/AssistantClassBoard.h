#pragma once
// The assistant's class board: follows the class without a seat of its own.
#include "view/classboard/ClassBoard.h"

class AssistantClassBoard : public ClassBoard
{
    Q_OBJECT
public:
    explicit AssistantClassBoard(QWidget *parent);

protected slots:
    void onEnableStreamTalk(bool enable) override;
    void pendingStreamTalkTimeout(QString userId) override;
    QString userLeft(QString info) override;

protected:
    void onCoreVideoCleared() override;
    QObject *currentDocAdapter() override { return nullptr; }
};
