#pragma once
// What the class scripts share: the local stack program as scripts/run starts it, test builds of
// the client on it (each on a display of its own with folders of its own, signed in by the launch
// addresses the stack wrote), the control channel that reads their windows, and steps that end
// with a screenshot of every display.
#include "ClientProcess.h"
#include "LocalStack.h"
#include "SignallingServer.h"
#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>

namespace classscript {

constexpr int kWait = 60000;

// A client of the test build with its control channel.
class Client : public qortest::ClientProcess
{
public:
    explicit Client(const QString &role)
        : ClientProcess(QStringLiteral("mirovan-e2e"), role)
    {
    }

    QJsonValue result(const QString &line) { return command(line).value("result"); }

    // The first visible widget of that object name or class: its centre on the display.
    QPoint centreOf(const QString &name)
    {
        const QJsonArray rows = result("find " + name).toArray();
        if (rows.isEmpty())
            return QPoint(-1, -1);
        const QJsonObject r = rows.first().toObject();
        return QPoint(r.value("x").toInt() + r.value("w").toInt() / 2, r.value("y").toInt() + r.value("h").toInt() / 2);
    }
    QRect rectOf(const QString &name)
    {
        const QJsonArray rows = result("find " + name).toArray();
        if (rows.isEmpty())
            return {};
        const QJsonObject r = rows.first().toObject();
        return QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("w").toInt(), r.value("h").toInt());
    }
    // Waits for a visible widget and clicks its centre with the real pointer.
    bool click(const QString &name)
    {
        QPoint at(-1, -1);
        if (!qortest::waitUntil([&] { return (at = centreOf(name)).x() >= 0 || !running(); }, kWait) || at.x() < 0)
            return false;
        return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    // What the seats of this client draw: user id, place, and the window's path of names.
    struct Seat
    {
        QString user;
        QRect place;
        QString path;
    };
    QList<Seat> seats()
    {
        QList<Seat> found;
        for (const QJsonValue &v : result("seats").toArray()) {
            const QJsonObject r = v.toObject();
            found.append({r.value("user").toString(),
                          QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("w").toInt(), r.value("h").toInt()),
                          r.value("path").toString()});
        }
        return found;
    }
    // A free-hand stroke with the real pointer through the points, pressed from first to last.
    bool drag(const QList<QPoint> &points)
    {
        QStringList args{"mousemove", QString::number(points.first().x()), QString::number(points.first().y()),
                         "mousedown", "1"};
        for (const QPoint &p : points.mid(1))
            args << "sleep" << "0.05" << "mousemove" << QString::number(p.x()) << QString::number(p.y());
        args << "sleep" << "0.05" << "mouseup" << "1";
        return xdotool(args);
    }

private:
};

// A bare member of the signalling room (testing/signalling-server/member.js), as a forger's own
// program would be: it signs in with a token and emits what the test tells it.
class RawMember
{
public:
    ~RawMember() { stop(); }

    // Signs in and joins the room; empty when joined, else what it said.
    QString start(const QString &url, const QString &userId, const QString &token, const QString &room)
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral("node"), {qortest::SignallingServer::folder() + QStringLiteral("/member.js"), url,
                                                userId, token, room});
        if (!qortest::waitUntil([&] {
                said_ += process_.readAll();
                return said_.contains("joined ") || said_.contains("unauthenticated") ||
                       process_.state() == QProcess::NotRunning;
            }, kWait) || !said_.contains("joined 0"))
            return "the bare member " + userId + " did not join: " + QString::fromUtf8(said_);
        return {};
    }
    void emitEvent(const QString &event, const QJsonValue &data)
    {
        process_.write(QJsonDocument(QJsonObject{{"event", event}, {"data", data}}).toJson(QJsonDocument::Compact) + '\n');
        process_.waitForBytesWritten(30000);
    }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    QProcess process_;
    QByteArray said_;
};

// What a client had logged at one moment: later lines are told by their counts, since the
// client's log text is its output followed by its log files, both growing.
class Since
{
public:
    explicit Since(Client &client) : client_(client), before_(client.log()) {}
    bool logged(const QString &text) { return client_.log().count(text) > before_.count(text); }
    // Waits for the text to be logged once more; false when the client ended first.
    bool waitLogged(const QString &text)
    {
        return qortest::waitUntil([&] { return logged(text) || !client_.running(); }, kWait) && logged(text);
    }

private:
    Client &client_;
    const QString before_;
};

// The English text of a key of the client's string tables (a later duplicate wins, as in the
// client).
inline QString uiText(const QString &key)
{
    const QJsonObject table =
        QJsonDocument::fromJson(qortest::readFile(QOR_SOURCE_DIR "/mirovan/resources/scripts/string-en.json")).object();
    return table.value(key).toString();
}

// The texts shown in the first visible widget of that name, joined by " | ".
inline QString textsOf(Client &client, const QString &name)
{
    const QJsonArray rows = client.result("texts " + name).toArray();
    if (rows.isEmpty())
        return {};
    QStringList texts;
    for (const QJsonValue &v : rows.first().toArray())
        texts.append(v.toString());
    return texts.join(" | ");
}

// The log lines holding the text, each once: the client's output repeats its log files' lines
// behind a "[KVAPP]" mark (the files end their lines with "\r\n").
inline int logLinesWith(Client &client, const QString &text)
{
    const QString mark = QStringLiteral("[KVAPP]");
    QSet<QString> lines;
    for (const QString &line : client.log().split('\n')) {
        if (line.contains(text))
            lines.insert((line.startsWith(mark) ? line.mid(mark.size()) : line).trimmed());
    }
    return lines.size();
}

// Empty once the client shows its start page alone: its class window, with the class header
// (title and clock), hidden with the page it carried; else what still shows.
inline QString classWindowGone(Client &client)
{
    const auto gone = [&] { return client.centreOf("LMVWindow").x() < 0 && client.centreOf("RyClassBoardHeaderBar").x() < 0; };
    if (!qortest::waitUntil(gone, kWait))
        return client.role() + "'s class window and header still show with the start page";
    return {};
}

// The start page's "Enter"/"Join" button of a class, on the display.
inline QPoint joinButton(Client &client, const QString &classId)
{
    const QRect view = client.rectOf("CefWebView");
    const QJsonValue box = client.result(
        QStringLiteral("js (function(){var b=document.getElementById('join-%1');if(!b)return '';"
                       "var r=b.getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2].join(',');})()")
            .arg(classId));
    const QStringList xy = box.toString().split(',');
    if (!view.isValid() || xy.size() != 2)
        return QPoint(-1, -1);
    return view.topLeft() + QPoint(int(xy.at(0).toDouble()), int(xy.at(1).toDouble()));
}

// Waits until what `read` returns satisfies `done`, reading it again each time. Empty when it
// does; else `failure` with the last reading (compact JSON), so the step says what it saw.
inline QString waitForState(const std::function<QJsonObject()> &read,
                            const std::function<bool(const QJsonObject &)> &done, const QString &failure,
                            int limit = kWait)
{
    QJsonObject last;
    if (qortest::waitUntil([&] { return done(last = read()); }, limit))
        return {};
    return failure + ": " + QString::fromUtf8(QJsonDocument(last).toJson(QJsonDocument::Compact));
}
inline bool showsUser(const QList<Client::Seat> &seats, const QString &userId, const QString &pathPart = QString());
// A visible browser of the client: its page address, place, and document id when it shows one.
struct Browser
{
    QString doc;
    QString url;
    QRect place;
};

inline QList<Browser> browsers(Client &client)
{
    QList<Browser> found;
    for (const QJsonValue &v : client.result("browsers").toArray()) {
        const QJsonObject r = v.toObject();
        found.append({r.value("doc").toString(), r.value("url").toString(),
                      QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("w").toInt(), r.value("h").toInt())});
    }
    return found;
}

inline Browser browserAt(Client &client, const QString &urlPart)
{
    for (const Browser &b : browsers(client)) {
        if (b.url.contains(urlPart))
            return b;
    }
    return {};
}

// The page's value of a script in the client's browser at that address, as text.
inline QString pageValue(Client &client, const QString &urlPart, const QString &script)
{
    const QJsonObject answer = client.command("jsurl " + urlPart + " " + script);
    return answer.value("ok").toBool() ? answer.value("result").toVariant().toString() : QString();
}

// The client's log lines holding the text.
inline QString linesWith(Client &client, const QString &text)
{
    QStringList found;
    for (const QString &line : client.log().split('\n')) {
        if (line.contains(text))
            found.append(line.right(300));
    }
    return found.join(" | ");
}

// Clicks the cloud box's entry with the real pointer: the teacher's box shows and its page lists
// that many documents; the box hands the document over.
inline QString clickCloudboxEntry(Client &teacher, int entry, int entries)
{
    // The dock may still slide in under the first click: a person clicks again.
    for (int attempt = 0; attempt < 3 && browserAt(teacher, "/cloudbox/").url.isEmpty(); ++attempt) {
        const int before = teacher.log().count("FloatExploreFrame::Cloudbox:");
        if (!teacher.click("cloudboxButton"))
            return "no cloud box button";
        qortest::waitUntil([&] { return teacher.log().count("FloatExploreFrame::Cloudbox:") > before; }, 10000);
        qortest::waitUntil([&] { return !browserAt(teacher, "/cloudbox/").url.isEmpty(); }, 10000);
    }
    Browser box;
    if (!qortest::waitUntil([&] {
            box = browserAt(teacher, "/cloudbox/");
            return box.place.isValid() &&
                   pageValue(teacher, "/cloudbox/", "document.querySelectorAll('button').length") == QString::number(entries);
        }, kWait))
        return "the cloud box lists no documents: " + pageValue(teacher, "/cloudbox/", "document.body.innerText") +
               " (browsers: " + QJsonDocument(teacher.result("browsers").toArray()).toJson(QJsonDocument::Compact) +
               "; buttons: " + QJsonDocument(teacher.result("find cloudboxButton").toArray()).toJson(QJsonDocument::Compact) +
               "; log: " + linesWith(teacher, "FloatExploreFrame::Cloudbox") + ")";
    // The list may be rebuilt while the page settles: the entry's place is read until it is there.
    QStringList xy;
    const QString place = QStringLiteral("(function(){var e=document.getElementById('doc-%1');if(!e)return '';"
                                         "var r=e.getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2].join(',');})()")
                              .arg(entry);
    if (!qortest::waitUntil([&] { return (xy = pageValue(teacher, "/cloudbox/", place).split(',')).size() == 2; }, kWait))
        return "no entry " + QString::number(entry) + " in the cloud box";
    const QPoint at = box.place.topLeft() + QPoint(int(xy.at(0).toDouble()), int(xy.at(1).toDouble()));
    const int handed = teacher.log().count("CefCloudboxWebAdapter::open:docPath:");
    if (!teacher.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}))
        return "no click";
    if (!qortest::waitUntil([&] { return teacher.log().count("CefCloudboxWebAdapter::open:docPath:") > handed || !teacher.running(); }, kWait) ||
        !teacher.running())
        return "the cloud box did not hand the document over";
    return {};
}

inline int redPixels(const QImage &shot, const QRect &area);

inline QStringList unreadableTexts(Client &client, double least);

class ClassScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        if (QProcess::execute("node", {"--version"}) != 0)
            GTEST_SKIP() << "no node for the signalling server";
        stack.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command = stackLauncher + QStringList{QStringLiteral(QOR_TEST_BIN_DIR "/qor-local-stack"),
                                                                "--base", QStringLiteral(QOR_SOURCE_DIR "/demo/app.ini"), "--settings",
                                                                root.filePath("app.ini"), "--env", root.filePath("stack.env")} +
                                    stackArguments;
        stack.start(command.first(), command.mid(1));
        QByteArray printed;
        ASSERT_TRUE(qortest::waitUntil([&] {
            printed += stack.readAll();
            return printed.contains("ready\n") || stack.state() == QProcess::NotRunning;
        }, kWait));
        ASSERT_EQ(stack.state(), QProcess::Running) << printed.constData();
        env = qortest::LocalStack::readEnvironmentFile(root.filePath("stack.env"));
        appIni = qortest::readFile(root.filePath("app.ini"));
        launchUrls = {{"teacher", env.value("QOR_LOCAL_STACK_LAUNCH_TEACHER")},
                      {"student", env.value("QOR_LOCAL_STACK_LAUNCH_STUDENT")}};
    }

    void TearDown() override
    {
        for (Client *client : clients) {
            client->stop();
            // The whole log beside the screenshots: a failure prints only its end.
            if (!client->display().isEmpty()) {
                QString dir = qEnvironmentVariable("QOR_ARTEFACT_DIR");
                if (dir.isEmpty())
                    dir = qortest::binDir() + QStringLiteral("/../artefacts");
                QDir().mkpath(dir);
                qortest::writeFile(QDir(dir).filePath(artefactPrefix + "-" + client->role() + ".log"), client->log().toUtf8());
            }
        }
        visitor.stop();
        stack.terminate();
        stack.waitForFinished(15000);
    }

    // Waits until the stack program (its servers' complaints included) printed the text.
    bool waitStackPrinted(const QString &text)
    {
        return qortest::waitUntil([&] {
            stackOutput += stack.readAll();
            return stackOutput.contains(text.toUtf8());
        }, kWait);
    }

    // Runs one step: its body says why it failed; every client's display is kept as a
    // screenshot ("<prefix>-NN-step-role.png") whatever the outcome.
    bool step(const QString &name, const std::function<QString()> &body)
    {
        ++stepNumber;
        const QString why = body();
        const QString prefix = QStringLiteral("%1-%2-%3-").arg(artefactPrefix).arg(stepNumber, 2, 10, QLatin1Char('0')).arg(name);
        for (Client *client : clients) {
            if (!client->display().isEmpty()) {
                const QImage shot = client->screenshot();
                if (!shot.isNull())
                    qortest::saveArtefact(shot, prefix + client->role());
            }
        }
        if (!why.isEmpty()) {
            std::string logs;
            for (Client *client : clients)
                logs += "\n--- " + client->role().toStdString() + " log\n" + client->logTails(2000).toStdString();
            ADD_FAILURE() << "step \"" << name.toStdString() << "\" failed: " << why.toStdString() << logs;
            return false;
        }
        return true;
    }

    // Starts the clients signed in by their launch addresses; each start page lists the class.
    QString signIn(const QString &klass)
    {
        for (Client *client : clients) {
            QByteArray settings = appIni;
            QProcessEnvironment extra;
            if (client == &teacher && recordAtTeacher) {
                // The teacher records on his machine, by the recorder stand-in in the place of the
                // program, which keeps a journal of what it is told.
                QJsonObject object = QJsonDocument::fromJson(appIni).object();
                object.insert("enableClientRecord", "true");
                settings = QJsonDocument(object).toJson();
                QDir(client->appDir()).mkpath("obs");
                QFile::remove(client->appDir() + "/obs/lmvobs");
                if (!QFile::copy(QOR_TEST_BIN_DIR "/recorder-peer", client->appDir() + "/obs/lmvobs") ||
                    !QFile::setPermissions(client->appDir() + "/obs/lmvobs", QFile::ReadOwner | QFile::ExeOwner))
                    return "no recorder stand-in";
                extra.insert("QOR_RECPEER_JOURNAL", recorderJournal());
            }
            extra.insert(environmentFor.value(client->role()));
            if (settingsFor.contains(client->role())) {
                QJsonObject object = QJsonDocument::fromJson(settings).object();
                const QJsonObject more = settingsFor.value(client->role());
                for (auto it = more.begin(); it != more.end(); ++it)
                    object.insert(it.key(), it.value());
                settings = QJsonDocument(object).toJson();
            }
            client->install(settings, qortest::readFile(QOR_SOURCE_DIR "/demo/profile.ini"));
            client->start(launchUrls.value(client->role()), env.value("QOR_MEDIA_RELAY"), extra);
        }
        for (Client *client : clients) {
            if (!client->waitLogged("--userName="))
                return client->role() + " not signed in";
            if (!qortest::waitUntil([&] { return joinButton(*client, klass).x() >= 0; }, kWait))
                return client->role() + "'s start page lists no class " + klass;
        }
        return {};
    }

    // Enters from the start page with a real click; the class's rooms are entered, that of the
    // signalling server too (only then may the class start).
    static QString enter(Client &client, const QString &klass)
    {
        const QPoint button = joinButton(client, klass);
        if (!client.xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"}))
            return "no click";
        for (const QString &marker : {QStringLiteral("MainWindow::onClassRoomReady"), "ClassBoard::enteredStreamRoom:" + klass,
                                      QStringLiteral("VirovovuRoom::onEnterSuccess"),
                                      QStringLiteral("channellog:control loginResponse")}) {
            if (!client.waitLogged(marker))
                return client.role() + " did not log " + marker;
        }
        return {};
    }

    // A watching student of a large class enters from the start page with a real click: he takes
    // no part in the whiteboard's room.
    static QString enterWatching(Client &client, const QString &klass)
    {
        const QPoint button = joinButton(client, klass);
        if (!client.xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"}))
            return "no click on the " + client.role() + "'s join button";
        for (const QString &marker : {QStringLiteral("MainWindow::onClassRoomReady"), "ClassBoard::enteredStreamRoom:" + klass,
                                      QStringLiteral("channellog:control loginResponse")}) {
            if (!client.waitLogged(marker))
                return client.role() + " did not log " + marker;
        }
        return {};
    }

    // The teacher enters a large class and the student after him, watching.
    QString enterWithWatcher(const QString &klass)
    {
        if (const QString why = enterAsTeacher(klass); !why.isEmpty())
            return why;
        return enterWatching(student, klass);
    }

    // The teacher enters and starts the class, confirming in the dialog.
    QString enterAndStart(const QString &klass)
    {
        if (const QString why = enterAsTeacher(klass); !why.isEmpty())
            return why;
        if (const QString why = pressClassButtonAndConfirm(); !why.isEmpty())
            return why;
        if (!teacher.waitLogged("TeacherClassBoard::toggleClassResult: 1"))
            return "the class did not start";
        return {};
    }

    // The usual opening, a step each: both sign in, the teacher enters and starts the class, the
    // student joins it. False when a step failed (it has said why).
    bool openClassWithStudent(const QString &klass)
    {
        return step("sign-in", [&] { return signIn(klass); }) &&
               step("teacher-enters-and-starts", [&] { return enterAndStart(klass); }) &&
               step("student-joins", [&] { return enter(student, klass); });
    }

    // The teacher enters; his documents are back (his tools work from then on).
    QString enterAsTeacher(const QString &klass)
    {
        if (const QString why = enter(teacher, klass); !why.isEmpty())
            return why;
        if (!teacher.waitLogged("JoinStateHandler::recoverDocFinished: true"))
            return "the teacher's documents did not come back";
        return {};
    }

    // The teacher picks his pen once it is enabled and draws the stroke given for his page.
    QString teacherDraws(const std::function<QList<QPoint>(const QRect &)> &strokeOn)
    {
        if (!qortest::waitUntil([&] { return teacher.result("find penButton").toArray().first().toObject().value("enabled").toBool(); }, kWait))
            return "the teacher's pen stays disabled";
        if (!teacher.click("penButton"))
            return "no pen button";
        const QRect board = teacher.rectOf("whiteBoardPanel");
        if (!board.isValid())
            return "the teacher shows no whiteboard page";
        if (!teacher.drag(strokeOn(board)))
            return "no stroke";
        return {};
    }

    // The left or the right half of the student's page.
    QRect studentPageHalf(int side)
    {
        const QRect page = student.rectOf("whiteBoardPanel");
        if (!page.isValid())
            return QRect();
        return side < 0 ? QRect(page.left(), page.top(), page.width() / 2, page.height())
                        : QRect(page.center().x(), page.top(), page.width() / 2, page.height());
    }

    // Waits until the student's half of the page shows a stroke (more red than the baseline).
    QString studentShowsStroke(int side, int baseline, const QString &what)
    {
        int red = 0;
        if (!qortest::waitUntil([&] { return (red = redPixels(student.screenshot(), studentPageHalf(side))) > baseline + 100; }, kWait))
            return QStringLiteral("the student's page does not show %1 (red pixels %2, blank %3)").arg(what).arg(red).arg(baseline);
        return {};
    }

    // The teacher leaves the running class by the header's exit button, back to his start page.
    QString teacherLeaves(const QString &klass)
    {
        // This leave's lines only: an earlier leave of the same client logged them too.
        Since since(teacher);
        bool left = false;
        for (int attempt = 0; attempt < 3 && !left; ++attempt) {
            if (!teacher.click("exitClassRoomButton"))
                return "no exit button";
            if (qortest::waitUntil([&] { return teacher.centreOf("ConfirmDialog").x() >= 0 || since.logged("MainWindow::leaveClassRoom"); }, kWait) &&
                teacher.centreOf("ConfirmDialog").x() >= 0)
                teacher.click("okButton");
            left = qortest::waitUntil([&] { return since.logged("MainWindow::leaveClassRoom") || !teacher.running(); }, 20000) &&
                   since.logged("MainWindow::leaveClassRoom");
        }
        if (!left)
            return "the teacher did not leave";
        // The start page loads again as he leaves: a click on its button before the new page has
        // loaded lands on the page being replaced and enters nothing.
        if (!since.waitLogged("SchedulePage::webViewLoadFinished"))
            return "the teacher's start page did not load again";
        if (!qortest::waitUntil([&] { return joinButton(teacher, klass).x() >= 0; }, kWait))
            return "the teacher is not back on the start page";
        return {};
    }

    // A new client process of the same user, on the same folders, back on the start page.
    QString restart(Client &client, const QString &klass)
    {
        Since since(client);
        client.start(launchUrls.value(client.role()), env.value("QOR_MEDIA_RELAY"));
        if (!since.waitLogged("--userName="))
            return client.role() + " not signed in after the restart";
        if (!qortest::waitUntil([&] { return joinButton(client, klass).x() >= 0; }, kWait))
            return client.role() + "'s start page lists no class " + klass + " after the restart";
        return {};
    }

    QString teacherEntersAgain(const QString &klass)
    {
        Since since(teacher);
        // The start page may still lay itself out: the button is read until it is there, and a
        // click that did not enter is made again, as a person would.
        for (int attempt = 0; attempt < 3 && !since.logged("MainWindow::onClassRoomReady"); ++attempt) {
            QPoint button;
            if (!qortest::waitUntil([&] { return (button = joinButton(teacher, klass)).x() >= 0; }, kWait))
                return "the teacher's start page lists no class " + klass;
            if (!teacher.xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"}))
                return "no click";
            qortest::waitUntil([&] { return since.logged("MainWindow::onClassRoomReady") || joinButton(teacher, klass).x() < 0; }, kWait);
        }
        for (const QString &marker : {QStringLiteral("MainWindow::onClassRoomReady"), QStringLiteral("VirovovuRoom::onEnterSuccess"),
                                      QStringLiteral("JoinStateHandler::recoverDocFinished: true")}) {
            if (!since.waitLogged(marker))
                return "the teacher did not log " + marker + " on his return";
        }
        return {};
    }

    // The teacher's class button (start, later end) and its confirmation, with real clicks.
    QString pressClassButtonAndConfirm()
    {
        // The button shows before the class board enables it, and a click on it then is lost.
        if (!qortest::waitUntil([&] { return teacher.result("find startButton").toArray().first().toObject().value("enabled").toBool(); }, kWait))
            return "the class button stays disabled";
        if (!teacher.click("startButton"))
            return "no class button";
        if (!qortest::waitUntil([&] { return teacher.centreOf("ConfirmDialog").x() >= 0; }, kWait) ||
            !teacher.click("okButton"))
            return "no confirmation dialog";
        return {};
    }

    // The teacher's reward tool: one star to every student, through the business server and its
    // "award" notice to the room; the first student gets it.
    QString rewardAll()
    {
        if (!teacher.click("rewardAllButton"))
            return "no reward button";
        if (!teacher.click("rewardCount1"))
            return "no reward amount";
        if (!teacher.waitLogged("DefaultBusinessService::sendClassReward:sendClassRewardFinished succeed"))
            return "the business server did not take the reward";
        if (!student.waitLogged("DefaultImSession::Reward,targetid=2001"))
            return "the student did not get the reward";
        return {};
    }

    // The student raises his hand with a real click; the teacher gets it.
    QString raiseHand()
    {
        if (!student.click("HandsUpButton"))
            return "no hands-up button";
        if (!student.waitLogged("StudentClassBoard::onHandsUpUpdated: true"))
            return "the student's hand did not go up";
        if (!teacher.waitLogged("\"actorId\": \"2001\",  \"states\": {\"cmd\": \"handup\",\"result\": 1"))
            return "the teacher did not get the raised hand";
        return {};
    }

    // The student's seat in the teacher's seat strip (not a floating one), or an empty place.
    QRect stripSeatOf(const QString &studentId)
    {
        QRect seat;
        for (const Client::Seat &s : teacher.seats()) {
            if (showsUser({s}, studentId) && !s.path.contains("FloatWindowPreviewFrame"))
                seat = s.place;
        }
        return seat;
    }
    // The teacher's floating seat of the student, or an empty place.
    QRect floatingSeatOf(const QString &studentId)
    {
        for (const Client::Seat &s : teacher.seats()) {
            if (showsUser({s}, studentId, "FloatWindowPreviewFrame"))
                return s.place;
        }
        return {};
    }

    // On stage is a floating seat over the course: the teacher presses on the student's seat in
    // his seat strip, drags it onto the course and lets go there, with the real pointer. A drag
    // whose drop does not arrive (a loaded machine may lose pointer motion) is made once more from
    // where the seat is then; retried tells whether that happened.
    QString dragSeatToStage(const QString &studentId, bool *retried = nullptr)
    {
        if (retried)
            *retried = false;
        const QString dropped = "TeacherClassBoard::slot_changePreviewToFloat:" + studentId;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const bool last = attempt == 1;
            const QString again = attempt ? QStringLiteral(" (after one retried drag)") : QString();
            QRect seat;
            // A late drop of the first drag ends the wait too.
            if (!qortest::waitUntil([&] { return (seat = stripSeatOf(studentId)).isValid() || teacher.logged(dropped); }, kWait))
                return "the teacher's seat strip does not show the student" + again;
            if (teacher.logged(dropped))
                break;
            const QRect course = teacher.rectOf("whiteBoardPanel");
            if (!course.isValid())
                return "the teacher shows no course area" + again;
            if (course.contains(seat.center()))
                return "the student's seat lies over the course area" + again;
            QList<QPoint> path{seat.center()};
            for (int i = 1; i <= 20; ++i)
                path.append(seat.center() + (course.center() - seat.center()) * i / 20);
            if (!teacher.drag(path))
                return "no drag" + again;
            if (teacher.waitLogged(dropped, last ? kWait : 20000))
                break;
            if (last)
                return "the drop did not put the student on stage" + again;
            if (retried)
                *retried = true;
            std::cout << "[ note     ] the seat drag brought no drop; the teacher drags once more" << std::endl;
        }
        if (!qortest::waitUntil([&] { return floatingSeatOf(studentId).isValid(); }, kWait))
            return "the teacher's floating seat does not show the student";
        if (!teacher.rectOf("whiteBoardPanel").intersects(floatingSeatOf(studentId)))
            return "the floating seat is not over the course area";
        return {};
    }

    // One command of the stack program (started with "--commands"): a replacement of the business
    // server (BusinessServer::applyCommand) or an action of the signalling server ("signalling
    // JSON"); empty when the stack took it, else why not.
    QString stackCommand(const QString &line) { return stackAnswer(postStackCommand(line), line); }
    // The command written, not waited for: the number of answers before it, for stackAnswer.
    int postStackCommand(const QString &line)
    {
        stackOutput += stack.readAll();
        const int before = stackOutput.count("command ");
        stack.write(line.toUtf8() + '\n');
        return before;
    }
    // The stack's answer to the command posted after that many answers.
    QString stackAnswer(int before, const QString &line)
    {
        if (!qortest::waitUntil([&] {
                stackOutput += stack.readAll();
                return stackOutput.count("command ") > before || stack.state() != QProcess::Running;
            }, kWait))
            return "the stack did not answer " + line;
        const QString last = QString::fromUtf8(stackOutput.mid(stackOutput.lastIndexOf("command ")))
                                 .section('\n', 0, 0);
        return last == QLatin1String("command ok") ? QString() : last;
    }

    // What the teacher's recorder stand-in was told, a line each.
    QString recorderJournal() const { return root.filePath("recorder-journal.txt"); }
    QStringList recorderLines() const
    {
        return QString::fromUtf8(qortest::readFile(recorderJournal())).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir root;
    QProcess stack;
    // Options of the stack program, set before SetUp: every script may send it commands.
    QStringList stackArguments{QStringLiteral("--commands")};
    // A command the stack program is started through, set before SetUp ("ip netns exec NAME").
    QStringList stackLauncher;
    // Settings a client of that role gets on top of the stack's.
    QHash<QString, QJsonObject> settingsFor;
    // Environment entries a client of that role starts with.
    QHash<QString, QProcessEnvironment> environmentFor;
    QHash<QString, QString> env;
    QByteArray appIni;
    // What the stack program printed to the commands so far.
    QByteArray stackOutput;
    Client teacher{"teacher"};
    Client student{"student"};
    // A second student, in the tests that add him to the clients.
    Client forger{"forger"};
    // A user of the stack who is in no class, as a bare member of the signalling room.
    RawMember visitor;
    // The clients of the test, by role: their launch addresses, screenshots and logs.
    QList<Client *> clients{&teacher, &student};

    // Every text of every client's class window reads against its face (a contrast of 3:1 at
    // least, which the windows' own colours give); else the texts that do not. A
    // toast that has just come up may still be fading in: each window is read until it settles.
    QString textsReadable()
    {
        QStringList found;
        for (Client *client : qAsConst(clients)) {
            QStringList unreadable;
            qortest::waitUntil([&] { return (unreadable = unreadableTexts(*client, 3.0)).isEmpty(); }, 10000);
            for (const QString &text : qAsConst(unreadable))
                found.append(client->role() + ": " + text);
        }
        return found.join(QStringLiteral("; "));
    }
    QHash<QString, QString> launchUrls;
    // The teacher records the class locally (the first test).
    bool recordAtTeacher = false;
    QString artefactPrefix = QStringLiteral("class");
    int stepNumber = 0;
};

// Whether a seat picture shows the user: the pattern carries the user's stream name
// ("<app>_<class>_<user>_<kind>") or the user id itself.
inline bool showsUser(const QList<Client::Seat> &seats, const QString &userId, const QString &pathPart)
{
    for (const Client::Seat &seat : seats) {
        if ((seat.user == userId || seat.user.contains('_' + userId + '_')) && seat.path.contains(pathPart))
            return true;
    }
    return false;
}

// Pixels inside the area of a screenshot whose colour passes the test.
template <class Test>
int pixelsWhere(const QImage &shot, const QRect &area, Test test)
{
    int count = 0;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (test(shot.pixel(x, y)))
                ++count;
        }
    }
    return count;
}

// Pixels of the pen's red (the whiteboard's default colour) inside the area of a screenshot.
inline int redPixels(const QImage &shot, const QRect &area)
{
    return pixelsWhere(shot, area, [](QRgb c) { return qRed(c) > 160 && qGreen(c) < 60 && qBlue(c) < 60; });
}

// Near-white pixels (the seat pictures' pattern, light icons) inside the area of a screenshot.
inline int brightPixels(const QImage &shot, const QRect &area)
{
    return pixelsWhere(shot, area, [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; });
}

// The contrast of two colours as the ratio of their relative luminances (each plus 0.05), from 1
// (the same) to 21 (black on white).
inline double contrast(QRgb a, QRgb b)
{
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The texts of the labels and buttons of a client's class window whose letters stand out from
// their face by less than the ratio, with the ratio measured on the display: the face is the
// commonest colour of the text's place (when it fills at least 40% of it), the letters its colour
// farthest from the face.
inline QStringList unreadableTexts(Client &client, double least)
{
    const QImage shot = client.screenshot().convertToFormat(QImage::Format_RGB32);
    QStringList found;
    for (const QJsonValue &v : client.result("textplaces LMVWindow").toArray()) {
        const QJsonObject r = v.toObject();
        const QRect place = QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("w").toInt(), r.value("h").toInt())
                                .intersected(shot.rect());
        if (place.isEmpty())
            continue;
        QHash<QRgb, int> counts;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x)
                ++counts[shot.pixel(x, y)];
        }
        QRgb face = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                face = it.key();
            }
        }
        // A name over a camera picture has no plain face to read against: not measured.
        if (most * 10 < place.width() * place.height() * 4)
            continue;
        double best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            best = qMax(best, contrast(it.key(), face));
        if (best < least)
            found.append(QStringLiteral("\"%1\" %2:1 on %3 at %4,%5")
                             .arg(r.value("text").toString())
                             .arg(best, 0, 'f', 2)
                             .arg(QColor(face).name())
                             .arg(place.x())
                             .arg(place.y()));
    }
    return found;
}

} // namespace classscript
