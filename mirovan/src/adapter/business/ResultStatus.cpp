/*
 * Turns the JSON text of server replies into result objects. The derived parsers share one path:
 * parseTopLevel checks the text and yields the outer map, ResultStatus::parseMap reads the status,
 * message and time from it, and the parser then reads its own fields. Text that is not a JSON
 * object ends as ResultRefused with "parse error" and leaves the other fields as they were.
 * Missing members are not errors: they read as empty text, 0 or an invalid time.
 */
#include "adapter/business/ResultStatus.h"

#include "model/ClassEntry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace {

const QString kParseError = QStringLiteral("parse error");

// Numbers become their decimal text, so an id sent as 42 or as "42" reads the same.
QString textOf(const QVariantMap &map, const QString &key)
{
    return map.value(key).toString();
}

// Numeric text is accepted too: "12" reads as 12. Absent or non-numeric values read as 0, which
// callers cannot tell from a real 0.
int intOf(const QVariantMap &map, const QString &key)
{
    return map.value(key).toInt();
}

// "yyyy-MM-dd hh:mm:ss" in local time, every field with all its digits; anything else is invalid.
QDateTime timeOf(const QVariantMap &map, const QString &key)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    const QString text = textOf(map, key);
    if (!shape.match(text).hasMatch())
        return QDateTime();
    // The shape check looks only at digits and separators. 2024-02-30 10:00:00 passes it, and the
    // conversion here then gives an invalid time.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// "data" as a map; a member that is absent or no object reads as an empty map.
QVariantMap dataOf(const QVariantMap &top)
{
    const QVariant data = top.value(QStringLiteral("data"));
    return data.type() == QVariant::Map ? data.toMap() : QVariantMap();
}

} // namespace

int ClassStatusMapping::fromServer(int serverStatus)
{
    return ClassEntry::statusFromServer(serverStatus);
}

void ResultStatus::parseMap(const QVariantMap &map)
{
    // The match is exact: "OK", another word or a missing status all count as refusal. The message
    // is read only on refusal.
    if (textOf(map, QStringLiteral("status")) == QLatin1String("ok")) {
        code = ResultAccepted;
    } else {
        code = ResultRefused;
        message = textOf(map, QStringLiteral("message"));
    }
    time = timeOf(map, QStringLiteral("time"));
}

// On failure the code and message are already set and top is untouched, so callers just return. A
// valid JSON array is refused as well, since the parsers need named members.
bool ResultStatus::parseTopLevel(const QString &text, QVariantMap &top)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull() || document.isEmpty() || !document.isObject()) {
        code = ResultRefused;
        message = kParseError;
        return false;
    }
    top = document.object().toVariantMap();
    return true;
}

void ResultStatus::parse(const QString &text)
{
    // Empty text leaves the result unchanged here. The derived parsers have no such check, so for
    // them empty text becomes a parse error.
    if (text.isEmpty())
        return;
    QVariantMap top;
    if (parseTopLevel(text, top))
        parseMap(top);
}

// Expects the inner "data" map, not the whole reply. When that map is empty, as in a refusal
// without data, the texts become empty, the numbers 0 and the times invalid.
void ClassStatusResult::parseMap(const QVariantMap &data)
{
    id = textOf(data, QStringLiteral("id"));
    appId = textOf(data, QStringLiteral("app_id"));
    roomId = textOf(data, QStringLiteral("room_id"));
    type = textOf(data, QStringLiteral("type"));
    category = textOf(data, QStringLiteral("category"));
    warnLogCount = textOf(data, QStringLiteral("warn_log_cnt"));
    teacherName = textOf(data, QStringLiteral("teacher_name"));
    teacherId = textOf(data, QStringLiteral("teacher_id"));
    // An absent "status" reads as 0 and so maps to 1 (not started), as the reply examples expect, not to 0.
    status = ClassStatusMapping::fromServer(intOf(data, QStringLiteral("status")));
    startTime = timeOf(data, QStringLiteral("start_time"));
    endTime = timeOf(data, QStringLiteral("end_time"));
    actualStartTime = timeOf(data, QStringLiteral("actual_start_time"));
    actualEndTime = timeOf(data, QStringLiteral("actual_end_time"));
    sdkType = textOf(data, QStringLiteral("sdktype"));
    institutionId = intOf(data, QStringLiteral("institution_id"));
    supervisorStatus = intOf(data, QStringLiteral("supervisor_status"));
    supervisorResolve = intOf(data, QStringLiteral("supervisor_resolve"));
    recordMode = intOf(data, QStringLiteral("record_mode"));
    command = textOf(data, QStringLiteral("command"));
}

void ClassStatusResult::parse(const QString &text)
{
    QVariantMap top;
    if (!parseTopLevel(text, top))
        return;
    // The qualified name matters: this class has its own parseMap, which would look for the class
    // fields in the outer map and never set the code.
    ResultStatus::parseMap(top);
    parseMap(dataOf(top));
    if (!top.contains(QStringLiteral("students")))
        return;
    // The list stands beside "data" in the reply, not inside it.
    const QVariantList list = top.value(QStringLiteral("students")).toList();
    for (const QVariant &student : list)
        students.append(student.type() == QVariant::Map ? student.toMap() : QVariantMap());
}

void LightWeightClassStatusResult::parse(const QString &text)
{
    QVariantMap top;
    if (!parseTopLevel(text, top))
        return;
    ResultStatus::parseMap(top);
    const QVariantMap data = dataOf(top);
    institutionId = intOf(data, QStringLiteral("institution_id"));
    lessonType = intOf(data, QStringLiteral("lesson_type"));
    // Spelled with an underscore in this reply, while the class status reply uses "sdktype"; the
    // two keys are not interchangeable.
    sdkType = textOf(data, QStringLiteral("sdk_type"));
}

void InstitutionInfoResult::parse(const QString &text)
{
    QVariantMap top;
    if (!parseTopLevel(text, top))
        return;
    ResultStatus::parseMap(top);
    const QVariantMap data = dataOf(top);
    institutionId = intOf(data, QStringLiteral("id"));
    // Only a value equal to 1 gives mode 1; 0, 2, 3 or a missing member all give 2.
    joinMode = data.value(QStringLiteral("join_mode")) == QVariant(1) ? 1 : 2;
}

void ClassActionResult::parse(const QString &text)
{
    QVariantMap top;
    if (!parseTopLevel(text, top))
        return;
    ResultStatus::parseMap(top);
    const QVariantMap data = dataOf(top);
    appId = textOf(data, QStringLiteral("app_id"));
    roomId = textOf(data, QStringLiteral("room_id"));
    // As for a class status reply: an absent "status" reads as 0 and maps to 1, not to 0.
    status = ClassStatusMapping::fromServer(intOf(data, QStringLiteral("status")));
}

void UploadPicResult::parse(const QString &text)
{
    QVariantMap top;
    if (!parseTopLevel(text, top))
        return;
    ResultStatus::parseMap(top);
    const QVariantMap data = dataOf(top);
    name = textOf(data, QStringLiteral("name"));
    // Filled whatever the status says; the upload slot passes it on only when the code is
    // ResultAccepted.
    oss = textOf(data, QStringLiteral("oss"));
}

void RoomMemberCountResult::parse(const QString &text)
{
    QVariantMap top;
    if (!parseTopLevel(text, top))
        return;
    ResultStatus::parseMap(top);
    // Here "data" is the number itself, so it is read from the outer map:
    // {"status":"ok","data":12} gives 12. dataOf would return an empty map for it.
    count = intOf(top, QStringLiteral("data"));
}
