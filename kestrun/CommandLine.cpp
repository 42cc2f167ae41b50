#include "CommandLine.h"

#include "UploaderLog.h"
#include "report/ReportModule.h"

#include <QCommandLineParser>
#include <QDebug>

namespace kestrun {

bool &writeLogSwitch()
{
    static bool on = false;
    return on;
}

bool parseCommandLine(const QCoreApplication &application, ReportFilePara &record)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("the program is used to send master process's crash dump file to server for analysis later"));
    parser.addHelpOption();
    parser.addVersionOption();
    struct Option
    {
        const char *name;
        const char *valueName;
        const char *help;
    };
    static const Option options[] = {
        {"url", "serverurl", "[mast]url for api."},
        {"mg", "masterguid", "[must]master process's guid"},
        {"mn", "mastername", "[optional]master process's name"},
        {"mv", "masterversion", "[optional]master process's version"},
        {"inst", "instid", "[optional]institution id of user"},
        {"user", "userid", "[optional]id of user"},
        {"desc", "desc", "[optional]description"},
        {"mode", "upload mode", "[optional]upload log mode"},
        {"noupload", "noupload", "[optional]noupload"},
        {"dir", "dir", "[optional]dir"},
        {"searchlog", "searchlog", "[optional]searchlog"},
        {"reporturl", "reporturl", "[optional]reporturl"},
        {"writelog", "writelog", "[optional]writelog"},
        {"classid", "classid", "[optional]classid"},
        {"utype", "utype", "[optional]utype"},
        {"tn", "tn", "[optional]tn"},
        {"pn", "pn", "[optional]pn"},
        {"datapath", "datapath", "[optional]datapath"},
    };
    for (const Option &o : options)
        parser.addOption(QCommandLineOption(QLatin1String(o.name), QCoreApplication::translate("main", o.help),
                                            QLatin1String(o.valueName)));
    parser.process(application);

    auto take = [&](const char *name, QString &target) {
        if (parser.isSet(QLatin1String(name)))
            target = parser.value(QLatin1String(name));
    };
    if (parser.isSet(QStringLiteral("pn")))
        record.pn = ReportFilePara::defaultPn() = parser.value(QStringLiteral("pn"));
    if (parser.isSet(QStringLiteral("tn")))
        record.tn = ReportFilePara::defaultTn() = parser.value(QStringLiteral("tn"));
    if (parser.isSet(QStringLiteral("utype")))
        record.utype = ReportFilePara::defaultUtype() = parser.value(QStringLiteral("utype"));
    take("url", record.serverUrl);
    take("mg", record.guid);
    take("mn", record.masterName);
    take("mv", record.version);
    take("inst", record.institutionId);
    take("user", record.userId);
    take("desc", record.description);
    take("mode", record.uploadMode);
    take("dir", record.fileDir);
    take("searchlog", record.searchLog);
    take("noupload", record.noUpload);
    if (parser.isSet(QStringLiteral("reporturl")))
        ReportManager::instance()->setReportUrl(parser.value(QStringLiteral("reporturl")));
    take("datapath", record.datapath);
    if (parser.isSet(QStringLiteral("writelog")))
        writeLogSwitch() = parser.value(QStringLiteral("writelog")) == QLatin1String("1");
    take("classid", record.classid);
    record.cmdType = QStringLiteral("upload");

    qDebug().noquote() << QStringLiteral("params:filetype:%1,serverUrl:%2,guid:%3,userid:%4,desc:%5,fileDir:%6,searchlog:%7")
                              .arg(record.fileType, record.serverUrl, record.guid, record.userId, record.description,
                                   record.fileDir, record.searchLog);
    if (!record.serverUrl.isEmpty() && !record.guid.isEmpty())
        return true;
    qDebug().noquote() << QStringLiteral("param is null:") +
                              QStringLiteral("filetype:%1,serverUrl:%2,guid:%3,fileDir:%4")
                                  .arg(record.fileType, record.serverUrl, record.guid, record.fileDir);
    return false;
}

void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (!writeLogSwitch())
        return;
    const char *level = nullptr;
    switch (type) {
    case QtDebugMsg: level = "DEBUG"; break;
    case QtWarningMsg: level = "WARNING"; break;
    case QtCriticalMsg: level = "CRITICAL"; break;
    case QtFatalMsg: level = "FATAL"; break;
    case QtInfoMsg: level = "INFO"; break;
    }
    if (level)
        UploaderLog::instance().write(QLatin1String(level), text);
}

} // namespace kestrun
