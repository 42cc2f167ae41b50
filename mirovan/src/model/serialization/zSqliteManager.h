#pragma once
// The client's two local SQLite files: opens them, creates their tables, empties the page file
// after a page write that a crash cut short, purges stale rows at start, and runs every
// statement of the local store. Created, used and closed on the persistence thread only (a
// connection belongs to the thread that made it); no lock, no cached rows.
#include "model/serialization/Config.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

struct ClassDocListSqlData;
struct DocInfoSqlData;

class zSqliteManager : public QObject
{
public:
    // Created on first use, never destroyed.
    static zSqliteManager *instance();

    // "<writable data location>/data/": the two databases and the write-guard state file.
    static QString dataFolder();
    // Seconds since 1970 UTC; tests put their own clock in place (an empty one restores the
    // system clock).
    static uint currentTime();
    static void setClock(std::function<uint()> clock);

    // Opens both files and prepares them; false (store closed) when either does not open.
    bool initialize();
    // Closes both connections; always true.
    bool uninitialize();
    bool isOpen() const { return m_open; }

    // The write-guard state: 0 while a page write runs, 1 after it. Reaches the disk before it
    // returns. Nothing while the store is closed.
    void setDataState(int state);

    // Key/value rows of users and classes. Loads fill out (emptied first); false on an empty
    // owner, a closed store or a failed query.
    bool getCommonData(const QString &userId, QMap<QString, QString> &out);
    bool getCommonDataForClass(const QString &classKey, QMap<QString, QString> &out);
    void setCommonData(const QString &userId, const QString &key, const QString &value, bool neverExpire);
    void setCommonDataForClass(const QString &classKey, const QString &key, const QString &value,
                               bool neverExpire);
    bool _exist_user_key(const QString &userId, const QString &key);
    bool _exist_class_key(const QString &classKey, const QString &key);

    // Whiteboard pages, documents and classes. Keys innermost first; an empty document name
    // is stored as "_", and names take no part in lookups.
    void saveVirovovuData(const QByteArray &raw, const QString &pageId, const QString &docName,
                          const QString &docUrl, const QString &classId, const QString &institutionId);
    QByteArray getVirovovuData(const QString &pageId, const QString &docName, const QString &docUrl,
                               const QString &classId, const QString &institutionId);
    void removeDoc(const QString &docName, const QString &docUrl, const QString &classId,
                   const QString &institutionId);
    void setDocSnapShot(const QByteArray &raw, const QString &docName, const QString &docUrl,
                        const QString &classId, const QString &institutionId);
    void setDocBackupUrl(const QString &backupUrl, const QString &docName, const QString &docUrl,
                         const QString &classId, const QString &institutionId);
    void setPageIdLast(const QString &pageId, const QString &docName, const QString &docUrl,
                       const QString &classId, const QString &institutionId);
    void setDocsList(const QByteArray &docsList, const QString &classId, const QString &institutionId);
    void setWhiteBoardStartIndex(int index, const QString &classId, const QString &institutionId);
    void setDefaultDocUrl(const QString &docUrl, const QString &classId, const QString &institutionId);
    void setDefaultDocName(const QString &docName, const QString &classId, const QString &institutionId);
    // Whole-class reads take the institution first.
    bool getClassDocListData(const QString &institutionId, const QString &classId, ClassDocListSqlData &record);
    bool getDocInfoList(const QString &institutionId, const QString &classId, QVector<DocInfoSqlData> &out);

    QByteArray getDocSnapShot(const QString &docName, const QString &docUrl, const QString &classId,
                              const QString &institutionId);
    QString getDocBackupUrl(const QString &docName, const QString &docUrl, const QString &classId,
                            const QString &institutionId);
    QString getPageIdLast(const QString &docName, const QString &docUrl, const QString &classId,
                          const QString &institutionId);
    QByteArray getDocsList(const QString &classId, const QString &institutionId);
    int getWhiteBoardStartIndex(const QString &classId, const QString &institutionId);
    QString getDefaultDocUrl(const QString &classId, const QString &institutionId);
    QString getDefaultDocName(const QString &classId, const QString &institutionId);

    // Existence checks, keys outermost first: 1 found, 0 not found (also for an empty url),
    // -1 when the query failed, so a write never replaces a row it could not see.
    int _exist_class(const QString &institutionId, const QString &classId);
    int _exist_doc(const QString &institutionId, const QString &classId, const QString &docUrl,
                   const QString &docName);
    int _exist_page(const QString &institutionId, const QString &classId, const QString &docUrl,
                    const QString &docName, const QString &pageId);
    // Page rows by their keys, outermost first; these do not look at the open flag.
    int getPageCount(const QString &institutionId, const QString &classId, const QString &docUrl,
                     const QString &docName, const QString &pageId);
    void removePage(const QString &institutionId, const QString &classId, const QString &docUrl,
                    const QString &docName, const QString &pageId);
    bool updateVirovovuRaw(const QString &institutionId, const QString &classId, const QString &docUrl,
                           const QString &docName, const QString &pageId, const QByteArray &raw);

    // Experience lessons and their publish messages: kept as operations of the store, though the
    // client keeps no experience lesson locally; each returns at once without a database.
    int getExperienceLessonByUserID(const QString &userId, QString &classId, QString &scenario, QString &classType,
                                    int &status, QDateTime &startTime, QDateTime &endTime);
    void setLastExperienceLessonScenario(const QString &userId, const QString &scenario);
    QString getLastExperienceLessonScenario(const QString &userId);
    void insertExperienceLessonChatLogRecord(const QString &classId, const QString &scenario, const QString &record);
    QString getExperienceLessonChatLog(const QString &classId, const QString &scenario, const QString &userId);
    void removeExperienceLessonChatLog(const QString &classId, const QString &scenario, const QString &userId);
    void saveExperienceLessonChatLog(const QString &classId, const QString &scenario, const QString &userId,
                                     const QString &chatLog);
    void setPublishMessage(const QString &classId, const QString &scenario, const QString &userId,
                           const QString &message);
    QString getPublishMessage(const QString &classId, const QString &scenario, const QString &userId);
    bool isEnableAllSendMsessage(const QString &classId, const QString &scenario, const QString &userId);
    void enableAllSendMsessage(const QString &classId, const QString &scenario, const QString &userId, bool enable);
    void endExperienceLesson(const QString &classId, const QString &scenario, const QString &userId,
                             const QString &endTime);
    void startExperienceLesson(const QString &classId, const QString &scenario, const QString &userId,
                               const QString &startTime);
    void insertExperienceLesson(const QString &classId, const QString &scenario, const QString &userId,
                                const QString &classType);

    // Page and class times that no operation keeps: answered empty, written nowhere.
    QString getTimeLastSerial(const QString &, const QString &, const QString &, const QString &, const QString &)
    {
        return QString();
    }
    QString getTimeLastUnserial(const QString &, const QString &, const QString &, const QString &, const QString &)
    {
        return QString();
    }
    void setTimeLastSerial(const QString &, const QString &, const QString &, const QString &, const QString &,
                           const QString &)
    {
    }
    void setTimeLastUnserial(const QString &, const QString &, const QString &, const QString &, const QString &,
                             const QString &)
    {
    }
    QString getTimeJoin(const QString &, const QString &) { return QString(); }
    void setTimeJoin(const QString &, const QString &, const QString &) {}

    struct Column
    {
        const char *name;
        QVariant value;
    };
    using Columns = QVector<Column>;
    struct KeyValueTable;

private:
    zSqliteManager() = default;
    void checkDataState();
    void checkTables();
    void purgeExpired();
    bool openConnection(QSqlDatabase &db, const QString &name, const QString &file, const char *failure);

    bool loadKeyValues(const KeyValueTable &table, const QString &owner, QMap<QString, QString> &out);
    void saveKeyValue(const KeyValueTable &table, const QString &owner, const QString &key, const QString &value,
                      bool neverExpire);
    bool keyValueExists(const KeyValueTable &table, const QString &owner, const QString &key);
    // The write rule of pages, documents and classes: update the row when the lookup finds
    // it, else create it with the created and value columns.
    void writeRow(QSqlDatabase &db, const char *table, const Columns &lookup, const Columns &created,
                  const Columns &values);
    int exists(QSqlDatabase &db, const char *table, const Columns &lookup);
    QVariant selectValue(QSqlDatabase &db, const char *table, const char *column, const Columns &lookup);

    bool m_open = false;
    Config m_state;
    QSqlDatabase m_pageDb;   // "serialization"
    QSqlDatabase m_commonDb; // "commonserializetion"
};
