#pragma once
// Owns the one QApplication, runs its event loop with a nesting count, and installs the
// application-wide event filter.
#include <QObject>

class QApplication;

class ApplicationEventFilter : public QObject
{
    Q_OBJECT
public:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class ApplicationHolder
{
public:
    static QApplication *application(int &argc, char **argv);
    static QApplication *application();
    static void exec();
    static void quit();
    static void release();

    static bool isRunning();
    static int nesting();
};
