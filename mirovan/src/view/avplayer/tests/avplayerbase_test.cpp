// Opening, engine change, recovery and synchronisation of the player view base, seen through
// the audio player bar over scripted engines.
#include "ViewFixture.h"
#include "tests/LogCapture.h"
#include "adapter/business/HostUrlCenter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "report-sink/ReportSink.h"
#include "model/RunTimeState.h"
#include "view/popup/mediaplayer/ChangeMediaPlayerPopupView.h"

#include <QSignalSpy>
#include <QSlider>
#include <thread>
#include <atomic>

using namespace playertest;

namespace {

class PlayerViewBase : public ViewFixture
{
};

TEST_F(PlayerViewBase, AddressesSplitAtSemicolonsAndTheRememberedHostIsPreferred)
{
    scripted();
    auto view = audioView(true);
    {
        // The capture lives in its own block, so it ends before the openings that succeed.
        LogCapture log;
        EXPECT_FALSE(view->open(""));
        // Two semicolons give nothing but empty parts, which counts the same as no address.
        EXPECT_FALSE(view->open(";;"));
        EXPECT_TRUE(log.contains("-- media url is empty"));
    }
    EXPECT_TRUE(view->open("http://a.x/m.mp3;;http://b.y/m.mp3"));
    EXPECT_EQ(view->addresses().size(), 2);
    EXPECT_EQ(view->addressIndex(), 0);
    // The engine gets the current address alone; the view keeps the others for later failures.
    EXPECT_EQ(engine()->playlist, QStringList{"http://a.x/m.mp3"});

    // The remembered host is a runtime value of the context, so it acts across views: one view
    // stores it and the next one reads it when it opens its media.
    ClientContext::instance()->setRuntimeValue("firstVodUrlHost", "b.y");
    auto second = audioView(true);
    second->open("http://a.x/m.mp3;http://b.y/m.mp3");
    EXPECT_EQ(second->addressIndex(), 1);
    ClientContext::instance()->setRuntimeValue("firstVodUrlHost", "B.Y");
    auto third = audioView(true);
    third->open("http://a.x/m.mp3;http://b.y/m.mp3");
    EXPECT_EQ(third->addressIndex(), 0) << "the host is matched in its own letter case";

    // A loaded media remembers the last three labels of its host.
    auto fourth = audioView(true);
    openLoaded(*fourth, "http://cdn1.media.example.org/m.mp3;http://b.y/m.mp3");
    // The host has four labels, cdn1.media.example.org; the first is dropped and media.example.org
    // is kept. It replaces the value set above.
    EXPECT_EQ(ClientContext::instance()->getRuntimeValue("firstVodUrlHost"), "media.example.org");
}

TEST_F(PlayerViewBase, ResourceErrorsSwitchEnginesThenWalkTheAddresses)
{
    scripted();
    auto view = audioView(true);
    view->open("http://a/m.mp3;http://b/m.mp3;http://c/m.mp3");
    // The guarded pointer turns null when the view destroys the engine. After an error the change
    // may still be pending when emit returns, so the tests wait for that null before they look at
    // the new engine.
    QPointer<FakeMediaPlayer> vlc = engine();
    EXPECT_EQ(vlc->playerType(), "VLC");
    LogCapture log;
    emit vlc->signal_error(QMediaPlayer::ResourceError, "mediaNetworkError");
    ASSERT_TRUE(qortest::waitUntil([&] { return vlc.isNull(); }));
    EXPECT_EQ(engine()->playerType(), "Qt");
    // A change of engine tries the same address again; the walk to the next address starts only
    // once the second engine has failed as well.
    EXPECT_EQ(engine()->playlist, QStringList{"http://a/m.mp3"});
    EXPECT_TRUE(log.contains("AVPlayerBaseView::changeCorePlayer"));
    EXPECT_TRUE(log.contains("AVPlayerBaseView::autoHandleError: ResourceError")) << "the error is logged by name";

    // The path of the three addresses is a on VLC, a on Qt, then b and c, each next address being
    // set before emit returns.
    for (const char *next : {"http://b/m.mp3", "http://c/m.mp3"}) {
        FakeMediaPlayer *qt = engine();
        emit qt->signal_error(QMediaPlayer::ResourceError, "mediaNetworkError");
        EXPECT_EQ(engine()->playlist, QStringList{next});
    }
    emit engine()->signal_error(QMediaPlayer::ResourceError, "mediaNetworkError");
    // After the last address the index goes back to 0, so a retry starts at the first address
    // again, and the user is asked through the hint.
    EXPECT_EQ(view->addressIndex(), 0);
    EXPECT_EQ(view->hintKey(), "mediaNetworkError");
    EXPECT_EQ(hintButton(view.get())->text(), "Retry");
}

TEST_F(PlayerViewBase, WithOneAddressFailuresAlternateBetweenChangeAndHint)
{
    scripted();
    auto view = audioView(true);
    view->open("http://a/m.mp3");
    QPointer<FakeMediaPlayer> first = engine();
    emit first->signal_error(QMediaPlayer::FormatError, "mediaFileError");
    ASSERT_TRUE(qortest::waitUntil([&] { return first.isNull(); }));
    QPointer<FakeMediaPlayer> qt = engine();
    emit qt->signal_error(QMediaPlayer::FormatError, "mediaFileError");
    // A pending change would run here, so an unchanged engine below means that none was started.
    QCoreApplication::processEvents();
    EXPECT_EQ(engine(), qt.data()) << "the other engine asks the user";
    // The hint tells of a network error although the engine reported a file error: after both
    // engines have failed, the key of the single error is not passed on.
    EXPECT_EQ(view->hintKey(), "mediaNetworkError");
    // After the hint the Qt engine counts as the initial one: the next failure switches back.
    emit qt->signal_error(QMediaPlayer::FormatError, "mediaFileError");
    ASSERT_TRUE(qortest::waitUntil([&] { return qt.isNull(); }));
    EXPECT_EQ(engine()->playerType(), "VLC");
}

TEST_F(PlayerViewBase, ALargeClassWithoutTheBackupStreamPlaysOnZegoAndRetriesInsteadOfChanging)
{
    scripted({"VLC", "Qt", "Zego"});
    ClientContext::instance()->setClassMode("largeClass");
    // The mode is set by name but read back as a number, and largeClass is 3. The check makes sure
    // the name was understood, since the choice of engine depends on it.
    ASSERT_EQ(ClientContext::instance()->getClassMode(), 3);
    auto view = audioView(true);
    view->open("http://a/m.mp3");
    FakeMediaPlayer *zego = engine();
    EXPECT_EQ(zego->playerType(), "Zego");
    EXPECT_FALSE(zego->muted) << "never muted for preloading in a large class";
    LogCapture log;
    // Several failures in a row, each followed by a pass of the event loop, because with the other
    // engines the change can come at the first or at a later failure.
    for (int i = 0; i < 3; ++i) {
        emit zego->signal_error(QMediaPlayer::ResourceError, "");
        QCoreApplication::processEvents();
    }
    // The same object is still in use, not merely another engine of the same type.
    EXPECT_EQ(engine(), zego);
    EXPECT_FALSE(log.contains("AVPlayerBaseView::changeCorePlayer"));
    EXPECT_EQ(view->hintKey(), "mediaNetworkError");
    EXPECT_EQ(hintButton(view.get())->text(), "Retry");
}

TEST_F(PlayerViewBase, TheTwentyFirstEqualReportIsAStall)
{
    scripted();
    auto master = audioView(true);
    openLoaded(*master, "http://a/m.mp3");
    master->play();
    QSignalSpy control(master.get(), &AVPlayerBaseView::signal_controlUpdated);
    // This report sets the position and does not count as an equal one. The loop then adds twenty
    // equal reports, which are still tolerated; the next one is the twenty-first.
    engine()->reportPosition(10000);
    for (int i = 0; i < 20; ++i)
        engine()->reportPosition(10000);
    EXPECT_TRUE(master->hintKey().isEmpty());
    engine()->reportPosition(10000);
    EXPECT_EQ(master->hintKey(), "mediaNetworkError");
    // A stall also pauses the engine, so it does not go on behind the hint.
    EXPECT_EQ(engine()->state(), QMediaPlayer::PausedState);

    // Standing still for three to twenty reports and moving again: the master reports.
    control.clear();
    engine()->play();
    // Starting the engine again can itself send a report, which must not be mistaken for the one
    // expected after the stand-still.
    control.clear();
    // The first of the four moves the position from 10000 to 12000, so three equal reports remain,
    // the least that count as standing still.
    for (int i = 0; i < 4; ++i)
        engine()->reportPosition(12000);
    engine()->reportPosition(13000);
    ASSERT_EQ(control.count(), 1);
    EXPECT_EQ(control.at(0).at(1).toInt(), 13);
    EXPECT_TRUE(master->hintKey().isEmpty()) << "a moving position clears the hint";
}

TEST_F(PlayerViewBase, AFollowerThatStoodStillAsksForTheStateOnceItMovesAgain)
{
    scripted();
    auto follower = audioView(false);
    QSignalSpy synch(follower.get(), &AVPlayerBaseView::signal_requestSynch);
    QSignalSpy control(follower.get(), &AVPlayerBaseView::signal_controlUpdated);
    openLoaded(*follower, "http://a/m.mp3");
    engine()->play();
    // Loading makes a follower ask for the state too; those requests are dropped so that only the
    // ones from standing still are counted.
    synch.clear();

    // Two equal reports are not yet a stand-still.
    engine()->reportPosition(12000);
    engine()->reportPosition(12000);
    engine()->reportPosition(12000);
    engine()->reportPosition(13000);
    // Three equal reports are; the next moving one asks for the state a second later.
    for (int i = 0; i < 4; ++i)
        engine()->reportPosition(14000);
    engine()->reportPosition(15000);
    // A request from the two equal reports would have been due first.
    ASSERT_TRUE(qortest::waitUntil([&] { return synch.count() >= 1; }));
    EXPECT_EQ(synch.count(), 1);
    EXPECT_TRUE(control.isEmpty()) << "a follower never sends its own state";
}

TEST_F(PlayerViewBase, AMasterStartingAgainFromTheEndReportsPositionZero)
{
    scripted();
    auto master = audioView(true);
    openLoaded(*master, "http://a/m.mp3", 60000);
    master->play();
    // The position stands at the full duration of 60 seconds when the engine stops, so the stop is
    // reported with 60.
    engine()->reportPosition(60000);
    QSignalSpy control(master.get(), &AVPlayerBaseView::signal_controlUpdated);
    engine()->stop();
    ASSERT_EQ(control.count(), 1);
    EXPECT_EQ(control.last(), (QVariantList {int(QMediaPlayer::StoppedState), 60}));
    // The slot is called by its name through Qt's meta-object system, which works whatever its
    // access level.
    QMetaObject::invokeMethod(master.get(), "togglePlay");
    ASSERT_EQ(control.count(), 2);
    // The position still known is the 60 of the end. Reporting it would send the followers to the
    // end, so the new start is reported with 0.
    EXPECT_EQ(control.last(), (QVariantList {int(QMediaPlayer::PlayingState), 0}));
}

TEST_F(PlayerViewBase, AFollowerAsksForTheStateWhenItsSeekMissed)
{
    scripted();
    auto follower = audioView(false);
    QSignalSpy synch(follower.get(), &AVPlayerBaseView::signal_requestSynch);
    follower->open("http://a/m.mp3");
    // The order comes before the media is loaded and is not carried out later. The request for the
    // state once loading ends makes up for it.
    follower->play(true, 120);
    EXPECT_TRUE(engine()->seeks.isEmpty()) << "still loading: nothing";
    engine()->reportDuration(300000);
    emit engine()->signal_loaded();
    ASSERT_EQ(synch.count(), 1) << "loaded: asks for the state";

    follower->play(true, 120);
    // The order gives seconds and the engine gets milliseconds: 120 becomes 120000.
    EXPECT_EQ(engine()->seeks.last(), 120000);
    LogCapture log;
    engine()->reportPosition(119600);
    EXPECT_FALSE(log.contains("request sync due to fail to seek")) << "400 ms away is close enough";
    follower->play(true, 150);
    // The position is 600 ms past the wanted 150000. The 400 ms above were accepted and this is
    // not, so the limit lies between the two.
    engine()->reportPosition(150600);
    EXPECT_TRUE(log.contains("request sync due to fail to seek"));
    // The log line comes with the report, but the request itself goes out later, so it is waited
    // for. It is the second one, after the one at loading.
    ASSERT_TRUE(qortest::waitUntil([&] { return synch.count() == 2; }));
}

TEST_F(PlayerViewBase, APreloadPlaysMutedAndEndsPaused)
{
    scripted();
    auto view = audioView(false);
    view->open("http://a/m.mp3");
    EXPECT_TRUE(view->isPreloading());
    // A follower's engine starts playing at once to load the media, and is muted so that nobody
    // hears it.
    EXPECT_TRUE(engine()->muted);
    EXPECT_EQ(engine()->state(), QMediaPlayer::PlayingState);
    // Asked to pause while preloading and playing: keeps playing muted until loaded.
    view->play(false, 0);
    // Pausing now would interrupt the loading that the muted playing is there for, so the order
    // has no effect on the engine yet.
    EXPECT_EQ(engine()->state(), QMediaPlayer::PlayingState);
    engine()->reportDuration(60000);
    emit engine()->signal_loaded();
    EXPECT_EQ(engine()->state(), QMediaPlayer::PausedState);
    EXPECT_FALSE(view->isPreloading());
    // The first real order to play has to undo the muting of the preload as well, or the follower
    // would play in silence.
    view->play(true, 5);
    EXPECT_FALSE(engine()->muted);
    EXPECT_EQ(engine()->state(), QMediaPlayer::PlayingState);
}

TEST_F(PlayerViewBase, SeeksAreClampedAndAKnownDurationIsKept)
{
    scripted();
    auto view = audioView(true);
    openLoaded(*view, "http://a/m.mp3", 60000);
    QMetaObject::invokeMethod(view.get(), "seek", Q_ARG(int, -5));
    EXPECT_EQ(engine()->seeks.last(), 0);
    // The slot takes seconds: 500 lies past the end and is cut to the 60 seconds of the media,
    // 60000 ms, just as -5 became 0.
    QMetaObject::invokeMethod(view.get(), "seek", Q_ARG(int, 500));
    EXPECT_EQ(engine()->seeks.last(), 60000);
    // A duration of 0 does not replace the known one. If it did, the next seek would be cut to 0
    // instead of 60000.
    engine()->reportDuration(0);
    QMetaObject::invokeMethod(view.get(), "seek", Q_ARG(int, 500));
    EXPECT_EQ(engine()->seeks.last(), 60000);
    view->setPlaybackRate(1.5f);
    EXPECT_EQ(engine()->rates, (QVector<double>{1.0, 1.5}));
}

TEST_F(PlayerViewBase, TheDisplayWaitsForTheStartPositionAndShowsHoursForLongMedia)
{
    scripted();
    auto view = audioView(true);
    openLoaded(*view, "http://a/m.mp3", 3600000);
    view->play();
    view->setStartPosition(30);
    auto *slider = view->findChild<QSlider *>("audioPlayerSlider");
    // The labels are collected once, while their texts are read anew at each call, so the lambda
    // shows the current display.
    const QList<QLabel *> labels = view->findChildren<QLabel *>();
    auto texts = [&] {
        QStringList all;
        for (QLabel *label : labels)
            all << label->text();
        return all;
    };
    // From 3600 seconds on the time has an hours part, and the elapsed time takes the same form,
    // as 00:00:31 shows below.
    EXPECT_TRUE(texts().contains("01:00:00"));
    engine()->reportPosition(20000);
    engine()->reportPosition(30000);
    // Neither 20 nor 30 seconds moves the slider: a position has to be past the start position of
    // 30, not merely equal to it. The report of 31 is the first one shown.
    EXPECT_EQ(slider->value(), 0);
    engine()->reportPosition(31000);
    EXPECT_EQ(slider->value(), 31);
    EXPECT_TRUE(texts().contains("00:00:31"));
}

TEST_F(PlayerViewBase, RetryOnlyActsOnTheRetryButtonAndAFailedDownloadKeepsTheEngine)
{
    scripted();
    auto view = audioView(true);
    view->open("http://a/m.mp3");
    FakeMediaPlayer *first = engine();
    emit first->signal_error(QMediaPlayer::AccessDeniedError, "mediaFileError");
    // With access denied the hint offers Ok, not Retry, and the text on this button decides what
    // onRetry does.
    EXPECT_EQ(hintButton(view.get())->text(), "Ok");
    // Opening has already recorded this add call, so the record is emptied before the retry is
    // judged.
    first->calls.clear();
    QMetaObject::invokeMethod(view.get(), "onRetry");
    EXPECT_FALSE(first->calls.contains("add http://a/m.mp3"));

    QMetaObject::invokeMethod(view.get(), "onMediaDownloadFailed", Q_ARG(int, 7), Q_ARG(QString, "gone"));
    EXPECT_EQ(hintText(view.get()), "Sorry, failed to download the media");
    EXPECT_EQ(hintButton(view.get())->text(), "Retry");
    QMetaObject::invokeMethod(view.get(), "onRetry");
    // A failed download is no failure of the engine, so the retry adds the same address to the
    // same engine again.
    EXPECT_EQ(engine(), first);
    EXPECT_TRUE(first->calls.contains("add http://a/m.mp3"));
}

TEST_F(PlayerViewBase, FramesReachTheProviderCopiedAndTurningThemOffWaitsForAFrameInProgress)
{
    scripted();
    auto view = audioView(true);
    view->open("http://a/m.mp3");
    QWidget shown;
    shown.resize(64, 64);
    shown.show();
    // Makes the base's stored frame readable for the test. The mutex is held while the bytes are
    // copied, because the decoder thread can replace the frame at the same moment.
    struct Provider : WindowSnapShotProvider
    {
        QByteArray frame()
        {
            QMutexLocker lock(&m_mutex);
            return m_overlayFrame ? QByteArray(reinterpret_cast<const char *>(m_overlayFrame->data),
                                               int(m_overlayFrame->byteLength))
                                  : QByteArray();
        }
    } provider;
    provider.attachWidget(&shown);
    provider.start();
    view->setSnapshotProvider(&provider);
    EXPECT_TRUE(engine()->calls.contains("frames 1 4"));
    engine()->play();

    // Both values are shared with the decoder thread, hence the atomics.
    std::atomic<bool> stop{false};
    std::atomic<int> emitted{0};
    FakeMediaPlayer *core = engine();
    std::thread decoder([&] {
        for (unsigned char n = 0; !stop; ++n) {
            // One frame is 16 * 8 * 4 = 512 bytes. Setting the lowest bit means a frame never
            // holds zeros, even when the counter wraps round, so a zero in the provider would come
            // from the wiped buffer.
            QByteArray pixels(16 * 8 * 4, char(n | 1));
            // The buffer is wiped as soon as emit returns, so the view has to copy the pixels
            // during the emit; a pointer kept for later would show zeros.
            emit core->signal_outputVideoData(pixels.constData(), 16, 8, 4);
            pixels.fill(0); // the buffer is the decoder's again
            ++emitted;
        }
    });
    // From here to the join the checks are EXPECT and not ASSERT: an early return would destroy a
    // thread that is still joinable, which ends the whole program.
    EXPECT_TRUE(qortest::waitUntil([&] { return !provider.frame().isEmpty(); }));
    const QByteArray copied = provider.frame();
    EXPECT_TRUE(!copied.isEmpty() && copied.at(0) != 0) << "the provider holds a copy, not the decoder's buffer";
    // When this call returns, no frame may still be on its way to the provider. The frame read
    // right after it is therefore the last one, and later emissions are compared with it.
    view->setSnapshotProvider(nullptr);
    const QByteArray after = provider.frame();
    // The decoder goes on emitting: a hundred more frames, and the provider's copy is unchanged.
    const int emittedAtOff = emitted;
    EXPECT_TRUE(qortest::waitUntil([&] { return emitted > emittedAtOff + 100; }));
    EXPECT_EQ(provider.frame(), after) << "no frame arrives once frames are off";
    stop = true;
    // The thread uses the engine and the local counters, so it has to end before they are
    // destroyed.
    decoder.join();
    EXPECT_TRUE(engine()->calls.contains("frames 0 4"));
}

TEST_F(PlayerViewBase, AResumedErrorResynchronisesAndOutsideTheRoomWaitsForTheReconnect)
{
    scripted();
    struct Case
    {
        const char *name;
        bool controllable;
        bool loaded;
        bool inRoom;
        int synchs;          // requests for the state after the resume
        int controls;        // state reports at the resume
        int controlsOnline;  // state reports at the following reconnect
    };
    // A loaded follower asks for the state at once, while a master sends its own. A master out of
    // the room keeps the report until the connection is back. A view still loading does neither,
    // whatever its role.
    const QList<Case> cases {
        {"loaded follower", false, true, true, 1, 0, 0},
        {"follower still loading", false, false, true, 0, 0, 0},
        {"master in the room", true, true, true, 0, 1, 0},
        {"master out of the room", true, true, false, 0, 0, 1},
        {"master still loading", true, false, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientContext::instance()->getRunTimeState()->setInRoom(c.inRoom);
        auto view = audioView(c.controllable);
        if (c.loaded)
            openLoaded(*view, "http://a/m.mp3");
        else
            ASSERT_TRUE(view->open("http://a/m.mp3"));
        engine()->reportPosition(42000);
        // The spies start after loading, so the request a follower makes once its media is loaded
        // is not counted as one from the resume.
        QSignalSpy synch(view.get(), &AVPlayerBaseView::signal_requestSynch);
        QSignalSpy control(view.get(), &AVPlayerBaseView::signal_controlUpdated);
        emit engine()->signal_errorResumed(3);
        EXPECT_EQ(view->statusText(), "error 3 resumed");
        EXPECT_EQ(synch.count(), c.synchs);
        ASSERT_EQ(control.count(), c.controls);
        if (c.controls)
            EXPECT_EQ(control.at(0).at(1).toInt(), 42);
        control.clear();
        // The room state is not set again before this, so the reconnect signal alone releases the
        // pending report. The second signal shows that the report is forgotten once sent.
        emit NotificationCenter::instance()->signal_networkReconnected();
        emit NotificationCenter::instance()->signal_networkReconnected();
        ASSERT_EQ(control.count(), c.controlsOnline) << "a pending report goes out once";
        if (c.controlsOnline)
            EXPECT_EQ(control.at(0).at(1).toInt(), 42);
    }
}

TEST_F(PlayerViewBase, TheEnginePromptShowsItselfOnlyAtTheFirstActivation)
{
    scripted();
    auto view = audioView(true);
    auto *popup = view->findChild<ChangeMediaPlayerPopupView *>();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
    // The activation is sent by hand, so the test does not depend on the window system giving the
    // view the focus.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(view.get(), &activate);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_NE(popup->hideTimerId(), 0) << "the showing time runs";
    popup->hide();
    // The same event again: the view remembers that the prompt has been shown, so hiding it is
    // final as far as activations go.
    QCoreApplication::sendEvent(view.get(), &activate);
    EXPECT_FALSE(popup->isVisible());

    // The prompt's link changes the engine by the user's hand.
    view->open("http://a/m.mp3");
    QPointer<FakeMediaPlayer> vlc = engine();
    LogCapture log;
    emit popup->signal_changeMediaPlayer();
    // No waiting here: a change asked for by the user is complete when the signal returns, unlike
    // the change after an error.
    EXPECT_TRUE(vlc.isNull());
    EXPECT_EQ(engine()->playerType(), "Qt");
    EXPECT_TRUE(log.contains("AVPlayerBaseView::changeCorePlayer"));
}

TEST_F(PlayerViewBase, EngineChangesAreReportedAsAutomaticOrByTheUser)
{
    scripted();
    qortest::ReportSink sink;
    ASSERT_TRUE(sink.start());
    // Both report addresses lead to the local sink, so a report is received whichever line is in
    // use.
    context()->setConfigValue("reportServerUrl", sink.lineUrl(0));
    context()->setConfigValue("reportServerUrlbackup", sink.lineUrl(1));
    HostUrlCenter::instance()->changeLineManually("reportServerUrl", false);
    auto view = audioView(true);
    view->open("http://a/m.mp3");
    // The error takes the engine from VLC to Qt by itself, and the user's slot then takes it back.
    // This gives one report of each kind, with from and to exchanged.
    emit engine()->signal_error(QMediaPlayer::ResourceError, "mediaNetworkError");
    ASSERT_TRUE(qortest::waitUntil([&] { return engine()->playerType() == "Qt"; }));
    QMetaObject::invokeMethod(view.get(), "onChangeCorePlayerByUser");
    EXPECT_EQ(engine()->playerType(), "VLC");

    struct Case
    {
        const char *subopt;
        const char *code;
        const char *from;
        const char *to;
    };
    const QList<Case> cases {
        {"auto_change_player", "1033", "VLC", "QT"},
        {"manual_change_player", "1034", "QT", "VLC"},
    };
    // Gives the first report of the kind, or an empty one while none has arrived; the empty raw
    // query is what the wait below tests for.
    const auto withSubopt = [&](const char *subopt) {
        for (const qortest::Beacon &beacon : sink.beacons())
            if (beacon.value("subopt") == subopt)
                return beacon;
        return qortest::Beacon();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subopt);
        // Reports arrive over the network some time after the change, and their order does not
        // matter, since each is looked up by its kind.
        ASSERT_TRUE(sink.waitFor([&](const QList<qortest::Beacon> &) { return !withSubopt(c.subopt).rawQuery.isEmpty(); }));
        const qortest::Beacon beacon = withSubopt(c.subopt);
        EXPECT_EQ(beacon.value("opt"), "key_tip");
        EXPECT_EQ(beacon.value("code"), c.code);
        EXPECT_EQ(beacon.value("from_player"), c.from);
        EXPECT_EQ(beacon.value("to_player"), c.to);
        EXPECT_EQ(beacon.value("in_classroom"), "false");
    }
}

TEST_F(PlayerViewBase, AnOpenWhileLoadingIsRefusedAndHttpCanBeForced)
{
    scripted();
    auto view = audioView(true);
    ASSERT_TRUE(view->open("https://a/m.mp3"));
    EXPECT_EQ(engine()->playlist, QStringList{"https://a/m.mp3"});
    {
        LogCapture log;
        // The engine has not reported the first media as loaded, so the view still counts as
        // loading and refuses even a valid address.
        EXPECT_FALSE(view->open("https://b/m.mp3"));
        EXPECT_TRUE(log.contains("-- is loading, cannot open another new media"));
    }
    EXPECT_EQ(engine()->playlist, QStringList{"https://a/m.mp3"}) << "the loading media stays";

    context()->setConfigValue("forceHttpMediaUrl", "true");
    auto forced = audioView(true);
    ASSERT_TRUE(forced->open("https://a/https://m.mp3"));
    EXPECT_EQ(engine()->playlist, QStringList{"http://a/http://m.mp3"});
}

TEST_F(PlayerViewBase, ARefusedOpenLeavesTheMediaBeingLoadedItsAddressesAndItsEngine)
{
    scripted();
    auto view = audioView(true);
    ASSERT_TRUE(view->open("http://a/m.mp3;http://b/m.mp3"));
    // The Qt engine loads it now: an open that replaced it would leave nothing playing the media.
    QPointer<FakeMediaPlayer> vlc = engine();
    emit vlc->signal_error(QMediaPlayer::FormatError, "mediaFileError");
    ASSERT_TRUE(qortest::waitUntil([&] { return vlc.isNull(); }));
    QPointer<FakeMediaPlayer> qt = engine();
    ASSERT_EQ(qt->playerType(), "Qt");
    // Two ways to be refused: no address at all, and good addresses while another media is
    // loading. Neither may touch what the view already holds.
    for (const char *refused : {";;", "http://c/n.mp3;http://d/n.mp3"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(view->open(refused));
        ASSERT_EQ(engine(), qt.data());
        EXPECT_EQ(qt->playlist, QStringList{"http://a/m.mp3"});
        EXPECT_EQ(view->addresses(), (QStringList{"http://a/m.mp3", "http://b/m.mp3"}));
    }
    // The address walk goes on over the media's own addresses.
    emit qt->signal_error(QMediaPlayer::ResourceError, "mediaNetworkError");
    // Had the refused open left its own list behind, the walk would go on to d and play another
    // media.
    EXPECT_EQ(engine()->playlist, QStringList{"http://b/m.mp3"});
}

TEST_F(PlayerViewBase, AddressesAndEngineTextsAreLoggedEachOnOneLineAndCutWhenLong)
{
    scripted();
    // Forcing http makes the view write a further line that holds the address, so that line is
    // checked as well.
    context()->setConfigValue("forceHttpMediaUrl", "true");
    auto view = audioView(true);
    // As a literal it is the outside text; as it stands it is what the log must show.
    const QString logged = QStringLiteral(R"(http://a/m.mp3?t=1\nforged: line\r\u001b[0m)");
    const QString address = QStringLiteral("http://a/m.mp3?t=1\nforged: line\r\x1b[0m");
    LogCapture log;
    ASSERT_TRUE(view->open(address));
    // The address also serves as the engine's error text, so the status line has to escape text
    // that comes from an engine.
    emit engine()->signal_error(QMediaPlayer::NetworkError, address);
    qortest::expectOneLineEach(log, {"AVPlayerBaseView::open:", "AVPlayerBaseView::innerOpen:",
                                     "--force to http media url:", "player status : "}, logged);
    // Emptied so that the reopening is judged by its own line and not by those of the opening.
    log.clear();
    QMetaObject::invokeMethod(view.get(), "onRetry");
    qortest::expectOneLineEach(log, {"AVPlayerBase::reopenFile:"}, logged);

    auto longer = audioView(true);
    log.clear();
    ASSERT_TRUE(longer->open(QString(20000, QLatin1Char('z'))));
    // The first 1024 characters are kept, followed by a note of the full length. Comparing the
    // whole list also shows that the address is logged in a single message.
    EXPECT_EQ(log.messagesWith("AVPlayerBaseView::open:"),
              QStringList("AVPlayerBaseView::open: " + QString(1024, QLatin1Char('z')) + "... [cut: 20000 characters]"));
}

TEST_F(PlayerViewBase, AnUnknownErrorOfAnEngineThatFetchesFirstIsAFileError)
{
    scripted();
    auto view = audioView(true);
    view->open("http://a/m.mp3");
    QPointer<FakeMediaPlayer> first = engine();
    // Marks the fake as an engine that fetches the media before playing it. This is set after the
    // opening, so it affects only how the error is handled.
    first->preload = true;
    QSignalSpy errors(view.get(), &AVPlayerBaseView::signal_status_error);
    emit first->signal_error(-1, "Unknown Error");
    QCoreApplication::processEvents();
    EXPECT_EQ(engine(), first.data()) << "no engine change";
    // The code -1 names no known error, so for such an engine the view picks the file error
    // itself; the engine's own text is not used as the key.
    EXPECT_EQ(view->hintKey(), "mediaFileError");
    EXPECT_EQ(hintButton(view.get())->text(), "Ok");
    ASSERT_EQ(errors.count(), 1);
    // Listeners still get the engine's own code, not that of the error shown to the user.
    EXPECT_EQ(errors.at(0).at(0).toInt(), -1);
}

} // namespace
