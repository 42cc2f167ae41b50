/*
 * Runs the client's test builds against scripted servers and reads back what they show and send.
 * TessalyClient puts a question as a text command on the control channel and unpacks the "result"
 * or "ok" of the JSON answer. TessalyRoomTest owns the class server, the web server and an
 * optional relay, and startClient passes them on through the settings file, the launch argument
 * and the environment. SetUp has to come first, since the gate port and the web environment are
 * ready only after it. The remaining helpers build and read role-change payloads and find whose
 * picture a window grab shows.
 */
#include "TessalyRoom.h"

#include "TestSupport.h"

#include "media/engine/FramePattern.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace tessalytest {

TessalyClient::TessalyClient(const QString &role) : TessalyClient(QStringLiteral("tessaly-e2e"), role) {}

TessalyClient::TessalyClient(const QString &program, const QString &role) : ClientProcess(program, role)
{
    for (const char *folder : {"Skin", "SkinClass", "Language"})
        addCompanionFolder(QLatin1String(folder));
    addLogFile(QStringLiteral("Mirovan/Tessaly/Log/log.txt"));
}

void TessalyClient::configure(int gatePort)
{
    qortest::writeFile(QDir(appDir()).filePath(QStringLiteral("Tessaly.ini")),
                       QStringLiteral("[GateServer]\r\nid=1\r\nip=127.0.0.1\r\nport=%1\r\n").arg(gatePort).toLatin1());
}

QString TessalyClient::launchArgument(std::uint32_t userId, int roleType, const QString &extra)
{
    // The first arg() fills all three %1 marks, so user 2001 becomes
    // "userid=2001&username=user2001&screenname=S2001". The extra items are added after the
    // substitution, so a percent sign in them is left alone, but before the Base64 step, so they
    // are encoded with the rest.
    const QString items = QStringLiteral("classid=6001&roomid=5001&proxycourseid=7001&proxyid=8001&roomname=E2E"
                                         "&userid=%1&username=user%1&screenname=S%1&roletype=%2"
                                         "&starttime=19700101090000&dur=45")
                              .arg(userId)
                              .arg(roleType)
                          + extra;
    return QStringLiteral("Rodaduri://") + QString::fromLatin1(items.toUtf8().toBase64());
}

QJsonObject TessalyClient::state()
{
    return command(QStringLiteral("state")).value(QStringLiteral("result")).toObject();
}

QList<std::uint32_t> TessalyClient::members()
{
    QList<std::uint32_t> ids;
    // The id is read as a double because toInt() would give 0 for ids above the int range; a
    // double holds any 32-bit id exactly.
    for (const QJsonValue &row : command(QStringLiteral("members")).value(QStringLiteral("result")).toArray())
        ids.append(std::uint32_t(row.toObject().value(QStringLiteral("user")).toDouble()));
    return ids;
}

QJsonObject TessalyClient::text(const QString &name)
{
    return command(QStringLiteral("text ") + name).value(QStringLiteral("result")).toObject();
}

bool TessalyClient::ok(const QString &line)
{
    return command(line).value(QStringLiteral("ok")).toBool();
}

QImage TessalyClient::grab()
{
    const QString file = path(QStringLiteral("grab.png"));
    return ok(QStringLiteral("grab ") + file) ? QImage(file) : QImage();
}

bool TessalyClient::popupShown(const QString &className)
{
    return command(QStringLiteral("popup ") + className).value(QStringLiteral("result")).toObject().value(QStringLiteral("shown")).toBool();
}

QJsonObject TessalyClient::video(const QString &view)
{
    return command(QStringLiteral("video ") + view).value(QStringLiteral("result")).toObject();
}

QString TessalyClient::viewOf(const QString &call)
{
    QString view;
    for (const QJsonValue &entry : command(QStringLiteral("media")).value(QStringLiteral("result")).toArray()) {
        const QString line = entry.toString();
        // The line must be the call plus exactly one more word: for "startRemoteView 2001", the
        // line "startRemoteView 2001 7" gives "7". The space after the call keeps user 20011 from
        // matching, and lines with further words are passed over. Later matches overwrite earlier
        // ones.
        if (line.startsWith(call + QLatin1Char(' ')) && line.count(QLatin1Char(' ')) == call.count(QLatin1Char(' ')) + 1)
            view = line.section(QLatin1Char(' '), -1);
    }
    return view;
}

bool TessalyClient::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // Asked once a round: a predicate may be a command (a click), which must not run again after it held.
    bool held = false;
    // The wait also ends when the client has exited, so its own result can't tell success from a
    // dead client; `held` can. done() is evaluated first, so a condition that holds counts even if
    // the client ends right after.
    qortest::waitUntil([&] { return (held = done()) || !running(); }, timeoutMs);
    return held;
}

void TessalyRoomTest::SetUp()
{
    if (!qortest::LegacyClassroomServer::available(&why_))
        GTEST_SKIP() << why_.toStdString();
    ASSERT_TRUE(server_.start()) << server_.error().toStdString();
    ASSERT_TRUE(web_.start());
    web_.addTransportTo(webEnvironment_);
}

void TessalyRoomTest::startRelay()
{
    relay_ = std::make_unique<qortest::MediaRelay>();
    ASSERT_TRUE(relay_->start());
}

void TessalyRoomTest::startClient(TessalyClient &client, std::uint32_t userId, int roleType, const QString &extra)
{
    client.configure(server_.gatePort());
    // Empty unless startRelay() ran earlier, so a test that needs the relay starts it before its
    // clients.
    const QString relay = relay_ ? QStringLiteral("127.0.0.1:%1").arg(relay_->port()) : QString();
    client.start(TessalyClient::launchArgument(userId, roleType, extra), relay, webEnvironment_);
}

void TessalyRoomTest::waitInClass(TessalyClient &client)
{
    SCOPED_TRACE(client.role().toStdString());
    ASSERT_TRUE(client.waitFor([&] { return client.state().value("joined").toBool(); })) << client.log().toStdString();
    // Joining alone isn't enough: the login window may still be up, and commands for the class
    // window would come too early.
    ASSERT_TRUE(client.waitFor([&] {
        const QJsonObject s = client.state();
        return s.value("main").toBool() && !s.value("login").toBool();
    })) << client.log().toStdString();
}

void TessalyRoomTest::startTeacherAndStudent(TessalyClient &teacher, TessalyClient &student, const QString &extra)
{
    startClient(teacher, 2001, 2, extra);
    startClient(student, 2002, 4, extra);
    // Both processes are already running here. Waiting for the teacher's member list before
    // starting the student would time out, as it must name both.
    for (TessalyClient *client : {&teacher, &student}) {
        // A fatal assertion returns only from the function it stands in; without this wrapper the
        // loop would go on after a failed wait.
        ASSERT_NO_FATAL_FAILURE(waitInClass(*client));
        SCOPED_TRACE(client->role().toStdString());
        // The list comparison respects order, so 2002 before 2001 keeps waiting.
        ASSERT_TRUE(client->waitFor([&] { return client->members() == QList<std::uint32_t>{2001, 2002}; }))
            << QJsonDocument(client->command(QStringLiteral("members"))).toJson().toStdString();
    }
}

QImage TessalyRoomTest::keep(TessalyClient &client, const QString &name)
{
    // The client saves into the folder; a fresh build has none yet.
    const QDir artefacts(qortest::binDir() + QStringLiteral("/../artefacts"));
    QDir().mkpath(artefacts.path());
    const QString window = artefacts.filePath(name + QStringLiteral("-window.png"));
    // EXPECT rather than ASSERT, which can't be used in a function that returns a value; the log
    // is thus still written when the grab fails.
    EXPECT_TRUE(client.ok(QStringLiteral("grab ") + window));
    EXPECT_FALSE(qortest::saveArtefact(client.screenshot(), name).isEmpty()) << "a screenshot of " << name.toStdString();
    qortest::writeFile(artefacts.filePath(name + QStringLiteral(".log")), client.log().toUtf8());
    return QImage(window);
}

QString TessalyRoomTest::languageText(int id)
{
    QFile file(qortest::binDir() + QStringLiteral("/Language/SimpleChinese"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The "=" belongs to the key so that 12 does not match a line starting "123=".
    const QByteArray key = QByteArray::number(id) + '=';
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(key.size())).trimmed();
    return QString();
}

QString TessalyRoomTest::userShownAt(const QImage &window, const QRect &area, const QSize &picture)
{
    if (window.isNull() || area.isEmpty() || picture.isEmpty())
        return QString();
    const QRect place = placedPicture(area, picture);
    // Undoes the engine's scaling so the pattern is decoded at its own size. An enlarged picture
    // consists of equal blocks, where picking single pixels keeps the colours exact; a reduced one
    // is smoothed back up.
    const QImage shown = window.copy(place).scaled(picture, Qt::IgnoreAspectRatio,
                                                   place.width() >= picture.width() ? Qt::FastTransformation
                                                                                    : Qt::SmoothTransformation);
    const mediaengine::PatternInfo info = mediaengine::decodePattern(shown.convertToFormat(QImage::Format_ARGB32));
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

QRect TessalyRoomTest::placedPicture(const QRect &area, const QSize &picture)
{
    // Whole multiples keep the cells sharp; a smaller view gets the picture scaled down.
    const int factor = qMin(area.width() / qMax(1, picture.width()), area.height() / qMax(1, picture.height()));
    // A 320x240 picture in a 700x500 area has factor 2 and is drawn 640x480, offset by 30,10. In
    // 300x300 the factor is 0, so it is fitted to 300x225, offset by 0,37.
    const QSize drawn = factor >= 1 ? picture * factor : picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.topLeft() + QPoint((area.width() - drawn.width()) / 2, (area.height() - drawn.height()) / 2), drawn);
}

QJsonObject TessalyRoomTest::roleChange(std::uint32_t to, std::uint32_t user, int role, std::uint32_t sender)
{
    // The member record: id, the device word, role, two state bytes, then the two names.
    QByteArray record;
    // Appends the value lowest byte first: 2001 in four bytes is D1 07 00 00.
    const auto put = [&](quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            record.append(char((value >> (8 * i)) & 0xFF));
    };
    put(user, 4);
    put(21, 2);
    // Lands at byte 6, after the four-byte id and the two-byte word; rolesSent() reads the role
    // from there.
    put(quint64(role), 1);
    put(0, 1);
    put(1, 1);
    for (const QByteArray &name : {"user" + QByteArray::number(user), "S" + QByteArray::number(user)}) {
        // The length counts bytes and precedes the name: "user2002" is written as 08 00 and then
        // its eight characters.
        put(quint64(name.size()), 2);
        record.append(name);
    }
    return QJsonObject{{"action", "send"}, {"user", qint64(to)}, {"type", 810}, {"sender", qint64(sender)},
                       {"payload", QString::fromLatin1(record.toHex())}};
}

bool TessalyRoomTest::serverDoes(const QJsonObject &action)
{
    const QJsonObject answer = server_.control(action);
    const bool done = answer.value(QStringLiteral("ok")).toBool();
    if (!done)
        ADD_FAILURE() << QJsonDocument(answer).toJson().toStdString();
    return done;
}

QList<int> TessalyRoomTest::rolesSent(std::uint32_t from, std::uint32_t user)
{
    QList<int> roles;
    for (const QJsonValue &e : server_.state().value("events").toArray()) {
        const QJsonObject o = e.toObject();
        const QByteArray payload = QByteArray::fromHex(o.value("payload").toString().toLatin1());
        // Seven bytes are the least that hold the role at index 6; shorter payloads are skipped
        // before anything is indexed.
        if (o.value("type").toInt() != 810 || std::uint32_t(o.value("user").toInt()) != from || payload.size() < 7)
            continue;
        std::uint32_t id = 0;
        // Reverses put(). The cast through uint8 matters where char is signed: D1 would otherwise
        // extend to FFFFFFD1 and spoil the upper bytes of the id.
        for (int i = 0; i < 4; ++i)
            id |= std::uint32_t(std::uint8_t(payload[i])) << (8 * i);
        if (id == user)
            roles.append(std::uint8_t(payload[6]));
    }
    return roles;
}

} // namespace tessalytest
