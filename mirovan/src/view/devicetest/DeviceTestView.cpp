#include "view/devicetest/DeviceTestView.h"

#include "view/MainWindow.h"

#include <QDebug>

DeviceTestView *DeviceTestView::instance()
{
    static DeviceTestView *view = new DeviceTestView; // lives until the process ends
    return view;
}

DeviceTestView::DeviceTestView()
{
    setObjectName(QStringLiteral("DeviceTestView"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(720, 540);
}

void DeviceTestView::showView(const QString &url, QWidget *owner, int pageType)
{
    if (MainWindow *mainWindow = MainWindow::instance(); mainWindow && mainWindow->hasCheckUpdateDialog()) {
        qDebug() << "DeviceTestView::showView: the update prompt is open, not shown";
        return;
    }
    // An empty address is the built-in test page.
    currentPage_ = url.isEmpty() ? QStringLiteral("devicetest") : url;
    qDebug().noquote() << "DeviceTestView::showView:" << currentPage_ << "type" << pageType;
    if (owner)
        move(owner->geometry().center() - rect().center());
    show();
    raise();
}

void DeviceTestView::CloseWindow()
{
    if (!isOpen())
        return;
    qDebug() << "DeviceTestView::CloseWindow";
    currentPage_.clear();
    hide();
    emit signal_close();
}
