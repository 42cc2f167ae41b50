// Two classroom peers, a teacher and a student, each a process of its own with its chat frame
// on the test chat page, against the chat server and the business server: texts, pasted and
// snapshot pictures both ways, a notice, unread counts, and the teacher's mutes of one student
// and of the whole class, lifted again.
#include "ChatPageServer.h"
#include "classroom-peer/PeerProcess.h"
#include "SignallingServer.h"
#include "BusinessServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Peer : public qortest::PeerProcess
{
public:
    QJsonObject state() { return QJsonDocument::fromJson(command(QStringLiteral("state")).toUtf8()).object(); }
    QString page(const QString &script) { return command(QStringLiteral("page ") + script); }
    // Items the page shows, one "class|text" a line.
    QString items() { return page(QStringLiteral("PAGE.texts()")); }

    bool waitUntilPage(const QString &script, const QString &expected, int timeoutMs = 20000)
    {
        return qortest::waitUntil([&] { return page(script) == expected; }, timeoutMs);
    }
};

class ClassChatPeers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!qortest::SignallingServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(QFile::exists(qortest::binDir() + QStringLiteral("/classroom-peer")));
        ASSERT_TRUE(chat.start()) << chat.error().toStdString();
        ASSERT_TRUE(pages.start());
        ASSERT_TRUE(business.start());
        ASSERT_TRUE(folder.isValid());
    }

    QStringList arguments(const QString &role, const QString &id)
    {
        return {"--role", role, "--id", id, "--token", "tok-" + id, "--category", "largeClass",
                "--im-server", chat.address(), "--business", business.url(QString()),
                "--chat-page", pages.url(QStringLiteral("127.0.0.1"), QStringLiteral("index.html?pcnewarch=1")),
                "--member-page", role == "teacher" ? pages.url(QStringLiteral("127.0.0.1"), QStringLiteral("memberlist.html?classtype=common")) : QString(),
                "--folder", folder.filePath(id)};
    }

    QString picture(const QString &name)
    {
        const QString path = folder.filePath(name);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 60, 60));
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    qortest::SignallingServer chat;
    qortest::ChatPageServer pages;
    qortest::BusinessServer business;
    QTemporaryDir folder;
};

TEST_F(ClassChatPeers, TextPicturesNoticesUnreadCountsAndMutesBetweenTeacherAndStudent)
{
    Peer teacher;
    Peer student;
    ASSERT_TRUE(teacher.start(arguments("teacher", "t1")));
    ASSERT_TRUE(student.start(arguments("student", "s1")));
    ASSERT_TRUE(teacher.waitFor("event login 1", 30000));
    ASSERT_TRUE(student.waitFor("event login 1", 30000));
    EXPECT_TRUE(student.state().value("editorEnabled").toBool());

    // A text each way; the receiver's own items are "right_total", the other's "left_total".
    ASSERT_EQ(student.command("type it's me"), "");
    ASSERT_EQ(student.command("enter"), "");
    ASSERT_TRUE(teacher.waitUntilPage("PAGE.texts().indexOf(\"left_total text|Name s1: it's me\")>=0", "true"));
    ASSERT_EQ(teacher.command("type hello \"class\""), "");
    ASSERT_EQ(teacher.command("enter"), "");
    ASSERT_TRUE(student.waitUntilPage("PAGE.texts().indexOf('left_total text|Name t1: hello \"class\"')>=0", "true"));
    EXPECT_TRUE(student.items().contains("right_total text|it's me"));

    // Pictures: pasted by the teacher, from a snapshot by the student; uploaded, then shown by the other.
    EXPECT_EQ(teacher.command("paste-image 64 48"), "1");
    ASSERT_EQ(teacher.command("enter"), "");
    ASSERT_TRUE(student.waitUntilPage("PAGE.texts().indexOf('left_total pic|" + business.url("/files/t1_") + "')>=0", "true"));
    EXPECT_EQ(student.command("snapshot " + picture("shot.jpg")), "1");
    ASSERT_EQ(student.command("enter"), "");
    ASSERT_TRUE(teacher.waitUntilPage("PAGE.texts().indexOf('left_total pic|" + business.url("/files/shot.jpg") + "')>=0", "true"));
    // The picture is served: the page loaded it.
    ASSERT_TRUE(teacher.waitUntilPage("(function(){var i=document.querySelectorAll('.left_total.pic img');"
                                      "return String(i[i.length-1].naturalWidth);})()", "40"));

    // A notice, and unread counts while the student's chat is hidden.
    ASSERT_EQ(student.command("chat-visible 0"), "");
    ASSERT_EQ(teacher.command("notice Page 12, please"), "");
    ASSERT_TRUE(student.waitFor("event notice Page 12, please"));
    ASSERT_EQ(teacher.command("type one"), "");
    ASSERT_EQ(teacher.command("enter"), "");
    ASSERT_TRUE(student.waitFor("event unread 2"));
    EXPECT_EQ(student.state().value("unread").toInt(), 2);

    // The teacher mutes the student: the editor says so and the server refuses the student's text.
    ASSERT_EQ(teacher.command("mute s1 enable"), "");
    ASSERT_TRUE(student.waitFor("event self-mute 1"));
    QJsonObject muted = student.state();
    EXPECT_FALSE(muted.value("editorEnabled").toBool());
    EXPECT_EQ(muted.value("placeholder").toString(), "You are muted.");
    // Then everyone from forbid-all; the teacher's button follows the server's result.
    ASSERT_EQ(teacher.command("click forbiddenButton"), "");
    ASSERT_TRUE(qortest::waitUntil([&] { return teacher.state().value("forbiddenAll").toBool(); }, 20000));
    ASSERT_TRUE(qortest::waitUntil([&] {
        const QJsonObject rooms = chat.state().value("chatRooms").toObject();
        return rooms.value("c1_7").toObject().value("muted").toArray().contains("0");
    }, 20000));
    // The member list rows read muted.
    ASSERT_EQ(teacher.command("members-reply {\"onlinestudents\":1,\"from\":0,\"to\":1,\"data\":[\"{\\\"uid\\\":\\\"s1\\\",\\\"username\\\":\\\"Name s1\\\"}\"],\"unspeakList\":\"[\\\"0\\\"]\"}"), "");
    ASSERT_TRUE(qortest::waitUntil([&] { return teacher.command("members-page rows.map(function(r){return r.uid+':'+r.muted;}).join(',')") == "s1:true"; }));

    // Unmute: the class, then the student.
    ASSERT_EQ(teacher.command("click forbiddenButton"), "");
    ASSERT_TRUE(qortest::waitUntil([&] { return !teacher.state().value("forbiddenAll").toBool(); }, 20000));
    ASSERT_EQ(teacher.command("mute s1 disable"), "");
    ASSERT_TRUE(student.waitFor("event self-mute 0"));
    ASSERT_TRUE(qortest::waitUntil([&] { return student.state().value("editorEnabled").toBool(); }));
    EXPECT_EQ(student.state().value("placeholder").toString(), "Enter here");
    ASSERT_EQ(teacher.command("members-reply {\"onlinestudents\":1,\"from\":0,\"to\":1,\"data\":[\"{\\\"uid\\\":\\\"s1\\\",\\\"username\\\":\\\"Name s1\\\"}\"],\"unspeakList\":\"[]\"}"), "");
    ASSERT_TRUE(qortest::waitUntil([&] { return teacher.command("members-page rows.map(function(r){return r.uid+':'+r.muted;}).join(',')") == "s1:false"; }));
    ASSERT_EQ(student.command("type back again"), "");
    ASSERT_EQ(student.command("enter"), "");
    ASSERT_TRUE(teacher.waitUntilPage("PAGE.texts().indexOf('left_total text|Name s1: back again')>=0", "true"));
}

TEST_F(ClassChatPeers, TheEditorsLimitsShowTheirHints)
{
    Peer student;
    ASSERT_TRUE(student.start(arguments("student", "s1")));
    ASSERT_TRUE(student.waitFor("event login 1", 30000));
    QString text600;
    for (int i = 0; i < 600; ++i)
        text600 += QChar('a' + i % 26);
    ASSERT_EQ(student.command("paste-text " + text600), "");
    QJsonObject state = student.state();
    EXPECT_EQ(state.value("text").toString(), text600.left(500));
    EXPECT_EQ(state.value("hint").toString(), "500 characters limit ");
    ASSERT_EQ(student.command("clear"), "");
    const QString small = picture("small.jpg");
    for (int i = 0; i < 5; ++i)
        student.command("snapshot " + small);
    EXPECT_EQ(student.command("snapshot " + small), "5");
    EXPECT_EQ(student.state().value("hint").toString(), "5 pictures limit");
    // 4 MiB and one byte: refused.
    const QString big = folder.filePath("big.jpg");
    QFile::copy(small, big);
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QByteArray(int(4194304 + 1 - file.size()), '\0'));
    file.close();
    ASSERT_EQ(student.command("clear"), "");
    EXPECT_EQ(student.command("snapshot " + big), "0");
    EXPECT_EQ(student.state().value("hint").toString(), "The picture size can't be over 4M");
    // A large class takes three sends in five seconds: the fourth is refused.
    for (int i = 0; i < 4; ++i) {
        student.command(QStringLiteral("type m%1").arg(i));
        student.command("enter");
    }
    EXPECT_EQ(student.state().value("hint").toString(), "Send too often!");
    EXPECT_EQ(student.state().value("text").toString(), "m3\n");
}

} // namespace
