#pragma once
// The explore column of an interactive lesson: the chat frame (kept hidden), the seat strip and
// the student list page, which reads the lesson's teacher-side logic. The column takes the width
// the seat strip announces and widens in full screen.
#include "view/exploreframe/ExploreFrame.h"

class QVBoxLayout;
class UserListFrame;

class QMTExploreFrame : public ExploreFrame
{
    Q_OBJECT
public:
    explicit QMTExploreFrame(QWidget *parent);

    void setup() override;
    void reset() override;
    void setActorsPreviewFrame(QWidget *container) override;
    void showFullScreen() override;
    void showNormal() override;
    QWidget *createTitleBar() override;

    QFrame *chatHolder() const { return chatHolder_; }
    UserListFrame *studentListFrame() const { return studentListFrame_; }
    QVBoxLayout *contentLayout() const { return contentLayout_; }

public slots:
    void classStarted(const ClassEntry *entry) override;
    void classEnd(const ClassEntry *entry) override;
    void classBoardReady() override;
    void toggleFullScreen();

private slots:
    void actorsPreviewFrameWidthChanged(int width);

private:
    bool isSetup_ = false;
    QFrame *chatHolder_ = nullptr;
    QVBoxLayout *contentLayout_ = nullptr;
    UserListFrame *studentListFrame_ = nullptr;
    QFrame *studentListHolder_ = nullptr;
};
