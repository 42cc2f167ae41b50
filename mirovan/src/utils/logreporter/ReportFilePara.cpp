/*
 * Converts the upload request between its fields and one compact JSON object, and restores it from
 * the info file. Reading is tolerant about value types but not about the outer form, and
 * loadFromFile then resets the fields that belong to a single upload. Whether the result is usable
 * is a separate question that callers put to isValid.
 */
#include "utils/logreporter/ReportFilePara.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The request file is one short line; anything much longer is not one.
constexpr qint64 kMaxRequestBytes = 1024 * 1024;

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString ReportFilePara::toJson() const
{
    // QJsonObject keeps its keys sorted, which is the order the uploader expects.
    return compact({{"cmdType", cmdType},
                    {"serverUrl", serverUrl},
                    {"fileType", fileType},
                    {"guid", guid},
                    {"masterName", masterName},
                    {"version", version},
                    {"institutionId", institutionId},
                    {"userId", userId},
                    {"description", description},
                    {"uploadMode", uploadMode},
                    {"noUpload", noUpload},
                    {"fileDir", fileDir},
                    {"searchLog", searchLog},
                    {"classId", classId}});
}

bool ReportFilePara::fromJson(const QString &text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // An array such as [1,2] parses without error and is refused by the second test. The fields
    // are still untouched on this return.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "ReportFilePara::fromJson: not a JSON object:" << error.errorString();
        return false;
    }
    const QJsonObject object = document.object();
    // Non-string values go through QVariant: the number 12 becomes "12", and a missing key gives
    // an empty text, which replaces even the default "0".
    const auto member = [&object](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isString() ? value.toString() : value.toVariant().toString();
    };
    cmdType = member("cmdType");
    serverUrl = member("serverUrl");
    fileType = member("fileType");
    guid = member("guid");
    masterName = member("masterName");
    version = member("version");
    institutionId = member("institutionId");
    userId = member("userId");
    description = member("description");
    uploadMode = member("uploadMode");
    noUpload = member("noUpload");
    fileDir = member("fileDir");
    searchLog = member("searchLog");
    classId = member("classId");
    return true;
}

bool ReportFilePara::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "ReportFilePara::loadFromFile: cannot read" << path;
        return false;
    }
    // A file above the limit is cut off, so its JSON normally no longer parses. The resets below
    // run after a failed parse as well, and the earlier run's folder is never taken over.
    const bool parsed = fromJson(QString::fromUtf8(file.read(kMaxRequestBytes)).trimmed());
    searchLog = QStringLiteral("0");
    noUpload = QStringLiteral("0");
    fileDir.clear();
    return parsed;
}

bool ReportFilePara::isValid() const
{
    return !serverUrl.isEmpty() && !guid.isEmpty() && !masterName.isEmpty();
}

QString ReportFilePara::toCmdJson() const
{
    return compact({{"cmdType", cmdType}});
}
