#pragma once
// The device test window. Only its life cycle is here so far: it is open while it has a page,
// does not open while the update prompt is up, and reports when it has closed.
#include <QString>
#include <QWidget>

class DeviceTestView : public QWidget
{
    Q_OBJECT
public:
    enum ShowPageType { StartPage = 0 };

    // Created on first use without parent; lives until the process ends.
    static DeviceTestView *instance();

    void showView(const QString &url, QWidget *owner, int pageType);
    bool isOpen() const { return !currentPage_.isEmpty(); }
    QString currentPage() const { return currentPage_; }

public slots:
    void CloseWindow();

signals:
    void signal_close();

private:
    DeviceTestView();

    QString currentPage_;
};
