#pragma once
// Hears logind's PrepareForSleep on the application thread and posts it to the windows that
// asked for suspend and resume notices.
#include <QDBusConnection>
#include <QObject>

namespace win32 {

class SleepWatcher : public QObject
{
    Q_OBJECT
public:
    void subscribe(QDBusConnection bus);

public slots:
    void prepareForSleep(bool sleeping);
};

} // namespace win32
