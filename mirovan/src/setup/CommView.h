#pragma once
// The general page of the settings dialog: the teacher's switch "automatic reward when a student
// leaves the stage". The switch shows the server's answer, never the click itself.
#include <QFrame>

class QRadioButton;

class CommView : public QFrame
{
    Q_OBJECT
public:
    explicit CommView(QWidget *parent = nullptr);

public slots:
    void slot_autorewardClicked(bool checked);
    void slot_sendAutoRewardRet(bool on);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QRadioButton *check_ = nullptr;
};
