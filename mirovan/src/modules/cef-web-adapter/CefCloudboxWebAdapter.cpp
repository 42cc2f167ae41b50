/*
 * Turns calls from a web page into signals, some of this object and some of the shared
 * NotificationCenter. A document request first asks for the box to be hidden, then passes a
 * teacher check, then becomes one of two open signals. An upload is announced before it starts and
 * reported when it ends, with a docGUID in both signals.
 */
#include "modules/cef-web-adapter/CefCloudboxWebAdapter.h"

#include "ClientContext.h"
#include "logtext/LoggedMessage.h"
#include "report/modules/ReportOnlineDocInfo.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/User.h"
#include "utils/json/Json.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

CefCloudboxWebAdapter::CefCloudboxWebAdapter(CefWebView *view)
    : CefWebAdapter(view, QStringLiteral("webAdapter"))
{
    qDebug() << "CefCloudboxWebAdapter::CefCloudboxWebAdapter";
    // The base constructor has already registered this name, but while it runs virtual calls still
    // resolve to CefWebAdapter. The call is repeated here, where they resolve to this class.
    RegisterMethod(QStringLiteral("webAdapter"));
}

void CefCloudboxWebAdapter::openOnlineDocument(QString docPath, QString docName)
{
    openOnlineDocumentWithBackups(docPath, docName, QString());
}

void CefCloudboxWebAdapter::openOnlineDocumentWithBackups(QString docPath, QString docName, QString backupDocPath)
{
    // Sent ahead of the teacher check, so the box is asked to hide even when the document is then
    // not opened.
    emit signal_cloudboxShouldHide();
    qDebug().noquote() << "CefCloudboxWebAdapter::open:docPath:" << loggedMessage(docPath) << ",docName:"
                       << loggedMessage(docName) << ",backupList:" << loggedMessage(backupDocPath);
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    if (!user || !user->isTeacher())
        return;
    // The form of the backup text picks the signal. An object goes on as the raw text; an array
    // such as ["a",3,"b"] becomes the list a, b, as items that are not strings are skipped. Empty
    // or malformed text is neither, so the document opens with an empty list.
    const QJsonDocument doc = QJsonDocument::fromJson(backupDocPath.toUtf8());
    QStringList backups;
    if (doc.isArray())
        for (const QJsonValue &item : doc.array())
            if (item.isString())
                backups << item.toString();
    if (doc.isObject())
        emit NotificationCenter::instance()->signal_openOnlineNewDoc(docPath, docName, backupDocPath);
    else
        emit NotificationCenter::instance()->signal_openOnlineDoc(docPath, docName, backups);
}

void CefCloudboxWebAdapter::beforeUploadFileSelecting()
{
    emit signal_beforeUploadFileSelecting();
}

void CefCloudboxWebAdapter::showCloudbox()
{
}

void CefCloudboxWebAdapter::hideCloudbox()
{
    emit signal_cloudboxShouldHide();
}

bool CefCloudboxWebAdapter::cloudboxExpanded()
{
    return m_expanded;
}

void CefCloudboxWebAdapter::expandCloudbox(bool expanded)
{
    m_expanded = expanded;
}

void CefCloudboxWebAdapter::onBeforeUploadFile(QString docGUID)
{
    qDebug().noquote() << "CefCloudboxWebAdapter::onBeforeUploadFile: docGUID = " << loggedMessage(docGUID);
    emit NotificationCenter::instance()->signal_beforeUploadFile(docGUID);
}

// The name is lowered first, so "Plan.DOCX" gives 12. Only the ending counts: "a.pdf.doc" is 12,
// while "a.pptx" and an empty name give 5.
int CefCloudboxWebAdapter::documentKind(const QString &docName)
{
    const QString name = docName.toLower();
    if (name.endsWith(QLatin1String(".pdf")))
        return 2;
    for (const char *suffix : {".docx", ".doc", ".wps", ".dot"})
        if (name.endsWith(QLatin1String(suffix)))
            return 12;
    return 5;
}

void CefCloudboxWebAdapter::onUploadFileResult(QString jsonInfo)
{
    qDebug().noquote() << "CefCloudboxWebAdapter::onUploadFileResult" << loggedMessage(jsonInfo);
    Json json(jsonInfo);
    const QString docId = json.getString(QStringLiteral("docid"));
    const QString docUrl = json.getString(QStringLiteral("docurl"));
    const QString docName = json.getString(QStringLiteral("docname"));
    const QString errorMessage = json.getString(QStringLiteral("errormsg"));
    const QString docGuid = json.getString(QStringLiteral("docGUID"));
    const int status = json.getInt(QStringLiteral("status"));
    qDebug().noquote() << "reportOnlineDocUploadResult" << loggedMessage(docId) << loggedMessage(docUrl)
                       << loggedMessage(docName) << documentKind(docName) << status << loggedMessage(errorMessage);
    // The report module's own upload report: as its contract says, the address goes GB2312-encoded.
    ReportOnlineDocInfo::reportUploadDocResult(docId, docUrl, docName, documentKind(docName), status, errorMessage);
    // Sent whatever the status is, so listeners must check it themselves.
    emit NotificationCenter::instance()->signal_afterUploadFile(status, docName, docUrl, docGuid);
}
