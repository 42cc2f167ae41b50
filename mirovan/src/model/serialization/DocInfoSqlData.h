#pragma once
// The cached image of one stored document of the current class; its key is docUrl.
#include <QByteArray>
#include <QMap>
#include <QString>

struct DocInfoSqlData
{
    virtual ~DocInfoSqlData() = default;

    QString institutionId;
    QString classId;
    QString docUrl;
    QString docName;
    QString pageIdLast;
    QByteArray docSnapShot;
    QString docBackupUrl; // each backup URL followed by ";;"
    // Whiteboard bytes by page id; only the page to restore is filled, by the class load.
    QMap<QString, QByteArray> pages;
};
