#include "BusinessServer.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace qortest {

namespace {

using Items = QList<QPair<QString, QString>>;

// Paths whose requests must carry "Authorization: Bearer <a known token>".
const char *const kTokenPaths[] = {"/service/ini/user", "/service/ini/class", "/service/large/lines",
                                   "/brisova/class/", "/user/refreshtoken", "/kelvo/", "/file/upload",
                                   "/file/get/clilistlessondoc", "/question/result", "/stream/info", "/comment/",
                                   "/service/changeStreamService", "/service/ini/virtualDeviceNames",
                                   "/service/check/equipment", "/roll/", "/wb/addSnapshot"};

// Paths that never carry a trace id.
const char *const kUntracedPaths[] = {"/teacher/class/mp3/upload", "/time", "/files/", "/tool/", "/report/", "/sa"};

// The items each signed request covers.
const QHash<QString, QStringList> &signedFields()
{
    static const QHash<QString, QStringList> fields = {
        {"/service/ini/user", {"app_id", "client_type", "lang", "user_id", "user_type", "version"}},
        {"/service/ini/class",
         {"app_id", "client_type", "lang", "room_id", "room_type", "teacher_id", "user_id", "user_type", "version"}},
        {"/service/large/lines",
         {"app_id", "client_type", "lang", "room_id", "room_type", "teacher_id", "user_id", "user_type", "version"}},
        {"/service/ini/virtualDeviceNames", {"client_type", "name_version", "version"}},
        {"/service/changeStreamService", {"app_id", "lesson_id", "lesson_type", "stream_name", "user_id", "version"}},
    };
    return fields;
}

bool startsWithAny(const QString &path, const char *const *begin, const char *const *end)
{
    return std::any_of(begin, end, [&](const char *prefix) { return path.startsWith(QLatin1String(prefix)); });
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QByteArray httpDate()
{
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The value of a header parameter such as name="x" or boundary=y.
QByteArray headerParameter(const QByteArray &header, const QByteArray &name)
{
    const QRegularExpression quoted(QStringLiteral("(?:^|;)\\s*%1=\"([^\"]*)\"").arg(QString::fromLatin1(name)));
    const QRegularExpressionMatch q = quoted.match(QString::fromUtf8(header));
    if (q.hasMatch())
        return q.captured(1).toUtf8();
    const QRegularExpression plain(QStringLiteral("(?:^|;)\\s*%1=([^;\\s]*)").arg(QString::fromLatin1(name)));
    const QRegularExpressionMatch p = plain.match(QString::fromUtf8(header));
    return p.hasMatch() ? p.captured(1).toUtf8() : QByteArray();
}

QList<BusinessServer::Part> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<BusinessServer::Part> parts;
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        int start = pos + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        start += 2; // CRLF after the delimiter
        const int next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(start, next - start);
        const int headerEnd = chunk.indexOf("\r\n\r\n");
        if (headerEnd >= 0) {
            BusinessServer::Part part;
            for (const QByteArray &line : chunk.left(headerEnd).split('\n')) {
                const QByteArray trimmed = line.trimmed();
                const int colon = trimmed.indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = trimmed.left(colon).trimmed().toLower();
                const QByteArray value = trimmed.mid(colon + 1).trimmed();
                if (name == "content-disposition")
                    part.disposition = value;
                else if (name == "content-type")
                    part.contentType = value;
            }
            part.name = QString::fromUtf8(headerParameter(part.disposition, "name"));
            part.fileName = QString::fromUtf8(headerParameter(part.disposition, "filename"));
            part.body = chunk.mid(headerEnd + 4);
            parts.append(part);
        }
        pos = next + 2;
    }
    return parts;
}

// Replaces "{self}" in every text member by the server's address.
QJsonObject withSelf(const QJsonObject &object, const QString &self)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            out.insert(it.key(), it.value().toString().replace(QStringLiteral("{self}"), self));
        else
            out.insert(it.key(), it.value());
    }
    return out;
}

struct Override
{
    QString path;
    int count = -1;
    BusinessServer::Fault fault = BusinessServer::Fault::None;
    int delayMs = 0;
    bool hasResponse = false;
    BusinessServer::Response response;
    BusinessServer::Handler handler;
};

} // namespace

// ---- Request accessors ----

QByteArray BusinessServer::Request::header(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool BusinessServer::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const Header &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString BusinessServer::Request::queryValue(const QString &name) const
{
    for (const auto &item : query) {
        if (item.first == name)
            return item.second;
    }
    return QString();
}

QString BusinessServer::Request::field(const QString &name) const
{
    for (const Part &part : parts) {
        if (part.name == name && part.fileName.isEmpty())
            return QString::fromUtf8(part.body);
    }
    return QString();
}

QStringList BusinessServer::Request::fieldNames() const
{
    QStringList names;
    for (const Part &part : parts)
        names.append(part.name);
    return names;
}

// ---- Shared state ----

struct BusinessServer::State
{
    mutable std::mutex mutex;
    QJsonObject data;
    QString secret;
    QString self;
    QHash<QString, QString> tokens;      // user id -> current token
    QHash<QString, int> classStatus;     // room id -> server status (0 not started, 1 in class, 2 ended)
    // Room id -> when the class was started and ended here, as a real service reports them to
    // whoever joins later (the clients' class clock counts from the start).
    QHash<QString, QString> actualStart;
    QHash<QString, QString> actualEnd;
    QHash<QString, QString> remoteValues; // "type/institution/lesson" -> value
    QHash<QString, int> rewards;         // "room/user" -> count
    QHash<QString, Response> files;      // uploaded file name -> its body, served under "/files/"
    QJsonObject teacherSettings;
    QList<Override> overrides;
    QList<Request> requests;
    BusinessServer::StsGrant sts;
    QString httpUploadKey;
    QHash<QString, QByteArray> httpUploads; // "file_path/file_name" -> bytes
};

QString BusinessServer::sign(const QString &query, const QString &secret)
{
    const QByteArray inner = QCryptographicHash::hash(query.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(QCryptographicHash::hash(inner + secret.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString BusinessServer::signedText(QList<QPair<QString, QString>> items)
{
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList pairs;
    for (const auto &item : items)
        pairs.append(item.first + QLatin1Char('=') + item.second);
    return pairs.join(QLatin1Char('&'));
}

namespace {

using State = BusinessServer::State;
using Request = BusinessServer::Request;
using Response = BusinessServer::Response;

Response jsonReply(const QJsonObject &object, int status = 200)
{
    Response response;
    response.status = status;
    response.body = json(object);
    return response;
}

Response refusal(const QString &message, int status = 200)
{
    return jsonReply({{"status", 0}, {"message", message}, {"msg", message}}, status);
}

// The token of the request's bearer header; empty when there is none.
QString bearerToken(const Request &request)
{
    const QByteArray header = request.header("Authorization");
    return header.startsWith("Bearer ") ? QString::fromUtf8(header.mid(7)) : QString();
}

QString userOfToken(const State &state, const QString &token)
{
    if (token.isEmpty())
        return QString();
    for (auto it = state.tokens.cbegin(); it != state.tokens.cend(); ++it) {
        if (it.value() == token)
            return it.key();
    }
    return QString();
}

QJsonObject findUser(const State &state, const QString &id)
{
    for (const QJsonValue &user : state.data.value(QStringLiteral("users")).toArray()) {
        if (user.toObject().value(QStringLiteral("id")).toString() == id)
            return user.toObject();
    }
    return QJsonObject();
}

// A class by its id, its room id or its unique id ("<id>_<institution>").
QJsonObject findClass(const State &state, const QString &key)
{
    for (const QJsonValue &value : state.data.value(QStringLiteral("classes")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString id = entry.value(QStringLiteral("id")).toString();
        const int institution = entry.value(QStringLiteral("institution_id")).toInt();
        if (key == id || key == entry.value(QStringLiteral("room_id")).toString() ||
            (institution > 0 && key == id + QLatin1Char('_') + QString::number(institution)))
            return entry;
    }
    return QJsonObject();
}

void check(const State &state, Request &request)
{
    const QString path = request.path;
    const QString token = bearerToken(request);
    if (startsWithAny(path, std::begin(kTokenPaths), std::end(kTokenPaths)) && userOfToken(state, token).isEmpty())
        request.problems.append(QStringLiteral("token"));

    if (!startsWithAny(path, std::begin(kUntracedPaths), std::end(kUntracedPaths)) && path != QLatin1String("/")) {
        static const QRegularExpression shape(QStringLiteral("^win_[^_]+_\\d{16}$"));
        const QString traceId =
            request.method == "GET" ? request.queryValue(QStringLiteral("trace_id")) : request.field(QStringLiteral("trace_id"));
        if (!shape.match(traceId).hasMatch())
            request.problems.append(QStringLiteral("trace_id"));
    }

    const auto fields = signedFields().constFind(path);
    if (fields != signedFields().constEnd()) {
        // Over the values as received: decoded from the query of a GET, the parts of a form.
        Items items;
        for (const QString &name : fields.value())
            items.append({name, request.method == "GET" ? request.queryValue(name) : request.field(name)});
        const QString sign = request.method == "GET" ? request.queryValue(QStringLiteral("sign"))
                                                     : request.field(QStringLiteral("sign"));
        if (sign != BusinessServer::sign(BusinessServer::signedText(items), state.secret))
            request.problems.append(QStringLiteral("sign"));
    }
}

QJsonObject classData(const State &state, const QJsonObject &entry, const QString &roomKey)
{
    QJsonObject data;
    for (const char *key : {"id", "app_id", "room_id", "type", "category", "teacher_name", "teacher_id", "start_time",
                            "end_time", "actual_start_time", "actual_end_time", "sdktype", "institution_id",
                            "record_mode", "command", "title", "needLianMai"}) {
        if (entry.contains(QLatin1String(key)))
            data.insert(QLatin1String(key), entry.value(QLatin1String(key)));
    }
    data.insert(QStringLiteral("status"), state.classStatus.value(roomKey, entry.value(QStringLiteral("status")).toInt()));
    if (state.actualStart.contains(roomKey))
        data.insert(QStringLiteral("actual_start_time"), state.actualStart.value(roomKey));
    if (state.actualEnd.contains(roomKey))
        data.insert(QStringLiteral("actual_end_time"), state.actualEnd.value(roomKey));
    return data;
}

// The built-in answers; called under the state's lock.
Response answer(State &state, const Request &request)
{
    const QString path = request.path;
    if (request.problems.contains(QStringLiteral("token")))
        return refusal(QStringLiteral("unauthorized"), 401);
    if (request.problems.contains(QStringLiteral("trace_id")))
        return refusal(QStringLiteral("trace id missing"), 400);
    if (request.problems.contains(QStringLiteral("sign")))
        return refusal(QStringLiteral("sign error"));

    const QString caller = userOfToken(state, bearerToken(request));
    auto field = [&](const char *name) { return request.field(QLatin1String(name)); };
    // What was uploaded is served back under its address.
    if (request.method == "GET" && path.startsWith(QLatin1String("/files/"))) {
        const QString name = QUrl::fromPercentEncoding(path.mid(7).toUtf8());
        if (state.files.contains(name))
            return state.files.value(name);
        return refusal(QStringLiteral("no such file"), 404);
    }

    // The report line's beacons ("{self}/report" in the demo data): answered as the report
    // service answers them, with a one-pixel picture, so a demo class reports without failures.
    if (request.method == "GET" && path.startsWith(QLatin1String("/report/")) && path.endsWith(QLatin1String(".gif"))) {
        static const QByteArray pixel = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
        Response response;
        response.contentType = "image/gif";
        response.body = pixel;
        return response;
    }
    // The analytics kit's batches: taken as the analytics server takes them.
    if (request.method == "POST" && path == QLatin1String("/sa"))
        return jsonReply(QJsonObject());
    if (path == QLatin1String("/") || path.startsWith(QLatin1String("/time"))) {
        Response response;
        response.contentType = "text/html";
        response.body = "<html>time</html>";
        return response;
    }
    if (path == QLatin1String("/brisova/user/login")) {
        if (state.tokens.value(field("user_id")) != field("access_token") || field("access_token").isEmpty())
            return jsonReply({{"status", "error"}, {"message", "login failed"}, {"time", nowText()}});
        return jsonReply({{"status", "ok"}, {"message", ""}, {"time", nowText()}, {"data", QJsonObject()}});
    }
    if (path == QLatin1String("/brisova/class/join") || path == QLatin1String("/brisova/class/info")) {
        const QString room = field("room_id");
        const QJsonObject entry = findClass(state, room.isEmpty() ? field("id") : room);
        if (entry.isEmpty())
            return jsonReply({{"status", "error"}, {"message", "no such class"}, {"time", nowText()}});
        return jsonReply({{"status", "ok"},
                          {"message", ""},
                          {"time", nowText()},
                          {"data", classData(state, entry, room)},
                          {"students", entry.value(QStringLiteral("students"))}});
    }
    if (path == QLatin1String("/brisova/class/start") || path == QLatin1String("/brisova/class/end")) {
        const QString room = field("room_id");
        if (findClass(state, room).isEmpty())
            return jsonReply({{"status", "error"}, {"message", "no such class"}, {"time", nowText()}});
        const int status = path.endsWith(QLatin1String("start")) ? 1 : 2;
        state.classStatus.insert(room, status);
        if (status == 1 && !state.actualStart.contains(room))
            state.actualStart.insert(room, nowText());
        else if (status == 2 && !state.actualEnd.contains(room))
            state.actualEnd.insert(room, nowText());
        return jsonReply({{"status", "ok"},
                          {"message", ""},
                          {"time", nowText()},
                          {"data", QJsonObject{{"app_id", field("app_id")}, {"room_id", room}, {"status", status}}}});
    }
    if (path == QLatin1String("/institution/get/sdk")) {
        return jsonReply({{"status", "ok"},
                          {"data", QJsonObject{{"institution_id", field("institution_id").toInt()},
                                               {"lesson_type", field("lesson_type").toInt()},
                                               {"sdk_type", "zego"}}}});
    }
    if (path == QLatin1String("/institution/get/model")) {
        return jsonReply({{"status", "ok"},
                          {"data", QJsonObject{{"id", field("institution_id").toInt()}, {"join_mode", 1}}}});
    }
    if (path == QLatin1String("/user/iniinfo")) {
        const QString user = userOfToken(state, request.queryValue(QStringLiteral("token")));
        if (user.isEmpty())
            return refusal(QStringLiteral("unauthorized"));
        return jsonReply({{"status", 1},
                          {"data", QJsonObject{{"institution", findUser(state, user).value(QStringLiteral("institutions"))}}}});
    }
    if (path == QLatin1String("/user/refreshtoken")) {
        const QString fresh = QStringLiteral("fresh-") + caller + QLatin1Char('-') +
                              QString::number(QDateTime::currentMSecsSinceEpoch());
        state.tokens.insert(caller, fresh);
        return jsonReply({{"status", 1}, {"data", QJsonObject{{"token", fresh}}}});
    }
    if (path == QLatin1String("/service/ini/user"))
        return jsonReply({{"status", 1}, {"data", withSelf(state.data.value(QStringLiteral("userConfig")).toObject(), state.self)}});
    if (path == QLatin1String("/service/ini/class") || path == QLatin1String("/service/large/lines"))
        return jsonReply({{"status", 1}, {"data", withSelf(state.data.value(QStringLiteral("classConfig")).toObject(), state.self)}});
    if (path == QLatin1String("/service/chat")) {
        if (request.queryValue(QStringLiteral("l")).isEmpty())
            return refusal(QStringLiteral("no room"));
        return jsonReply({{"status", 1},
                          {"data", state.data.value(QStringLiteral("imServerUrl")).toString().replace("{self}", state.self)},
                          {"time", nowText()}});
    }
    if (path == QLatin1String("/tool/version/check_institution"))
        return jsonReply({{"status", 1}, {"data", withSelf(state.data.value(QStringLiteral("updateInfo")).toObject(), state.self)}});
    if (path == QLatin1String("/service/ini/virtualDeviceNames"))
        return jsonReply({{"status", 1}, {"data", state.data.value(QStringLiteral("virtualDeviceNames"))}});
    if (path == QLatin1String("/service/check/equipment"))
        return jsonReply({{"status", 1}, {"data", withSelf(state.data.value(QStringLiteral("deviceTestData")).toObject(), state.self)}});
    if (path == QLatin1String("/service/changeStreamService"))
        return jsonReply({{"status", 1}, {"data", QJsonObject{{"stream_name", field("stream_name")}}}});
    if (path == QLatin1String("/comment/put/value")) {
        state.remoteValues.insert(field("data_type") + '/' + field("institution_id") + '/' + field("lesson_id"),
                                  field("value"));
        return jsonReply({{"status", 1},
                          {"data", QJsonObject{{"data_type", field("data_type").toInt()}, {"user_id", field("user_id")}}}});
    }
    if (path == QLatin1String("/comment/get/value")) {
        const QString value =
            state.remoteValues.value(field("data_type") + '/' + field("institution_id") + '/' + field("lesson_id"));
        return jsonReply({{"status", 1}, {"data", QJsonObject{{"value", value}}}});
    }
    static const QRegularExpression awardPath(QStringLiteral("^/kelvo/lesson/([^/]+)/(new/award|award)$"));
    const QRegularExpressionMatch award = awardPath.match(path);
    if (award.hasMatch()) {
        const QString room = QUrl::fromPercentEncoding(award.captured(1).toUtf8());
        if (award.captured(2) == QLatin1String("new/award")) {
            QJsonArray list;
            for (const QString &target : field("target_id").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString key = room + QLatin1Char('/') + target;
                state.rewards.insert(key, state.rewards.value(key) + field("award_num").toInt());
                // The award message the clients pass on reads the user's class count as "rcnt"
                // and all of the user's stars as "allrcnt": one class here, so both are the same.
                const int count = state.rewards.value(key);
                list.append(QJsonObject{{"targetid", target}, {"currentcnt", count}, {"rcnt", count}, {"allrcnt", count}});
            }
            return jsonReply({{"status", 1}, {"data", QJsonObject{{"data", list}}}});
        }
        const QString target = request.queryValue(QStringLiteral("target_id"));
        int total = 0;
        QJsonArray counts;
        for (auto it = state.rewards.cbegin(); it != state.rewards.cend(); ++it) {
            if (!it.key().startsWith(room + QLatin1Char('/')))
                continue;
            total += it.value();
            const QString user = it.key().mid(room.size() + 1);
            if (target == QLatin1String("all") || target == user)
                counts.append(QJsonObject{{"id", user}, {"count", it.value()}});
        }
        return jsonReply({{"status", "1"}, {"data", QJsonObject{{"total", total}, {"count", counts}}}});
    }
    if (path == QLatin1String("/file/upload") || path == QLatin1String("/teacher/class/mp3/upload")) {
        for (const BusinessServer::Part &part : request.parts) {
            if (part.fileName.isEmpty())
                continue;
            const QString address = state.self + QStringLiteral("/files/") +
                                    QString::fromLatin1(QUrl::toPercentEncoding(part.fileName));
            Response file;
            file.body = part.body;
            file.contentType = part.contentType.isEmpty() ? QByteArray("application/octet-stream") : part.contentType;
            state.files.insert(part.fileName, file);
            if (path == QLatin1String("/file/upload"))
                return jsonReply({{"status", "ok"}, {"data", QJsonObject{{"name", part.fileName}, {"oss", address}}}});
            return jsonReply({{"status", 1}, {"data", QJsonObject{{"oss", address}}}});
        }
        return refusal(QStringLiteral("no file"));
    }
    if (path == QLatin1String("/file/get/clilistlessondoc")) {
        QJsonArray files;
        for (const QJsonValue &url : findClass(state, field("lid")).value(QStringLiteral("courseware")).toArray())
            files.append(QJsonObject{{"attach_convert_url", url.toString().replace(QStringLiteral("{self}"), state.self)}});
        return jsonReply({{"status", 1}, {"data", files}});
    }
    if (path == QLatin1String("/question/result"))
        return jsonReply({{"status", 1}});
    if (path == QLatin1String("/stream/info")) {
        const QJsonObject entry = findClass(state, field("lesson_id"));
        const QString playUrl = entry.value(QStringLiteral("play_url")).toString().replace(QStringLiteral("{self}"), state.self);
        return jsonReply({{"status", 1},
                          {"data", QJsonObject{{"can_replay", playUrl.isEmpty() ? 0 : 1},
                                               {"status", 1},
                                               {"lesson_id", field("lesson_id")},
                                               {"play_url", playUrl}}}});
    }
    if (path == QLatin1String("/client/set/teacher/config")) {
        state.teacherSettings.insert(field("config_key"), field("config_value"));
        return jsonReply({{"code", 1}});
    }
    if (path == QLatin1String("/client/get/teacher/config"))
        return jsonReply({{"code", 1}, {"data", state.teacherSettings}});
    if (path == QLatin1String("/tool/clientdebug"))
        return jsonReply({{"status", "2"}});
    if (path == QLatin1String("/tool/clientdebugfilesave"))
        return jsonReply({{"status", "1"}});
    if (path == QLatin1String("/tool/sts/gettoken/pc") || path == QLatin1String("/tool/sts/gettoken")) {
        const BusinessServer::StsGrant &g = state.sts;
        const QString sign = QString::fromLatin1(
            QCryptographicHash::hash(QStringLiteral("appuniqid=%1&appkey=%2").arg(g.appId, g.appKey).toUtf8(),
                                     QCryptographicHash::Md5)
                .toHex());
        if (request.queryValue(QStringLiteral("appuniqid")) != g.appId || request.header("appid") != g.appIdHeader.toUtf8() ||
            request.header("appsign") != sign.toUtf8())
            return jsonReply({{"status", 403}, {"message", "app sign error"}});
        if (path == QLatin1String("/tool/sts/gettoken"))
            return jsonReply({{"status", 200}, {"AccessKeyId", QStringLiteral("STS.") + g.keyId}, {"AccessKeySecret", g.keySecret},
                              {"SecurityToken", g.securityToken}, {"Expiration", g.expiration}, {"OssBucket", g.bucket},
                              {"OssServer", g.ossServer}});
        return jsonReply({{"status", 200}, {"AccessKeyId", "unused"}, {"AccessKeySecret", "unused"},
                          {"SecurityToken", g.securityToken}, {"Expiration", g.expiration}, {"OssBucket", g.bucket},
                          {"OssServer", g.ossServer}, {"AccessToken", BusinessServer::accessTokenOf(g)}});
    }
    if (path == QLatin1String("/tool/httpupload")) {
        const QStringList order = {"bucket_id", "file_path", "file_name", "file_data", "sign"};
        QStringList names;
        for (const BusinessServer::Part &part : request.parts)
            names.append(part.name);
        if (names != order)
            return jsonReply({{"status", "1"}, {"msg", "parts out of order"}});
        const QString text = QStringLiteral("bucket_id=%1&file_name=%2&file_path=%3&key=%4")
                                 .arg(field("bucket_id"), field("file_name"), field("file_path"), state.httpUploadKey);
        if (QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()) != field("sign"))
            return jsonReply({{"status", "1"}, {"msg", "sign error"}});
        const BusinessServer::Part &file = request.parts.at(3);
        if (file.fileName.isEmpty())
            return jsonReply({{"status", "1"}, {"msg", "no file"}});
        state.httpUploads.insert(field("file_path") + QLatin1Char('/') + field("file_name"), file.body);
        return jsonReply({{"status", "0"}, {"msg", "ok"}});
    }
    if (path == QLatin1String("/roll/setkey"))
        return jsonReply({{"status", 1}, {"data", QStringLiteral("KEY-") + field("lesson_id")}});
    if (path.startsWith(QLatin1String("/roll/")) || path == QLatin1String("/wb/addSnapshot"))
        return jsonReply({{"status", 1}, {"data", QJsonObject()}});
    if (request.method == "POST" && path.startsWith(QLatin1String("/lesson/group/join/"))) {
        // The class's "group" object, else the first group with a partner.
        const QJsonObject entry = findClass(state, QUrl::fromPercentEncoding(path.mid(19).toUtf8()));
        QJsonObject group = entry.value(QStringLiteral("group")).toObject();
        if (group.isEmpty())
            group = {{"group_id", "1"}, {"group_name", "Team1"}, {"flag", "1"}};
        return jsonReply({{"status", "ok"}, {"message", "ok"}, {"data", QJsonObject{{"group", group}}}});
    }
    if (request.method == "GET" && path.startsWith(QLatin1String("/lesson/smallgroup/list/"))) {
        // The class's "small_groups" list, in the shape of the "group" message.
        const QJsonObject entry = findClass(state, QUrl::fromPercentEncoding(path.mid(24).toUtf8()));
        return jsonReply({{"status", "ok"}, {"first", "false"},
                          {"data", entry.value(QStringLiteral("small_groups")).toArray()}});
    }
    return refusal(QStringLiteral("no such path"), 404);
}

} // namespace

// ---- The listener on the server's thread ----

class BusinessServer::Listener : public QTcpServer
{
public:
    explicit Listener(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            handle(socket, *buffer);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void handle(QTcpSocket *socket, QByteArray &buffer)
    {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        qint64 length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            QByteArray line = lines.at(i);
            if (line.endsWith('\r'))
                line.chop(1);
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            // The value as sent: "Bearer " with nothing after it stays so.
            QByteArray value = line.mid(colon + 1);
            while (value.startsWith(' '))
                value.remove(0, 1);
            request.headers.append({line.left(colon).trimmed(), value});
            if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, int(length));
        buffer.clear();

        const QUrl url(QString::fromUtf8(target));
        request.path = url.path(QUrl::FullyEncoded);
        for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            request.query.append(item);
        if (request.header("Content-Type").startsWith("multipart/form-data"))
            request.parts = parseMultipart(request.header("Content-Type"), request.body);

        Override chosen;
        Response response;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            check(*m_state, request);
            m_state->requests.append(request);
            // The most specific override that still applies.
            int best = -1;
            for (int i = 0; i < m_state->overrides.size(); ++i) {
                const Override &o = m_state->overrides.at(i);
                if (o.count != 0 && request.path.startsWith(o.path) &&
                    (best < 0 || o.path.size() > m_state->overrides.at(best).path.size()))
                    best = i;
            }
            if (best >= 0) {
                Override &o = m_state->overrides[best];
                if (o.count > 0)
                    --o.count;
                chosen = o;
            }
            // A fault that replaces the answer leaves the canned state as it was.
            const bool answered = chosen.fault == Fault::None || chosen.fault == Fault::Delay;
            if (answered && !chosen.handler && !chosen.hasResponse)
                response = answer(*m_state, request);
        }
        if (chosen.handler)
            response = chosen.handler(request);
        else if (chosen.hasResponse)
            response = chosen.response;

        switch (chosen.fault) {
        case Fault::Hang:
            return;
        case Fault::Reset:
            socket->abort();
            return;
        case Fault::Error500:
            response = refusal(QStringLiteral("server error"), 500);
            break;
        case Fault::NonJson:
            response.status = 200;
            response.contentType = "text/html";
            response.body = "<html><body>Bad Gateway</body></html>";
            break;
        case Fault::Empty:
            response.status = 200;
            response.body.clear();
            break;
        case Fault::Delay: {
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(chosen.delayMs, this, [this, guard, response] {
                if (guard)
                    send(guard, response);
            });
            return;
        }
        case Fault::None:
            break;
        }
        send(socket, response);
    }

    static void send(QTcpSocket *socket, const Response &response)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) +
                         "\r\nContent-Type: " + response.contentType +
                         "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                         "\r\nDate: " + httpDate() + "\r\nConnection: close\r\n";
        for (const Header &h : response.headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "\r\n" + response.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    std::shared_ptr<State> m_state;
};

// ---- The server object ----

QString BusinessServer::defaultDataFile()
{
    return QStringLiteral(QOR_BUSINESS_SERVER_DIR "/business-data.json");
}

BusinessServer::BusinessServer(const QString &dataFile)
    : m_state(std::make_shared<State>())
{
    QFile file(dataFile.isEmpty() ? defaultDataFile() : dataFile);
    if (file.open(QIODevice::ReadOnly))
        m_state->data = QJsonDocument::fromJson(file.readAll()).object();
    else
        qWarning().noquote() << "BusinessServer: cannot read the data file " + file.fileName();
    m_state->secret = m_state->data.value(QStringLiteral("signSecret")).toString();
    for (const QJsonValue &user : m_state->data.value(QStringLiteral("users")).toArray())
        m_state->tokens.insert(user.toObject().value(QStringLiteral("id")).toString(),
                               user.toObject().value(QStringLiteral("token")).toString());
}

BusinessServer::~BusinessServer()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(m_listener, [this] { delete m_listener; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

bool BusinessServer::start(quint16 port)
{
    if (m_thread)
        return m_port != 0;
    m_thread = std::make_unique<QThread>();
    m_listener = new Listener(m_state);
    m_listener->moveToThread(m_thread.get());
    m_thread->start();
    quint16 bound = 0;
    QMetaObject::invokeMethod(
        m_listener,
        [this, port, &bound] {
            if (m_listener->listen(QHostAddress::LocalHost, port))
                bound = m_listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    m_port = bound;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->self = url();
    return m_port != 0;
}

QString BusinessServer::url(const QString &pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + pathAndQuery;
}

void BusinessServer::setStsGrant(const StsGrant &grant)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->sts = grant;
}

void BusinessServer::setHttpUploadKey(const QString &key)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->httpUploadKey = key;
}

QHash<QString, QByteArray> BusinessServer::httpUploads() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->httpUploads;
}

QString BusinessServer::accessTokenOf(const StsGrant &grant)
{
    const QByteArray inner = grant.keySecret.toUtf8().leftJustified(44, '=', true) + "ab" + grant.keyId.toUtf8() + "yz";
    return QStringLiteral("x1_") + QString::fromLatin1(inner.toBase64());
}

QString BusinessServer::signSecret() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->secret;
}

void BusinessServer::setSignSecret(const QString &secret)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->secret = secret;
}

void BusinessServer::setReply(const QString &path, const Response &response, int count)
{
    Override o;
    o.path = path;
    o.count = count;
    o.hasResponse = true;
    o.response = response;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->overrides.append(o);
}

void BusinessServer::setReply(const QString &path, const QByteArray &jsonBody, int count)
{
    Response response;
    response.body = jsonBody;
    setReply(path, response, count);
}

void BusinessServer::setHandler(const QString &path, Handler handler, int count)
{
    Override o;
    o.path = path;
    o.count = count;
    o.handler = std::move(handler);
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->overrides.append(o);
}

void BusinessServer::setFault(const QString &path, Fault fault, int count, int delayMs)
{
    Override o;
    o.path = path;
    o.count = count;
    o.fault = fault;
    o.delayMs = delayMs;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->overrides.append(o);
}

void BusinessServer::clearOverrides()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->overrides.clear();
}

QString BusinessServer::applyCommand(const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString command = words.value(0);
    if (command == QLatin1String("clear") && words.size() == 1) {
        clearOverrides();
        return {};
    }
    if (words.size() < 3 || !words.at(1).startsWith(QLatin1Char('/')))
        return QStringLiteral("expected: fault|reply PATH ..., or clear");
    const QString path = words.at(1);
    const auto countOf = [](const QString &word, int &count) {
        bool ok = true;
        count = word.isEmpty() ? -1 : word.toInt(&ok);
        return ok && count >= -1;
    };
    int count = -1;
    if (command == QLatin1String("reply")) {
        if (words.size() < 4 || !countOf(words.at(2), count))
            return QStringLiteral("expected: reply PATH COUNT JSON");
        // The body is the rest of the line after the count, as it stands.
        const int at = line.indexOf(words.at(2), line.indexOf(path) + path.size()) + words.at(2).size();
        const QByteArray body = line.mid(at).trimmed().toUtf8();
        QJsonParseError parsed;
        QJsonDocument::fromJson(body, &parsed);
        if (parsed.error != QJsonParseError::NoError)
            return QStringLiteral("the reply body is no JSON: ") + parsed.errorString();
        setReply(path, body, count);
        return {};
    }
    if (command != QLatin1String("fault"))
        return QStringLiteral("unknown command: ") + command;
    if (words.size() > 5)
        return QStringLiteral("too many words for a fault");
    static const QHash<QString, Fault> faults = {{"none", Fault::None},       {"delay", Fault::Delay},
                                                 {"hang", Fault::Hang},       {"error500", Fault::Error500},
                                                 {"reset", Fault::Reset},     {"nonjson", Fault::NonJson},
                                                 {"empty", Fault::Empty}};
    const auto fault = faults.constFind(words.at(2));
    if (fault == faults.constEnd())
        return QStringLiteral("unknown fault: ") + words.at(2);
    if (!countOf(words.value(3), count))
        return QStringLiteral("bad count: ") + words.value(3);
    bool delayOk = true;
    const int delayMs = words.size() > 4 ? words.at(4).toInt(&delayOk) : 0;
    if (!delayOk || delayMs < 0)
        return QStringLiteral("bad delay: ") + words.value(4);
    setFault(path, fault.value(), count, delayMs);
    return {};
}

QList<BusinessServer::Request> BusinessServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->requests;
}

QList<BusinessServer::Request> BusinessServer::requests(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : requests()) {
        if (request.path.startsWith(path))
            matching.append(request);
    }
    return matching;
}

int BusinessServer::requestCount(const QString &path) const
{
    return requests(path).size();
}

void BusinessServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->requests.clear();
}

QJsonObject BusinessServer::data() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->data;
}

QString BusinessServer::tokenOf(const QString &userId) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->tokens.value(userId);
}

void BusinessServer::setToken(const QString &userId, const QString &token)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->tokens.insert(userId, token);
}

} // namespace qortest
