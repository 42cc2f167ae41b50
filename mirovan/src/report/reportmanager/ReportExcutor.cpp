/*
 * Takes a URL with its request id, hands it to its own slot through a queued signal and issues the
 * GET from the event loop. m_replies ties each running reply to its id, and whichever handler
 * first finds the entry removes it and emits the result, so one request yields at most one result.
 * init must come before the first send, and uninit closes the way in before the network manager
 * goes.
 */
#include "report/reportmanager/ReportExcutor.h"

#include "report/reportmanager/ReportManager.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QUrl>

namespace {
constexpr int kMaxSentUrlLength = 2000;
}

// Network accessibility is deprecated in Qt 5.15 but still what the sender logs and repairs.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

ReportExcutor::ReportExcutor(QObject *parent) : QObject(parent) {}

void ReportExcutor::init()
{
    // A queued call runs in the thread the object lives in when the signal is emitted, so init may
    // be called before the object moves to the report thread. A second init without uninit would
    // connect twice and send each URL twice.
    connect(this, &ReportExcutor::signal_asyncSend, this, &ReportExcutor::slot_onAsyncSend, Qt::QueuedConnection);
    m_initialised = true;
}

void ReportExcutor::uninit()
{
    disconnect(this, &ReportExcutor::signal_asyncSend, this, &ReportExcutor::slot_onAsyncSend);
    m_initialised = false;
    // The manager's request thread ends with it, here on the report thread, rather than run on
    // into the process's exit; the replies under way are its children and go with it.
    m_replies.clear();
    // The pointer is null if nothing was sent, which delete accepts, and the QPointer clears
    // itself afterwards.
    delete m_network.data();
}

bool ReportExcutor::asyncReportMsg(int id, const QString &url)
{
    if (!m_initialised) {
        qDebug().noquote() << "ReportExcutor::asyncReportMsg not init:" + ReportManager::maskedUrl(url);
        return false;
    }
    // 1999 characters is the longest URL accepted. This is far below the manager's own queue
    // limit, so a URL it queued can still be refused here.
    if (url.size() >= kMaxSentUrlLength) {
        qDebug().noquote() << "ReportExcutor:url length exceed:" + ReportManager::maskedUrl(url);
        return false;
    }
    emit signal_asyncSend(id, url);
    return true;
}

void ReportExcutor::repairNetworkManager()
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        connect(m_network, &QNetworkAccessManager::networkAccessibleChanged, this,
                &ReportExcutor::slot_OnnetworkAccessibleChanged);
    }
    if (m_network->networkAccessible() != QNetworkAccessManager::Accessible)
        m_network->setNetworkAccessible(QNetworkAccessManager::Accessible);
}

void ReportExcutor::slot_onAsyncSend(int id, QString url)
{
    // A send queued before uninit can still be delivered after it; this check keeps it from making
    // a new network manager.
    if (!m_initialised) {
        qDebug().noquote() << "ReportExcutor::slot_onAsyncSend not init:" + ReportManager::maskedUrl(url);
        return;
    }
    if (!m_network)
        repairNetworkManager();
    // Only logged: the request is still tried, and a failure comes back through the handlers.
    if (m_network->networkAccessible() != QNetworkAccessManager::Accessible)
        qDebug().noquote() << "ReportExcutor::slot_onAsyncSend no networkAccessible:" + ReportManager::maskedUrl(url);
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    QNetworkReply *reply = m_network->get(request);
    // The entry must exist before a handler runs, or the result would find no id and be lost.
    m_replies.insert(reply, id);
    connect(reply, &QNetworkReply::finished, this, &ReportExcutor::onReportFinished, Qt::DirectConnection);
    // Qt emits errorOccurred before finished, so this queued handler normally runs after the
    // direct one has settled the request. The reply is still alive then, as its deleteLater was
    // posted later.
    connect(reply, &QNetworkReply::errorOccurred, this, &ReportExcutor::onReportError, Qt::QueuedConnection);
}

void ReportExcutor::onReportFinished()
{
    if (!m_initialised)
        return;
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        qDebug() << "ReportExcutor:onReportFinished reply is NULL";
        return;
    }
    const auto entry = m_replies.find(reply);
    if (entry != m_replies.end()) {
        bool ok = true;
        if (reply->error() != QNetworkReply::NoError) {
            qDebug() << "ReportExcutor:onReportFinished error:reply Failed";
            repairNetworkManager();
            ok = false;
        }
        const int id = entry.value();
        // The id is copied out first because erasing ends the iterator. A retry under the same id
        // gets a new reply and so its own entry.
        m_replies.erase(entry);
        emit signal_reportResult(id, ok);
    }
    reply->deleteLater();
}

void ReportExcutor::onReportError(QNetworkReply::NetworkError code)
{
    qDebug().noquote() << "ReportExcutor:onReportError reply Failed:" + QString::number(int(code));
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        qDebug() << "ReportExcutor:onReportError reply is NULL";
        return;
    }
    const auto entry = m_replies.find(reply);
    // onReportFinished has already given the result; a second one for the same id could use up the
    // manager's retry.
    if (entry == m_replies.end())
        return;
    const int id = entry.value();
    m_replies.erase(entry);
    if (code != QNetworkReply::NoError)
        repairNetworkManager();
    emit signal_reportResult(id, code == QNetworkReply::NoError);
}

void ReportExcutor::slot_OnnetworkAccessibleChanged(QNetworkAccessManager::NetworkAccessibility accessible)
{
    qDebug().noquote() << "ReportExcutor::slot_OnnetworkAccessibleChanged:" + QString::number(int(accessible));
}

QT_WARNING_POP
