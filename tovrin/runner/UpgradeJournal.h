#pragma once
// The record of an upgrade in progress, so that a killed run can be put right. The live run
// holds the journal's lock and appends, each flushed to disk before it acts, one intent record
// per protected file and per file command, a done record after it, and a commit once the new
// version is complete. Whoever finds a journal whose lock is free undoes its records in reverse
// when there is no commit, or finishes them when there is one; both are safe to repeat.
//
// Every change is a rename or a link, so a target always holds the old file or the new one:
//  - protect: the target is linked to "<target>.protect", the updater's copy staged as
//    "<target>.new" and renamed over it; putting back renames ".protect" over the target.
//  - replace: the old target is linked to its ".old" name, the new file staged as
//    "<target>.new" and renamed over it.
//  - delete: the target is renamed to its ".old" name.
// Journals live in GenericDataLocation/"tovrin/journal", one per product path.
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

class UpgradeJournal
{
public:
    enum class Kind { Protect, Replace, Delete };

    // The journal of this process's upgrade.
    static UpgradeJournal &live();

    // Settles every journal whose lock is free. Returns the product path of a settled journal
    // when `selfPath` is that product path (this process is the updater's copy standing in for
    // the product), else empty.
    static QString recoverAll(const QString &selfPath);

    static QString journalDir();
    static QString journalPathFor(const QString &productPath);

    // Creates and locks the journal of the product; false when it cannot. The run's records are
    // then kept in memory only: its own end still puts everything back, a kill is not recovered.
    bool begin(const QString &productPath);
    bool isOpen() const { return fd_ >= 0; }

    // Appends an intent record and returns its id (0 when no journal is open).
    int intent(Kind kind, const QString &target, const QString &backup, bool existed);
    void done(int id);
    void commit();
    // Whether a backup name is already used by a record of this run.
    bool backupInUse(const QString &backup) const;
    // A backup put back by an undo may be used again.
    void releaseBackup(const QString &backup);

    // A record that could not be put right: its kind, target and backup, and whether the step
    // that failed moved the backup back (else it removed the target or the backup).
    struct Failure
    {
        Kind kind;
        QString target;
        QString backup;
        bool movingBack;
    };

    // Undoes (no commit) or finishes (commit) every record, then removes the journal. True when
    // every step succeeded; the records that failed are added to *failures in settling order.
    bool settle(QList<Failure> *failures = nullptr);

    // The records' own steps, also used by the live run. *movingBack tells a failed step as above.
    static bool undoRecord(const QJsonObject &record, bool *movingBack = nullptr);
    static bool finishRecord(const QJsonObject &record, bool *movingBack = nullptr);

private:
    void append(const QJsonObject &record);
    static bool settleRecords(const QList<QJsonObject> &records, int *step, QList<Failure> *failures = nullptr);

    mutable QMutex mutex_;
    int fd_ = -1;
    bool inMemory_ = false; // begun without a file
    QString path_;
    QList<QJsonObject> records_;
    QSet<QString> backups_;
    int nextId_ = 1;
    int written_ = 0;
};
