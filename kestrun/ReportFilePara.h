#pragma once
// One upload request or task of the uploader: filled from the command line, carried as the
// compact JSON of the local socket and of the staging folders' upload-info files.
#include <QString>

namespace kestrun {

struct ReportFilePara
{
    // Process-wide defaults copied into every record made afterwards (set by the command line).
    static QString &defaultPn();
    static QString &defaultTn();
    static QString &defaultUtype();

    ReportFilePara();

    QString cmdType;
    QString pn;
    QString tn;
    QString utype;
    QString serverUrl;
    QString fileType;
    QString guid;
    QString masterName;
    QString version;
    QString institutionId;
    QString userId;
    QString description;
    QString uploadMode;
    QString noUpload;
    QString fileDir;
    QString searchLog = QStringLiteral("0");
    int attemptsLeft = 1;
    QString classid;
    QString datapath;

    // Copies the travelling fields (not cmdType, pn, tn, utype, datapath).
    void assign(const ReportFilePara &other);
    // A copy as the manager makes it: cmdType, then assign.
    ReportFilePara copyForQueue() const;
    bool isValid() const;

    // The 13 keys from "cmdType" to "searchLog", compact, keys sorted.
    QString toJson() const;
    // cmdType and the 12 travelling keys; a missing key gives an empty field. False when the
    // text is no JSON object.
    bool fromJson(const QString &text);
    // An upload-info file: false when it cannot be opened, does not parse or lacks serverUrl,
    // guid or masterName (the record is then untouched, so the caller's base record carries the
    // folder's logs instead of a request that could never be sent). Then searchLog "0", one attempt, no
    // fileDir and noUpload "0".
    bool loadFromFile(const QString &path);
};

// "cmdType" of a request text; empty for no JSON object.
QString readCmdType(const QString &text);
// {"cmdType":"ping"}
QString makePingRequest();

} // namespace kestrun
