#pragma once
// The typed records that the blocking business operations return by value: the outcome of the
// call (code, the server's message and time) and the fields of each kind of reply.
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>

// Outcome of a business call. Only Accepted means success.
enum ResultCode {
    ResultAccepted = 1,       // the reply's "status" is the text "ok"
    ResultRefused = 2,        // another status, or a reply that is not a JSON object ("parse error")
    ResultTransportError = 3, // initial value; the request failed in transport
    ResultNoReply = 4,        // the blocking wait ended without a reply
};

struct ResultStatus
{
    ResultStatus() = default;
    ResultStatus(int resultCode, const QString &resultMessage = QString())
        : code(resultCode), message(resultMessage)
    {
    }
    ResultStatus(const ResultStatus &) = default;
    ResultStatus &operator=(const ResultStatus &) = default;
    // Beside the two parse operations: a class with virtual operations gets a virtual destructor,
    // so that a record released through its base also releases the fields of its own kind.
    virtual ~ResultStatus() = default;

    // Reads the outcome members "status", "message" and "time" of a reply map.
    virtual void parseMap(const QVariantMap &map);
    // Fills the record from the whole reply text; an empty text leaves it untouched.
    virtual void parse(const QString &text);

    int code = ResultTransportError;
    QString message;
    QDateTime time;

protected:
    // The reply text as its top-level map; false (code 2, "parse error") when it is no object.
    bool parseTopLevel(const QString &text, QVariantMap &top);
};

// The server's class status (0 to 3) as the client's (1 to 4); any other number is 0. An absent
// or unreadable member reads as 0, which is "not started".
struct ClassStatusMapping
{
    static int fromServer(int serverStatus);
};

// Joining a class ("join") and asking for its status ("status").
struct ClassStatusResult : ResultStatus
{
    void parseMap(const QVariantMap &data) override; // reads the class members of "data"
    void parse(const QString &text) override;

    QString action;
    QString id;
    QString appId;
    QString roomId;
    QString type = QStringLiteral("1");
    QString category = QStringLiteral("0");
    QString warnLogCount;
    QString teacherName;
    QString teacherId;
    int status = 0;
    QDateTime startTime;
    QDateTime endTime;
    QDateTime actualStartTime;
    QDateTime actualEndTime;
    QString sdkType;
    int institutionId = 0;
    int supervisorStatus = 0;
    int supervisorResolve = 0;
    QList<QVariantMap> students; // from the top level of the reply, in reply order
    int recordMode = 0;
    QString command;
};

struct LightWeightClassStatusResult : ResultStatus
{
    void parse(const QString &text) override;

    int institutionId = 0;
    int lessonType = 0;
    QString sdkType;
};

struct InstitutionInfoResult : ResultStatus
{
    void parse(const QString &text) override;

    int institutionId = 0;
    int joinMode = 0; // 1 when the reply's "join_mode" is 1, otherwise 2
};

// Starting ("start") and ending ("end") a class.
struct ClassActionResult : ResultStatus
{
    void parse(const QString &text) override;

    QString action;
    QString appId;
    QString roomId;
    int status = 0;
};

struct UploadPicResult : ResultStatus
{
    void parse(const QString &text) override;

    QString name;
    QString oss; // the address of the stored picture
};

struct RoomMemberCountResult : ResultStatus
{
    void parse(const QString &text) override;

    int count = 0;
};

Q_DECLARE_METATYPE(ClassStatusResult)
Q_DECLARE_METATYPE(std::shared_ptr<RoomMemberCountResult>)
