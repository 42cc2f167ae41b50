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

namespace {

// The keys after "cmdType" and the fields they carry, in the order of the request's form.
const QList<QPair<const char *, QString ReportFilePara::*>> &travellingKeys()
{
    static const QList<QPair<const char *, QString ReportFilePara::*>> keys = {
        {"serverUrl", &ReportFilePara::serverUrl}, {"fileType", &ReportFilePara::fileType},
        {"guid", &ReportFilePara::guid}, {"masterName", &ReportFilePara::masterName},
        {"version", &ReportFilePara::version}, {"institutionId", &ReportFilePara::institutionId},
        {"userId", &ReportFilePara::userId}, {"description", &ReportFilePara::description},
        {"uploadMode", &ReportFilePara::uploadMode}, {"noUpload", &ReportFilePara::noUpload},
        {"fileDir", &ReportFilePara::fileDir}, {"searchLog", &ReportFilePara::searchLog}};
    return keys;
}

} // namespace

QString ReportFilePara::toJson() const
{
    QVariantMap map;
    Json::insertString(map, QStringLiteral("cmdType"), cmdType);
    for (const auto &key : travellingKeys())
        Json::insertString(map, QLatin1String(key.first), this->*key.second);
    return Json::mapToString(map);
}

bool ReportFilePara::fromJson(const QString &text)
{
    const bool isObject = QJsonDocument::fromJson(text.toUtf8()).isObject();
    Json json(text);
    cmdType = json.getString(QStringLiteral("cmdType"));
    for (const auto &key : travellingKeys())
        this->*key.second = json.getString(QLatin1String(key.first));
    return isObject;
}

bool ReportFilePara::loadFromFile(const QString &path)
{
    QFile file(path);
    // Read as bytes: text mode drops every CR byte, and UTF-16 characters such as U+4E0D hold one.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A byte-order mark selects the encoding; otherwise the local 8-bit code page.
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForLocale());
    ReportFilePara loaded = *this;
    // A file that is no whole request would make a task that can never be sent; the caller's base carries its logs.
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
