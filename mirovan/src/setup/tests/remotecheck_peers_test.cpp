// The remote device check between processes: an assistant peer checks a student peer over the
// Node signalling peer, both on the media engine. Acceptance, mirrored lists, a device change
// with its answer, steps, volume, retest, results, a student hot-plug followed, a re-check; a
// third member's commands and closes are dropped.
#include "classroom-peer/PeerFixture.h"

#include <QJsonArray>

namespace {

using qortest::PeerProcess;

class RemoteCheckPeers : public qortest::PeerFixture
{
protected:
    void startPeer(PeerProcess &peer, const QString &role, const QString &id)
    {
        PeerFixture::startPeer(peer, role, id, {"a1 assistant", "s1 student", "s2 student"});
    }

    static QJsonObject state(PeerProcess &peer, const QString &command = "devices")
    {
        return PeerFixture::state(peer, command);
    }

    static QStringList ids(const QJsonObject &state, const char *kind)
    {
        QStringList all;
        for (const QJsonValue &entry : state.value(kind).toArray())
            all << entry.toArray().at(0).toString();
        return all;
    }
};

TEST_F(RemoteCheckPeers, AnAssistantChecksAStudentsDevicesFromItsOwnClient)
{
    PeerProcess assistant, student;
    ASSERT_NO_FATAL_FAILURE(startPeer(assistant, "assistant", "a1"));
    ASSERT_NO_FATAL_FAILURE(startPeer(student, "student", "s1"));

    ASSERT_EQ(assistant.command("check s1"), "1");
    ASSERT_TRUE(student.waitFor("event check-request a1 assistant"));
    ASSERT_EQ(student.command("check-accept a1 assistant"), "");
    ASSERT_TRUE(assistant.waitFor("event check-accepted s1"));

    // The mirrored lists are the student's.
    const QJsonObject local = state(student);
    QJsonObject mirrored = state(assistant, "remote");
    for (const char *kind : {"cameras", "microphones", "speakers"})
        EXPECT_EQ(ids(mirrored, kind), ids(local, kind)) << kind;
    EXPECT_EQ(mirrored.value("camera"), local.value("camera"));
    ASSERT_FALSE(local.value("camera").toString().isEmpty());

    // A camera plugged in at the student reaches the assistant; the assistant chooses it.
    ASSERT_EQ(student.command("hotplug add camera camera-7 Second Camera"), "");
    ASSERT_TRUE(assistant.waitFor("event remote-refreshed 1"));
    EXPECT_TRUE(ids(state(assistant, "remote"), "cameras").contains("camera-7"));
    ASSERT_EQ(assistant.command("remote-choose camera camera-7"), "");
    EXPECT_TRUE(qortest::waitUntil([&] { return state(student).value("camera").toString() == "camera-7"; }, 10000));

    // Steps, volume within bounds, a retest and a result.
    ASSERT_EQ(assistant.command("remote-volume 500"), "");
    ASSERT_EQ(assistant.command("remote-volume 30"), "");
    ASSERT_TRUE(student.waitFor("event volume-changed"));
    EXPECT_TRUE(student.seen.last().endsWith(" 30")) << student.seen.last().toStdString();
    ASSERT_EQ(assistant.command("remote-type 2"), "");
    ASSERT_TRUE(student.waitFor("event check-type 2"));
    ASSERT_EQ(assistant.command("remote-retest 1"), "");
    ASSERT_TRUE(student.waitFor("event retest 1"));
    ASSERT_EQ(student.command("report-test 1 1"), "");
    ASSERT_TRUE(assistant.waitFor("event remote-result 1 camera-7 1"));
    ASSERT_EQ(student.command("mute-audio 1"), "");
    ASSERT_TRUE(assistant.waitFor("event remote-muted 2 1"));

    // A third member's command and close are dropped: the check still answers afterwards.
    PeerProcess other;
    ASSERT_NO_FATAL_FAILURE(startPeer(other, "student", "s2"));
    ASSERT_EQ(other.command(R"(raw-check s1 {"cmd":"closeCheckDevices"})"), "");
    ASSERT_EQ(other.command(R"(raw-check s1 {"cmd":"changeType","type":1})"), "");
    ASSERT_EQ(assistant.command("remote-type 3"), "");
    ASSERT_TRUE(student.waitFor("event check-type 3"));
    EXPECT_TRUE(student.pending("event check-closed").isEmpty());
    EXPECT_TRUE(student.pending("event check-type 1").isEmpty());

    // Closed by the assistant, then checked again.
    ASSERT_EQ(assistant.command("check-close"), "");
    ASSERT_TRUE(student.waitFor("event check-closed a1"));
    ASSERT_EQ(assistant.command("check s1"), "1");
    ASSERT_TRUE(student.waitFor("event check-request a1 assistant"));
    ASSERT_EQ(student.command("check-accept a1 assistant"), "");
    ASSERT_TRUE(assistant.waitFor("event check-accepted s1"));
    EXPECT_EQ(state(assistant, "remote").value("camera").toString(), "camera-7");
}

} // namespace

namespace {

class DeviceStatePeers : public RemoteCheckPeers
{
};

} // namespace

TEST_F(DeviceStatePeers, MutesStatusesAndErrorsReachTheOtherClient)
{
    PeerProcess teacher, student;
    ASSERT_NO_FATAL_FAILURE(startPeer(teacher, "teacher", "t1"));
    ASSERT_NO_FATAL_FAILURE(startPeer(student, "student", "s1"));
    ASSERT_EQ(student.command("member t1 teacher"), "");
    ASSERT_EQ(teacher.command("member t1 teacher"), "");
    ASSERT_EQ(student.command("publish"), "");

    ASSERT_EQ(teacher.command("mute s1 1"), "");
    ASSERT_TRUE(student.waitFor("event self-audio 1"));
    ASSERT_TRUE(teacher.waitFor("event status s1 2 2"));
    ASSERT_EQ(teacher.command("mute s1 0"), "");
    ASSERT_TRUE(student.waitFor("event self-audio 0"));
    ASSERT_TRUE(teacher.waitFor("event status s1 2 1"));

    // A failing camera, then the camera unplugged: the teacher follows both.
    ASSERT_EQ(student.command("device-error 2"), "");
    ASSERT_TRUE(teacher.waitFor("event status s1 1 4"));
    const QString camera = state(student).value("camera").toString();
    ASSERT_FALSE(camera.isEmpty());
    ASSERT_EQ(student.command("hotplug remove camera " + camera), "");
    ASSERT_TRUE(teacher.waitFor("event status s1 1 3"));

    // Another student's mute of s1 is dropped by s1: only the teacher or an assistant counts.
    PeerProcess other;
    ASSERT_NO_FATAL_FAILURE(startPeer(other, "student", "s2"));
    ASSERT_EQ(other.command("mute s1 1"), "");
    ASSERT_EQ(teacher.command("mute-video s1 1"), "1");
    ASSERT_TRUE(student.waitFor("event self-video 1"));
    EXPECT_TRUE(student.pending("event self-audio").isEmpty());
}
