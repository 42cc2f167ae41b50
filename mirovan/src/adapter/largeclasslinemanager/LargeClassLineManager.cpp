/*
 * Plays a class's stream over one of several CDN lines and moves to another line when playback
 * fails. playStream() resolves the addresses, picks a line and starts the player, whose signals
 * then start and stop timers for connecting, first frame, data and buffering. An expired timer or
 * a player error leads through reconnectForReason() to changeToNextLine(), which gives the player
 * the next address. connectPlayer() has to come before playStream(), which plays nothing without a
 * player; without parsed lines the configured default server is used.
 */
#include "adapter/largeclasslinemanager/LargeClassLineManager.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "logtext/LoggedMessage.h"
#include "report/ReportFunctions.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Returns a reference, so createInstance() can fill the pointer that instance() reads. Being local
// to the function, it is built on first use, whatever the order of the other statics.
std::unique_ptr<LargeClassLineManager> &managerGuard()
{
    // Deleted with the other statics at process exit.
    static std::unique_ptr<LargeClassLineManager> manager;
    return manager;
}

// The value under this key is a line's url template, not its resolved address, so that findLine()
// can match it again later.
const QString kLastLineKey = QStringLiteral("lastPlayCdnForLargeClass");
const QString kRecordTimeFormat = QStringLiteral("yyyy.MM.dd hh:mm:ss");
// Settings: the HTTP-DNS services of the two CDN suppliers.
const QString kWsHttpDnsKey = QStringLiteral("wsHttpDnsUrl");
const QString kAliHttpDnsKey = QStringLiteral("aliHttpDnsUrl");

// Time between two line changes while a retry runs after a player error.
constexpr int kChangeLineIntervalMs = 8000;
constexpr int kBufferTipDelayMs = 500;
// 300000 ms are five minutes, the least distance between two reports of serious buffering.
constexpr qint64 kSeriousStatusGapMs = 300000;

// Player status codes of the live player.
constexpr int kStatusConnected = 2004;
constexpr int kStatusBufferingBegin = 2008;
constexpr int kStatusBufferingEnd = 2009;
constexpr int kStatusFirstFrame = 2010;

// Gives the number used in the report for a reason; a code that is not in the table gives an empty
// text.
QString causeText(euChangeUrlReason code)
{
    static const QHash<int, QString> causes = {
        {ChangeUrlConnectTimeout, "1"}, {ChangeUrlNoFirstFrame, "2"},    {ChangeUrlNoData, "3"},
        {ChangeUrlBufferTooLong, "4"},  {ChangeUrlReserved13, "5"},      {ChangeUrlPlayerError, "6"},
        {ChangeUrlPlayerError1006, "7"}, {ChangeUrlReserved16, "8"},
    };
    return causes.value(int(code));
}

// An address a CDN service may hand back: rtmp or http(s) with a host, nothing else.
bool isPlayableAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    static const QStringList schemes = {QStringLiteral("rtmp"), QStringLiteral("http"), QStringLiteral("https")};
    static const QRegularExpression space(QStringLiteral("\\s"));
    return url.isValid() && schemes.contains(url.scheme()) && !url.host().isEmpty() && !text.contains(space);
}

// A host name or address that cannot change the shape of the address it is put into.
bool isHostText(const QString &text)
{
    // The plus makes an empty text fail. Colon and brackets are allowed for ports and IPv6
    // addresses; a slash is not.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9.\\-:\\[\\]]+$"));
    return host.match(text).hasMatch();
}

struct RtmpParts
{
    QString host;
    QString app;
    QString stream;
};

// After the scheme is removed, "host/live/s1" has slashes at 4 and 9 and gives host "host", app
// "live" and stream "s1". More slashes stay in the app: "h/a/b/s" gives "a/b". With a single slash
// the app is empty, and with none the whole text is both host and stream.
RtmpParts splitRtmpUrl(QString url)
{
    url.remove(QStringLiteral("rtmp://"));
    const int first = url.indexOf(QLatin1Char('/'));
    const int last = url.lastIndexOf(QLatin1Char('/'));
    RtmpParts parts;
    parts.host = first < 0 ? url : url.left(first);
    parts.app = first < 0 || last <= first ? QString() : url.mid(first + 1, last - first - 1);
    parts.stream = url.mid(last + 1);
    return parts;
}

// The blocking GET of the business service (at most 20 s, events keep running).
void blockingGet(const QNetworkRequest &request, QString &result, QString &error)
{
    ClientContext *context = ClientContext::instance();
    BusinessService *service = context ? context->getBusinessService() : nullptr;
    if (!service) {
        result.clear();
        error = QStringLiteral("no business service");
        return;
    }
    service->checkReply(request, result, error);
    // The reply keeps the carriage return of a CRLF ending; it is no part of the address.
    result = result.trimmed();
}

QString configValue(const QString &key)
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getConfigValue(key) : QString();
}

} // namespace

void LargeClassLineManager::createInstance()
{
    if (!managerGuard())
        managerGuard().reset(new LargeClassLineManager());
}

LargeClassLineManager *LargeClassLineManager::instance()
{
    return managerGuard().get();
}

LargeClassLineManager::LargeClassLineManager()
    : m_connectTimer(new QTimer(this))
    , m_firstFrameTimer(new QTimer(this))
    , m_dataUpdateTimer(new QTimer(this))
    , m_bufferNullTimer(new QTimer(this))
    , m_changeLineTimer(new QTimer(this))
    , m_tipsContext(std::make_unique<QObject>())
{
    // Only this timer has a fixed interval; the others get theirs from the thresholds in m_lines
    // when they are started. All of them repeat until stopped, so a handler that should act once
    // has to stop its timer.
    m_changeLineTimer->setInterval(kChangeLineIntervalMs);
    connect(m_connectTimer, &QTimer::timeout, this, &LargeClassLineManager::requestServerTimeOut);
    connect(m_firstFrameTimer, &QTimer::timeout, this, &LargeClassLineManager::firstFrameTimeOut);
    connect(m_dataUpdateTimer, &QTimer::timeout, this, &LargeClassLineManager::dataUpdateTimeout);
    connect(m_bufferNullTimer, &QTimer::timeout, this, &LargeClassLineManager::bufferNullTimeOut);
    connect(m_changeLineTimer, &QTimer::timeout, this, &LargeClassLineManager::changeLineTimeOut);
}

LargeClassLineManager::~LargeClassLineManager() = default;

void LargeClassLineManager::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

// Wall-clock time in ms, taken from the replaceable clock if one is set.
qint64 LargeClassLineManager::nowTick() const
{
    return (m_clock ? m_clock() : QDateTime::currentDateTime()).toMSecsSinceEpoch();
}

bool LargeClassLineManager::playerPlaying() const
{
    return m_player && m_player->isPlaying();
}

// The signal carries the current line index, so the index has to be moved before the status is
// sent.
void LargeClassLineManager::emitStatus(int statusCode)
{
    emit signal_playStatus(statusCode, m_lines.currentIndex());
}

// Replaces the address alone: the player's own media value is passed back to it.
void LargeClassLineManager::setPlayerStream(const QString &address)
{
    if (m_player)
        m_player->setStream(address, m_player->streamMedia());
}

void LargeClassLineManager::connectPlayer(PlayerAdapter *player)
{
    if (player == m_player)
        return;
    // Two players may still be connected: the present one and the one reset() put aside without
    // disconnecting it. Both are cut off, so that an old player cannot drive the timers of the new
    // one.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    if (m_releasedPlayer)
        disconnect(m_releasedPlayer, nullptr, this, nullptr);
    m_releasedPlayer = nullptr;
    // Forgetting the stream name lets playStream() start the same stream on the new player.
    m_currentStream.clear();
    m_player = player;
    if (!player)
        return;
    // A player connected again after a reset must not deliver its signals twice.
    disconnect(player, nullptr, this, nullptr);
    connect(player, &PlayerAdapter::signal_playerStart, this, &LargeClassLineManager::onPlayStart);
    connect(player, &PlayerAdapter::signal_playerStop, this, &LargeClassLineManager::onPlayStop);
    connect(player, &PlayerAdapter::signal_playerStatusChanged, this, &LargeClassLineManager::onPlayStatus);
    connect(player, &PlayerAdapter::signal_playerError, this, &LargeClassLineManager::onPlayError);
}

void LargeClassLineManager::parseBackupLines(const QString &configJson)
{
    qDebug() << "LargeClassLineManager::parseBackupLines";
    m_lines.clear();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(configJson.toUtf8(), &error);
    // The old lines are already deleted here, while the flags and thresholds keep their values.
    // With no lines left, getFirstLine() uses the default server.
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonArray list = document.object().value(QStringLiteral("new_pull_list")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject object = value.toObject();
        auto line = std::make_unique<BLine>();
        line->supplier = object.value(QStringLiteral("supplier")).toInt();
        line->lineid = object.value(QStringLiteral("lineid")).toInt();
        line->weight = object.value(QStringLiteral("weight")).toInt();
        line->type = object.value(QStringLiteral("type")).toString();
        line->name = object.value(QStringLiteral("name")).toString();
        line->url = object.value(QStringLiteral("url")).toString();
        m_lines.addLine(std::move(line));
    }
    // useLines turns currentLine() away from the default line, and autoChange is what allows
    // reconnectForReason() to change lines at all.
    m_lines.useLines = true;
    m_lines.autoChange = true;
    m_lines.liveConnectTimeout = 5000;
    m_lines.liveFirstVideoTimeout = 2000;
    m_lines.liveDataUpdateTimeout = 5000;
    m_lines.liveSeriousBufferPeriod = 30000;
    m_lines.liveSeriousBufferTimeout = 5000;
    m_lines.liveSeriousBufferMinBuffer = 500;
    m_lines.liveChangeLineNumberLimit = 3;
    qDebug() << "--liveConnectTimeout:" << m_lines.liveConnectTimeout;
    qDebug() << "--liveFirstVideoTimeout:" << m_lines.liveFirstVideoTimeout;
    qDebug() << "--liveDataUpdateTimeout:" << m_lines.liveDataUpdateTimeout;
    qDebug() << "--liveSeriousBufferPeriod:" << m_lines.liveSeriousBufferPeriod;
    qDebug() << "--liveSeriousBufferTimeout:" << m_lines.liveSeriousBufferTimeout;
    qDebug() << "--liveSeriousBufferMinBuffer:" << m_lines.liveSeriousBufferMinBuffer;
    qDebug() << "--liveChangeLineNumberLimit:" << m_lines.liveChangeLineNumberLimit;
}

// Fills in the playing address of each line. Suppliers 1 and 2 are asked for a resolved address;
// for other suppliers, or when the request yields nothing, the template with the stream name put
// in is used.
void LargeClassLineManager::resolveLines(const QString &streamName)
{
    bool replaced = true;
    while (replaced) {
        replaced = false;
        m_lines.rewind();
        const int generation = m_lines.generation();
        for (int i = 0; i < m_lines.count(); ++i) {
            BLine *line = m_lines.lineAt(i);
            line->currentline = line->url;
            line->currentline.replace(QStringLiteral("{sid}"), streamName, Qt::CaseSensitive);
            QString resolved;
            if (line->supplier == 1)
                resolved = getWsRtmpPath(line->currentline);
            else if (line->supplier == 2)
                resolved = getAliRtmpPath(line->currentline);
            // The requests run the event loop: lines replaced meanwhile are gone, and the new
            // ones are resolved from the start, so that no line plays unresolved.
            if (m_lines.generation() != generation) {
                qWarning() << "LargeClassLineManager::resolveLines: the lines changed while resolving";
                replaced = true;
                break;
            }
            if (!resolved.isEmpty())
                line->currentline = resolved;
        }
    }
    // The rewind left the index at -1, so this step puts it on the first line, the most preferred
    // one. getFirstLine() falls back to it when the line last used is no longer listed.
    if (m_lines.count() > 0)
        m_lines.getNextLine();
}

// Sends the url in a request header and takes the body of the reply as the new address. An empty
// result means failure, and resolveLines() then keeps the unresolved address.
QString LargeClassLineManager::getWsRtmpPath(const QString &url)
{
    qDebug().noquote() << "LargeClassLineManager::getWsRtmpPath:" + loggedMessage(url);
    const QString endpoint = configValue(kWsHttpDnsKey);
    // A line break in the url would end its header and add headers of the sender's choice.
    if (endpoint.isEmpty() || url.contains(QLatin1Char('\r')) || url.contains(QLatin1Char('\n'))) {
        qDebug().noquote() << "--error=" + (endpoint.isEmpty() ? QStringLiteral("no HTTP-DNS address")
                                                               : QStringLiteral("line breaks in the url"));
        return QString();
    }
    QNetworkRequest request{QUrl(endpoint)};
    request.setRawHeader("WS_URL", url.toUtf8());
    request.setRawHeader("WS_RETIP_NUM", "1");
    request.setRawHeader("WS_URL_TYPE", "3");
    QString result;
    QString error;
    blockingGet(request, result, error);
    if (result.isEmpty()) {
        qDebug().noquote() << "--error=" + error;
        return QString();
    }
    qDebug().noquote() << "--result=" + loggedMessage(result);
    // The reply becomes the player's address: nothing but a stream address is taken.
    if (!isPlayableAddress(result)) {
        qWarning().noquote() << "[ERROR] LargeClassLineManager::getWsRtmpPath: not a stream address:" +
                                    loggedMessage(result);
        return QString();
    }
    return result;
}

// Sends host, app and stream as query items and builds a new address from the "host" and "ips" of
// the JSON reply. An empty result means failure, as with the other supplier.
QString LargeClassLineManager::getAliRtmpPath(const QString &url)
{
    qDebug().noquote() << "LargeClassLineManager::getAliRtmpPath:" + loggedMessage(url);
    const RtmpParts parts = splitRtmpUrl(url);
    const QString endpoint = configValue(kAliHttpDnsKey);
    if (endpoint.isEmpty()) {
        qDebug().noquote() << "--error=no HTTP-DNS address";
        return QString();
    }
    QUrl address(endpoint);
    QString path = address.path();
    // Slashes at the end are cut so that the joined path has no double one: "/api/" becomes
    // "/api/dns_resolve_stream".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    address.setPath(path + QStringLiteral("/dns_resolve_stream"));
    // Encoded, a stream name cannot add query items of its own.
    const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // All three values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, an encoded "&", which is "%26", could be taken for a marker itself.
    address.setQuery(QStringLiteral("host=%1&stream=%2&app=%3&client=1.1.1.1")
                         .arg(encoded(parts.host), encoded(parts.stream), encoded(parts.app)),
                     QUrl::StrictMode);
    QString result;
    QString error;
    blockingGet(QNetworkRequest(address), result, error);
    if (result.isEmpty()) {
        qDebug().noquote() << "--error=" + error;
        return QString();
    }
    qDebug().noquote() << "--result=" + loggedMessage(result);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(result.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning().noquote() << "[ERROR] LargeClassLineManager::getAliRtmpPath: the reply is not JSON:" +
                                    parseError.errorString();
        return QString();
    }
    const QJsonObject reply = document.object();
    const QString host = reply.value(QStringLiteral("host")).toString();
    const QJsonArray ips = reply.value(QStringLiteral("ips")).toArray();
    // An empty array counts as a failed reply, whereas a first entry that is empty text still
    // gives an address through the host name.
    if (ips.isEmpty()) {
        qDebug() << "--result json is invalid";
        return QString();
    }
    const QString ip = ips.first().toString();
    QString resolved;
    if (ip.isEmpty()) {
        qDebug() << "--no ips";
        resolved = QStringLiteral("rtmp://%1/%2/%3").arg(host, parts.app, parts.stream);
    } else {
        qDebug().noquote() << "--ips:" + loggedMessage(ip);
        // With an ip the host moves into the path: ip "i", host "h", app "live" and stream "s1"
        // give "i/h/live/s1" after the scheme.
        resolved = QStringLiteral("rtmp://%1/%2/%3/%4").arg(ip, host, parts.app, parts.stream);
    }
    // The parts are checked as well as the whole, because a host with a slash in it could still
    // form a valid address, only with a different path.
    if (!isHostText(host) || (!ip.isEmpty() && !isHostText(ip)) || !isPlayableAddress(resolved)) {
        qWarning().noquote() << "[ERROR] LargeClassLineManager::getAliRtmpPath: unusable reply:" + loggedMessage(result);
        return QString();
    }
    return resolved;
}

QString LargeClassLineManager::getFirstLine(const QString &streamName)
{
    qDebug() << "LargeClassLineManager::getFirstLine";
    QString server = configValue(QStringLiteral("streamServerUrl"));
    qDebug().noquote() << "--default server:" + loggedMessage(server);
    // Without lines the address is the default server plus the stream name. It is also stored as
    // the default line.
    if (m_lines.count() == 0) {
        if (!server.endsWith(QLatin1Char('/')) && !server.endsWith(QLatin1Char('\\')))
            server += QLatin1Char('/');
        const QString address = QStringLiteral("%1%2").arg(server, streamName);
        m_lines.setOriginalUrl(address);
        qDebug().noquote() << "--use origine cdn:" + loggedMessage(address);
        return address;
    }
    ClientContext *context = ClientContext::instance();
    const QString last = context ? context->getRuntimeValue(kLastLineKey) : QString();
    qDebug().noquote() << "--last cnd:" + loggedMessage(last);
    BLine *line = m_lines.findLine(last);
    if (line) {
        // The index follows the chosen line, so a later automatic change goes on from there and
        // not from the top of the list.
        m_lines.setCurrentIndex(m_lines.indexOf(line));
    } else {
        qDebug() << "-- last cdn not exists";
        line = m_lines.currentLine();
    }
    if (!line)
        return QString();
    // Stored again even when unchanged, because the fallback above may have chosen another line
    // than the remembered one.
    if (context)
        context->setRuntimeValue(kLastLineKey, line->url);
    qDebug().noquote() << "-- use the frist cdn:" + loggedMessage(line->url);
    return line->currentline;
}

void LargeClassLineManager::playStream(const QString &streamName)
{
    qDebug().noquote() << "LargeClassLineManager::playStream:" + loggedMessage(streamName);
    // A repeated call for the stream already started does nothing. reset() and connectPlayer()
    // clear the name, after which the same stream can be started again.
    if (!streamName.isEmpty() && streamName == m_currentStream)
        return;
    resolveLines(streamName);
    // Tested after resolveLines(), whose requests run the event loop, so the player may have been
    // reset in the meantime.
    if (!m_player)
        return;
    setPlayerStream(getFirstLine(streamName));
    if (m_player)
        m_player->play();
    m_currentStream = streamName;
}

// Switches to the line with this url template; an unknown url changes nothing. The count of
// automatic changes starts again at 0, so the limit is measured from this choice.
void LargeClassLineManager::changeToLine(const QString &url)
{
    BLine *line = m_lines.findLine(url);
    if (!line)
        return;
    setPlayerStream(line->currentline);
    m_lines.setCurrentIndex(m_lines.indexOf(line));
    m_changeCount = 0;
    if (ClientContext *context = ClientContext::instance())
        context->setRuntimeValue(kLastLineKey, line->url);
    emitStatus(4);
}

// An unknown url gives 0, the same value as a line without a supplier.
int LargeClassLineManager::supplierOfLine(const QString &url) const
{
    const BLine *line = m_lines.findLine(url);
    return line ? line->supplier : 0;
}

void LargeClassLineManager::reset()
{
    destroyTime();
    // Tips still pending belong to the stream before the reset.
    m_tipsContext = std::make_unique<QObject>();
    m_bufferNullTimer->stop();
    // The player is put aside while its signals are still connected, so that connectPlayer() can
    // disconnect it later. The test keeps a second reset() from overwriting it with null.
    if (m_player)
        m_releasedPlayer = m_player;
    m_player = nullptr;
    m_dataMisses = 0;
    m_bufferStartTick = 0;
    m_lastSeriousTick = 0;
    // The first buffering after a reset is left out of the statistics.
    m_skipFirstBufferRecord = true;
    m_firstSerious = true;
    m_buffering = false;
    m_waitingConnect = m_waitingFirstFrame = m_waitingBufferEnd = false;
    m_changeCount = 0;
    m_currentStream.clear();
}

void LargeClassLineManager::onPlayStart()
{
    // The flags are set before the timer starts, because the watchdog acts only on a step that is
    // still awaited.
    initState();
    m_connectTimer->stop();
    m_connectTimer->start(m_lines.liveConnectTimeout);
}

void LargeClassLineManager::onPlayStop()
{
    destroyTime();
}

void LargeClassLineManager::onPlayStatus(const PlayerAdapter *, int status_code)
{
    qDebug() << "LargeClassLineManager::onPlayStatus:" << status_code;
    switch (status_code) {
    case kStatusConnected:
        m_waitingConnect = false;
        m_connectTimer->stop();
        // The connect timer hands over to the first-frame timer, so each phase has its own limit.
        m_firstFrameTimer->start(m_lines.liveFirstVideoTimeout);
        break;
    case kStatusFirstFrame:
        m_waitingFirstFrame = false;
        emitStatus(8);
        emitStatus(7);
        m_firstFrameTimer->stop();
        // The first frame ends a running retry. destroyTime() also stops the data timer, so it has
        // to run before that timer is started below.
        if (m_changeLineTimer->isActive()) {
            m_changeLineTimer->stop();
            destroyTime();
        }
        m_dataUpdateTimer->start(m_lines.liveDataUpdateTimeout);
        break;
    case kStatusBufferingBegin:
        m_bufferStartTick = nowTick();
        m_waitingBufferEnd = true;
        m_buffering = true;
        m_bufferNullTimer->stop();
        // Buffering that lasts as long as the data timeout, 5000 ms by default, makes the watchdog
        // change the line.
        m_bufferNullTimer->start(m_lines.liveDataUpdateTimeout);
        // The tip waits 500 ms, so a short stall does not show as buffering. The context object
        // ties the pending call to this stream: when reset() replaces it, the call is dropped.
        QTimer::singleShot(kBufferTipDelayMs, m_tipsContext.get(), [this] { tipsChange(); });
        break;
    case kStatusBufferingEnd:
        // The record has to be written first, since the statistics below work on the stored
        // records.
        recordBuffering();
        m_buffering = false;
        m_waitingBufferEnd = false;
        m_bufferNullTimer->stop();
        emitStatus(6);
        if (!m_bufferRecords.isEmpty())
            seriousBufferStatistics();
        break;
    default:
        break;
    }
}

void LargeClassLineManager::recordBuffering()
{
    if (m_skipFirstBufferRecord) {
        m_skipFirstBufferRecord = false;
        return;
    }
    // An end without a known begin is ignored. The start is set back to 0 further down, so a
    // second end signal does not count the same buffering twice.
    if (m_bufferStartTick <= 0)
        return;
    const qint64 now = nowTick();
    // A begin at tick 10000 and an end at 12500 give a record of 2500 ms.
    const double duration = double(now - m_bufferStartTick);
    m_bufferStartTick = 0;
    if (playerPlaying())
        m_bufferRecords.insert(QDateTime::fromMSecsSinceEpoch(now).toString(kRecordTimeFormat), duration);
}

void LargeClassLineManager::tipsChange()
{
    emitStatus(m_buffering ? 5 : 6);
}

void LargeClassLineManager::onPlayError(const PlayerAdapter *, int error_code)
{
    // Other error codes keep the reason set before. It is stored in a member because
    // changeLineTimeOut() uses it again for the later attempts.
    if (error_code == 1001 || error_code == 1007)
        m_changeReason = ChangeUrlPlayerError;
    else if (error_code == 1006)
        m_changeReason = ChangeUrlPlayerError1006;
    destroyTime();
    // While a retry runs, further errors do not change the line themselves. A burst of errors
    // therefore leads to one change at once and then one per interval, until a first frame stops
    // the timer.
    if (m_changeLineTimer->isActive())
        return;
    m_changeLineTimer->start();
    reconnectForReason(m_changeReason);
}

void LargeClassLineManager::onHeartbeat()
{
}

// A flag that is still true when its timer expires means that the step has not happened.
void LargeClassLineManager::initState()
{
    m_waitingConnect = true;
    m_waitingFirstFrame = true;
    m_waitingBufferEnd = true;
}

// Stops the four watchdogs and forgets the buffering records, so the next line is judged on its
// own. m_changeLineTimer is left running on purpose of the retry: reconnectForReason() calls this
// first, and stopping it here would end the retry after one attempt.
void LargeClassLineManager::destroyTime()
{
    qDebug() << "LargeClassLineManager::destroyTime";
    m_waitingConnect = m_waitingFirstFrame = m_waitingBufferEnd = false;
    m_connectTimer->stop();
    m_firstFrameTimer->stop();
    m_bufferNullTimer->stop();
    m_dataUpdateTimer->stop();
    m_bufferRecords.clear();
}

// Common end of three watchdogs: the timer is stopped after it fires, and the line changes only if
// the awaited step is still missing.
void LargeClassLineManager::watchdogTimeOut(const char *name, QTimer *timer, bool waiting,
                                            euChangeUrlReason reason)
{
    const QString method = QStringLiteral("LargeClassLineManager::") + QLatin1String(name);
    qDebug().noquote() << method;
    // While a retry runs, the retry changes the lines; the watchdog keeps running.
    if (m_changeLineTimer->isActive()) {
        qDebug().noquote() << method + " changeLineTimer->isActive()";
        return;
    }
    timer->stop();
    if (waiting)
        reconnectForReason(reason);
}

void LargeClassLineManager::requestServerTimeOut()
{
    watchdogTimeOut("requestServerTimeOut", m_connectTimer, m_waitingConnect, ChangeUrlConnectTimeout);
}

void LargeClassLineManager::firstFrameTimeOut()
{
    watchdogTimeOut("firstFrameTimeOut", m_firstFrameTimer, m_waitingFirstFrame, ChangeUrlNoFirstFrame);
}

void LargeClassLineManager::bufferNullTimeOut()
{
    watchdogTimeOut("bufferNullTimeOut", m_bufferNullTimer, m_waitingBufferEnd, ChangeUrlBufferTooLong);
}

void LargeClassLineManager::dataUpdateTimeout()
{
    // While the player is not playing, checks are neither counted as misses nor do they clear the
    // count.
    if (!playerPlaying())
        return;
    if (m_player->getPlaybackStatistic() > 0) {
        m_dataMisses = 0;
        return;
    }
    ++m_dataMisses;
    // The limit is held as ms without data: counted in checks, 5000 of them would take hours to act.
    if (qint64(m_dataMisses) * m_dataUpdateTimer->interval() < qint64(m_lines.liveDataUpdateTimeout))
        return;
    qDebug() << "LargeClassLineManager::dataUpdateTimeout";
    m_dataMisses = 0;
    reconnectForReason(ChangeUrlNoData);
}

void LargeClassLineManager::changeLineTimeOut()
{
    qDebug() << "LargeClassLineManager::changeLineTimeOut";
    reconnectForReason(m_changeReason);
}

void LargeClassLineManager::reconnectForReason(euChangeUrlReason code)
{
    // The watchdogs stop even if no change follows; the player's next signals start them again.
    destroyTime();
    qDebug() << "LargeClassLineManager::reconnectForReason:" << int(code);
    if (!m_player)
        return;
    // A change needs a player that reports itself as playing and the autoChange flag, which
    // parseBackupLines() turns on.
    if (m_player->isPlaying() && m_lines.autoChange)
        changeToNextLine(code);
}

bool LargeClassLineManager::changeToNextLine(euChangeUrlReason code)
{
    // Supplier and address are copied before getNextLine() moves the index, since currentLine()
    // would then give the new line. With a single line in the list the next line is the same one,
    // and its address is set again.
    const BLine *current = m_lines.currentLine();
    const int fromSupplier = current ? current->supplier : 0;
    const QString fromAddress = current ? current->currentline : QString();
    BLine *next = m_lines.getNextLine();
    if (!next || !playerPlaying())
        return false;
    qDebug().noquote() << "LargeClassLineManager::changeToNextUrl: currentline= " + loggedMessage(fromAddress);
    qDebug().noquote() << "--to-next-line= " + loggedMessage(next->currentline);
    const QString cause = causeText(code);
    qDebug() << "-- auto-live-line-change-reason:" << int(code);
    reportAutoLineChange(fromSupplier, next->supplier, cause);
    setPlayerStream(next->currentline);
    ++m_changeCount;
    if (ClientContext *context = ClientContext::instance())
        context->setRuntimeValue(kLastLineKey, next->url);
    // The limit reports but does not stop the changes. With a limit of 3, the third change sends
    // status 3 and then 1, and the count starts again, so the sixth change sends 3 once more.
    if (m_changeCount >= m_lines.liveChangeLineNumberLimit) {
        m_changeCount = 0;
        emitStatus(3);
    }
    emitStatus(1);
    return true;
}

void LargeClassLineManager::seriousBufferStatistics()
{
    if (!playerPlaying())
        return;
    // Formatting and parsing the time cuts off its milliseconds, so it has the same whole-second
    // form as the keys of the records.
    const QDateTime now = QDateTime::fromString(
        QDateTime::fromMSecsSinceEpoch(nowTick()).toString(kRecordTimeFormat), kRecordTimeFormat);
    double sum = 0;
    bool serious = false;
    for (auto it = m_bufferRecords.begin(); it != m_bufferRecords.end();) {
        // Whole-second ages against the period in ms: read as seconds, records would count for hours.
        const qint64 ageMs = QDateTime::fromString(it.key(), kRecordTimeFormat).secsTo(now) * 1000;
        // With a period of 30000 ms, a record 30 s old still counts and one 31 s old is removed.
        // Records below 500 ms go as well; exactly 500 ms counts.
        if (ageMs > m_lines.liveSeriousBufferPeriod || it.value() < m_lines.liveSeriousBufferMinBuffer) {
            it = m_bufferRecords.erase(it);
            continue;
        }
        sum += it.value();
        // Records of 2000, 1800 and 1500 ms add up to 5300, which reaches the limit of 5000 and
        // ends the loop early.
        if (sum >= m_lines.liveSeriousBufferTimeout) {
            serious = true;
            break;
        }
        ++it;
    }
    if (!serious)
        return;
    // The records are used up even if the status below is held back, so the next finding needs new
    // buffering.
    m_bufferRecords.clear();
    const qint64 tick = nowTick();
    // The first finding after a reset is reported at once. Later ones are reported only when more
    // than five minutes have passed since the last report, and a finding that is held back does
    // not move that time.
    if (m_firstSerious) {
        m_firstSerious = false;
        m_lastSeriousTick = tick;
        emitStatus(2);
    } else if (tick - m_lastSeriousTick > kSeriousStatusGapMs) {
        m_lastSeriousTick = tick;
        emitStatus(2);
    }
}
