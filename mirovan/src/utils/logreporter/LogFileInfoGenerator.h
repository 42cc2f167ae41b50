#pragma once
// Fills an upload request from the client's current state: servers, device, user and class.
#include <QString>

struct ReportFilePara;

class LogFileInfoGenerator
{
public:
    // False (with a critical line, nothing filled) without a business server address.
    static bool generateUploadPara(ReportFilePara &para);
    // "0" for a teacher client ("clienttype" setting), else "1".
    static QString clientUserType();
    // "ProductName" and "ProductTn" of group "product" in the updater's "tovrin.ini".
    static void readProductInfo(QString &productName, QString &productTn);
    // The description as it may be shown: the mobile number behind the last "," hidden but for
    // its last four characters. The log is gathered and read by others.
    static QString maskedDescription(const QString &description);
};
