#pragma once
// The business API client as the rest of the client calls it; ClientContext owns the one
// instance (a DefaultBusinessService).
#include <QDateTime>
#include <QHash>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>

class User;

// The six texts of a sign-in, in the order the service sends them.
struct LoginInfo
{
    QString appId;
    QString userId;
    QString userName;
    QString userType;
    QString token;
    QString password;

    static LoginInfo fromUser(const QString &appId, const User &user);
};

// Status 1 means success; any other value is a failure.
struct ResultStatus
{
    int status = 0;
    QString message;
};

// Reply of a blocking class start or end. Status 1 success, 2 server refusal with a message,
// 3 network error, 4 no reply; classStatus is already in client numbering (0 when absent).
struct ClassActionResult
{
    int status = 0;
    QString message;
    QDateTime time; // the server's time of the reply
    int classStatus = 0;
};

// Result of an asynchronous class start, end or status request, with the same status numbers.
struct ClassStatusResult
{
    int status = 0;
    QString message;
    QDateTime time;
    QString action; // "start" or "end"
    QString appId;
    QString roomId;
    int classStatus = 0;
    QDateTime endTime;
    QDateTime actualStartTime;
};

class BusinessService : public QObject
{
    Q_OBJECT
public:
    virtual ResultStatus login(const LoginInfo &info, int timeoutSeconds) = 0;
    // Replaces the token by a fresh one on success.
    virtual bool updateToken(QString &token) = 0;
    virtual QHash<QString, QString> getUserConfigParams(const QString &appId, const QString &userId,
                                                        const QString &userType, const QString &language,
                                                        const QString &token) = 0;
    // Returns the class configuration and the raw reply text in rawReply.
    virtual QHash<QString, QString> getClassConfigParams(const QString &appId, const QString &classId,
                                                         const QString &userId, const QString &userType,
                                                         const QString &language, const QString &token,
                                                         const QString &classKind, const QString &teacherId,
                                                         QString &rawReply) = 0;
    // The raw reply of the large-class line request (a JSON object), empty on failure.
    virtual QString getLargeClassLines(const QString &appId, const QString &classId, const QString &userId,
                                       const QString &userType, const QString &language, const QString &token,
                                       const QString &classKind, const QString &teacherId) = 0;
    virtual QStringList requestInnerInstId(const QString &token, int waitSeconds) = 0;
    // The reply may raise version.
    virtual QStringList getVirtualDeviceNames(int &version, const QString &token) = 0;
    virtual QString getDeviceTestData(const QString &appId, const QString &userId, const QString &userType,
                                      const QString &language, const QString &token,
                                      const QString &institutionId) = 0;
    // Start and end of a lesson; both wait for the reply with nested event processing. A service
    // without a server answers as a network error would.
    virtual ClassActionResult startClass(const QString &appId, const QString &userId, const QString &roomId,
                                         int recordMode, const QString &token);
    virtual ClassActionResult endClass(const QString &appId, const QString &userId, const QString &roomId,
                                       const QString &token);
    // One raw per-lesson value; the answers come as the remote-raw-data signals. A service
    // without a server answers as a network error would.
    virtual void getRemoteRawData(int dataType, int institutionId, const QString &lessonId);
    virtual void setRemoteRawData(int dataType, int institutionId, const QString &lessonId, const QString &userId,
                                  const QString &value);

signals:
    void signal_startClassResult(const ClassStatusResult &result);
    void signal_endClassResult(const ClassStatusResult &result);
    void signal_classStatusResult(const ClassStatusResult &result);
    // The class reward count of one user after a reward query or award: all_cnt for the whole
    // class, user_cnt for that user.
    void signal_classRewardCountChanged(const QString &userid, int all_cnt, int user_cnt,
                                        const QString &animationId);
    void signal_getRemoteRawDataOK(QString reply);
    void signal_getRemoteRawDataFailed(QNetworkReply::NetworkError error);
    void signal_setRemoteRawDataOK(int dataType, QString text, QString reply);
    void signal_setRemoteRawDataFailed(QNetworkReply::NetworkError error);
};
