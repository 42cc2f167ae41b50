#pragma once
// The bubble above a student's microphone button after the teacher muted it: "Mic is disabled,
// click: cancel", where cancel unmutes the student again. It hides itself after 3 seconds.
#include "view/common/NinePatchBackground.h"

#include <QDialog>

class MicMutePopupView : public QDialog
{
    Q_OBJECT
public:
    explicit MicMutePopupView(QWidget *parent = nullptr);

    void initView();
    virtual void showAt(QPoint point);
    virtual void showFor(QWidget *anchor, const QString &userId);
    QString userId() const { return m_userId; }
    // The bubble's arrow points from the right edge until a placement at the left screen edge.
    bool hasLeftArrow() const { return m_leftArrow; }

public slots:
    void slot_closeBtnClicked();
    void slot_cancelMuteBtnClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    NinePatchBackground m_background;
    QString m_userId;
    int m_hideTimerId = 0;
    bool m_leftArrow = false;
};
