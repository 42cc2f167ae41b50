#pragma once
// The newcomer guide over the classroom window: an almost invisible base that takes the mouse,
// a dimming layer with one target cut out at a time, and a picture bubble whose button moves
// on to the next target, cyclically. The owner sets the geometry, adds the targets in step
// order, shows the guide and step 0, and hides or deletes it when done.
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QPushButton;

class NewcomerGuidTipDlg : public QWidget
{
    Q_OBJECT
public:
    explicit NewcomerGuidTipDlg(QWidget *parent = nullptr);

    void setStep(const QRect &target, int step);
    void setOrigin(const QPoint &origin) { origin_ = origin; }
    QPushButton *button() const { return button_; }
    const QPixmap &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture_;
    QPushButton *button_;
    QPoint origin_;
};

class NewComerGuidMidLayer : public QWidget
{
    Q_OBJECT
public:
    explicit NewComerGuidMidLayer(QWidget *parent = nullptr);

    void addTargetRect(const QRect &target);
    void showStep(int step);
    int currentStep() const { return currentStep_; }
    NewcomerGuidTipDlg *tipBubble() const { return tip_; }

public slots:
    void OnNextClick();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NewcomerGuidTipDlg *tip_ = nullptr;
    QList<QRect> targets_;
    int currentStep_ = 0;
};

class NewcomerGuid : public QWidget
{
    Q_OBJECT
public:
    explicit NewcomerGuid(QWidget *parent = nullptr);

    void setGuideGeometry(const QRect &geometry);
    void addTargetRect(const QRect &target);
    void showStep(int step);
    void show();
    NewComerGuidMidLayer *middleLayer() const { return middle_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NewComerGuidMidLayer *middle_ = nullptr;
};
