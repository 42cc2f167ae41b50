#pragma once
// The slide show window of a PowerPoint document: fills its parent and paints the current
// slide centred on black, as a slide show does.
#include <QImage>
#include <QWidget>

class PPTShowView : public QWidget
{
    Q_OBJECT
public:
    explicit PPTShowView(QWidget *parent = nullptr);

    void setSlide(const QImage &slide);
    QImage slide() const { return slide_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage slide_;
};
