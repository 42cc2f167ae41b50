#pragma once
// The Task Scheduler 2.0 objects the programs register their scheduled tasks with, in the shape
// of the COM interfaces (reference counted, HRESULT results, QueryInterface for the trigger and
// action kinds). A registered task is one INI file under the configuration location
// ("qor/tasks"), and is also written as a systemd user timer and service, enabled when a user
// manager runs. Names, paths and durations reach the unit files only escaped by systemd's rules;
// no shell ever sees them. Single-threaded: one operation at a time on the calling thread.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace win32 {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using VARIANT_BOOL = std::int16_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005u);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND): no task of that name.
constexpr HRESULT HRESULT_FILE_NOT_FOUND = HRESULT(0x80070002u);
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// The interfaces and classes QueryInterface and CoCreateInstance know.
enum class IID { IUnknown, ITaskService, ITrigger, ILogonTrigger, IDailyTrigger, IAction, IExecAction };
enum class CLSID { TaskScheduler };
constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;

enum TASK_TRIGGER_TYPE2 { TASK_TRIGGER_DAILY = 2, TASK_TRIGGER_LOGON = 9 };
enum TASK_ACTION_TYPE { TASK_ACTION_EXEC = 0 };
enum TASK_RUNLEVEL_TYPE { TASK_RUNLEVEL_LUA = 0, TASK_RUNLEVEL_HIGHEST = 1 };
enum TASK_CREATION { TASK_CREATE = 2, TASK_UPDATE = 4, TASK_CREATE_OR_UPDATE = 6 };
enum TASK_LOGON_TYPE { TASK_LOGON_NONE = 0, TASK_LOGON_PASSWORD = 1, TASK_LOGON_INTERACTIVE_TOKEN = 3 };
enum { RPC_C_AUTHN_LEVEL_PKT_PRIVACY = 6, RPC_C_IMP_LEVEL_IMPERSONATE = 3, EOAC_NONE = 0 };

// An empty VARIANT, or one holding a string.
struct VARIANT
{
    bool empty = true;
    QString text;
};

// The whole of a task as it is stored.
struct TaskRecord
{
    struct Trigger
    {
        TASK_TRIGGER_TYPE2 type = TASK_TRIGGER_DAILY;
        QString delay;         // logon: ISO 8601 duration
        QString startBoundary; // yyyy-MM-ddThh:mm:ss, local time
        QString endBoundary;
        int daysInterval = 1;
        QString duration;      // repetition, ISO 8601
        QString interval;
    };
    struct Action
    {
        QString path;
        QString arguments;
        QString workingDirectory;
    };
    QString name;
    bool stopIfGoingOnBatteries = true;
    bool disallowStartIfOnBatteries = true;
    TASK_RUNLEVEL_TYPE runLevel = TASK_RUNLEVEL_LUA;
    TASK_LOGON_TYPE logonType = TASK_LOGON_INTERACTIVE_TOKEN;
    QList<Trigger> triggers;
    QList<Action> actions;
};

class IUnknown
{
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT QueryInterface(IID iid, void **out) = 0;

protected:
    virtual ~IUnknown() = default;
};

class IRepetitionPattern : public IUnknown
{
public:
    virtual HRESULT put_Duration(const QString &duration) = 0;
    virtual HRESULT put_Interval(const QString &interval) = 0;
};

class ITrigger : public IUnknown
{
public:
    virtual HRESULT put_StartBoundary(const QString &boundary) = 0;
    virtual HRESULT put_EndBoundary(const QString &boundary) = 0;
    virtual HRESULT get_Repetition(IRepetitionPattern **pattern) = 0;
};

class ILogonTrigger : public ITrigger
{
public:
    virtual HRESULT put_Delay(const QString &delay) = 0;
};

class IDailyTrigger : public ITrigger
{
public:
    virtual HRESULT put_DaysInterval(short days) = 0;
};

class ITriggerCollection : public IUnknown
{
public:
    virtual HRESULT Create(TASK_TRIGGER_TYPE2 type, ITrigger **trigger) = 0;
};

class IAction : public IUnknown
{
};

class IExecAction : public IAction
{
public:
    virtual HRESULT put_Path(const QString &path) = 0;
    virtual HRESULT put_Arguments(const QString &arguments) = 0;
    virtual HRESULT put_WorkingDirectory(const QString &folder) = 0;
};

class IActionCollection : public IUnknown
{
public:
    virtual HRESULT Create(TASK_ACTION_TYPE type, IAction **action) = 0;
};

class ITaskSettings : public IUnknown
{
public:
    virtual HRESULT put_StopIfGoingOnBatteries(VARIANT_BOOL value) = 0;
    virtual HRESULT put_DisallowStartIfOnBatteries(VARIANT_BOOL value) = 0;
};

class IPrincipal : public IUnknown
{
public:
    virtual HRESULT put_RunLevel(TASK_RUNLEVEL_TYPE level) = 0;
};

class ITaskDefinition : public IUnknown
{
public:
    virtual HRESULT get_Settings(ITaskSettings **settings) = 0;
    virtual HRESULT get_Principal(IPrincipal **principal) = 0;
    virtual HRESULT get_Triggers(ITriggerCollection **triggers) = 0;
    virtual HRESULT get_Actions(IActionCollection **actions) = 0;
    // The definition as it stands (not a COM member: for reading a task back).
    virtual TaskRecord record() const = 0;
};

class IRegisteredTask : public IUnknown
{
public:
    virtual HRESULT get_Name(QString *name) = 0;
    virtual HRESULT get_Definition(ITaskDefinition **definition) = 0;
};

class ITaskFolder : public IUnknown
{
public:
    virtual HRESULT GetTask(const QString &path, IRegisteredTask **task) = 0;
    virtual HRESULT DeleteTask(const QString &name, LONG flags) = 0;
    virtual HRESULT RegisterTaskDefinition(const QString &path, ITaskDefinition *definition, LONG flags,
                                           const VARIANT &userId, const VARIANT &password,
                                           TASK_LOGON_TYPE logonType, const VARIANT &sddl,
                                           IRegisteredTask **task) = 0;
};

class ITaskService : public IUnknown
{
public:
    virtual HRESULT Connect(const VARIANT &server, const VARIANT &user, const VARIANT &domain,
                            const VARIANT &password) = 0;
    // Only the root folder "\" exists.
    virtual HRESULT GetFolder(const QString &path, ITaskFolder **folder) = 0;
    virtual HRESULT NewTask(std::uint32_t flags, ITaskDefinition **definition) = 0;
};

// Apartments and security need nothing here.
HRESULT CoInitialize(void *reserved);
HRESULT CoInitializeSecurity(void *descriptor, LONG authServices, void *authList, void *reserved1,
                             std::uint32_t authLevel, std::uint32_t impLevel, void *authInfo,
                             std::uint32_t capabilities, void *reserved3);
void CoUninitialize();
HRESULT CoCreateInstance(CLSID clsid, IUnknown *outer, std::uint32_t context, IID iid, void **out);

namespace tasks {

// The folder of the task files.
QString storeDir();
// "qor-task-" and the name escaped as systemd escapes a string ("my task" -> "qor-task-my\x20task").
QString unitBaseName(const QString &taskName);
// The systemd user unit folder the units are written to.
QString unitDir();
// The texts of the two units of a task; false with E_INVALIDARG in *error when the task cannot
// be expressed (a path with a control character, a quote or a backslash, a repetition with more
// than 288 starts a day).
bool unitTexts(const TaskRecord &task, QString *timer, QString *service, HRESULT *error);

} // namespace tasks

} // namespace win32
