#pragma once
// The small label under a seat's microphone icon that names a microphone state other than
// normal (closed, not found, open failed, unauthorized). It closes, and deletes itself, when its
// window loses activation.
#include <QDialog>
#include <QPointer>

class QLabel;

class MicStatusPopupView : public QDialog
{
    Q_OBJECT
public:
    explicit MicStatusPopupView(QWidget *parent = nullptr);

    virtual void initView();
    virtual void showFor(QWidget *anchor);
    void setStatus(int status);
    QString text() const;

signals:
    void signal_hide();

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void place();

    QPointer<QWidget> m_anchor;
    QLabel *m_status = nullptr;
};
