/*
 * Keeps the students and groups of one class with their scores and ranks, and carries them across
 * restarts in a JSON file. load reads the file and starts a timer; the timer and the destructor
 * call save. save builds the text on the calling thread and hands it to a pool thread, so the
 * worker never touches the model. Writes to the same path share one numbered state, which keeps a
 * late worker from putting older text over newer.
 */
#include "plugins/QMT/ClassBoardInfo.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimerEvent>
#include <QtConcurrent>

#include <algorithm>
#include <memory>

namespace {

// One minute: a client that dies without running the destructor loses about that much of its
// latest scoring.
constexpr int kSavePeriodMs = 60000;

// The writes of one model file: one at a time, and none older than the one already written.
struct FileWrites
{
    QMutex mutex;
    quint64 asked = 0;   // main thread
    quint64 written = 0; // under the mutex
};

// Guards just the table of files. Each file has its own mutex for writing, so a slow write holds
// up no lookup.
QMutex g_filesMutex;
QHash<QString, std::shared_ptr<FileWrites>> g_files;

// The state belongs to the path, not to a ClassBoardInfo: when one object for a class is destroyed
// and another is made, their saves are still numbered in one sequence. The pointer is copied out
// before the lock is released.
std::shared_ptr<FileWrites> writesOf(const QString &path)
{
    QMutexLocker lock(&g_filesMutex);
    std::shared_ptr<FileWrites> &writes = g_files[path];
    if (!writes)
        writes = std::make_shared<FileWrites>();
    return writes;
}

QThreadPool *writePool()
{
    return QThreadPool::globalInstance();
}

// Runs on a pool thread and takes its arguments by value, so it can finish after the
// ClassBoardInfo that asked for it is gone.
void writeModelFile(std::shared_ptr<FileWrites> writes, quint64 number, QString path, QByteArray text)
{
    QMutexLocker lock(&writes->mutex);
    // Pool threads may take the mutex out of order. If save 5 gets it first, written becomes 5,
    // and save 4 then returns without touching the file.
    if (number < writes->written)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Replaced whole, so a write cut short keeps the last model instead of a truncated one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text + '\n') < 0 || !file.commit()) {
        // Only logged, for whoever looks for lost scores; the next save tries again.
        qWarning().noquote() << "ClassBoardInfo::save: cannot write " + path + ": " + file.errorString();
        // Leaves before written is raised, so an older save still waiting may yet put its text on
        // disk.
        return;
    }
    writes->written = number;
}

// The inverse of intMapJson: JSON keys are text, so {"7": 3} becomes the entry 7 with value 3. A
// value that is no number is read as 0.
void readIntMap(const QJsonObject &object, QMap<int, int> &map)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // A key that is no test id is dropped rather than taken as test 0, whose entry it would overwrite.
        bool ok = false;
        const int key = it.key().toInt(&ok);
        if (ok)
            map[key] = it.value().toInt();
    }
}

QJsonObject intMapJson(const QMap<int, int> &map)
{
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(QString::number(it.key()), it.value());
    return object;
}

// Tests presence, not type: a key holding the wrong kind of value passes and is later read as 0,
// an empty text or an empty list.
bool hasAll(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    return std::all_of(keys.begin(), keys.end(), [&](const char *key) { return object.contains(QLatin1String(key)); });
}

} // namespace

ClassBoardInfo::ClassBoardInfo(const QString &classUniqueId)
    : classUniqueId_(classUniqueId)
{
}

ClassBoardInfo::~ClassBoardInfo()
{
    // Just queues the write. Code that needs the file complete, for instance before the process
    // ends, has to call waitForWrites afterwards.
    save();
}

QString ClassBoardInfo::filePath() const
{
    // The id comes from the class data: made a plain name so that no id can lead the file elsewhere.
    QString name = classUniqueId_;
    // An id such as a/b.1 becomes a_b_1, and the file is named classboardinfoa_b_1.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    // Written files go to the writable data folder, not the working folder the client starts in.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("classboardinfo%1").arg(name));
}

// Returns true also when the file is absent or cannot be parsed; the model then stays as it was,
// and the periodic save starts all the same.
bool ClassBoardInfo::load()
{
    QFile file(filePath());
    if (file.exists()) {
        // Read-only: reading needs no write access, so a file the client may not write still loads.
        if (file.open(QIODevice::ReadOnly)) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
            // Logged though the model just starts empty: it tells why a restarted client lost its scores.
            if (error.error != QJsonParseError::NoError || !document.isObject())
                qWarning().noquote() << "ClassBoardInfo::load: not a model file: " + file.fileName() + " " +
                                            (error.error != QJsonParseError::NoError ? error.errorString()
                                                                                      : QStringLiteral("not a JSON object"));
            else
                read(document.object());
        } else {
            qWarning().noquote() << "ClassBoardInfo::load: cannot read " + file.fileName();
        }
    }
    // The id is kept so that a second load does not start a second timer.
    if (!saveTimerId_)
        saveTimerId_ = startTimer(kSavePeriodMs, Qt::CoarseTimer);
    return true;
}

// Students are read before groups, because a group lists its members by id and they are looked up
// among the students already added. An incomplete entry is skipped on its own and the rest still
// load.
void ClassBoardInfo::read(const QJsonObject &document)
{
    if (!hasAll(document, {"students", "groups", "praiseCount"})) {
        // Logged for the same reason as an unreadable file: it tells why the scores were lost.
        qWarning() << "ClassBoardInfo::load: the model file lacks students, groups or praiseCount";
        return;
    }
    praiseCount_ = document.value(QLatin1String("praiseCount")).toInt();
    const QJsonValue students = document.value(QLatin1String("students"));
    const QJsonValue groups = document.value(QLatin1String("groups"));
    if (!students.isArray() || !groups.isArray())
        return;
    for (const QJsonValue &value : students.toArray()) {
        const QJsonObject object = value.toObject();
        if (!hasAll(object, {"id", "name", "avatar", "status", "scores", "ranks", "praise", "totalScore"})) {
            qDebug() << "ClassBoardInfo::load: a student entry is incomplete";
            continue;
        }
        auto student = QSharedPointer<StudentInfo>::create(object.value(QLatin1String("id")).toString(),
                                                           object.value(QLatin1String("name")).toString(),
                                                           object.value(QLatin1String("avatar")).toString());
        const int status = object.value(QLatin1String("status")).toInt();
        // Whoever was in the room when the file was written is away until a member event says so.
        student->setStatus(status == 1 ? 2 : status);
        student->setPraise(object.value(QLatin1String("praise")).toInt());
        student->setTotalScore(object.value(QLatin1String("totalScore")).toInt());
        // Not among the required keys, so an entry without it still loads, with rank 0.
        student->setWithinGroupRank(object.value(QLatin1String("withinGroupRank")).toInt());
        QMap<int, int> scores, ranks;
        readIntMap(object.value(QLatin1String("scores")).toObject(), scores);
        readIntMap(object.value(QLatin1String("ranks")).toObject(), ranks);
        for (auto it = scores.constBegin(); it != scores.constEnd(); ++it)
            student->setScore(it.key(), it.value());
        for (auto it = ranks.constBegin(); it != ranks.constEnd(); ++it)
            student->setRank(it.key(), it.value());
        addStudent(student);
    }
    for (const QJsonValue &value : groups.toArray()) {
        const QJsonObject object = value.toObject();
        if (!hasAll(object, {"id", "name", "students", "scores", "ranks", "maxcount", "totalScore"})) {
            qDebug() << "ClassBoardInfo::load: a group entry is incomplete";
            continue;
        }
        const QString id = object.value(QLatin1String("id")).toString();
        // Skipped before its members are added: adding them would move their group link to this
        // discarded copy, and they would lose the group they already belong to.
        if (groupsById_.contains(id)) {
            qDebug() << "ClassBoardInfo::load: a group id is listed twice";
            continue;
        }
        auto group = QSharedPointer<GroupInfo>::create(id, object.value(QLatin1String("name")).toString(),
                                                       object.value(QLatin1String("maxcount")).toInt());
        group->setTotalScore(object.value(QLatin1String("totalScore")).toInt());
        for (const QJsonValue &member : object.value(QLatin1String("students")).toArray()) {
            // Just the id of a member entry is used; one that yields no student is left out of the
            // group.
            if (QSharedPointer<StudentInfo> student = this->student(member.toObject().value(QLatin1String("id")).toString()))
                group->addStudent(student);
        }
        QMap<int, int> scores, ranks;
        readIntMap(object.value(QLatin1String("scores")).toObject(), scores);
        readIntMap(object.value(QLatin1String("ranks")).toObject(), ranks);
        for (auto it = scores.constBegin(); it != scores.constEnd(); ++it)
            group->setScore(it.key(), it.value());
        for (auto it = ranks.constBegin(); it != ranks.constEnd(); ++it)
            group->setRank(it.key(), it.value());
        addGroup(group);
    }
}

// Belongs on the main thread, as it reads the model and raises asked without a lock.
void ClassBoardInfo::save()
{
    QJsonObject document;
    document.insert(QStringLiteral("students"), studentsJson(students_));
    document.insert(QStringLiteral("groups"), groupsJson(groups_));
    document.insert(QStringLiteral("praiseCount"), praiseCount_);
    const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Indented);
    const QString path = filePath();
    std::shared_ptr<FileWrites> writes = writesOf(path);
    // Numbered here and not in the worker, so the numbers follow the order in which the model was
    // captured.
    const quint64 number = ++writes->asked;
    QtConcurrent::run(writePool(), writeModelFile, writes, number, path, text);
}

// Waits for the whole global pool, so unrelated tasks running there delay the return as well.
// Calling it from a task of that pool would wait for itself.
void ClassBoardInfo::waitForWrites()
{
    writePool()->waitForDone();
}

void ClassBoardInfo::timerEvent(QTimerEvent *event)
{
    // Other timers of this object are passed on to the base class.
    if (event->timerId() == saveTimerId_)
        save();
    else
        QObject::timerEvent(event);
}

// Students are held twice, in an index by id and in a list; both are handed over together here and
// in removeStudent, and groups follow the same pattern.
bool ClassBoardInfo::addStudent(const QSharedPointer<StudentInfo> &student)
{
    return addById(studentsById_, students_, student);
}

bool ClassBoardInfo::removeStudent(const QString &id)
{
    return removeById(studentsById_, students_, id);
}

bool ClassBoardInfo::addGroup(const QSharedPointer<GroupInfo> &group)
{
    return addById(groupsById_, groups_, group);
}

// Serves as the saved form of a student. gid and gname appear just while he has a living group, as
// the link to it is weak; read ignores both and rebuilds membership from the members listed in
// each group.
QJsonObject ClassBoardInfo::studentJson(const StudentInfo &student)
{
    QJsonObject object{{"id", student.id()},
                       {"name", student.name()},
                       {"avatar", student.avatar()},
                       {"status", student.status()},
                       {"praise", student.praise()},
                       {"totalScore", student.totalScore()},
                       {"withinGroupRank", student.withinGroupRank()},
                       {"scores", intMapJson(student.scores())},
                       {"ranks", intMapJson(student.ranks())}};
    if (const QSharedPointer<GroupInfo> group = student.group().toStrongRef()) {
        object.insert(QStringLiteral("gid"), group->id());
        object.insert(QStringLiteral("gname"), group->name());
    }
    return object;
}

QJsonArray ClassBoardInfo::studentsJson(const QList<QSharedPointer<StudentInfo>> &students) const
{
    QJsonArray array;
    for (const QSharedPointer<StudentInfo> &student : students)
        if (student)
            array.append(studentJson(*student));
    return array;
}

// Searches the list in order and gives an empty object for an unknown id.
QJsonObject ClassBoardInfo::studentJson(const QString &id) const
{
    for (const QSharedPointer<StudentInfo> &student : students_)
        if (student->id() == id)
            return studentJson(*student);
    return QJsonObject();
}

// Members are written by id alone, since their full records stand in the students array and a
// second copy could disagree with it. The group must not be null; groupsJson filters that out.
QJsonObject ClassBoardInfo::groupJson(const QSharedPointer<GroupInfo> &group)
{
    QJsonArray members;
    for (const QSharedPointer<StudentInfo> &student : group->students())
        members.append(QJsonObject{{"id", student->id()}});
    return QJsonObject{{"id", group->id()},
                       {"name", group->name()},
                       {"maxcount", group->maxCount()},
                       {"totalScore", group->totalScore()},
                       {"students", members},
                       {"scores", intMapJson(group->scores())},
                       {"ranks", intMapJson(group->ranks())}};
}

QJsonArray ClassBoardInfo::groupsJson(const QList<QSharedPointer<GroupInfo>> &groups) const
{
    QJsonArray array;
    for (const QSharedPointer<GroupInfo> &group : groups)
        if (group)
            array.append(groupJson(group));
    return array;
}

QList<QSharedPointer<StudentInfo>> ClassBoardInfo::rankedStudents()
{
    return rankByTotalScore(students_);
}

// Recomputes each group's total from its members, so a total set earlier or loaded from the file
// is replaced, and a group without members gets 0.
QList<QSharedPointer<GroupInfo>> ClassBoardInfo::rankedGroups()
{
    // Copies the list but not the groups: sorting leaves groups_ in its own order, while the new
    // totals land in the shared objects and go into the next save.
    QList<QSharedPointer<GroupInfo>> groups = groups_;
    for (const QSharedPointer<GroupInfo> &group : qAsConst(groups)) {
        int total = 0;
        for (const QSharedPointer<StudentInfo> &student : group->students())
            total += student->totalScore();
        group->setTotalScore(total);
    }
    // Highest total first, ties in list order: A with members at 2 and 3, B with 8 and C with 5
    // come out as B, A, C.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const QSharedPointer<GroupInfo> &a, const QSharedPointer<GroupInfo> &b) {
                         return a->totalScore() > b->totalScore();
                     });
    return groups;
}
