#include "model/ClassEntry.h"

#include "ClientContext.h"
#include "logtext/LoggedMessage.h"
#include "model/ModelHost.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"

#include <QDebug>
#include <QHash>
#include <QPointer>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QDateTime timeOf(const QString &text)
{
    return QDateTime::fromString(text, kTimeFormat);
}

User *currentUser()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentUser() : nullptr;
}

} // namespace

ClassEntry::ClassEntry(const QString &classJson)
{
    qDebug().noquote() << "ClassEntry::ClassEntry:" + loggedMessage(classJson);
    Json json(classJson);
    m_id = json.getString(QStringLiteral("id"));
    m_roomId = json.getString(QStringLiteral("roomid"));
    m_title = json.getString(QStringLiteral("title"));
    m_type = json.getString(QStringLiteral("type"));
    m_category = json.getString(QStringLiteral("category"));
    m_lessonType = json.getInt(QStringLiteral("lessonType"), 0);
    m_startTime = timeOf(json.getString(QStringLiteral("startTime")));
    m_endTime = timeOf(json.getString(QStringLiteral("endTime")));
    m_institutionId = json.getInt(QStringLiteral("institutionId"), 0);
    m_status = json.getInt(QStringLiteral("status"), 0);
    // A light-weight class and an experience lesson carry the status in client numbering.
    if (!hasInstitution() && !isExperienceLesson())
        m_status = statusFromServer(m_status);

    m_section = json.getInt(QStringLiteral("section"), 0);
    if (m_category.isEmpty())
        m_category = json.getString(QStringLiteral("scenario"));
    ClientContext *context = ClientContext::instance();
    if (context)
        context->setClassMode(m_category);

    m_lessonSlideUrl = json.getString(QStringLiteral("lesson_slide_url"));
    m_teacherName = json.getString(QStringLiteral("teacher_name"));
    m_teacherId = json.getString(QStringLiteral("teacher_id"));
    if (m_teacherId.isEmpty())
        m_teacherId = json.getString(QStringLiteral("teacherId"));
    m_initialStatus = m_status;
    m_command = json.getString(QStringLiteral("command"));
    m_isSpeedClass = json.getString(QStringLiteral("is_speedClass")) == QLatin1String("true");
    m_needLianMai = json.getInt(QStringLiteral("needLianMai"), 0) == 1;
    m_recordMode = json.getInt(QStringLiteral("record_mode"), 0);

    if (isExperienceLesson()) {
        const User *user = currentUser();
        if (user) {
            ModelHost &host = modelHost();
            // No service to ask: rather than storing "0", the setting stays for a later ask.
            if (host.businessService())
                context->setConfigValue(QStringLiteral("innerInstId"),
                                        ClientContext::firstInnerInstId(host.requestInnerInstId(user->getToken(), 10)));
            UserManager::instance()->setStudents({}, 0);
            m_title = getExperienceTitle(m_category);
            if (user->isStudent())
                m_status = 1;
        }
    } else {
        dealLiteWeight(json);
    }

    modelHost().connectClassAnswers(this);
}

void ClassEntry::dealLiteWeight(Json &json)
{
    QString start = json.getString(QStringLiteral("actulstartTime"));
    if (start.isEmpty())
        start = json.getString(QStringLiteral("actualStartTime"));
    m_actualStartTime = timeOf(start);
    QString end = json.getString(QStringLiteral("actulendTime"));
    if (end.isEmpty())
        end = json.getString(QStringLiteral("actualEndTime"));
    m_actualEndTime = timeOf(end);

    UserManager::instance()->setStudents(json.getArray(QStringLiteral("students")), 0);

    m_backupSlideUrls.clear();
    if (json.contains(QStringLiteral("lesson_slide_backup_url"))) {
        for (const QVariant &url : json.getArray(QStringLiteral("lesson_slide_backup_url"))) {
            const QString text = url.toString();
            qDebug().noquote() << "ClassEntry::dealLiteWeight:backup url:" + loggedMessage(text);
            m_backupSlideUrls.append(text);
        }
    }
}

void ClassEntry::setCategory(const QString &category)
{
    m_category = category;
    if (ClientContext *context = ClientContext::instance())
        context->setClassMode(category);
}

QString ClassEntry::getClassUniqueId() const
{
    if (m_institutionId < 1 || isExperienceLesson())
        return m_id;
    return QStringLiteral("%1_%2").arg(m_id, QString::number(m_institutionId));
}

int ClassEntry::getClassType() const
{
    static const QHash<QString, int> types = {
        {QStringLiteral("1vs1"), 0},       {QStringLiteral("1vsN"), 3},
        {QStringLiteral("largeClass"), 1}, {QStringLiteral("interactiveLargeClass"), 5},
        {QStringLiteral("QMT"), 1000},     {QStringLiteral("smallClass"), 7},
        {QStringLiteral("largeGroupClass"), 9}, {QStringLiteral("9"), 9},
    };
    const auto known = types.constFind(m_category);
    if (known != types.constEnd())
        return known.value();
    bool number = false;
    const int value = m_category.toInt(&number, 10);
    return number && value >= 0 ? value : 3;
}

int ClassEntry::getClassMode() const
{
    if (m_category.compare(QLatin1String("smallClass"), Qt::CaseInsensitive) == 0)
        return 7;
    return getClassType();
}

QString ClassEntry::getDisplayTime() const
{
    return m_startTime.toString(QStringLiteral("yyyy.M.d hh:mm")) + QLatin1Char('-') +
           m_endTime.toString(QStringLiteral("hh:mm"));
}

QString ClassEntry::getExperienceTitle(const QString &category)
{
    const UISettings *ui = UISettings::instance();
    QString title = ui->getString(QStringLiteral("ExperienceClassroom"));
    const User *user = currentUser();
    if (user && user->isTeacher())
        title += ui->getString(QStringLiteral("colon")) + ui->getString(QStringLiteral("classType_") + category);
    return title;
}

void ClassEntry::setLocalStartTime(const QDateTime &start, const QDateTime &serverNow)
{
    m_localStartTime = start.addSecs(serverNow.secsTo(QDateTime::currentDateTime()));
    qDebug().noquote() << "ClassEntry::setLocalStartTime: startTime:" + start.toString(kTimeFormat) +
                              ",sevt:" + serverNow.toString(kTimeFormat) +
                              ",local:" + m_localStartTime.toString(kTimeFormat);
}

void ClassEntry::setLocalEndTime(const QDateTime &end, const QDateTime &serverNow)
{
    m_localEndTime = end.addSecs(serverNow.secsTo(QDateTime::currentDateTime()));
    qDebug().noquote() << "ClassEntry::setLocalEndTime: endTime:" + end.toString(kTimeFormat) +
                              ",sevt:" + serverNow.toString(kTimeFormat) +
                              ",local:" + m_localEndTime.toString(kTimeFormat);
}

void ClassEntry::setLocalEndTime(const QDateTime &end)
{
    m_localEndTime = end;
    qDebug().noquote() << "ClassEntry::setLocalEndTime: endTime:" + end.toString(kTimeFormat);
}

void ClassEntry::setServerTime(const QString &serverTime)
{
    if (!hasInstitution() || m_status != 2)
        return;
    const QDateTime time = timeOf(serverTime);
    if (!time.isValid())
        return;
    m_elapsedSeconds = static_cast<int>(m_actualStartTime.secsTo(time));
    qDebug() << "ClassEntry::setServerTime,ElapsedSeconds" << m_elapsedSeconds;
}

void ClassEntry::applyServerStatus(int classStatus)
{
    // Soundness: an unknown server state would leave the class neither startable nor endable.
    if (classStatus != 0)
        m_status = classStatus;
}

ClassEntry::StartClassResult ClassEntry::start(int &err)
{
    if (m_status != 1) {
        qDebug() << "start class: class if not waiting";
        modelHost().reportWrongClassState(true, QStringLiteral("start class but class state is wrong"));
        return StartClassFailed;
    }
    modelHost().reportClassOperate(true, QStringLiteral("startclass"));
    ClientContext *context = ClientContext::instance();
    const User *user = currentUser();
    if (!user) {
        qDebug() << "start class: user is null";
        return StartClassFailed;
    }
    ModelHost &host = modelHost();
    if (isExperienceLesson()) {
        m_status = 2;
        m_startTime = QDateTime::currentDateTime();
        host.announceClass(ModelHost::ClassNotice::Started, this);
        return StartClassOk;
    }
    if (hasInstitution()) {
        err = 1;
        // One connection however often the start is asked for: one answer runs the slot once.
        host.connectLightWeightResponse(this, true);
        host.announceClass(ModelHost::ClassNotice::StartRequested, this);
        return StartClassOk;
    }

    if (!host.businessService()) {
        // Nothing to ask: refused like a missing user instead of dereferencing no service.
        qWarning() << "ClassEntry::start: no business service";
        return StartClassFailed;
    }
    const int recordMode = host.currentRecordMode();
    // The call processes events: a nested class change may delete this entry meanwhile.
    const QPointer<ClassEntry> alive(this);
    const ModelHost::ClassAnswer result =
        host.startClass(context->getAppId(), user->getId(), getClassUniqueId(), recordMode, user->getToken());
    err = result.code;
    if (!alive) {
        qWarning() << "ClassEntry::start: the class was replaced while its start was requested";
        return StartClassFailed;
    }

    StartClassResult outcome = StartClassFailed;
    switch (result.code) {
    case 1:
        m_status = 2;
        m_actualStartTime = result.time;
        break;
    case 2:
        applyServerStatus(result.status);
        qDebug().noquote() << "API:startClass:" + loggedMessage(result.message);
        if (result.message == QLatin1String("lesson date > today"))
            outcome = StartClassDateRefused;
        break;
    case 3:
        qDebug() << "start class API : BSRC_NETWORK_ERROR";
        modelHost().reportClassOperateResult(true, 1, QStringLiteral("neterr"));
        emit signal_classActionException(result.message);
        break;
    case 4:
        qDebug() << "start class API : timeout";
        modelHost().reportClassOperateResult(true, 1, QStringLiteral("timeout"));
        emit signal_classActionException(QStringLiteral("timeout"));
        break;
    default:
        // Result 0 or any undefined answer: nothing was started, so success is not claimed; nothing changes.
        qWarning() << "ClassEntry::start: undefined result status" << result.code;
        return StartClassFailed;
    }
    if (!alive)
        return StartClassFailed;
    if (m_status == 2) {
        host.announceClass(ModelHost::ClassNotice::Started, this);
        return StartClassOk;
    }
    return outcome;
}

bool ClassEntry::end(int &err)
{
    if (m_status != 2) {
        qDebug() << "end class: user is not ongoing";
        modelHost().reportWrongClassState(false, QStringLiteral("end class but state is wrong"));
        return false;
    }
    modelHost().reportClassOperate(false, QStringLiteral("endclass"));
    ClientContext *context = ClientContext::instance();
    const User *user = currentUser();
    if (!user) {
        qDebug() << "end class: user is null";
        return false;
    }
    ModelHost &host = modelHost();
    const ClassEntry *current = context->getCurrentClass();
    if (current && current->isExperienceLesson()) {
        m_status = 3;
        m_actualEndTime = QDateTime::currentDateTime();
        m_endTime = m_actualEndTime;
        host.experienceLessonStatusChanged(this);
        host.announceClass(ModelHost::ClassNotice::Ended, this);
        return true;
    }
    if (hasInstitution()) {
        err = 1;
        // One connection however often the end is asked for: one answer runs the slot once.
        host.connectLightWeightResponse(this, false);
        host.announceClass(ModelHost::ClassNotice::EndRequested, this);
        return true;
    }

    if (!host.businessService()) {
        // Nothing to ask: refused like a missing user instead of dereferencing no service.
        qWarning() << "ClassEntry::end: no business service";
        return false;
    }
    const QPointer<ClassEntry> alive(this);
    const ModelHost::ClassAnswer result =
        host.endClass(context->getAppId(), user->getId(), getClassUniqueId(), user->getToken());
    err = result.code;
    if (!alive) {
        qWarning() << "ClassEntry::end: the class was replaced while its end was requested";
        return false;
    }

    switch (result.code) {
    case 1:
        m_status = 3;
        m_actualEndTime = result.time;
        m_endTime = m_actualEndTime;
        break;
    case 2:
        applyServerStatus(result.status);
        qDebug().noquote() << "API:endClass:" + loggedMessage(result.message);
        break;
    case 3:
        modelHost().reportClassOperateResult(false, 1, QStringLiteral("neterr"));
        qDebug().noquote() << "API:endClass:" + loggedMessage(result.message);
        emit signal_classActionException(result.message);
        break;
    case 4:
        modelHost().reportClassOperateResult(false, 1, QStringLiteral("timeout"));
        qDebug() << "API:endClass:time out";
        emit signal_classActionException(QStringLiteral("timeout"));
        break;
    default:
        qWarning() << "ClassEntry::end: undefined result status" << result.code;
        return false;
    }
    if (!alive)
        return false;
    if (m_status == 3) {
        host.announceClass(ModelHost::ClassNotice::Ended, this);
        return true;
    }
    return false;
}

void ClassEntry::onLightWeightStartClassResponse(QString classId, bool success, QString message)
{
    if (classId != m_id || m_status >= 2)
        return;
    if (success) {
        m_status = 2;
        modelHost().announceClass(ModelHost::ClassNotice::Started, this);
    } else {
        modelHost().announceClass(ModelHost::ClassNotice::StartFailed, this, message);
    }
}

void ClassEntry::onLightWeightEndClassResponse(QString classId, bool success, QString message)
{
    if (classId != m_id || m_status >= 3)
        return;
    if (success) {
        m_status = 3;
        modelHost().announceClass(ModelHost::ClassNotice::Ended, this);
    } else {
        modelHost().announceClass(ModelHost::ClassNotice::EndFailed, this, message);
    }
}

bool ClassEntry::isOwnResult(const ModelHost::ClassAnswer &result) const
{
    const ClientContext *context = ClientContext::instance();
    return context && result.appId == context->getAppId() && result.roomId == getClassUniqueId();
}

void ClassEntry::classActionReturned(const ModelHost::ClassAnswer &result)
{
    if (!isOwnResult(result))
        return;
    if (result.code == 3)
        emit signal_classActionException(result.message);
    else if (result.code == 1 || result.code == 2)
        applyServerStatus(result.status);
    if (result.action == QLatin1String("start") && m_status == 2)
        modelHost().announceClass(ModelHost::ClassNotice::Started, this);
    else if (result.action == QLatin1String("end") && m_status == 3)
        modelHost().announceClass(ModelHost::ClassNotice::Ended, this);
}

void ClassEntry::classStatusReturned(const ModelHost::ClassAnswer &result)
{
    if (!isOwnResult(result))
        return;
    if (result.code == 3) {
        emit signal_classActionException(result.message);
        return;
    }
    if (result.code != 1)
        return;
    const int before = m_status;
    applyServerStatus(result.status);
    m_elapsedSeconds = static_cast<int>(result.actualStartTime.secsTo(result.time));
    if (m_status == 3)
        m_endTime = result.endTime;
    if (m_status != before)
        modelHost().announceClass(ModelHost::ClassNotice::StatusUpdated, this);
}
