// A class through a bad network: the class scripts' local stack and clients (ClassScriptFixture),
// each in a network namespace of its own that the helper `netfault` made for this run, the
// client's link given loss, delay or a cut while the teacher goes on with the class. What arrived
// is read back from both clients' control channels and logs: the strokes of the student's board
// against the teacher's, the chat lines of the student's chat page, the rewards, the raised hand,
// the class state and the teacher's video in the student's seat. Each scenario prints its figures
// ("[ figures ]" lines): seconds from the link's return to the first new stroke, chat line and
// video frame on the student's side, and the messages the carriers resent.
// Run through ctest only: `netfault run` makes the network, bounds the run and removes it.
#include "ClassScriptFixture.h"
#include "data/BrushData.h"

#include <QDataStream>
#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <optional>

using classscript::Client;
using classscript::kWait;
using classscript::showsUser;

namespace {

const QString kClass = QStringLiteral("5002"); // the small class of the demo data
const QString kTeacherId = QStringLiteral("1001");
const QString kStudentId = QStringLiteral("2001");
const QString kStackAddress = QStringLiteral("10.77.0.1");

// One stroke of a board as the page holds it.
struct Stroke
{
    int user = 0;
    int id = 0;
    QList<Point> points;
    bool operator==(const Stroke &o) const { return user == o.user && id == o.id && points == o.points; }
};

// The strokes of the page a client shows, in the page's order; nothing when it shows none.
std::optional<QList<Stroke>> boardStrokes(Client &client)
{
    const QJsonObject answer = client.command(QStringLiteral("strokes"));
    if (!answer.value("ok").toBool())
        return std::nullopt;
    const QByteArray page = QByteArray::fromBase64(answer.value("result").toObject().value("data").toString().toLatin1());
    QDataStream in(page);
    qint32 count = 0;
    in >> count;
    QList<Stroke> strokes;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        BrushData record;
        in >> &record;
        if (record.isRefused())
            return std::nullopt;
        // Only what the page paints: a stroke deleted or cleared stays in the list as a mark.
        if (record.isLive())
            strokes.append({record.userId(), record.strokeId(), record.points()});
    }
    return strokes;
}

QString describe(const QList<Stroke> &strokes)
{
    QStringList ids;
    for (const Stroke &s : strokes)
        ids.append(QStringLiteral("%1:%2(%3)").arg(s.user).arg(s.id).arg(s.points.size()));
    return ids.join(' ');
}

// The lines of a chat page's list ("class|text" each), as the page shows them.
QStringList chatLines(Client &client)
{
    return client.result(QStringLiteral("chatjs PAGE.texts()")).toString().split('\n', Qt::SkipEmptyParts);
}

// How many of the page's lines hold the text.
int chatCount(const QStringList &lines, const QString &text)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString &line) { return line.endsWith(text); }));
}

// The newest frame number of the teacher's picture in the student's seats; -1 when none shows it.
qint64 teacherFrame(Client &student)
{
    qint64 newest = -1;
    for (const QJsonValue &v : student.result(QStringLiteral("seats")).toArray()) {
        const QJsonObject seat = v.toObject();
        const QString user = seat.value("user").toString();
        if (user == kTeacherId || user.contains('_' + kTeacherId + '_'))
            newest = std::max<qint64>(newest, seat.value("frame").toVariant().toLongLong());
    }
    return newest;
}

class NetFaults : public classscript::ClassScript
{
protected:
    NetFaults()
    {
        run_ = qEnvironmentVariable("QOR_NETFAULT_RUN");
        helper_ = qEnvironmentVariable("QOR_NETFAULT_HELPER");
        if (run_.isEmpty())
            return;
        stackLauncher = namespaceOf("stack");
        for (Client *client : {&teacher, &student})
            client->setLauncher(namespaceOf(client->role()));
        artefactPrefix = "netfaults-" + run_;
    }

    void SetUp() override
    {
        if (run_.isEmpty() || helper_.isEmpty())
            GTEST_SKIP() << "runs only through testing/netfaults/netfault run (see its README)";
        ClassScript::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The clients' settings name the stack's address; what the servers hand out with
        // 127.0.0.1 in it reaches the stack through the clients' own forwarding.
        QString why;
        ASSERT_TRUE((why = net({"forward", run_})).isEmpty()) << why.toStdString();
        appIni.replace("127.0.0.1", kStackAddress.toUtf8());
        for (auto it = launchUrls.begin(); it != launchUrls.end(); ++it)
            it.value().replace(QStringLiteral("127.0.0.1"), kStackAddress);
        env.insert("QOR_MEDIA_RELAY", QString(env.value("QOR_MEDIA_RELAY")).replace(QStringLiteral("127.0.0.1"), kStackAddress));
    }

    QStringList namespaceOf(const QString &member) const
    {
        return {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), "qnf-" + run_ + "-" + member};
    }

    // One verb of the helper for this run; empty when it did it, else what it said. The faults'
    // times go to the output beside the clients' log times.
    QString net(const QStringList &args)
    {
        if (args.size() >= 4 && args.at(3) != QLatin1String("off"))
            chatFaultFrom_ = chatFaultTo_ = chatSent_.size();
        else if (args.size() >= 4)
            chatFaultTo_ = chatSent_.size();
        if (args.value(0) != QLatin1String("dropped") && args.value(0) != QLatin1String("forward"))
            std::cout << "[ fault    ] " << QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString() << " "
                      << args.join(' ').toStdString() << std::endl;
        QProcess helper;
        helper.setProcessChannelMode(QProcess::MergedChannels);
        helper.start(helper_, args);
        if (!helper.waitForFinished(30000) || helper.exitCode() != 0)
            return "netfault " + args.join(' ') + ": " + QString::fromUtf8(helper.readAll());
        lastNetOutput_ = QString::fromUtf8(helper.readAll()).trimmed();
        return {};
    }

    // The class open with both clients, each showing the other's video, both chats signed in,
    // the teacher's pen in hand.
    bool openClass()
    {
        return openClassWithStudent(kClass) && step("video-chat-and-pen", [&]() -> QString {
                   if (!qortest::waitUntil([&] { return showsUser(teacher.seats(), kStudentId); }, kWait))
                       return "the teacher's seats do not show the student";
                   if (!qortest::waitUntil([&] { return teacherFrame(student) >= 0; }, kWait))
                       return "the student's seats do not show the teacher";
                   for (Client *client : {&teacher, &student}) {
                       if (!client->waitLogged("chat:chatloginResponse: 1"))
                           return client->role() + "'s chat did not sign in";
                   }
                   if (!qortest::waitUntil([&] { return teacher.result("find penButton").toArray().first().toObject().value("enabled").toBool(); }, kWait))
                       return "the teacher's pen stays disabled";
                   if (!teacher.click("penButton"))
                       return "no pen button";
                   board_ = teacher.rectOf("whiteBoardPanel");
                   if (!board_.isValid())
                       return "the teacher shows no whiteboard page";
                   return {};
               });
    }

    // The teacher's next stroke, a short zig-zag of its own place on a grid of the board.
    QString drawStroke()
    {
        const int n = strokesDrawn_++;
        // Eight columns right of the pen's tool panel, which opens over the board's left edge.
        const int columns = 8;
        const QPoint cell(board_.width() * 7 / 10 / columns, board_.height() / 8);
        const QPoint at = board_.topLeft() + QPoint(board_.width() / 4 + cell.x() * (n % columns), cell.y() * (n / columns % 7 + 1));
        QList<QPoint> points;
        for (int i = 0; i <= 5; ++i)
            points.append(at + QPoint(cell.x() * i / 8, (i % 2) ? cell.y() / 3 : 0));
        const int had = int(boardStrokes(teacher).value_or(QList<Stroke>()).size());
        if (!teacher.drag(points))
            return QStringLiteral("no stroke %1").arg(n);
        // Taken whole: the pointer's events may still be on their way when a control command (a
        // leave) arrives by its own channel.
        if (!qortest::waitUntil([&] {
                const QList<Stroke> board = boardStrokes(teacher).value_or(QList<Stroke>());
                return (board.size() > had && board.last().points.size() == points.size()) || !teacher.running();
            }, kWait))
            return QStringLiteral("the teacher's board did not take stroke %1 whole").arg(n);
        return {};
    }

    // The teacher's next stroke in two halves: pressed and half drawn, then `between` (the link
    // goes), then the rest drawn and let go.
    QString drawStrokeAcross(const std::function<QString()> &between)
    {
        const int n = strokesDrawn_++;
        const QPoint at = board_.topLeft() + QPoint(board_.width() / 6, board_.height() * 7 / 8);
        QStringList first{"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"};
        QStringList second;
        for (int i = 1; i <= 12; ++i) {
            const QPoint p = at + QPoint(board_.width() * i / 20, (i % 2) ? -board_.height() / 20 : 0);
            (i <= 6 ? first : second) << "sleep" << "0.05" << "mousemove" << QString::number(p.x()) << QString::number(p.y());
        }
        second << "sleep" << "0.05" << "mouseup" << "1";
        if (!teacher.xdotool(first))
            return QStringLiteral("no first half of stroke %1").arg(n);
        if (const QString why = between(); !why.isEmpty())
            return why;
        if (!teacher.xdotool(second))
            return QStringLiteral("no second half of stroke %1").arg(n);
        return {};
    }

    // The teacher's next chat line, from his chat box.
    QString sendChat()
    {
        const QString text = QStringLiteral("line %1 from the teacher").arg(chatSent_.size() + 1, 2, 10, QLatin1Char('0'));
        if (!teacher.command("chat " + text).value("ok").toBool())
            return "the teacher's chat box did not send " + text;
        chatSent_.append(text);
        return {};
    }

    // One star to every student with the teacher's reward tool; the business server took it (the
    // student's side is read at the end).
    QString reward()
    {
        const int before = teacher.log().count("sendClassRewardFinished succeed");
        if (!teacher.click("rewardAllButton"))
            return "no reward button";
        if (!teacher.click("rewardCount1"))
            return "no reward amount";
        if (!qortest::waitUntil([&] { return teacher.log().count("sendClassRewardFinished succeed") > before || !teacher.running(); }, kWait))
            return "the business server did not take reward " + QString::number(rewards_ + 1);
        ++rewards_;
        return {};
    }

    // `strokes` strokes, `lines` chat lines and `stars` rewards, spread over at least `spanMs`.
    QString load(int strokes, int lines, int stars, int spanMs = 0)
    {
        QElapsedTimer clock;
        clock.start();
        const int steps = std::max({strokes, lines, stars});
        for (int i = 0; i < steps; ++i) {
            const qint64 started = clock.elapsed();
            const auto slow = qScopeGuard([&] {
                if (clock.elapsed() - started > 3000)
                    std::cout << "[ slow     ] load step " << i << " took " << (clock.elapsed() - started) << " ms" << std::endl;
            });
            if (i < strokes) {
                if (const QString why = drawStroke(); !why.isEmpty())
                    return why;
            }
            if (i * lines / steps != (i + 1) * lines / steps) {
                if (const QString why = sendChat(); !why.isEmpty())
                    return why;
            }
            if (i * stars / steps != (i + 1) * stars / steps) {
                if (const QString why = reward(); !why.isEmpty())
                    return why;
            }
            // The load keeps its pace over the fault's span: the span is the scenario's own.
            const qint64 due = qint64(spanMs) * (i + 1) / steps;
            qortest::waitUntil([&] { return clock.elapsed() >= due || !teacher.running(); }, spanMs + 1000);
        }
        return {};
    }

    // Waits out the rest of a fault's span, watching that both clients stay up.
    QString holdUntil(const QElapsedTimer &since, int spanMs)
    {
        qortest::waitUntil([&] { return since.elapsed() >= spanMs || !teacher.running() || !student.running(); }, spanMs + 1000);
        if (!teacher.running() || !student.running())
            return "a client ended during the fault";
        return {};
    }

    // From the link's return: seconds until the student's side shows a stroke, a chat line and a
    // video frame it did not have when the link went (a negative figure: never within the wait).
    struct Return
    {
        double stroke = -1, chat = -1, video = -1;
    };
    Return watchReturn(int strokesBefore, int chatBefore, qint64 frameAtReturn, int limitMs = 30000)
    {
        Return r;
        QElapsedTimer clock;
        clock.start();
        qortest::waitUntil([&] {
            const double now = clock.elapsed() / 1000.0;
            if (r.stroke < 0) {
                const auto strokes = boardStrokes(student);
                if (strokes && strokes->size() > strokesBefore)
                    r.stroke = now;
            }
            if (r.chat < 0 && chatSent_.size() > chatBefore && chatCount(chatLines(student), chatSent_.at(chatBefore)) > 0)
                r.chat = clock.elapsed() / 1000.0;
            if (r.video < 0 && teacherFrame(student) > frameAtReturn)
                r.video = clock.elapsed() / 1000.0;
            return (r.stroke >= 0 || strokesDrawn_ <= strokesBefore) && (r.chat >= 0 || chatSent_.size() <= chatBefore) &&
                   r.video >= 0;
        }, limitMs);
        return r;
    }

    // What both sides must agree on at the end: every stroke once, in order, points whole; every
    // chat line once, in order; the class state, the hand and the rewards; both still running.
    QString classAgrees()
    {
        if (!teacher.running() || !student.running())
            return QStringLiteral("a client ended: teacher %1, student %2").arg(teacher.running()).arg(student.running());
        QList<Stroke> mine, theirs;
        const QString strokesWhy = classscript::waitForState(
            [&] {
                mine = boardStrokes(teacher).value_or(QList<Stroke>());
                theirs = boardStrokes(student).value_or(QList<Stroke>());
                return QJsonObject{{"teacher", describe(mine)}, {"student", describe(theirs)}};
            },
            [&](const QJsonObject &) { return mine.size() == strokesDrawn_ && theirs == mine; },
            QStringLiteral("the boards do not hold the %1 strokes drawn, the same on both sides").arg(strokesDrawn_));
        if (!strokesWhy.isEmpty())
            return strokesWhy;
        for (int i = 1; i < mine.size(); ++i) {
            if (mine.at(i).user != mine.at(i - 1).user || mine.at(i).id <= mine.at(i - 1).id)
                return "the strokes are not in the order drawn: " + describe(mine);
        }
        // Chat: each line once, in the order sent.
        QStringList lines;
        const QString chatWhy = classscript::waitForState(
            [&] {
                lines = chatLines(student);
                return QJsonObject{{"student", lines.join(" / ")}};
            },
            [&](const QJsonObject &) {
                int last = -1;
                for (int i = 0; i < chatSent_.size(); ++i) {
                    const QString &text = chatSent_.at(i);
                    // The chat relay keeps no history: a line sent while the student's chat
                    // socket was gone is never his (the page signed out and in again).
                    if (chatOutage() && i >= chatFaultFrom_ && i < chatFaultTo_ && chatCount(lines, text) == 0)
                        continue;
                    if (chatCount(lines, text) != 1)
                        return false;
                    const int at = int(std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.endsWith(text); }) - lines.begin());
                    if (at < last)
                        return false;
                    last = at;
                }
                return true;
            },
            QStringLiteral("the student's chat page does not show the %1 lines once each, in order").arg(chatSent_.size()));
        if (!chatWhy.isEmpty())
            return chatWhy;
        // Rewards: the star count the student's client keeps of him (the teacher's room message
        // "sync", kept and replayed by the carrier) is the teacher's; the reward notices (the
        // service's push "award", which nobody replays) come once each at most, and every one
        // unless the student's carrier lost its socket meanwhile.
        const QRegularExpression stars(QStringLiteral("onUserStatesUpdated:userId=%1, states=\\{[^}]*\"starNum\": (\\d+)").arg(kStudentId));
        int shown = -1;
        if (!qortest::waitUntil([&] {
                QRegularExpressionMatchIterator it = stars.globalMatch(student.log());
                while (it.hasNext())
                    shown = it.next().captured(1).toInt();
                return shown == rewards_;
            }, kWait))
            return QStringLiteral("the student counts %1 stars, the teacher gave %2").arg(shown).arg(rewards_);
        const int notices = classscript::logLinesWith(student, "DefaultImSession::Reward,targetid=" + kStudentId);
        if (notices > rewards_ || (notices < rewards_ && !carrierOutage()))
            return QStringLiteral("the student got %1 reward notices for %2 rewards").arg(notices).arg(rewards_);
        if (notices < rewards_)
            std::cout << "[ figures  ] " << (rewards_ - notices)
                      << " reward notices pushed while the student's carrier was away are lost" << std::endl;
        // The hand: the teacher's last word of it is the student's own state (a raised hand goes
        // down by itself after a while, on the student's side first).
        if (handRaised_) {
            const QRegularExpression own(QStringLiteral("onHandsUpUpdated: (true|false)"));
            const QRegularExpression told(QStringLiteral("\"actorId\": \"%1\",  \"states\": \\{\"cmd\": \"handup\",\"result\": (\\d)").arg(kStudentId));
            QString mine, theirs;
            const auto last = [](const QRegularExpression &re, const QString &log) {
                QString found;
                QRegularExpressionMatchIterator it = re.globalMatch(log);
                while (it.hasNext())
                    found = it.next().captured(1);
                return found;
            };
            if (!qortest::waitUntil([&] {
                    mine = last(own, student.log()) == "true" ? "1" : "0";
                    theirs = last(told, teacher.log());
                    return mine == theirs;
                }, kWait))
                return "the student's hand is " + mine + " on his side and " + theirs + " at the teacher";
        }
        // The class state.
        for (Client *client : {&teacher, &student}) {
            const QJsonObject status = client->result("status").toObject();
            if (status.value("class").toString() != kClass || status.value("status").toInt() != 2)
                return client->role() + "'s class state: " + QJsonDocument(status).toJson(QJsonDocument::Compact);
        }
        // The teacher's video in the student's seat moves.
        const qint64 frame = teacherFrame(student);
        if (!qortest::waitUntil([&] { return teacherFrame(student) > frame; }, kWait))
            return "the student's seat shows no new frame of the teacher";
        return {};
    }

    // True when the student's signalling carrier lost its socket and made it again.
    bool carrierOutage()
    {
        return student.logged("channellog:i:disconnect:") || student.logged("cpp-channel close:");
    }

    // True when the student's chat page lost its socket and signed in again.
    bool chatOutage() { return student.logged("chat:chatloginResponse: 0"); }
    // Chat lines of the fault's span that the student's chat page does not show.
    int chatLost()
    {
        const QStringList lines = chatLines(student);
        int lost = 0;
        for (int i = chatFaultFrom_; i < chatFaultTo_ && i < chatSent_.size(); ++i)
            lost += chatCount(lines, chatSent_.at(i)) == 0;
        return lost;
    }

    // The page carrier's resends: each round logs what it sent again ("resend unconfirmed:N,cached:M").
    static int resentByPage(Client &client)
    {
        int n = 0;
        QSet<QString> seen;
        const QRegularExpression round(QStringLiteral("resend unconfirmed:(\\d+),cached:(\\d+)"));
        for (const QString &line : client.log().split('\n')) {
            const QRegularExpressionMatch m = round.match(line);
            const QString key = line.mid(line.indexOf(QLatin1String("[KVAPP]")) >= 0 ? 7 : 0).trimmed();
            if (m.hasMatch() && !seen.contains(key)) {
                seen.insert(key);
                n += m.captured(1).toInt() + m.captured(2).toInt();
            }
        }
        return n;
    }

    // Messages the signalling carriers resent, on both sides.
    int resent()
    {
        int n = 0;
        for (Client *client : {&teacher, &student})
            n += classscript::logLinesWith(*client, "resend checklist:") + classscript::logLinesWith(*client, "resend cache:") +
                 resentByPage(*client);
        return n;
    }

    // Seconds until the student's board and chat page hold everything the teacher made while the
    // fault lasts (the figure of a loss or a delay, which has no return to count from); a
    // negative figure: not within the wait.
    // The fault stays meanwhile, at most `limitMs`.
    double caughtUp(int limitMs = 15000)
    {
        QElapsedTimer clock;
        clock.start();
        const bool done = qortest::waitUntil([&] {
            const auto strokes = boardStrokes(student);
            const QStringList lines = chatLines(student);
            return strokes && strokes->size() >= strokesDrawn_ &&
                   std::all_of(chatSent_.begin(), chatSent_.end(), [&](const QString &t) { return chatCount(lines, t) > 0; });
        }, limitMs);
        return done ? clock.elapsed() / 1000.0 : -1;
    }

    void printFigures(const QString &scenario, const Return &r)
    {
        std::cout << "[ figures  ] " << scenario.toStdString() << ": stroke " << r.stroke << " s, chat " << r.chat
                  << " s, video " << r.video << " s after the return; " << resent() << " messages resent; " << strokesDrawn_
                  << " strokes, " << chatSent_.size() << " chat lines, " << rewards_ << " rewards";
        if (!dropped_.isEmpty())
            std::cout << "; " << dropped_.toStdString() << " packets dropped on the link";
        if (chatOutage())
            std::cout << "; the student's chat socket went and came back, " << chatLost()
                      << " lines of the fault's span lost by the chat relay";
        std::cout << std::endl;
    }

    // The student's hand, raised with a real click; the teacher gets it.
    QString handUp()
    {
        // A reward's animation over the class window lets the click through.
        classscript::Since since(student);
        if (!student.click("HandsUpButton"))
            return "no hands-up button";
        if (!since.waitLogged("onHandsUpUpdated: true"))
            return "the student's hand did not go up";
        if (!teacher.waitLogged("\"actorId\": \"2001\",  \"states\": {\"cmd\": \"handup\",\"result\": 1"))
            return "the teacher did not get the raised hand";
        handRaised_ = true;
        return {};
    }

    QString run_;
    QString helper_;
    QString lastNetOutput_;
    QRect board_;
    int strokesDrawn_ = 0;
    QStringList chatSent_;
    int rewards_ = 0;
    bool handRaised_ = false;
    // The chat lines sent while the link was bad: [from, to).
    int chatFaultFrom_ = 0;
    int chatFaultTo_ = 0;
    // What the link's loss rule dropped, as the helper counted it.
    QString dropped_;
};

// The student's link cut for 30 s (every packet dropped both ways) while the teacher goes on;
// then back.
class StudentLinkCut : public NetFaults
{
protected:
    void cutStudent(const QString &carrier);
};

void StudentLinkCut::cutStudent(const QString &carrier)
{
    if (!openClass())
        return;
    if (!step("before-the-cut", [&]() -> QString {
            if (const QString why = handUp(); !why.isEmpty())
                return why;
            if (const QString why = load(5, 3, 1); !why.isEmpty())
                return why;
            return classAgrees();
        }))
        return;
    int strokesBefore = 0, chatBefore = 0;
    qint64 frameAtReturn = -1;
    if (!step("student-cut-30s", [&]() -> QString {
            strokesBefore = strokesDrawn_;
            chatBefore = chatSent_.size();
            if (const QString why = net({"cut", run_, "student", "on"}); !why.isEmpty())
                return why;
            QElapsedTimer cut;
            cut.start();
            // The student's client sends in the cut too: its messages wait for the link.
            for (int i = 1; i <= 3; ++i) {
                const QString probe = QStringLiteral("{\"api\":\"netfaultProbe\",\"n\":\"probe-%1-of-the-student\"}").arg(i);
                if (!student.command("send stream " + probe).value("ok").toBool())
                    return "the student's carrier took no message in the cut";
            }
            if (const QString why = load(10, 6, 1, 25000); !why.isEmpty())
                return why;
            if (const QString why = holdUntil(cut, 30000); !why.isEmpty())
                return why;
            frameAtReturn = teacherFrame(student);
            return net({"cut", run_, "student", "off"});
        }))
        return;
    Return back;
    if (!step("student-back", [&]() -> QString {
            back = watchReturn(strokesBefore, chatBefore, frameAtReturn);
            printFigures("student link cut 30 s, " + carrier, back);
            for (int i = 1; i <= 3; ++i) {
                const QString probe = QStringLiteral("probe-%1-of-the-student").arg(i);
                if (!teacher.waitLogged(probe, 20000))
                    return "the student's message " + probe + ", sent in the cut, never reached the teacher";
            }
            if (const QString why = load(5, 3, 1); !why.isEmpty())
                return why;
            return classAgrees();
        }))
        return;
}

// The page carrier of the demo's settings ("imSdkType" 0).
TEST_F(StudentLinkCut, PageCarrier)
{
    cutStudent("page carrier");
}

// The native carrier ("imSdkType" 1).
TEST_F(StudentLinkCut, NativeCarrier)
{
    for (const char *role : {"teacher", "student"})
        settingsFor.insert(role, QJsonObject{{"imSdkType", "1"}});
    cutStudent("native carrier");
}

// 10 % of the packets dropped both ways on the student's link for 60 s, while the teacher draws
// 50 strokes, sends 20 chat lines and gives 3 rewards.
TEST_F(NetFaults, StudentLinkLoss)
{
    if (!openClass())
        return;
    if (!step("hand-up", [&] { return handUp(); }))
        return;
    double behind = -1;
    if (!step("student-loss-10-percent-60s", [&]() -> QString {
            if (const QString why = net({"loss", run_, "student", "10"}); !why.isEmpty())
                return why;
            QElapsedTimer lossy;
            lossy.start();
            if (const QString why = load(50, 20, 3, 55000); !why.isEmpty())
                return why;
            if (const QString why = holdUntil(lossy, 60000); !why.isEmpty())
                return why;
            if (const QString why = net({"dropped", run_, "student"}); !why.isEmpty())
                return why;
            dropped_ = lastNetOutput_;
            behind = caughtUp();
            return net({"loss", run_, "student", "off"});
        }))
        return;
    if (!step("class-agrees", [&] { return classAgrees(); }))
        return;
    printFigures("student link 10 % loss 60 s", Return{behind, behind, 0});
}

// Each packet of the student's link late by 300 ms +- 100 ms both ways for 60 s, with the same
// load.
TEST_F(NetFaults, StudentLinkDelay)
{
    if (!openClass())
        return;
    if (!step("hand-up", [&] { return handUp(); }))
        return;
    double behind = -1;
    if (!step("student-delay-300-100-60s", [&]() -> QString {
            if (const QString why = net({"delay", run_, "student", "300", "100"}); !why.isEmpty())
                return why;
            QElapsedTimer late;
            late.start();
            if (const QString why = load(50, 20, 3, 55000); !why.isEmpty())
                return why;
            if (const QString why = holdUntil(late, 60000); !why.isEmpty())
                return why;
            behind = caughtUp();
            return net({"delay", run_, "student", "off"});
        }))
        return;
    if (!step("class-agrees", [&] { return classAgrees(); }))
        return;
    printFigures("student link 300+-100 ms delay 60 s", Return{behind, behind, 0});
}

// The teacher's link cut for 15 s in the middle of a stroke; he finishes it and goes on, then the
// link is back.
TEST_F(NetFaults, TeacherLinkCut)
{
    if (!openClass())
        return;
    if (!step("before-the-cut", [&]() -> QString {
            if (const QString why = handUp(); !why.isEmpty())
                return why;
            if (const QString why = load(5, 3, 1); !why.isEmpty())
                return why;
            return classAgrees();
        }))
        return;
    int strokesBefore = 0, chatBefore = 0;
    qint64 frameAtReturn = -1;
    if (!step("teacher-cut-15s-mid-stroke", [&]() -> QString {
            strokesBefore = strokesDrawn_;
            chatBefore = chatSent_.size();
            QElapsedTimer cut;
            const QString drawn = drawStrokeAcross([&] {
                cut.start();
                return net({"cut", run_, "teacher", "on"});
            });
            if (!drawn.isEmpty())
                return drawn;
            // The chat and the reward go through the signalling carrier and the business server:
            // the reward is left for after the cut (its request would time out, as it should).
            if (const QString why = load(4, 3, 0, 10000); !why.isEmpty())
                return why;
            if (const QString why = holdUntil(cut, 15000); !why.isEmpty())
                return why;
            frameAtReturn = teacherFrame(student);
            return net({"cut", run_, "teacher", "off"});
        }))
        return;
    Return back;
    if (!step("teacher-back", [&]() -> QString {
            back = watchReturn(strokesBefore, chatBefore, frameAtReturn);
            printFigures("teacher link cut 15 s mid-stroke", back);
            if (const QString why = load(5, 3, 1); !why.isEmpty())
                return why;
            return classAgrees();
        }))
        return;
}

// The document ids of the client's log lines with the marker ("...: docId=ID").
QSet<QString> docIdsAfter(Client &client, const QString &marker)
{
    QSet<QString> ids;
    const QRegularExpression pattern(QRegularExpression::escape(marker) + QStringLiteral("docId=([0-9a-zA-Z_]+)"));
    QRegularExpressionMatchIterator it = pattern.globalMatch(client.log());
    while (it.hasNext())
        ids.insert(it.next().captured(1));
    return ids;
}

// The seconds the client's header clock shows ("hh : mm : ss"), -1 when it shows none.
int clockSeconds(Client &client)
{
    const QStringList parts = classscript::textsOf(client, "clockLabel").split(QStringLiteral(" : "));
    if (parts.size() != 3)
        return -1;
    return parts.at(0).toInt() * 3600 + parts.at(1).toInt() * 60 + parts.at(2).toInt();
}

// The teacher leaves the running class and enters again in the same process, goes on, then
// leaves, ends his client, starts it again and enters, and last his client ends at once in the
// class and he starts it again and enters: each time every stroke drawn before is on both boards
// once, in order and whole, on the one document of the class; his header clock shows the class
// time; chat, rewards, class state and video agree.
class TeacherReturn : public NetFaults
{
protected:
    // After an entry: the seconds until both boards hold every stroke drawn (from `entered`), the
    // one document id on both sides, and the teacher's clock with the class time.
    QString backInClass(const QString &how, const QElapsedTimer &entered, classscript::Since &sinceEntry,
                        const QElapsedTimer &classTime)
    {
        const double entry = entered.elapsed() / 1000.0;
        // The teacher's chat lines reach the student again once his new chat page signed in.
        if (!sinceEntry.waitLogged("chat:chatloginResponse: 1"))
            return "the teacher's chat did not sign in again";
        // Every stroke whole: the six points of the teacher's zig-zag (drawStroke), which his
        // board took as he drew them; a page restored with a stroke cut short shows less.
        double boards = -1;
        QList<Stroke> teacherBoard, studentBoard;
        qortest::waitUntil([&] {
            teacherBoard = boardStrokes(teacher).value_or(QList<Stroke>());
            studentBoard = boardStrokes(student).value_or(QList<Stroke>());
            if (teacherBoard.size() == strokesDrawn_ && studentBoard == teacherBoard)
                boards = entered.elapsed() / 1000.0;
            return boards >= 0;
        }, kWait);
        for (const QList<Stroke> *board : {&teacherBoard, &studentBoard}) {
            if (std::any_of(board->begin(), board->end(), [](const Stroke &s) { return s.points.size() != 6; }))
                return "a stroke is not whole after the return: teacher " + describe(teacherBoard) + "; student " +
                       describe(studentBoard);
        }
        // One board the whole class: the teacher only ever showed one document id, the one his
        // student was told of.
        const QSet<QString> shown = docIdsAfter(teacher, "WhiteBoardPanel::setCurrentDoc: ");
        const QSet<QString> told = docIdsAfter(student, "WhiteBoardPanel::setCurrentDocOnRecvMsg: ");
        if (shown.size() != 1)
            return "the teacher's boards had " + QString::number(shown.size()) + " document ids: " + QStringList(shown.values()).join(',');
        if (told != shown)
            return "the student was told of the boards " + QStringList(told.values()).join(',') + ", the teacher shows " + *shown.begin();
        // The header clock: the class time, as the student's shows it, not a count from this entry.
        int mine = -1, theirs = -1;
        const bool clocks = qortest::waitUntil([&] {
            mine = clockSeconds(teacher);
            theirs = clockSeconds(student);
            // The class began before `classTime`: a clock counting from this entry shows less.
            return mine > 0 && theirs > 0 && qAbs(mine - theirs) <= 3 && mine + 1 >= classTime.elapsed() / 1000;
        }, 10000);
        std::cout << "[ figures  ] teacher " << how.toStdString() << ": entered in " << entry << " s; both boards hold the "
                  << strokesDrawn_ << " strokes " << boards << " s after the click; document " << shown.begin()->toStdString()
                  << "; clocks " << mine << " s (teacher), " << theirs << " s (student), class started "
                  << classTime.elapsed() / 1000 << " s ago" << std::endl;
        if (!clocks)
            return QStringLiteral("the teacher's clock shows %1 s, the student's %2 s, the class began %3 s ago")
                .arg(mine)
                .arg(theirs)
                .arg(classTime.elapsed() / 1000);
        if (const QString why = pickPen(); !why.isEmpty())
            return why;
        return classAgrees();
    }

    // The teacher enters again from his start page, clicking his class once the start page is
    // the window under the pointer: the class window he left may still lie over it for a while.
    QString entersAgain()
    {
        classscript::Since since(teacher);
        QPoint button;
        if (!qortest::waitUntil([&] { return (button = classscript::joinButton(teacher, kClass)).x() >= 0; }, kWait))
            return "the teacher's start page lists no class " + kClass;
        const auto startWindow = [&] {
            const QJsonArray views = teacher.result("find CefWebView").toArray();
            return views.isEmpty() ? 0 : views.first().toObject().value("window").toString().toULongLong();
        };
        if (!qortest::waitUntil([&] { return startWindow() != 0 && teacher.topWindowAt(button) == startWindow(); }, kWait))
            return QStringLiteral("the teacher's start page (window %1) never came to the top under his class's button (window %2 there)")
                .arg(startWindow()).arg(teacher.topWindowAt(button));
        if (!teacher.xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"}))
            return "no click";
        for (const QString &marker : {QStringLiteral("MainWindow::onClassRoomReady"), QStringLiteral("VirovovuRoom::onEnterSuccess"),
                                      QStringLiteral("JoinStateHandler::recoverDocFinished: true")}) {
            if (!since.waitLogged(marker))
                return "the teacher did not log " + marker + " on his return";
        }
        return {};
    }

    // The write state of the teacher's page store: "1" while no page write is under way. Read
    // from the file each time: QSettings would keep a file of the same size and second cached.
    QString pageStoreState()
    {
        QDirIterator files(teacher.path(QStringLiteral("data")), {QStringLiteral("serialization_state.ini")}, QDir::Files,
                           QDirIterator::Subdirectories);
        if (!files.hasNext())
            return QStringLiteral("(no state file)");
        const QRegularExpression state(QStringLiteral("^state=(\\S*)$"), QRegularExpression::MultilineOption);
        return state.match(QString::fromUtf8(qortest::readFile(files.next()))).captured(1);
    }

    // The pen in the teacher's hand again, on his new board.
    QString pickPen()
    {
        if (!qortest::waitUntil([&] { return teacher.result("find penButton").toArray().first().toObject().value("enabled").toBool(); }, kWait))
            return "the teacher's pen stays disabled";
        if (!teacher.click("penButton"))
            return "no pen button";
        board_ = teacher.rectOf("whiteBoardPanel");
        if (!board_.isValid())
            return "the teacher shows no whiteboard page";
        return {};
    }
};

TEST_F(TeacherReturn, SameProcessRestartAndEndInClass)
{
    if (!openClass())
        return;
    QElapsedTimer classTime;
    classTime.start();
    // Before each return the class agrees, and the teacher draws once more just before he goes.
    const auto goOn = [&](int strokes, int lines, int stars) -> QString {
        if (const QString why = load(strokes, lines, stars); !why.isEmpty())
            return why;
        if (const QString why = classAgrees(); !why.isEmpty())
            return why;
        return drawStroke();
    };
    // Entering again from the start page, the figures and what both sides hold.
    const auto comesBack = [&](const QString &how) -> QString {
        classscript::Since since(teacher);
        QElapsedTimer entered;
        entered.start();
        if (const QString why = entersAgain(); !why.isEmpty())
            return why;
        return backInClass(how, entered, since, classTime);
    };
    if (!step("before-leaving", [&] { return goOn(5, 3, 1); }))
        return;
    if (!step("teacher-enters-again", [&]() -> QString {
            if (const QString why = teacherLeaves(kClass); !why.isEmpty())
                return why;
            return comesBack("entering again in the same process");
        }))
        return;
    if (!step("between-the-entries", [&] { return goOn(4, 2, 1); }))
        return;
    if (!step("teacher-restarts-and-enters", [&]() -> QString {
            if (const QString why = teacherLeaves(kClass); !why.isEmpty())
                return why;
            teacher.stop();
            if (const QString why = restart(teacher, kClass); !why.isEmpty())
                return why;
            return comesBack("restarted and entering again");
        }))
        return;
    if (!step("after-the-restart", [&] { return goOn(3, 2, 1); }))
        return;
    // His client ends at once in the class after a stroke, as a crash would (it tells nobody and
    // saves nothing more); he starts it again and enters. The end waits for his board's save of
    // the page with that stroke (it saves every 2 s): a stroke drawn after the last save is lost
    // on both boards (the README's faults).
    if (!step("teacher-ended-in-class-and-enters", [&]() -> QString {
            classscript::Since beforeStroke(teacher);
            if (const QString why = drawStroke(); !why.isEmpty())
                return why;
            QElapsedTimer taken;
            taken.start();
            // The save holds the page the board shows, in the same form, once it shows the whole
            // stroke.
            QByteArray page;
            if (!qortest::waitUntil([&] {
                    const auto shown = boardStrokes(teacher);
                    if (!shown || shown->size() != strokesDrawn_ || shown->last().points.size() != 6)
                        return false;
                    page = QByteArray::fromBase64(
                        teacher.command(QStringLiteral("strokes")).value("result").toObject().value("data").toString().toLatin1());
                    return true;
                }, kWait))
                return "the teacher's board does not show his last stroke whole";
            if (!beforeStroke.waitLogged(QStringLiteral("serializationCenter: whiteboard page stored, page 0, %1 bytes").arg(page.size())))
                return "the teacher's board did not save the page he drew on";
            // The store marks a page write under way until it is done; a client ended before
            // that finds the mark at its next start and empties its saved pages (the README's
            // faults).
            if (!qortest::waitUntil([&] { return pageStoreState() == QLatin1String("1"); }, kWait))
                return "the teacher's page store stays in a write: state " + pageStoreState();
            std::cout << "[ figures  ] the teacher's page with his last stroke saved " << taken.elapsed() / 1000.0
                      << " s after his board took it; his client ends now" << std::endl;
            if (!teacher.killAtOnce())
                return "the teacher's client did not end";
            if (const QString why = restart(teacher, kClass); !why.isEmpty())
                return why;
            return comesBack("ended in the class and entering again");
        }))
        return;
    if (!step("after-the-end-in-class", [&] { return goOn(2, 1, 0); }) || !step("class-agrees", [&] { return classAgrees(); }))
        return;
    std::cout << "[ figures  ] teacher return: " << strokesDrawn_ << " strokes, " << chatSent_.size() << " chat lines, "
              << rewards_ << " rewards; " << resent() << " messages resent" << std::endl;
}

} // namespace
