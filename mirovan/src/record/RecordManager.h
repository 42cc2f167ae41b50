#pragma once
// Decides whether and when the current class is recorded by a recorder program and drives the
// current recorder adapter through the class's life: prepared when a teacher's classroom page is
// set up in record mode 1, started when the class is in progress, kept up to date with devices,
// geometry and record type, stopped on class end, leave, forced exit and display changes, and
// switched once to the backup recorder when the first one fails. In record mode 2 it runs the
// document recorder over the board's document area instead. Main-thread singleton.
#include "controller/classcontroller/ClassController.h"
#include "model/LeaveFrom.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>

class ClassEntry;
class RecordStateReporter;
class RecordSurface;

class RecordManager : public QObject
{
    Q_OBJECT
public:
    static RecordManager *instance();
    ~RecordManager() override;

    // The surface is the classroom page's, kept (not owned) until the page goes.
    void initialize(RecordSurface *surface = nullptr);
    void destroy();
    void startRecord();
    void stopRecord();
    void updateRecord();
    void configRecord();

    bool isInitialized() const { return m_initialized; }
    // "Downscale" of a captured rectangle of that height.
    static QString downscaleFor(int height);
    // "RecordServerUrl" for the list text and the run-time address; empty when the list is.
    static QString chooseServer(const QString &listText, const QString &current);

public slots:
    void onRecordFailed(int code, QString text);
    void onRecordStart(RecordMode mode);
    void classStarted(const ClassEntry *entry);
    void classEnd(const ClassEntry *entry);
    void onClassStatusUpdated(const ClassEntry *entry);
    void onLeaveRoom(const ClassEntry *entry, eLeaveFrom from);
    void onDeviceChanged();
    void onDisplayChanged();
    void onDocRecordFailed(int code, QString text);
    void onForceExit();
    void onUpdateRecordType(int type);

private:
    RecordManager();
    void removeRecordConnections();
    void startDocumentRecord(ClassController *controller);
    void updateDocumentRecord(ClassController *controller);

    bool m_initialized = false;
    QPointer<RecordSurface> m_surface;
    std::unique_ptr<RecordStateReporter> m_stateReporter;
    QList<QMetaObject::Connection> m_classConnections;
    QList<QMetaObject::Connection> m_recordConnections;
};
