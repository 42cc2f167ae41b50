#pragma once
// The bridge of the cloud box page (the teacher's course files): opens the document the page
// picks and passes the upload events on.
#include "modules/cef-web-adapter/CefWebAdapter.h"

class CefCloudboxWebAdapter : public CefWebAdapter
{
    Q_OBJECT
public:
    explicit CefCloudboxWebAdapter(CefWebView *view);

    // The document kind of the upload report by the document's name: 2 PDF, 12 Word, 5 others.
    static int documentKind(const QString &docName);

signals:
    void signal_cloudboxShouldHide();
    void signal_beforeUploadFileSelecting();

public slots:
    JS_API void openOnlineDocument(QString docPath, QString docName);
    void openOnlineDocumentWithBackups(QString docPath, QString docName, QString backupDocPath);
    void beforeUploadFileSelecting();
    void showCloudbox();
    void hideCloudbox();
    bool cloudboxExpanded();
    void expandCloudbox(bool expanded);
    void onBeforeUploadFile(QString docGUID);
    void onUploadFileResult(QString jsonInfo);

private:
    bool m_expanded = false;
};
