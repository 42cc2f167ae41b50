// The teacher's board in a running one-to-many class with three documents open (the class's
// blank whiteboard and two new whiteboard pages) hears 32 and 200 students join, one after the
// other: the messages it sends per join and its main-thread time per join (the session's join
// handling, the board's join slot and the events they post; later timers are not counted).
// Baselines from the same run: the joiner's side, a student's board applying what the teacher
// sent the last joiner until it seats the teacher and until it holds the teacher's documents;
// the teacher's seat only comes with his stream's announcement, so the replay ends with it (the
// joiner's own seat is made by his board's own join, before the teacher hears of him); the
// bare join handling (the
// message parsed, its member registered); and for the messages, those of the first join, when
// only the documents are there, so their ratio shows how a join's messages grow with the class.
// The classes come from the board tests' fixtures: scripted services, offscreen.
#include "common/BenchMain.h"
#include "common/RatioReporter.h"

#include "TeacherBoardFixture.h"
#include "StudentBoardFixture.h"

#include "model/UserManager.h"
#include "utils/json/Json.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr char kTeacherId[] = "t1";

// What the teacher sent the last joiner, as that joiner receives it. Both fixtures sign in as
// "u1": in the replay the teacher becomes "t1" and the joiner "u1".
struct Replay
{
    QStringList messages;
    QStringList documents;
};
std::map<int, Replay> replays;

// Messages per join and those of the first join, by class size.
std::map<int, std::pair<double, double>> joinMessages;

QString rewrite(QString message, const QString &joiner)
{
    message.replace(QStringLiteral("\"u1\""), QStringLiteral("\"t1\""));
    message.replace(QLatin1Char('"') + joiner + QLatin1Char('"'), QStringLiteral("\"u1\""));
    return message;
}

// A message as the session receives it from that sender.
void receive(const QString &message, const QString &senderId)
{
    QMetaObject::invokeMethod(DefaultImSession::instance(), "onMessageReceived", Qt::DirectConnection,
                              Q_ARG(QString, message), Q_ARG(QString, senderId));
}

class TeacherJoins : public teacherboardtest::TeacherBoardFixture
{
public:
    void TestBody() override {}
    using TeacherBoardFixture::SetUp;
    using TeacherBoardFixture::TearDown;

    // The blank whiteboard of the class and two new whiteboard pages.
    bool open()
    {
        joinRunningClass({});
        if (!board() || !waitForFrontDocument(QStringLiteral("0.blank")))
            return false;
        // A class run earlier in the process comes back with the pages it had, so pages are added
        // only up to three documents.
        for (int count = int(board()->docManager()->docList().size()); count < 3; ++count) {
            board()->newWhiteBoard();
            if (!qortest::waitUntil([this, count] { return board()->docManager()->docList().size() == count + 1; }, 20000))
                return false;
        }
        sent.clear();
        return board()->docManager()->docList().size() == 3;
    }

    // Delivers one join as the session receives it (its acknowledgement and state sync, then the
    // board); the main-thread time it took and the messages it sent.
    qint64 deliver(const QString &id, int *messages, QList<QPair<QString, QString>> *out)
    {
        const int before = sent.size();
        const QString join = roleboardtest::memberMessage("join", id, "student");
        QElapsedTimer clock;
        clock.start();
        receive(join, id);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const qint64 ns = clock.nsecsElapsed();
        *messages = sent.size() - before;
        if (out)
            *out = sent.mid(before);
        return ns;
    }

    QStringList documentIds() const
    {
        QStringList ids;
        for (DocContainer *doc : board()->docManager()->docList())
            if (doc && doc->item())
                ids << doc->item()->docId();
        return ids;
    }
};

class StudentJoin : public studentboardtest::StudentClassBoardTest
{
public:
    void TestBody() override {}
    using StudentClassBoardTest::SetUp;
    using StudentClassBoardTest::TearDown;

    bool open()
    {
        joinClass(QStringLiteral("student"));
        if (!board())
            return false;
        roleboardtest::deliverJoin(board(), "userJoinedAck", roleboardtest::memberMessage("join", kTeacherId, "teacher"));
        QCoreApplication::processEvents();
        return true;
    }

    // The stream session's announcement of the teacher's camera, playing in the primary view.
    bool announceTeacherStream() const
    {
        const QString stream =
            studentboardtest::streamMessage("addStream", QString::fromLatin1(kTeacherId), "teacher", 1);
        return board() && QMetaObject::invokeMethod(board(), "streamAdded", Qt::DirectConnection, Q_ARG(QString, stream));
    }

    // The teacher's seat: in the primary view, or among the seats.
    bool seatsTeacher() const
    {
        StudentClassBoard *b = board();
        if (!b)
            return false;
        if (b->coreVideoShowsUser(QString::fromLatin1(kTeacherId)))
            return true;
        return b->actorsPreviewFrame() && b->actorsPreviewFrame()->getActorPreviewById(QString::fromLatin1(kTeacherId));
    }

    bool seatsSelf() const
    {
        StudentClassBoard *b = board();
        return b && b->actorsPreviewFrame() && b->actorsPreviewFrame()->getActorPreviewById(QStringLiteral("u1"));
    }

    bool hasDocuments(const QStringList &ids) const
    {
        for (const QString &id : ids)
            if (!board() || !board()->document(id))
                return false;
        return true;
    }
};

void teacherJoins(benchmark::State &state)
{
    const int students = int(state.range(0));
    for (auto _ : state) {
        TeacherJoins teacher;
        teacher.SetUp();
        if (!teacher.open()) {
            state.SkipWithError("the teacher's class with three documents did not open");
            teacher.TearDown();
            return;
        }
        qint64 total = 0;
        qint64 messages = 0;
        int first = 0;
        QList<QPair<QString, QString>> last;
        for (int i = 0; i < students; ++i) {
            int count = 0;
            const QString id = QStringLiteral("s%1").arg(i);
            total += teacher.deliver(id, &count, i == students - 1 ? &last : nullptr);
            messages += count;
            if (i == 0)
                first = count;
        }
        Replay replay;
        const QString joiner = QStringLiteral("s%1").arg(students - 1);
        for (const auto &message : last)
            if (message.second.isEmpty() || message.second == joiner)
                replay.messages << rewrite(message.first, joiner);
        replay.documents = teacher.documentIds();
        replays[students] = replay;
        teacher.TearDown();
        state.SetIterationTime(double(total) / students / 1e9);
        state.counters["messages_per_join"] = double(messages) / students;
        state.counters["last_join_messages"] = double(last.size());
        state.counters["first_join_messages"] = first;
        joinMessages[students] = {double(messages) / students, double(first)};
        state.counters["ms_per_join"] = double(total) / students / 1e6;
    }
}

// The joiner applies what the teacher sent him, then the announcement of the teacher's stream,
// until he has the teacher seated (seat) or the teacher's documents open (documents).
enum class JoinerMarker { Seat, Documents };

void joinerReplay(benchmark::State &state, JoinerMarker marker)
{
    const int students = int(state.range(0));
    const auto it = replays.find(students);
    if (it == replays.end()) {
        state.SkipWithError("no teacher run to replay");
        return;
    }
    for (auto _ : state) {
        StudentJoin student;
        student.SetUp();
        if (!student.open()) {
            state.SkipWithError("the student's class did not open");
            student.TearDown();
            return;
        }
        const bool ownSeat = student.seatsSelf();
        QElapsedTimer clock;
        clock.start();
        for (const QString &message : it->second.messages)
            receive(message, QString::fromLatin1(kTeacherId));
        student.announceTeacherStream();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const bool reached = qortest::waitUntil(
            [&] {
                return marker == JoinerMarker::Seat ? student.seatsTeacher() : student.hasDocuments(it->second.documents);
            },
            20000);
        const qint64 ns = clock.nsecsElapsed();
        student.TearDown();
        if (!reached) {
            state.SkipWithError(marker == JoinerMarker::Seat ? "the joiner did not seat the teacher"
                                                             : "the joiner did not open the teacher's documents");
            return;
        }
        state.SetIterationTime(double(ns) / 1e9);
        state.counters["messages"] = double(it->second.messages.size()) + 1;
        state.counters["own_seat_before_replay"] = ownSeat ? 1 : 0;
        state.counters["ms_per_join"] = double(ns) / 1e6;
    }
}

void joinerSeat(benchmark::State &state)
{
    joinerReplay(state, JoinerMarker::Seat);
}

void joinerDocuments(benchmark::State &state)
{
    joinerReplay(state, JoinerMarker::Documents);
}

// The join message parsed and its member registered, as every board does first.
void bareJoinHandling(benchmark::State &state)
{
    const int students = int(state.range(0));
    QStringList messages;
    for (int i = 0; i < students; ++i)
        messages << roleboardtest::memberMessage("join", QStringLiteral("b%1").arg(i), "student");
    UserManager *users = UserManager::instance();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (const QString &message : messages) {
            Json json(message);
            users->addOrUpdateUser(json.getString(QStringLiteral("actorId")), json.getString(QStringLiteral("actorName")),
                                   json.getString(QStringLiteral("actorType")), QString(), QString());
        }
        const qint64 ns = clock.nsecsElapsed();
        state.SetIterationTime(double(ns) / students / 1e9);
        state.counters["ms_per_join"] = double(ns) / students / 1e6;
        for (int i = 0; i < students; ++i)
            users->removeUser(QStringLiteral("b%1").arg(i));
    }
}

BENCHMARK(teacherJoins)->Arg(32)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(joinerSeat)->Arg(32)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(joinerDocuments)->Arg(32)->Arg(200)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareJoinHandling)->Arg(32)->Arg(200)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    ::testing::InitGoogleTest();
    QApplication app(argc, argv);
    // The client's log lines stay out of the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    std::vector<qorbench::RatioReporter::Pair> pairs;
    for (const char *n : {"32", "200"}) {
        const std::string teacher = std::string("teacherJoins/") + n + "/iterations:1/manual_time";
        const std::string seat = std::string("joinerSeat/") + n + "/iterations:1/manual_time";
        const std::string documents = std::string("joinerDocuments/") + n + "/iterations:1/manual_time";
        const std::string bare = std::string("bareJoinHandling/") + n + "/iterations:5/manual_time";
        pairs.push_back({teacher, seat, "ms_per_join", "teacher per join vs the joiner's time to seat"});
        pairs.push_back({teacher, documents, "ms_per_join", "teacher per join vs the joiner's documents"});
        pairs.push_back({teacher, bare, "ms_per_join", "teacher per join vs bare join handling"});
    }
    return qorbench::runWithRatios(pairs, [&] {
        for (const auto &entry : joinMessages) {
            const std::string name = "messages per join " + std::to_string(entry.first) + " / first join";
            std::printf("%-56s %14.4g %14.4g %8.2f  %s\n", name.c_str(), entry.second.first, entry.second.second,
                        entry.second.second > 0 ? entry.second.first / entry.second.second : 0.0,
                        "teacher's messages as the class grows");
        }
        qInstallMessageHandler(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}
