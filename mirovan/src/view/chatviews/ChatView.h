#pragma once
// A movable floating chat window: the large-class explore frame moves its chat area into it
// and back.
#include "view/common/frames/MoveableFrame.h"

class QFrame;

class ChatView : public MoveableFrame
{
    Q_OBJECT
public:
    explicit ChatView(QWidget *parent = nullptr);

    void setContentWidget(QWidget *widget);
    // The caller puts the widget back into its own layout.
    void removeContentWidget();
    QWidget *contentWidget() const { return m_contentWidget; }

private:
    QWidget *m_contentWidget = nullptr; // not owned
    QFrame *m_innerFrame = nullptr;
};
