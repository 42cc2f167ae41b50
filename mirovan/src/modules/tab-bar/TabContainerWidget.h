#pragma once
// The column that holds the tabs inside the tab bar's scroll area.
#include <QWidget>

class TabContainerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TabContainerWidget(QWidget *parent = nullptr);

    void setup();
};
