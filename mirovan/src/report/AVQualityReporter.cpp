/*
 * Gathers stream quality samples and stalls during a class and turns them into report messages.
 * The update methods move themselves to the main thread, look up the current user and class, and
 * store what that role may collect, mostly in lists kept per stream. reportQuality later picks the
 * message format by stream service, joins the samples into dash-separated series, passes the
 * messages to ReportManager and empties the lists it has used. m_mutex guards the lists and the
 * two stream ids; the private report helpers take no lock and rely on their caller holding it.
 */
#include "report/AVQualityReporter.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/LazyInstance.h"
#include "report/ReportContext.h"
#include "report/ReportFunctions.h"
#include "report/ReportThread.h"
#include "report/reportmanager/ReportManager.h"

#include <QMutexLocker>

#include <memory>

namespace {

// These two go out as the "type" item in both message formats and are what tells sent streams from
// received ones.
const QString kUp = QStringLiteral("mediaupqos");
const QString kDown = QStringLiteral("mediadownqos");

// Who is collecting: a current user and class are needed for anything.
struct Role
{
    // Stays false when there is no current user or class; the update methods then drop the sample,
    // so the other fields need no check of their own.
    bool known = false;
    bool teacher = false;
    QString userId;
    // -1 equals none of the class types compared below, so an unfilled role matches no class.
    int classType = -1;

    // Teachers and the one-to-one, one-to-many and small classes collect their own streams.
    bool collectsLocal() const { return teacher || classType == 0 || classType == 3 || classType == 7; }
    // A teacher in a class outside types 0, 3 and 7: true for a teacher in type 1, false for one
    // in type 3, and false for any student. Such a teacher keeps received samples only for the
    // talk stream.
    bool limitedTeacher() const { return teacher && classType != 0 && classType != 3 && classType != 7; }
};

// Looks the role up afresh for each sample, so a change of user or class takes effect with the
// next one. It reads main-thread objects, so call it only after the queuedToMainThread check.
Role currentRole()
{
    Role role;
    const ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!user || !entry)
        return role;
    role.known = true;
    role.teacher = user->isTeacher();
    role.userId = user->getId();
    role.classType = entry->getClassType();
    return role;
}

// Once kMaxSamples is reached, new samples are dropped and the oldest stay, so a full list
// describes the start of the interval. Emptying the list after a report makes room again.
template <typename Sample>
void appendCapped(QList<Sample> &samples, const Sample &sample)
{
    if (samples.size() < AVQualityReporter::kMaxSamples)
        samples.append(sample);
}

// Joins one value per sample, in order: frame rates 15, 14 and 15 become "15-14-15". As no sample
// is skipped, the series made from one list have equal length, and the same position in each
// belongs to the same sample.
template <typename Sample, typename Value>
QString series(const QList<Sample> &samples, Value value)
{
    QStringList items;
    for (const Sample &sample : samples)
        items << value(sample);
    return items.join(QLatin1Char('-'));
}

// release() gives up ownership, so the unique_ptr no longer deletes the message once it is passed
// on. The caller must not use it after this.
void send(std::unique_ptr<ReportMsgBase> msg)
{
    ReportManager::instance()->reportMessage(msg.release(), true);
}

QString number(int value)
{
    return QString::number(value);
}

} // namespace

AVQualityReporter *AVQualityReporter::instance()
{
    return lazyInstance<AVQualityReporter>([] { return new AVQualityReporter(); });
}

// When queuedToMainThread returns true, the call has been queued and this run ends before it
// touches the mutex; the queued run then does the work. The [=] lambda copies the arguments, so
// they outlive the SDK thread's call.
void AVQualityReporter::updateLocalVideoStats(const QString &streamId, int quality, int bitrate, int lostRate,
                                              int delay, int fps)
{
    // The role is read from the current user and class, which belong to the main thread: a
    // sample from an SDK thread is judged there.
    if (queuedToMainThread([=] { updateLocalVideoStats(streamId, quality, bitrate, lostRate, delay, fps); }))
        return;
    QMutexLocker lock(&m_mutex);
    const Role role = currentRole();
    if (!role.known || !role.collectsLocal())
        return;
    // The sample is stored under the current user's own id. Its SDK type is left empty, which
    // makes oldFormatMessage fall back to the current stream service. There is one list for the
    // local streams and not one per stream, so its report carries the stream id of the last
    // sample.
    m_localSamples.append(AVQualitySample{streamId, role.userId, quality, bitrate, lostRate, delay, fps, QString()});
}

void AVQualityReporter::updateRemoteVideoStats(const AVQualitySample &sample)
{
    if (queuedToMainThread([=] { updateRemoteVideoStats(sample); }))
        return;
    QMutexLocker lock(&m_mutex);
    const Role role = currentRole();
    if (!role.known)
        return;
    // A teacher passes for any stream, a student only for the teacher's. Ids are compared by
    // containment both ways, as either may be the longer form: with m_teacherStreamId "s12_main",
    // a sample of stream "s12" passes by the second test. While m_teacherStreamId is empty, the
    // first test is true for every stream, because a QString contains the empty string.
    const bool ofTeacher = role.teacher || sample.streamId.contains(m_teacherStreamId) ||
                           m_teacherStreamId.contains(sample.streamId) ||
                           m_teacherStreamId.contains(sample.streamUserId);
    if (!ofTeacher)
        return;
    // With talk stream "t7" in class type 1, "room_t7" is kept and "room_t8" dropped; in a type
    // such as 5 everything is dropped. The isEmpty test is needed because contains() is true for
    // an empty string and would let every stream in.
    if (role.limitedTeacher() && (m_talkStreamId.isEmpty() || (role.classType != 1 && role.classType != 2) ||
                                  !sample.streamId.contains(m_talkStreamId)))
        return;
    appendCapped(m_remoteSamples[sample.streamId], sample);
}

void AVQualityReporter::updatePublishQuality(const QString &streamId, const AVQualitySampleNew &sample)
{
    if (queuedToMainThread([=] { updatePublishQuality(streamId, sample); }))
        return;
    QMutexLocker lock(&m_mutex);
    const Role role = currentRole();
    if (!role.known || !role.collectsLocal())
        return;
    // The list is chosen by the streamId argument, but reportNew looks at the sample's own
    // streamId and leaves out samples where it is empty. Fill in both.
    appendCapped(m_upSamples[streamId], sample);
}

void AVQualityReporter::updatePlayQuality(const QString &streamId, const AVQualitySampleNew &sample)
{
    if (queuedToMainThread([=] { updatePlayQuality(streamId, sample); }))
        return;
    QMutexLocker lock(&m_mutex);
    const Role role = currentRole();
    if (!role.known)
        return;
    // The same talk-stream rule as in updateRemoteVideoStats, but without its teacher-stream test:
    // a student's samples are kept for each stream played.
    if (role.limitedTeacher() && (m_talkStreamId.isEmpty() || (role.classType != 1 && role.classType != 2) ||
                                  !streamId.contains(m_talkStreamId)))
        return;
    appendCapped(m_downSamples[streamId], sample);
}

// The down user comes before the up user here, while CatonRecord lists the up user first. All are
// QStrings, so a mix-up would compile without notice. Stalls need only a known role; neither the
// class type nor the talk stream limits them.
void AVQualityReporter::addStall(const QString &type, const QString &downUserId, const QString &upUserId,
                                 const QString &streamId, qint64 startMs, qint64 endMs)
{
    if (queuedToMainThread([=] { addStall(type, downUserId, upUserId, streamId, startMs, endMs); }))
        return;
    QMutexLocker lock(&m_mutex);
    if (!currentRole().known)
        return;
    // Any type other than "audio" lands in the video map. The reference matters: a copy would take
    // the record and be thrown away.
    QMap<QString, QList<CatonRecord>> &stalls = type == QLatin1String("audio") ? m_audioStalls : m_videoStalls;
    // Capped as the samples are: under a service whose reports leave stalls out, they would grow all class long.
    appendCapped(stalls[streamId], CatonRecord{streamId, upUserId, downUserId, type, startMs, endMs});
}

void AVQualityReporter::updateAudioQuality(const QString &downUserId, const QString &upUserId,
                                           const QString &streamId, qint64 startMs, qint64 endMs)
{
    addStall(QStringLiteral("audio"), downUserId, upUserId, streamId, startMs, endMs);
}

void AVQualityReporter::updateVideoQuality(const QString &downUserId, const QString &upUserId,
                                           const QString &streamId, qint64 startMs, qint64 endMs)
{
    addStall(QStringLiteral("video"), downUserId, upUserId, streamId, startMs, endMs);
}

// Takes effect at once under the mutex, without going to the main thread. A sample still queued
// there is judged by the new id.
void AVQualityReporter::setTeacherStreamId(const QString &streamId)
{
    QMutexLocker lock(&m_mutex);
    m_teacherStreamId = streamId;
}

void AVQualityReporter::setTalkStreamId(const QString &streamId)
{
    QMutexLocker lock(&m_mutex);
    m_talkStreamId = streamId;
}

QString AVQualityReporter::talkStreamId()
{
    QMutexLocker lock(&m_mutex);
    return m_talkStreamId;
}

// The lock is held until the last message is handed over, so no sample can slip in between
// building a report and emptying its list. "trtc", "zego" and "rtc" use the new format with
// stalls; any other service, including an empty name, uses the old one. Lists of the format not
// chosen are left untouched.
void AVQualityReporter::reportQuality()
{
    QMutexLocker lock(&m_mutex);
    const QString service = ReportContext::instance()->streamService();
    if (service == QLatin1String("trtc") || service == QLatin1String("zego") || service == QLatin1String("rtc")) {
        reportUpQuality();
        reportDownQuality();
        reportCaton();
    } else {
        reportUpQualityOld();
        reportDownQualityOld();
    }
}

void AVQualityReporter::onLeaveClassRoom()
{
    QMutexLocker lock(&m_mutex);
    // These must run before clearCaches, which discards samples without sending them.
    reportUpQuality();
    reportDownQuality();
    // clearCaches locks m_mutex again while this method holds it, so the mutex has to be
    // recursive; with a plain one this call would deadlock.
    clearCaches();
    m_teacherStreamId.clear();
}

void AVQualityReporter::clearCaches()
{
    QMutexLocker lock(&m_mutex);
    m_remoteSamples.clear();
    m_localSamples.clear();
    m_upSamples.clear();
    m_downSamples.clear();
}

namespace {

// The list must not be empty, because last() is read; both callers check this first. The stream
// and user ids come from the last sample, while the measured values cover all of them.
std::unique_ptr<AVQualityMsg> oldFormatMessage(const QList<AVQualitySample> &samples, const QString &type)
{
    auto msg = std::make_unique<AVQualityMsg>();
    fillCommonFields(msg.get());
    msg->setChannel(QStringLiteral("common.gif"));
    msg->setType(type);
    const AVQualitySample &last = samples.last();
    msg->setStreamId(last.streamId);
    msg->setStreamUid(last.streamUserId);
    msg->setQuality(series(samples, [](const AVQualitySample &s) { return number(s.quality); }));
    msg->setBitrate(series(samples, [](const AVQualitySample &s) { return number(s.bitrate); }));
    msg->setLostRate(series(samples, [](const AVQualitySample &s) { return number(s.lostRate); }));
    msg->setDelay(series(samples, [](const AVQualitySample &s) { return number(s.delay); }));
    msg->setFps(series(samples, [](const AVQualitySample &s) { return number(s.fps); }));
    // A sample that names its own SDK wins over the service in use at the time of the report.
    msg->setSdkType(last.sdkType.isEmpty() ? ReportContext::instance()->streamService() : last.sdkType);
    return msg;
}

} // namespace

void AVQualityReporter::reportUpQualityOld()
{
    if (m_localSamples.isEmpty())
        return;
    send(oldFormatMessage(m_localSamples, kUp));
    m_localSamples.clear();
}

void AVQualityReporter::reportDownQualityOld()
{
    for (auto it = m_remoteSamples.begin(); it != m_remoteSamples.end(); ++it) {
        // Lists are emptied below but their keys stay in the map, so a stream without new samples
        // turns up here empty and must be skipped.
        if (!it->isEmpty())
            send(oldFormatMessage(*it, kDown));
        it->clear();
    }
}

void AVQualityReporter::reportNew(QMap<QString, QList<AVQualitySampleNew>> &samples, const QString &type)
{
    for (auto it = samples.begin(); it != samples.end(); ++it) {
        QList<AVQualitySampleNew> kept;
        for (const AVQualitySampleNew &sample : qAsConst(*it))
            if (!sample.streamId.isEmpty())
                kept.append(sample);
        // Emptied even when nothing was kept; otherwise samples without a stream id would stay and
        // use up the places under the cap.
        it->clear();
        if (kept.isEmpty()) // no sample named its stream: a report would carry nothing
            continue;
        auto msg = std::make_unique<AVQualityMsgNew>();
        fillCommonFields(msg.get());
        msg->setChannel(QStringLiteral("common.gif"));
        msg->setType(type);
        msg->setSdkType(ReportContext::instance()->streamService());
        // Taken from the sample and not from the map key, which the caller chose separately. The
        // filter above makes sure it isn't empty.
        msg->setStreamId(kept.last().streamId);
        msg->setStreamUid(kept.last().streamUserId);
        using S = AVQualitySampleNew;
        msg->setQuality(series(kept, [](const S &s) { return number(s.quality); }));
        msg->setDelay(series(kept, [](const S &s) { return number(s.delay); }));
        msg->setLostRate(series(kept, [](const S &s) { return number(s.lostRate); }));
        msg->setVkbps(series(kept, [](const S &s) { return number(s.videoKbps); }));
        msg->setVfps(series(kept, [](const S &s) { return number(s.videoFps); }));
        msg->setAkbps(series(kept, [](const S &s) { return number(s.audioKbps); }));
        msg->setAfps(series(kept, [](const S &s) { return number(s.audioFps); }));
        // The state items tell whether the track is live: "1" while not muted.
        msg->setAudioState(series(kept, [](const S &s) { return s.audioMuted ? QStringLiteral("0") : QStringLiteral("1"); }));
        msg->setVideoState(series(kept, [](const S &s) { return s.videoMuted ? QStringLiteral("0") : QStringLiteral("1"); }));
        // Each sample gives one "WxH" item, so a change of size shows in the series:
        // "640x480-1280x720".
        msg->setResolution(series(kept, [](const S &s) { return QStringLiteral("%1x%2").arg(s.width).arg(s.height); }));
        send(std::move(msg));
    }
}

void AVQualityReporter::reportUpQuality()
{
    reportNew(m_upSamples, kUp);
}

void AVQualityReporter::reportDownQuality()
{
    reportNew(m_downSamples, kDown);
}

void AVQualityReporter::reportCaton()
{
    // The loop runs over pointers so that clear() empties the member maps themselves. Audio stalls
    // go out before video stalls, with one message per stream and kind.
    for (QMap<QString, QList<CatonRecord>> *stalls : {&m_audioStalls, &m_videoStalls}) {
        for (auto it = stalls->begin(); it != stalls->end(); ++it) {
            if (it->isEmpty())
                continue;
            auto msg = std::make_unique<RemoteAVCatonMsg>();
            fillCommonFields(msg.get());
            msg->setChannel(QStringLiteral("common.gif"));
            msg->setType(QStringLiteral("Caton"));
            msg->setSdkType(ReportContext::instance()->streamService());
            // setRecords stores its own list, so clearing this one after the send doesn't touch
            // the message.
            msg->setRecords(*it);
            send(std::move(msg));
            it->clear();
        }
    }
}

QList<AVQualitySampleNew> AVQualityReporter::upSamples(const QString &streamId)
{
    QMutexLocker lock(&m_mutex);
    // value() returns a copy the caller can read without the lock, and an empty list for an
    // unknown stream; unlike operator[], it adds no key.
    return m_upSamples.value(streamId);
}

QList<AVQualitySampleNew> AVQualityReporter::downSamples(const QString &streamId)
{
    QMutexLocker lock(&m_mutex);
    return m_downSamples.value(streamId);
}

QList<AVQualitySample> AVQualityReporter::remoteSamples(const QString &streamId)
{
    QMutexLocker lock(&m_mutex);
    return m_remoteSamples.value(streamId);
}

QList<AVQualitySample> AVQualityReporter::localSamples()
{
    QMutexLocker lock(&m_mutex);
    return m_localSamples;
}

QList<CatonRecord> AVQualityReporter::stalls(const QString &streamId)
{
    QMutexLocker lock(&m_mutex);
    // Audio stalls come first, then video stalls; the two groups are not merged by time.
    return m_audioStalls.value(streamId) + m_videoStalls.value(streamId);
}
