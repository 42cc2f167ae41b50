#pragma once
// The upload request handed to the crash and log uploader: as long command-line options when
// the uploader starts, as one compact JSON line in the upload info file and over its local socket.
#include <QString>

struct ReportFilePara
{
    QString cmdType;        // "updateinfo", "upload" or "ping"
    QString productName;    // "--pn" only
    QString productTn;      // "--tn" only
    QString utype;          // "--utype" only: "0" teacher client, "1" otherwise
    QString serverUrl;
    QString fileType;       // JSON only, always empty
    QString guid;
    QString masterName;
    QString version;
    QString institutionId;
    QString userId;
    QString description;
    QString uploadMode;     // JSON only; the command line always says "oss"
    QString noUpload = QStringLiteral("0");
    QString fileDir;
    QString searchLog = QStringLiteral("0");
    QString classId;        // JSON only

    // The JSON form, keys in ascending order.
    QString toJson() const;
    // Takes every key of the JSON form (a missing one gives an empty text); false when the text
    // is not a JSON object.
    bool fromJson(const QString &text);
    // fromJson of the file's text, then searchLog "0", noUpload "0" and fileDir empty.
    bool loadFromFile(const QString &path);
    // serverUrl, guid and masterName are all set.
    bool isValid() const;
    // {"cmdType": cmdType}
    QString toCmdJson() const;
};
