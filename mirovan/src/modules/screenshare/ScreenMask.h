#pragma once
// A mask over the whole main window with one message, shown while the class cannot be used
// (for example while it is joined again or changes its media service). A window of its own, so
// that it also covers the native video windows inside the main window.
#include <QFrame>

class QLabel;

class ScreenMask : public QFrame
{
    Q_OBJECT
public:
    explicit ScreenMask(QWidget *parent);

    void setText(const QString &message);
    QString message() const;

private:
    QLabel *label_ = nullptr;
};
