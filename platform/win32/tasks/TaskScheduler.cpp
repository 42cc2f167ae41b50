#include "win32/tasks/TaskScheduler.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

namespace win32 {

namespace {

template <class Interface>
class Object : public Interface
{
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT QueryInterface(IID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID::IUnknown && !answers(iid))
            return E_NOINTERFACE;
        *out = static_cast<Interface *>(this);
        AddRef();
        return S_OK;
    }

protected:
    virtual bool answers(IID) const { return false; }

private:
    ULONG refs_ = 1;
};

template <class T>
HRESULT handOut(T *object, T **out)
{
    if (!out) {
        object->Release();
        return E_POINTER;
    }
    *out = object;
    return S_OK;
}

using Record = std::shared_ptr<TaskRecord>;

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// An ISO 8601 duration ("PT30M", "P1D", "P1DT12H") in seconds; empty is no duration (0).
bool parseDuration(const QString &text, qint64 *seconds)
{
    *seconds = 0;
    if (text.isEmpty())
        return true;
    static const QRegularExpression form(QStringLiteral(
        "^P(?:(\\d{1,9})Y)?(?:(\\d{1,9})M)?(?:(\\d{1,9})W)?(?:(\\d{1,9})D)?(?:T(?:(\\d{1,9})H)?(?:(\\d{1,9})M)?(?:(\\d{1,9})S)?)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    static const qint64 unit[] = {365 * 86400LL, 30 * 86400LL, 7 * 86400LL, 86400, 3600, 60, 1};
    bool any = false;
    for (int i = 0; i < 7; ++i) {
        if (m.capturedLength(i + 1) > 0) {
            any = true;
            *seconds += m.captured(i + 1).toLongLong() * unit[i];
        }
    }
    // "P" alone and a "T" without a time part are no durations.
    return any && !text.endsWith(QLatin1Char('T'));
}

// A boundary: local "yyyy-MM-ddThh:mm:ss", or the same with "Z" or an offset; empty is none.
bool parseBoundary(const QString &text, QDateTime *when)
{
    *when = QDateTime();
    if (text.isEmpty())
        return true;
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    if (!t.isValid() && text.size() > 19)
        t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid())
        return false;
    *when = t;
    return true;
}

class RepetitionPattern : public Object<IRepetitionPattern>
{
public:
    RepetitionPattern(Record record, int trigger) : record_(std::move(record)), trigger_(trigger) {}
    HRESULT put_Duration(const QString &duration) override { return put(duration, &TaskRecord::Trigger::duration); }
    HRESULT put_Interval(const QString &interval) override { return put(interval, &TaskRecord::Trigger::interval); }

private:
    HRESULT put(const QString &value, QString TaskRecord::Trigger::*field)
    {
        qint64 seconds = 0;
        if (!parseDuration(value, &seconds))
            return E_INVALIDARG;
        record_->triggers[trigger_].*field = value;
        return S_OK;
    }
    Record record_;
    int trigger_;
};

template <class Interface, IID Kind>
class Trigger : public Object<Interface>
{
public:
    Trigger(Record record, int index) : record_(std::move(record)), index_(index) {}
    HRESULT put_StartBoundary(const QString &boundary) override
    {
        return putBoundary(boundary, &TaskRecord::Trigger::startBoundary);
    }
    HRESULT put_EndBoundary(const QString &boundary) override
    {
        return putBoundary(boundary, &TaskRecord::Trigger::endBoundary);
    }
    HRESULT get_Repetition(IRepetitionPattern **pattern) override
    {
        return handOut<IRepetitionPattern>(new RepetitionPattern(record_, index_), pattern);
    }

protected:
    bool answers(IID iid) const override { return iid == IID::ITrigger || iid == Kind; }
    TaskRecord::Trigger &trigger() { return record_->triggers[index_]; }

private:
    HRESULT putBoundary(const QString &boundary, QString TaskRecord::Trigger::*field)
    {
        QDateTime when;
        if (!parseBoundary(boundary, &when))
            return E_INVALIDARG;
        trigger().*field = boundary;
        return S_OK;
    }
    Record record_;
    int index_;
};

class LogonTrigger : public Trigger<ILogonTrigger, IID::ILogonTrigger>
{
public:
    using Trigger::Trigger;
    HRESULT put_Delay(const QString &delay) override
    {
        qint64 seconds = 0;
        if (!parseDuration(delay, &seconds))
            return E_INVALIDARG;
        trigger().delay = delay;
        return S_OK;
    }
};

class DailyTrigger : public Trigger<IDailyTrigger, IID::IDailyTrigger>
{
public:
    using Trigger::Trigger;
    HRESULT put_DaysInterval(short days) override
    {
        if (days < 1)
            return E_INVALIDARG;
        trigger().daysInterval = days;
        return S_OK;
    }
};

class TriggerCollection : public Object<ITriggerCollection>
{
public:
    explicit TriggerCollection(Record record) : record_(std::move(record)) {}
    HRESULT Create(TASK_TRIGGER_TYPE2 type, ITrigger **out) override
    {
        if (type != TASK_TRIGGER_LOGON && type != TASK_TRIGGER_DAILY)
            return E_INVALIDARG;
        TaskRecord::Trigger t;
        t.type = type;
        record_->triggers.append(t);
        const int index = record_->triggers.size() - 1;
        ITrigger *trigger = type == TASK_TRIGGER_LOGON ? static_cast<ITrigger *>(new LogonTrigger(record_, index))
                                                       : static_cast<ITrigger *>(new DailyTrigger(record_, index));
        return handOut(trigger, out);
    }

private:
    Record record_;
};

class ExecAction : public Object<IExecAction>
{
public:
    ExecAction(Record record, int index) : record_(std::move(record)), index_(index) {}
    HRESULT put_Path(const QString &path) override
    {
        // The unit starts the program by this path: it has to be absolute and printable.
        if (!QDir::isAbsolutePath(path) || hasControlCharacter(path))
            return E_INVALIDARG;
        record_->actions[index_].path = path;
        return S_OK;
    }
    HRESULT put_Arguments(const QString &arguments) override
    {
        if (hasControlCharacter(arguments))
            return E_INVALIDARG;
        record_->actions[index_].arguments = arguments;
        return S_OK;
    }
    HRESULT put_WorkingDirectory(const QString &folder) override
    {
        if (hasControlCharacter(folder) || (!folder.isEmpty() && !QDir::isAbsolutePath(folder)))
            return E_INVALIDARG;
        record_->actions[index_].workingDirectory = folder;
        return S_OK;
    }

protected:
    bool answers(IID iid) const override { return iid == IID::IAction || iid == IID::IExecAction; }

private:
    Record record_;
    int index_;
};

class ActionCollection : public Object<IActionCollection>
{
public:
    explicit ActionCollection(Record record) : record_(std::move(record)) {}
    HRESULT Create(TASK_ACTION_TYPE type, IAction **out) override
    {
        if (type != TASK_ACTION_EXEC)
            return E_INVALIDARG;
        record_->actions.append(TaskRecord::Action());
        return handOut<IAction>(new ExecAction(record_, record_->actions.size() - 1), out);
    }

private:
    Record record_;
};

class TaskSettings : public Object<ITaskSettings>
{
public:
    explicit TaskSettings(Record record) : record_(std::move(record)) {}
    HRESULT put_StopIfGoingOnBatteries(VARIANT_BOOL value) override
    {
        record_->stopIfGoingOnBatteries = value != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_DisallowStartIfOnBatteries(VARIANT_BOOL value) override
    {
        record_->disallowStartIfOnBatteries = value != VARIANT_FALSE;
        return S_OK;
    }

private:
    Record record_;
};

class Principal : public Object<IPrincipal>
{
public:
    explicit Principal(Record record) : record_(std::move(record)) {}
    HRESULT put_RunLevel(TASK_RUNLEVEL_TYPE level) override
    {
        if (level != TASK_RUNLEVEL_LUA && level != TASK_RUNLEVEL_HIGHEST)
            return E_INVALIDARG;
        record_->runLevel = level;
        return S_OK;
    }

private:
    Record record_;
};

class TaskDefinition : public Object<ITaskDefinition>
{
public:
    explicit TaskDefinition(Record record) : record_(std::move(record)) {}
    HRESULT get_Settings(ITaskSettings **out) override { return handOut<ITaskSettings>(new TaskSettings(record_), out); }
    HRESULT get_Principal(IPrincipal **out) override { return handOut<IPrincipal>(new Principal(record_), out); }
    HRESULT get_Triggers(ITriggerCollection **out) override
    {
        return handOut<ITriggerCollection>(new TriggerCollection(record_), out);
    }
    HRESULT get_Actions(IActionCollection **out) override
    {
        return handOut<IActionCollection>(new ActionCollection(record_), out);
    }
    TaskRecord record() const override { return *record_; }

private:
    Record record_;
};

class RegisteredTask : public Object<IRegisteredTask>
{
public:
    explicit RegisteredTask(TaskRecord record) : record_(std::make_shared<TaskRecord>(std::move(record))) {}
    HRESULT get_Name(QString *name) override
    {
        if (!name)
            return E_POINTER;
        *name = record_->name;
        return S_OK;
    }
    HRESULT get_Definition(ITaskDefinition **out) override
    {
        return handOut<ITaskDefinition>(new TaskDefinition(std::make_shared<TaskRecord>(*record_)), out);
    }

private:
    Record record_;
};

// --- the store ---

QString taskFile(const QString &name)
{
    return tasks::storeDir() + QLatin1Char('/') + tasks::unitBaseName(name) + QStringLiteral(".ini");
}

// A task name as the root folder takes it: one printable segment.
bool validName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('/'))
           && !hasControlCharacter(name);
}

QString nameOfPath(const QString &path)
{
    return path.startsWith(QLatin1Char('\\')) ? path.mid(1) : path;
}

bool writeRecord(const TaskRecord &task)
{
    QDir().mkpath(tasks::storeDir());
    const QString path = taskFile(task.name);
    const QString staged = path + QStringLiteral(".new");
    QFile::remove(staged);
    {
        QSettings s(staged, QSettings::IniFormat);
        s.setIniCodec("UTF-8");
        s.beginGroup(QStringLiteral("task"));
        s.setValue(QStringLiteral("Name"), task.name);
        s.setValue(QStringLiteral("StopIfGoingOnBatteries"), task.stopIfGoingOnBatteries);
        s.setValue(QStringLiteral("DisallowStartIfOnBatteries"), task.disallowStartIfOnBatteries);
        s.setValue(QStringLiteral("RunLevel"), int(task.runLevel));
        s.setValue(QStringLiteral("LogonType"), int(task.logonType));
        s.endGroup();
        s.beginWriteArray(QStringLiteral("triggers"));
        for (int i = 0; i < task.triggers.size(); ++i) {
            const TaskRecord::Trigger &t = task.triggers.at(i);
            s.setArrayIndex(i);
            s.setValue(QStringLiteral("Type"), int(t.type));
            s.setValue(QStringLiteral("Delay"), t.delay);
            s.setValue(QStringLiteral("StartBoundary"), t.startBoundary);
            s.setValue(QStringLiteral("EndBoundary"), t.endBoundary);
            s.setValue(QStringLiteral("DaysInterval"), t.daysInterval);
            s.setValue(QStringLiteral("Duration"), t.duration);
            s.setValue(QStringLiteral("Interval"), t.interval);
        }
        s.endArray();
        s.beginWriteArray(QStringLiteral("actions"));
        for (int i = 0; i < task.actions.size(); ++i) {
            s.setArrayIndex(i);
            s.setValue(QStringLiteral("Path"), task.actions.at(i).path);
            s.setValue(QStringLiteral("Arguments"), task.actions.at(i).arguments);
            s.setValue(QStringLiteral("WorkingDirectory"), task.actions.at(i).workingDirectory);
        }
        s.endArray();
        s.sync();
        if (s.status() != QSettings::NoError)
            return false;
    }
    return ::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) == 0;
}

bool readRecord(const QString &name, TaskRecord *task)
{
    const QString path = taskFile(name);
    if (!QFileInfo::exists(path))
        return false;
    QSettings s(path, QSettings::IniFormat);
    s.setIniCodec("UTF-8");
    s.beginGroup(QStringLiteral("task"));
    task->name = s.value(QStringLiteral("Name")).toString();
    task->stopIfGoingOnBatteries = s.value(QStringLiteral("StopIfGoingOnBatteries"), true).toBool();
    task->disallowStartIfOnBatteries = s.value(QStringLiteral("DisallowStartIfOnBatteries"), true).toBool();
    task->runLevel = TASK_RUNLEVEL_TYPE(s.value(QStringLiteral("RunLevel")).toInt());
    task->logonType = TASK_LOGON_TYPE(s.value(QStringLiteral("LogonType")).toInt());
    s.endGroup();
    const int triggers = s.beginReadArray(QStringLiteral("triggers"));
    for (int i = 0; i < triggers; ++i) {
        s.setArrayIndex(i);
        TaskRecord::Trigger t;
        t.type = TASK_TRIGGER_TYPE2(s.value(QStringLiteral("Type")).toInt());
        t.delay = s.value(QStringLiteral("Delay")).toString();
        t.startBoundary = s.value(QStringLiteral("StartBoundary")).toString();
        t.endBoundary = s.value(QStringLiteral("EndBoundary")).toString();
        t.daysInterval = s.value(QStringLiteral("DaysInterval"), 1).toInt();
        t.duration = s.value(QStringLiteral("Duration")).toString();
        t.interval = s.value(QStringLiteral("Interval")).toString();
        task->triggers.append(t);
    }
    s.endArray();
    const int actions = s.beginReadArray(QStringLiteral("actions"));
    for (int i = 0; i < actions; ++i) {
        s.setArrayIndex(i);
        TaskRecord::Action a;
        a.path = s.value(QStringLiteral("Path")).toString();
        a.arguments = s.value(QStringLiteral("Arguments")).toString();
        a.workingDirectory = s.value(QStringLiteral("WorkingDirectory")).toString();
        task->actions.append(a);
    }
    s.endArray();
    return !task->name.isEmpty();
}

// --- the user manager ---

bool userManagerRuns()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/systemd/private"));
}

void systemctl(const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning() << QStringLiteral("task scheduler: systemctl --user %1 failed: %2")
                          .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()).trimmed());
}

void writeUnits(const TaskRecord &task, const QString &timer, const QString &service)
{
    const QString base = tasks::unitBaseName(task.name);
    QDir().mkpath(tasks::unitDir());
    for (const auto &unit : {std::make_pair(QStringLiteral(".timer"), timer), std::make_pair(QStringLiteral(".service"), service)}) {
        QSaveFile file(tasks::unitDir() + QLatin1Char('/') + base + unit.first);
        if (!file.open(QIODevice::WriteOnly) || file.write(unit.second.toUtf8()) < 0 || !file.commit())
            qWarning() << QStringLiteral("task scheduler: unit not written: %1").arg(file.fileName());
    }
    if (!userManagerRuns()) {
        qInfo() << QStringLiteral("task scheduler: no user service manager, timer %1 not enabled").arg(base);
        return;
    }
    systemctl({QStringLiteral("daemon-reload")});
    systemctl({QStringLiteral("enable"), QStringLiteral("--now"), base + QStringLiteral(".timer")});
}

void removeUnits(const QString &name)
{
    const QString base = tasks::unitBaseName(name);
    if (userManagerRuns())
        systemctl({QStringLiteral("disable"), QStringLiteral("--now"), base + QStringLiteral(".timer")});
    else
        qInfo() << QStringLiteral("task scheduler: no user service manager, timer %1 not disabled").arg(base);
    QFile::remove(tasks::unitDir() + QLatin1Char('/') + base + QStringLiteral(".timer"));
    QFile::remove(tasks::unitDir() + QLatin1Char('/') + base + QStringLiteral(".service"));
    if (userManagerRuns())
        systemctl({QStringLiteral("daemon-reload")});
}

class TaskFolder : public Object<ITaskFolder>
{
public:
    HRESULT GetTask(const QString &path, IRegisteredTask **out) override
    {
        TaskRecord task;
        if (!validName(nameOfPath(path)))
            return E_INVALIDARG;
        if (!readRecord(nameOfPath(path), &task))
            return HRESULT_FILE_NOT_FOUND;
        return handOut<IRegisteredTask>(new RegisteredTask(task), out);
    }
    HRESULT DeleteTask(const QString &path, LONG) override
    {
        const QString name = nameOfPath(path);
        if (!validName(name))
            return E_INVALIDARG;
        if (!QFile::exists(taskFile(name)))
            return HRESULT_FILE_NOT_FOUND;
        if (!QFile::remove(taskFile(name)))
            return E_ACCESSDENIED;
        removeUnits(name);
        return S_OK;
    }
    HRESULT RegisterTaskDefinition(const QString &path, ITaskDefinition *definition, LONG flags, const VARIANT &,
                                   const VARIANT &, TASK_LOGON_TYPE logonType, const VARIANT &,
                                   IRegisteredTask **out) override
    {
        if (!definition)
            return E_POINTER;
        const QString name = nameOfPath(path);
        if (!validName(name) || (flags & TASK_CREATE_OR_UPDATE) == 0)
            return E_INVALIDARG;
        TaskRecord task = definition->record();
        task.name = name;
        task.logonType = logonType;
        if (task.actions.isEmpty())
            return E_INVALIDARG;
        const bool exists = QFile::exists(taskFile(name));
        if ((exists && !(flags & TASK_UPDATE)) || (!exists && !(flags & TASK_CREATE)))
            return exists ? E_ACCESSDENIED : HRESULT_FILE_NOT_FOUND;
        QString timer, service;
        HRESULT error = S_OK;
        if (!tasks::unitTexts(task, &timer, &service, &error))
            return error;
        if (task.runLevel == TASK_RUNLEVEL_HIGHEST)
            qInfo() << QStringLiteral("task scheduler: task %1 asks for the highest run level; it runs with the "
                                      "user's own rights")
                           .arg(name);
        if (!writeRecord(task))
            return E_ACCESSDENIED;
        writeUnits(task, timer, service);
        if (out)
            *out = new RegisteredTask(task);
        return S_OK;
    }
};

class TaskService : public Object<ITaskService>
{
public:
    HRESULT Connect(const VARIANT &server, const VARIANT &, const VARIANT &, const VARIANT &) override
    {
        // Only this computer's scheduler is reachable.
        if (!server.empty && !server.text.isEmpty())
            return E_ACCESSDENIED;
        connected_ = true;
        return S_OK;
    }
    HRESULT GetFolder(const QString &path, ITaskFolder **out) override
    {
        if (!connected_)
            return E_ACCESSDENIED;
        if (path != QLatin1String("\\"))
            return HRESULT_FILE_NOT_FOUND;
        return handOut<ITaskFolder>(new TaskFolder, out);
    }
    HRESULT NewTask(std::uint32_t flags, ITaskDefinition **out) override
    {
        if (!connected_)
            return E_ACCESSDENIED;
        if (flags != 0)
            return E_INVALIDARG;
        return handOut<ITaskDefinition>(new TaskDefinition(std::make_shared<TaskRecord>()), out);
    }

protected:
    bool answers(IID iid) const override { return iid == IID::ITaskService; }

private:
    bool connected_ = false;
};

// --- the unit texts ---

// A word of an Exec line: quoted, with systemd's escapes, specifiers and variables doubled.
QString execWord(const QString &word)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : word) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        else if (c == QLatin1Char('%') || c == QLatin1Char('$'))
            out += c;
        out += c;
    }
    return out + QLatin1Char('"');
}

// The program of an Exec line: systemd takes no quotes or backslashes in it and expands no
// variables there, only specifiers.
bool execProgram(const QString &path, QString *word)
{
    for (const QChar c : path) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('\''))
            return false;
    }
    QString doubled = path;
    doubled.replace(QLatin1Char('%'), QStringLiteral("%%"));
    *word = QLatin1Char('"') + doubled + QLatin1Char('"');
    return true;
}

// A plain value (Description): specifiers doubled; a trailing backslash would join lines.
QString plainValue(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return out;
}

QString timeSpan(qint64 seconds)
{
    return seconds % 60 == 0 ? QStringLiteral("%1min").arg(seconds / 60) : QStringLiteral("%1s").arg(seconds);
}

constexpr int kMaxStartsADay = 288;

} // namespace

HRESULT CoInitialize(void *)
{
    return S_OK;
}

HRESULT CoInitializeSecurity(void *, LONG, void *, void *, std::uint32_t, std::uint32_t, void *, std::uint32_t, void *)
{
    return S_OK;
}

void CoUninitialize() {}

HRESULT CoCreateInstance(CLSID clsid, IUnknown *outer, std::uint32_t, IID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer || clsid != CLSID::TaskScheduler)
        return E_INVALIDARG;
    auto *service = new TaskService;
    const HRESULT hr = service->QueryInterface(iid, out);
    service->Release();
    return hr;
}

namespace tasks {

QString storeDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/qor/tasks");
}

QString unitDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/systemd/user");
}

QString unitBaseName(const QString &taskName)
{
    // systemd's string escape: "/" becomes "-", anything but letters, digits, ":", "_" and a
    // "." that does not lead becomes \xNN of its UTF-8 bytes.
    QString out = QStringLiteral("qor-task-");
    const QByteArray bytes = taskName.toUtf8();
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':'
                           || c == '_' || (c == '.' && i > 0);
        if (c == '/')
            out += QLatin1Char('-');
        else if (plain)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
    }
    return out;
}

bool unitTexts(const TaskRecord &task, QString *timer, QString *service, HRESULT *error)
{
    *error = E_INVALIDARG;
    const TaskRecord::Action &action = task.actions.first();
    if (!QDir::isAbsolutePath(action.path) || hasControlCharacter(action.path) || hasControlCharacter(action.arguments)
        || hasControlCharacter(task.name))
        return false;

    QStringList timerLines;
    QStringList conditions;
    for (const TaskRecord::Trigger &t : task.triggers) {
        if (t.type == TASK_TRIGGER_LOGON) {
            qint64 delay = 0;
            if (!parseDuration(t.delay, &delay))
                return false;
            timerLines.append(QStringLiteral("OnStartupSec=") + timeSpan(delay));
            continue;
        }
        QDateTime start, end;
        qint64 duration = 0, interval = 0;
        if (!parseBoundary(t.startBoundary, &start) || !start.isValid() || !parseBoundary(t.endBoundary, &end)
            || !parseDuration(t.duration, &duration) || !parseDuration(t.interval, &interval) || t.daysInterval < 1)
            return false;
        // The start of the day, then every interval within the duration (a whole day without one).
        QStringList times;
        const qint64 first = start.time().msecsSinceStartOfDay() / 1000;
        const qint64 span = duration > 0 ? duration : 86400;
        const int count = interval > 0 ? int(std::min<qint64>((span + interval - 1) / interval, (86400 + interval - 1) / interval)) : 1;
        if (count > kMaxStartsADay)
            return false;
        for (int k = 0; k < count; ++k) {
            const QString at = QTime(0, 0).addSecs(int((first + k * interval) % 86400)).toString(QStringLiteral("hh:mm:ss"));
            if (!times.contains(at))
                times.append(at);
        }
        for (const QString &at : times)
            timerLines.append(QStringLiteral("OnCalendar=*-*-* ") + at);
        // Local time's day number, so that the interval counts from the start's own day.
        const qint64 offset = start.offsetFromUtc();
        // No run before the start boundary: it delays the first run, as the Task Scheduler does.
        conditions.append(QStringLiteral("test $$now -ge %1").arg(start.toSecsSinceEpoch()));
        if (end.isValid())
            conditions.append(QStringLiteral("test $$now -lt %1").arg(end.toSecsSinceEpoch()));
        if (t.daysInterval > 1)
            conditions.append(QStringLiteral("test $$(( ($$now + %1) / 86400 %% %2 )) -eq %3")
                                  .arg(offset)
                                  .arg(t.daysInterval)
                                  .arg(((start.toSecsSinceEpoch() + offset) / 86400) % t.daysInterval));
    }
    const QString description = plainValue(QStringLiteral("Scheduled task \"%1\" of this user").arg(task.name));
    *timer = QStringLiteral("[Unit]\nDescription=%1\n\n[Timer]\n%2\nUnit=%3.service\n\n[Install]\nWantedBy=timers.target\n")
                 .arg(description, timerLines.join(QLatin1Char('\n')), unitBaseName(task.name));

    QString program;
    if (!execProgram(action.path, &program))
        return false;
    QStringList exec{program};
    for (const QString &word : QProcess::splitCommand(action.arguments))
        exec.append(execWord(word));
    QString lines = QStringLiteral("[Unit]\nDescription=%1\n\n[Service]\nType=oneshot\n").arg(description);
    // Only numbers of our own reach the shell.
    if (!conditions.isEmpty())
        lines += QStringLiteral("ExecCondition=/bin/sh -c \"now=$$(date +%%s); %1\"\n")
                     .arg(conditions.join(QStringLiteral(" && ")));
    if (!action.workingDirectory.isEmpty())
        lines += QStringLiteral("WorkingDirectory=") + plainValue(action.workingDirectory) + QLatin1Char('\n');
    lines += QStringLiteral("ExecStart=") + exec.join(QLatin1Char(' ')) + QLatin1Char('\n');
    // Every run of the updater ends with -1.
    lines += QStringLiteral("SuccessExitStatus=255\n");
    *service = lines;
    *error = S_OK;
    return true;
}

} // namespace tasks

} // namespace win32
