#pragma once
// A list row widget that paints a fixed background picture over its whole area.
#include <QWidget>

class CustomListWidgetItem : public QWidget
{
    Q_OBJECT
public:
    explicit CustomListWidgetItem(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
