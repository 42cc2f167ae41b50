#include "LocalStack.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// The pages and data are in the static library's resources, which need starting by hand.
static void initLocalStackResources()
{
    Q_INIT_RESOURCE(localstack);
}

namespace qortest {

namespace {

const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

BusinessServer::Response json(const QJsonObject &object, int status = 200)
{
    BusinessServer::Response response;
    response.status = status;
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

bool listsMember(const QJsonArray &members, const QString &id)
{
    for (const QJsonValue &member : members) {
        if (member.toObject().value(QStringLiteral("id")).toString() == id)
            return true;
    }
    return false;
}

// A class as the start page hands it to the client for a join.
QJsonObject classForJoin(const QJsonObject &entry)
{
    const auto text = [&](const char *key) { return entry.value(QLatin1String(key)).toString(); };
    QJsonObject join{{"id", text("id")},
                     {"roomid", text("room_id")},
                     {"title", text("title")},
                     {"type", text("type")},
                     {"category", text("category")},
                     {"teacher_id", text("teacher_id")},
                     {"teacher_name", text("teacher_name")},
                     {"status", entry.value(QStringLiteral("status")).toInt()},
                     {"institutionId", entry.value(QStringLiteral("institution_id")).toInt()},
                     {"startTime", text("start_time")},
                     {"endTime", text("end_time")}};
    // A large class with video chat says so.
    if (entry.contains(QStringLiteral("needLianMai")))
        join.insert(QStringLiteral("needLianMai"), entry.value(QStringLiteral("needLianMai")).toInt());
    return join;
}

} // namespace

LocalStack::LocalStack() : m_signalling([] {
    SignallingServer::Options options;
    options.quiet = true; // a long session would keep every event
    return options;
}())
{
    initLocalStackResources();
}

LocalStack::~LocalStack() = default;

QString LocalStack::demoDataFile()
{
    return QStringLiteral(":/local-stack/demo-data.json");
}

bool LocalStack::start(const QString &dataFile)
{
    QJsonParseError parsed;
    m_data = QJsonDocument::fromJson(readAll(dataFile), &parsed).object();
    if (parsed.error != QJsonParseError::NoError || m_data.isEmpty()) {
        m_error = QStringLiteral("cannot read the data file %1: %2").arg(dataFile, parsed.errorString());
        return false;
    }
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QString why;
    if (!SignallingServer::available(&why)) {
        m_error = QStringLiteral("the signalling server cannot run: ") + why;
        return false;
    }
    if (!m_signalling.start()) {
        m_error = QStringLiteral("signalling server: ") + m_signalling.error();
        return false;
    }
    if (!m_whiteboard.start()) {
        m_error = QStringLiteral("whiteboard server: cannot listen");
        return false;
    }
    if (!m_relay.start()) {
        m_error = QStringLiteral("media relay: cannot listen");
        return false;
    }
    if (!m_chatPage.start()) {
        m_error = QStringLiteral("chat page: cannot serve it");
        return false;
    }
    if (!m_documents.start()) {
        m_error = QStringLiteral("document host: cannot serve the documents");
        return false;
    }
    serveCloudbox();

    // Classes start at this minute; the class configuration names the servers just started.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start = now.addSecs(-now.time().second());
    QJsonArray classes;
    for (const QJsonValue &value : m_data.value(QStringLiteral("classes")).toArray()) {
        QJsonObject entry = value.toObject();
        const int minutes = entry.value(QStringLiteral("duration_minutes")).toInt(60);
        entry.insert(QStringLiteral("start_time"), start.toString(QLatin1String(kTimeFormat)));
        entry.insert(QStringLiteral("end_time"), start.addSecs(60 * minutes).toString(QLatin1String(kTimeFormat)));
        classes.append(entry);
    }
    m_data.insert(QStringLiteral("classes"), classes);
    QJsonObject classConfig = m_data.value(QStringLiteral("classConfig")).toObject();
    classConfig.insert(QStringLiteral("imserverUrl"), m_signalling.address() + QLatin1Char('/'));
    classConfig.insert(QStringLiteral("imPageUrl"), m_chatPage.url(QStringLiteral("127.0.0.1")));
    classConfig.insert(QStringLiteral("virovovuServerUrl"), QStringLiteral("127.0.0.1"));
    classConfig.insert(QStringLiteral("virovovuport"), QString::number(m_whiteboard.port()));
    m_data.insert(QStringLiteral("classConfig"), classConfig);

    const QString served = m_folder.filePath(QStringLiteral("business-data.json"));
    QFile file(served);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(m_data).toJson()) < 0) {
        m_error = QStringLiteral("cannot write ") + served;
        return false;
    }
    file.close();
    m_business = std::make_unique<BusinessServer>(served);
    m_business->setHandler(QStringLiteral("/start/classes"), [this](const BusinessServer::Request &r) { return userClasses(r); });
    m_business->setHandler(QStringLiteral("/start/"), [this](const BusinessServer::Request &r) { return startPage(r); });
    m_business->setHandler(QStringLiteral("/signalling/member"),
                           [this](const BusinessServer::Request &r) { return signallingMember(r); });
    if (!m_business->start()) {
        m_error = QStringLiteral("business server: cannot listen");
        return false;
    }
    // The signalling server takes a login only with the user's current token.
    const QJsonObject checked = m_signalling.control(
        {{"action", "checkLogins"}, {"url", businessUrl(QStringLiteral("/signalling/member"))}});
    if (!checked.value(QStringLiteral("ok")).toBool()) {
        m_error = QStringLiteral("signalling server: the login check was not taken");
        return false;
    }
    return true;
}

QJsonObject LocalStack::clientSettings(const QJsonObject &base) const
{
    QJsonObject settings = base;
    settings.insert(QStringLiteral("configServerUrl"), businessUrl(QStringLiteral("/")));
    settings.insert(QStringLiteral("startPageUrl"), startPageUrl());
    settings.insert(QStringLiteral("cloudboxUrl"), cloudboxUrl());
    // What a client sends before its user's settings name the services (the beacons, the
    // analytics batches, the server time) goes to the stack too, not to the built-in hosts.
    settings.insert(QStringLiteral("defaultReportServerUrl"), businessUrl(QStringLiteral("/report/")));
    settings.insert(QStringLiteral("analyticsServerUrl"), businessUrl(QStringLiteral("/sa?project=default")));
    settings.insert(QStringLiteral("serverTimeUrl"), businessUrl(QStringLiteral("/time")));
    settings.insert(QStringLiteral("serverTimeBackupUrl"), businessUrl(QStringLiteral("/time")));
    return settings;
}

void LocalStack::serveCloudbox()
{
    // The PDF's pages on this machine's address, the pictures under the image host's name (the
    // client shows those as image host pages), the H5 package the client caches, a PDF page
    // taller than any view.
    QJsonArray entries{
        QJsonObject{{"name", "Pages.pdf"}, {"url", m_documents.picturesUrl(DocumentHost::Pictures::Pdf)}},
        QJsonObject{{"name", "Pictures"},
                    {"url", m_documents.picturesUrl(DocumentHost::Pictures::Docqs, DocumentHost::imageHostName())}},
        QJsonObject{{"name", "H5 lesson"}, {"url", m_documents.pageUrl(DocumentHost::Package::Good)}},
        QJsonObject{{"name", "Tall.pdf"}, {"url", m_documents.picturesUrl(DocumentHost::Pictures::Tall)}}};
    for (const QJsonValue &entry : m_moreDocuments)
        entries.append(entry);
    m_documents.pages().http().route(
        QStringLiteral("/cloudbox/documents.js"),
        TestHttpServer::Response::ok("window.DOCUMENTS = " + QJsonDocument(entries).toJson(QJsonDocument::Compact) + ";",
                                     "application/javascript"));
}

void LocalStack::addCloudboxDocument(const QString &name, const QString &address)
{
    m_moreDocuments.append(QJsonObject{{"name", name}, {"url", address}});
    serveCloudbox();
}

QString LocalStack::mediaRelayAddress() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_relay.port());
}

QJsonObject LocalStack::user(const QString &id) const
{
    for (const QJsonValue &value : m_data.value(QStringLiteral("users")).toArray()) {
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    }
    return QJsonObject();
}

QString LocalStack::firstUserOfType(const QString &type) const
{
    for (const QJsonValue &value : m_data.value(QStringLiteral("users")).toArray()) {
        if (value.toObject().value(QStringLiteral("type")).toString() == type)
            return value.toObject().value(QStringLiteral("id")).toString();
    }
    return QString();
}

QHash<QString, QString> LocalStack::readEnvironmentFile(const QString &path)
{
    QHash<QString, QString> values;
    for (const QByteArray &line : readAll(path).split('\n')) {
        const int at = line.indexOf('=');
        if (at > 0 && line.size() > at + 2 && line.at(at + 1) == '\'' && line.endsWith('\''))
            values.insert(QString::fromUtf8(line.left(at)), QString::fromUtf8(line.mid(at + 2, line.size() - at - 3)));
    }
    return values;
}

QString LocalStack::launchUrl(const QString &userId) const
{
    const QJsonObject found = user(userId);
    if (found.isEmpty())
        return QString();
    QJsonObject signedIn;
    for (const char *key : {"id", "name", "type", "mobile"})
        signedIn.insert(QLatin1String(key), found.value(QLatin1String(key)));
    signedIn.insert(QStringLiteral("token"), m_business->tokenOf(userId));
    QString text = QString::fromUtf8(QJsonDocument(signedIn).toJson(QJsonDocument::Compact));
    text.replace(QLatin1Char(' '), QLatin1String("%20"));
    return QStringLiteral("nbcr://mirovan/?app=demo&user=") + text;
}

BusinessServer::Response LocalStack::startPage(const BusinessServer::Request &request) const
{
    if (request.path != QLatin1String("/start/") && request.path != QLatin1String("/start/index.html"))
        return json({{"status", "error"}, {"message", "no such page"}}, 404);
    BusinessServer::Response response;
    response.contentType = "text/html; charset=utf-8";
    response.body = readAll(QStringLiteral(":/local-stack/start/index.html"));
    return response;
}

BusinessServer::Response LocalStack::signallingMember(const BusinessServer::Request &request) const
{
    const QString id = request.queryValue(QStringLiteral("uid"));
    const QString token = request.queryValue(QStringLiteral("token"));
    if (user(id).isEmpty() || token.isEmpty() || token != m_business->tokenOf(id))
        return json({{"status", "error"}, {"message", "login refused"}}, 401);
    // The user's role in each class's room.
    QJsonObject rooms;
    for (const QJsonValue &value : m_data.value(QStringLiteral("classes")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString room = entry.value(QStringLiteral("room_id")).toString();
        if (entry.value(QStringLiteral("teacher_id")).toString() == id)
            rooms.insert(room, QStringLiteral("teacher"));
        else if (listsMember(entry.value(QStringLiteral("assistants")).toArray(), id))
            rooms.insert(room, QStringLiteral("assistant"));
        else if (listsMember(entry.value(QStringLiteral("students")).toArray(), id))
            rooms.insert(room, QStringLiteral("student"));
    }
    return json({{"status", "ok"}, {"data", QJsonObject{{"rooms", rooms}}}});
}

BusinessServer::Response LocalStack::userClasses(const BusinessServer::Request &request) const
{
    const QString id = request.queryValue(QStringLiteral("uid"));
    const QJsonObject found = user(id);
    const QString token = request.queryValue(QStringLiteral("token"));
    if (found.isEmpty() || token.isEmpty() || token != m_business->tokenOf(id))
        return json({{"status", "error"}, {"message", "sign-in refused"}}, 401);
    QJsonArray classes;
    for (const QJsonValue &value : m_data.value(QStringLiteral("classes")).toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("teacher_id")).toString() == id ||
            listsMember(entry.value(QStringLiteral("students")).toArray(), id) ||
            listsMember(entry.value(QStringLiteral("assistants")).toArray(), id))
            classes.append(classForJoin(entry));
    }
    const QJsonObject signedIn{{"id", id},
                               {"name", found.value(QStringLiteral("name"))},
                               {"type", found.value(QStringLiteral("type"))},
                               {"token", token},
                               {"mobile", found.value(QStringLiteral("mobile"))}};
    return json({{"status", "ok"}, {"data", QJsonObject{{"user", signedIn}, {"classes", classes}}}});
}

} // namespace qortest
