// The teacher board's reactions to the media layer beyond the streams it plays: the device states
// of the students it relays in a "partial" small class, the RTMP capture losing and finding its
// server, the local render mode, the tools closed with the class's tool dialogs, and the reports
// of the tool clicks.
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "model/RunTimeState.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "view/timer/TeacherTimerController.h"
#include "view/timer/TeacherTimerDialog.h"
#include "view/webtools/ClassWebTools.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "setup/SetupManager.h"
#include "logtext/LoggedMessage.h"
#include "utils/json/Json.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/classboard/BoardContext.h"
#include "view/headview/ClassBoardHeaderBar.h"

#include <QDebug>

using boardcontext::classMode;
using boardcontext::config;

void TeacherClassBoard::connectStreamEvents()
{
    if (StreamSession *session = StreamSession::instance())
        connect(session, &StreamSession::signal_streamDeviceStatusUpdated, this,
                &TeacherClassBoard::streamDeviceStatusUpdated, Qt::UniqueConnection);
    connectCaptureEvents();
    connectRedPacketCommands();
    connectToolReports();
}

void TeacherClassBoard::connectCaptureEvents()
{
    StreamContextSignal *media = StreamContextSignal::instance();
    connect(media, &StreamContextSignal::signal_kmCaptureAdapterNetworkError, this,
            &TeacherClassBoard::onKmCaptureAdapterNetworkError, Qt::UniqueConnection);
    connect(media, &StreamContextSignal::signal_kmCaptureAdapterNetworkResume, this,
            &TeacherClassBoard::onKmCaptureAdapterNetworkResume, Qt::UniqueConnection);
    if (SetupManager *setup = SetupManager::instance())
        connect(setup, &SetupManager::signals_updateRenderMode, this,
                &TeacherClassBoard::slot_changeLocalVideoRenderMode, Qt::UniqueConnection);
}

void TeacherClassBoard::connectToolReports()
{
    // Direct, so each runs at the click, before the queued opening of the tool.
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub, &NotificationCenter::signal_timerClicked, this, &TeacherClassBoard::reportTimerClick,
            Qt::UniqueConnection);
    connect(hub, &NotificationCenter::signal_diceClicked, this, &TeacherClassBoard::reportDiceClick,
            Qt::UniqueConnection);
    connect(hub, &NotificationCenter::signal_randomRollCall, this, &TeacherClassBoard::reportRandomRollCall,
            Qt::UniqueConnection);
}

bool TeacherClassBoard::isInClassRoom()
{
    const RunTimeState *runTime = boardcontext::context() ? boardcontext::context()->getRunTimeState() : nullptr;
    return runTime && runTime->isInRoom();
}

void TeacherClassBoard::reportTimerClick()
{
    // Only the click that opens the timer counts.
    if (!isInClassRoom() || timer_->dialog())
        return;
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("79"), QStringLiteral("Timer_Click"), {}, 0,
                       QStringLiteral("Timer_Click"));
    SensorsReportManager::instance()->track(QStringLiteral("PC_Timer_Click"));
}

void TeacherClassBoard::reportDiceClick()
{
    if (!isInClassRoom()) {
        showToast(AutoCloseToast, QStringLiteral("memberlistoffline"), 5000);
        return;
    }
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("74"), QStringLiteral("Dice_Click"), {}, 0,
                       QStringLiteral("Dice_Click"));
    SensorsReportManager::instance()->track(QStringLiteral("PC_Dice_Click"));
}

void TeacherClassBoard::reportRandomRollCall()
{
    // The web tools opened the roll call just before, unless the class has too few students.
    if (!webTools() || !webTools()->rollCallView())
        return;
    reportKeyTipParams(QStringLiteral("common"), QStringLiteral("77"), QStringLiteral("PCRandomRollCallClick"), {}, 0,
                       QStringLiteral("PCRandomRollCallClick"));
    SensorsReportManager::instance()->track(QStringLiteral("PC_Redenvelope_Click"));
}

void TeacherClassBoard::streamDeviceStatusUpdated(QString streamInfo, QString senderId)
{
    if (classMode() != 4 || config("smallClassMode") != QLatin1String("partial"))
        return;
    Json json(streamInfo);
    const QString actorId = json.getString(QStringLiteral("actorId"));
    if (!authorizedStreams.contains(actorId))
        return;
    // Only the stream's owner speaks for his devices; the class hears it through the teacher.
    if (!senderId.isEmpty() && senderId != actorId) {
        qWarning().noquote() << "TeacherClassBoard::streamDeviceStatusUpdated: not the stream's owner, dropped:" +
                                    loggedMessage(senderId);
        return;
    }
    if (StreamSession *session = StreamSession::instance())
        session->updatePlayerStreamDeviceStatus(actorId, json.getString(QStringLiteral("streamUrl")),
                                                StreamType(json.getInt(QStringLiteral("streamType"))),
                                                StreamDeviceStatus(json.getInt(QStringLiteral("status"))));
}

void TeacherClassBoard::onKmCaptureAdapterNetworkError()
{
    qDebug() << "TeacherClassBoard::onKmCaptureAdapterNetworkError";
    // While the backup mix may still take over, the check's end decides whether to tell.
    if (isBackupMixTimerRunning())
        pendingRtmpFailure_ = true;
    else
        showToast(AutoCloseToast, QStringLiteral("obs_failedToConnectRTMPServer"), 5000);
    setRecordingMarkInClass(false);
}

void TeacherClassBoard::setRecordingMarkInClass(bool recording)
{
    if (getCurrentClassStatus() != 2)
        return;
    if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar()))
        bar->setRecording(recording);
}

void TeacherClassBoard::onKmCaptureAdapterNetworkResume()
{
    qDebug() << "TeacherClassBoard::onKmCaptureAdapterNetworkResume";
    pendingRtmpFailure_ = false;
    setRecordingMarkInClass(true);
}

void TeacherClassBoard::slot_changeLocalVideoRenderMode()
{
    if (classMode() == 3)
        doUpdateMixStreams();
}

void TeacherClassBoard::closeClassToolDialogs()
{
    ClassBoard::closeClassToolDialogs();
    // The dice went with the web tools' reset, which runs before at every caller.
    closeResponder();
}
