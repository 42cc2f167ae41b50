#include "ClientContext.h"

#include "Profile.h"
#include "adapter/business/DefaultBusinessService.h"
#include "adapter/business/HostUrlCenter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "adapter/imsession/DefaultResponderSession.h"
#include "adapter/imsession/DefaultTimerSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/largeclasslinemanager/LargeClassLineManager.h"
#include "adapter/streamcontext/StreamGlobals.h"
#include "controller/classcontroller/AssistantClassController.h"
#include "controller/classcontroller/StudentClassController.h"
#include "controller/classcontroller/TeacherClassController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/serialization/serializationCenter.h"
#include "modules/performance/PerformanceCenter.h"
#include "modules/reward/ClassReward.h"
#include "plugins/GroupManager.h"
#include "plugins/LightWeightPluginContext.h"
#include "plugins/PluginContext.h"
#include "plugins/QMTPluginContext.h"
#include "report/ClickEvents.h"
#include "report/ReportContext.h"
#include "report/SensorsReportManager.h"
#include "setup/SetupManager.h"
#include "utils/crypto/StringCipherSetting.h"
#include "utils/json/Json.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVariantMap>

namespace {

ClientContext *g_instance = nullptr;

// Settings whose values stay out of the log: the signing keys of the media services and of the
// business requests, and the client's own secrets.
const QStringList &secretSettingKeys()
{
    static const QStringList keys = {
        QStringLiteral("streamSdkSignKey"), QStringLiteral("lianMaiStreamSdkSignKey"),
        QStringLiteral("zegorecordsignkey"), QStringLiteral("trtcUserSig"),
        QStringLiteral("agoraDynamicKey"), QStringLiteral("agoraRecordingKey"),
        QStringLiteral("stringCipherKey"), QStringLiteral("token"),
        QStringLiteral("password"), QStringLiteral("usign"),
        QStringLiteral("businessSignSecretDevelop"), QStringLiteral("businessSignSecretTest"),
        QStringLiteral("businessSignSecretPreonline"), QStringLiteral("businessSignSecretOnline"),
    };
    return keys;
}

const QStringList &userSecretKeys()
{
    static const QStringList keys = {QStringLiteral("token"), QStringLiteral("password")};
    return keys;
}

// The JSON text with the values of the named members replaced by a mark. Works on the text
// itself, so a file that is no valid JSON is masked as well. A name padded with blanks or
// switched off with a leading "-" still names the secret: "class_config.ini" trims its keys.
QString withoutValues(const QString &text, const QStringList &keys)
{
    QStringList escaped;
    for (const QString &key : keys)
        escaped.append(QRegularExpression::escape(key));
    const QRegularExpression member(QStringLiteral("(\"\\s*-?\\s*(?:%1)\\s*\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]+)")
                                        .arg(escaped.join(QLatin1Char('|'))));
    QString masked = text;
    masked.replace(member, QStringLiteral("\\1\"***\""));
    return masked;
}

// Members of a JSON object text, converted as "app.ini" members are. A text that does not
// parse is logged whole with its secrets masked (the Json class logs only where it failed).
QHash<QString, QString> membersOf(const QString &text, const QStringList &secretKeys)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << "parse json erro:" + withoutValues(text, secretKeys);
        return {};
    }
    return Json(text).toStringHash();
}

QString appFilePath(const QString &fileName)
{
    return getApplicationDirPath() + QLatin1Char('/') + fileName;
}

// Lines of a text written with CR LF or LF line ends, empty lines dropped.
QStringList textLines(const QString &text)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QString joinNonEmpty(const QString &first, const QString &second)
{
    QStringList parts;
    if (!first.isEmpty())
        parts.append(first);
    if (!second.isEmpty())
        parts.append(second);
    return parts.join(QLatin1Char(' '));
}

} // namespace

ClientContext::ClientContext() : m_runTimeState(std::make_unique<RunTimeState>())
{
}

ClientContext::~ClientContext()
{
    m_currentClass.reset();
    m_businessService.reset();
    m_runTimeState.reset();
    m_pluginContext.reset();
    m_classController.reset();
}

ClientContext *ClientContext::instance()
{
    return g_instance;
}

bool ClientContext::initialize()
{
    // A start that stopped at its settings is tried again, not reported done: nothing after the
    // settings was made, the sessions least of all.
    if (g_instance && g_instance->m_initialized)
        return true;
    qDebug() << "ClientContext::initialize";
    if (!g_instance)
        g_instance = new ClientContext();
    ClientContext *context = g_instance;
    if (!context->loadIni())
        return false;
    context->m_clientVersion = ::getClientVersion();
    context->m_businessService = std::make_unique<DefaultBusinessService>();
    // The stored user is signed in by loadLocalData, and its configuration request carries
    // the application id: take it from the settings first.
    context->m_appId = context->getConfigValue(QStringLiteral("appId"));
    context->loadLocalData();
    context->loadVirtualDeviceNames();
    context->m_classMode = 1;
    PerformanceCenter::instance()->init();
    DefaultImSession::createInstance();
    DefaultOnlineDocSession::createInstance();
    DefaultResponderSession::createInstance();
    DefaultTimerSession::createInstance();
    UserManager::instance()->connectImSession();
    LargeClassLineManager::createInstance();
    context->m_initialized = true;
    return true;
}

void ClientContext::uninitialize()
{
    if (!g_instance)
        return;
    // A context that never read the local data would write its empty table over the stored one.
    if (g_instance->m_initialized)
        g_instance->saveLocalData();
    delete g_instance;
    g_instance = nullptr;
    qDebug() << "client context uninitialized";
}

bool ClientContext::canEnterClassRoom() const
{
    const User *user = getCurrentUser();
    return !m_appId.isEmpty() && user && user->isValid() && m_currentClass && m_currentClass->isValid();
}

QString ClientContext::withoutSecretSettings(const QString &text)
{
    return withoutValues(text, secretSettingKeys());
}

QString ClientContext::getClientVersion()
{
    return g_instance ? g_instance->m_clientVersion : QStringLiteral("1.6.4");
}

// ---- Settings table ----

QString ClientContext::getConfigValue(const QString &key) const
{
    QReadLocker lock(&m_configLock);
    return m_config.value(key);
}

int ClientContext::configInt(const QString &key)
{
    return g_instance ? g_instance->getConfigValue(key).toInt(nullptr, 10) : 0;
}

void ClientContext::setConfigValue(const QString &key, const QString &value)
{
    QWriteLocker lock(&m_configLock);
    m_config.insert(key, value);
}

// Drops the keys an earlier reply brought and takes the new reply's, in one step for readers.
void ClientContext::replaceConfigKeys(QStringList &ownedKeys, const QHash<QString, QString> &values)
{
    QWriteLocker lock(&m_configLock);
    for (const QString &key : qAsConst(ownedKeys))
        m_config.remove(key);
    ownedKeys = values.keys();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_config.insert(it.key(), it.value());
}

bool ClientContext::loadIni()
{
    const QString path = appFilePath(QStringLiteral("app.ini"));
    qDebug().noquote() << "ini: " + path;
    if (!QFile::exists(path))
        return false;
    const QString text = readTextFile(path);
    qDebug().noquote() << withoutValues(text, secretSettingKeys());
    QHash<QString, QString> settings = membersOf(text, secretSettingKeys());
    const auto configServer = settings.constFind(QStringLiteral("configServerUrl"));
    if (configServer != settings.constEnd())
        settings.insert(QStringLiteral("businessServerUrl"), configServer.value());
    QWriteLocker lock(&m_configLock);
    m_config = std::move(settings);
    return true;
}

bool ClientContext::fetchCurrentUserConfigParams()
{
    const User *user = getCurrentUser();
    if (!user || !m_businessService)
        return false;
    const QHash<QString, QString> reply = m_businessService->getUserConfigParams(
        m_appId, user->getId(), user->getType(), getConfigValue(QStringLiteral("language")), user->getToken());
    {
        QWriteLocker lock(&m_configLock);
        for (const QString &key : qAsConst(m_userConfigKeys))
            m_config.remove(key);
    }
    m_userConfigKeys = reply.keys();
    if (reply.isEmpty())
        return false;
    // An empty address is as useless as none: every business request would fail.
    if (reply.value(QStringLiteral("businessServerUrl")).isEmpty()) {
        qCritical() << "ClientContext::fetchCurrentUserConfigParams: businessServerUrl lost";
        return false;
    }
    setConfigValue(QStringLiteral("businessServerUrl"), reply.value(QStringLiteral("businessServerUrl")));
    if (reply.contains(QStringLiteral("reportServerUrl")))
        setConfigValue(QStringLiteral("reportServerUrl"), reply.value(QStringLiteral("reportServerUrl")));
    else
        qDebug() << "ClientContext::fetchCurrentUserConfigParams: reportServerUrl lost";
    if (reply.contains(QStringLiteral("uploadVideoServerUrl")))
        setConfigValue(QStringLiteral("uploadVideoServerUrl"), reply.value(QStringLiteral("uploadVideoServerUrl")));
    else
        qDebug() << "ClientContext::fetchCurrentUserConfigParams: uploadVideoServerUrl lost";
    return true;
}

bool ClientContext::fetchCurrentClassConfigParams()
{
    const User *user = getCurrentUser();
    ClassEntry *entry = m_currentClass.get();
    if (!user || !entry || !m_businessService)
        return false;

    QString appParam = m_appId;
    QString kindParam;
    if (entry->hasInstitution()) {
        appParam = QString::number(entry->getInstitutionId());
        kindParam = QString::number(entry->getClassType());
    }
    if (entry->isExperienceLesson()) {
        appParam = getInnerInstId();
        kindParam = QString::number(entry->getClassMode());
    }

    setConfigValue(QStringLiteral("imserverUrl"), QString());
    const QString language = getConfigValue(QStringLiteral("language"));
    QHash<QString, QString> reply;
    QString rawReply;
    if (m_classMode == 3) {
        rawReply = m_businessService->getLargeClassLines(appParam, entry->getId(), user->getId(), user->getType(),
                                                         language, user->getToken(), kindParam,
                                                         entry->getTeacherId());
        reply = Json(rawReply).toStringHash();
        if (LargeClassLineManager *lines = LargeClassLineManager::instance())
            lines->parseBackupLines(rawReply);
    } else {
        reply = m_businessService->getClassConfigParams(appParam, entry->getId(), user->getId(), user->getType(),
                                                        language, user->getToken(), kindParam,
                                                        entry->getTeacherId(), rawReply);
    }
    setConfigValue(QStringLiteral("origiCloudParamStr"), rawReply);
    if (reply.isEmpty())
        return false;

    HostUrlCenter::instance()->syncLinesWithBusinessServer();
    replaceConfigKeys(m_classConfigKeys, reply);

    loadLocalTestConfig(QStringLiteral("class_config.ini"));
    if (m_classMode == 4 && entry->hasInstitution()) {
        const QVariantList students = loadTestStudents(QStringLiteral("studentlist.txt"));
        if (!students.isEmpty())
            UserManager::instance()->setStudents(students, 0);
    }

    const QString recordServer = getConfigValue(QStringLiteral("recordServerUrl"));
    if (!recordServer.isEmpty()) {
        const QString recordServers = getConfigValue(QStringLiteral("recordServerUrls"));
        if (recordServers.isEmpty())
            setConfigValue(QStringLiteral("recordServerUrls"), recordServer);
        else if (!recordServers.contains(recordServer, Qt::CaseSensitive))
            setConfigValue(QStringLiteral("recordServerUrls"), recordServer + QLatin1Char(';') + recordServers);
    }

    m_streamSdkOptions =
        getConfigValue(QStringLiteral("streamSdkOptions")).split(QLatin1Char(';'), Qt::SkipEmptyParts);

    if (m_classMode == 4)
        updateSmallClassMode();
    else
        m_smallClassMode.clear();

    const SetupManager *setup = SetupManager::instance();
    const bool mirrored = user->isStudent() ? setup->isStudentMirrorOn() : setup->isMirrorOn();
    setConfigValue(QStringLiteral("videomirrormode"), mirrored ? QStringLiteral("1") : QStringLiteral("0"));

    PerformanceCenter::instance()->loadConfig();
    return true;
}

void ClientContext::loadLocalTestConfig(const QString &fileName)
{
    const QString path = appFilePath(fileName);
    qDebug().noquote() << "ClientContext::loadLocalTestConfig: " + path;
    if (!QFile::exists(path))
        return;
    const QString text = readTextFile(path);
    qDebug().noquote() << "--" + withoutValues(text, secretSettingKeys());
    const QHash<QString, QString> members = membersOf(text, secretSettingKeys());
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        const QString key = it.key().trimmed();
        // A leading "-" switches an entry off without deleting it.
        if (key.startsWith(QLatin1Char('-')))
            continue;
        setConfigValue(key, it.value());
        if (!m_classConfigKeys.contains(key))
            m_classConfigKeys.append(key);
    }
}

QVariantList ClientContext::loadTestStudents(const QString &fileName)
{
    const QString path = appFilePath(fileName);
    qDebug().noquote() << "ClientContext::loadTestStudents: " + path;
    if (!QFile::exists(path))
        return {};
    const QString text = readTextFile(path);
    qDebug().noquote() << "--" + text;
    Json json(text);
    const int idBase = json.getInt(QStringLiteral("studentIdbase"), 0);
    const QStringList names = json.getString(QStringLiteral("studentNames")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVariantList students;
    for (int i = 0; i < names.size(); ++i)
        students.append(QVariantMap{{QStringLiteral("id"), idBase + i}, {QStringLiteral("name"), names.at(i)}});
    return students;
}

void ClientContext::getWatermarkInfo(QString &text, int &seconds) const
{
    text.clear();
    seconds = 60;
    if (getConfigValue(QStringLiteral("watermark_status")).toInt() != 1)
        return;
    const int type = getConfigValue(QStringLiteral("watermark_type")).toInt();
    seconds = getConfigValue(QStringLiteral("watermark_time")).toInt();
    if (type == 1) {
        text = getConfigValue(QStringLiteral("watermark_text"));
        return;
    }
    const User *user = getCurrentUser();
    if (!user) {
        qDebug() << "ClientContext::getWatermarkInfo"
                 << "no user";
        return;
    }
    switch (type) {
    case 2:
        text = joinNonEmpty(user->getName(), user->getMobile());
        break;
    case 3:
        text = user->getId();
        break;
    case 4:
        text = joinNonEmpty(user->getName(), user->getId());
        break;
    default:
        break;
    }
}

bool ClientContext::getVirovovuServer(QString &url, QString &bucket) const
{
    const bool newVirovovu = isNewVirovovu();
    url = getConfigValue(newVirovovu ? QStringLiteral("newVirovovuServerUrl") : QStringLiteral("virovovuServerUrl"));
    bucket = getConfigValue(QStringLiteral("ossBucketName"));
    return newVirovovu;
}

bool ClientContext::isNewVirovovu() const
{
    return getConfigValue(QStringLiteral("newVirovovu")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString ClientContext::getMirroringStatus() const
{
    return getConfigValue(QStringLiteral("mirroring_status"));
}

QString ClientContext::interactionServiceUrl() const
{
    return getConfigValue(getConfigValue(QStringLiteral("evniornment")) == QLatin1String("online")
                              ? QStringLiteral("interactionServerUrl")
                              : QStringLiteral("interactionTestServerUrl"));
}

QString ClientContext::firstInnerInstId(const QStringList &ids)
{
    for (const QString &id : ids) {
        // An empty id names no institution either; kept, it would be asked for again at every call.
        if (!id.isEmpty() && id != QLatin1String("0"))
            return id;
    }
    return QStringLiteral("0");
}

QString ClientContext::getInnerInstId()
{
    if (m_currentClass && m_currentClass->getInstitutionId() != 0)
        return QString::number(m_currentClass->getInstitutionId());
    QString id = getConfigValue(QStringLiteral("innerInstId"));
    const User *user = getCurrentUser();
    if (id.isEmpty() && user && m_businessService) {
        id = firstInnerInstId(m_businessService->requestInnerInstId(user->getToken(), 10));
        setConfigValue(QStringLiteral("innerInstId"), id);
    }
    return id;
}

QString ClientContext::localizeUrl(const QString &url)
{
    if (getConfigValue(QStringLiteral("enableLanguageSwitch")) != QLatin1String("true"))
        return url;
    // Only a page URL with a "#" route has a place for the language.
    const int fragment = url.indexOf(QLatin1Char('#'));
    if (fragment < 0)
        return url;
    QString language = getLanguage();
    if (language == QLatin1String("ch"))
        language = QStringLiteral("zh");
    return url.left(fragment) + language + QLatin1Char('/') + url.mid(fragment);
}

// ---- Local data ----

QString ClientContext::getRuntimeValue(const QString &key) const
{
    return m_localData.value(key);
}

void ClientContext::setRuntimeValue(const QString &key, const QString &value)
{
    m_localData.insert(key, value);
}

namespace {

// A file of the data location; empty, and logged, when there is none: a file name at the
// filesystem root would be another user's file. Callers neither read nor write an empty path.
QString dataLocationFile(const QString &name)
{
    const QString folder = getDataLocationPath();
    if (folder.isEmpty()) {
        qCritical().noquote() << "ClientContext: no data location for " + name;
        return QString();
    }
    return folder + QLatin1Char('/') + name;
}

} // namespace

QString ClientContext::getLocalDataPath() const
{
    // Written by the client, so kept in the writable data location, never in the program's folder.
    return dataLocationFile(QStringLiteral("local.dat"));
}

bool ClientContext::loadLocalData()
{
    const QString path = getLocalDataPath();
    qDebug().noquote() << "ClientContext::loadLocalData:" + path;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "ClientContext::loadLocalData: cannot read " + path;
        return true;
    }
    const QString json = aesDecryptQString(file.readAll());
    file.close();
    // The decrypted values stay out of the log: they hold the stored login and the signature.
    if (json.isEmpty()) {
        qDebug() << "-- load local json: empty";
        return true;
    }
    if (!QJsonDocument::fromJson(json.toUtf8()).isObject()) {
        qWarning() << "ClientContext::loadLocalData: local data is no JSON object, nothing loaded";
        return true;
    }
    const QHash<QString, QString> members = Json(json).toStringHash();
    qDebug().noquote() << QStringLiteral("-- load local json: %1 entries").arg(members.size());

    const auto storedUser = members.constFind(QStringLiteral("user"));
    QJsonObject user;
    if (storedUser != members.constEnd()) {
        user = QJsonDocument::fromJson(base64DecodeText(storedUser.value()).toUtf8()).object();
        if (user.contains(QStringLiteral("type")) &&
            user.value(QStringLiteral("type")).toVariant().toString() != getClientType()) {
            qWarning() << "ClientContext::loadLocalData app.ini local.dat type not match";
            return false;
        }
    }
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        m_localData.insert(it.key(), base64DecodeText(it.value()));

    // A stored user that is no JSON object stays stored but signs nobody in.
    if (!user.isEmpty()) {
        setCurrentUser(m_localData.value(QStringLiteral("user")));
        if (User *current = getCurrentUser()) {
            if (!current->getToken().isEmpty())
                refreshStoredToken(*current);
            qDebug() << "-- initialized user from local data";
        }
    }
    const QString usign = getRuntimeValue(QStringLiteral("usign"));
    if (!usign.isEmpty())
        setUsign(usign, false);
    return true;
}

void ClientContext::refreshStoredToken(User &user)
{
    QString token = user.getToken();
    // A failed refresh (a network error among them) keeps the stored login and its file: the
    // old token may still be accepted, and the next start tries again.
    if (!m_businessService || !m_businessService->updateToken(token) || token.isEmpty()) {
        qDebug() << "-- update token failed";
        return;
    }
    user.setToken(token);
    m_localData.insert(QStringLiteral("user"), user.toJson());
    qDebug().noquote() << "-- after update token, user obj is: " + withoutValues(user.toJson(), userSecretKeys());
    saveLocalData();
}

QString ClientContext::localDataJson() const
{
    // Values are Base64, so they never need escaping; keys are escaped by the JSON writer.
    QJsonObject object;
    for (auto it = m_localData.cbegin(); it != m_localData.cend(); ++it)
        object.insert(it.key(), base64EncodeText(it.value()));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void ClientContext::saveLocalData()
{
    const User *user = getCurrentUser();
    if (user && user->getType() == QLatin1String("assistant"))
        return;
    const QString path = getLocalDataPath();
    if (m_localData.isEmpty()) {
        QFile::remove(path);
        qDebug() << "delete local data";
        return;
    }
    // Written aside and renamed, so an interrupted write never leaves a broken file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "ClientContext::saveLocalData: cannot write " + path;
        return;
    }
    file.write(aesEncryptQString(localDataJson()));
    if (!file.commit()) {
        qWarning().noquote() << "ClientContext::saveLocalData: cannot write " + path;
        return;
    }
    qDebug() << "write local data successed";
}

void ClientContext::saveCurrentUser()
{
    const User *user = getCurrentUser();
    if (!user)
        return;
    m_localData.insert(QStringLiteral("user"), user->toJson());
    saveLocalData();
}

QString ClientContext::getVirtualDeviceNamesPath() const
{
    // The client's own copy is written, so it lives in the data location; the shipped list stays beside the program.
    return dataLocationFile(QStringLiteral("vdnames.txt"));
}

void ClientContext::loadVirtualDeviceNames()
{
    // The list shipped beside the program counts until the client has written its own.
    QString path = getVirtualDeviceNamesPath();
    if (!QFile::exists(path))
        path = appFilePath(QStringLiteral("vdnames.txt"));
    qDebug().noquote() << "ClientContext::loadVirtualDeviceNames: " + path;
    if (!QFile::exists(path))
        return;
    const QStringList lines = textLines(readTextFile(path));
    if (lines.isEmpty())
        return;
    bool number = false;
    const int version = lines.first().toInt(&number, 10);
    if (number) {
        m_virtualDeviceNamesVersion = version;
        m_virtualDeviceNames = lines.mid(1);
    } else {
        m_virtualDeviceNamesVersion = 0;
        m_virtualDeviceNames.clear();
    }
}

void ClientContext::saveVirtualDeviceNames()
{
    const QString path = getVirtualDeviceNamesPath();
    qDebug().noquote() << "ClientContext::saveVirtualDeviceNames: " + path;
    QString text = QString::number(m_virtualDeviceNamesVersion) + QStringLiteral("\r\n");
    for (const QString &name : qAsConst(m_virtualDeviceNames))
        text += name + QStringLiteral("\r\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        qWarning().noquote() << "ClientContext::saveVirtualDeviceNames: cannot write " + path;
        return;
    }
    qDebug() << "--write virtual device names successed";
}

void ClientContext::updateVirtualDeviceNames(int version, const QStringList &names)
{
    if (version <= m_virtualDeviceNamesVersion)
        return;
    for (const QString &name : names) {
        // One name a line: a name that is empty or breaks a line would not come back as itself.
        if (name.isEmpty() || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
            qWarning() << "ClientContext::updateVirtualDeviceNames: unusable device name dropped";
            continue;
        }
        m_virtualDeviceNames.append(name);
    }
    m_virtualDeviceNamesVersion = version;
    saveVirtualDeviceNames();
}

void ClientContext::syncVirtualDeviceNames()
{
    const User *user = getCurrentUser();
    if (!user || !m_businessService)
        return;
    int version = m_virtualDeviceNamesVersion;
    const QStringList names = m_businessService->getVirtualDeviceNames(version, user->getToken());
    if (version > m_virtualDeviceNamesVersion)
        updateVirtualDeviceNames(version, names);
}

// ---- Current user and class ----

User *ClientContext::getCurrentUser() const
{
    return m_currentUser.data();
}

void ClientContext::setCurrentUser(const QString &userJson)
{
    qDebug().noquote() << "ClientContext::setCurrentUser:" + loggedMessage(withoutValues(userJson, userSecretKeys()));
    if (m_currentClass) {
        qDebug() << "-- current classroom not exit";
        return;
    }
    if (m_currentUser) {
        m_currentUser = nullptr;
        m_localData.remove(QStringLiteral("user"));
        qDebug() << "-- remove old current user";
    }
    if (userJson.isEmpty()) {
        UserManager::instance()->clear();
        GroupManager::instance()->reset();
        m_localData.remove(QStringLiteral("user"));
        return;
    }
    m_currentUser = UserManager::instance()->setCurrentUser(userJson);
    m_localData.insert(QStringLiteral("user"), userJson);
    if (!fetchCurrentUserConfigParams()) {
        qCritical() << "--failed to fetch current user config params";
        UserManager::instance()->clear();
        GroupManager::instance()->reset();
        m_currentUser = nullptr;
        return;
    }

    User *user = m_currentUser.data();
    m_classController.reset();
    if (user->isTeacher())
        m_classController = std::make_unique<TeacherClassController>();
    else if (user->isStudent())
        m_classController = std::make_unique<StudentClassController>();
    else if (user->isAssistant())
        m_classController = std::make_unique<AssistantClassController>();

    serializationCenter::instance()->setCurrentUserIsTeacher(user->isTeacher());
    setMediaUserId(user->getId());
    emit signal_currentUserSet();
    emit NotificationCenter::instance()->signal_userLogin(user->getId());
    // init is the analytics manager's start: it (re)starts the kit under the new user.
    SensorsReportManager::instance()->init();
    SensorsReportManager::instance()->track(ClickEvent::PC_Start);
}

void ClientContext::updateCurrentUserInfo(const QString &userJson)
{
    qDebug().noquote() << "ClientContext::changeCurrentUser:" +
                              loggedMessage(withoutValues(userJson, userSecretKeys()));
    if (userJson.isEmpty()) {
        qDebug() << "-- updateCurrentUserInfo userJson is empty";
        return;
    }
    if (m_currentClass) {
        qDebug() << "-- current classroom not exit";
        return;
    }
    if (m_currentUser) {
        m_currentUser = nullptr;
        m_localData.remove(QStringLiteral("user"));
        qDebug() << "-- remove old current user";
    }
    m_currentUser = UserManager::instance()->setCurrentUser(userJson);
    m_localData.insert(QStringLiteral("user"), userJson);
    saveLocalData();
    serializationCenter::instance()->setCurrentUserIsTeacher(m_currentUser->isTeacher());
    setMediaUserId(m_currentUser->getId());
}

void ClientContext::setCurrentClass(const QString &classJson)
{
    m_currentClass.reset();
    m_currentClass = std::make_unique<ClassEntry>(classJson);
    ClassEntry *entry = m_currentClass.get();
    setClassMode(entry->getCategory());
    m_smallClassMode.clear();
    m_institutionId = entry->getInstitutionId();
    m_runTimeState->setClassUniqueId(entry->getClassUniqueId());

    if (!getCurrentUser() && entry->getCategory() == QLatin1String("1")) {
        Json json(classJson);
        const QString userId = json.getString(QStringLiteral("userID"));
        const QString userName = json.getString(QStringLiteral("userName"));
        if (userId.isEmpty()) {
            qDebug().noquote() << "error:ClientContext::setCurrentClass:user info is empty:" + loggedMessage(classJson);
            m_currentClass.reset();
            return;
        }
        m_currentUser = UserManager::instance()->setCurrentUserInfo(userId, userName, QStringLiteral("student"),
                                                                     QString(), QString(), QString(), QString(),
                                                                     QString());
        setMediaUserId(userId);
    }

    const User *user = getCurrentUser();
    if (user && user->getToken().isEmpty() && !entry->command().isEmpty()) {
        entry->markCommandLesson();
        if (entry->getStatus() == 0)
            entry->setStatus(1);
        m_classController = std::make_unique<StudentClassController>();
    }

    if (!fetchCurrentClassConfigParams()) {
        m_currentClass.reset();
        return;
    }

    m_classReward = QSharedPointer<ClassReward>(new ClassReward(m_classMode));
    if (m_classController)
        m_classController->setClassEntry(entry);

    m_pluginContext.reset();
    if (m_classMode == 1000) {
        qDebug() << "ClientContext::setCurrentClass:create QMTPluginContext";
        m_pluginContext = std::make_unique<QMTPluginContext>();
    } else if (entry->hasInstitution()) {
        qDebug() << "ClientContext::setCurrentClass:create LightWeightPluginContext";
        m_pluginContext = std::make_unique<LightWeightPluginContext>();
    } else {
        qDebug() << "ClientContext::setCurrentClass:create PluginContext";
        m_pluginContext = std::make_unique<PluginContext>();
    }
    emit signal_currentClassSet();
}

void ClientContext::clearCurentClass()
{
    qDebug() << "ClientContext::clearCurrentClass";
    m_currentClass.reset();
}

bool ClientContext::reJoinCurrentClassRoom()
{
    qDebug() << "ClientContext::reJoinCurrentClassRoom";
    const User *user = getCurrentUser();
    if (m_currentClass && m_currentClass->isExperienceLesson() && user && m_businessService) {
        setConfigValue(QStringLiteral("innerInstId"),
                       firstInnerInstId(m_businessService->requestInnerInstId(user->getToken(), 10)));
    }
    if (fetchCurrentClassConfigParams())
        return true;
    m_currentClass.reset();
    return false;
}

// ---- Class mode ----

void ClientContext::setClassMode(const QString &category)
{
    const auto is = [&category](const char *a, const char *b = nullptr) {
        return category == QLatin1String(a) || (b && category == QLatin1String(b));
    };
    if (is("1vsN", "3")) {
        m_classMode = 2;
        setMaxSeatCount(6);
    } else if (is("smallClass", "7")) {
        m_classMode = 4;
        updateSmallClassMode();
    } else if (is("largeClass", "1") || is("2")) {
        m_classMode = 3;
        setMaxSeatCount(0);
    } else if (is("QMT")) {
        m_classMode = 1000;
        setMaxSeatCount(0);
    } else if (is("largeGroupClass", "9")) {
        m_classMode = 4;
        setMaxSeatCount(7);
    } else {
        m_classMode = 1;
        setMaxSeatCount(1);
    }
}

void ClientContext::updateSmallClassMode()
{
    setMaxSeatCount(getSmallClassMaxStudent());
    const QString category = m_currentClass ? m_currentClass->getCategory() : QString();
    if (m_currentClass && (category == QLatin1String("largeGroupClass") || category == QLatin1String("9"))) {
        m_smallClassMode = QStringLiteral("largeGroupClass");
        setConfigValue(QStringLiteral("smallClassMode"), QStringLiteral("largeGroupClass"));
    } else if (getConfigValue(QStringLiteral("smallClassMode")) != QLatin1String("super")) {
        setConfigValue(QStringLiteral("smallClassMode"), QStringLiteral("all"));
    }
    m_smallClassMode = getConfigValue(QStringLiteral("smallClassMode"));
}

int ClientContext::getSmallClassMaxStudent() const
{
    const int fromProfile = Profile::getValue(QStringLiteral("test.maxstudentnumber"), QStringLiteral("0")).toInt(nullptr, 10);
    if (fromProfile > 0)
        return fromProfile;
    // A limit that is not a positive number counts as unset.
    const int limit = getConfigValue(QStringLiteral("smallClassMaxStudent")).toInt(nullptr, 10);
    const QString mode = getConfigValue(QStringLiteral("smallClassMode"));
    if (mode == QLatin1String("super"))
        return limit > 0 ? limit : 32;
    if (mode == QLatin1String("largeGroupClass"))
        return limit > 0 ? limit : 200;
    return 32;
}

// ---- Language and client type ----

QString ClientContext::getLanguage()
{
    QString language = getRuntimeValue(QStringLiteral("language"));
    if (language.isEmpty())
        language = getConfigValue(QStringLiteral("language"));
    if (language.isEmpty())
        language = QStringLiteral("ch");
    QMutexLocker lock(&m_languageMutex);
    m_currentLanguage = language;
    return language;
}

QString ClientContext::getCurrentLanguage() const
{
    QMutexLocker lock(&m_languageMutex);
    return m_currentLanguage;
}

bool ClientContext::setLanguage(const QString &language)
{
    const QString lower = language.toLower();
    if (lower != QLatin1String("en") && lower != QLatin1String("ch"))
        return false;
    if (getRuntimeValue(QStringLiteral("language")) != lower) {
        setRuntimeValue(QStringLiteral("language"), lower);
        {
            QMutexLocker lock(&m_languageMutex);
            m_currentLanguage = lower;
        }
        emit signal_languageChanged(lower);
    }
    return true;
}

QString ClientContext::getClientType()
{
    QString type = getRuntimeValue(QStringLiteral("clienttype"));
    if (type.isEmpty())
        type = getConfigValue(QStringLiteral("clienttype"));
    QMutexLocker lock(&m_clientTypeMutex);
    m_clientType = type;
    return type;
}

// ---- Owned services and small accessors ----

void ClientContext::replaceBusinessService(std::unique_ptr<BusinessService> service)
{
    m_businessService = std::move(service);
}

void ClientContext::replacePluginContext(std::unique_ptr<PluginContext> plugin)
{
    m_pluginContext = std::move(plugin);
}

void ClientContext::setTeacherOnlineState(bool online, const QString &reason)
{
    if (m_runTimeState)
        m_runTimeState->setTeacherOnlineState(online, reason);
}

bool ClientContext::isTeacherOnline() const
{
    return m_runTimeState && m_runTimeState->isTeacherOnline();
}

void ClientContext::setStreamService(const QString &service)
{
    ReportContext::instance()->setStreamService(service);
    m_streamService = service;
}

QString ClientContext::getSupportedStreamServices() const
{
    return QStringLiteral("zego;agora;rtc;km;trtc");
}

void ClientContext::updateServerTime(const QDateTime &serverTime)
{
    if (!serverTime.isValid())
        return;
    m_serverTimeOffset = static_cast<int>(QDateTime::currentDateTime().secsTo(serverTime));
    qDebug().noquote() << QStringLiteral("ClientContext::updateServerTime:time span:%1 s").arg(m_serverTimeOffset);
}

QDateTime ClientContext::getServerTime() const
{
    return QDateTime::currentDateTime().addSecs(m_serverTimeOffset);
}

QString ClientContext::getDeviceTestData()
{
    const User *user = getCurrentUser();
    if (!user || !m_businessService)
        return {};
    return m_businessService->getDeviceTestData(m_appId, user->getId(), user->getType(),
                                                getConfigValue(QStringLiteral("language")), user->getToken(),
                                                QString::number(m_institutionId));
}

QString ClientContext::getFileBase64(const QString &path)
{
    if (path.isEmpty())
        return {};
    const auto cached = m_fileBase64Cache.constFind(path);
    if (cached != m_fileBase64Cache.constEnd())
        return cached.value();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.readAll().toBase64());
    m_fileBase64Cache.insert(path, text);
    return text;
}

void ClientContext::setUsign(const QString &usign, bool save)
{
    m_usign = usign;
    if (save)
        setRuntimeValue(QStringLiteral("usign"), usign);
}
