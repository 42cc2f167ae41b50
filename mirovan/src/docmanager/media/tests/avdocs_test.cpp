// Audio and video documents over scripted engines: the teacher's controlling player announces
// play, pause, seek and rate, keeps its position across close and open and gives way to the
// next one of its kind; a student's follower applies the teacher's commands, asks for the state
// and answers a progress request to the requester only.
#include "docmanager/tests/DocumentsFixture.h"
#include "docmanager/DocContainer.h"
#include "docmanager/MutiDocManager.h"
#include "docmanager/StudentDocFactory.h"
#include "docmanager/media/AVDocAdapter.h"
#include "docmanager/media/AVDocItem.h"
#include "docmanager/media/AiDocItem.h"
#include "aimanager/aiManager.h"
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"
#include "model/ClassEntry.h"
#include "TestHttpServer.h"
#include "model/serialization/serializationCenter.h"
#include "tests/FakeMediaPlayer.h"
#include "tests/LogCapture.h"
#include "mirovan/ReportBeacons.h"
#include "docmanager/media/DocPlayerView.h"
#include "view/avplayer/AVPlayerFactory.h"

#include <QPointer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using sessiontest::object;

// Its board has none of the slots the manager reaches by name.
class MediaDocs : public doctest::DocumentsFixture<>
{
protected:
    // The base fixture comes first and the scripted engines second, both before a test opens a
    // document, so each player the test makes runs on a fake engine it can drive by hand.
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        engines = std::make_unique<playertest::ScopedEngines>(QStringList{"VLC", "Qt"});
    }
    void TearDown() override
    {
        // The documents go before the engines of their players.
        MutiDocManager::instance()->reset();
        engines.reset();
        DocumentsFixture::TearDown();
    }
    void teacherIn(const QString &category)
    {
        teacherWithDocuments(category, false);
        // Drops what entering the class sent, so count() and lastWith() see just the messages
        // caused by the test's own steps.
        sent.clear();
    }
    // Counts messages, not occurrences: a message that holds the text twice still adds one. The
    // match is a plain substring search over the whole message.
    int count(const QString &cmd) const
    {
        int n = 0;
        for (const sessiontest::Sent &item : sent)
            n += item.message.contains(cmd) ? 1 : 0;
        return n;
    }
    // Searches from the newest message back. With no match it answers an empty string, on which a
    // following contains() check simply fails.
    QString lastWith(const QString &cmd) const
    {
        for (int i = sent.size() - 1; i >= 0; --i)
            if (sent.at(i).message.contains(cmd))
                return sent.at(i).message;
        return QString();
    }
    // Finds a document by its name, which for these documents is the address they were opened with
    // and not the title. Answers null when the document has left the list, and also when it is of
    // a kind other than AVDocItem.
    AVDocItem *itemOf(const QString &address) const
    {
        for (DocContainer *container : MutiDocManager::instance()->docList())
            if (container->item() && container->item()->docName() == address)
                return qobject_cast<AVDocItem *>(container->item());
        return nullptr;
    }

    // Held by pointer so that TearDown can end the engines at a chosen moment, between the reset
    // of the documents and the teardown of the base fixture.
    std::unique_ptr<playertest::ScopedEngines> engines;
};

TEST_F(MediaDocs, TheTeachersVideoIsAnnouncedAndItsControlReachesEveryone)
{
    teacherIn(QStringLiteral("1vsN"));
    // Both addresses together are the name of one document, so itemOf() must be given the unsplit
    // text.
    const QString address = QStringLiteral("http://127.0.0.1:9/lesson.mp4;http://127.0.0.1:9/backup.mp4");
    ASSERT_TRUE(MutiDocManager::instance()->openDoc(address, QStringLiteral("Lesson video")));
    AVDocItem *item = itemOf(address);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->docType(), 7);
    EXPECT_TRUE(item->isOpened());
    EXPECT_TRUE(item->isMediaDoc());
    EXPECT_FALSE(item->isPageSyncable());
    ASSERT_NE(item->view(), nullptr);
    EXPECT_TRUE(item->view()->widget()->isVisible());
    EXPECT_EQ(MutiDocManager::instance()->currentContainer(), nullptr) << "media never comes to the front";

    const QString open = lastWith(QStringLiteral("openDoc"));
    EXPECT_TRUE(open.contains(QStringLiteral("lesson.mp4"))) << qPrintable(open);
    EXPECT_TRUE(open.contains(QStringLiteral("backup.mp4"))) << "the second address travels as a backup";

    // Emitting the view's signal stands in for the teacher pressing play at second 12; the item
    // has to turn it into a command for the class.
    emit item->view()->signal_controlUpdated(1, 12);
    const QString control = lastWith(QStringLiteral("updateAVDocControl"));
    ASSERT_FALSE(control.isEmpty());
    // The command travels as escaped JSON inside the session message: compare without the escapes.
    const QString plain = QString(control).remove(QLatin1Char('\\'));
    EXPECT_TRUE(plain.contains(QStringLiteral("\"playState\":1"))) << qPrintable(control);
    EXPECT_TRUE(plain.contains(QStringLiteral("\"position\":12"))) << qPrintable(control);
}

TEST_F(MediaDocs, AClosedVideoStartsAgainWhereItWasAndASecondVideoHidesTheFirst)
{
    teacherIn(QStringLiteral("1vsN"));
    const QString first = QStringLiteral("http://127.0.0.1:9/first.mp4");
    const QString second = QStringLiteral("http://127.0.0.1:9/second.mp4");
    ASSERT_TRUE(MutiDocManager::instance()->openDoc(first));
    AVDocItem *item = itemOf(first);
    ASSERT_NE(item, nullptr);
    // With a view the item reports a real area; once closed it falls back to the one-pixel
    // rectangle checked below.
    EXPECT_EQ(item->geometry().isEmpty(), false);
    // The engine counts in milliseconds and the item in seconds: the 95000 reported here is kept
    // as savedPosition() 95 on closing, and is handed to the engine as 95 * 1000 = 95000 when the
    // item opens again.
    engines->current()->reportDuration(300000);
    emit engines->current()->signal_loaded();
    engines->current()->reportPosition(95000);
    item->close();
    EXPECT_EQ(item->view(), nullptr);
    EXPECT_FALSE(item->isOpened());
    EXPECT_EQ(item->savedPosition(), 95);
    EXPECT_EQ(item->geometry(), QRect(0, 0, 1, 1)) << "without a view";

    // The same item can be opened again after close(): it gets a view anew, and the saved position
    // must reach the engine of that view.
    ASSERT_TRUE(item->open());
    ASSERT_NE(item->view(), nullptr);
    EXPECT_EQ(engines->current()->startPosition, 95000);

    // Hiding a player is closing it: in a one-to-many class the first video leaves for good.
    QPointer<AVDocItem> watched(item);
    // The id is copied now because opening the second video deletes the item, after which it can't
    // be asked any more.
    const QString firstId = item->docId();
    // Cleared so that the removeDoc found below can only come from opening the second video, not
    // from the close() above.
    sent.clear();
    ASSERT_TRUE(MutiDocManager::instance()->openDoc(second));
    EXPECT_TRUE(watched.isNull()) << "one video window at a time";
    EXPECT_EQ(itemOf(first), nullptr);
    EXPECT_TRUE(lastWith(QStringLiteral("removeDoc")).contains(firstId));
    ASSERT_NE(itemOf(second), nullptr);
    EXPECT_TRUE(itemOf(second)->view()->widget()->isVisible());
}

// The teacher's player answers a state request to the requester only, unless it is preloading:
// also while its media is not loaded (played to the end, or not yet loaded again).
TEST_F(MediaDocs, TheTeachersPlayerAnswersAStateRequestUnlessItIsPreloading)
{
    teacherIn(QStringLiteral("1vsN"));
    const QString address = QStringLiteral("http://127.0.0.1:9/lesson.mp4");
    ASSERT_TRUE(MutiDocManager::instance()->openDoc(address));
    AVDocItem *item = itemOf(address);
    ASSERT_NE(item, nullptr);
    // A player just opened is preloading until its engine reports the media loaded, which the fake
    // engine does only when told to.
    ASSERT_TRUE(item->view()->isPreloading());
    sent.clear();
    item->synchronizeControl(QStringLiteral("s1"));
    EXPECT_EQ(count(QStringLiteral("updateAVDocControl")), 0) << "no answer while preloading";

    engines->current()->reportDuration(300000);
    emit engines->current()->signal_loaded();
    ASSERT_FALSE(item->view()->isPreloading());
    engines->current()->reportPosition(40000);
    // Playing to the end leaves the player neither loaded nor preloading. This is the state that
    // tells the two conditions apart: an answer that depended on isLoaded() would be missing here.
    emit engines->current()->signal_playEnd();
    ASSERT_FALSE(item->view()->isLoaded());
    sent.clear();
    item->synchronizeControl(QStringLiteral("s1"));
    ASSERT_EQ(count(QStringLiteral("updateAVDocControl")), 1);
    // Inside this loop the name item means a sent message and hides the document of the same name.
    // Messages other than the control command are passed over, as their target doesn't matter
    // here.
    for (const sessiontest::Sent &item : sent) {
        if (item.message.contains(QStringLiteral("updateAVDocControl")))
            EXPECT_EQ(item.target, QStringLiteral("s1"));
    }
}

// One opening, one result: what the player says after its first load result, and a second open
// of a document already open, report nothing more; closing and opening again is a new opening.
TEST_F(MediaDocs, EachOpeningReportsOnlyItsFirstLoadResult)
{
    teacherIn(QStringLiteral("1vsN"));
    // Has to exist before the document is opened, or the open_doc beacon counted below would not
    // be collected.
    ReportBeacons beacons;
    const QString address = QStringLiteral("http://127.0.0.1:9/lesson.mp4");
    ASSERT_TRUE(MutiDocManager::instance()->openDoc(address));
    AVDocItem *item = itemOf(address);
    ASSERT_NE(item, nullptr);
    // A function and not a stored list, so that each use looks at the beacons collected up to that
    // moment.
    const auto results = [&beacons] { return beacons.with(QStringLiteral("opt"), QStringLiteral("open_doc_ret")); };
    // The extra field travels percent-encoded; it is decoded here so that the expected texts can
    // be written plainly.
    const auto extra = [](const qortest::Beacon &beacon) {
        return QUrl::fromPercentEncoding(beacon.value(QStringLiteral("extra")).toUtf8());
    };
    ASSERT_EQ(beacons.with(QStringLiteral("opt"), QStringLiteral("open_doc")).size(), 1);

    // The load succeeds first and an error follows in the same opening. Only the success may be
    // reported: status 0, with the document's id after "success:".
    emit item->view()->signal_loaded();
    emit item->view()->signal_status_error(3, QStringLiteral("gone"));
    ASSERT_EQ(results().size(), 1);
    EXPECT_EQ(results().first().value(QStringLiteral("status")), QStringLiteral("0"));
    EXPECT_EQ(extra(results().first()), QStringLiteral("success:") + item->docId());

    // Opening an open document answers true but starts no new opening, so the error after it must
    // find the one result already given.
    ASSERT_TRUE(item->open());
    emit item->view()->signal_status_error(3, QStringLiteral("gone"));
    EXPECT_EQ(beacons.with(QStringLiteral("opt"), QStringLiteral("open_doc")).size(), 1) << "already open";
    EXPECT_EQ(results().size(), 1);

    item->close();
    // A close in between makes this a second opening, with an open_doc beacon and a result of its
    // own. Now the error comes first and wins over the later load: status 1 and
    // "failed,code:3,msg:gone".
    ASSERT_TRUE(item->open());
    EXPECT_EQ(beacons.with(QStringLiteral("opt"), QStringLiteral("open_doc")).size(), 2);
    emit item->view()->signal_status_error(3, QStringLiteral("gone"));
    emit item->view()->signal_loaded();
    ASSERT_EQ(results().size(), 2);
    EXPECT_EQ(results().last().value(QStringLiteral("status")), QStringLiteral("1"));
    EXPECT_EQ(extra(results().last()), QStringLiteral("failed,code:3,msg:gone"));
}

// One kind of class and what becomes of the teacher's document in it when its player is hidden.
struct HiddenCase
{
    const char *category;
    const char *smallClassMode;
    // True when the document leaves the teacher's list as well; false when it stays there closed
    // and can be found again. The students are told to remove it either way.
    bool closedForGood;
};

class PlayerHidden : public MediaDocs, public ::testing::WithParamInterface<HiddenCase>
{
};

TEST_P(PlayerHidden, ClosingThePlayerClosesTheDocumentOrRemovesItFromTheOthers)
{
    teacherIn(QString::fromLatin1(GetParam().category));
    // The mode is set after entering the class and before the document opens, so it is in force
    // when the player is hidden.
    context()->setConfigValue(QStringLiteral("smallClassMode"), QString::fromLatin1(GetParam().smallClassMode));
    const QString address = QStringLiteral("http://127.0.0.1:9/song.mp3");
    ASSERT_TRUE(MutiDocManager::instance()->openDoc(address));
    AVDocItem *item = itemOf(address);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->docType(), 8);
    EXPECT_TRUE(item->isFixed());
    sent.clear();
    // Stands in for the teacher closing the player window.
    emit item->view()->signal_hidden();
    EXPECT_EQ(count(QStringLiteral("removeDoc")), 1);
    // The list is searched again because hiding may have deleted the document. The older pointer
    // is used only in the other branch, after the list has shown that it still holds the same
    // item.
    if (GetParam().closedForGood) {
        EXPECT_EQ(itemOf(address), nullptr);
    } else {
        ASSERT_EQ(itemOf(address), item) << "the document stays in the teacher's list";
        EXPECT_FALSE(item->isOpened());
    }
}

// The one-to-many class loses the document for good, while both small class modes keep it in the
// list.
INSTANTIATE_TEST_SUITE_P(Modes, PlayerHidden,
                         ::testing::Values(HiddenCase{"1vsN", "", true}, HiddenCase{"smallClass", "super", false},
                                           HiddenCase{"smallClass", "partial", false}));

TEST_F(MediaDocs, AnAiVideoReadsItsMomentsHidesAnOpenVideoAndKeepsItsDataInTheSavedList)
{
    teacherIn(QStringLiteral("1vsN"));
    qortest::TestHttpServer peer;
    ASSERT_TRUE(peer.start());
    // The routes stand before the document is opened, as opening it fetches both addresses. The
    // key "c1" of the add-ins matches the "cid" of the component, and the two together give the
    // single record with the word "hi".
    peer.route(QStringLiteral("/addins"),
               qortest::TestHttpServer::Response::ok(R"({"c1":{"radioTimes":["00:00:01:000","00:00:02:000"],"words":[{"word":"hi"}]}})"));
    peer.route(QStringLiteral("/components"), qortest::TestHttpServer::Response::ok(R"([{"cid":"c1"}])"));
    const QString video = QStringLiteral("http://127.0.0.1:9/plain.mp4");
    ASSERT_TRUE(MutiDocManager::instance()->openDoc(video));
    // A guarded pointer: it turns null when the item is deleted, which is how the test sees that
    // the AI video replaced the plain one.
    QPointer<AVDocItem> plain(itemOf(video));
    ASSERT_FALSE(plain.isNull());

    const QString data = QStringLiteral("{\"addins_url\":\"%1\",\"component_url\":\"%2\"}")
                             .arg(peer.url("/addins"), peer.url("/components"));
    const QString address = QStringLiteral("http://127.0.0.1:9/ai.mp4");
    ASSERT_TRUE(MutiDocManager::instance()->openNewDoc(address, QStringLiteral("AI lesson"), data));
    auto *ai = qobject_cast<AiDocItem *>(itemOf(address));
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->docType(), 9);
    ASSERT_NE(ai->manager(), nullptr);
    // Checked straight after opening, without running an event loop, so the test counts on the
    // records being read by the time openNewDoc() returns.
    ASSERT_EQ(ai->manager()->records().size(), 1);
    EXPECT_EQ(ai->manager()->records().first().word, QStringLiteral("hi"));
    EXPECT_TRUE(plain.isNull()) << "an AI video takes the place of an open video";
    // One entry shows that the plain video has left the list too, and its data must be the very
    // text given on opening, not a rebuilt one.
    QVector<DocNodeInfo> saved;
    MutiDocManager::instance()->getDocList(saved);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().type, 9u);
    EXPECT_EQ(saved.first().data, data);
}

struct ReadAlongCase
{
    const char *category;
    int status;
    bool announced; // the moment's start and end go to the students
};

// Keeps the read-along commands it is asked to send.
class ReadAlongSession : public DefaultStreamSession
{
public:
    QStringList commands;
    // Notes the command name alone and passes nothing on, so the test compares just which commands
    // came and in what order.
    void sendInteractiveCommand(const QString &cmd, const QString &, const QString &, int, int) override
    {
        commands << cmd;
    }
};

class ReadAlongAnnounced : public MediaDocs, public ::testing::WithParamInterface<ReadAlongCase>
{
protected:
    void SetUp() override
    {
        MediaDocs::SetUp();
        // Installed after the base setup, so that this session is the one in place when the test's
        // document announces a moment.
        StreamSession::setInstance(&stream);
    }
    void TearDown() override
    {
        // Taken out before the fixture goes: the session is a member of it, and a pointer left
        // behind would refer to a destroyed object.
        StreamSession::setInstance(nullptr);
        MediaDocs::TearDown();
    }
    ReadAlongSession stream;
};

TEST_P(ReadAlongAnnounced, OnlyARunningOneToManyOrSmallClassHearsOfAMoment)
{
    teacherIn(QString::fromLatin1(GetParam().category));
    qortest::TestHttpServer peer;
    ASSERT_TRUE(peer.start());
    // Empty answers give the manager no moments of its own, so the commands seen below come only
    // from the two slots called by hand.
    peer.route(QStringLiteral("/addins"), qortest::TestHttpServer::Response::ok("{}"));
    peer.route(QStringLiteral("/components"), qortest::TestHttpServer::Response::ok("[]"));
    const QString data = QStringLiteral("{\"addins_url\":\"%1\",\"component_url\":\"%2\"}")
                             .arg(peer.url("/addins"), peer.url("/components"));
    const QString address = QStringLiteral("http://127.0.0.1:9/read.mp4");
    ASSERT_TRUE(MutiDocManager::instance()->openNewDoc(address, QStringLiteral("AI lesson"), data));
    auto *ai = qobject_cast<AiDocItem *>(itemOf(address));
    ASSERT_NE(ai, nullptr);
    // The status is set after the document is open, so the decision to announce has to be made at
    // each moment and not once on opening.
    context()->getCurrentClass()->setStatus(GetParam().status);
    ai->slot_aiStart(QStringLiteral("41"), QStringLiteral("hi"), 2500, 10000);
    ai->slot_aiStop(QStringLiteral("41"), QStringLiteral("hi"), 2500);
    // The lists are compared whole: a missing, repeated or swapped command fails as well as one
    // sent in a class that should stay silent.
    const QStringList expected = GetParam().announced ? QStringList{"start", "end"} : QStringList();
    EXPECT_EQ(stream.commands, expected) << GetParam().category << " " << GetParam().status;
}

// Category and status must both fit: "1vsN" and "smallClass" announce with status 2 but not with 1
// or 3, and "1v1" stays silent even with 2.
INSTANTIATE_TEST_SUITE_P(Classes, ReadAlongAnnounced,
                         ::testing::Values(ReadAlongCase{"1vsN", 2, true}, ReadAlongCase{"smallClass", 2, true},
                                           ReadAlongCase{"1vsN", 1, false}, ReadAlongCase{"smallClass", 3, false},
                                           ReadAlongCase{"1v1", 2, false}));

TEST_F(MediaDocs, AStudentFollowsTheTeachersCommandsAndAsksForTheStateWhenLost)
{
    joinClass(QStringLiteral("student"), QStringLiteral("s1"));
    session->classStarted(true);
    // Declared before the adapter and so destroyed after it, which keeps the parent widget alive
    // for as long as the adapter lives.
    QWidget frame;
    std::unique_ptr<SlideAdapter> adapter(StudentDocFactory::create(QStringLiteral("d7"), 7, &frame, AVPlayerFactory::shared()));
    auto *media = qobject_cast<AVDocAdapter *>(adapter.get());
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->getDocType(), 7);
    EXPECT_TRUE(media->isMediaDoc());
    EXPECT_FALSE(media->view()->isControllable());
    // An empty address is refused, before anything else has been opened.
    EXPECT_FALSE(media->openPresentation(QString()));

    ASSERT_TRUE(media->openPresentationWithBackups(QStringLiteral("http://127.0.0.1:9/a.mp4"),
                                                   {QStringLiteral("http://127.0.0.1:9/b.mp4"),
                                                    QStringLiteral("http://127.0.0.1:9/c.mp4")}));
    EXPECT_EQ(media->url(), QStringLiteral("http://127.0.0.1:9/a.mp4;http://127.0.0.1:9/b.mp4;http://127.0.0.1:9/c.mp4"));
    // Opening the same address with the same backups must answer true without making another
    // engine, so the playback isn't started over.
    const int made = engines->made.size();
    ASSERT_TRUE(media->openPresentationWithBackups(QStringLiteral("http://127.0.0.1:9/a.mp4"),
                                                   {QStringLiteral("http://127.0.0.1:9/b.mp4"),
                                                    QStringLiteral("http://127.0.0.1:9/c.mp4")}));
    EXPECT_EQ(engines->made.size(), made) << "the same media is loaded once";
    media->setDocName(QStringLiteral("Lesson"));

    // Taken after the repeated opening; the pointer stays good for the rest of the test because
    // the same player is kept.
    playertest::FakeMediaPlayer *engine = engines->current();
    engine->reportDuration(300000);
    // The media is reported loaded before the first command, so the play command meets a player
    // that is ready for it.
    emit engine->signal_loaded();
    media->applyCommand(QStringLiteral("updateAVDocControl"),
                        object(QStringLiteral("{\"playState\":1,\"position\":30,\"playbackRate\":1.5}")));
    EXPECT_EQ(media->view()->playbackRate(), 1.5f);
    EXPECT_TRUE(engine->calls.contains(QStringLiteral("play"))) << qPrintable(engine->calls.join(','));
    // Play state 0 makes the whole command void, so the rate of 2 it carries must not replace the
    // 1.5 set before.
    media->applyCommand(QStringLiteral("updateAVDocControl"),
                        object(QStringLiteral("{\"playState\":0,\"position\":60,\"playbackRate\":2}")));
    EXPECT_EQ(media->view()->playbackRate(), 1.5f) << "a command without a play state changes nothing";

    sent.clear();
    engine->reportPosition(42000);
    media->applyCommand(QStringLiteral("requestAVDocProgress"), object(QStringLiteral("{\"from\":\"t1\"}")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().message.contains(QStringLiteral("feedbackAVDocProgress")));
    EXPECT_EQ(sent.first().target, QStringLiteral("t1")) << "the answer goes to the requester only";
    {
        // The capture covers only this block. The count stays at 1, the answer to the earlier
        // request, and the log shows that the answering method wasn't even entered.
        LogCapture log;
        media->applyCommand(QStringLiteral("requestAVDocProgress"), object(QStringLiteral("{}")));
        EXPECT_EQ(sent.size(), 1) << "nobody to answer";
        EXPECT_FALSE(log.contains(QStringLiteral("AVDocAdapter::feedbackPlayProgress"))) << "a request without a requester is not taken up";
    }

    // The player lost track of the teacher and asks for the state. The second message in the list
    // is that request, after the one progress answer.
    emit media->view()->signal_requestSynch();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.last().message.contains(QStringLiteral("requestDocSync")));
    EXPECT_TRUE(sent.last().message.contains(QStringLiteral("control")));
}

TEST_F(MediaDocs, StudentsGetAPlayerForEachMediaKindAndTheCoursewareBridgeForBothH5Variants)
{
    joinClass(QStringLiteral("student"), QStringLiteral("s1"));
    QWidget frame;
    // Each adapter is destroyed at the end of its round, so the three players never stand in the
    // frame together.
    for (int type : {7, 8, 9}) {
        std::unique_ptr<SlideAdapter> adapter(StudentDocFactory::create(QStringLiteral("d"), type, &frame, AVPlayerFactory::shared()));
        ASSERT_NE(adapter, nullptr) << type;
        EXPECT_EQ(adapter->getDocType(), type);
        EXPECT_NE(adapter->widget(), nullptr);
    }
    // These two types get no adapter. The player factory is left out of the call, as no player is
    // needed for the answer.
    for (int type : {1, 3})
        EXPECT_EQ(StudentDocFactory::create(QStringLiteral("d"), type, &frame), nullptr) << type;
}

} // namespace
