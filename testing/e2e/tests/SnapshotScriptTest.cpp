// Snapshots in processes: the teacher snapshots a part of his screen, the selection drawn with the
// real pointer in his snapshot window, and sends it to the chat of a large class; the student's
// chat page shows it and his picture viewer opens it from there. The notice the teacher writes in
// his notice board reaches the watching student's client and chat page.
#include "ClassScriptFixture.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace {

using namespace classscript;

const QString kTeacherId = QStringLiteral("1001");

class SnapshotScript : public ClassScript
{
protected:
    SnapshotScript()
    {
        artefactPrefix = QStringLiteral("snapshot");
    }

    // The teacher's snapshot window is open: the selection is dragged over the area with the real
    // pointer and sent with the send button of the bar that comes beside it. The drag is tried a
    // second time when no bar comes after the first.
    QString selectAndSend(const QRect &area)
    {
        if (!qortest::waitUntil([&] { return teacher.centreOf("TakeSnapshootView").x() >= 0 || !teacher.running(); }, kWait) ||
            !teacher.running())
            return "the teacher's snapshot window did not open";
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (!teacher.drag({area.topLeft(), area.center(), area.bottomRight()}))
                return "no drag";
            if (qortest::waitUntil([&] { return teacher.centreOf("snapsendbtn").x() >= 0 || !teacher.running(); }, kWait / 2))
                break;
            if (attempt == 2)
                return "no send bar beside the selection, after a second drag";
        }
        if (!teacher.click("snapsendbtn"))
            return "no send button";
        if (!teacher.waitLogged("Snap:saveCapturedImageToTemp success"))
            return "the teacher's snapshot was not saved";
        return {};
    }

    // The part of the teacher's screen a snapshot takes: his own seat (a picture of many colours),
    // else the screen's top left corner.
    QRect teacherSeatArea()
    {
        QRect seat;
        qortest::waitUntil([&] {
            for (const Client::Seat &s : teacher.seats()) {
                if (s.user == kTeacherId || s.user.contains('_' + kTeacherId + '_'))
                    seat = s.place;
            }
            return seat.width() > 60 && seat.height() > 40;
        }, kWait);
        if (seat.width() <= 60 || seat.height() <= 40)
            seat = QRect(40, 40, 320, 180);
        return seat.adjusted(4, 4, -4, -4);
    }

    // How far two pictures of one size lie apart: the mean difference of their grey values.
    static double meanDifference(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size() || a.isNull())
            return 255;
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                sum += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
        }
        return sum / (a.width() * a.height());
    }

    // The picture at an address of the stack's picture store.
    static QImage fetchImage(const QString &url)
    {
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kWait, &loop, &QEventLoop::quit);
        loop.exec();
        return reply->isFinished() ? QImage::fromData(reply->readAll()) : QImage();
    }

    // The texts of the student's chat page, a line an item ("class|text or picture address").
    static QString chatItems(Client &client) { return client.result("chatjs PAGE.texts()").toString(); }
};

} // namespace

// The large class with video chat: the teacher's chat box snapshot button takes a snapshot of his
// seat and sends it from the chat box; the watching student's chat page shows the picture and his
// viewer opens it, showing what the teacher selected. The notice the teacher writes in his notice
// board reaches the student's client and chat page.
TEST_F(SnapshotScript, ChatSnapshotAndNoticeReachTheWatchingStudent)
{
    const QString klass = QStringLiteral("5004"); // the large class with video chat of the demo data
    artefactPrefix = QStringLiteral("snapshot-chat");
    if (!step("sign-in", [&] { return signIn(klass); }))
        return;
    if (!step("both-enter", [&] { return enterWithWatcher(klass); }))
        return;
    if (!step("teacher-starts", [&]() -> QString {
            if (const QString why = pressClassButtonAndConfirm(); !why.isEmpty())
                return why;
            if (!teacher.waitLogged("TeacherClassBoard::toggleClassResult: 1"))
                return "the class did not start";
            for (Client *client : {&teacher, &student}) {
                if (!client->waitLogged("chat:chatloginResponse: 1"))
                    return client->role() + "'s chat did not sign in";
            }
            return {};
        }))
        return;

    if (!step("notice-reaches-student", [&]() -> QString {
            const QString notice = QStringLiteral("notice ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
            if (!qortest::waitUntil([&] { return teacher.result("find notice_editbtn").toArray().first().toObject().value("enabled").toBool(); }, kWait))
                return "the teacher's notice board takes no notice";
            if (!teacher.click("notice_editbtn"))
                return "no notice edit button";
            if (!teacher.click("notice_edit"))
                return "no notice text box";
            if (!teacher.xdotool({"type", "--delay", "20", notice}))
                return "no typing";
            if (!qortest::waitUntil([&] { return teacher.result("plaintexts notice_edit").toArray().first().toString() == notice; }, kWait))
                return "the teacher's notice box holds " + teacher.result("plaintexts notice_edit").toArray().first().toString();
            if (!teacher.click("noticesavebtn"))
                return "no notice save button";
            // The watching student's column has no notice board: the notice reaches his client
            // through the class chat, which shows it as the notice item of his chat page.
            const QString sent = QString::fromLatin1(QUrl::toPercentEncoding(notice));
            if (!student.waitLogged("chat:receive notice message from js:" + sent))
                return "the student's client got no notice";
            if (!qortest::waitUntil([&] { return chatItems(student).contains("notice|" + sent) || !student.running(); }, kWait))
                return "the student's chat page shows no notice: " + chatItems(student);
            return {};
        }))
        return;

    QImage selected;
    QString pictureUrl;
    if (!step("snapshot-to-chat", [&]() -> QString {
            const QRect area = teacherSeatArea();
            // The large class keeps the teacher's chat box in a window of its own, opened by a chat
            // button.
            teacher.command("chatbutton");
            if (!teacher.click("snapShotButton"))
                return "the teacher's chat window shows no snapshot button";
            if (const QString why = selectAndSend(area); !why.isEmpty())
                return why;
            // In the chat box now; sent with its send button.
            if (!teacher.waitLogged("Snap:sendpicByChat"))
                return "the snapshot did not go to the chat box";
            // The chat window went when the snapshot window took the screen.
            teacher.command("chatbutton");
            if (!teacher.click("sendChatMsgButton"))
                return "no send button in the teacher's chat box";
            const QRegularExpression picture(QStringLiteral("left_total pic\\|(http[^\\n]+)"));
            if (!qortest::waitUntil([&] {
                    pictureUrl = picture.match(chatItems(student)).captured(1);
                    return !pictureUrl.isEmpty() || !student.running();
                }, kWait) || pictureUrl.isEmpty())
                return "the student's chat page shows no picture: " + chatItems(student);
            // What the teacher sent, as the picture store keeps it.
            selected = fetchImage(pictureUrl);
            if (selected.isNull())
                return "the picture store has no picture at " + pictureUrl;
            if (qAbs(selected.width() - area.width()) > 2 || qAbs(selected.height() - area.height()) > 2)
                return QStringLiteral("the picture is %1x%2, the selection %3x%4")
                    .arg(selected.width()).arg(selected.height()).arg(area.width()).arg(area.height());
            return {};
        }))
        return;

    if (!step("student-views-snapshot", [&]() -> QString {
            // The page's double click on a picture.
            student.command(QStringLiteral("chatjs PAGE.open('%1','%2',%3,%4)")
                                .arg(pictureUrl, QUrl(pictureUrl).fileName())
                                .arg(selected.width())
                                .arg(selected.height()));
            QRect shown;
            if (!qortest::waitUntil([&] {
                    shown = student.rectOf("snapviewcenter");
                    return shown.width() > 20 || !student.running();
                }, kWait))
                return "the student's viewer did not open";
            // The picture drawn in the viewer is the teacher's selection (at its own scale).
            double difference = 255;
            if (!qortest::waitUntil([&] {
                    shown = student.rectOf("snapviewcenter");
                    const QImage onScreen = student.screenshot().copy(shown).scaled(selected.size());
                    difference = meanDifference(onScreen, selected);
                    return difference < 24;
                }, kWait))
                return QStringLiteral("the student's viewer does not show the teacher's selection (mean difference %1, "
                                      "shown %2x%3, selected %4x%5)")
                    .arg(difference).arg(shown.width()).arg(shown.height()).arg(selected.width()).arg(selected.height());
            return {};
        }))
        return;

}

namespace {

// Pixels of the area where two screenshots differ plainly.
int changedPixels(const QImage &before, const QImage &after, const QRect &area)
{
    int n = 0;
    const QRect inside = area.intersected(before.rect()).intersected(after.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += qAbs(qGray(before.pixel(x, y)) - qGray(after.pixel(x, y))) > 40 ? 1 : 0;
    }
    return n;
}

} // namespace

// The small class: the teacher's whiteboard bar snapshots his seat into the whiteboard; the
// picture is uploaded, and the student's whiteboard page shows it.
TEST_F(SnapshotScript, WhiteboardSnapshotShowsOnTheStudentsPage)
{
    artefactPrefix = QStringLiteral("snapshot-whiteboard");
    if (!openClassWithStudent(QStringLiteral("5002")))
        return;

    if (!step("snapshot-into-whiteboard", [&]() -> QString {
            const QRect page = student.rectOf("whiteBoardPanel");
            if (!page.isValid())
                return "the student shows no whiteboard page";
            const QImage before = student.screenshot();
            if (before.isNull())
                return "no screenshot of the student's display";
            if (!qortest::waitUntil([&] { return teacher.result("find imageButton").toArray().first().toObject().value("enabled").toBool(); }, kWait))
                return "the teacher's picture button stays disabled";
            const QRect area = teacherSeatArea();
            // The picture button's panel holds the snapshot entry; clicked again when the panel
            // does not come.
            bool panel = false;
            for (int attempt = 1; attempt <= 2 && !panel; ++attempt) {
                if (!teacher.click("imageButton"))
                    return "no picture button";
                panel = qortest::waitUntil([&] { return teacher.centreOf("screenShotButton").x() >= 0 || !teacher.running(); }, kWait / 2);
            }
            if (!panel || !teacher.click("screenShotButton"))
                return "the picture panel shows no snapshot entry, after a second click";
            if (const QString why = selectAndSend(area); !why.isEmpty())
                return why;
            const QRegularExpression uploaded(QStringLiteral("VirovovuRoomDelegate::uploadFinished:\\S+ (done|failed)"));
            QString result;
            if (!qortest::waitUntil([&] {
                    result = uploaded.match(teacher.log()).captured(1);
                    return !result.isEmpty() || !teacher.running();
                }, kWait) || result != QLatin1String("done"))
                return "the teacher's snapshot was not uploaded: " + (result.isEmpty() ? QStringLiteral("no answer") : result);
            // The picture takes at least a quarter of the selection on the student's page.
            const int wanted = area.width() * area.height() / 4;
            int changed = 0;
            if (!qortest::waitUntil([&] {
                    changed = changedPixels(before, student.screenshot(), page);
                    return changed > wanted || !student.running();
                }, kWait) || changed <= wanted)
                return QStringLiteral("the student's whiteboard page does not show the snapshot (%1 pixels changed, %2 wanted)")
                    .arg(changed).arg(wanted);
            return {};
        }))
        return;
}
