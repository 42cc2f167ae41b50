/*
 * Posts a call to the application object's thread, or returns false when already there or when no
 * application object exists, in which case the caller carries on in place.
 */
#include "report/ReportThread.h"

#include <QCoreApplication>
#include <QThread>

bool queuedToMainThread(std::function<void()> call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return false;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    return true;
}
