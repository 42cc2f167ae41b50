#include "ApplicationHolder.h"

#include <QApplication>
#include <QDebug>
#include <QPushButton>

namespace {
QApplication *g_application = nullptr;
ApplicationEventFilter *g_filter = nullptr;
bool g_running = false;
int g_nesting = 0;
}

QApplication *ApplicationHolder::application(int &argc, char **argv)
{
    if (g_application)
        return g_application;
    // Kept until the process ends: objects destroyed at exit may still reach it.
    g_application = new QApplication(argc, argv);
    g_filter = new ApplicationEventFilter();
    g_application->installEventFilter(g_filter);
    return g_application;
}

QApplication *ApplicationHolder::application()
{
    return g_application;
}

void ApplicationHolder::exec()
{
    ++g_nesting;
    if (g_running || !g_application)
        return;
    g_running = true;
    const int code = QApplication::exec();
    g_running = false;
    --g_nesting;
    qDebug().nospace() << "ApplicationHolder::exec exit with code:" << code;
}

void ApplicationHolder::quit()
{
    --g_nesting;
    if (g_nesting <= 0 && g_running && g_application) {
        g_running = false;
        QCoreApplication::quit();
    }
}

void ApplicationHolder::release()
{
    if (g_application && g_filter)
        g_application->removeEventFilter(g_filter);
    delete g_filter;
    g_filter = nullptr;
}

bool ApplicationHolder::isRunning()
{
    return g_running;
}

int ApplicationHolder::nesting()
{
    return g_nesting;
}

bool ApplicationEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        if (auto *button = qobject_cast<QPushButton *>(watched)) {
            // Click at once, and take the event: letting the button handle the same shortcut
            // as well would click it a second time.
            emit button->clicked(false);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
