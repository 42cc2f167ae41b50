/*
 * Runs the teacher's side of an interactive lesson: it keeps the class model up to date from
 * member, praise and score events and sends standings to the students. joinClassRoom creates the
 * model, and the event handlers that need it return early while there is none. Member changes and
 * praise wait behind single-shot timers, so a burst ends in one update. Scores arrive through
 * onDocSendMessage and are stored per student and group; onTestStopped turns them into ranks, and
 * sendFinalScore into the final standing. Commands are JSON text with a fixed key order, sent
 * through the plug-in context or the IM session.
 */
#include "plugins/QMT/QMTTeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "adapter/imsession/DefaultImSession.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "plugins/QMT/ClassBoardInfo.h"
#include "plugins/QMT/QMTLessonBoard.h"
#include "plugins/QMTPluginContext.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kTopRanked = 3;
constexpr int kFinalScoreListSize = 10;

// Milliseconds from a reference point that Qt leaves open, so a value means something only as a
// difference from another reading on the same machine.
qint64 tickCount()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

// One JSON value as compact text; whole numbers as bare decimal integers.
QString valueText(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Below 2^53 a double holds every whole number exactly, so the cast loses nothing: 12.0
        // becomes 12, while 2.5 goes on to the serializer.
        if (std::abs(number) < 9007199254740992.0 && number == std::floor(number))
            return QString::number(qint64(number));
    }
    // QJsonDocument takes only an array or object at the top, so the value is wrapped in an array
    // and the two brackets are cut off again: ["a"] becomes "a", quotes and escapes included.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// An object with its keys in the given order (the students' pages read them in this order).
QString orderedObject(const QVector<QPair<QString, QJsonValue>> &members)
{
    QStringList parts;
    // Keys pass through valueText too, which quotes them. QJsonObject would sort its keys, hence
    // the text built by hand.
    for (const auto &member : members)
        parts << valueText(member.first) + QLatin1Char(':') + valueText(member.second);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QJsonObject parseObject(const QString &text)
{
    // Malformed text, or JSON that is not an object, gives an empty object, whose fields then read
    // as empty strings and zeros.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

template <typename T>
QList<QSharedPointer<T>> firstOf(const QList<QSharedPointer<T>> &list, int count)
{
    return list.mid(0, count);
}

// Ranks 1, 2, ... by the quiz's score, highest first; equal scores keep their order.
template <typename T>
void rankByQuizScore(QList<QSharedPointer<T>> items, int tid)
{
    // value() reads a missing score as 0 and adds no entry, so someone who did not take the quiz
    // sorts with those who scored 0.
    std::stable_sort(items.begin(), items.end(), [tid](const QSharedPointer<T> &a, const QSharedPointer<T> &b) {
        return a->scores().value(tid) > b->scores().value(tid);
    });
    // The list is a copy but the items are shared, so the ranks reach the model while its order
    // stays. Places are not shared on a tie: scores 8, 5, 8 get ranks 1, 3, 2.
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setRank(tid, i + 1);
}

QString commandName(const QJsonObject &command)
{
    return command.value(QStringLiteral("cmd")).toString();
}

} // namespace

QMTTeacherClassBoard::QMTTeacherClassBoard(QMTPluginContext *context, QWidget *board)
    : m_context(context)
    , m_board(board)
{
    const ClientContext *client = ClientContext::instance();
    const QString groupCount = client ? client->getConfigValue(QStringLiteral("groupCount")) : QString();
    // Students per group, despite the key's name. An unset value gives 20; text that is not a
    // number gives 0, which formGroups turns down.
    m_groupSize = groupCount.isEmpty() ? 20 : groupCount.toInt();
    if (context)
        connect(context, &PluginContext::signal_onRecivedInteractiveCmd, this,
                &QMTTeacherClassBoard::onRecivedInteractiveCmd);
}

QMTTeacherClassBoard::~QMTTeacherClassBoard()
{
    // The page's parent is the board, so without this it could outlive the lesson object it reads
    // its students and groups from.
    if (m_resultPage)
        m_resultPage->deleteLater();
}

QWidget *QMTTeacherClassBoard::resultPage() const
{
    return m_resultPage;
}

void QMTTeacherClassBoard::setSyncDelays(int praiseMs, int memberListMs)
{
    // Applies to timers started from now on; one already running keeps its old delay.
    m_praiseSyncMs = praiseMs;
    m_memberListSyncMs = memberListMs;
}

int QMTTeacherClassBoard::currentClassStatus()
{
    const ClientContext *client = ClientContext::instance();
    const ClassEntry *entry = client ? client->getCurrentClass() : nullptr;
    return entry ? entry->getStatus() : 0;
}

void QMTTeacherClassBoard::joinClassRoom(ClassEntry *entry)
{
    if (!entry)
        return;
    // The assignment destroys the model of an earlier class, which saves itself, before load()
    // reads the file of the new one. The signals follow the load so that listeners see restored
    // data.
    m_classInfo = std::make_unique<ClassBoardInfo>(entry->getClassUniqueId());
    m_classInfo->load();
    emit signal_studentListChanged();
    emit signal_classRewardUpdated(m_classInfo->praiseCount());
    if (m_context)
        m_context->requestMemberList();
}

void QMTTeacherClassBoard::takeMember(const OnlineMemberItem &member)
{
    // A member without an id could never be found or addressed again: it stays out of the class.
    if (member.userId.isEmpty())
        return;
    QSharedPointer<StudentInfo> student = m_classInfo->student(member.userId);
    if (!student) {
        // Only a first arrival makes a new object. Someone who comes back keeps the old one, and
        // with it scores, praise and group; just the state, avatar and name are refreshed.
        student = QSharedPointer<StudentInfo>::create(member.userId, member.userName, member.avatar);
        m_classInfo->addStudent(student);
    } else {
        student->setStatus(Online);
        student->setAvatar(member.avatar);
        student->setName(member.userName);
    }
    // Groups exist only once the class runs, so a late arrival is placed at once, while earlier
    // ones wait for formGroups.
    if (currentClassStatus() == 2)
        placeStudent(student);
}

void QMTTeacherClassBoard::onRecivedMemberList(QVector<OnlineMemberItem> members)
{
    if (!m_classInfo)
        return;
    for (const OnlineMemberItem &member : qAsConst(members))
        takeMember(member);
    scheduleMemberListSync();
}

void QMTTeacherClassBoard::onMemberEnterRoom(OnlineMemberItem member)
{
    if (!m_classInfo)
        return;
    takeMember(member);
    scheduleMemberListSync();
}

void QMTTeacherClassBoard::onMemberOffline(QString uid, bool isLogout)
{
    if (!m_classInfo)
        return;
    const QSharedPointer<StudentInfo> student = m_classInfo->student(uid);
    if (!student)
        return;
    const int status = currentClassStatus();
    // Outside status 1 the student stays in the model, so scores and group are still there on a
    // return.
    if (status != 1) {
        student->setStatus(isLogout ? LoggedOut : Offline);
    } else if (isLogout) {
        // Before the start a student who logged out leaves no trace in the class.
        if (const QSharedPointer<GroupInfo> group = groupOf(student))
            group->removeStudent(uid);
        // The group holds its own pointer to the student, so removal from both places is needed;
        // otherwise the student would still count towards the group's size and sums.
        m_classInfo->removeStudent(uid);
    } else {
        student->setStatus(Offline);
    }
    scheduleMemberListSync();
}

// The online count follows the students' states: a repeated list or a repeated offline event
// never moves it past the number of students online.
void QMTTeacherClassBoard::scheduleMemberListSync()
{
    // Needs a class model; the callers check for it. The count is taken right away, and only the
    // signals wait for the timer.
    const auto students = m_classInfo->students();
    m_classInfo->setOnlineCount(int(std::count_if(students.cbegin(), students.cend(),
                                                  [](const QSharedPointer<StudentInfo> &student) {
                                                      return student->status() == Online;
                                                  })));
    if (m_memberListSyncPending)
        return;
    // Later changes within the delay rely on the timer already running: thirty arrivals in that
    // time give one pair of signals.
    m_memberListSyncPending = true;
    QTimer::singleShot(m_memberListSyncMs, this, &QMTTeacherClassBoard::onTimerSyncMemberList);
}

void QMTTeacherClassBoard::onTimerSyncMemberList()
{
    if (!m_classInfo)
        return;
    // Cleared before the signals, so a change made by a listener can start the next timer.
    m_memberListSyncPending = false;
    emit signal_studentListChanged();
    emit signal_classRewardUpdated(m_classInfo->praiseCount());
}

QSharedPointer<GroupInfo> QMTTeacherClassBoard::groupOf(const QSharedPointer<StudentInfo> &student) const
{
    // The student holds only a weak link, so the result is null for a null student, for one never
    // placed and for one whose group is gone.
    return student ? student->group().toStrongRef() : QSharedPointer<GroupInfo>();
}

void QMTTeacherClassBoard::onClassStarted(const ClassEntry *entry)
{
    // Only a class the teacher started now: one already running at the join keeps its groups.
    if (!entry || entry->getStatus() == entry->getInitialStatus())
        return;
    formGroups(m_groupSize);
}

void QMTTeacherClassBoard::formGroups(int size)
{
    if (!m_classInfo || m_classInfo->students().isEmpty())
        return;
    if (size < 1) {
        qWarning() << "Wrong quantity.";
        return;
    }
    // Students who have a group (restored from a saved class) keep it; the new groups are
    // numbered after the existing ones, so no id is used twice.
    QList<QSharedPointer<StudentInfo>> ungrouped;
    for (const QSharedPointer<StudentInfo> &student : m_classInfo->students())
        if (!groupOf(student))
            ungrouped.append(student);
    // With 45 ungrouped students, a size of 20 and no groups yet, this makes Team1 and Team2 with
    // 20 members and Team3 with 5. With two restored groups the first new one is Team3.
    int number = m_classInfo->groups().size();
    for (int start = 0; start < ungrouped.size(); start += size) {
        ++number;
        const auto group = QSharedPointer<GroupInfo>::create(QString::number(number),
                                                             QStringLiteral("Team%1").arg(number), size);
        for (const QSharedPointer<StudentInfo> &student : ungrouped.mid(start, size)) {
            group->addStudent(student);
            sendToStudent(orderedObject({{"cmd", "groupMsg"}, {"gid", group->id()}, {"gname", group->name()}}),
                          student->id());
        }
        m_classInfo->addGroup(group);
    }
    emit signal_studentListChanged();
}

// Puts one student without a group into the last group, opening a new one when there is none or
// the last is full. Earlier groups are not searched for free places. A student who has a group is
// left alone and gets no second groupMsg.
void QMTTeacherClassBoard::placeStudent(const QSharedPointer<StudentInfo> &student)
{
    if (!m_classInfo || groupOf(student))
        return;
    const QList<QSharedPointer<GroupInfo>> groups = m_classInfo->groups();
    if (groups.isEmpty()) {
        const auto group = QSharedPointer<GroupInfo>::create(QStringLiteral("1"), QStringLiteral("Team1"), m_groupSize);
        m_classInfo->addGroup(group);
        group->addStudent(student);
    } else if (groups.last()->isFull()) {
        // The new group takes its limit from the last one, not from m_groupSize, so restored
        // groups go on with the size they were formed with. After three full groups the next is
        // Team4.
        const int number = groups.size() + 1;
        const auto group = QSharedPointer<GroupInfo>::create(QString::number(number),
                                                             QStringLiteral("Team%1").arg(number),
                                                             groups.last()->maxCount());
        group->addStudent(student);
        m_classInfo->addGroup(group);
    } else {
        groups.last()->addStudent(student);
    }
    // Read back through the student's own link, so the message goes out only if joining worked and
    // names the group really joined.
    if (const QSharedPointer<GroupInfo> group = groupOf(student))
        sendToStudent(orderedObject({{"cmd", "groupMsg"}, {"gid", group->id()}, {"gname", group->name()}}),
                      student->id());
}

bool QMTTeacherClassBoard::isOnlineStudent(const QString &senderId) const
{
    // Teachers and assistants are ruled out by role first, so being listed among the class members
    // does not let them pass.
    if (senderId.isEmpty() || !m_classInfo || UserManager::instance()->isTeacherOrAssistant(senderId))
        return false;
    const QSharedPointer<StudentInfo> student = m_classInfo->student(senderId);
    return student && student->status() == Online;
}

void QMTTeacherClassBoard::onRecivedInteractiveCmd(QString msg, QString version, QString senderId)
{
    if (version != QLatin1String("1.0")) {
        qWarning().noquote() << "interactive lesson command protocal version not match";
        return;
    }
    qDebug().noquote() << "on recived online document command, msg=" + loggedMessage(msg);
    const QJsonObject command = parseObject(msg);
    const QString cmd = commandName(command);
    // Other commands on this channel are ignored without a warning, before the sender is looked
    // at.
    if (cmd != QLatin1String("praise") && cmd != QLatin1String("latencyTestAck"))
        return;
    // Praise and answers count only from an online student of the class, never from a stray peer.
    if (!isOnlineStudent(senderId)) {
        qWarning().noquote() << "QMTTeacherClassBoard: \"" + loggedMessage(cmd) +
                                    "\" not from a student of the class, dropped: sender=" + loggedMessage(senderId);
        return;
    }
    if (cmd == QLatin1String("praise"))
        onRecivedPraiseCmd(command.value(QStringLiteral("uid")).toString());
    else
        onLatencyTestAck(msg);
}

void QMTTeacherClassBoard::onRecivedPraiseCmd(QString uid)
{
    if (!m_classInfo)
        return;
    const QSharedPointer<StudentInfo> student = m_classInfo->student(uid);
    if (!student)
        return;
    student->setPraise(student->praise() + 1);
    m_classInfo->setPraiseCount(m_classInfo->praiseCount() + 1);
    // Praise is counted at once, but only the first one in a delay starts the timer; the others
    // are covered by the total read when it fires.
    if (m_praiseSyncPending)
        return;
    m_praiseSyncPending = true;
    QTimer::singleShot(m_praiseSyncMs, this, &QMTTeacherClassBoard::onTimerSyncPraiseCount);
}

void QMTTeacherClassBoard::onTimerSyncPraiseCount()
{
    if (!m_classInfo)
        return;
    m_praiseSyncPending = false;
    // Read now, not when the timer started: five praises within the delay reach the students as
    // one message with the total raised by five.
    const int total = m_classInfo->praiseCount();
    emit signal_classRewardUpdated(total);
    // The empty user id addresses the whole room.
    sendToStudent(orderedObject({{"cmd", "updatePraiseCnt"}, {"count", total}}), QString());
}

void QMTTeacherClassBoard::onStudentJoined(QString id)
{
    // An empty id would address everybody in the room, not the one who joined.
    if (!m_classInfo || id.isEmpty())
        return;
    // Broadcasts sent before the student came are not repeated, so the current total goes to this
    // student alone.
    if (currentClassStatus() == 2)
        sendToStudent(orderedObject({{"cmd", "updatePraiseCnt"}, {"count", m_classInfo->praiseCount()}}), id);
    // From here on it serves a latecomer: once the final standing has gone out for the current
    // document, the student gets it as well.
    if (!isFinalScoreSent(m_currentDocId))
        return;
    const QJsonArray groups = m_classInfo->groupsJson(m_classInfo->rankedGroups());
    const QSharedPointer<StudentInfo> student = m_classInfo->student(id);
    const QSharedPointer<GroupInfo> group = groupOf(student);
    // A student without a group still gets the group ranking, with empty objects for "group" and
    // "student" and an empty "students" list.
    const QJsonArray students = group ? m_classInfo->studentsJson(group->rankedStudents()) : QJsonArray();
    sendDocCmd(syncOrderGroupList(group, group ? student : QSharedPointer<StudentInfo>(), groups, students), id);
}

QString QMTTeacherClassBoard::syncOrderGroupList(const QSharedPointer<GroupInfo> &group,
                                                 const QSharedPointer<StudentInfo> &student, const QJsonArray &groups,
                                                 const QJsonArray &students) const
{
    // All six keys are present in each message; a null group or student becomes {} and is not left
    // out. Callers must have checked m_classInfo.
    return orderedObject({{"cmd", "syncOrderGroupList"},
                          {"praise", m_classInfo->praiseCount()},
                          {"group", group ? ClassBoardInfo::groupJson(group) : QJsonObject()},
                          {"student", student ? ClassBoardInfo::studentJson(*student) : QJsonObject()},
                          {"groups", groups},
                          {"students", students}});
}

void QMTTeacherClassBoard::onTestStarted(int)
{
    m_quizRunning = true;
}

void QMTTeacherClassBoard::onTestStopped(int tid)
{
    // One result page at a time: the last quiz's page would otherwise stay open beneath the new one.
    if (m_resultPage)
        m_resultPage->deleteLater();
    // The order matters: sendGroupRanks sorts members by the ranks that rankStudents stores, and
    // the result page opened below reads the same model.
    rankStudents(tid);
    rankGroups(tid);
    sendGroupRanks(tid);
    const ClientContext *client = ClientContext::instance();
    const QString base = client ? client->getConfigValue(QStringLiteral("onlinetestAnswerUrl")) : QString();
    const QString url = QStringLiteral("%1?quizid=%2&showtype=%3").arg(base, QString::number(tid), QStringLiteral("quiz"));
    // The board opens the page; once the board is gone (the class page closed) none opens.
    auto *board = dynamic_cast<QMTLessonBoard *>(m_board.data());
    m_resultPage = board ? board->openLessonPage(url, QSize(510, 360), this) : nullptr;
    m_quizRunning = false;
}

void QMTTeacherClassBoard::rankStudents(int tid)
{
    if (m_classInfo)
        rankByQuizScore(m_classInfo->students(), tid);
}

void QMTTeacherClassBoard::rankGroups(int tid)
{
    if (m_classInfo)
        rankByQuizScore(m_classInfo->groups(), tid);
}

void QMTTeacherClassBoard::sendGroupRanks(int tid)
{
    if (!m_classInfo)
        return;
    for (const QSharedPointer<GroupInfo> &group : m_classInfo->groups()) {
        // The ranks compared here count across the whole class, as set by rankStudents, not within
        // the group.
        const QList<QSharedPointer<StudentInfo>> members = group->studentsByRank(tid);
        QStringList best;
        for (const QSharedPointer<StudentInfo> &student : members) {
            if (best.size() == kTopRanked)
                break;
            // Offline members take no place among the top three. With class ranks 4, 9 and 12 and
            // the first of them offline, ranks 9 and 12 are announced as "1" and "2".
            if (student->status() != Online)
                continue;
            best << orderedObject({{"uid", student->id()},
                                   {"uname", student->name()},
                                   {"avatar", student->avatar()},
                                   {"rank", QString::number(best.size() + 1)}});
        }
        // The group id goes out as a quoted string and the quiz id as a bare number. All three
        // values are filled by one arg call, so a percent sign in a name is not taken for a
        // placeholder.
        const QString cmd = QStringLiteral("{\"cmd\":\"updateRank\",\"gid\":%1,\"qid\":%2,\"members\":[%3]}")
                                .arg(valueText(group->id()), QString::number(tid), best.join(QLatin1Char(',')));
        for (const QSharedPointer<StudentInfo> &student : members) {
            // The text and id are captured by value because the send runs after this method has
            // returned. Passing this as the timer's context drops the sends still waiting if the
            // object is destroyed.
            const QString id = student->id();
            QTimer::singleShot(1, this, [this, cmd, id] { sendToStudent(cmd, id); });
        }
    }
}

void QMTTeacherClassBoard::onDocSendMessage(QString docID, QString msg, QString body, QString senderId)
{
    if (!m_classInfo || msg != QLatin1String("report.test.score"))
        return;
    // The courseware that reports scores is the one on show, so its id marks the current document.
    if (!docID.isEmpty())
        m_currentDocId = docID;
    const QJsonObject report = parseObject(body);
    // toInt gives 0 for a missing field or one that is not a whole number, so a score sent as the
    // string "8" counts as 0.
    const int score = report.value(QStringLiteral("score")).toInt();
    const int tid = report.value(QStringLiteral("tid")).toInt();
    const int maxScore = report.value(QStringLiteral("maxscore")).toInt();
    const QString from = report.value(QStringLiteral("from")).toString();
    // A student reports only his own score.
    if (from.isEmpty() || from != senderId) {
        qWarning().noquote() << "QMTTeacherClassBoard: score of \"" + loggedMessage(from) +
                                    "\" not sent by that student, dropped: sender=" + loggedMessage(senderId);
        return;
    }
    emit signal_setClassScore(from, score, maxScore);
    const QSharedPointer<StudentInfo> student = m_classInfo->student(from);
    if (!student)
        return;
    // A resent score of the same quiz replaces the earlier one.
    student->addScore(tid, score);
    if (const QSharedPointer<GroupInfo> group = groupOf(student)) {
        // Must follow addScore, since the group's sum is worked out from the scores its members
        // hold at this moment.
        group->updateScore(tid);
        emit signal_studentInfoChanged(from);
    }
}

void QMTTeacherClassBoard::sendFinalScore()
{
    if (!m_classInfo)
        return;
    // Ranked once, and the same top ten groups go into each message; the loop still runs over all
    // groups, so students in lower ones are served too.
    const QList<QSharedPointer<GroupInfo>> ranked = m_classInfo->rankedGroups();
    const QJsonArray groups = m_classInfo->groupsJson(firstOf(ranked, kFinalScoreListSize));
    for (const QSharedPointer<GroupInfo> &group : ranked) {
        const QList<QSharedPointer<StudentInfo>> members = group->rankedStudents();
        // The ranks first, so the lists the students get carry them.
        for (int i = 0; i < members.size(); ++i)
            members.at(i)->setWithinGroupRank(i + 1);
        // Only the list is cut to ten. In a group of 20, all 20 members get a message, and the one
        // in place 15 finds the own standing under "student".
        const QJsonArray students = m_classInfo->studentsJson(firstOf(members, kFinalScoreListSize));
        for (const QSharedPointer<StudentInfo> &student : members)
            sendDocCmdLater(syncOrderGroupList(group, student, groups, students), student->id());
    }
    // Kept per document: students who join later while this document is current are sent the
    // standing by onStudentJoined.
    m_finalScoreSent.insert(m_currentDocId, true);
}

QString QMTTeacherClassBoard::finalScorePageData()
{
    // Without a class the text is empty, so the page's callback is called with no argument.
    if (!m_classInfo)
        return QString();
    const QJsonArray groups = m_classInfo->groupsJson(firstOf(m_classInfo->rankedGroups(), kFinalScoreListSize));
    const QJsonArray students =
        m_classInfo->studentsJson(firstOf(m_classInfo->rankedStudents(), kFinalScoreListSize));
    return orderedObject({{"cmd", "syncOrderGroupList"}, {"groups", groups}, {"students", students}});
}

void QMTTeacherClassBoard::startLatencyTest()
{
    // Goes to the whole room with the send time as "ST". The tick count passes through a double,
    // and valueText writes it back as a plain integer.
    sendToStudent(orderedObject({{"cmd", "latencyTest"}, {"ST", double(tickCount())}}), QString());
}

QString QMTTeacherClassBoard::latencyTimeText(qint64 tickMs)
{
    // Integer division drops the rest: 12345 ms gives "123".
    return QString::number(tickMs / 100);
}

void QMTTeacherClassBoard::onLatencyTestAck(QString msg)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(msg.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    QJsonObject result = document.object();
    // The arrival time is added beside the fields of the answer. It comes from the same clock as
    // "ST", so an answer that carries "ST" back yields the round trip: 5000 and 5180 mean 180 ms.
    result.insert(QStringLiteral("ET"), double(tickCount()));
    qInfo().noquote() << QStringLiteral("Latency Result: %1")
                             .arg(loggedMessage(
                                 QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact))));
}

void QMTTeacherClassBoard::sendToStudent(const QString &cmd, const QString &userId)
{
    // Without a plug-in context the command is dropped silently and not queued.
    if (m_context)
        m_context->sendInteractiveCmd(cmd, userId);
}

void QMTTeacherClassBoard::sendDocCmd(const QString &cmd, const QString &userId)
{
    // Document commands take the IM session instead of the plug-in context; with no session they
    // are dropped.
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendOnlineDocCmd(cmd, userId, false);
}

void QMTTeacherClassBoard::sendDocCmdLater(const QString &cmd, const QString &userId)
{
    // Queued so that sendFinalScore finishes its loop before the first message leaves. The copies
    // keep text and id alive until then, and messages still waiting are dropped if this object
    // goes.
    QTimer::singleShot(1, this, [cmd, userId] { sendDocCmd(cmd, userId); });
}
