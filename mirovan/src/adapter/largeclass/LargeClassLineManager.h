#pragma once
// Backup CDN lines of a large class, taken from the class's line reply.
#include <QObject>
#include <QString>

class LargeClassLineManager : public QObject
{
    Q_OBJECT
public:
    // Creates the manager once; it lives until the process ends.
    static void createInstance();
    static LargeClassLineManager *instance();

    void parseBackupLines(const QString &replyText);
    QString linesReplyText() const { return m_replyText; }

private:
    LargeClassLineManager() = default;

    QString m_replyText;
};
