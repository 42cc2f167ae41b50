// A teacher's and a student's client, each a classroom peer, over the Node signalling peer and
// the loopback business server: the teacher's seat bar mutes, unmutes, authorises and rewards
// the student; the student's client applies each and the teacher's seat follows.
#include "classroom-peer/PeerFixture.h"

namespace {

using qortest::PeerProcess;

class SeatPeers : public qortest::PeerFixture
{
protected:
    void startPeer(PeerProcess &peer, const QString &role, const QString &id)
    {
        PeerFixture::startPeer(peer, role, id, {"t1 teacher", "s1 student"});
    }
};

TEST_F(SeatPeers, TheTeachersSeatBarActsOnTheStudentsClientAndFollowsIt)
{
    PeerProcess teacher, student;
    ASSERT_NO_FATAL_FAILURE(startPeer(teacher, "teacher", "t1"));
    ASSERT_NO_FATAL_FAILURE(startPeer(student, "student", "s1"));
    ASSERT_EQ(student.command("publish"), "");
    ASSERT_EQ(teacher.command("seat s1"), "");
    EXPECT_EQ(state(teacher, "seat-state s1").value("user").toString(), "s1") << "the seat reads back its user";

    ASSERT_EQ(teacher.command("seat-click s1 controlMicButton"), "");
    ASSERT_TRUE(student.waitFor("event self-audio 1"));
    ASSERT_TRUE(teacher.waitFor("event status s1 2 2"));
    EXPECT_TRUE(qortest::waitUntil([&] { return state(teacher, "seat-state s1").value("mic") == "closed"; }, 10000));
    ASSERT_EQ(teacher.command("seat-click s1 controlMicButton"), "");
    ASSERT_TRUE(student.waitFor("event self-audio 0"));
    EXPECT_TRUE(qortest::waitUntil([&] { return state(teacher, "seat-state s1").value("mic") == "open"; }, 10000));

    ASSERT_EQ(teacher.command("seat-click s1 authorizeButton"), "");
    ASSERT_TRUE(student.waitFor("event own-authorized 1"));
    EXPECT_TRUE(state(student, "own-state").value("authorized").toBool());
    EXPECT_TRUE(qortest::waitUntil([&] { return state(teacher, "seat-state s1").value("authorized").toBool(); }, 10000));

    // The reward reaches the business service, and its award message the room: the teacher's
    // seat and the student's own count follow at once, without asking the service again.
    const auto requests = [&](const char *ending) {
        int count = 0;
        for (const qortest::BusinessServer::Request &request : business.requests())
            count += request.path.endsWith(ending);
        return count;
    };
    // Each client asks for the class's counts when it joins and each seat once for its user's:
    // all four answers are in before the click.
    ASSERT_EQ(student.command("seat s1"), "");
    ASSERT_TRUE(qortest::waitUntil([&] { return requests("/award") == 4; }, 10000));
    ASSERT_EQ(teacher.command("seat-click s1 rewardButton"), "");
    EXPECT_TRUE(qortest::waitUntil([&] { return requests("/new/award") == 1; }, 10000));
    const int reads = requests("/award");
    for (PeerProcess *peer : {&teacher, &student}) {
        EXPECT_TRUE(qortest::waitUntil([&] { return state(*peer, "seat-state s1").value("stars").toInt() == 1; }, 10000));
        EXPECT_EQ(state(*peer, "seat-state s1").value("count").toString(), "1");
    }
    EXPECT_EQ(requests("/award"), reads);
}

} // namespace
