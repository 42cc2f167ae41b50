// The task scheduler objects: registration into the store and the systemd units, read back,
// removal, the codes of refused values, and the unit texts as systemd reads them.
#include "win32/tasks/TaskScheduler.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace win32;

namespace {

// Configuration and runtime folders of the test's own, so no real user manager is touched.
class Tasks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (dir.path() + "/run").toUtf8());
        ASSERT_EQ(CoCreateInstance(CLSID::TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID::ITaskService,
                                   reinterpret_cast<void **>(&service)),
                  S_OK);
        ASSERT_EQ(service->Connect(VARIANT(), VARIANT(), VARIANT(), VARIANT()), S_OK);
        ASSERT_EQ(service->GetFolder("\\", &folder), S_OK);
    }
    void TearDown() override
    {
        if (folder)
            folder->Release();
        if (service)
            service->Release();
        qputenv("XDG_CONFIG_HOME", savedConfig);
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }

    struct Schedule
    {
        QString start = "2030-03-01T09:30:00";
        QString end = "2031-03-01T09:30:00";
        short days = 1;
        QString duration = "PT3H";
        QString interval = "PT1H";
        QString path;
    };

    // The shape the updater registers: a logon trigger and a daily one with repetition.
    HRESULT registerTask(const QString &name, const Schedule &s)
    {
        ITaskDefinition *task = nullptr;
        EXPECT_EQ(service->NewTask(0, &task), S_OK);
        ITriggerCollection *triggers = nullptr;
        EXPECT_EQ(task->get_Triggers(&triggers), S_OK);
        ITrigger *trigger = nullptr;
        EXPECT_EQ(triggers->Create(TASK_TRIGGER_LOGON, &trigger), S_OK);
        ILogonTrigger *logon = nullptr;
        EXPECT_EQ(trigger->QueryInterface(IID::ILogonTrigger, reinterpret_cast<void **>(&logon)), S_OK);
        trigger->Release();
        EXPECT_EQ(logon->put_Delay("PT30M"), S_OK);
        logon->Release();
        EXPECT_EQ(triggers->Create(TASK_TRIGGER_DAILY, &trigger), S_OK);
        triggers->Release();
        IDailyTrigger *daily = nullptr;
        EXPECT_EQ(trigger->QueryInterface(IID::IDailyTrigger, reinterpret_cast<void **>(&daily)), S_OK);
        trigger->Release();
        EXPECT_EQ(daily->put_StartBoundary(s.start), S_OK);
        EXPECT_EQ(daily->put_EndBoundary(s.end), S_OK);
        EXPECT_EQ(daily->put_DaysInterval(s.days), S_OK);
        IRepetitionPattern *pattern = nullptr;
        EXPECT_EQ(daily->get_Repetition(&pattern), S_OK);
        daily->Release();
        EXPECT_EQ(pattern->put_Duration(s.duration), S_OK);
        EXPECT_EQ(pattern->put_Interval(s.interval), S_OK);
        pattern->Release();
        IActionCollection *actions = nullptr;
        EXPECT_EQ(task->get_Actions(&actions), S_OK);
        IAction *action = nullptr;
        EXPECT_EQ(actions->Create(TASK_ACTION_EXEC, &action), S_OK);
        actions->Release();
        IExecAction *exec = nullptr;
        EXPECT_EQ(action->QueryInterface(IID::IExecAction, reinterpret_cast<void **>(&exec)), S_OK);
        action->Release();
        EXPECT_EQ(exec->put_Path(s.path.isEmpty() ? program() : s.path), S_OK);
        EXPECT_EQ(exec->put_Arguments("--mode=silent --action=silentupdate"), S_OK);
        exec->Release();
        IRegisteredTask *registered = nullptr;
        const HRESULT hr = folder->RegisterTaskDefinition(name, task, TASK_CREATE_OR_UPDATE, VARIANT(), VARIANT(),
                                                          TASK_LOGON_INTERACTIVE_TOKEN, VARIANT{false, QString()},
                                                          &registered);
        if (registered)
            registered->Release();
        task->Release();
        return hr;
    }

    // An executable whose name holds what systemd would otherwise expand.
    QString program()
    {
        const QString path = dir.path() + "/bin/odd $HOME %h name";
        if (!QFile::exists(path)) {
            QDir().mkpath(dir.path() + "/bin");
            EXPECT_TRUE(QFile::copy("/bin/true", path));
            QFile::setPermissions(path, QFile::permissions("/bin/true"));
        }
        return path;
    }

    QString unit(const QString &name, const char *suffix) const
    {
        return dir.path() + "/config/systemd/user/" + tasks::unitBaseName(name) + suffix;
    }

    static int run(const QString &program, const QStringList &arguments, QString *output = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        EXPECT_TRUE(p.waitForFinished(30000));
        if (output)
            *output = QString::fromUtf8(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QTemporaryDir dir;
    QByteArray savedConfig, savedRuntime;
    ITaskService *service = nullptr;
    ITaskFolder *folder = nullptr;
};

} // namespace

TEST_F(Tasks, RegisteredTaskIsReadBackAndItsUnitsPassSystemd)
{
    ASSERT_EQ(registerTask("Lumivo Update", Schedule()), S_OK);
    IRegisteredTask *registered = nullptr;
    ASSERT_EQ(folder->GetTask("\\Lumivo Update", &registered), S_OK);
    ITaskDefinition *definition = nullptr;
    ASSERT_EQ(registered->get_Definition(&definition), S_OK);
    const TaskRecord record = definition->record();
    definition->Release();
    registered->Release();
    EXPECT_EQ(record.name, "Lumivo Update");
    ASSERT_EQ(record.triggers.size(), 2);
    EXPECT_EQ(record.triggers.at(0).type, TASK_TRIGGER_LOGON);
    EXPECT_EQ(record.triggers.at(0).delay, "PT30M");
    EXPECT_EQ(record.triggers.at(1).startBoundary, "2030-03-01T09:30:00");
    EXPECT_EQ(record.triggers.at(1).interval, "PT1H");
    ASSERT_EQ(record.actions.size(), 1);
    EXPECT_EQ(record.actions.at(0).path, program());
    EXPECT_EQ(record.actions.at(0).arguments, "--mode=silent --action=silentupdate");

    const QString timer = QString::fromUtf8(qortest::readFile(unit("Lumivo Update", ".timer")));
    const QString service = QString::fromUtf8(qortest::readFile(unit("Lumivo Update", ".service")));
    EXPECT_TRUE(timer.contains("OnStartupSec=30min\n")) << timer.toStdString();
    EXPECT_TRUE(timer.contains("OnCalendar=*-*-* 09:30:00\nOnCalendar=*-*-* 10:30:00\nOnCalendar=*-*-* 11:30:00\nUnit="))
        << timer.toStdString();
    EXPECT_TRUE(service.contains("SuccessExitStatus=255\n"));
    // The path reaches systemd unchanged: verify finds the program by it.
    QString out;
    EXPECT_EQ(run("systemd-analyze", {"verify", unit("Lumivo Update", ".service"), unit("Lumivo Update", ".timer")}, &out), 0)
        << out.toStdString() << service.toStdString();
    for (const QString &line : timer.split('\n')) {
        if (line.startsWith("OnCalendar="))
            EXPECT_EQ(run("systemd-analyze", {"calendar", line.mid(11)}), 0) << line.toStdString();
    }
}

TEST_F(Tasks, UnitNamesFollowSystemdEscaping)
{
    for (const QString name : {"Lumivo Update", "a/b.c", ".hidden", "日本", "plain_name:1"}) {
        QString escaped;
        ASSERT_EQ(run("systemd-escape", {"--", name}, &escaped), 0);
        EXPECT_EQ(tasks::unitBaseName(name), "qor-task-" + escaped.trimmed()) << name.toStdString();
    }
}

TEST_F(Tasks, StartAndEndBoundariesAndDaysIntervalGateEachRun)
{
    struct Case
    {
        const char *name;
        QString start;
        QString end;
        short days;
        bool runsToday;
    };
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = now.toString("yyyy-MM-ddT00:00:05");
    const QString yesterday = now.addDays(-1).toString("yyyy-MM-ddT00:00:05");
    const Case cases[] = {
        {"ended", today, "2001-01-01T00:00:00", 1, false},
        {"every third day from today", today, "2099-01-01T00:00:00", 3, true},
        {"every third day from yesterday", yesterday, "2099-01-01T00:00:00", 3, false},
        {"daily from tomorrow", now.addDays(1).toString("yyyy-MM-ddT00:00:05"), "2099-01-01T00:00:00", 1, false},
        {"daily from an hour ahead", now.addSecs(3600).toString("yyyy-MM-ddThh:mm:ss"), "2099-01-01T00:00:00", 1, false},
        {"daily from yesterday", yesterday, "2099-01-01T00:00:00", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Schedule s;
        s.end = c.end;
        s.days = c.days;
        s.start = c.start;
        ASSERT_EQ(registerTask("gate", s), S_OK);
        const QString service = QString::fromUtf8(qortest::readFile(unit("gate", ".service")));
        const QRegularExpressionMatch m = QRegularExpression("ExecCondition=/bin/sh -c \"(.*)\"\n").match(service);
        ASSERT_TRUE(m.hasMatch()) << service.toStdString();
        // Only numbers of the unit's own are in the test; run it as systemd would.
        QString test = m.captured(1);
        test.replace("$$", "$").replace("%%", "%");
        QString words = test;
        words.remove(QRegularExpression("\\b(now|date|test|lt|ge|eq|s)\\b"));
        EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]"))) << test.toStdString();
        EXPECT_EQ(run("/bin/sh", {"-c", test}) == 0, c.runsToday) << test.toStdString();
        EXPECT_EQ(run("systemd-analyze", {"verify", unit("gate", ".service")}), 0);
    }
}

TEST_F(Tasks, RefusedValuesAndMissingTasks)
{
    EXPECT_EQ(folder->DeleteTask("nothing here", 0), HRESULT_FILE_NOT_FOUND);
    IRegisteredTask *registered = nullptr;
    EXPECT_EQ(folder->GetTask("nothing here", &registered), HRESULT_FILE_NOT_FOUND);
    ITaskFolder *other = nullptr;
    EXPECT_EQ(service->GetFolder("\\Microsoft", &other), HRESULT_FILE_NOT_FOUND);

    ITaskDefinition *task = nullptr;
    ASSERT_EQ(service->NewTask(0, &task), S_OK);
    ITriggerCollection *triggers = nullptr;
    ASSERT_EQ(task->get_Triggers(&triggers), S_OK);
    ITrigger *trigger = nullptr;
    ASSERT_EQ(triggers->Create(TASK_TRIGGER_DAILY, &trigger), S_OK);
    IDailyTrigger *daily = nullptr;
    ASSERT_EQ(trigger->QueryInterface(IID::IDailyTrigger, reinterpret_cast<void **>(&daily)), S_OK);
    ILogonTrigger *wrongKind = nullptr;
    EXPECT_EQ(trigger->QueryInterface(IID::ILogonTrigger, reinterpret_cast<void **>(&wrongKind)), E_NOINTERFACE);
    IRepetitionPattern *pattern = nullptr;
    ASSERT_EQ(daily->get_Repetition(&pattern), S_OK);
    struct Case
    {
        const char *name;
        std::function<HRESULT()> put;
        HRESULT expected;
    };
    const Case cases[] = {
        {"days interval 0", [&] { return daily->put_DaysInterval(0); }, E_INVALIDARG},
        {"days interval 65537 in 16 bits", [&] { return daily->put_DaysInterval(short(65537 & 0xffff)); }, S_OK},
        {"duration in words", [&] { return pattern->put_Duration("1 hour"); }, E_INVALIDARG},
        {"duration P alone", [&] { return pattern->put_Duration("P"); }, E_INVALIDARG},
        {"duration with a T and nothing after", [&] { return pattern->put_Interval("P1DT"); }, E_INVALIDARG},
        {"day and hours", [&] { return pattern->put_Duration("P1DT12H"); }, S_OK},
        {"month 13", [&] { return daily->put_StartBoundary("2030-13-01T09:30:00"); }, E_INVALIDARG},
        {"no time", [&] { return daily->put_EndBoundary("2030-03-01"); }, E_INVALIDARG},
        {"boundary in UTC", [&] { return daily->put_EndBoundary("2030-03-01T09:30:00Z"); }, S_OK},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.put(), c.expected) << c.name;
    pattern->Release();
    daily->Release();
    trigger->Release();
    triggers->Release();

    IActionCollection *actions = nullptr;
    ASSERT_EQ(task->get_Actions(&actions), S_OK);
    IAction *action = nullptr;
    ASSERT_EQ(actions->Create(TASK_ACTION_EXEC, &action), S_OK);
    IExecAction *exec = nullptr;
    ASSERT_EQ(action->QueryInterface(IID::IExecAction, reinterpret_cast<void **>(&exec)), S_OK);
    EXPECT_EQ(exec->put_Path("/opt/a\nExecStartPost=/bin/evil"), E_INVALIDARG);
    EXPECT_EQ(exec->put_Path("relative/tovrin"), E_INVALIDARG);
    exec->Release();
    action->Release();
    actions->Release();
    task->Release();

    // More starts a day than a timer takes, and a name that is no single segment.
    Schedule fine;
    fine.duration = "P1D";
    fine.interval = "PT5M";
    EXPECT_EQ(registerTask("every five minutes", fine), S_OK);
    fine.interval = "PT4M";
    EXPECT_EQ(registerTask("every four minutes", fine), E_INVALIDARG);
    EXPECT_EQ(registerTask("a\\b", Schedule()), E_INVALIDARG);
    Schedule quoted;
    quoted.path = dir.path() + "/bin/say \"hi\"";
    EXPECT_EQ(registerTask("quoted", quoted), E_INVALIDARG);
    EXPECT_FALSE(QFile::exists(unit("every four minutes", ".timer")));
}

TEST_F(Tasks, DeletingRemovesTheTaskAndItsUnits)
{
    ASSERT_EQ(registerTask("gone soon", Schedule()), S_OK);
    ASSERT_TRUE(QFile::exists(unit("gone soon", ".timer")));
    EXPECT_EQ(folder->DeleteTask("gone soon", 0), S_OK);
    EXPECT_FALSE(QFile::exists(unit("gone soon", ".timer")));
    EXPECT_FALSE(QFile::exists(unit("gone soon", ".service")));
    IRegisteredTask *registered = nullptr;
    EXPECT_EQ(folder->GetTask("gone soon", &registered), HRESULT_FILE_NOT_FOUND);
    EXPECT_EQ(folder->DeleteTask("gone soon", 0), HRESULT_FILE_NOT_FOUND);
}
