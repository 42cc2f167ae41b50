#pragma once
// Shadow overlay of the tab bar: one under the add button, and one above the scroll buttons
// while the list is longer than the strip. Transparent for the mouse.
#include <QImage>
#include <QWidget>

class TabBarShadow : public QWidget
{
    Q_OBJECT
public:
    explicit TabBarShadow(QWidget *parent = nullptr);

    void setShowBottomShadow(bool show);
    bool showsBottomShadow() const { return showLower_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage upper_;
    QImage lower_;
    bool showLower_ = false;
};
