#pragma once
// The general page of the settings dialog. Its automatic-reward switch comes with the class
// rewards; the page holds nothing yet.
#include <QFrame>

class CommView : public QFrame
{
    Q_OBJECT
public:
    explicit CommView(QWidget *parent = nullptr);
};
