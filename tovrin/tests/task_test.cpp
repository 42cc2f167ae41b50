// The task actions through the updater's command line: install, update with options, remove,
// settings that are refused, and the registered task as the scheduler holds it.
#include "UpgradeRig.h"

#include "TestSupport.h"
#include "win32/tasks/TaskScheduler.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace tovrintest;
using namespace win32;

namespace {

class TaskActions : public ::testing::Test
{
public:
    TaskActions()
    {
        rig.setOtherGroups("[task]\nTaskName=Lumivo Update\nTaskTriggerAfterInstall=10\nTaskEndDate=2099-12-31T23:59:59\n"
                           "TaskDuring=P1D\nTaskRepetition=PT6H\nTaskDaysInterval=65537\n");
    }

    RunResult action(const QString &name, const QStringList &options = QStringList())
    {
        QProcessEnvironment e;
        e.insert("XDG_RUNTIME_DIR", rig.root() + "/run"); // no user manager of the test's own
        return rig.runUpdater(QStringList{"--action=" + name} + options, e);
    }

    // The task as the scheduler of the rig's configuration folder holds it; false when missing.
    bool task(const QString &name, TaskRecord *record, HRESULT *hr = nullptr)
    {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", (rig.root() + "/config").toUtf8());
        ITaskService *service = nullptr;
        CoCreateInstance(CLSID::TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID::ITaskService,
                         reinterpret_cast<void **>(&service));
        service->Connect(VARIANT(), VARIANT(), VARIANT(), VARIANT());
        ITaskFolder *folder = nullptr;
        service->GetFolder("\\", &folder);
        IRegisteredTask *registered = nullptr;
        const HRESULT got = folder->GetTask(name, &registered);
        if (registered) {
            ITaskDefinition *definition = nullptr;
            registered->get_Definition(&definition);
            *record = definition->record();
            definition->Release();
            registered->Release();
        }
        folder->Release();
        service->Release();
        qputenv("XDG_CONFIG_HOME", saved);
        if (hr)
            *hr = got;
        return got == S_OK;
    }

    QStringList storedTasks() const { return QDir(rig.root() + "/config/qor/tasks").entryList({"*.ini"}, QDir::Files); }

    UpgradeRig rig;
};

} // namespace

TEST_F(TaskActions, InstallTwiceLeavesOneTaskThatStartsTheSilentUpdate)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(600);
    RunResult run = action("installtask");
    EXPECT_TRUE(run.log.contains("Success! Task successfully registered. ")) << run.log.toStdString();
    run = action("installtask");
    const QDateTime after = QDateTime::currentDateTime().addSecs(600);
    EXPECT_TRUE(run.log.contains("Success! Task successfully registered. "));
    EXPECT_TRUE(run.log.contains("main runner run complete, ret:0"));
    EXPECT_TRUE(run.log.contains("Task info: Name : Lumivo Update, StartDate : "));
    EXPECT_TRUE(run.log.contains(", EndDate : 2099-12-31T23:59:59, During : P1D, Repetition : PT6H, DaysInterval : 65537."));
    EXPECT_EQ(storedTasks().size(), 1);

    TaskRecord t;
    ASSERT_TRUE(task("Lumivo Update", &t));
    EXPECT_FALSE(t.stopIfGoingOnBatteries);
    EXPECT_FALSE(t.disallowStartIfOnBatteries);
    EXPECT_EQ(t.runLevel, TASK_RUNLEVEL_HIGHEST);
    EXPECT_EQ(t.logonType, TASK_LOGON_INTERACTIVE_TOKEN);
    ASSERT_EQ(t.triggers.size(), 2);
    EXPECT_EQ(t.triggers.at(0).type, TASK_TRIGGER_LOGON);
    EXPECT_EQ(t.triggers.at(0).delay, "PT30M");
    const TaskRecord::Trigger &daily = t.triggers.at(1);
    EXPECT_EQ(daily.type, TASK_TRIGGER_DAILY);
    const QDateTime start = QDateTime::fromString(daily.startBoundary, "yyyy-MM-ddThh:mm:ss");
    EXPECT_TRUE(start >= before.addSecs(-1) && start <= after) << daily.startBoundary.toStdString();
    EXPECT_EQ(daily.endBoundary, "2099-12-31T23:59:59");
    EXPECT_EQ(daily.daysInterval, 1); // the low 16 bits of 65537
    EXPECT_EQ(daily.duration, "P1D");
    EXPECT_EQ(daily.interval, "PT6H");
    ASSERT_EQ(t.actions.size(), 1);
    EXPECT_EQ(t.actions.at(0).path, rig.appDir() + "/tovrin");
    EXPECT_EQ(t.actions.at(0).arguments, "--mode=silent --action=silentupdate");

    // Its units, as systemd reads them: four starts a day, thirty minutes after the session.
    const QString units = rig.root() + "/config/systemd/user/" + tasks::unitBaseName("Lumivo Update");
    const QString timer = QString::fromUtf8(qortest::readFile(units + ".timer"));
    EXPECT_EQ(timer.count("OnCalendar="), 4) << timer.toStdString();
    EXPECT_TRUE(timer.contains("OnStartupSec=30min"));
    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start("systemd-analyze", {"verify", units + ".service", units + ".timer"});
    ASSERT_TRUE(verify.waitForFinished(30000));
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAll().toStdString();
    EXPECT_TRUE(run.log.contains("no user service manager")) << run.log.toStdString();
}

TEST_F(TaskActions, UpdateTakesTheOptionsOverTheSettings)
{
    struct Case
    {
        const char *name;
        QStringList options;
        QString start; // empty: computed from the settings
        QString end, duration, interval;
        int days;
    };
    const Case cases[] = {
        {"every option", {"--startdate=2030-01-01T08:00:00", "--enddate=2031-01-01T00:00:00", "--during=PT12H",
                          "--repetition=PT3H", "--daysinterval=2"},
         "2030-01-01T08:00:00", "2031-01-01T00:00:00", "PT12H", "PT3H", 2},
        {"no option", {}, QString(), "2099-12-31T23:59:59", "P1D", "PT6H", 1},
        {"days interval zero or not a number", {"--daysinterval=0", "--repetition=PT2H"}, QString(), "2099-12-31T23:59:59",
         "P1D", "PT2H", 1},
        {"days interval not a number", {"--daysinterval=often"}, QString(), "2099-12-31T23:59:59", "P1D", "PT6H", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = action("updatetask", c.options);
        EXPECT_TRUE(run.log.contains("Success! Task successfully registered. ")) << run.log.toStdString();
        // The info line shows the settings, not the options.
        EXPECT_TRUE(run.log.contains("Repetition : PT6H, DaysInterval : 65537."));
        TaskRecord t;
        ASSERT_TRUE(task("Lumivo Update", &t));
        ASSERT_EQ(t.triggers.size(), 2);
        const TaskRecord::Trigger &daily = t.triggers.at(1);
        if (!c.start.isEmpty())
            EXPECT_EQ(daily.startBoundary, c.start);
        else
            EXPECT_NE(daily.startBoundary, "2030-01-01T08:00:00");
        EXPECT_EQ(daily.endBoundary, c.end);
        EXPECT_EQ(daily.duration, c.duration);
        EXPECT_EQ(daily.interval, c.interval);
        EXPECT_EQ(daily.daysInterval, c.days);
        EXPECT_EQ(storedTasks().size(), 1);
    }
}

TEST_F(TaskActions, RemoveDeletesTheTaskAndReportsAMissingOne)
{
    action("installtask");
    RunResult run = action("uninstalltask");
    EXPECT_TRUE(run.log.contains("Success! Task successfully remove. ")) << run.log.toStdString();
    TaskRecord t;
    HRESULT hr = S_OK;
    EXPECT_FALSE(task("Lumivo Update", &t, &hr));
    EXPECT_EQ(hr, HRESULT_FILE_NOT_FOUND);
    EXPECT_FALSE(QFile::exists(rig.root() + "/config/systemd/user/" + tasks::unitBaseName("Lumivo Update") + ".timer"));
    run = action("uninstalltask");
    EXPECT_TRUE(run.log.contains("Remove task failed: ffffffff80070002")) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains("main runner run complete, ret:-2147024894"));
}

TEST_F(TaskActions, RefusedSettings)
{
    struct Case
    {
        const char *name;
        QByteArray group; // empty: no "tovrin.ini" at all
        const char *line;
    };
    const Case cases[] = {
        {"no settings file", QByteArray(), "init taskscd runner, config file not exists"},
        {"trigger time not a number",
         "[task]\nTaskName=T\nTaskTriggerAfterInstall=soon\nTaskEndDate=2099-01-01T00:00:00\nTaskDuring=P1D\n"
         "TaskRepetition=PT6H\nTaskDaysInterval=1\n",
         "parsed task config key trigger time invalid"},
        {"no name",
         "[task]\nTaskTriggerAfterInstall=0\nTaskEndDate=2099-01-01T00:00:00\nTaskDuring=P1D\nTaskRepetition=PT6H\n"
         "TaskDaysInterval=1\n",
         "parsed task config key invalid"},
        {"days interval not a number",
         "[task]\nTaskName=T\nTaskTriggerAfterInstall=0\nTaskEndDate=2099-01-01T00:00:00\nTaskDuring=P1D\n"
         "TaskRepetition=PT6H\nTaskDaysInterval=x\n",
         "parsed task config key invalid"},
        {"a duration that is no duration",
         "[task]\nTaskName=T\nTaskTriggerAfterInstall=0\nTaskEndDate=2099-01-01T00:00:00\nTaskDuring=one day\n"
         "TaskRepetition=PT6H\nTaskDaysInterval=1\n",
         "Cannot put repetition duration: ffffffff80070057"},
        {"a days interval of zero",
         "[task]\nTaskName=T\nTaskTriggerAfterInstall=0\nTaskEndDate=2099-01-01T00:00:00\nTaskDuring=P1D\n"
         "TaskRepetition=PT6H\nTaskDaysInterval=65536\n",
         "Cannot put days interval: ffffffff80070057"},
        {"a bad end boundary goes on to the registration",
         "[task]\nTaskName=T\nTaskTriggerAfterInstall=0\nTaskEndDate=someday\nTaskDuring=P1D\n"
         "TaskRepetition=PT6H\nTaskDaysInterval=1\n",
         "Cannot put the end boundary: ffffffff80070057"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rig.setOtherGroups(c.group);
        if (c.group.isEmpty())
            QFile::remove(rig.appDir() + "/tovrin.ini");
        RunResult run = action("installtask");
        if (c.group.isEmpty()) {
            // Without the settings the log is in the data folder of the default server name.
            QDirIterator it(rig.root() + "/data/tovrin", {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!path.startsWith(rig.dataDir()))
                    run.log += QString::fromUtf8(qortest::readFile(path));
            }
        }
        EXPECT_TRUE(run.log.contains(QString::fromLatin1(c.line))) << run.log.toStdString();
        const bool registered = QString::fromLatin1(c.name).startsWith("a bad end boundary");
        EXPECT_EQ(run.log.contains("Success! Task successfully registered. "), registered);
        EXPECT_EQ(storedTasks().size(), registered ? 1 : 0);
        QDir(rig.root() + "/config/qor/tasks").removeRecursively();
    }
}
