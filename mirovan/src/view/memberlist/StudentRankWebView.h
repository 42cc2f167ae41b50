#pragma once
// The student ranking of the floating explore bar: a process-wide model of one record per
// student (id, name, avatar, rewards) that follows the class's reward events, the ranking page's
// native object ("webAdapter") and the frame that holds the page.
#include "adapter/webadapter/WebAdapter.h"

#include <QFrame>
#include <QMap>
#include <QSharedPointer>

class WebKitView;

struct StudentRank
{
    QString uid;
    QString uname;
    QString avatar;
    qint32 reward = 0;
};

class StudentRankDatas : public QObject
{
    Q_OBJECT
public:
    static StudentRankDatas *instance();

    void start();
    void stop();
    bool isStarted() const { return m_connected; }
    // {"list":[...]} of the students the user manager knows, in the order of their ids.
    QString details() const;

signals:
    void notifyRewardChanged();

protected slots:
    void updateStudentRankData(QString uid, QString avatar, QString uname, int irewardNum);
    void updateStudentRankData(QString uid, int irewardNum);

private:
    StudentRankDatas() = default;
    QMap<QString, StudentRank> m_ranks;
    bool m_connected = false;
};

class StudentRankWebAdapter : public WebAdapter
{
    Q_OBJECT
public:
    StudentRankWebAdapter(WebKitView *view, const QString &name);

    // The first call starts listening to the model; later calls tell the page to read again.
    void listenOrNotify();

public slots:
    QString getStudentRankDetails();

protected slots:
    void onRewardChanged();

private:
    bool m_listening = false;
};

class StudentRankFrame : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kListenDelayMs = 3000;

    explicit StudentRankFrame(QWidget *parent = nullptr);

    void loadUrl(const QString &url);
    void clearPage();
    WebKitView *webView() const { return m_webView; }
    StudentRankWebAdapter *webAdapter() const { return m_webAdapter.data(); }

public slots:
    void reload();
    void loadFinished(bool result);

private:
    QString m_url;
    WebKitView *m_webView = nullptr;
    QSharedPointer<StudentRankWebAdapter> m_webAdapter;
};
