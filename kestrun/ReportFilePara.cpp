#include "ReportFilePara.h"

#include "utils/json/Json.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>
#include <QTextStream>
#include <QVariantMap>

namespace kestrun {

QString &ReportFilePara::defaultPn()
{
    static QString value;
    return value;
}

QString &ReportFilePara::defaultTn()
{
    static QString value;
    return value;
}

QString &ReportFilePara::defaultUtype()
{
    static QString value;
    return value;
}

ReportFilePara::ReportFilePara()
    : pn(defaultPn())
    , tn(defaultTn())
    , utype(defaultUtype())
{
}

void ReportFilePara::assign(const ReportFilePara &o)
{
    if (&o == this)
        return;
    serverUrl = o.serverUrl;
    fileType = o.fileType;
    guid = o.guid;
    masterName = o.masterName;
    version = o.version;
    institutionId = o.institutionId;
    userId = o.userId;
    description = o.description;
    uploadMode = o.uploadMode;
    fileDir = o.fileDir;
    searchLog = o.searchLog;
    noUpload = o.noUpload;
    attemptsLeft = o.attemptsLeft;
    classid = o.classid;
}

ReportFilePara ReportFilePara::copyForQueue() const
{
    ReportFilePara copy;
    copy.cmdType = cmdType;
    copy.assign(*this);
    return copy;
}

bool ReportFilePara::isValid() const
{
    return !serverUrl.isEmpty() && !masterName.isEmpty() && !guid.isEmpty();
}

QString ReportFilePara::toJson() const
{
    QVariantMap map;
    Json::insertString(map, QStringLiteral("cmdType"), cmdType);
    Json::insertString(map, QStringLiteral("serverUrl"), serverUrl);
    Json::insertString(map, QStringLiteral("fileType"), fileType);
    Json::insertString(map, QStringLiteral("guid"), guid);
    Json::insertString(map, QStringLiteral("masterName"), masterName);
    Json::insertString(map, QStringLiteral("version"), version);
    Json::insertString(map, QStringLiteral("institutionId"), institutionId);
    Json::insertString(map, QStringLiteral("userId"), userId);
    Json::insertString(map, QStringLiteral("description"), description);
    Json::insertString(map, QStringLiteral("uploadMode"), uploadMode);
    Json::insertString(map, QStringLiteral("noUpload"), noUpload);
    Json::insertString(map, QStringLiteral("fileDir"), fileDir);
    Json::insertString(map, QStringLiteral("searchLog"), searchLog);
    return Json::mapToString(map);
}

bool ReportFilePara::fromJson(const QString &text)
{
    const bool isObject = QJsonDocument::fromJson(text.toUtf8()).isObject();
    Json json(text);
    cmdType = json.getString(QStringLiteral("cmdType"));
    serverUrl = json.getString(QStringLiteral("serverUrl"));
    fileType = json.getString(QStringLiteral("fileType"));
    guid = json.getString(QStringLiteral("guid"));
    masterName = json.getString(QStringLiteral("masterName"));
    version = json.getString(QStringLiteral("version"));
    institutionId = json.getString(QStringLiteral("institutionId"));
    userId = json.getString(QStringLiteral("userId"));
    description = json.getString(QStringLiteral("description"));
    uploadMode = json.getString(QStringLiteral("uploadMode"));
    noUpload = json.getString(QStringLiteral("noUpload"));
    fileDir = json.getString(QStringLiteral("fileDir"));
    searchLog = json.getString(QStringLiteral("searchLog"));
    return isObject;
}

bool ReportFilePara::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = file.readAll();
    // A byte-order mark selects the encoding; otherwise the local 8-bit code page.
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForLocale());
    ReportFilePara loaded = *this;
    if (!loaded.fromJson(codec->toUnicode(bytes)) || !loaded.isValid()) {
        qWarning().noquote() << QStringLiteral("ReportFilePara::loadFromFile:not a request:") + path;
        return false;
    }
    *this = loaded;
    searchLog = QStringLiteral("0");
    attemptsLeft = 1;
    fileDir.clear();
    noUpload = QStringLiteral("0");
    return true;
}

QString readCmdType(const QString &text)
{
    return Json(text).getString(QStringLiteral("cmdType"));
}

QString makePingRequest()
{
    QVariantMap map;
    Json::insertString(map, QStringLiteral("cmdType"), QStringLiteral("ping"));
    return Json::mapToString(map);
}

} // namespace kestrun
