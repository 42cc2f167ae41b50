// The documents of a class, each client a process on a display of its own: a teacher's deck goes
// to the file server, the room announces it and every client fetches the package (over HTTP, or
// from the file server when no web server has it), unpacks it and shows it; a student who comes
// back shows it from his disk; the teacher's close removes it everywhere. In publish mode the
// students see the teacher's slides in his stream.
#include "TessalyRoom.h"

#include "LegacyFileServer.h"
#include "TestSupport.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace tessalytest;
using qortest::LegacyFileServer;
using qortest::LegacyWebServer;
using qortest::TestHttpServer;

namespace {

// A converted deck: its package of slides and what the room says of it.
struct Deck
{
    quint64 id;
    QByteArray package;
    QByteArray md5; // of the uploaded file
    QByteArray name;
    QRgb firstSlide;
};

Deck makeDeck(quint64 id, QRgb first, QRgb second, const QByteArray &uploaded, const QByteArray &name)
{
    return Deck{id, LegacyFileServer::tqlPackage({{1, LegacyFileServer::slidePicture(first)}, {2, LegacyFileServer::slidePicture(second)}}),
                QCryptographicHash::hash(uploaded, QCryptographicHash::Md5), name, first};
}

// The file record of 825, 826 and 830: id, size, digest, owner, then the name.
QByteArray fileRecord(const Deck &deck, std::uint32_t owner)
{
    QByteArray record;
    const auto put = [&](quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            record.append(char((value >> (8 * i)) & 0xFF));
    };
    put(deck.id, 8);
    put(quint64(deck.package.size()), 8);
    record.append(deck.md5);
    put(owner, 4);
    put(quint64(deck.name.size()), 2);
    record.append(deck.name);
    return record;
}

class RoomDocumentsTest : public TessalyRoomTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TessalyRoomTest::SetUp());
        if (IsSkipped())
            return;
        // The gate names this file server; the web API names the web peer as the package server.
        ASSERT_TRUE(files_.start());
        ASSERT_TRUE(serverDoes({{"action", "serverList"}, {"filePort", files_.port()}}));
        web_.route(QStringLiteral("/ajax/live/getDocServer"),
                   LegacyWebServer::json(QStringLiteral(R"({"success":true,"address":{"list":[)"
                                                        R"({"port":"%1","ip":"127.0.0.1","domain":"files.test"}]}})")
                                             .arg(web_.plain().port())
                                             .toUtf8()));
    }

    // The package on the web server.
    void serveOverHttp(const Deck &deck)
    {
        web_.plain().route(QStringLiteral("/%1.tql").arg(deck.id), TestHttpServer::Response::ok(deck.package));
    }
    // The server's word that the deck is converted (830, result 0), to that user.
    bool announce(std::uint32_t to, const Deck &deck, std::uint32_t owner = 2001)
    {
        return serverDoes({{"action", "send"}, {"user", qint64(to)}, {"type", 830}, {"result", 0},
                           {"payload", QString::fromLatin1(fileRecord(deck, owner).toHex())}});
    }
    // The room's file list (826) holds the deck.
    bool listInRoom(const Deck &deck, std::uint32_t owner = 2001)
    {
        return serverDoes({{"action", "files"},
                           {"files", QJsonArray{QJsonObject{{"id", qint64(deck.id)},
                                                            {"size", deck.package.size()},
                                                            {"md5", QString::fromLatin1(deck.md5.toHex())},
                                                            {"owner", qint64(owner)},
                                                            {"name", QString::fromLatin1(deck.name)}}}}});
    }
    int httpFetches(const Deck &deck)
    {
        int n = 0;
        for (const TestHttpServer::Request &r : web_.plain().requests())
            n += r.path == "/" + QByteArray::number(deck.id) + ".tql";
        return n;
    }
    int fileServerFetches(const Deck &deck) const
    {
        int n = 0;
        for (const LegacyFileServer::Request &r : files_.requests())
            n += r.type == 1 && r.fileId == deck.id;
        return n;
    }

    static QJsonObject docs(TessalyClient &client) { return client.command(QStringLiteral("docs")).value("result").toObject(); }
    // The client's document of that id in its list; empty without one.
    static QJsonObject document(TessalyClient &client, quint64 id)
    {
        for (const QJsonValue &d : docs(client).value("documents").toArray())
            if (d.toObject().value("id").toString() == QString::number(id))
                return d.toObject();
        return QJsonObject();
    }
    // The document is fetched and unpacked: state 10 and every slide on disk.
    static bool unpacked(TessalyClient &client, const Deck &deck)
    {
        const QJsonObject d = document(client, deck.id);
        const QJsonArray slides = d.value("slides").toArray();
        bool onDisk = slides.size() == 2;
        for (const QJsonValue &s : slides)
            onDisk = onDisk && s.toObject().value("exists").toBool();
        return d.value("state").toInt() == 10 && d.value("count").toInt() == 2 && onDisk;
    }
    // The strip's tab of that document, -1 without one.
    static int tabOf(TessalyClient &client, quint64 id)
    {
        const QJsonArray tabs = docs(client).value("tabs").toArray();
        for (int i = 0; i < tabs.size(); ++i)
            if (tabs[i].toObject().value("data").toString().contains(QStringLiteral(";index=%1;").arg(id)))
                return i;
        return -1;
    }
    // The share of a picture's pixels (every third one) that show the colour, 0 to 1.
    static double colourShare(const QImage &picture, const QRect &area, QRgb colour)
    {
        const QColor want(colour);
        int near = 0, all = 0;
        for (int y = area.top() + 2; y < area.bottom() - 2 && y < picture.height(); y += 3)
            for (int x = area.left() + 2; x < area.right() - 2 && x < picture.width(); x += 3) {
                const QColor c = picture.pixelColor(x, y);
                ++all;
                near += qAbs(c.red() - want.red()) < 40 && qAbs(c.green() - want.green()) < 40 && qAbs(c.blue() - want.blue()) < 40;
            }
        return all ? double(near) / all : 0;
    }
    // The document window shows the deck's first slide: the surface holds it, draws it fitted
    // into the document area (filling its width or its height) and the screen shows its colour
    // there.
    bool showsFirstSlide(TessalyClient &client, const Deck &deck)
    {
        const QJsonObject shown = docs(client).value("shown").toObject();
        if (shown.value("id").toString() != QString::number(deck.id) || shown.value("status").toInt() != 10
            || !shown.value("slide").toString().endsWith(QStringLiteral("%1_p/Slide1.jpg").arg(deck.id)))
            return false;
        const QJsonObject a = client.command(QStringLiteral("find DocTabWndContainer")).value("result").toObject();
        const QRect area(a.value("x").toInt(), a.value("y").toInt(), a.value("w").toInt(), a.value("h").toInt());
        const QRect zone(shown.value("x").toInt(), shown.value("y").toInt(), shown.value("w").toInt(), shown.value("h").toInt());
        if (zone.isEmpty() || !area.contains(zone)
            || (zone.width() < area.width() * 8 / 10 && zone.height() < area.height() * 8 / 10))
            return false;
        // The page bar may lie over the slide's foot.
        return colourShare(client.grab(), zone, deck.firstSlide) > 0.8;
    }
    static std::string dump(TessalyClient &client)
    {
        const QDir artefacts(qortest::binDir() + QStringLiteral("/../artefacts"));
        QDir().mkpath(artefacts.path());
        client.grab().save(artefacts.filePath(QStringLiteral("tessaly-docs-%1-failed.png").arg(client.role())));
        return QJsonDocument(docs(client)).toJson().toStdString() + client.log().right(6000).toStdString();
    }

    // The teacher chooses a deck of that name with his upload button; the file server answers by
    // the rules (and names the new file). The deck's content.
    QByteArray uploadDeck(TessalyClient &teacher, const QString &name, const LegacyFileServer::FileRules &rules)
    {
        const QByteArray content = QByteArray(20000, 'd') + name.toUtf8();
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(qortest::writeFile(path, content));
        files_.setRules(0, rules);
        EXPECT_TRUE(teacher.ok(QStringLiteral("answer ") + path));
        EXPECT_TRUE(teacher.ok(QStringLiteral("click UploadFileBtn")));
        return content;
    }
    static LegacyFileServer::FileRules naming(quint64 id)
    {
        LegacyFileServer::FileRules rules;
        rules.assignedId = id;
        return rules;
    }
    // The teacher shows the deck: the tab he selects goes live, and the student's window follows.
    void teacherShows(TessalyClient &teacher, TessalyClient &student, const Deck &deck)
    {
        const int tab = tabOf(teacher, deck.id);
        ASSERT_GE(tab, 0) << dump(teacher);
        ASSERT_TRUE(teacher.ok(QStringLiteral("doctab %1 select").arg(tab)));
        for (TessalyClient *client : {&teacher, &student}) {
            SCOPED_TRACE(client->role().toStdString());
            EXPECT_TRUE(client->waitFor([&] { return showsFirstSlide(*client, deck); })) << dump(*client);
        }
    }

    QTemporaryDir dir_;
    LegacyFileServer files_;
};

class ClassicDocumentsTest : public RoomDocumentsTest
{
};

class PublishDocumentsTest : public RoomDocumentsTest
{
};

const QString kPublish = QStringLiteral("&publishMode=1");

} // namespace

TEST_F(ClassicDocumentsTest, ATeachersDeckReachesTheStudentOverHttpOrFromTheFileServerAndBothShowIt)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    // The teacher uploads his deck; the file server names it 7001.
    const QByteArray content = uploadDeck(teacher, QStringLiteral("lesson.pptx"), naming(7001));
    ASSERT_TRUE(teacher.waitLogged(QStringLiteral("Infor : file send finish, file_id:7001"), kWait)) << dump(teacher);
    EXPECT_TRUE(qortest::waitUntil([&] { return files_.file(7001) == content; }, kWait)) << files_.file(7001).size();
    EXPECT_GE(tabOf(teacher, 7001), 0) << "the tab knows the file by the server's id: " << dump(teacher);

    // Converted, it is announced to the room: both fetch the package over HTTP and unpack it; the
    // student's tab comes with the announcement.
    const Deck deck = makeDeck(7001, qRgb(220, 30, 30), qRgb(30, 30, 220), content, "lesson.pptx");
    serveOverHttp(deck);
    for (std::uint32_t user : {2001u, 2002u})
        ASSERT_TRUE(announce(user, deck));
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return unpacked(*client, deck); })) << dump(*client);
    }
    EXPECT_TRUE(student.logged(QStringLiteral("Infor : Http download success, host = files.test, filename [lesson.pptx], id=7001")));
    EXPECT_EQ(httpFetches(deck), 2);
    EXPECT_EQ(fileServerFetches(deck), 0);
    EXPECT_GE(tabOf(student, 7001), 0) << dump(student);
    ASSERT_NO_FATAL_FAILURE(teacherShows(teacher, student, deck));
    keep(teacher, QStringLiteral("tessaly-classic-teacher-deck"));
    keep(student, QStringLiteral("tessaly-classic-student-deck"));

    // A deck no web server has, uploaded by the assistant from elsewhere, comes from the file
    // server; both get its tab with the announcement.
    const Deck second = makeDeck(7002, qRgb(30, 200, 30), qRgb(230, 230, 30), QByteArray(5000, 's'), "second.pptx");
    files_.setFile(second.id, second.package);
    for (std::uint32_t user : {2001u, 2002u})
        ASSERT_TRUE(announce(user, second, 2003));
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return unpacked(*client, second); })) << dump(*client);
        EXPECT_TRUE(client->logged(QStringLiteral("Error : HTTP File Download Failed, file : 7002")));
        EXPECT_TRUE(client->logged(QStringLiteral("Infor : file recieve finish, id=7002, total_page=2")));
    }
    EXPECT_EQ(fileServerFetches(second), 2);
    ASSERT_NO_FATAL_FAILURE(teacherShows(teacher, student, second));
    keep(student, QStringLiteral("tessaly-classic-student-deck-from-file-server"));
}

TEST_F(ClassicDocumentsTest, ADeckAnnouncedWhileItsUploadRunsIsFetchedOnceTheUploadEnds)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    // The file server answers the upload slowly, so the room's word comes while it runs.
    LegacyFileServer::FileRules slow = naming(7101);
    slow.replyPieceBytes = 4;
    const QByteArray content = uploadDeck(teacher, QStringLiteral("slow.pptx"), slow);
    const Deck deck = makeDeck(7101, qRgb(200, 40, 200), qRgb(40, 200, 200), content, "slow.pptx");
    serveOverHttp(deck);
    ASSERT_TRUE(qortest::waitUntil([&] {
        for (const LegacyFileServer::Request &r : files_.requests())
            if (r.type == 2)
                return true;
        return false;
    }, kWait)) << dump(teacher);
    for (std::uint32_t user : {2001u, 2002u})
        ASSERT_TRUE(announce(user, deck));

    // The teacher's window asks again until the upload has ended, then fetches the converted deck.
    EXPECT_TRUE(teacher.waitFor([&] { return unpacked(teacher, deck); })) << dump(teacher);
    const QString log = teacher.log();
    EXPECT_TRUE(log.contains(QStringLiteral("Warning : when file availabe to download, the file still in uploading status. dwFileID(7101)")))
        << dump(teacher);
    EXPECT_FALSE(log.contains(QStringLiteral("file still uploading after"))) << "no announcement dropped";
    EXPECT_LT(log.indexOf(QStringLiteral("still in uploading status")), log.indexOf(QStringLiteral("Infor : file send finish, file_id:7101")));
    EXPECT_TRUE(qortest::waitUntil([&] { return files_.file(7101) == content; }, kWait)) << "the upload went on whole";
    EXPECT_TRUE(student.waitFor([&] { return unpacked(student, deck); })) << dump(student);
    EXPECT_EQ(httpFetches(deck), 2);
    ASSERT_NO_FATAL_FAILURE(teacherShows(teacher, student, deck));
}

TEST_F(ClassicDocumentsTest, AStudentWhoComesBackShowsTheDeckFromHisDiskAndTheTeachersCloseRemovesIt)
{
    // The room already holds a deck when the two join: both fetch it from the room's file list.
    const Deck deck = makeDeck(7201, qRgb(240, 140, 20), qRgb(20, 140, 240), QByteArray(8000, 'r'), "kept.pptx");
    serveOverHttp(deck);
    ASSERT_TRUE(listInRoom(deck));
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return unpacked(*client, deck); })) << dump(*client);
    }
    ASSERT_EQ(httpFetches(deck), 2);

    // The student's client ends and starts again: the slides on his disk are shown, nothing is
    // fetched.
    student.stop();
    startClient(student, 2002, 4);
    ASSERT_NO_FATAL_FAILURE(waitInClass(student));
    ASSERT_TRUE(student.waitFor([&] { return unpacked(student, deck); })) << dump(student);
    EXPECT_GE(tabOf(student, deck.id), 0) << dump(student);
    ASSERT_NO_FATAL_FAILURE(teacherShows(teacher, student, deck));
    EXPECT_EQ(httpFetches(deck), 2) << "the package was not fetched again";
    EXPECT_EQ(fileServerFetches(deck), 0);
    keep(student, QStringLiteral("tessaly-classic-student-deck-from-disk"));

    // The teacher closes the deck's tab: the room's close (835) takes the tab, the document and
    // its files from the student.
    QStringList files;
    for (const QJsonValue &s : document(student, deck.id).value("slides").toArray())
        files << s.toObject().value("path").toString();
    ASSERT_EQ(files.size(), 2);
    const QString package = files.first().section(QLatin1Char('/'), 0, -3) + QStringLiteral("/7201");
    ASSERT_TRUE(QFile::exists(package)) << package.toStdString();
    ASSERT_TRUE(teacher.ok(QStringLiteral("doctab %1 close").arg(tabOf(teacher, deck.id))));
    EXPECT_TRUE(qortest::waitUntil([&] {
        for (const QJsonValue &e : server_.state().value("events").toArray())
            if (e.toObject().value("type").toInt() == 835 && e.toObject().value("user").toInt() == 2001)
                return true;
        return false;
    }, kWait)) << dump(teacher);
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return tabOf(*client, deck.id) < 0 && document(*client, deck.id).isEmpty(); }))
            << dump(*client);
    }
    EXPECT_TRUE(student.waitFor([&] { return !QFile::exists(files.first()) && !QFile::exists(files.last()) && !QFile::exists(package); }))
        << package.toStdString();
    EXPECT_TRUE(student.running());
    keep(student, QStringLiteral("tessaly-classic-student-deck-closed"));
}

TEST_F(PublishDocumentsTest, ThePublishingTeachersDeckIsShownInHisWindowAndInTheStudentsStream)
{
    startRelay();
    ASSERT_TRUE(serverDoes({{"action", "join"}, {"roomState", 4}}));
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student, kPublish));
    ASSERT_EQ(teacher.state().value("window").toString(), QLatin1String("teacher"));
    ASSERT_TRUE(teacher.ok(QStringLiteral("select ClassStateCheck 1")));
    ASSERT_TRUE(student.waitFor([&] { return student.state().value("roomState").toInt() == 2; })) << student.log().toStdString();

    // His deck goes up, comes back converted and is shown in his document window.
    const QByteArray content = uploadDeck(teacher, QStringLiteral("published.pptx"), naming(7301));
    ASSERT_TRUE(teacher.waitLogged(QStringLiteral("Infor : file send finish, file_id:7301"), kWait)) << dump(teacher);
    const Deck deck = makeDeck(7301, qRgb(30, 170, 70), qRgb(170, 30, 170), content, "published.pptx");
    serveOverHttp(deck);
    ASSERT_TRUE(announce(2001, deck));
    ASSERT_TRUE(teacher.waitFor([&] { return unpacked(teacher, deck); })) << dump(teacher);
    const int tab = tabOf(teacher, deck.id);
    ASSERT_GE(tab, 0) << dump(teacher);
    ASSERT_TRUE(teacher.ok(QStringLiteral("doctab %1 select").arg(tab)));
    EXPECT_TRUE(teacher.waitFor([&] { return showsFirstSlide(teacher, deck); })) << dump(teacher);

    // The student watches the document area: his stream picture and his screen carry the slide.
    QJsonObject area;
    ASSERT_TRUE(student.waitFor([&] {
        area = student.command(QStringLiteral("find DocTabWndContainer")).value("result").toObject();
        return !area.value("view").toString().isEmpty() && area.value("view").toString() != QLatin1String("0");
    })) << QJsonDocument(area).toJson().toStdString();
    const QString file = student.path(QStringLiteral("live.png"));
    double share = 0;
    EXPECT_TRUE(student.waitFor([&] {
        if (!student.ok(QStringLiteral("video ") + area.value("view").toString() + QLatin1Char(' ') + file))
            return false;
        const QImage seen(file);
        return !seen.isNull() && (share = colourShare(seen, seen.rect(), deck.firstSlide)) > 0.4;
    })) << "slide share of the stream " << share;
    const QRect areaRect(area.value("x").toInt(), area.value("y").toInt(), area.value("w").toInt(), area.value("h").toInt());
    EXPECT_TRUE(student.waitFor([&] { return colourShare(student.grab(), areaRect, deck.firstSlide) > 0.3; }, 15000))
        << student.log().right(4000).toStdString();
    keep(teacher, QStringLiteral("tessaly-publish-teacher-deck"));
    keep(student, QStringLiteral("tessaly-publish-student-deck"));
}
