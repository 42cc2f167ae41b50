#pragma once
// The title bar of the class, in its edition's form. Until the bar itself lands it is an empty
// strip of the bar's height with the calls the classroom page makes.
#include <QFrame>

class RyClassBoardHeaderBar : public QFrame
{
    Q_OBJECT
public:
    explicit RyClassBoardHeaderBar(QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("classBoardHeaderBar"));
    }

    void setup() { setFixedHeight(40); }
    // The action frame of the bar; none yet.
    QWidget *actionFrame() const { return nullptr; }
};
