// The class script: the local stack program as scripts/run starts it, and two test builds of the
// client on it, a teacher and a student, each on a display of its own with folders of its own,
// signed in by the launch addresses the stack wrote. One class is walked step by step through
// the clients' own windows: real pointer input (xdotool) where a person would click or draw, the
// test control channel where the script reads a window (widget places, seat pictures, a page's
// state) or stands in for a forger. Every step waits for markers (log lines, seat pictures,
// pixels) and ends with a screenshot of both displays; a failing step names itself.
#include "ClassScriptFixture.h"

#include <QRegularExpression>
#include <QThread>

#include <csignal>

using classscript::ClassScript;
using classscript::classWindowGone;
using classscript::Client;
using classscript::joinButton;
using classscript::kWait;
using classscript::redPixels;
using classscript::Since;
using classscript::showsUser;

TEST_F(ClassScript, TeacherAndStudentHoldOneClass)
{
    const QString klass = "5002"; // the small class of the demo data
    const QString studentId = "2001";
    const QString teacherId = "1001";
    recordAtTeacher = true;
    // Each client starts its own uploader, from its own folder.
    for (Client *client : {&teacher, &student})
        client->addCompanion("kestrun");

    if (!openClassWithStudent(klass))
        return;

    if (!step("recorder-started", [&]() -> QString {
            if (!teacher.waitLogged("RecordManager::startRecord"))
                return "the teacher's recording did not start";
            if (!qortest::waitUntil([&] { return recorderLines().join('\n').contains("copydata 1036"); }, kWait))
                return "the recorder was not told to record: " + recorderLines().join(" / ");
            return {};
        }))
        return;

    if (!step("seats-show-each-other", [&]() -> QString {
            if (!qortest::waitUntil([&] { return showsUser(teacher.seats(), studentId); }, kWait))
                return "the teacher's seats do not show the student";
            if (!qortest::waitUntil([&] { return showsUser(student.seats(), teacherId); }, kWait))
                return "the student's seats do not show the teacher";
            return {};
        }))
        return;

    if (!step("teacher-draws-student-sees", [&]() -> QString {
            const QRect page = student.rectOf("whiteBoardPanel");
            if (!page.isValid())
                return "the student shows no whiteboard page";
            const QImage blank = student.screenshot();
            if (blank.isNull())
                return "no screenshot of the student's display";
            const int before = redPixels(blank, page);
            const QString drawn = teacherDraws([](const QRect &board) {
                QList<QPoint> stroke;
                for (int i = 0; i <= 12; ++i)
                    stroke.append(board.center() + QPoint(-300 + 50 * i, (i % 2) ? 60 : -60));
                return stroke;
            });
            if (!drawn.isEmpty())
                return drawn;
            int after = 0;
            if (!qortest::waitUntil([&] { return (after = redPixels(student.screenshot(), page)) > before + 200; }, kWait))
                return QStringLiteral("the student's page shows no stroke (red pixels %1, before %2)").arg(after).arg(before);
            return {};
        }))
        return;

    // The small class shows no button that opens its chat box: the control channel sends from the
    // box and reads the other's chat page.
    if (!step("chat-each-way", [&]() -> QString {
            for (Client *client : {&teacher, &student}) {
                if (!client->waitLogged("chat:chatloginResponse: 1"))
                    return client->role() + "'s chat did not sign in";
            }
            const QList<std::pair<Client *, Client *>> ways{{&teacher, &student}, {&student, &teacher}};
            for (const auto &[from, to] : ways) {
                const QString text = "hello from the " + from->role();
                if (!from->command("chat " + text).value("ok").toBool())
                    return from->role() + "'s chat box did not send";
                if (!qortest::waitUntil([&] { return to->result("chatjs PAGE.texts()").toString().contains(text); }, kWait))
                    return to->role() + "'s chat page does not show \"" + text + "\": " +
                           to->result("chatjs PAGE.texts()").toString();
            }
            return {};
        }))
        return;

    if (!step("hand-up-and-on-stage", [&] { return raiseHand(); }))
        return;
    if (!step("class-texts-readable", [&] { return textsReadable(); }))
        return;

    // On stage is a floating seat over the course: the teacher drags the student's seat from his
    // seat strip onto the course.
    if (!step("teacher-drags-seat-to-stage", [&]() -> QString {
            bool retried = false;
            if (const QString why = dragSeatToStage(studentId, &retried); !why.isEmpty())
                return why;
            const QString again = retried ? QStringLiteral(" (after one retried drag)") : QString();
            // The student's client mirrors the floating seat (his own camera) and still shows the
            // teacher.
            if (!qortest::waitUntil([&] { return showsUser(student.seats(), studentId, "FloatWindowPreviewFrame"); }, kWait))
                return "the student's floating seat does not show him" + again;
            if (!qortest::waitUntil([&] { return showsUser(student.seats(), teacherId); }, kWait))
                return "the student's seats no longer show the teacher" + again;
            return {};
        }))
        return;

    if (!step("reward-to-all", [&]() -> QString {
            return rewardAll();
        }))
        return;

    if (!step("teacher-opens-whiteboard-student-follows", [&]() -> QString {
            // A new whiteboard, as the document list's button opens one (the small class's dock
            // has no button for that list).
            const Client::LogMark mark = teacher.logMark();
            if (!teacher.command("newwhiteboard").value("ok").toBool())
                return "the teacher's client did not take the command";
            const QRegularExpression opened(QStringLiteral("TeacherClassBoard:onDocOpened:(\\S+)"));
            QString doc;
            if (!qortest::waitUntil([&] {
                    const QRegularExpressionMatch found = opened.match(teacher.logSince(mark));
                    doc = found.captured(1);
                    return found.hasMatch() || !teacher.running();
                }, kWait) || doc.isEmpty())
                return "the teacher opened no whiteboard";
            if (!student.waitLogged("WhiteBoardPanel::setCurrentDoc: docId=" + doc))
                return "the student does not show the whiteboard " + doc;
            return {};
        }))
        return;

    // The teacher's save button opens its popup beside itself; saving every board asks for the
    // place to save to, which the teacher cancels.
    if (!step("teacher-saves-boards-from-the-popup", [&]() -> QString {
            Since since(teacher);
            // The dock widens under the pointer: over the button's icon first.
            const QRect narrow = teacher.rectOf("saveblackboard");
            if (!narrow.isValid())
                return "the teacher's dock shows no save button";
            if (!teacher.xdotool({"mousemove", QString::number(narrow.x() + 22), QString::number(narrow.center().y())}))
                return "no pointer";
            // Its buttons take clicks once the slide has ended.
            QRect wide;
            if (!qortest::waitUntil([&] {
                    const QJsonArray rows = teacher.result("find saveblackboard").toArray();
                    if (rows.isEmpty() || !rows.first().toObject().value("enabled").toBool())
                        return false;
                    const QRect now = teacher.rectOf("saveblackboard");
                    const bool settled = now.isValid() && now.x() < narrow.x() && now == wide;
                    wide = now;
                    return settled;
                }, kWait))
                return "the dock did not widen under the pointer";
            if (!teacher.xdotool({"mousemove", QString::number(wide.center().x()), QString::number(wide.center().y()),
                                  "click", "1"}))
                return "no click";
            QRect popup;
            if (!qortest::waitUntil([&] { return (popup = teacher.rectOf("SaveBlackboradPopView")).isValid(); }, kWait))
                return "the save button opened no popup";
            // Left of the button, centred on it.
            if (popup.right() >= wide.left() || qAbs(popup.center().y() - wide.center().y()) > 2)
                return QStringLiteral("the popup lies at %1,%2 %3x%4, not beside the button at %5,%6")
                    .arg(popup.x()).arg(popup.y()).arg(popup.width()).arg(popup.height()).arg(wide.x()).arg(wide.y());
            qortest::saveArtefact(teacher.screenshot(), artefactPrefix + "-save-board-popup");
            if (!teacher.click("itemLabel"))
                return "the popup has no save-all item";
            if (!since.waitLogged("TeacherClassBoard::slot_saveAllBlackBoard"))
                return "saving every board did not reach the board";
            // The place to save to: cancelled.
            QPoint dialog(-1, -1);
            if (qortest::waitUntil([&] { return (dialog = teacher.centreOf("QFileDialog")).x() >= 0; }, 10000)) {
                qortest::saveArtefact(teacher.screenshot(), artefactPrefix + "-save-board-folder");
                teacher.xdotool({"mousemove", QString::number(dialog.x()), QString::number(dialog.y() - 150), "click", "1",
                                 "key", "Escape"});
                if (!qortest::waitUntil([&] { return teacher.centreOf("QFileDialog").x() < 0; }, kWait))
                    return "the save dialog did not close";
            }
            if (teacher.rectOf("SaveBlackboradPopView").isValid())
                return "the popup stays after its choice";
            return {};
        }))
        return;

    // The whiteboard server loses the student and leaves his way back unanswered for a while:
    // his whiteboard tool bar and drawing are locked under the tip, and come back with the room.
    if (!step("student-whiteboard-lost-and-back", [&]() -> QString {
            Since since(student);
            for (const QString &line : {QStringLiteral("whiteboard answer 0"), "whiteboard drop " + studentId}) {
                if (const QString why = stackCommand(line); !why.isEmpty())
                    return why;
            }
            if (!since.waitLogged("ClassBoard::lockWhiteboard: true"))
                return "the student's board did not lock the whiteboard";
            if (!since.waitLogged(",virovovuDisconnect"))
                return "the student shows no disconnect tip";
            const auto barEnabled = [&](bool *shown) {
                const QJsonArray rows = student.result("find virovovuFrame").toArray();
                *shown = !rows.isEmpty();
                return *shown && rows.first().toObject().value("enabled").toBool();
            };
            bool shown = false;
            if (barEnabled(&shown))
                return "the student's whiteboard tool bar stays enabled while the whiteboard is away";
            qortest::saveArtefact(student.screenshot(), artefactPrefix + "-whiteboard-away");
            // His way back is held: the drop below ends it and the next attempt is answered.
            if (!since.waitLogged("RoomConnection::handShakeAfterConnect"))
                return "the student's whiteboard did not try to come back";
            for (const QString &line : {QStringLiteral("whiteboard answer 1"), "whiteboard drop " + studentId}) {
                if (const QString why = stackCommand(line); !why.isEmpty())
                    return why;
            }
            if (!since.waitLogged("ClassBoard::lockWhiteboard: false"))
                return "the student's board did not lift the lock";
            if (!since.waitLogged(",virovovuReconnect"))
                return "the student shows no reconnect tip";
            if (shown && !qortest::waitUntil([&] { return barEnabled(&shown); }, kWait))
                return "the student's whiteboard tool bar stays disabled with the whiteboard back";
            return {};
        }))
        return;

    if (!step("forged-teacher-commands-refused", [&]() -> QString {
            // The student's client sends what only the teacher may: the class's end, and a page
            // turn of the teacher's document.
            const QJsonObject end = student.command(
                R"(send class {"appid":"demo","roomId":"5002","userId":"2001","cmdtype":"end"})");
            if (!end.value("ok").toBool())
                return "the student could not send";
            student.command(R"(send stream {"api":"onlineDoc","command":{"cmd":"gotoDocPage","docID":"x","pageIndex":3,"stepIndex":0},"version":"1.0"})");
            if (!teacher.waitLogged("channellog::class notice not from the teacher, dropped:2001"))
                return "the teacher did not refuse the student's class end";
            if (!teacher.waitLogged("TeacherClassBoard::onRecivedOnlineDocCmd: page turn of an unauthorised sender dropped: 2001"))
                return "the teacher did not refuse the student's page turn";
            if (teacher.logged("ClassBoard::classEnd") || teacher.logged("toggleClassResult: 2"))
                return "the forged end ended the class";
            return {};
        }))
        return;

    if (!step("teacher-ends-both-leave", [&]() -> QString {
            // A line logged from the end on: one more of it than before (the log joins the
            // client's console and its log file, which grow apart).
            const QStringList lines{"]ClassBoard::classEnd\n", "]ClassBoard::reset\n"};
            QHash<QString, int> before;
            for (Client *client : {&teacher, &student}) {
                for (const QString &line : lines)
                    before.insert(client->role() + line, client->log().count(line));
            }
            const auto loggedSince = [&](Client *client, const QString &line) {
                const int was = before.value(client->role() + line);
                return qortest::waitUntil([&] { return client->log().count(line) > was || !client->running(); }, kWait) &&
                       client->running();
            };
            if (const QString why = pressClassButtonAndConfirm(); !why.isEmpty())
                return why;
            if (!teacher.waitLogged("TeacherClassBoard::toggleClassResult: 2"))
                return "the class did not end";
            if (!student.waitLogged("MsgChannelManager::onClassEnd"))
                return "the student did not hear the end";
            // Both hold the class as ended, and both boards closed it.
            for (Client *client : {&teacher, &student}) {
                if (!qortest::waitUntil([&] {
                        const QJsonObject status = client->command("status");
                        return status.value("result").toObject().value("status").toInt() == 3 || !client->running();
                    }, kWait) || !client->running())
                    return client->role() + "'s class is not ended (status 3): " +
                           QJsonDocument(client->command("status")).toJson(QJsonDocument::Compact);
                // The base board's own line, not the role board's "TeacherClassBoard::classEnd".
                if (!loggedSince(client, lines.at(0)))
                    return client->role() + "'s board did not end the class";
            }
            // Each leaves the ended class by the header's exit button, back to the start page.
            for (Client *client : {&teacher, &student}) {
                // A click while the window still lays out the ended class may miss: a person
                // clicks again.
                bool left = false;
                for (int attempt = 0; attempt < 3 && !left; ++attempt) {
                    if (!client->click("exitClassRoomButton"))
                        return client->role() + " has no exit button";
                    // Once the click has reached the header bar the leave is under way, however
                    // slow a loaded machine makes it: no second click then.
                    left = client->waitLogged("MainWindow::leaveClassRoom", 20000) ||
                           (client->logged("RyClassBoardHeaderBar::exitClassRoom") &&
                            client->waitLogged("MainWindow::leaveClassRoom", kWait));
                }
                if (!left)
                    return client->role() + " did not leave" +
                           (client->logged("RyClassBoardHeaderBar::exitClassRoom") ? " (its exit was clicked)"
                                                                                  : " (no exit click arrived)");
                if (!loggedSince(client, lines.at(1)))
                    return client->role() + "'s board was not reset";
                if (!qortest::waitUntil([&] { return joinButton(*client, klass).x() >= 0; }, kWait))
                    return client->role() + " is not back on the start page";
                if (const QString why = classWindowGone(*client); !why.isEmpty())
                    return why;
            }
            return {};
        }))
        return;

    // The student joins the ended class once more, as a person back on his list would: the board
    // shows it over, and his exit takes the class window and its header away again.
    if (!step("student-back-in-ended-class", [&]() -> QString {
            Since since(student);
            const QPoint button = joinButton(student, klass);
            if (button.x() < 0 ||
                !student.xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"}))
                return "the student's start page lists no class " + klass;
            if (!since.waitLogged("MainWindow::onClassRoomReady") || !since.waitLogged("ClassBoard::maskContentFrame:classOver"))
                return "the student's board did not show the ended class";
            if (!qortest::waitUntil([&] { return student.centreOf("RyClassBoardHeaderBar").x() >= 0; }, kWait))
                return "the student's class header does not show in the ended class";
            bool left = false;
            for (int attempt = 0; attempt < 3 && !left; ++attempt) {
                if (!student.click("exitClassRoomButton"))
                    return "the student has no exit button";
                left = since.waitLogged("MainWindow::leaveClassRoom");
            }
            if (!left)
                return "the student did not leave the ended class";
            if (!qortest::waitUntil([&] { return joinButton(student, klass).x() >= 0; }, kWait))
                return "the student is not back on the start page";
            return classWindowGone(student);
        }))
        return;

    if (!step("recorder-stopped", [&]() -> QString {
            if (!teacher.waitLogged("RecordManager::stopRecord"))
                return "the teacher's recording did not stop";
            if (!qortest::waitUntil([&] {
                    const QString lines = recorderLines().join('\n');
                    return lines.contains("copydata 1037") || lines.contains("post 1040") || lines.contains("exit ");
                }, kWait))
                return "the recorder was not told to stop: " + recorderLines().join(" / ");
            return {};
        }))
        return;

    // Back on the start page each joins another class in the same process and sees the other
    // there.
    if (!step("second-class-after-leave", [&]() -> QString {
            const QString second = "5001"; // the one-to-one lesson of the demo data
            Since teacherSince(teacher);
            Since studentSince(student);
            const auto enterAgain = [&](Client &client, Since &since) -> QString {
                const QPoint button = joinButton(client, second);
                if (button.x() < 0)
                    return client.role() + "'s start page lists no class " + second;
                if (!client.xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"}))
                    return "no click";
                for (const QString &marker : {QStringLiteral("MainWindow::onClassRoomReady"),
                                              "ClassBoard::enteredStreamRoom:" + second,
                                              QStringLiteral("channellog:control loginResponse")}) {
                    if (!since.waitLogged(marker))
                        return client.role() + " did not log " + marker + " in the second class" +
                               (client.logged("canot enter room") ? " (the join was refused)" : "");
                }
                return {};
            };
            if (const QString why = enterAgain(teacher, teacherSince); !why.isEmpty())
                return why;
            if (const QString why = pressClassButtonAndConfirm(); !why.isEmpty())
                return why;
            if (!teacherSince.waitLogged("TeacherClassBoard::toggleClassResult: 1"))
                return "the second class did not start";
            if (const QString why = enterAgain(student, studentSince); !why.isEmpty())
                return why;
            if (!qortest::waitUntil([&] { return showsUser(teacher.seats(), studentId); }, kWait))
                return "the teacher's seats do not show the student in the second class";
            if (!qortest::waitUntil([&] { return showsUser(student.seats(), teacherId); }, kWait))
                return "the student's seats do not show the teacher in the second class";
            return {};
        }))
        return;

    // Each client's uploader serves its own runtime folder: the teacher's, ended by force, is
    // started again by the teacher's client after its failed sends; the student's runs on.
    if (!step("own-uploaders", [&]() -> QString {
            const auto uploaderOf = [](Client &client) -> qint64 {
                const QList<qint64> ids = client.processesOfRuntimeFolder(QStringLiteral("kestrun"));
                return ids.isEmpty() ? 0 : ids.first();
            };
            qint64 teacherUploader = 0;
            qint64 studentUploader = 0;
            if (!qortest::waitUntil([&] {
                    teacherUploader = uploaderOf(teacher);
                    studentUploader = uploaderOf(student);
                    return teacherUploader > 0 && studentUploader > 0;
                }, kWait))
                return QStringLiteral("not each client runs an uploader: teacher's %1, student's %2")
                    .arg(teacherUploader)
                    .arg(studentUploader);
            Since teacherSince(teacher);
            ::kill(pid_t(teacherUploader), SIGKILL);
            // Six pings ten seconds apart fail first.
            if (!qortest::waitUntil([&] { return teacherSince.logged("restart-proxy") || !teacher.running(); }, 120000) ||
                !teacher.running())
                return "the teacher's client did not restart its uploader";
            qint64 again = 0;
            if (!qortest::waitUntil([&] { return (again = uploaderOf(teacher)) > 0 && again != teacherUploader; }, kWait))
                return "the teacher's client runs no new uploader";
            if (uploaderOf(student) != studentUploader || ::kill(pid_t(studentUploader), 0) != 0)
                return "the student's uploader did not run on";
            return {};
        }))
        return;

    step("logs-hold-no-secrets", [&]() -> QString {
        const QStringList secrets{"demo-teacher-token", "demo-student-one-token", "T8rW2qL5mN9xK3vB7cJ1pZ4hG6yF0dSa"};
        const QRegularExpression signature(QStringLiteral("[?&]sign=[0-9A-Fa-f]{6,}"));
        for (Client *client : {&teacher, &student}) {
            const QString log = client->log();
            for (const QString &secret : secrets) {
                const int at = log.indexOf(secret);
                if (at >= 0)
                    return client->role() + "'s log holds a secret: " + log.mid(qMax(0, at - 200), 260);
            }
            const QRegularExpressionMatch found = signature.match(log);
            if (found.hasMatch())
                return client->role() + "'s log holds a signature: " + log.mid(qMax(0, found.capturedStart() - 200), 260);
        }
        return {};
    });

    // The teacher ends the second class; each leaves it by the header's exit button and quits
    // from the start page: the board goes and the program's threads are stopped before what they
    // use, so the program ends by itself with code 0.
    step("both-leave-and-quit", [&]() -> QString {
        Since teacherEnd(teacher);
        Since studentEnd(student);
        if (const QString why = pressClassButtonAndConfirm(); !why.isEmpty())
            return why;
        if (!teacherEnd.waitLogged("TeacherClassBoard::toggleClassResult: 2"))
            return "the second class did not end";
        if (!studentEnd.waitLogged("]ClassBoard::classEnd"))
            return "the student's board did not end the second class";
        for (Client *client : {&student, &teacher}) {
            Since since(*client);
            bool left = false;
            for (int attempt = 0; attempt < 3 && !left; ++attempt) {
                if (!client->click("exitClassRoomButton"))
                    return client->role() + " has no exit button";
                left = since.waitLogged("MainWindow::leaveClassRoom");
            }
            if (!left)
                return client->role() + " did not leave the second class";
            if (!since.waitLogged("life-cycle:ClassBoard::~ClassBoard"))
                return client->role() + "'s board was not deleted";
            if (!qortest::waitUntil([&] { return joinButton(*client, "5001").x() >= 0; }, kWait))
                return client->role() + " is not back on the start page";
            if (!client->quit(60000))
                return client->role() + " did not end by itself with code 0" +
                       (client->logged("MainWindow::exitApp") ? " (its exit was taken)" : " (no exit arrived)");
        }
        return {};
    });
}

// A second student sends what only the teacher may send to the class: the first student's
// client drops each, and still follows the teacher afterwards.
TEST_F(ClassScript, AnotherStudentsForgedTeacherCommandsAreIgnored)
{
    const QString klass = "5002";
    clients.append(&forger);
    artefactPrefix = QStringLiteral("forged");
    // The demo's second student, signed in as a web launcher would.
    launchUrls.insert("forger", QStringLiteral("nbcr://mirovan/?app=demo&user={\"id\":\"2002\",\"mobile\":\"13800002002\","
                                               "\"name\":\"Demo%20Student%20Two\",\"token\":\"demo-student-two-token\","
                                               "\"type\":\"student\"}"));

    if (!step("sign-in", [&] { return signIn(klass); }))
        return;
    if (!step("teacher-enters-and-starts", [&] { return enterAndStart(klass); }))
        return;
    if (!step("students-join", [&]() -> QString {
            for (Client *client : {&student, &forger}) {
                if (const QString why = enter(*client, klass); !why.isEmpty())
                    return why;
            }
            return {};
        }))
        return;

    if (!step("forged-commands-dropped", [&]() -> QString {
            const QStringList forged{
                // A document, a floating seat, a buzzer quiz, a stream grant and a teacher's join.
                R"(send stream {"api":"onlineDoc","command":{"requestID":9,"needAck":0,"cmd":"openDoc","docID":"forgeddoc","docType":4,"docUrl":"9.blank","docName":"forged","backupUrls":[]},"version":"1.0"})",
                R"(send stream {"api":"onlineDoc","command":{"requestID":10,"needAck":0,"cmd":"floatPreviewLayoutMode","mode":1,"seats":"2001"},"version":"1.0"})",
                R"(send stream {"api":"onlineDoc","command":{"requestID":11,"needAck":0,"cmd":"changePreviewToFloat","st":3,"actor":"2001","muteAudio":"true"},"version":"1.0"})",
                R"(send stream {"api":"onlineDoc","command":{"requestID":12,"needAck":0,"cmd":"floatPreviewGeometryChanged","st":3,"actor":"2001","x":10,"y":10,"w":320,"h":240,"cw":1280,"ch":720,"floatPreviewSize":1},"version":"1.0"})",
                R"(send stream {"api":"responder","command":{"cmd":"start","responderId":"9","userid":"1001"},"version":"1.0"})",
                R"(send stream {"api":"authorizeStream","actorId":"2001","streamType":3,"authorize":1,"version":"1.0"})",
                R"(send stream {"api":"join","actorId":"2002","actorName":"Demo Student Two","actorType":"teacher","appId":"demo","roomId":"5002","streamService":"zego","version":"1.0"})",
            };
            for (const QString &line : forged) {
                if (!forger.command(line).value("ok").toBool())
                    return "the forger could not send: " + line;
            }
            const QStringList drops{
                "DefaultImSession::processReceivedMessage: onlineDoc not from the teacher, dropped: sender=2002",
                "StudentClassBoard::onReceivedToolCommand: \"responder\" not from the teacher, dropped: sender=2002",
                "StreamSession::processReceivedMessage: \"authorizeStream\" from \"2002\" dropped: not the teacher or an assistant",
                "StudentClassBoard::userJoined: 2002 is not the class's teacher",
            };
            for (const QString &drop : drops) {
                if (!student.waitLogged(drop))
                    return "the student did not drop: " + drop;
            }
            // The document command and the three floating-seat ones were dropped, each on a line
            // of its own. The client's log holds each line twice (its console, marked "[KVAPP]",
            // and its log file): the console's lines are counted.
            const QRegularExpression docDrop("\\[KVAPP\\][^\\n]*" + QRegularExpression::escape(drops.first()));
            const auto docDrops = [&] {
                int count = 0;
                for (auto it = docDrop.globalMatch(student.log()); it.hasNext(); it.next())
                    ++count;
                return count;
            };
            if (!qortest::waitUntil([&] { return docDrops() >= 4; }, kWait))
                return QStringLiteral("the student dropped %1 of the 4 document and floating-seat commands").arg(docDrops());
            return {};
        }))
        return;

    // The teacher's leave, and a leave in the teacher's name, from the second student: the first
    // student's board goes on showing the teacher's class.
    if (!step("forged-leave-dropped", [&]() -> QString {
            Since studentSince(student);
            for (const char *actor : {"1001", "2002"}) {
                const QString leave = QStringLiteral(R"(send stream {"api":"leave", "actorId": "%1", "appId": "demo", "roomId": "5002", "version": 1, "actorType": "teacher"})")
                                          .arg(QLatin1String(actor));
                if (!forger.command(leave).value("ok").toBool())
                    return "the forger could not send: " + leave;
            }
            for (const QString &drop : {QStringLiteral("leave of 1001 not from that member, dropped: sender=2002"),
                                        QStringLiteral("teacher leave not from the class's teacher, dropped: sender=2002")}) {
                if (!studentSince.waitLogged(drop))
                    return "the student did not drop: " + drop;
            }
            if (studentSince.logged("StudentClassBoard::userLeft:") || studentSince.logged("teacherOutofClassRoom"))
                return "the student's board took the forged leave";
            return {};
        }))
        return;

    // Rewards from the second student and from a user of the stack who is in no class: the
    // signalling server refuses both, so neither client shows the forged count.
    if (!step("forged-rewards-refused", [&]() -> QString {
            Since studentSince(student);
            Since teacherSince(teacher);
            const QString award = QStringLiteral(R"({"data":[{"targetid":"2001","rcnt":77,"allrcnt":77,"currentcnt":77,"animation_id":"1"}]})");
            if (!forger.command("award " + award).value("ok").toBool())
                return "the forger could not send the award";
            if (const QString why = visitor.start(env.value("QOR_LOCAL_STACK_SIGNALLING"), "2003", "Bearer demo-visitor-token", "5002");
                !why.isEmpty())
                return why;
            visitor.emitEvent("award_new", QJsonObject{{"message", award}, {"targetid", ""}});
            for (const char *sender : {"2002", "2003"}) {
                const QString refused = QStringLiteral("award_new from \"%1\" in room \"5002\" refused").arg(QLatin1String(sender));
                if (!waitStackPrinted(refused))
                    return "the signalling server did not refuse the award of " + QLatin1String(sender);
            }
            // The teacher's own reward still counts, after the forged ones.
            if (const QString why = rewardAll(); !why.isEmpty())
                return why;
            for (Since *since : {&studentSince, &teacherSince}) {
                if (since->logged("cur class rcnt=77"))
                    return "a client took the forged count";
            }
            return {};
        }))
        return;

    // A 20 MB message from the visitor: the student's log lines carry its start and its size, not
    // the message.
    if (!step("huge-message-bounded", [&]() -> QString {
            Since studentSince(student);
            const int before = student.log().size();
            const QString huge = QStringLiteral(R"({"api":"padding","text":")") + QString(20 * 1024 * 1024, QLatin1Char('x')) +
                                 QStringLiteral(R"("})");
            visitor.emitEvent("stream", QJsonObject{{"message", huge}, {"mtype", "stream"}, {"targetid", ""},
                                                    {"uuid", "visitor_1"}, {"index", 1}});
            if (!studentSince.waitLogged(QStringLiteral("[cut: %1 characters]").arg(huge.size())))
                return "the student logged no cut message";
            // Let every receiver of the message log what it logs.
            QThread::sleep(3);
            const int grown = student.log().size() - before;
            if (grown > 1024 * 1024)
                return QStringLiteral("the student's log grew by %1 bytes").arg(grown);
            return {};
        }))
        return;

    step("teacher-still-followed", [&]() -> QString {
        // The teacher's reward comes after the forged commands: the student takes it, and took
        // none of the forged ones.
        if (const QString why = rewardAll(); !why.isEmpty())
            return why;
        const QString log = student.log();
        if (log.contains("setCurrentDoc: docId=forgeddoc"))
            return "the student opened the forged document";
        if (showsUser(student.seats(), "2001", "FloatWindowPreviewFrame"))
            return "the student floated his seat for the forger";
        if (log.contains("StudentClassBoard::userJoined: teacherId changed, new-teacherId=2002"))
            return "the student took the forger for the teacher";
        return {};
    });
}
