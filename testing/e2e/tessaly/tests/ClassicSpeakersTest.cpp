// Speakers of a classic classroom: a student asks for the floor, speaks with video or sound and
// gives it back; the teacher's stage keeps at most five speakers. Each client a process on a
// display of its own, the media through the relay.
#include "TessalyRoom.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace tessalytest;

namespace {

class ClassicSpeakersTest : public TessalyRoomTest
{
protected:
    // The student asks for the floor by ticking "ApplySpeakCheck"; the teacher's automatic
    // permission grants it and the student's answer mode (1 sound, 2 video) takes it.
    void takeTheFloor(TessalyClient &teacher, TessalyClient &student, int answer, int role);
};

QString calls(TessalyClient &client)
{
    QStringList list;
    for (const QJsonValue &call : client.command(QStringLiteral("media")).value("result").toArray())
        list.append(call.toString());
    return list.join(QLatin1Char('\n'));
}

int callCount(TessalyClient &client, const QString &call)
{
    return calls(client).split(QLatin1Char('\n')).count(call);
}

int roleOf(TessalyClient &client, std::uint32_t user)
{
    for (const QJsonValue &row : client.command(QStringLiteral("members")).value("result").toArray())
        if (std::uint32_t(row.toObject().value("user").toDouble()) == user)
            return row.toObject().value("role").toInt();
    return -1;
}

QJsonObject stageOf(TessalyClient &client)
{
    return client.command(QStringLiteral("speakers")).value("result").toObject();
}

// The speakers on the client's stage in order, as "user:role".
QStringList speakersOf(TessalyClient &client)
{
    QStringList list;
    for (const QJsonValue &row : stageOf(client).value("speakers").toArray())
        list.append(QStringLiteral("%1:%2").arg(qint64(row.toObject().value("user").toDouble())).arg(row.toObject().value("role").toInt()));
    return list;
}

// The view the client's last call naming it shows into; empty while none or the null view.
QString liveView(TessalyClient &client, const QString &call)
{
    const QString view = client.viewOf(call);
    return view == QLatin1String("0") ? QString() : view;
}

// The user whose pattern the engine last rendered into that view; empty while none reads.
QString userIn(TessalyClient &client, const QString &view)
{
    const QJsonObject seen = client.video(view);
    return seen.value("valid").toBool() ? seen.value("user").toString() : QString();
}

bool applySelected(TessalyClient &client)
{
    return client.text(QStringLiteral("ApplySpeakCheck")).value("selected").toBool();
}

void ClassicSpeakersTest::takeTheFloor(TessalyClient &teacher, TessalyClient &student, int answer, int role)
{
    ASSERT_TRUE(teacher.ok(QStringLiteral("select AutoAiiowSpeakCheck 1")));
    ASSERT_TRUE(student.ok(QStringLiteral("choose AutoAnswerCombo %1").arg(answer)));
    const QString answerText = answer == 2 ? QStringLiteral("视频") : QStringLiteral("语音");
    ASSERT_TRUE(student.waitFor([&] { return student.text(QStringLiteral("AutoAnswerCombo")).value("text").toString() == answerText; }))
        << student.text(QStringLiteral("AutoAnswerCombo")).value("text").toString().toStdString();
    ASSERT_TRUE(student.ok(QStringLiteral("select ApplySpeakCheck 1")));
    // Asked, granted and answered without a dialog on either side.
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == role; })) << student.log().toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return roleOf(teacher, 2002) == role; })) << teacher.log().toStdString();
    EXPECT_TRUE(teacher.logged(QStringLiteral("ChangeRole, UserID(2002),UserName(S2002),Role(131)"))) << teacher.log().toStdString();
    EXPECT_FALSE(student.popupShown(QStringLiteral("__tqv3ChooseSpeak__")));
    EXPECT_TRUE(applySelected(student));
    // Both stages hold him, in the shown student monitor.
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return speakersOf(*client) == QStringList{QStringLiteral("2002:%1").arg(role)}; }))
            << speakersOf(*client).join(' ').toStdString();
        EXPECT_TRUE(stageOf(*client).value("monitor").toBool());
    }
    // He speaks as an anchor with his microphone open.
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("switchRole 20")); })) << calls(student).toStdString();
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("startLocalAudio")); })) << calls(student).toStdString();
}

} // namespace

TEST_F(ClassicSpeakersTest, AStudentSpeaksOnCameraAndTeacherAndStudentEachSeeTheOther)
{
    startRelay();
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));

    // The teacher's camera plays in the student's presenter window.
    ASSERT_TRUE(teacher.ok(QStringLiteral("select VideoCheck 1")));
    QString presenter;
    ASSERT_TRUE(student.waitFor([&] { return !(presenter = liveView(student, QStringLiteral("startRemoteView 2001"))).isEmpty(); }))
        << calls(student).toStdString();

    ASSERT_NO_FATAL_FAILURE(takeTheFloor(teacher, student, 2, 132));
    // His camera is on: the engine paints his own pattern into his preview.
    QString preview;
    EXPECT_TRUE(student.waitFor([&] { return !(preview = liveView(student, QStringLiteral("startLocalPreview"))).isEmpty(); }))
        << calls(student).toStdString();
    EXPECT_TRUE(student.waitFor([&] { return userIn(student, preview) == QLatin1String("2002"); })) << preview.toStdString();

    // The teacher's tile of him waits closed until the teacher opens its video.
    const QJsonObject tile = stageOf(teacher).value("speakers").toArray().at(0).toObject();
    const QString tileView = tile.value("view").toString();
    ASSERT_FALSE(tileView.isEmpty());
    ASSERT_NE(tileView, QLatin1String("0"));
    EXPECT_FALSE(tile.value("remoteView").toBool());
    EXPECT_TRUE(liveView(teacher, QStringLiteral("startRemoteView 2002")).isEmpty()) << calls(teacher).toStdString();
    ASSERT_TRUE(teacher.ok(QStringLiteral("tile 2002 cover OpenVideoBtn"))) << teacher.log().toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return liveView(teacher, QStringLiteral("startRemoteView 2002")) == tileView; }))
        << calls(teacher).toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return stageOf(teacher).value("speakers").toArray().at(0).toObject().value("remoteView").toBool(); }));

    // Each reads the other's user id from his own picture.
    QString seenByTeacher;
    EXPECT_TRUE(teacher.waitFor([&] { return !(seenByTeacher = userIn(teacher, tileView)).isEmpty(); }))
        << QJsonDocument(teacher.video(tileView)).toJson().toStdString();
    EXPECT_EQ(seenByTeacher, QLatin1String("2002"));
    QString seenByStudent;
    EXPECT_TRUE(student.waitFor([&] { return !(seenByStudent = userIn(student, presenter)).isEmpty(); }))
        << QJsonDocument(student.video(presenter)).toJson().toStdString();
    EXPECT_EQ(seenByStudent, QLatin1String("2001"));
    // And from their screens: the student's tile in the teacher's monitor, the teacher in the
    // student's presenter window.
    const QJsonObject tilePlace = stageOf(teacher).value("speakers").toArray().at(0).toObject().value("place").toObject();
    const QRect tileRect(tilePlace.value("x").toInt(), tilePlace.value("y").toInt(), tilePlace.value("w").toInt(), tilePlace.value("h").toInt());
    const QJsonObject tilePicture = teacher.video(tileView);
    QString onTeacherScreen;
    EXPECT_TRUE(teacher.waitFor([&] {
        return !(onTeacherScreen = userShownAt(teacher.grab(), tileRect,
                                               QSize(tilePicture.value("width").toInt(), tilePicture.value("height").toInt())))
                    .isEmpty();
    }, 15000)) << QJsonDocument(tilePlace).toJson().toStdString() << QJsonDocument(tilePicture).toJson().toStdString();
    EXPECT_EQ(onTeacherScreen, QLatin1String("2002"));
    const QJsonObject area = student.command(QStringLiteral("find PresenterVideoWndContainer")).value("result").toObject();
    const QRect areaRect(area.value("x").toInt(), area.value("y").toInt(), area.value("w").toInt(), area.value("h").toInt());
    const QJsonObject presenterPicture = student.video(presenter);
    QString onStudentScreen;
    EXPECT_TRUE(student.waitFor([&] {
        return !(onStudentScreen = userShownAt(student.grab(), areaRect,
                                               QSize(presenterPicture.value("width").toInt(), presenterPicture.value("height").toInt())))
                    .isEmpty();
    }, 15000)) << QJsonDocument(area).toJson().toStdString();
    EXPECT_EQ(onStudentScreen, QLatin1String("2001"));
    keep(teacher, QStringLiteral("tessaly-classic-teacher-speaker-video"));
    keep(student, QStringLiteral("tessaly-classic-student-speaking-video"));

    // He stops speaking from his own tile's menu: his camera stops and both stages are empty.
    ASSERT_TRUE(student.ok(QStringLiteral("tile 2002 menu CloseSpeakWnd"))) << student.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 1; })) << student.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("stopLocalPreview")); })) << calls(student).toStdString();
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return speakersOf(*client).isEmpty() && !stageOf(*client).value("monitor").toBool(); }))
            << QJsonDocument(stageOf(*client)).toJson().toStdString();
    }
    EXPECT_EQ(roleOf(teacher, 2002), 1);
    // The teacher's camera still plays for him.
    EXPECT_EQ(userIn(student, presenter), QLatin1String("2001"));
}

TEST_F(ClassicSpeakersTest, AVideoSpeakerSwitchesToSoundTheTeacherEndsHisSpeechAndHeEndsALaterOneHimself)
{
    startRelay();
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    ASSERT_NO_FATAL_FAILURE(takeTheFloor(teacher, student, 2, 132));
    ASSERT_TRUE(student.waitFor([&] { return !liveView(student, QStringLiteral("startLocalPreview")).isEmpty(); }))
        << calls(student).toStdString();

    // The teacher opens his tile's video and enlarges it into the floating window.
    ASSERT_TRUE(teacher.ok(QStringLiteral("tile 2002 cover OpenVideoBtn")));
    ASSERT_TRUE(teacher.waitFor([&] { return stageOf(teacher).value("speakers").toArray().at(0).toObject().value("remoteView").toBool(); }));
    ASSERT_TRUE(teacher.ok(QStringLiteral("tile 2002 cover ZoominBtn")));
    ASSERT_TRUE(teacher.waitFor([&] { return stageOf(teacher).value("float").toInt() == 2002; })) << teacher.log().toStdString();
    const QString floatView = stageOf(teacher).value("floatView").toString();
    EXPECT_TRUE(teacher.waitFor([&] { return calls(teacher).contains(QStringLiteral("updateRemoteView 2002 0 ") + floatView); }))
        << calls(teacher).toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return userIn(teacher, floatView) == QLatin1String("2002"); })) << floatView.toStdString();
    // Hiding the monitor keeps the enlarged speaker playing.
    const int stopsBefore = callCount(teacher, QStringLiteral("stopRemoteView 2002"));
    ASSERT_TRUE(teacher.ok(QStringLiteral("click HideStudentMonitorBtn")));
    EXPECT_TRUE(teacher.waitFor([&] { return !stageOf(teacher).value("monitor").toBool(); }));
    EXPECT_EQ(callCount(teacher, QStringLiteral("stopRemoteView 2002")), stopsBefore) << calls(teacher).toStdString();
    EXPECT_EQ(stageOf(teacher).value("float").toInt(), 2002);

    // From his own tile's menu he switches to sound: his camera stops, both stages follow.
    ASSERT_TRUE(student.ok(QStringLiteral("tile 2002 menu SwitchAudioWnd"))) << student.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 2; })) << student.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("stopLocalPreview")); })) << calls(student).toStdString();
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return speakersOf(*client) == QStringList{QStringLiteral("2002:2")}; }))
            << speakersOf(*client).join(' ').toStdString();
    }
    EXPECT_EQ(roleOf(teacher, 2002), 2);
    // The teacher's floating window closes with a tip.
    EXPECT_TRUE(teacher.waitFor([&] { return stageOf(teacher).value("float").toInt() == 0; }));
    const QString audioTip = languageText(364).isEmpty() ? QStringLiteral("student changed to audio") : languageText(364);
    EXPECT_TRUE(teacher.logged(QStringLiteral("Infor : capture tip: ") + audioTip)) << teacher.log().toStdString();
    // Still speaking: the microphone stays open.
    EXPECT_EQ(callCount(student, QStringLiteral("stopLocalAudio")), 0) << calls(student).toStdString();

    // The teacher ends the speech with the "Stop" button of his row in the member list: he is a
    // plain student again everywhere.
    const int switchesBefore = callCount(student, QStringLiteral("switchRole 20"));
    ASSERT_TRUE(teacher.ok(QStringLiteral("click AttendanceOp")));
    ASSERT_TRUE(teacher.waitFor([&] {
        for (const QJsonValue &row : teacher.command(QStringLiteral("members")).value("result").toArray())
            if (row.toObject().value("user").toInt() == 2002)
                return row.toObject().value("button").toBool();
        return false;
    })) << QJsonDocument(teacher.command(QStringLiteral("members"))).toJson().toStdString();
    ASSERT_TRUE(teacher.ok(QStringLiteral("press 2002")));
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 1; })) << student.log().toStdString();
    EXPECT_TRUE(teacher.waitFor([&] { return roleOf(teacher, 2002) == 1; }));
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return speakersOf(*client).isEmpty() && !stageOf(*client).value("monitor").toBool(); }))
            << QJsonDocument(stageOf(*client)).toJson().toStdString();
    }
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("stopLocalAudio")); })) << calls(student).toStdString();
    EXPECT_TRUE(student.waitFor([&] { return callCount(student, QStringLiteral("switchRole 20")) > switchesBefore; }))
        << calls(student).toStdString();
    EXPECT_FALSE(applySelected(student));

    // He asks again, speaks with sound, and gives the floor back himself by unticking his request.
    ASSERT_TRUE(student.ok(QStringLiteral("choose AutoAnswerCombo 1")));
    ASSERT_TRUE(student.waitFor([&] { return student.text(QStringLiteral("AutoAnswerCombo")).value("text").toString() == QStringLiteral("语音"); }));
    ASSERT_TRUE(student.ok(QStringLiteral("select ApplySpeakCheck 1")));
    ASSERT_TRUE(teacher.waitFor([&] { return speakersOf(teacher) == QStringList{QStringLiteral("2002:2")}; }))
        << speakersOf(teacher).join(' ').toStdString() << teacher.log().toStdString();
    ASSERT_TRUE(student.waitFor([&] { return speakersOf(student) == QStringList{QStringLiteral("2002:2")}; }));
    ASSERT_TRUE(student.ok(QStringLiteral("select ApplySpeakCheck 0")));
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return speakersOf(*client).isEmpty(); })) << speakersOf(*client).join(' ').toStdString();
    }
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 1; }));
    EXPECT_EQ(roleOf(teacher, 2002), 1);
    EXPECT_FALSE(applySelected(student));
    EXPECT_TRUE(teacher.running());
    EXPECT_TRUE(student.running());
}

TEST_F(ClassicSpeakersTest, ASixthSpeakerEndsTheOldestSpeechOnTheSpeakersOwnClient)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    ASSERT_NO_FATAL_FAILURE(takeTheFloor(teacher, student, 1, 2));

    // Five more students ask, are granted the floor by the teacher and speak with sound, each as
    // his own window sends it. They are not listed yet: their role changes list them.
    QStringList expected{QStringLiteral("2002:2")};
    for (std::uint32_t user = 2003; user <= 2007; ++user) {
        SCOPED_TRACE(user);
        ASSERT_TRUE(serverDoes(roleChange(2001, user, 130, user)));
        ASSERT_TRUE(teacher.waitFor([&] { return roleOf(teacher, user) == 131; })) << teacher.log().toStdString();
        for (std::uint32_t to : {2001u, 2002u})
            ASSERT_TRUE(serverDoes(roleChange(to, user, 2, user)));
        expected.append(QStringLiteral("%1:2").arg(user));
        if (user < 2007)
            EXPECT_TRUE(teacher.waitFor([&] { return speakersOf(teacher) == expected; })) << speakersOf(teacher).join(' ').toStdString();
    }
    // The sixth ended the oldest speech: the teacher sent him role 1, and his own client gave the floor back.
    expected.removeFirst();
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return speakersOf(*client) == expected; })) << speakersOf(*client).join(' ').toStdString();
    }
    EXPECT_TRUE(teacher.logged(QStringLiteral("ChangeRole, UserID(2002),UserName(S2002),Role(1)"))) << teacher.log().toStdString();
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 1; })) << student.log().toStdString();
    EXPECT_EQ(roleOf(teacher, 2002), 1);
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("stopLocalAudio")); })) << calls(student).toStdString();
    EXPECT_FALSE(applySelected(student));
    // The speaker limit can be changed again only with an empty stage.
    EXPECT_FALSE(teacher.text(QStringLiteral("MaxSpeakerNumCombo")).value("enabled").toBool());
    keep(teacher, QStringLiteral("tessaly-classic-teacher-five-speakers"));
}

TEST_F(ClassicSpeakersTest, TheTeachersCameraMovesIntoTheMainAreaAndBackOnBothSides)
{
    startRelay();
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    ASSERT_TRUE(teacher.ok(QStringLiteral("select VideoCheck 1")));
    // The camera's picture on each side: the teacher's preview, the student's remote view.
    QString preview;
    QString remote;
    ASSERT_TRUE(teacher.waitFor([&] { return !(preview = liveView(teacher, QStringLiteral("startLocalPreview"))).isEmpty(); }))
        << calls(teacher).toStdString();
    ASSERT_TRUE(student.waitFor([&] { return !(remote = liveView(student, QStringLiteral("startRemoteView 2001"))).isEmpty(); }))
        << calls(student).toStdString();
    const struct
    {
        TessalyClient *client;
        QString view;
    } sides[] = {{&teacher, preview}, {&student, remote}};
    for (const auto &side : sides)
        ASSERT_TRUE(side.client->waitFor([&] { return userIn(*side.client, side.view) == QLatin1String("2001"); }))
            << side.client->role().toStdString();
    // The user the window shows in the area of that control, the engine's picture placed there.
    const auto shownIn = [](TessalyClient &client, const QString &view, const QString &control) {
        const QJsonObject area = client.command(QStringLiteral("find ") + control).value("result").toObject();
        if (!area.value("shown").toBool())
            return QString();
        const QJsonObject picture = client.video(view);
        return userShownAt(client.grab(),
                           QRect(area.value("x").toInt(), area.value("y").toInt(), area.value("w").toInt(), area.value("h").toInt()),
                           QSize(picture.value("width").toInt(), picture.value("height").toInt()));
    };
    const auto presenterShown = [](TessalyClient &client) {
        return client.command(QStringLiteral("find PresenterVideoWndContainer")).value("result").toObject().value("shown").toBool();
    };
    const struct
    {
        const char *move;
        const char *item;
        int position;
        const char *area;
    } moves[] = {
        {"embedded in the main area", "EmbedVideoWnd", 1, "DocTabWndContainer"},
        {"docked beside it again", "DockVideoWnd", 2, "PresenterVideoWndContainer"},
    };
    for (const auto &move : moves) {
        SCOPED_TRACE(move.move);
        const QString liveLine = QStringLiteral("Infor : On Live Camera---live=1,pos=%1").arg(move.position);
        const int linesBefore = student.log().count(liveLine);
        ASSERT_TRUE(teacher.ok(QStringLiteral("tile presenter menu ") + QLatin1String(move.item))) << teacher.log().toStdString();
        // The student follows the camera record the teacher sends.
        EXPECT_TRUE(student.waitFor([&] { return student.log().count(liveLine) > linesBefore; })) << student.log().toStdString();
        for (const auto &side : sides) {
            SCOPED_TRACE(side.client->role().toStdString());
            EXPECT_TRUE(side.client->waitFor([&] { return presenterShown(*side.client) == (move.position == 2); }));
            QString shown;
            EXPECT_TRUE(side.client->waitFor([&] { return !(shown = shownIn(*side.client, side.view, QLatin1String(move.area))).isEmpty(); }, 15000))
                << QJsonDocument(side.client->command(QStringLiteral("find ") + QLatin1String(move.area))).toJson().toStdString();
            EXPECT_EQ(shown, QLatin1String("2001"));
        }
        keep(student, QStringLiteral("tessaly-classic-student-camera-pos%1").arg(move.position));
    }
    keep(teacher, QStringLiteral("tessaly-classic-teacher-camera-docked"));
}

TEST_F(ClassicSpeakersTest, AStudentAskedHowToSpeakChoosesSoundInTheDialog)
{
    TessalyClient teacher(QStringLiteral("teacher"));
    TessalyClient student(QStringLiteral("student"));
    ASSERT_NO_FATAL_FAILURE(startTeacherAndStudent(teacher, student));
    ASSERT_TRUE(teacher.ok(QStringLiteral("select AutoAiiowSpeakCheck 1")));
    // Without an answer mode the granted floor opens the dialog.
    ASSERT_TRUE(student.ok(QStringLiteral("select ApplySpeakCheck 1")));
    const QString chooser = QStringLiteral("__tqv3ChooseSpeak__");
    ASSERT_TRUE(student.waitFor([&] { return student.popupShown(chooser); })) << student.log().toStdString();
    EXPECT_EQ(student.state().value("role").toInt(), 131);
    ASSERT_TRUE(student.ok(QStringLiteral("popup ") + chooser + QStringLiteral(" AudioSpeakBtn")));
    EXPECT_TRUE(student.waitFor([&] { return !student.popupShown(chooser); }));
    EXPECT_TRUE(student.waitFor([&] { return student.state().value("role").toInt() == 2; })) << student.log().toStdString();
    for (TessalyClient *client : {&teacher, &student}) {
        SCOPED_TRACE(client->role().toStdString());
        EXPECT_TRUE(client->waitFor([&] { return speakersOf(*client) == QStringList{QStringLiteral("2002:2")}; }))
            << speakersOf(*client).join(' ').toStdString();
    }
    EXPECT_TRUE(student.waitFor([&] { return calls(student).contains(QStringLiteral("startLocalAudio")); })) << calls(student).toStdString();
    EXPECT_TRUE(liveView(student, QStringLiteral("startLocalPreview")).isEmpty()) << "no camera for sound";
    EXPECT_TRUE(applySelected(student));
}
