#pragma once
// The windows of this process (handle -> the object that runs the window procedure) and their
// records in the runtime folder, which make them visible to the user's other processes.
//
// A record is the file "<handle>.window" in the folder "msg": its owner keeps an exclusive
// flock on it for as long as the window lives, so a record whose lock can be taken belongs to
// a process that has ended and is removed by whoever finds it.
#include "win32/Win32Types.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

class QThread;

namespace win32::msgdetail {

// What a handle leads to inside its process: an object on the window's thread.
class WindowTarget : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Returns true when handled; *result is then the reply value.
    virtual bool windowProc(MSG *msg, LRESULT *result) = 0;
};

// Where a widget's window is and whether it shows, as last seen on the widget's own thread;
// other threads read it instead of asking that thread.
struct WindowGeometry
{
    bool visible = false;
    RECT frame{};       // screen coordinates
    POINT clientOrigin{}; // the client area's top-left corner on the screen
    SIZE client{};
};

struct WindowRecord
{
    HWND hwnd = 0;
    qint64 pid = 0;
    QString className;
    QString title;
    QString endpoint; // the owner process's message socket
};

class WindowTable
{
public:
    static WindowTable &instance();

    HWND add(WindowTarget *target, const QString &className, const QString &title);
    // An empty class name keeps the current one.
    void update(HWND hwnd, const QString &className, const QString &title);
    void remove(HWND hwnd);

    // Runs fn with the window's target under the table lock; false when the handle is no window
    // of this process. The target may be used beyond fn only on its own thread.
    bool withTarget(HWND hwnd, const std::function<void(WindowTarget *)> &fn) const;
    // The window's thread, null when the handle is no window of this process.
    QThread *threadOf(HWND hwnd) const;
    // The widget's last geometry; false for no window of this process or one without a widget.
    void setGeometry(HWND hwnd, const WindowGeometry &geometry);
    bool geometry(HWND hwnd, WindowGeometry *geometry) const;

    // The live record of a window of any process.
    static bool findRecord(HWND hwnd, WindowRecord *record);
    // All live records, newest handle first.
    static QList<WindowRecord> liveRecords();
    // The records of this process's windows, newest handle first; read from the table itself, so
    // a window whose record file could not be written is among them.
    QList<WindowRecord> ownRecords() const;

private:
    struct Entry
    {
        WindowTarget *target = nullptr;
        WindowRecord record;
        QString path;    // the record file, empty when it could not be written
        int lockFd = -1; // holds the record's lock
        bool hasGeometry = false;
        WindowGeometry geometry;
    };

    HWND allocateHandle(const QString &dir);
    void writeRecord(Entry &entry, const QString &dir);

    mutable QMutex m_mutex;
    QHash<HWND, Entry> m_entries;
    HWND m_lastLocalHandle = 0;
};

} // namespace win32::msgdetail
