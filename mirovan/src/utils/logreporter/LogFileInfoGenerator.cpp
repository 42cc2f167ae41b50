/*
 * Fills the parameters of a log upload from the client context, the host's session facts, the
 * system's guid and a product settings file. The server address and the context are checked first,
 * since the rest depends on them. Each value is then written to the log, with the mobile number
 * masked there while the parameters keep it in full.
 */
#include "utils/logreporter/LogFileInfoGenerator.h"

#include "ClientContext.h"
#include "utils/UtilityHost.h"
#include "utils/logreporter/ReportFilePara.h"
#include "utils/sysinfo/SystemInfoManager.h"
#include "utils/utility/Utility.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QSettings>

namespace {

// The end of the number stays readable in the log, enough to tell users apart.
constexpr int kVisibleMobileDigits = 4;

} // namespace

// On false, para has not been touched. On true all fields are set except fileDir, which is only
// logged here and keeps the value the caller gave it.
bool LogFileInfoGenerator::generateUploadPara(ReportFilePara &para)
{
    const QString serverUrl = utilityHost().serviceUrl(QStringLiteral("businessServerUrl"));
    ClientContext *context = ClientContext::instance();
    // Without a client context there is no institution, user or setting to fill in either.
    if (serverUrl.isEmpty() || !context) {
        qCritical() << "LogReporterProxy::startProxy:apiServerUrl is empty";
        return false;
    }
    para.serverUrl = serverUrl;
    para.version = ClientContext::getClientVersion();
    para.institutionId = QString::number(context->getInstitutionId());
    const UtilityHost::SessionFacts facts = utilityHost().sessionFacts();
    if (facts.hasUser) {
        para.userId = facts.userId;
    } else {
        qDebug() << "LogReporterProxy::startProxy: curuser in null";
        para.userId = QStringLiteral("0");
    }
    para.guid = SystemInfoManager::instance()->getGuid();
    // The mobile number goes last, after a comma, and maskedDescription() relies on that place.
    // Class ids "c1,c2" and a number give "c1,c2,5550001234".
    para.description = facts.hasRunTimeState ? facts.enteredClassIds : QStringLiteral("undef");
    if (facts.hasUser && !facts.userMobile.isEmpty())
        para.description += QLatin1Char(',') + facts.userMobile;
    para.uploadMode = context->getConfigValue(QStringLiteral("uploadLogMode"));
    para.noUpload = QStringLiteral("0");
    para.masterName = getApplicationName();
    para.classId = facts.classId;
    para.utype = clientUserType();
    readProductInfo(para.productName, para.productTn);

    qDebug() << "LogReporterProxy::generateUploadPara:params:";
    // The values come from the servers, the pages' class ids and the settings files.
    const auto logOption = [](const char *option, const QString &value) {
        qDebug().noquote() << option << loggedMessage(value);
    };
    logOption("--url", para.serverUrl);
    logOption("--mg", para.guid);
    logOption("--pn", para.productName);
    logOption("--tn", para.productTn);
    logOption("--utype", para.utype);
    logOption("--mn", para.masterName);
    logOption("--mv", para.version);
    logOption("--inst", para.institutionId);
    logOption("--user", para.userId);
    // The log is uploaded and read by others: the mobile number in it is masked.
    logOption("--desc", maskedDescription(para.description));
    logOption("--mode", para.uploadMode);
    logOption("--noupload", para.noUpload);
    logOption("--dir", para.fileDir);
    logOption("--classid", para.classId);
    return true;
}

// "0" stands for a teacher; any other client type, or no context at all, gives "1".
QString LogFileInfoGenerator::clientUserType()
{
    ClientContext *context = ClientContext::instance();
    const bool teacher = context && context->getConfigValue(QStringLiteral("clienttype")) == QLatin1String("teacher");
    return teacher ? QStringLiteral("0") : QStringLiteral("1");
}

void LogFileInfoGenerator::readProductInfo(QString &productName, QString &productTn)
{
    QSettings ini(getApplicationDirPath() + QStringLiteral("/tovrin.ini"), QSettings::IniFormat);
    // The codec has to be set before the first value is read, or names outside ASCII would be
    // decoded wrongly. A missing file or key leaves the strings empty.
    ini.setIniCodec("UTF8");
    ini.beginGroup(QStringLiteral("product"));
    productName = ini.value(QStringLiteral("ProductName")).toString();
    productTn = ini.value(QStringLiteral("ProductTn")).toString();
    ini.endGroup();
}

QString LogFileInfoGenerator::maskedDescription(const QString &description)
{
    // The last comma counts, because the class ids before it may contain commas themselves.
    const int comma = description.lastIndexOf(QLatin1Char(','));
    if (comma < 0)
        return description;
    QString masked = description;
    // For "c1,c2,5550001234" the comma is at 5 and the size is 16, so 16 - 6 - 4 = 6 characters
    // are hidden: "c1,c2,******1234". qMax() keeps the count at 0 when fewer than four characters
    // follow the comma.
    const int hidden = qMax(0, masked.size() - (comma + 1) - kVisibleMobileDigits);
    masked.replace(comma + 1, hidden, QString(hidden, QLatin1Char('*')));
    return masked;
}
