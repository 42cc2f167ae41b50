#include "runner/TaskSchdRunner.h"

#include "app/MainApplication.h"
#include "win32/tasks/TaskScheduler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSettings>

using namespace win32;

namespace runner {

namespace {

QString wide(const std::u16string &s)
{
    return QString::fromStdU16String(s);
}

// The code as the messages show it: lowercase hexadecimal of the signed 64-bit value.
QString hex(HRESULT hr)
{
    return QString::number(quint64(qint64(hr)), 16);
}

template <class T>
void release(T *&p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// The interfaces of one sequence, released together on every way out.
struct Session
{
    ITaskService *service = nullptr;
    ITaskFolder *folder = nullptr;
    ITaskDefinition *task = nullptr;
    ITriggerCollection *triggers = nullptr;
    IDailyTrigger *daily = nullptr;
    IRepetitionPattern *pattern = nullptr;
    IActionCollection *actions = nullptr;
    IExecAction *exec = nullptr;
    IRegisteredTask *registered = nullptr;
    bool comInitialized = false;

    ~Session()
    {
        release(registered);
        release(exec);
        release(actions);
        release(pattern);
        release(daily);
        release(triggers);
        release(task);
        release(folder);
        release(service);
        if (comInitialized)
            CoUninitialize();
    }

    // The first steps of both operations: COM, the service, its root folder.
    HRESULT open()
    {
        HRESULT hr = CoInitialize(nullptr);
        if (FAILED(hr)) {
            qCritical() << QStringLiteral("CoInitialize failed: %1").arg(hex(hr));
            return hr;
        }
        comInitialized = true;
        hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                                  RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
        if (FAILED(hr)) {
            qCritical() << QStringLiteral("CoInitializeSecurity failed: %1").arg(hex(hr));
            return hr;
        }
        hr = CoCreateInstance(CLSID::TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID::ITaskService,
                              reinterpret_cast<void **>(&service));
        if (FAILED(hr)) {
            qCritical() << QStringLiteral("Failed to create an instance of ITaskService: %1").arg(hex(hr));
            return hr;
        }
        hr = service->Connect(VARIANT(), VARIANT(), VARIANT(), VARIANT());
        if (FAILED(hr)) {
            qCritical() << QStringLiteral("ITaskService::Connect failed: %1").arg(hex(hr));
            return hr;
        }
        hr = service->GetFolder(QStringLiteral("\\"), &folder);
        if (FAILED(hr)) {
            qCritical() << QStringLiteral("Cannot get Root Folder pointer: %1").arg(hex(hr));
            return hr;
        }
        return S_OK;
    }
};

} // namespace

TaskSchdRunner::TaskSchdRunner(int operation) : taskOperation(operation) {}

TaskSchdRunner::~TaskSchdRunner() = default;

bool TaskSchdRunner::initialize()
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("tovrin.ini"));
    if (!QFile::exists(path)) {
        qCritical() << QStringLiteral("init taskscd runner, config file not exists");
        return false;
    }
    QSettings s(path, QSettings::IniFormat);
    s.setIniCodec("UTF8");
    s.beginGroup(QStringLiteral("task"));
    taskName = s.value(QStringLiteral("TaskName")).toString().toStdU16String();
    bool ok = false;
    const int minutes = s.value(QStringLiteral("TaskTriggerAfterInstall")).toString().toInt(&ok);
    if (!ok) {
        qCritical() << QStringLiteral("parsed task config key trigger time invalid");
        return false;
    }
    startBoundary = QDateTime::currentDateTime()
                        .addSecs(qint64(minutes) * 60)
                        .toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"))
                        .toStdU16String();
    endBoundary = s.value(QStringLiteral("TaskEndDate")).toString().toStdU16String();
    repetitionDuration = s.value(QStringLiteral("TaskDuring")).toString().toStdU16String();
    repetitionInterval = s.value(QStringLiteral("TaskRepetition")).toString().toStdU16String();
    bool daysOk = false;
    daysInterval = s.value(QStringLiteral("TaskDaysInterval")).toString().toInt(&daysOk);
    if (!daysOk)
        daysInterval = 0;
    if (taskName.empty() || startBoundary.empty() || endBoundary.empty() || repetitionDuration.empty()
        || repetitionInterval.empty() || !daysOk) {
        qCritical() << QStringLiteral("parsed task config key invalid");
        return false;
    }
    qInfo() << QStringLiteral("Task info: Name : %1, StartDate : %2, EndDate : %3, During : %4, Repetition : %5,")
                       .arg(wide(taskName), wide(startBoundary), wide(endBoundary), wide(repetitionDuration),
                            wide(repetitionInterval))
                   + QStringLiteral(" DaysInterval : %1.").arg(daysInterval);
    return true;
}

int TaskSchdRunner::run()
{
    switch (taskOperation) {
    case Install:
        return installTask();
    case Uninstall:
        return removeTask();
    case Update:
        applyTaskOptions();
        return installTask();
    default:
        return E_INVALIDARG;
    }
}

void TaskSchdRunner::applyTaskOptions()
{
    const app::MainApplication *application = app::MainApplication::instance();
    if (!application->startDate().isEmpty())
        startBoundary = application->startDate().toStdU16String();
    if (!application->endDate().isEmpty())
        endBoundary = application->endDate().toStdU16String();
    if (!application->during().isEmpty())
        repetitionDuration = application->during().toStdU16String();
    if (!application->repetition().isEmpty())
        repetitionInterval = application->repetition().toStdU16String();
    if (application->daysInterval() > 0)
        daysInterval = application->daysInterval();
}

int TaskSchdRunner::installTask()
{
    Session s;
    HRESULT hr = s.open();
    if (FAILED(hr))
        return hr;
    s.folder->DeleteTask(wide(taskName), 0);

    hr = s.service->NewTask(0, &s.task);
    release(s.service);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Failed to CoCreate an instance of the TaskService class: %1").arg(hex(hr));
        return hr;
    }

    ITaskSettings *settings = nullptr;
    hr = s.task->get_Settings(&settings);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Failed to get task setting.");
        return hr;
    }
    settings->put_StopIfGoingOnBatteries(VARIANT_FALSE);
    settings->put_DisallowStartIfOnBatteries(VARIANT_FALSE);
    release(settings);

    IPrincipal *principal = nullptr;
    hr = s.task->get_Principal(&principal);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Failed to get task principal.");
        return hr;
    }
    principal->put_RunLevel(TASK_RUNLEVEL_HIGHEST);
    release(principal);

    hr = s.task->get_Triggers(&s.triggers);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Cannot get trigger collection: %1").arg(hex(hr));
        return hr;
    }
    ITrigger *trigger = nullptr;
    hr = s.triggers->Create(TASK_TRIGGER_LOGON, &trigger);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Cannot create the logon trigger: %1").arg(hex(hr));
        return hr;
    }
    ILogonTrigger *logon = nullptr;
    hr = trigger->QueryInterface(IID::ILogonTrigger, reinterpret_cast<void **>(&logon));
    release(trigger);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("QueryInterface call on ILogonTrigger failed: %1").arg(hex(hr));
        return hr;
    }
    logon->put_Delay(QStringLiteral("PT30M"));
    release(logon);

    hr = s.triggers->Create(TASK_TRIGGER_DAILY, &trigger);
    release(s.triggers);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Cannot create the trigger: %1").arg(hex(hr));
        return hr;
    }
    hr = trigger->QueryInterface(IID::IDailyTrigger, reinterpret_cast<void **>(&s.daily));
    release(trigger);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("QueryInterface call on IDailyTrigger failed: %1").arg(hex(hr));
        return hr;
    }
    hr = s.daily->put_StartBoundary(wide(startBoundary));
    if (FAILED(hr))
        qCritical() << QStringLiteral("Cannot put start boundary: %1").arg(hex(hr));
    hr = s.daily->put_EndBoundary(wide(endBoundary));
    if (FAILED(hr))
        qCritical() << QStringLiteral("Cannot put the end boundary: %1").arg(hex(hr));
    hr = s.daily->put_DaysInterval(short(daysInterval & 0xffff));
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Cannot put days interval: %1").arg(hex(hr));
        return hr;
    }
    hr = s.daily->get_Repetition(&s.pattern);
    release(s.daily);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("nCannot get repetition pattern: %1").arg(hex(hr));
        return hr;
    }
    hr = s.pattern->put_Duration(wide(repetitionDuration));
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Cannot put repetition duration: %1").arg(hex(hr));
        return hr;
    }
    hr = s.pattern->put_Interval(wide(repetitionInterval));
    release(s.pattern);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Cannot put repetition interval: %1").arg(hex(hr));
        return hr;
    }

    hr = s.task->get_Actions(&s.actions);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Cannot get task collection pointer: %1").arg(hex(hr));
        return hr;
    }
    IAction *action = nullptr;
    hr = s.actions->Create(TASK_ACTION_EXEC, &action);
    release(s.actions);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Cannot create action: %1").arg(hex(hr));
        return hr;
    }
    hr = action->QueryInterface(IID::IExecAction, reinterpret_cast<void **>(&s.exec));
    release(action);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("QueryInterface call failed for IExecAction: %1").arg(hex(hr));
        return hr;
    }
    // The task starts the program that registered it.
    hr = s.exec->put_Path(QCoreApplication::applicationFilePath());
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Cannot put the executable path: %1").arg(hex(hr));
        return hr;
    }
    hr = s.exec->put_Arguments(QStringLiteral("--mode=silent --action=silentupdate"));
    release(s.exec);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Cannot put the exe arguments: %1").arg(hex(hr));
        return hr;
    }

    hr = s.folder->RegisterTaskDefinition(wide(taskName), s.task, TASK_CREATE_OR_UPDATE, VARIANT(), VARIANT(),
                                          TASK_LOGON_INTERACTIVE_TOKEN, VARIANT{false, QString()}, &s.registered);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Error saving the Task : %1").arg(hex(hr));
        return hr;
    }
    qInfo() << QStringLiteral("Success! Task successfully registered. ");
    return S_OK;
}

int TaskSchdRunner::removeTask()
{
    Session s;
    HRESULT hr = s.open();
    if (FAILED(hr))
        return hr;
    hr = s.folder->DeleteTask(wide(taskName), 0);
    if (FAILED(hr)) {
        qCritical() << QStringLiteral("Remove task failed: %1").arg(hex(hr));
        return hr;
    }
    qInfo() << QStringLiteral("Success! Task successfully remove. ");
    return S_OK;
}

} // namespace runner
