/*
 * Shows the AI courseware page to a student and ties it to the read-along commands of the class
 * session. A session command comes in through a connection made in createWebView(), is parsed as
 * JSON, and drives the page by script and the speech evaluator by direct calls. The evaluator
 * answers later by signal, and slot_onEvalResult() posts the score with the id that the last "end"
 * command left in m_interactionId. The view may be closed and made again during the adapter's
 * life, so its users check m_webView first.
 */
#include "adapter/docadapter/webaiadapter/WebAiAdapter.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitSettings.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/evalspeechqor/EvalSpeechQor.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWidget>

namespace {

// Counts time without any bytes moving, not the length of the whole transfer.
constexpr int kReportTimeoutMs = 20000;

// Without a client context the answer is an empty string, which matches none of the compared
// values, so the page gets no debugging tools.
QString setting(const char *key)
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getConfigValue(QLatin1String(key)) : QString();
}

User *currentUser()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentUser() : nullptr;
}

// Commands carry their fields as strings or as numbers, and both end up as text. 'f' with no
// decimals keeps large numbers in plain digits: 1250000 gives "1250000", where the default format
// would give "1.25e+06", which toInt() reads as 0. Any other kind, or a missing field, gives an
// empty text and so 0 as a number.
QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : value.isDouble() ? QString::number(value.toDouble(), 'f', 0) : QString();
}

} // namespace

WebAiAdapter::WebAiAdapter(const QString &docId, QWidget *frame)
    : SlideAdapter(docId, frame), m_frame(frame), m_evaluator(std::make_unique<EvalSpeechQor>()),
      m_network(std::make_unique<QNetworkAccessManager>())
{
    connect(m_evaluator.get(), &EvalSpeech::signal_evelResult, this, &WebAiAdapter::slot_onEvalResult,
            Qt::UniqueConnection);
    createWebView();
}

WebAiAdapter::~WebAiAdapter()
{
    qInfo() << "WebAiAdapter::~WebAiAdapter()";
    // The session outlives this object, so its commands are cut off first; the evaluator goes
    // next, before the view.
    disconnect(m_readConnection);
    m_evaluator.reset();
    close();
}

WebKitView *WebAiAdapter::webView() const
{
    return m_webView;
}

void WebAiAdapter::createWebView()
{
    qInfo() << "WebAiAdapter::createWebView()";
    // The frame is the view's parent and may delete it before the adapter goes; the QPointer then
    // turns null.
    m_webView = new WebKitView(m_frame);
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const QString environment = setting("evniornment");
    if (environment == QLatin1String("develop") || environment == QLatin1String("test")
        || setting("enableWebDebug") == QLatin1String("true")) {
        m_webView->setContextMenuPolicy(Qt::DefaultContextMenu);
        m_webView->page()->settings()->setAttribute(WebKitSettings::DeveloperExtrasEnabled, true);
    } else {
        m_webView->setContextMenuPolicy(Qt::NoContextMenu);
    }
    m_webView->setAttribute(Qt::WA_TranslucentBackground);
    updateLayout(false);
    // The engine clears the window object for each newly loaded page, which drops what was added
    // before. Adding "webAdapter" on this signal puts it back before the page's scripts run.
    connect(m_webView->page()->mainFrame(), &WebKitFrame::javaScriptWindowObjectCleared, this,
            &WebAiAdapter::addJavaScriptWindowObject);
    // openPresentation() comes here again after a close(). Without dropping the old connection
    // each command would be handled twice.
    disconnect(m_readConnection);
    if (DefaultImSession *session = DefaultImSession::instance())
        m_readConnection = connect(session, &ImSession::signal_onRecievedOnlineReadCmd, this,
                                   [this](const QString &command, const QString &version, const QString &) {
                                       onRecievedOnlineReadCmd(command, version);
                                   });
}

void WebAiAdapter::addJavaScriptWindowObject()
{
    qInfo() << "WebAiAdapter::addJavaScriptWindowObject()";
    if (m_webView)
        m_webView->page()->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("webAdapter"), this);
}

bool WebAiAdapter::openPresentation(const QString &url)
{
    qInfo().noquote() << "WebAiAdapter::openPresentation:" + loggedMessage(url);
    m_url = url;
    // After close() the view is gone, so opening again builds a new one.
    if (!m_webView)
        createWebView();
    User *user = currentUser();
    // For anyone but a student the address is only remembered and the view stays without a page.
    if (user && user->isStudent()) {
        qInfo().noquote() << "WebAiAdapter::openPresentation load:" + loggedMessage(url);
        m_webView->load(QUrl(url));
    }
    // True in every case and no signal_exception: the page reports its own load trouble, and the
    // AI page flow defines no failure of the opening itself.
    return true;
}

void WebAiAdapter::updateLayout(bool)
{
    if (!m_webView)
        return;
    QWidget *parent = m_webView->parentWidget();
    // Width and height are compared separately, on the size before this call. A view of 700x500 in
    // a parent of 640x360 gets a viewport of 640x360 and stays 700x500. As the larger size wins, a
    // shrinking parent makes the viewport smaller but never the view.
    const QSize own = m_webView->size();
    const QSize outer = parent ? parent->size() : own;
    m_webView->page()->setViewportSize(own.boundedTo(outer));
    m_webView->setFixedSize(own.expandedTo(outer));
}

void WebAiAdapter::show()
{
    qInfo() << "WebAiAdapter::show()";
    if (m_webView)
        m_webView->show();
}

void WebAiAdapter::hide()
{
    qInfo() << "WebAiAdapter::hide()";
    if (m_webView)
        m_webView->hide();
}

void WebAiAdapter::close()
{
    qInfo() << "WebAiAdapter::close()";
    if (m_webView) {
        // Deleted later, since the call may come from within the view's own event or script. The
        // pointer is cleared at once, so the other methods see no view from here on.
        m_webView->deleteLater();
        m_webView.clear();
    }
}

void WebAiAdapter::web_log(QString log)
{
    qInfo().noquote() << "WebAiAdapter::web_log:" + loggedMessage(log);
}

// The answer is the script's value, or an invalid QVariant when there is no view.
QVariant WebAiAdapter::eval(const QString &script)
{
    qInfo().noquote() << "WebAiAdapter::eval() js:" + loggedMessage(script);
    if (!m_webView)
        return QVariant();
    return m_webView->page()->mainFrame()->evaluateJavaScript(script);
}

QString WebAiAdapter::evalParameters(const QString &word)
{
    // Escaped: a quote in the courseware's word would otherwise leave the parameters no JSON and
    // fail the reading, or let the word set other parameters.
    return QStringLiteral("{\"Cloud\":false, \"Eval\":true, \"EvalType\":1, \"RefText\":\"") + escapeJsonString(word) +
           QStringLiteral("\"}");
}

void WebAiAdapter::onRecievedOnlineReadCmd(QString command, QString version)
{
    qInfo().noquote() << "WebAiAdapter::onRecievedOnlineReadCmd() command=" + loggedMessage(command) + " version=" +
                             loggedMessage(version);
    // Text that is not a JSON object gives an empty object; cmd is then empty and neither branch
    // runs.
    const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
    const QString cmd = object.value(QStringLiteral("cmd")).toString();
    const QJsonObject args = object.value(QStringLiteral("args")).toObject();
    if (cmd == QLatin1String("start")) {
        const QString content = textOf(args.value(QStringLiteral("content")));
        const int duration = textOf(args.value(QStringLiteral("time"))).toInt();
        // For "x" and "100" the script is voiceFollow.start({word:'x',duration: 100}). Both values
        // go into one arg() call because chained calls would also replace a "%2" that stands in
        // the word itself.
        eval(QStringLiteral("voiceFollow.start({word:'%1',duration: %2})")
                 .arg(escapeScriptText(content), QString::number(duration)));
        m_evaluator->start(evalParameters(content));
        // A missing, unreadable or zero "begin" gives 0 and leaves the video where it is.
        const int begin = textOf(args.value(QStringLiteral("begin"))).toInt();
        if (begin > 0)
            emit signal_updateAISlider(begin);
    } else if (cmd == QLatin1String("end")) {
        // The id stands beside "args", not inside it. It is stored before the evaluator is
        // stopped, because the result that follows is reported under it.
        m_interactionId = textOf(object.value(QStringLiteral("id"))).toInt();
        eval(QStringLiteral("voiceFollow.stop()"));
        m_evaluator->stop(QString());
    }
}

void WebAiAdapter::slot_onEvalResult(QString json)
{
    qInfo().noquote() << "WebAiAdapter::slot_onEvalResult() json:" + loggedMessage(json);
    // Without a user there is no token to send and nothing is reported. A user also implies a
    // client context, which the service address below relies on.
    User *user = currentUser();
    if (!user)
        return;
    // An unreadable result gives an empty object and so a score of 0, which is still reported.
    const QJsonObject result = QJsonDocument::fromJson(json.toUtf8()).object();
    const int score = result.value(QStringLiteral("total_score")).toVariant().toInt();
    const QJsonObject body{{QStringLiteral("type"), 1},
                           {QStringLiteral("interaction_id"), m_interactionId},
                           {QStringLiteral("student_id"), user->getId()},
                           {QStringLiteral("student_name"), user->getName()},
                           {QStringLiteral("score"), score}};
    const QByteArray data = QJsonDocument(body).toJson(QJsonDocument::Compact);
    qInfo().noquote() << "WebAiAdapter::http_report_AI() data:" + loggedMessage(QString::fromUtf8(data));
    // No nested loop: commands and page calls arriving meanwhile would run inside the report;
    // a time limit, so a silent service does not keep the request for good.
    QNetworkRequest request{
        QUrl(ClientContext::instance()->interactionServiceUrl() + QStringLiteral("/api/interaction/record"))};
    // The token is sent as it is, with no scheme word before it.
    request.setRawHeader("Authorization", user->getToken().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(kReportTimeoutMs);
    QNetworkReply *reply = m_network->post(request, data);
    // finished also comes after an error or the time limit, so signal_scoreReported follows then
    // too, with whatever could be read, possibly nothing. With this as the context, the handler is
    // dropped when the adapter goes.
    connect(reply, &QNetworkReply::finished, this, [this, reply, data] {
        const QString answer = QString::fromUtf8(reply->readAll());
        qInfo().noquote() << "WebAiAdapter::http_report_AI() res:" + loggedMessage(answer);
        reply->deleteLater();
        emit signal_scoreReported(QString::fromUtf8(data), answer);
    });
}
