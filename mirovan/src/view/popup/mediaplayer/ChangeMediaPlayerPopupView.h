#pragma once
// The speech-bubble hint that a media player view shows above one of its controls when it
// starts: a label, a link that asks for another media player, and a close button. It hides
// itself after the showing time; its owner keeps it.
#include "view/common/NinePatchBackground.h"

#include <QDialog>

class ChangeMediaPlayerPopupView : public QDialog
{
    Q_OBJECT
public:
    explicit ChangeMediaPlayerPopupView(QWidget *parent = nullptr);

    // The running hide timer, 0 when none.
    int hideTimerId() const { return timerId_; }

signals:
    void signal_changeMediaPlayer();

public slots:
    // Builds the bubble from the texts set before; later text changes do not reach it.
    void setup();
    // Declared in slot order: MSVC would put show(QPoint) first in the virtual table; no caller relies on either.
    // Puts the bubble's tail at the middle of the control's top edge; with resetTimer the
    // showing time starts again.
    virtual void show(const QWidget *controlWidget, bool resetTimer = true);
    // Moves the top-left corner to pos + (7, 7).
    virtual void show(QPoint pos);
    int showInterval() const { return showInterval_; }
    void setShowInterval(int showInterval);
    QString labelText() const { return labelText_; }
    void setLabelText(QString labelText);
    QString linkText() const { return linkText_; }
    void setLinkText(QString linkText);

private slots:
    void onCloseBtnClicked();
    void onChangeMediaPlayerBtnClicked();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    NinePatchBackground background_;
    bool leftTail_ = false;
    int timerId_ = 0;
    int showInterval_ = 5000;
    QString labelText_;
    QString linkText_;
};
