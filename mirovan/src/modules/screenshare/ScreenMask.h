#pragma once
// A mask over the whole main window with one message, shown while the class cannot be used
// (for example while it is joined again).
#include <QWidget>

class QLabel;

class ScreenMask : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenMask(QWidget *parent);

    void setMessage(const QString &message);
    QString message() const;

private:
    QLabel *label_;
};
