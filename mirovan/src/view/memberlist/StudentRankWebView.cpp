/*
 * Collects students' rewards in memory and presents them in a web page. Notifications reach
 * StudentRankDatas, which merges them by user id and signals a change; the page's partner passes
 * that signal on as a script call, and getStudentRankDetails returns the list as JSON. Nothing is
 * collected before start is called, and the partner begins to listen only after a page load has
 * finished.
 */
#include "view/memberlist/StudentRankWebView.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "model/UserManager.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QVBoxLayout>

StudentRankDatas *StudentRankDatas::instance()
{
    static StudentRankDatas *datas = new StudentRankDatas;
    return datas;
}

void StudentRankDatas::start()
{
    // A second start would otherwise connect again and handle each notification twice.
    if (m_connected)
        return;
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_studentRankUpdatedUser, this,
            qOverload<QString, QString, QString, int>(&StudentRankDatas::updateStudentRankData));
    connect(center, &NotificationCenter::signal_studentRankUpdatedScore, this,
            qOverload<QString, int>(&StudentRankDatas::updateStudentRankData));
    m_connected = true;
}

void StudentRankDatas::stop()
{
    // Drops every connection from the notification centre to this object. The ranks go too, so a
    // later start begins with an empty list.
    disconnect(NotificationCenter::instance(), nullptr, this, nullptr);
    m_ranks.clear();
    m_connected = false;
}

void StudentRankDatas::updateStudentRankData(QString uid, QString avatar, QString uname, int irewardNum)
{
    auto it = m_ranks.find(uid);
    if (it != m_ranks.end()) {
        if (!avatar.isEmpty())
            it->avatar = avatar;
        if (!uname.isEmpty())
            it->uname = uname;
        // A reward never goes down: with 5 stored, an incoming 3 leaves 5. Empty names and avatars
        // likewise leave the stored ones in place.
        it->reward = qMax(it->reward, irewardNum);
    } else {
        m_ranks.insert(uid, {uid, uname, avatar, irewardNum});
    }
    emit notifyRewardChanged();
}

// Carries a score without a name. An unknown user is added with blank name and avatar, which the
// longer form fills in later.
void StudentRankDatas::updateStudentRankData(QString uid, int irewardNum)
{
    auto it = m_ranks.find(uid);
    if (it != m_ranks.end())
        it->reward = qMax(it->reward, irewardNum);
    else
        m_ranks.insert(uid, {uid, QString(), QString(), irewardNum});
    emit notifyRewardChanged();
}

QString StudentRankDatas::details() const
{
    QJsonArray list;
    for (const StudentRank &rank : m_ranks) {
        // A user without a state is left out of the result but stays stored, and appears again
        // once a state exists.
        if (!UserManager::instance()->findUserState(rank.uid))
            continue;
        list.append(QJsonObject{{"uid", rank.uid}, {"uname", rank.uname}, {"avatar", rank.avatar}, {"reward", rank.reward}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"list", list}}).toJson(QJsonDocument::Indented));
}

StudentRankWebAdapter::StudentRankWebAdapter(WebKitView *view, const QString &name) : WebAdapter(view, name) {}

QString StudentRankWebAdapter::getStudentRankDetails()
{
    return StudentRankDatas::instance()->details();
}

void StudentRankWebAdapter::onRewardChanged()
{
    evaluateJavaScript(QStringLiteral("window.clientAdapter.rewardChanged()"));
}

// The first call connects to the data. Later calls, after further loads, find the connection in
// place and notify the newly loaded page at once.
void StudentRankWebAdapter::listenOrNotify()
{
    if (m_listening) {
        onRewardChanged();
        return;
    }
    connect(StudentRankDatas::instance(), &StudentRankDatas::notifyRewardChanged, this,
            &StudentRankWebAdapter::onRewardChanged);
    m_listening = true;
}

StudentRankFrame::StudentRankFrame(QWidget *parent) : QFrame(parent, Qt::FramelessWindowHint)
{
    setStyleSheet(QStringLiteral("QWebView { background-color:white;}"));
}

void StudentRankFrame::loadUrl(const QString &url)
{
    // View and partner are created on the first load and reused afterwards.
    if (!m_webView) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_webView = new WebKitView(this);
        m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_webAdapter.reset(new StudentRankWebAdapter(m_webView, QStringLiteral("webAdapter")));
        m_webAdapter->setDisplayRetryButton(true);
        m_webAdapter->setDisplayCloseButton(false);
        connect(m_webView, &WebKitView::loadFinished, this, &StudentRankFrame::loadFinished);
        connect(m_webAdapter.data(), &WebAdapter::signal_retry, this, &StudentRankFrame::reload);
        layout->addWidget(m_webView);
    }
    m_url = url;
    m_webAdapter->load(url);
}

void StudentRankFrame::reload()
{
    qCritical().noquote() << "StudentRankFrame::reload";
    if (m_webAdapter && !m_url.isEmpty())
        m_webAdapter->load(m_url);
}

void StudentRankFrame::clearPage()
{
    // The stored address is kept, so reload still returns to the last page given to loadUrl.
    if (m_webAdapter)
        m_webAdapter->load(QStringLiteral("about:blank"));
}

void StudentRankFrame::loadFinished(bool result)
{
    Q_UNUSED(result)
    m_webView->page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    // Listening starts after a delay and whatever the load's result was. The timer is dropped if
    // the frame is destroyed before it fires.
    QTimer::singleShot(kListenDelayMs, this, [this] {
        if (m_webAdapter)
            m_webAdapter->listenOrNotify();
    });
}
