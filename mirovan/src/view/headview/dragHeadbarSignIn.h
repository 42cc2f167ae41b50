#pragma once
// The 40-pixel header of the sign-in window with its close button. It reports drag positions
// by signal (the owner moves itself) and reports presses, releases and drags as handled.
#include <QFrame>

class QToolButton;

class dragHeadbarSignIn : public QFrame
{
    Q_OBJECT
public:
    // Made without a parent: the owner places it.
    explicit dragHeadbarSignIn(QWidget *parent = nullptr);

    void setCloseButtonVisible(bool visible);
    QToolButton *closeButton() const { return close_; }

signals:
    void signal_close();
    void signal_move(QPoint topLeft);

protected:
    bool event(QEvent *event) override;

private slots:
    void onClose();

private:
    bool pressed_ = false;
    QPoint pressPoint_;
    QToolButton *close_ = nullptr;
};
