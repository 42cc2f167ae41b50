#include "record/RecordManager.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/recorderadapter/RecordAdapter.h"
#include "controller/devicecontroller/DeviceController.h"
#include "docmanager/DocRecorder.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "record/RecordSurface.h"
#include "report/modules/RecordStateReporter.h"
#include "utils/windows/winhelper.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QScreen>

namespace {

constexpr int kClassOngoing = 2;

ClassEntry *currentClass()
{
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry)
        qWarning() << "getCurrentClass failed.";
    return entry;
}

ClassController *classController()
{
    ClientContext *context = ClientContext::instance();
    ClassController *controller = context ? context->getClassController() : nullptr;
    if (!controller)
        qWarning() << "getClassController failed.";
    return controller;
}

RecordAdapter *adapter()
{
    RecordAdapter *current = RecordAdapter::current();
    if (!current)
        qWarning() << "recordAdapter == nullptr.";
    return current;
}

bool documentMode(const ClassController *controller)
{
    return controller->getRecordMode() == ServerDocumentRecord;
}

bool obsMode(const ClassController *controller)
{
    if (controller->getRecordMode() == LocalObsRecord)
        return true;
    qWarning() << "recordMode != OBS.";
    return false;
}

} // namespace

RecordManager *RecordManager::instance()
{
    // Left to the process's end: a static's destruction would come after the application object's.
    static RecordManager *manager = new RecordManager();
    return manager;
}

RecordManager::RecordManager() : m_stateReporter(std::make_unique<RecordStateReporter>()) {}

RecordManager::~RecordManager() = default;

QString RecordManager::downscaleFor(int height)
{
    if (height <= 768)
        return QStringLiteral("1.0");
    if (height <= 1200)
        return QStringLiteral("1.5");
    return QStringLiteral("2.0");
}

QString RecordManager::chooseServer(const QString &listText, const QString &current)
{
    const QStringList list = listText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (list.contains(current))
        return current;
    return list.value(0);
}

void RecordManager::initialize(RecordSurface *surface)
{
    qInfo() << "RecordManager::initialize";
    m_surface = surface;
    ClassEntry *entry = currentClass();
    ClassController *controller = classController();
    if (!entry || !controller || entry->isExperienceLesson())
        return;
    const bool document = documentMode(controller);
    if (controller->getRecordMode() != LocalObsRecord && !document) {
        qInfo() << "should-use-obs-record-mode, if not large class";
        return;
    }
    if (!m_initialized) {
        qInfo() << "RecordManager::initialize:excute";
        NotificationCenter *hub = NotificationCenter::instance();
        m_classConnections = {
            connect(hub, &NotificationCenter::signal_classStarted, this, &RecordManager::classStarted),
            connect(hub, &NotificationCenter::signal_classEnd, this, &RecordManager::classEnd),
            connect(hub, &NotificationCenter::signal_classStatusUpdated, this, &RecordManager::onClassStatusUpdated),
            connect(hub, &NotificationCenter::signal_aboutToleaveRoom, this, &RecordManager::onLeaveRoom),
            connect(hub, &NotificationCenter::signal_recvForceExitNotify, this, &RecordManager::onForceExit),
        };
        m_initialized = true;
    } else {
        qInfo() << "RecordManager::initialize:already init";
    }
    // The document recorder needs no recorder program.
    if (document) {
        qInfo() << "RecordManager::initialize:document recording";
        return;
    }
    // Made once: a class recorded by documents before made no choice.
    if (!RecordAdapter::current() && !RecordAdapter::isBackup())
        RecordAdapter::initRecordAdapter();
    if (RecordAdapter *current = RecordAdapter::current())
        current->initialize();
    else
        qCritical() << "RecordManager-initialize-recordAdapter-is-nullptr";
}

void RecordManager::classStarted(const ClassEntry *)
{
    qInfo() << "RecordManager::classStarted";
    ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    if (!user) {
        qWarning() << "user == nullptr.";
        return;
    }
    if (!user->isTeacher())
        return;
    ClassController *controller = context->getClassController();
    if (!controller || !documentMode(controller))
        configRecord();
    startRecord();
}

void RecordManager::onClassStatusUpdated(const ClassEntry *entry)
{
    qInfo() << "RecordManager::onClassStatusUpdated";
    if (!entry) {
        qWarning() << "classEntry == nullptr.";
        return;
    }
    if (entry->getStatus() == kClassOngoing)
        classStarted(entry);
}

void RecordManager::configRecord()
{
    qInfo() << "RecordManager::configRecord";
    ClassEntry *entry = currentClass();
    ClassController *controller = classController();
    if (!entry || !controller)
        return;
    RecordAdapter *current = adapter();
    if (!current || !obsMode(controller))
        return;
    QHash<QString, QString> table;
    if (DeviceController *devices = controller->getDeviceController()) {
        table.insert(QStringLiteral("PlaybackDevice"), devices->currentSpeakerId());
        table.insert(QStringLiteral("MicDevice"), devices->currentMicrophoneId());
    }
    ClientContext *context = ClientContext::instance();
    const QString listText = context->getConfigValue(QStringLiteral("recordServerUrls"));
    const QString server = chooseServer(listText, context->getRuntimeValue(QStringLiteral("recordServerUrl")));
    if (!server.isEmpty())
        table.insert(QStringLiteral("RecordServerUrl"), server);
    table.insert(QStringLiteral("RecordServerUrls"), listText);

    QWidget *window = m_surface ? m_surface->recordedWindow() : nullptr;
    QDesktopWidget *desktop = QApplication::desktop();
    const int screenIndex = window ? desktop->screenNumber(window) : desktop->primaryScreen();
    QRect rect = desktop->screenGeometry(screenIndex);
    const int monitor = winhelper::getScreenIndexAt(rect.center());
    const QSize monitorSize = winhelper::getScreenSize(monitor);
    if (monitorSize.width() > 0 && monitorSize.height() > 0 && monitorSize != rect.size())
        rect.setSize(monitorSize);
    qInfo().nospace() << "record screenIndex=" << screenIndex << ", rc=" << rect << ", center=" << rect.center();
    table.insert(QStringLiteral("Monitor"), QString::number(monitor));
    table.insert(QStringLiteral("CaptureRegion"), QStringLiteral("0"));
    table.insert(QStringLiteral("BaseX"), QString::number(rect.x()));
    table.insert(QStringLiteral("BaseY"), QString::number(rect.y()));
    table.insert(QStringLiteral("BaseWidth"), QString::number(rect.width()));
    table.insert(QStringLiteral("BaseHeight"), QString::number(rect.height()));
    table.insert(QStringLiteral("RecordType"), controller->isScreenSharing() ? QStringLiteral("0") : QStringLiteral("1"));
    table.insert(QStringLiteral("Downscale"), downscaleFor(rect.height()));
    table.insert(QStringLiteral("RecordVideoBitrate"), QString::number(controller->getRecordVideoBitrate()));
    table.insert(QStringLiteral("RecordFPS"), QString::number(controller->getRecordFps()));
    qInfo() << "RecordManager::configRecord:" << table;
    current->config(table);
}

void RecordManager::removeRecordConnections()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_recordConnections))
        disconnect(connection);
    m_recordConnections.clear();
}

void RecordManager::startRecord()
{
    qInfo() << "RecordManager::startRecord";
    ClassEntry *entry = currentClass();
    ClassController *controller = classController();
    if (!entry || !controller || entry->isExperienceLesson())
        return;
    if (entry->getStatus() != kClassOngoing) {
        qInfo() << "classStatus != CLASS_ONGOING.";
        return;
    }
    // A class whose record mode is the document's is recorded by the document recorder;
    // without this start no path records such a class at all.
    if (documentMode(controller)) {
        startDocumentRecord(controller);
        return;
    }
    if (!obsMode(controller))
        return;
    RecordAdapter *current = adapter();
    if (!current)
        return;
    DeviceController *devices = controller->getDeviceController();
    if (!devices) {
        qWarning() << "deviceController == nullptr.";
        return;
    }
    removeRecordConnections();
    RecordAdapterSignal *relay = RecordAdapter::signalObject();
    NotificationCenter *hub = NotificationCenter::instance();
    m_recordConnections = {
        // Queued: the reaction may delete the adapter that emitted it.
        connect(relay, &RecordAdapterSignal::signal_recordException, this, &RecordManager::onRecordFailed,
                Qt::QueuedConnection),
        connect(relay, &RecordAdapterSignal::signal_recordStarted, this, &RecordManager::onRecordStart),
        connect(DocRecorder::instance(), &DocRecorder::signal_recordError, this, &RecordManager::onDocRecordFailed),
        connect(devices, &DeviceController::signal_cameraChanged, this, &RecordManager::onDeviceChanged),
        connect(devices, &DeviceController::signal_microphoneChanged, this, &RecordManager::onDeviceChanged),
        connect(devices, &DeviceController::signal_speakerChanged, this, &RecordManager::onDeviceChanged),
        connect(devices, &DeviceController::signal_audioMuted, this, &RecordManager::onDeviceChanged),
        connect(hub, &NotificationCenter::signal_displayChanged, this, &RecordManager::onDisplayChanged),
    };
    // The teacher's board tells what is captured; boards without the signal are skipped.
    ClientContext *context = ClientContext::instance();
    const User *user = context->getCurrentUser();
    QObject *board = m_surface ? m_surface->classBoard() : nullptr;
    if (user && user->isTeacher() && board
        && board->metaObject()->indexOfSignal("signal_updateRecordType(int)") >= 0)
        m_recordConnections.append(connect(board, SIGNAL(signal_updateRecordType(int)), this,
                                           SLOT(onUpdateRecordType(int))));
    m_stateReporter->startRecordReset();
    m_stateReporter->startRecord(controller->getRecordMode());
    current->enableMicRecord(devices->isMicrophoneOn());
    current->startRecord(controller->makeStreamName(), controller->isServerRecordEnabled());
}

void RecordManager::startDocumentRecord(ClassController *controller)
{
    DeviceController *devices = controller->getDeviceController();
    if (!devices) {
        qWarning() << "deviceController == nullptr.";
        return;
    }
    if (DocRecorder::isRecording()) {
        qInfo() << "RecordManager::startRecord:the document recording runs already";
        return;
    }
    QWidget *area = m_surface ? m_surface->documentArea() : nullptr;
    if (!area) {
        qWarning() << "RecordManager::startRecord:no document area to record";
        return;
    }
    DocRecorder *recorder = DocRecorder::instance();
    removeRecordConnections();
    m_recordConnections = {
        connect(recorder, &DocRecorder::signal_recordError, this, &RecordManager::onDocRecordFailed),
        connect(recorder, &DocRecorder::signal_recordStarted, this, &RecordManager::onRecordStart),
        connect(devices, &DeviceController::signal_microphoneChanged, this, &RecordManager::onDeviceChanged),
        connect(devices, &DeviceController::signal_speakerChanged, this, &RecordManager::onDeviceChanged),
        connect(devices, &DeviceController::signal_audioMuted, this, &RecordManager::onDeviceChanged),
    };
    ClientContext *context = ClientContext::instance();
    recorder->setRecordServerUrls(context->getConfigValue(QStringLiteral("recordServerUrls")),
                                  context->getRuntimeValue(QStringLiteral("recordServerUrl")));
    recorder->setMicrophone(devices->currentMicrophoneId());
    recorder->setSpeaker(devices->currentSpeakerId());
    recorder->enableMicrophone(devices->isMicrophoneOn());
    recorder->setRecordWindow(area, nullptr);
    recorder->setVideoParams(controller->getRecordFps(), controller->getRecordVideoBitrate() * 1000);
    m_stateReporter->startRecordReset();
    m_stateReporter->startRecord(ServerDocumentRecord);
    recorder->start(controller->makeStreamName());
}

void RecordManager::stopRecord()
{
    qInfo() << "RecordManager::stopRecord";
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry || entry->isExperienceLesson())
        return;
    if (DocRecorder::isRecording()) {
        removeRecordConnections();
        DocRecorder::stopIfRecording();
        m_stateReporter->stopRecord();
        return;
    }
    RecordAdapter *current = adapter();
    ClassController *controller = classController();
    if (!current || !controller)
        return;
    if (!controller->getDeviceController()) {
        qWarning() << "deviceController == nullptr.";
        return;
    }
    removeRecordConnections();
    if (current->isRecording()) {
        current->stopRecord(true);
        m_stateReporter->stopRecord();
    } else if (current->isRecorderRunning()) {
        current->stopRecord(true);
    }
}

void RecordManager::updateRecord()
{
    qInfo() << "RecordManager::updateRecord";
    if (!m_initialized)
        return;
    ClassEntry *entry = currentClass();
    ClassController *controller = classController();
    if (!entry || !controller)
        return;
    if (documentMode(controller)) {
        updateDocumentRecord(controller);
        return;
    }
    RecordAdapter *current = adapter();
    DeviceController *devices = controller->getDeviceController();
    if (!current)
        return;
    if (!devices) {
        qWarning() << "deviceController == nullptr.";
        return;
    }
    if (devices->currentMicrophoneId() != current->microphoneId())
        current->setRecordMicrophone(devices->currentMicrophoneId());
    if (devices->currentSpeakerId() != current->speakerId())
        current->setRecordSpeaker(devices->currentSpeakerId());
    if (entry->getStatus() == kClassOngoing)
        current->targetWindowResized();
    if (controller->getRecordMode() == LocalObsRecord)
        current->enableMicRecord(devices->isMicrophoneOn());
}

void RecordManager::updateDocumentRecord(ClassController *controller)
{
    DeviceController *devices = controller->getDeviceController();
    if (!DocRecorder::isRecording() || !devices)
        return;
    DocRecorder *recorder = DocRecorder::instance();
    recorder->setMicrophone(devices->currentMicrophoneId());
    recorder->setSpeaker(devices->currentSpeakerId());
    recorder->enableMicrophone(devices->isMicrophoneOn());
    // A new layout may show the other area, or the same one at another size.
    if (QWidget *area = m_surface ? m_surface->documentArea() : nullptr)
        recorder->setRecordWindow(area, nullptr);
}

void RecordManager::onDeviceChanged()
{
    qInfo() << "RecordManager::onDeviceChanged";
    updateRecord();
}

void RecordManager::onRecordFailed(int code, QString text)
{
    qInfo() << "RecordManager::onRecordFailed" << code << text;
    m_stateReporter->onRecordError(code, text);
    // An exception queued before destroy arrives after it: switching then would start a backup
    // recorder that nothing ever stops.
    if (!m_initialized) {
        qInfo() << "RecordManager::onRecordFailed:not initialized";
        return;
    }
    stopRecord();
    ClassEntry *entry = currentClass();
    ClassController *controller = classController();
    if (!entry || !controller || !adapter() || !obsMode(controller))
        return;
    if (RecordAdapter::changeToBackup()) {
        configRecord();
        startRecord();
    } else if (RecordAdapter *current = RecordAdapter::current()) {
        current->uninitialize();
    }
}

void RecordManager::onRecordStart(RecordMode mode)
{
    qInfo() << "RecordManager::onRecordStart:is doc mode:" << (mode == ServerDocumentRecord);
    m_stateReporter->onRecordStart(mode);
}

void RecordManager::onDocRecordFailed(int code, QString text)
{
    qInfo() << "RecordManager::onDocRecordFailed";
    m_stateReporter->onRecordError(code, text);
}

void RecordManager::classEnd(const ClassEntry *)
{
    qInfo() << "RecordManager::classEnd";
    stopRecord();
}

void RecordManager::onForceExit()
{
    qInfo() << "RecordManager::onForceExit";
    stopRecord();
}

void RecordManager::onLeaveRoom(const ClassEntry *entry, eLeaveFrom)
{
    qInfo() << "RecordManager::onLeaveRoom";
    if (!entry) {
        qWarning() << "classEntry == nullptr.";
        return;
    }
    stopRecord();
}

void RecordManager::onDisplayChanged()
{
    qInfo() << "RecordManager::onDisplayChanged";
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry || entry->getStatus() != kClassOngoing) {
        qInfo() << "RecordManager::onDisplayChanged:class not ongoing";
        return;
    }
    if (RecordAdapter::current() || DocRecorder::isRecording())
        stopRecord();
    else
        qWarning() << "recordAdapter == nullptr.";
}

void RecordManager::onUpdateRecordType(int type)
{
    qInfo() << "RecordManager::onUpdateRecordType" << type;
    if (!m_initialized)
        return;
    RecordAdapter *current = adapter();
    if (current && type != current->recordType())
        current->setRecordType(type);
}

void RecordManager::destroy()
{
    qInfo() << "RecordManager::destroy";
    if (!m_initialized)
        return;
    if (DocRecorder::isRecording()) {
        DocRecorder::stopIfRecording();
        m_stateReporter->stopRecord();
    }
    RecordAdapter *current = RecordAdapter::current();
    if (!current) {
        qWarning() << "recordAdapter == nullptr.";
        return;
    }
    if (current->isRecorderRunning())
        current->stopRecord(true);
    for (const QMetaObject::Connection &connection : qAsConst(m_classConnections))
        disconnect(connection);
    m_classConnections.clear();
    // The recording's connections go too: with the recorder torn down they have nothing to act on.
    removeRecordConnections();
    current->uninitialize();
    m_initialized = false;
}
