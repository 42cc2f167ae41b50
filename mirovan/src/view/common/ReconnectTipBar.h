#pragma once
// A green strip with one centred line ("Network error, reconnecting..." by default) that its
// owner shows or hides with a text of the UI table.
#include <QWidget>

class QLabel;

class ReconnectTipBar : public QWidget
{
    Q_OBJECT
public:
    explicit ReconnectTipBar(QWidget *parent);

    void setTip(bool show, const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *label_ = nullptr;
};
