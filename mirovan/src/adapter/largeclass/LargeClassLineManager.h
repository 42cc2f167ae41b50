#pragma once
// Backup CDN lines of a large class, taken from the class's line reply.
#include "adapter/largeclass/BackupLines.h"

#include <QObject>
#include <QString>

class LargeClassLineManager : public QObject
{
    Q_OBJECT
public:
    // Creates the manager once; it lives until the process ends.
    static void createInstance();
    static LargeClassLineManager *instance();

    // Keeps the text and reads its "new_pull_list"; a text that is not JSON leaves no lines.
    void parseBackupLines(const QString &replyText);
    QString linesReplyText() const { return m_replyText; }
    const BackupLines &lines() const { return m_lines; }

private:
    LargeClassLineManager() = default;

    QString m_replyText;
    BackupLines m_lines;
};
